// The last step of a firmware update: with interrupts disabled, every code-flash block is erased
// and programmed from the staged copy in the QSPI NOR flash, and the microcontroller is reset.
// Runs from RAM and calls only RAM functions and inline helpers, since the code flash cannot be
// read once its first block is erased.
#include "bsp_api.h"
#include "bsp_memory_windows.h"
#include "bsp_scb.h"
#include "core/AppVariables.h"
#include "r_wdt.h"
#include "usb/CodeFlashUpdate.h"

namespace {

TLQ_RAM_FUNC void refreshWatchdog(void) {
    if (gIsWatchdogTimerEnabled == 1u) {
        R_WDT->WDTRR = WDT_REFRESH_FIRST;
        R_WDT->WDTRR = WDT_REFRESH_SECOND;
    }
}

TLQ_RAM_FUNC void rewriteBlock(uint32_t address, uint32_t bytes) {
    uint32_t result = JrwCodeFlashEraseOneBlock(address);
    if (result == JRW_CODE_FLASH_OK) {
        result = JrwCodeFlashWriteOneBlock(tlq_qspi_window(TLQ_UPDATE_QSPI_STAGING_ADDRESS + address),
                                           address, bytes);
    }
    if (result != JRW_CODE_FLASH_OK) {
        scopeLockOutput();
    }
}

} // namespace

TLQ_RAM_FUNC void scopeLockOutput(void) {
    for (;;) {
        tlq_cpu_spin_forever();
    }
}

TLQ_RAM_FUNC void finalUpdateCode(uint32_t validation_key) {
    if (validation_key != TLQ_UPDATE_VALIDATION_KEY) {
        return;
    }
    __disable_irq();
    for (uint32_t block = 0; block < CODE_FLASH_SMALL_BLOCKS; ++block) {
        rewriteBlock(block * CODE_FLASH_SMALL_BLOCK_BYTES, CODE_FLASH_SMALL_BLOCK_BYTES);
    }
    refreshWatchdog();
    for (uint32_t block = 0; block < CODE_FLASH_LARGE_BLOCKS; ++block) {
        rewriteBlock(CODE_FLASH_LARGE_BLOCKS_START + block * CODE_FLASH_LARGE_BLOCK_BYTES,
                     CODE_FLASH_LARGE_BLOCK_BYTES);
        refreshWatchdog();
    }
    __DSB();
    SCB_AIRCR = SCB_AIRCR_VECTKEY | (SCB_AIRCR & SCB_AIRCR_PRIGROUP_MASK) | SCB_AIRCR_SYSRESETREQ;
    __DSB();
    for (;;) {
        tlq_cpu_spin_forever();
    }
}
