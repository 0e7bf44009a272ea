// The hardware watchdog and the liveness of the threads it guards, and the reset cause.
#include "core/AppGlobalDefs.h"
#include "core/AppVariables.h"
#include "misc/MiscThread.h"
#include "r_reset_status.h"
#include "r_wdt.h"
#include "supervision/Supervision.h"
#include "tx_api.h"

volatile uint32_t gIsMonitorThreadRunning;
uint32_t mWatchdogRefreshes;
uint32_t mWatchdogRefreshesWithheld;
volatile uint32_t gLastResetCause;

void watchdogRefresh(void) {
    R_WDT->WDTRR = WDT_REFRESH_FIRST;
    R_WDT->WDTRR = WDT_REFRESH_SECOND;
}

void watchdogStart(void) {
    gIsWatchdogTimerEnabled = 1;
    R_WDT->WDTCR = static_cast<uint16_t>(WATCHDOG_CONTROL_SETTING);
    watchdogRefresh();
}

bool watchdogRefreshIfAlive(bool with_monitor) {
    if (gIsWatchdogTimerEnabled != 1u) {
        return false;
    }
    // The threads count at higher and lower priorities than this one: the check and the clearing
    // are one step, so no count is lost between them.
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    const bool alive = gIsCom485ThreadRunning != 0u && gIsMiscThreadRunning != 0u &&
                       (!with_monitor || gIsMonitorThreadRunning != 0u);
    if (alive) {
        gIsCom485ThreadRunning = 0;
        gIsMiscThreadRunning = 0;
        if (with_monitor) {
            gIsMonitorThreadRunning = 0;
        }
    }
    tx_interrupt_control(posture);
    if (!alive) {
        mWatchdogRefreshesWithheld = mWatchdogRefreshesWithheld + 1u;
        return false;
    }
    watchdogRefresh();
    mWatchdogRefreshes = mWatchdogRefreshes + 1u;
    return true;
}

void readResetCause(void) {
    const uint16_t flags = R_RESET_STATUS->RSTSR1;
    gLastResetCause = (flags & R_RSTSR1_WDTRF) != 0u  ? RESET_CAUSE_WATCHDOG
                      : (flags & R_RSTSR1_SWRF) != 0u ? RESET_CAUSE_SOFTWARE
                                                      : RESET_CAUSE_POWER_ON;
    R_RESET_STATUS->RSTSR1 =
        static_cast<uint16_t>(flags & ~(R_RSTSR1_WDTRF | R_RSTSR1_SWRF | R_RSTSR1_IWDTRF));
}
