// CRC calculator registers. The driver selects the polynomial and bit order in CRCCR0, writes the
// seed into CRCDOR, writes each 32-bit word into CRCDIR (the unit folds it into CRCDOR at once)
// and reads the result from CRCDOR. The running value lives in CRCDOR between the words, so two
// calculations that interleave corrupt each other.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "tlq_register.h"

typedef struct {
    tlq_reg8_t CRCCR0; // 0x00 bits 2..0 polynomial (4: CRC-32), bit 6 MSB first, bit 7 clears CRCDOR
    tlq_reg8_t CRCCR1; // 0x01 snoop control (unused)
    uint8_t reserved_02[2];
    tlq_reg32_t CRCDIR; // 0x04 data input
    tlq_reg32_t CRCDOR; // 0x08 data output: the running value
} R_CRC_Type;

static_assert(offsetof(R_CRC_Type, CRCDIR) == 0x04 && offsetof(R_CRC_Type, CRCDOR) == 0x08, "CRC layout");

#define R_CRC_CRCCR0_GPS_CRC32 0x04u
#define R_CRC_CRCCR0_GPS_Msk 0x07u
#define R_CRC_CRCCR0_LMS_MSB 0x40u
#define R_CRC_CRCCR0_DORCLR 0x80u

#if defined(TLQ_TARGET)
#define R_CRC ((R_CRC_Type*)0x40074000u)
#else
extern R_CRC_Type g_R_CRC_host;
#define R_CRC (&g_R_CRC_host)
#endif
