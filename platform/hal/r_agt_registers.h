// Low-power timers AGT0 and AGT1: 16-bit down counters with a reload value. AGT0 can count the
// sub-clock; AGT1 can count AGT0's underflows.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "tlq_register.h"

typedef struct {
    tlq_reg16_t AGT;    // 0x00 counter; a write sets the reload value and, while stopped, the counter
    tlq_reg16_t AGTCMA; // 0x02
    tlq_reg16_t AGTCMB; // 0x04
    uint8_t reserved_06[2];
    tlq_reg8_t AGTCR;  // 0x08 bit 0 start, bit 1 counting status, bit 2 forced stop
    tlq_reg8_t AGTMR1; // 0x09 bits 2..0 mode, bits 6..4 count source
    tlq_reg8_t AGTMR2; // 0x0A bits 2..0 divider of the low-speed sources
    uint8_t reserved_0b;
    tlq_reg8_t AGTIOC;   // 0x0C
    tlq_reg8_t AGTISR;   // 0x0D
    tlq_reg8_t AGTCMSR;  // 0x0E
    tlq_reg8_t AGTIOSEL; // 0x0F
} R_AGT_Type;

static_assert(offsetof(R_AGT_Type, AGTCR) == 0x08, "AGT layout");
static_assert(offsetof(R_AGT_Type, AGTMR2) == 0x0A, "AGT layout");
static_assert(sizeof(R_AGT_Type) == 0x10, "AGT layout");

#define R_AGT_AGTCR_TSTART 0x01u
#define R_AGT_AGTCR_TCSTF 0x02u
#define R_AGT_AGTCR_TSTOP 0x04u
#define R_AGT_AGTMR1_TCK_Pos 4u
#define R_AGT_AGTMR1_TCK_Msk 0x70u
#define R_AGT_AGTMR1_TCK_PCLKB 0u
#define R_AGT_AGTMR1_TCK_AGT0_UNDERFLOW 5u
#define R_AGT_AGTMR1_TCK_SUBCLOCK 6u
#define R_AGT_AGTMR2_CKS_Msk 0x07u

#if defined(TLQ_TARGET)
#define R_AGT0 ((R_AGT_Type*)0x40084000u)
#define R_AGT1 ((R_AGT_Type*)0x40084100u)
#else
extern R_AGT_Type g_R_AGT0_host;
extern R_AGT_Type g_R_AGT1_host;
#define R_AGT0 (&g_R_AGT0_host)
#define R_AGT1 (&g_R_AGT1_host)
#endif
