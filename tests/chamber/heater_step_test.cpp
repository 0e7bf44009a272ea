// The control step on its own: integral limit and preset, the terms and their order, the integral
// hold after the door, the clamps of the on-time, and the heater kept off while the configuration
// or the measurement does not allow heating.
#include <gtest/gtest.h>

#include <cstring>

#include "core/AppVariables.h"
#include "core/AppVeeprom.h"
#include "chamber/HeaterControl.h"
#include "tests/chamber/control_state.h"

namespace {

class HeaterStep : public ::testing::Test {
  protected:
    void SetUp() override {
        tlq::test::reset_control_state();
        AppConfigBuildFactoryDefaults(&gRamConfig, 0);
        gConfigOperational = true;
        gIsMainTempValid = 1;
        gIsDoorOpen = 0;
    }

    static void step(float temp) {
        gCurrentMainTemp = temp;
        heaterControlStep();
    }
    // Fills the five-step history with `temp`: the next step at `temp` has no derivative.
    static void settle(float temp) {
        for (unsigned i = 0; i < MAIN_TEMP_HISTORY_STEPS; ++i) {
            step(temp);
        }
    }
};

TEST_F(HeaterStep, IntegralLimitAndPresetFollowTheSetPoint) {
    struct Case {
        float set_point;
        float limit;
        float preset;
    };
    for (const Case c :
         {Case{37.0f, 234.0f, 144.0f}, Case{45.0f, 358.0f, 268.0f}, Case{30.0f, 138.0f, 48.0f},
          Case{20.0f, 138.0f, 48.0f}, Case{40.0f, 275.0f, 185.0f}, Case{50.0f, 440.0f, 350.0f},
          Case{65.0f, 660.0f, 570.0f}, Case{70.0f, 743.0f, 653.0f}, Case{75.0f, 743.0f, 653.0f}}) {
        SCOPED_TRACE(c.set_point);
        gRamConfig.MainTemp_SetPoint = c.set_point;
        calculateTemperatureControlPoints();
        EXPECT_EQ(c.limit, main_Ilim);
        EXPECT_EQ(c.preset, main_iTerm);
    }
    // A limit below 90 presets the integral to 0.
    gRamConfig.MainTemp_Ilim_30C = 50.0f;
    gRamConfig.MainTemp_SetPoint = 25.0f;
    calculateTemperatureControlPoints();
    EXPECT_EQ(55.0f, main_Ilim);
    EXPECT_EQ(0.0f, main_iTerm);
}

// Right after reset the history is zero: the derivative of the first five steps is strongly
// negative and keeps the heater off; then the terms are as configured.
TEST_F(HeaterStep, FirstFiveStepsGiveNoHeatThenTheTermsAddUp) {
    calculateTemperatureControlPoints();
    for (unsigned i = 0; i < MAIN_TEMP_HISTORY_STEPS; ++i) {
        step(36.0f);
        EXPECT_EQ(0, gTlqMainHeaterOnTicks) << i;
        EXPECT_LT(gTlqTotalTicks, 0) << i;
    }
    EXPECT_EQ(-36 * 5000 + 350 + 144, calculatedTicks);

    step(36.0f);
    EXPECT_EQ(350, gTlqKpTicks);
    EXPECT_EQ(144, gTlqKiTicks); // held: the door counter has not passed MainTemp_LoopSeconds
    EXPECT_EQ(0, gTlqKdTicks);
    EXPECT_EQ(494, gTlqTotalTicks);
    EXPECT_EQ(494, gTlqMainHeaterOnTicks);
    EXPECT_EQ(494, gMainHeaterOnTicks);
    EXPECT_EQ(1.0f, main_PidErrValue);
    EXPECT_EQ(PID_STATUS_I_ACCUM_FREEZE, mLastPidStatusFlags);

    // A fall of 0.1 degree over five steps adds 500 ms.
    step(35.98f);
    step(35.96f);
    step(35.94f);
    step(35.92f);
    step(35.90f);
    EXPECT_NEAR(0.1f, mCurrentSlope, 1e-5f);
    EXPECT_NEAR(500.0f, main_dTerm, 0.1f);
    EXPECT_NEAR(35.90f, mMainTempHistory[4], 1e-6f);
    EXPECT_NEAR(35.98f, mMainTempHistory[0], 1e-6f);
}

// The sum is evaluated as D + (P + I) in single precision and truncated toward zero.
TEST_F(HeaterStep, SumIsTruncatedTowardZero) {
    gRamConfig.MainTemp_K_P = 1.0f;
    gRamConfig.MainTemp_K_D = 1.0f;
    gRamConfig.MainTemp_SetPoint = 0.0f;
    settle(-10.7f);
    main_iTerm = 0.0f;
    step(-10.7f);
    EXPECT_EQ(10, gTlqKpTicks);
    EXPECT_EQ(10, gTlqTotalTicks);
    step(10.7f); // P = -10.7, D = -10.7 - 10.7
    EXPECT_EQ(-10, gTlqKpTicks);
    EXPECT_EQ(-21, gTlqKdTicks);
    EXPECT_EQ(-32, gTlqTotalTicks);
    EXPECT_EQ(0, gTlqMainHeaterOnTicks);
}

TEST_F(HeaterStep, OnTimeIsClampedToTheSecond) {
    struct Case {
        float sum;
        std::int32_t on_time;
    };
    gRamConfig.MainTemp_K_P = 1.0f;
    gRamConfig.MainTemp_SetPoint = 2000.0f;
    for (const Case c : {Case{-50.0f, 0}, Case{0.0f, 0}, Case{1.0f, 1}, Case{500.0f, 500}, Case{998.0f, 998},
                         Case{999.0f, 999}, Case{1000.0f, 999}, Case{1500.0f, 999}}) {
        SCOPED_TRACE(c.sum);
        const float temp = 2000.0f - c.sum;
        settle(temp);
        main_iTerm = 0.0f;
        step(temp);
        EXPECT_EQ(static_cast<std::int32_t>(c.sum), gTlqTotalTicks);
        EXPECT_EQ(c.on_time, gTlqMainHeaterOnTicks);
        EXPECT_EQ(c.on_time, gMainHeaterOnTicks);
    }
}

// A chamber 9 degrees below the set point asks for far more than the second holds. With the door
// closed the on-time is clamped to 999 as always; with the door open it is at most three times the
// held integral (the on-time that held the set point), and the integral stands still.
TEST_F(HeaterStep, OpenDoorLimitsTheOnTimeToAMultipleOfTheHeldIntegral) {
    struct Case {
        const char* name;
        float integral;
        std::int32_t door_open_on_time;
    };
    for (const Case c :
         {Case{"held at the preset", 144.0f, 432}, Case{"a small integral", 45.5f, 136},
          Case{"at the limit", 234.0f, 702}, Case{"a large limit", 400.0f, 999}, Case{"none", 0.0f, 0}}) {
        SCOPED_TRACE(c.name);
        tlq::test::reset_control_state();
        calculateTemperatureControlPoints();
        mPidFreezeDoorOpenSeconds = 1000;
        settle(28.0f);
        main_iTerm = c.integral;
        gIsDoorOpen = 1;
        step(28.0f);
        EXPECT_EQ(9.0f, main_PidErrValue);
        EXPECT_EQ(static_cast<std::int32_t>(9.0f * 350.0f + c.integral), gTlqTotalTicks);
        EXPECT_EQ(c.door_open_on_time, gTlqMainHeaterOnTicks);
        EXPECT_EQ(c.door_open_on_time, gMainHeaterOnTicks);
        EXPECT_EQ(c.integral, main_iTerm);
        EXPECT_EQ(PID_STATUS_DOOR_OPEN | PID_STATUS_I_ACCUM_FREEZE, mLastPidStatusFlags);

        // Closed again: the integral is still held, and the on-time is clamped to the second.
        gIsDoorOpen = 0;
        step(28.0f);
        EXPECT_EQ(999, gTlqMainHeaterOnTicks);
        EXPECT_EQ(999, gMainHeaterOnTicks);
        EXPECT_EQ(c.integral, main_iTerm);
    }
}

// The integral runs only once the door has been closed for more than MainTemp_LoopSeconds steps,
// counted from reset; one second of open door starts the count again.
TEST_F(HeaterStep, IntegralIsHeldAfterTheDoorWasOpen) {
    calculateTemperatureControlPoints();
    const float preset = main_iTerm;
    settle(36.0f); // 5 closed steps
    for (unsigned s = MAIN_TEMP_HISTORY_STEPS; s < 300; ++s) {
        step(36.0f);
    }
    EXPECT_EQ(300u, mPidFreezeDoorOpenSeconds);
    EXPECT_EQ(preset, main_iTerm);
    EXPECT_EQ(PID_STATUS_I_ACCUM_FREEZE, mLastPidStatusFlags);
    step(36.0f); // the 301st closed step integrates
    EXPECT_EQ(preset + 0.75f, main_iTerm);
    EXPECT_EQ(0u, mLastPidStatusFlags);

    gIsDoorOpen = 1;
    step(36.0f);
    EXPECT_EQ(0u, mPidFreezeDoorOpenSeconds);
    EXPECT_EQ(PID_STATUS_DOOR_OPEN | PID_STATUS_I_ACCUM_FREEZE, mLastPidStatusFlags);
    EXPECT_EQ(preset + 0.75f, main_iTerm);
    gIsDoorOpen = 0;
    for (unsigned s = 0; s < 300; ++s) {
        step(36.0f);
    }
    EXPECT_EQ(preset + 0.75f, main_iTerm);
    step(36.0f);
    EXPECT_EQ(preset + 1.5f, main_iTerm);

    // A door value other than 0 and 1 shows as open but does not restart the count.
    gIsDoorOpen = 2;
    step(36.0f);
    EXPECT_EQ(PID_STATUS_DOOR_OPEN, mLastPidStatusFlags);
    EXPECT_EQ(302u, mPidFreezeDoorOpenSeconds);
}

TEST_F(HeaterStep, IntegralStaysWithinZeroAndItsLimit) {
    calculateTemperatureControlPoints();
    mPidFreezeDoorOpenSeconds = 1000;
    settle(10.0f); // 27 degrees below: 20.25 per step
    for (int s = 0; s < 20; ++s) {
        step(10.0f);
    }
    EXPECT_EQ(234.0f, main_iTerm);
    EXPECT_EQ(234, gTlqKiTicks);
    settle(60.0f);
    for (int s = 0; s < 30; ++s) {
        step(60.0f);
    }
    EXPECT_EQ(0.0f, main_iTerm);
    EXPECT_EQ(0, gTlqMainHeaterOnTicks);
}

// With a configuration that may not heat, or control disabled, the heater is off and the integral
// is cleared; the history and the door count stand still.
TEST_F(HeaterStep, ConfigurationThatMayNotHeatKeepsTheHeaterOff) {
    struct Case {
        const char* name;
        bool operational;
        std::uint32_t control_enabled;
    };
    for (const Case c : {Case{"not operational", false, 1}, Case{"control disabled", true, 0},
                         Case{"control value 2", true, 2}}) {
        SCOPED_TRACE(c.name);
        gConfigOperational = true;
        gRamConfig.MainTemp_IsControlEnabled = 1;
        calculateTemperatureControlPoints();
        settle(30.0f);
        step(30.0f);
        ASSERT_EQ(999, gTlqMainHeaterOnTicks);
        float history[MAIN_TEMP_HISTORY_STEPS];
        std::memcpy(history, mMainTempHistory, sizeof(history));
        const std::uint32_t door_count = mPidFreezeDoorOpenSeconds;

        gConfigOperational = c.operational;
        gRamConfig.MainTemp_IsControlEnabled = c.control_enabled;
        step(20.0f);
        EXPECT_EQ(0, gTlqMainHeaterOnTicks);
        EXPECT_EQ(0, gMainHeaterOnTicks);
        EXPECT_EQ(0, gTlqTotalTicks);
        EXPECT_EQ(0.0f, main_iTerm);
        EXPECT_EQ(0, std::memcmp(history, mMainTempHistory, sizeof(history)));
        EXPECT_EQ(door_count, mPidFreezeDoorOpenSeconds);
        EXPECT_EQ(HEATER_INHIBIT_CONFIGURATION, mHeaterInhibit);
    }
}

// Without a valid chamber temperature the heater stays off; the integral and the history are kept
// for when the measurement comes back, and the door count goes on.
TEST_F(HeaterStep, InvalidMeasurementKeepsTheHeaterOffUntilValidAgain) {
    calculateTemperatureControlPoints();
    settle(30.0f);
    step(30.0f);
    ASSERT_EQ(999, gTlqMainHeaterOnTicks);
    const float integral = main_iTerm;
    float history[MAIN_TEMP_HISTORY_STEPS];
    std::memcpy(history, mMainTempHistory, sizeof(history));
    const std::uint32_t door_count = mPidFreezeDoorOpenSeconds;

    gIsMainTempValid = 0;
    for (float reading : {30.0f, 0.0f, -1.4f, 400.0f}) {
        step(reading);
        EXPECT_EQ(0, gTlqMainHeaterOnTicks);
        EXPECT_EQ(0, gMainHeaterOnTicks);
        EXPECT_EQ(0, gTlqTotalTicks);
        EXPECT_EQ(HEATER_INHIBIT_MEASUREMENT, mHeaterInhibit);
    }
    EXPECT_EQ(integral, main_iTerm);
    EXPECT_EQ(0, std::memcmp(history, mMainTempHistory, sizeof(history)));
    EXPECT_EQ(door_count + 4, mPidFreezeDoorOpenSeconds);

    gIsMainTempValid = 1;
    step(30.0f);
    EXPECT_EQ(999, gTlqMainHeaterOnTicks);
    EXPECT_EQ(HEATER_INHIBIT_NONE, mHeaterInhibit);
}

// After an invalid stretch the derivative starts from the first valid reading: a chamber that
// cooled (or warmed) meanwhile gives no kick, and the history fills from there.
TEST_F(HeaterStep, DerivativeRestartsFromTheFirstValidReadingAfterAFault) {
    calculateTemperatureControlPoints();
    for (const float after : {30.0f, 36.9f, 37.5f}) {
        SCOPED_TRACE(after);
        settle(37.0f);
        gIsMainTempValid = 0;
        step(37.0f);
        step(37.0f);
        gIsMainTempValid = 1;
        step(after);
        EXPECT_EQ(0.0f, mCurrentSlope);
        EXPECT_EQ(0, gTlqKdTicks);
        for (const float h : mMainTempHistory) {
            EXPECT_EQ(after, h);
        }
        // The next steps differentiate as usual.
        step(after - 0.1f);
        EXPECT_NEAR(0.1f * 5000.0f, main_dTerm, 0.5f);
    }
}

// A preset after a set-point change takes effect for the next step.
TEST_F(HeaterStep, SetPointChangePresetsTheIntegral) {
    calculateTemperatureControlPoints();
    mPidFreezeDoorOpenSeconds = 1000;
    settle(36.0f);
    EXPECT_GT(main_iTerm, 144.0f);
    gRamConfig.MainTemp_SetPoint = 45.0f;
    calculateTemperatureControlPoints();
    EXPECT_EQ(268.0f, main_iTerm);
    step(44.0f);
    EXPECT_EQ(268.75f, main_iTerm);
}

} // namespace
