#include "clock/RtcClock.h"

#include "core/AppVariables.h"
#include "clock/RtcCalendar.h"
#include "bsp_delay.h"
#include "fx_api.h"
#include "r_rtc_registers.h"
#include "r_system_clock_registers.h"

int64_t gUtcSeconds;
volatile uint32_t gIsClockValid;
volatile uint32_t gIsRtcSetRequested;
volatile uint32_t gRtcSetRequestSeconds;
volatile uint32_t gIsClockInitialized;
uint8_t dynamic_RCR2_CONTROL_SETTING;
uint8_t dynamic_RADJ_CONTROL_SETTING;

#define RTC_RCR2_STOPPED_BINARY R_RTC_RCR2_CNTMD
#define RTC_RCR2_ADJUST_BITS (R_RTC_RCR2_AADJE | R_RTC_RCR2_AADJP)

void setRtcTimeCalibrationBytes(void) {
    // Each trim word is kept to its register field, so that a bad value cannot set other bits.
    const uint32_t aadjp = gRamConfig.R_RTC__RCR2_b_AADJP & 1u;
    const uint32_t aadje = gRamConfig.R_RTC__RCR2_b_AADJE & 1u;
    const uint32_t pmadj = gRamConfig.R_RTC__RADJ_b_PMADJ & 3u;
    const uint32_t adj = gRamConfig.R_RTC__RADJ_b_ADJ & R_RTC_RADJ_ADJ_Msk;
    dynamic_RCR2_CONTROL_SETTING = (uint8_t)(0x80u + aadjp * 32u + aadje * 16u + 1u);
    dynamic_RADJ_CONTROL_SETTING = (uint8_t)(pmadj * 64u + adj);
}

static void pollWhileRcr2(uint8_t mask, uint8_t value, uint32_t limit) {
    for (uint32_t polls = 0; polls < limit; ++polls) {
        if ((R_RTC->RCR2 & mask) != value) {
            return;
        }
    }
}

// Stops the clock, resets it, loads the counter and the trim and starts it again.
static void rtcStartSequence(uint32_t seconds_2017) {
    R_RTC->RCR2 = RTC_RCR2_STOPPED_BINARY;
    pollWhileRcr2(R_RTC_RCR2_START, R_RTC_RCR2_START, RTC_START_POLL_LIMIT);
    R_RTC->RCR1 = 0u;
    R_RTC->RCR2 = RTC_RCR2_STOPPED_BINARY;
    R_RTC->RCR2 = RTC_RCR2_STOPPED_BINARY | R_RTC_RCR2_RESET;
    pollWhileRcr2(R_RTC_RCR2_RESET, R_RTC_RCR2_RESET, RTC_RESET_POLL_LIMIT);
    R_RTC->BCNT0 = (uint8_t)seconds_2017;
    R_RTC->BCNT1 = (uint8_t)(seconds_2017 >> 8);
    R_RTC->BCNT2 = (uint8_t)(seconds_2017 >> 16);
    R_RTC->BCNT3 = (uint8_t)(seconds_2017 >> 24);
    R_RTC->RADJ = dynamic_RADJ_CONTROL_SETTING;
    R_RTC->RCR2 = dynamic_RCR2_CONTROL_SETTING;
    pollWhileRcr2(R_RTC_RCR2_START, 0u, RTC_START_POLL_LIMIT);
}

// gSeconds2017 and gUtcSeconds change together, and never between the 1 ms interrupt's read and
// write of gSeconds2017.
static void publishTime(uint32_t seconds_2017, uint32_t valid) {
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    gSeconds2017 = seconds_2017;
    gUtcSeconds = (int64_t)seconds_2017 + RTC_UNIX_SECONDS_AT_2017;
    gIsClockValid = valid;
    tx_interrupt_control(posture);
}

static void setDefaultTime(void) {
    publishTime(RTC_DEFAULT_JRW_SECONDS, 0);
}

// Gives a running clock the configured trim without touching its counter: the adjustment is
// switched off first, then the period and enable bits and the new amount are written.
static void applyTrimToRunningClock(void) {
    R_RTC->RADJ = 0u;
    R_RTC->RCR2 = dynamic_RCR2_CONTROL_SETTING;
    R_RTC->RADJ = dynamic_RADJ_CONTROL_SETTING;
}

void RtcPowerOnCheck(void) {
    setRtcTimeCalibrationBytes();

    if ((R_SYSTEM_CLOCK->SOSCCR & R_SYSTEM_SOSCCR_SOSTP) != 0) {
        R_SYSTEM_CLOCK->PRCR = (uint16_t)(R_SYSTEM_PRCR_KEY | R_SYSTEM_PRCR_PRC0);
        R_SYSTEM_CLOCK->SOMCR = (uint8_t)(R_SYSTEM_CLOCK->SOMCR & ~R_SYSTEM_SOMCR_SODRV1);
        R_SYSTEM_CLOCK->SOSCCR = 0u;
        R_SYSTEM_CLOCK->PRCR = (uint16_t)R_SYSTEM_PRCR_KEY;
        tx_thread_sleep(RTC_OSCILLATOR_SETTLE_TICKS);
    }

    // The clock is running as set up when it counts the sub-clock in binary mode with its
    // interrupts off. The trim bits are not part of that test: a trim saved since the clock was
    // last set is applied here, and the clock keeps its time.
    const uint8_t rcr2 = R_RTC->RCR2;
    const bool running = R_RTC->RCR4 == 0u && R_RTC->RCR1 == 0u &&
                         (rcr2 & (uint8_t)~RTC_RCR2_ADJUST_BITS) ==
                             (dynamic_RCR2_CONTROL_SETTING & (uint8_t)~RTC_RCR2_ADJUST_BITS);
    if (running) {
        if (rcr2 != dynamic_RCR2_CONTROL_SETTING || R_RTC->RADJ != dynamic_RADJ_CONTROL_SETTING) {
            applyTrimToRunningClock();
        }
        SyncClocks();
        if (gSeconds2017 >= RTC_DEFAULT_JRW_SECONDS) {
            return;
        }
        setRtcBinaryCounter(RTC_DEFAULT_JRW_SECONDS);
        setDefaultTime();
        return;
    }

    R_RTC->RCR4 = 0u;
    R_BSP_SoftwareDelay(100u, BSP_DELAY_UNITS_MICROSECONDS);
    R_RTC->RCR2 = (uint8_t)(R_RTC->RCR2 & ~R_RTC_RCR2_START);
    pollWhileRcr2(R_RTC_RCR2_START, R_RTC_RCR2_START, RTC_START_POLL_LIMIT);
    rtcStartSequence(RTC_DEFAULT_JRW_SECONDS);
    setDefaultTime();
}

static uint32_t readCounter(void) {
    const uint32_t b0 = R_RTC->BCNT0;
    const uint32_t b1 = R_RTC->BCNT1;
    const uint32_t b2 = R_RTC->BCNT2;
    const uint32_t b3 = R_RTC->BCNT3;
    return b0 + 256u * b1 + 65536u * b2 + 16777216u * b3;
}

uint32_t RtcReadCounter(uint32_t* seconds_2017) {
    uint32_t reads[4];
    for (uint32_t i = 0; i < 4u; ++i) {
        reads[i] = readCounter();
    }
    for (uint32_t i = 0; i < 3u; ++i) {
        if (reads[i] == reads[i + 1u]) {
            *seconds_2017 = reads[i];
            return 1;
        }
    }
    return 0;
}

void SyncClocks(void) {
    uint32_t seconds = 0;
    if (RtcReadCounter(&seconds) != 0u) {
        publishTime(seconds, 1);
    }
}

void setRtcBinaryCounter(uint32_t seconds_2017) {
    setRtcTimeCalibrationBytes();
    rtcStartSequence(seconds_2017);
}

uint32_t SetTimeDateIntoRtc(struct tm* p_time) {
    setRtcTimeCalibrationBytes();
    const int64_t utc = RtcCalendarToUtc(p_time);
    if (utc < RTC_UNIX_SECONDS_AT_2017 || utc - RTC_UNIX_SECONDS_AT_2017 > (int64_t)UINT32_MAX) {
        return 0;
    }
    const uint32_t count = (uint32_t)(utc - RTC_UNIX_SECONDS_AT_2017);
    rtcStartSequence(count);
    publishTime(count, 1);
    (void)FileXSyncSystemClockFromRtc();
    return 1;
}

uint32_t RtcRequestTimeSet(const struct tm* p_time) {
    const int64_t utc = RtcCalendarToUtc(p_time);
    if (utc < RTC_UNIX_SECONDS_AT_2017 || utc - RTC_UNIX_SECONDS_AT_2017 > (int64_t)UINT32_MAX) {
        return 0;
    }
    gRtcSetRequestSeconds = (uint32_t)(utc - RTC_UNIX_SECONDS_AT_2017);
    gIsRtcSetRequested = 1;
    return 1;
}

static uint32_t mLastClockSyncMs;

void RtcClockService(void) {
    if (gIsRtcSetRequested == 1u) {
        // The word is cleared before the time is read: a request the screen makes meanwhile is
        // served at the next pass, never lost.
        gIsRtcSetRequested = 0;
        struct tm requested;
        PopulateTimeDateFromUtc(&requested, (int64_t)gRtcSetRequestSeconds + RTC_UNIX_SECONDS_AT_2017);
        (void)SetTimeDateIntoRtc(&requested);
        mLastClockSyncMs = gMsTicks;
        return;
    }
    if ((uint32_t)(gMsTicks - mLastClockSyncMs) >= RTC_SYNC_PERIOD_MS) {
        mLastClockSyncMs = gMsTicks;
        SyncClocks();
    }
}

void GetTimeDateFromRtc(struct tm* p_time) {
    uint32_t seconds = 0;
    if (RtcReadCounter(&seconds) == 0u) {
        seconds = gSeconds2017;
    }
    PopulateTimeDateFromUtc(p_time, (int64_t)seconds + RTC_UNIX_SECONDS_AT_2017);
}

UINT FileXSyncSystemClockFromRtc(void) {
    if (gIsClockInitialized == 0) {
        return RTC_FILEX_CLOCK_NOT_INITIALIZED;
    }
    struct tm now;
    PopulateTimeDateFromUtc(&now, (int64_t)gSeconds2017 + RTC_UNIX_SECONDS_AT_2017);
    UINT status = fx_system_date_set((UINT)(now.tm_year + 1900), (UINT)(now.tm_mon + 1), (UINT)now.tm_mday);
    if (status == FX_SUCCESS) {
        status = fx_system_time_set((UINT)now.tm_hour, (UINT)now.tm_min, (UINT)now.tm_sec);
    }
    return status;
}
