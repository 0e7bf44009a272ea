#include "clock/RtcCalibration.h"

#include <stdio.h>
#include <string.h>

#include "core/AppVariables.h"
#include "clock/RtcClock.h"
#include "synergy_gen/hal_data.h"
#include "r_agt_registers.h"
#include "r_rtc_registers.h"

volatile uint32_t gIsCalibratingClock;
volatile uint32_t gCalibrationSeconds;
volatile uint32_t gTotalRtcCycles;
volatile uint32_t m_frame_error_count;
uint32_t mAgtErr;
volatile uint32_t gClockCalibrationResult;
volatile uint32_t gClockCalibrationRestarts;

volatile uint32_t gIsClkDisplayAccuracyTestMain;
volatile uint32_t gClkRtcSecondsStart;
volatile int32_t gClkRtcSeconds;
volatile uint32_t gClkRefSeconds;
volatile int32_t gClkRefSecondsMinusgClkRtcSeconds;
volatile int32_t gClkLastDiffVal;
volatile uint32_t gClkLastDiffRefSec;
volatile int32_t gClkLastDiffRtcSec;
char gClkCommentOne[RTC_ACCURACY_TEXT_BYTES];
char gClkCommentTwo[RTC_ACCURACY_TEXT_BYTES];
char gClkCommentThree[RTC_ACCURACY_TEXT_BYTES];

static uint32_t mCalibrationLastPulseMs;
static uint32_t mClkNextPulseMs;
static uint32_t mClkStableCount;
static uint32_t mClkSyncCount;

// ----- counting sub-clock cycles -----

static void recordAgtStatus(ssp_err_t err) {
    if (err != SSP_SUCCESS) {
        mAgtErr = (uint32_t)err;
    }
}

void initAgtTimerForCountingRtcCrystal(void) {
    recordAgtStatus(g_agt_timer_0.p_api->open(g_agt_timer_0.p_ctrl, g_agt_timer_0.p_cfg));
    recordAgtStatus(g_agt_timer_1.p_api->open(g_agt_timer_1.p_ctrl, g_agt_timer_1.p_cfg));
    R_AGT0->AGTMR1 = (uint8_t)((R_AGT0->AGTMR1 & ~R_AGT_AGTMR1_TCK_Msk) |
                               (R_AGT_AGTMR1_TCK_SUBCLOCK << R_AGT_AGTMR1_TCK_Pos));
    R_AGT0->AGTMR2 = (uint8_t)(R_AGT0->AGTMR2 & ~R_AGT_AGTMR2_CKS_Msk);
    R_AGT1->AGTMR1 = (uint8_t)((R_AGT1->AGTMR1 & ~R_AGT_AGTMR1_TCK_Msk) |
                               (R_AGT_AGTMR1_TCK_AGT0_UNDERFLOW << R_AGT_AGTMR1_TCK_Pos));
    R_AGT1->AGTMR2 = (uint8_t)(R_AGT1->AGTMR2 & ~R_AGT_AGTMR2_CKS_Msk);
}

void startCountingRtcCycles(void) {
    initAgtTimerForCountingRtcCrystal();
    recordAgtStatus(g_agt_timer_0.p_api->stop(g_agt_timer_0.p_ctrl));
    recordAgtStatus(g_agt_timer_1.p_api->stop(g_agt_timer_1.p_ctrl));
    R_AGT0->AGT = 0xFFFFu;
    R_AGT1->AGT = 0xFFFFu;
    // Timer 1 first, so that no underflow of timer 0 is missed.
    recordAgtStatus(g_agt_timer_1.p_api->start(g_agt_timer_1.p_ctrl));
    recordAgtStatus(g_agt_timer_0.p_api->start(g_agt_timer_0.p_ctrl));
}

uint32_t stopCountingRtcCyclesAndGetTotal(void) {
    recordAgtStatus(g_agt_timer_0.p_api->stop(g_agt_timer_0.p_ctrl));
    recordAgtStatus(g_agt_timer_1.p_api->stop(g_agt_timer_1.p_ctrl));
    const uint32_t low = (uint32_t)(~(uint32_t)R_AGT0->AGT & 0xFFFFu);
    const uint32_t high = (uint32_t)(~(uint32_t)R_AGT1->AGT & 0xFFFFu);
    const uint32_t cycles = high * 65536u + low;
    gTotalRtcCycles = cycles;
    return cycles;
}

// ----- calibration -----

// The trim that corrects the counted error: one sixth of a minute's error for each of the six
// 10-second adjustment periods, under-corrected by the factor 0.8, at most the trim's 63 cycles
// (a crystal needing more is corrected as far as the trim goes). A count off by more than about
// 1000 parts per million is no crystal's error but a wrong reference: nothing is stored then.
void RtcCalibrationEvaluate(uint32_t cycles) {
    const uint32_t deviation = cycles > RTC_CALIBRATION_NOMINAL_CYCLES
                                   ? cycles - RTC_CALIBRATION_NOMINAL_CYCLES
                                   : RTC_CALIBRATION_NOMINAL_CYCLES - cycles;
    if (deviation > RTC_CALIBRATION_PLAUSIBLE_CYCLES) {
        gClockCalibrationResult = RTC_CALIBRATION_OUT_OF_RANGE;
        return;
    }
    uint32_t aadje = 1u;
    uint32_t pmadj = 0u;
    if (cycles > RTC_CALIBRATION_NOMINAL_CYCLES) {
        pmadj = 2u; // crystal fast: subtract
    } else if (cycles < RTC_CALIBRATION_NOMINAL_CYCLES) {
        pmadj = 1u; // crystal slow: add
    } else {
        aadje = 0u;
    }
    uint32_t adj = (uint32_t)((float)deviation / 6.0f * 0.8f);
    if (adj > R_RTC_RADJ_ADJ_Msk) {
        adj = R_RTC_RADJ_ADJ_Msk;
    }
    gRamConfig.R_RTC__RCR2_b_AADJE = aadje;
    gRamConfig.R_RTC__RCR2_b_AADJP = 1u;
    gRamConfig.R_RTC__RADJ_b_PMADJ = pmadj;
    gRamConfig.R_RTC__RADJ_b_ADJ = adj;
    gClockCalibrationResult = RTC_CALIBRATION_SAVED;
    gIsSaveConfigToEeprom = 1;
}

void RtcCalibrationPulse(void) {
    m_frame_error_count = m_frame_error_count + 1u;
    const uint32_t now = gMsTicks;
    if (gCalibrationSeconds != 0u) {
        // Only pulses a reference second apart are counted; anything else (noise on the line, a
        // missed pulse) starts the count again from this pulse.
        const uint32_t interval = now - mCalibrationLastPulseMs;
        if (interval < RTC_CALIBRATION_PULSE_MIN_MS || interval > RTC_CALIBRATION_PULSE_MAX_MS) {
            gClockCalibrationRestarts = gClockCalibrationRestarts + 1u;
            gCalibrationSeconds = 0u;
        }
    }
    mCalibrationLastPulseMs = now;
    if (gCalibrationSeconds == 0u) {
        gClockCalibrationResult = RTC_CALIBRATION_NONE;
        startCountingRtcCycles();
    } else if (gCalibrationSeconds > RTC_CALIBRATION_SECONDS - 1u) {
        RtcCalibrationEvaluate(stopCountingRtcCyclesAndGetTotal());
        gIsCalibratingClock = 0;
    }
    gCalibrationSeconds = gCalibrationSeconds + 1u;
}

// ----- accuracy test -----

static void appendDifference(char* p_text, uint32_t reference, int32_t difference, bool* p_done) {
    if (*p_done) {
        return;
    }
    char entry[32];
    snprintf(entry, sizeof(entry), " %lu:%li,", (unsigned long)reference, (long)difference);
    if (strlen(p_text) + strlen(entry) <= RTC_ACCURACY_TEXT_LIMIT) {
        strcat(p_text, entry);
        *p_done = true;
    }
}

void RtcAccuracyTestPulse(void) {
    if (gClkRtcSecondsStart == 0u) {
        // The system time, which the Misc thread keeps in step with the counter: the test's later
        // steps read it too.
        gClkRtcSecondsStart = gSeconds2017;
        gClkRefSeconds = 1u;
        gClkRefSecondsMinusgClkRtcSeconds = 0;
        gClkLastDiffVal = 0;
        gClkLastDiffRefSec = 0u;
        gClkLastDiffRtcSec = 0;
        mClkNextPulseMs = gMsTicks + RTC_ACCURACY_NEXT_PULSE_MS;
        mClkStableCount = 0u;
        mClkSyncCount = 0u;
        gClkCommentOne[0] = '\0';
        gClkCommentTwo[0] = '\0';
        gClkCommentThree[0] = '\0';
    }

    // Pulses that did not come are counted: each second late adds one reference second.
    int32_t late = (int32_t)(gMsTicks - mClkNextPulseMs);
    for (uint32_t i = 0; late > 0 && i < RTC_ACCURACY_CATCH_UP_LIMIT; ++i) {
        gClkRefSeconds = gClkRefSeconds + 1u;
        late -= 1000;
    }

    if (mClkSyncCount < 5u) {
        gClkRefSeconds = (uint32_t)gClkRtcSeconds;
        ++mClkSyncCount;
    }

    const int32_t difference = gClkRtcSeconds - (int32_t)gClkRefSeconds;
    gClkRefSecondsMinusgClkRtcSeconds = difference;
    if (difference == gClkLastDiffVal) {
        mClkStableCount = 0u;
    } else if (mClkStableCount > 4u) {
        gClkLastDiffVal = difference;
        gClkLastDiffRefSec = gClkRefSeconds;
        gClkLastDiffRtcSec = gClkRtcSeconds;
        mClkStableCount = 0u;
        bool done = false;
        appendDifference(gClkCommentTwo, gClkRefSeconds - 5u, difference, &done);
        appendDifference(gClkCommentThree, gClkRefSeconds - 5u, difference, &done);
    } else {
        ++mClkStableCount;
    }

    snprintf(gClkCommentOne, sizeof(gClkCommentOne), "Current  ::Ref Clk: %lu RTC Clk: %li Diff: %li",
             (unsigned long)gClkRefSeconds, (long)gClkRtcSeconds, (long)difference);

    gClkRtcSeconds = (int32_t)(gSeconds2017 - gClkRtcSecondsStart);
    gClkRefSeconds = gClkRefSeconds + 1u;
    mClkNextPulseMs = gMsTicks + RTC_ACCURACY_NEXT_PULSE_MS;
}

bool RtcReferencePulse(void) {
    if (gIsCalibratingClock == 1u) {
        RtcCalibrationPulse();
        return true;
    }
    if (gIsClkDisplayAccuracyTestMain == 1u) {
        RtcAccuracyTestPulse();
        return true;
    }
    return false;
}
