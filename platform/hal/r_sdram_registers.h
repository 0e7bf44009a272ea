// SDRAM controller registers of the external bus (from SDCCR at 0x40003C00).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "tlq_register.h"

typedef struct {
    tlq_reg8_t SDCCR;  // 0x00 bit 0 access enable, bits 5..4 bus size (0 = 16 bit)
    tlq_reg8_t SDCMOD; // 0x01 bit 0 endian (0 = little)
    tlq_reg8_t SDAMOD; // 0x02 bit 0 continuous access
    uint8_t reserved_03[0x10 - 0x03];
    tlq_reg8_t SDSELF; // 0x10 self refresh
    uint8_t reserved_11[3];
    tlq_reg16_t SDRFCR; // 0x14 refresh: bits 11..0 interval, bits 15..12 cycle count
    tlq_reg8_t SDRFEN;  // 0x16 bit 0 auto-refresh
    uint8_t reserved_17[0x20 - 0x17];
    tlq_reg8_t SDICR; // 0x20 bit 0 start the initialisation sequence
    uint8_t reserved_21[3];
    tlq_reg16_t
        SDIR; // 0x24 initialisation: bits 3..0 refresh interval, 7..4 refresh count, 10..8 precharge cycle
    uint8_t reserved_26[0x40 - 0x26];
    tlq_reg8_t SDADR; // 0x40 address multiplex
    uint8_t reserved_41[3];
    tlq_reg32_t SDTR;  // 0x44 timing: 2..0 CL, 8 WR, 11..9 RP, 18..16 RCD, 21..19 RAS
    tlq_reg16_t SDMOD; // 0x48 mode register value
    uint8_t reserved_4a[0x50 - 0x4A];
    tlq_reg8_t SDSR; // 0x50 status: bit 0 mode set, bit 3 initialisation, bit 4 self refresh
} R_SDRAM_Type;

static_assert(offsetof(R_SDRAM_Type, SDRFCR) == 0x14, "SDRAM layout");
static_assert(offsetof(R_SDRAM_Type, SDIR) == 0x24, "SDRAM layout");
static_assert(offsetof(R_SDRAM_Type, SDTR) == 0x44, "SDRAM layout");
static_assert(offsetof(R_SDRAM_Type, SDSR) == 0x50, "SDRAM layout");

#define R_SDRAM_SDCCR_EXENB 0x01u
#define R_SDRAM_SDCCR_BSIZE_Msk 0x30u
#define R_SDRAM_SDSR_MRSST 0x01u
#define R_SDRAM_SDSR_INIST 0x08u
#define R_SDRAM_SDICR_INIRQ 0x01u
#define R_SDRAM_SDIR_ARFI_Pos 0u
#define R_SDRAM_SDIR_ARFC_Pos 4u
#define R_SDRAM_SDIR_PRC_Pos 8u
#define R_SDRAM_SDTR_CL_Pos 0u
#define R_SDRAM_SDTR_WR_Pos 8u
#define R_SDRAM_SDTR_RP_Pos 9u
#define R_SDRAM_SDTR_RCD_Pos 16u
#define R_SDRAM_SDTR_RAS_Pos 19u
#define R_SDRAM_SDRFCR_RFC_Pos 0u
#define R_SDRAM_SDRFCR_REFW_Pos 12u

#if defined(TLQ_TARGET)
#define R_SDRAM ((R_SDRAM_Type*)0x40003C00u)
#else
extern R_SDRAM_Type g_R_SDRAM_host;
#define R_SDRAM (&g_R_SDRAM_host)
#endif
