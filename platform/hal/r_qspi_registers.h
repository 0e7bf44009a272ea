// Quad-SPI controller registers (memory-window reads at 0x60000000, direct-communication mode for
// commands). Fields in hardware layout; firmware uses whole-register accesses with masks.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "tlq_register.h"

typedef struct {
    tlq_reg32_t SFMSMD; // 0x000 transfer mode: read mode (bits 2..0), ...
    tlq_reg32_t SFMSSC; // 0x004 chip select: minimum high width (bits 3..0), hold, setup
    tlq_reg32_t SFMSKC; // 0x008 clock: divisor (bits 4..0), duty (bit 5)
    tlq_reg32_t SFMSST; // 0x00C prefetch status
    tlq_reg32_t SFMCOM; // 0x010 communication port: one byte per access in direct mode
    tlq_reg32_t SFMCMD; // 0x014 communication mode: bit 0 direct communication
    tlq_reg32_t SFMCST; // 0x018 communication status: bit 0 busy, bit 7 ROM access error
    uint8_t reserved_01c[4];
    tlq_reg32_t SFMSIC; // 0x020 instruction code
    tlq_reg32_t SFMSAC; // 0x024 address mode
    tlq_reg32_t SFMSDC; // 0x028 dummy cycles: bit 6 XIP status, bit 7 XIP enable, bits 15..8 mode byte
    uint8_t reserved_02c[4];
    tlq_reg32_t SFMSPC; // 0x030 SPI protocol
    tlq_reg32_t SFMPMD; // 0x034 port control
    uint8_t reserved_038[0x804 - 0x038];
    tlq_reg32_t SFMCNT1; // 0x804 external address bank
} R_QSPI_Type;

static_assert(offsetof(R_QSPI_Type, SFMCOM) == 0x010, "QSPI layout");
static_assert(offsetof(R_QSPI_Type, SFMSDC) == 0x028, "QSPI layout");
static_assert(offsetof(R_QSPI_Type, SFMSPC) == 0x030, "QSPI layout");
static_assert(offsetof(R_QSPI_Type, SFMCNT1) == 0x804, "QSPI layout");

#define R_QSPI_SFMSMD_SFMRM_Msk 0x00000007u
#define R_QSPI_SFMSMD_SFMRM_FAST_READ_QUAD_IO 5u
#define R_QSPI_SFMSSC_SFMSW_Msk 0x0000000Fu
#define R_QSPI_SFMSKC_SFMDTY_Msk 0x00000020u
#define R_QSPI_SFMCMD_DCOM 0x00000001u
#define R_QSPI_SFMCST_COMBSY 0x00000001u
#define R_QSPI_SFMCST_EROMR 0x00000080u
#define R_QSPI_SFMSDC_SFMXST 0x00000040u
#define R_QSPI_SFMSDC_SFMXEN 0x00000080u
#define R_QSPI_SFMSDC_SFMXD_Pos 8u
#define R_QSPI_SFMSDC_SFMXD_Msk 0x0000FF00u

#if defined(TLQ_TARGET)
#define R_QSPI ((R_QSPI_Type*)0x64000000u)
#else
extern R_QSPI_Type g_R_QSPI_host;
#define R_QSPI (&g_R_QSPI_host)
#endif
