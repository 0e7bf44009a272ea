// Clock-generation registers of the system block used by the drivers: the register protection
// key, the sub-clock oscillator control, and the module-stop control of peripheral group B.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "tlq_register.h"

// From PRCR at 0x4001E3FE.
typedef struct {
    tlq_reg16_t PRCR; // 0x00 protection: key 0xA5 in bits 15..8, bit 0 clock generation, bit 1 low power
    uint8_t reserved_02[0x82 - 0x02];
    tlq_reg8_t SOSCCR; // 0x82 sub-clock oscillator: bit 0 stopped
    tlq_reg8_t SOMCR;  // 0x83 sub-clock drive capability (bits 1..0)
} R_SYSTEM_CLOCK_Type;

static_assert(offsetof(R_SYSTEM_CLOCK_Type, SOSCCR) == 0x82, "system clock layout");
static_assert(offsetof(R_SYSTEM_CLOCK_Type, SOMCR) == 0x83, "system clock layout");

// Module stop control B at 0x40047000: a set bit stops the module's clock.
typedef struct {
    tlq_reg32_t MSTPCRB;
} R_MSTP_Type;

#define R_SYSTEM_PRCR_KEY 0xA500u
#define R_SYSTEM_PRCR_PRC0 0x0001u
#define R_SYSTEM_PRCR_PRC1 0x0002u
#define R_SYSTEM_SOSCCR_SOSTP 0x01u
#define R_SYSTEM_SOMCR_SODRV1 0x02u
#define R_MSTP_MSTPCRB_QSPI 0x00000040u

#if defined(TLQ_TARGET)
#define R_SYSTEM_CLOCK ((R_SYSTEM_CLOCK_Type*)0x4001E3FEu)
#define R_MSTP ((R_MSTP_Type*)0x40047000u)
#else
extern R_SYSTEM_CLOCK_Type g_R_SYSTEM_CLOCK_host;
extern R_MSTP_Type g_R_MSTP_host;
#define R_SYSTEM_CLOCK (&g_R_SYSTEM_CLOCK_host)
#define R_MSTP (&g_R_MSTP_host)
#endif
