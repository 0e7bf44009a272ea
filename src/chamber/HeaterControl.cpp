#include "chamber/HeaterControl.h"

#include <math.h>

#include "core/AppVariables.h"
#include "core/AppVeeprom.h"
#include "chamber/ChamberTemperature.h"
#include "chamber/PidTuneRecording.h"

TX_SEMAPHORE g_process_pid_semaphore;

float main_PidErrValue;
float main_pTerm;
float main_iTerm;
float main_dTerm;
float main_Ilim;
float mMainTempHistory[MAIN_TEMP_HISTORY_STEPS];
float mCurrentSlope;
int32_t calculatedTicks;
uint32_t mPidFreezeDoorOpenSeconds;
volatile uint8_t gControlTicks;
uint32_t mHeaterInhibit;
uint32_t mLastPidStatusFlags;
uint32_t mMainTempHistoryStale;

volatile int32_t gTlqKpTicks;
volatile int32_t gTlqKiTicks;
volatile int32_t gTlqKdTicks;
volatile int32_t gTlqTotalTicks;
volatile int32_t gMainHeaterOnTicks;

namespace {

// Advanced by every preset of the integral, so that a step that read the integral before a preset
// does not write its own result over it.
volatile uint32_t mControlPointsGeneration;

// Truncation toward zero that stays defined for any float.
int32_t truncateToTicks(float value) {
    if (!(value == value)) {
        return 0;
    }
    if (value >= 2147483520.0f) {
        return INT32_MAX;
    }
    if (value <= -2147483648.0f) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}

// While the door is open the proportional and derivative terms see the air of the room, not a
// chamber that needs heat: unlimited, they run the heater at 999 ms/s for the whole opening, the
// walls store that heat and carry the chamber far over the set point once the door is closed. The
// held integral is the on-time that held the set point with the door closed; the open door takes
// about three times as much from the walls (the air exchange through the opening), so up to that
// multiple keeps the walls near where they were and the chamber comes back from below.
int32_t doorOpenOnTimeLimit(float held_integral) {
    return truncateToTicks(HEATER_DOOR_OPEN_INTEGRAL_MULTIPLE * held_integral);
}

void setHeaterOnTime(int32_t on_ticks) {
    gTlqMainHeaterOnTicks = on_ticks;
    gMainHeaterOnTicks = on_ticks;
}

} // namespace

float mainTempIntegralLimit(float set_point) {
    const S_Config& c = gRamConfig;
    const float anchors[] = {30.0f, 40.0f, 50.0f, 60.0f, 70.0f};
    const float limits[] = {c.MainTemp_Ilim_30C, c.MainTemp_Ilim_40C, c.MainTemp_Ilim_50C,
                            c.MainTemp_Ilim_60C, c.MainTemp_Ilim_70C};
    float limit = limits[0];
    if (set_point >= anchors[4]) {
        limit = limits[4];
    } else if (set_point > anchors[0]) {
        unsigned upper = 1;
        while (anchors[upper] <= set_point) {
            upper = upper + 1u;
        }
        const unsigned lower = upper - 1u;
        limit = limits[lower] + (limits[upper] - limits[lower]) * (set_point - anchors[lower]) /
                                    (anchors[upper] - anchors[lower]);
    }
    return roundf(limit * c.MainTemp_Ilim_Factor);
}

void calculateTemperatureControlPoints(void) {
    const float limit = mainTempIntegralLimit(gRamConfig.MainTemp_SetPoint);
    const float preset = limit - MAIN_TEMP_ITERM_PRESET_BELOW_LIMIT;
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    main_Ilim = limit;
    main_iTerm = preset < 0.0f ? 0.0f : preset;
    mControlPointsGeneration = mControlPointsGeneration + 1u;
    tx_interrupt_control(posture);
}

void heaterControlStep(void) {
    const S_Config& c = gRamConfig;
    if (!AppConfigIsOperational() || c.MainTemp_IsControlEnabled != 1u) {
        setHeaterOnTime(0);
        gTlqTotalTicks = 0;
        main_iTerm = 0.0f;
        mHeaterInhibit = HEATER_INHIBIT_CONFIGURATION;
        return;
    }

    uint32_t flags = 0;
    const uint32_t door = gIsDoorOpen;
    if (door != 0u) {
        flags |= PID_STATUS_DOOR_OPEN;
    }
    if (door == 1u) {
        mPidFreezeDoorOpenSeconds = 0;
    } else {
        mPidFreezeDoorOpenSeconds = mPidFreezeDoorOpenSeconds + 1u;
    }

    // Without a valid chamber temperature there is nothing to control on: heater off, the
    // integral kept as it is until the measurement is valid again. The history is stale then: the
    // first valid step starts it afresh from its own reading, so that the derivative does not kick
    // on the difference to a reading from before the fault. A recording's seconds go on.
    const S_ChamberTemperature chamber = ChamberTemperatureGet();
    if (chamber.IsValid != 1u) {
        setHeaterOnTime(0);
        gTlqTotalTicks = 0;
        mHeaterInhibit = HEATER_INHIBIT_MEASUREMENT;
        mLastPidStatusFlags = flags | PID_STATUS_I_ACCUM_FREEZE;
        mMainTempHistoryStale = 1;
        pidTuneCountSecondWithoutSample();
        return;
    }
    mHeaterInhibit = HEATER_INHIBIT_NONE;

    const uint32_t generation = mControlPointsGeneration;
    const float temp = chamber.Celsius;
    if (mMainTempHistoryStale != 0u) {
        mMainTempHistoryStale = 0;
        for (float& h : mMainTempHistory) {
            h = temp;
        }
    }
    const float error = c.MainTemp_SetPoint - temp;
    const float p_term = error * c.MainTemp_K_P;

    float i_term = main_iTerm;
    if (c.MainTemp_LoopSeconds < mPidFreezeDoorOpenSeconds) {
        i_term = i_term + error * c.MainTemp_K_I;
        if (i_term > main_Ilim) {
            i_term = main_Ilim;
        } else if (i_term < 0.0f) {
            i_term = 0.0f;
        }
    } else {
        flags |= PID_STATUS_I_ACCUM_FREEZE;
    }

    const float slope = mMainTempHistory[0] - temp;
    const float d_term = slope * c.MainTemp_K_D;
    const float sum = d_term + (p_term + i_term);
    const int32_t total = truncateToTicks(sum);

    main_PidErrValue = error;
    main_pTerm = p_term;
    main_dTerm = d_term;
    mCurrentSlope = slope;
    calculatedTicks = total;
    {
        const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
        if (generation == mControlPointsGeneration) {
            main_iTerm = i_term;
        }
        tx_interrupt_control(posture);
    }
    gTlqKpTicks = truncateToTicks(p_term);
    gTlqKiTicks = truncateToTicks(i_term);
    gTlqKdTicks = truncateToTicks(d_term);
    gTlqTotalTicks = total;

    for (unsigned i = 0; i + 1u < MAIN_TEMP_HISTORY_STEPS; ++i) {
        mMainTempHistory[i] = mMainTempHistory[i + 1u];
    }
    mMainTempHistory[MAIN_TEMP_HISTORY_STEPS - 1u] = temp;

    int32_t on_ticks = total < 0 ? 0 : total > HEATER_MAX_ON_TICKS ? HEATER_MAX_ON_TICKS : total;
    if (door != 0u) {
        const int32_t limit = doorOpenOnTimeLimit(i_term);
        if (on_ticks > limit) {
            on_ticks = limit;
        }
    }
    setHeaterOnTime(on_ticks);
    mLastPidStatusFlags = flags;

    pidTuneRecordSample(temp, total, gTlqKpTicks, gTlqKiTicks, gTlqKdTicks, error, -slope, flags);
}
