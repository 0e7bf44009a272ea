#include "Board/bsp_sdram.h"

#include "core/hal_entry.h"
#include "bsp_delay.h"
#include "r_sdram_registers.h"

// Timings in SDRAM clock cycles; register fields hold the cycle count minus the field's base.
#define SDRAM_INIT_PRECHARGE_FIELD 0u
#define SDRAM_INIT_REFRESH_COUNT_FIELD 2u
#define SDRAM_INIT_REFRESH_INTERVAL_FIELD 5u
#define SDRAM_MODE_REGISTER 0x230u // CAS latency 3, burst length 1, sequential, single write
#define SDRAM_TRAS_FIELD 5u        // 6 cycles
#define SDRAM_TRCD_FIELD 2u        // 3 cycles
#define SDRAM_TRP_FIELD 2u         // 3 cycles
#define SDRAM_TWR_FIELD 1u         // 2 cycles
#define SDRAM_TCL_FIELD 3u         // 3 cycles
#define SDRAM_ADDRESS_SHIFT_9 1u
#define SDRAM_REFRESH_CYCLES_FIELD 7u     // 8 cycles
#define SDRAM_REFRESH_INTERVAL_FIELD 936u // 937 cycles

// Each step takes the controller a few SDRAM clock cycles. A controller that stays busy far longer
// will never finish: the unit cannot run without its SDRAM, so that is a fatal stop.
static void waitWhileStatus(uint8_t mask) {
    for (uint32_t polls = 0; polls < SDRAM_STATUS_POLL_LIMIT; ++polls) {
        if ((R_SDRAM->SDSR & mask) == 0) {
            return;
        }
    }
    SystemFatalErrorHandler(FATAL_ERROR_SDRAM_INIT);
}

void bsp_sdram_init(void) {
    R_BSP_SoftwareDelay(100u, BSP_DELAY_UNITS_MICROSECONDS);

    uint16_t sdir = (uint16_t)(SDRAM_INIT_PRECHARGE_FIELD << R_SDRAM_SDIR_PRC_Pos);
    R_SDRAM->SDIR = sdir;
    waitWhileStatus(0xFFu);
    sdir = (uint16_t)(sdir | (SDRAM_INIT_REFRESH_COUNT_FIELD << R_SDRAM_SDIR_ARFC_Pos));
    R_SDRAM->SDIR = sdir;
    waitWhileStatus(0xFFu);
    sdir = (uint16_t)(sdir | (SDRAM_INIT_REFRESH_INTERVAL_FIELD << R_SDRAM_SDIR_ARFI_Pos));
    R_SDRAM->SDIR = sdir;
    waitWhileStatus(0xFFu);

    R_SDRAM->SDICR = R_SDRAM_SDICR_INIRQ;
    waitWhileStatus(R_SDRAM_SDSR_INIST);

    R_SDRAM->SDCCR = (uint8_t)(R_SDRAM->SDCCR & ~R_SDRAM_SDCCR_BSIZE_Msk);
    R_SDRAM->SDAMOD = 0x01u;
    R_SDRAM->SDCMOD = 0x00u;
    waitWhileStatus(0xFFu);

    R_SDRAM->SDMOD = SDRAM_MODE_REGISTER;
    waitWhileStatus(R_SDRAM_SDSR_MRSST);

    R_SDRAM->SDTR = (SDRAM_TRAS_FIELD << R_SDRAM_SDTR_RAS_Pos) | (SDRAM_TRCD_FIELD << R_SDRAM_SDTR_RCD_Pos) |
                    (SDRAM_TRP_FIELD << R_SDRAM_SDTR_RP_Pos) | (SDRAM_TWR_FIELD << R_SDRAM_SDTR_WR_Pos) |
                    (SDRAM_TCL_FIELD << R_SDRAM_SDTR_CL_Pos);
    R_SDRAM->SDADR = SDRAM_ADDRESS_SHIFT_9;

    R_SDRAM->SDRFCR = (uint16_t)((SDRAM_REFRESH_CYCLES_FIELD << R_SDRAM_SDRFCR_REFW_Pos) |
                                 (SDRAM_REFRESH_INTERVAL_FIELD << R_SDRAM_SDRFCR_RFC_Pos));
    R_SDRAM->SDRFEN = 0x01u;

    R_SDRAM->SDCCR = (uint8_t)(R_SDRAM->SDCCR | R_SDRAM_SDCCR_EXENB);
}
