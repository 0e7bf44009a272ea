/*
 * Brings the board up before the scheduler starts and stops the processor on a fatal error. At
 * start it sets the power-on and SD card state, reads the board variant, and starts QSPI and
 * SDRAM. It then opens the flash, the millisecond timer and the CRC unit, flagging a system error
 * if any fails, and loads the configuration. The fatal path records the error code and puts the
 * outputs in their safe state. It then halts on a breakpoint and sleeps forever, so the watchdog
 * resets the unit.
 */
#include "core/hal_entry.h"

#include "core/AppRelease.h"
#include "core/AppVariables.h"
#include "core/AppVeeprom.h"
#include "Board/Jrw_Qspi.h"
#include "Board/bsp_sdram.h"
#include "bsp_api.h"
#include "synergy_gen/hal_data.h"

uint32_t gLastFatalError;

// Each strap pulled low sets its bit, so pins 0 and 2 low give 0b101 = 5. The level starts high,
// so a read that leaves it untouched counts as a clear bit.
uint32_t bsp_read_hw_version(void) {
    static const ioport_port_pin_t kStraps[] = {BOARD_HWVER_PIN_0, BOARD_HWVER_PIN_1, BOARD_HWVER_PIN_2};
    uint32_t version = 0;
    for (uint32_t bit = 0; bit < 3; ++bit) {
        ioport_level_t level = IOPORT_LEVEL_HIGH;
        g_ioport.p_api->pinRead(kStraps[bit], &level);
        if (level == IOPORT_LEVEL_LOW) {
            version |= 1u << bit;
        }
    }
    return version;
}

void tx_application_define_user(void) {
    gPowerOnStatus = POWER_ON_START;
    if constexpr (kAppEarlierRelease) {
        // The earlier release's SD card is the FAT volume the platform's start opens.
        gIsSdCardAvailable = 1;
    } else {
        gIsSdCardAvailable = 0;
        gSdCardState = SD_CARD_STATE_UNINITIALIZED;
        gSdCardLastStatus = 0xFFFFFFFFu;
    }
    gSeconds2017 = APP_CLOCK_DEFAULT_SECONDS2017;
    gHardwareVersion = bsp_read_hw_version();

    JrwQspiInit();
    bsp_sdram_init();

    // Each platform call leaves its status in HalErr (SSP_ERR_UNSUPPORTED until it returns).
    HalErr = SSP_ERR_UNSUPPORTED;
    HalErr = g_flash_hp.p_api->close(g_flash_hp.p_ctrl);
    // The statuses are ORed, so a failure at any step leaves HalErr nonzero.
    HalErr |= g_flash_hp.p_api->open(g_flash_hp.p_ctrl, g_flash_hp.p_cfg);
    HalErr |= g_flash_hp.p_api->updateFlashClockFreq(g_flash_hp.p_ctrl);
    if (HalErr != SSP_SUCCESS) {
        AppSystemErrorSet(SYS_ERR_BIT_INITIALIZE_SYSTEM);
    }

    HalErr = SSP_ERR_UNSUPPORTED;
    HalErr = g_ms_timer.p_api->open(g_ms_timer.p_ctrl, g_ms_timer.p_cfg);
    HalErr |= g_ms_timer.p_api->start(g_ms_timer.p_ctrl);
    if (HalErr != SSP_SUCCESS) {
        AppSystemErrorSet(SYS_ERR_BIT_INITIALIZE_SYSTEM);
    }

    HalErr = SSP_ERR_UNSUPPORTED;
    HalErr = g_crc.p_api->open(g_crc.p_ctrl, g_crc.p_cfg);
    if (HalErr != SSP_SUCCESS) {
        AppSystemErrorSet(SYS_ERR_BIT_INITIALIZE_SYSTEM);
    }

    // Loading the configuration reads and writes data flash, so it must come after g_flash_hp is
    // open.
    PowerOnGetConfig();
}

void SystemPrepareForProcessorStop(void) {
    gTlqMainHeaterOnTicks = 0;
    g_ioport.p_api->pinWrite(TLQ_HEATER_PIN, TLQ_HEATER_OFF);
    // The flag keeps a second call from writing the control register again once the watchdog runs.
    if (gIsWatchdogTimerEnabled == 0) {
        R_WDT->WDTCR = WATCHDOG_CONTROL_SETTING;
        gIsWatchdogTimerEnabled = 1;
    }
    // The two refresh writes must come back to back, so interrupts are off between them.
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    R_WDT->WDTRR = WDT_REFRESH_FIRST;
    R_WDT->WDTRR = WDT_REFRESH_SECOND;
    tx_interrupt_control(posture);
}

void SystemFatalErrorHandler(E_FatalErrors code) {
    gLastFatalError = code;
    SystemPrepareForProcessorStop();
    // The breakpoint stops under a debugger; otherwise the loop never returns and only the
    // watchdog leaves it.
    __BKPT(0);
    for (;;) {
        __WFI();
    }
}
