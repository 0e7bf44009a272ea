// The door and temperature alarms stepped second by second on their own: slot states and
// seconds, messages, event bits, announcements and the alarm output's level, with the door, the
// chamber temperature and the configuration set by the test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "chamber/AppLogRecord.h"
#include "core/AppVariables.h"
#include "core/AppVeeprom.h"
#include "door/DoorSensing.h"
#include "supervision/AppAlarms.h"

namespace {

struct Step {
    std::uint8_t door_state;
    std::uint32_t door_seconds;
    std::uint8_t temp_state;
    std::uint32_t temp_seconds;
    std::string temp_message;
    std::uint8_t temp_machine;
    std::uint32_t flags;
    bool announced;
    std::uint8_t announced_type;
    bool alarm_output;
};

class Alarms : public ::testing::Test {
  protected:
    void SetUp() override {
        AppConfigBuildFactoryDefaults(&gRamConfig, 0); // set point 37.0, band +-1.0, delay 1 min
        gIsMainTempValid = 1;
        gCurrentMainTemp = 37.0f;
        gIsDoorOpen = 0;
        gIsDoorSensorFault = 0;
        gCurrentEventFlags = 0;
        gIsNewAlarm = 0;
        alarmsStart();
    }

    // One second of the System Monitor's alarms; the announcement is taken as the screen does.
    static Step second() {
        serviceDoorAlarmMonitor();
        serviceMainTempAlarmMonitor();
        S_Alarms a[ALARM_NUM_OF_ALARM_TYPES];
        AlarmsCopy(a);
        Step s{a[0].AlarmState, a[0].AlarmSeconds,   a[1].AlarmState,    a[1].AlarmSeconds,
               a[1].DisplayMsg, mMainTempAlarmState, gCurrentEventFlags, gIsNewAlarm == 1,
               gNewAlarmType,   alarmsAnyInAlarm()};
        gIsNewAlarm = 0;
        return s;
    }
    static Step seconds(int n) {
        Step s{};
        for (int i = 0; i < n; ++i) {
            s = second();
        }
        return s;
    }
    // Out of the band (or in it) until the start's hold-off is over.
    static void end_hold_off() {
        const float t = gCurrentMainTemp;
        const std::uint32_t valid = gIsMainTempValid;
        gCurrentMainTemp = 37.0f;
        gIsMainTempValid = 1;
        second();
        gCurrentMainTemp = t;
        gIsMainTempValid = valid;
        ASSERT_EQ(MAIN_TEMP_ALARM_NO_ALARM, mMainTempAlarmState);
    }
};

constexpr std::uint32_t kDoorBits =
    LOG_SYSTEM_EVENT_DOOR_OPEN | LOG_SYSTEM_WARNING_DOOR_OPEN | LOG_SYSTEM_ERROR_DOOR_OPEN;

TEST_F(Alarms, TheDoorIsInformationThenAWarningAtSixtyOneThenAnAlarmAtOneHundredTwentyOne) {
    struct Case {
        int open_for;
    };
    for (const Case c : {Case{59}, Case{130}}) {
        SCOPED_TRACE(c.open_for);
        SetUp();
        gIsDoorOpen = 1;
        int announcements = 0;
        for (int t = 1; t <= c.open_for; ++t) {
            SCOPED_TRACE(t);
            const Step s = second();
            const std::uint32_t n = static_cast<std::uint32_t>(t);
            EXPECT_EQ(n, s.door_seconds);
            EXPECT_EQ(n >= 121  ? ALARM_IN_ALARM
                      : n >= 61 ? ALARM_IN_WARNING
                                : ALARM_IN_SHOW_INFO,
                      s.door_state);
            const std::uint32_t bits = LOG_SYSTEM_EVENT_DOOR_OPEN |
                                       (n >= 62 ? LOG_SYSTEM_WARNING_DOOR_OPEN : 0u) |
                                       (n >= 122 ? LOG_SYSTEM_ERROR_DOOR_OPEN : 0u);
            EXPECT_EQ(bits, s.flags);
            EXPECT_EQ(n >= 121, s.alarm_output);
            if (s.announced) {
                ++announcements;
                EXPECT_EQ(1, t);
                EXPECT_EQ(ALARM_TYPE_DOOR_OPEN, s.announced_type);
            }
        }
        EXPECT_EQ(1, announcements);
        gIsDoorOpen = 0;
        const Step closed = second();
        EXPECT_EQ(ALARM_NO_ALARM, closed.door_state);
        EXPECT_EQ(0u, closed.door_seconds);
        EXPECT_EQ(0u, closed.flags & kDoorBits);
        EXPECT_FALSE(closed.alarm_output);
    }
}

TEST_F(Alarms, ClosingDuringTheWarningClearsEverythingAndTheNextOpeningIsAnnouncedAgain) {
    gIsDoorOpen = 1;
    EXPECT_EQ(ALARM_IN_WARNING, seconds(70).door_state);
    gIsDoorOpen = 0;
    EXPECT_EQ(0u, second().flags);
    gIsDoorOpen = 1;
    const Step again = second();
    EXPECT_TRUE(again.announced);
    EXPECT_EQ(1u, again.door_seconds);
    // A failed door sensor has its own bit and its own episode in the door slot (the door is
    // unknown): the door's episode ends, and a new one begins when the sensor is back.
    gIsDoorSensorFault = 1;
    const Step lost = second();
    EXPECT_EQ(LOG_SYSTEM_ERROR_DOOR_SENSOR, lost.flags);
    EXPECT_EQ(ALARM_IN_SHOW_INFO, lost.door_state);
    EXPECT_TRUE(lost.announced);
    gIsDoorSensorFault = 0;
    const Step back = second();
    EXPECT_EQ(LOG_SYSTEM_EVENT_DOOR_OPEN, back.flags);
    EXPECT_TRUE(back.announced);
    EXPECT_EQ(1u, back.door_seconds);
}

TEST_F(Alarms, TheStartHoldOffEndsAtOnceInTheBandAndCountsDownOutOfIt) {
    EXPECT_EQ(MAIN_TEMP_ALARM_DELAY_BEFORE_CHECK, mMainTempAlarmState);
    EXPECT_EQ(900u, mSecondsLeftBeforeTempAlarm);
    EXPECT_STREQ(ALARM_MSG_DOOR_OPEN, gAlarms[0].DisplayMsg);
    EXPECT_STREQ(ALARM_MSG_TEMPERATURE, gAlarms[1].DisplayMsg);
    second();
    EXPECT_EQ(MAIN_TEMP_ALARM_NO_ALARM, mMainTempAlarmState);
    EXPECT_EQ(0u, mSecondsLeftBeforeTempAlarm);

    // Out of the band from the start: 900 s of hold-off, a second to leave it, a second to start
    // the delay, then 61 seconds of delay (1 minute).
    SetUp();
    gCurrentMainTemp = 35.0f;
    int raised_at = 0;
    for (int t = 1; t <= 1000 && raised_at == 0; ++t) {
        const Step s = second();
        if (s.temp_state == ALARM_IN_ALARM) {
            raised_at = t;
        } else {
            EXPECT_EQ(0u, s.flags) << t;
        }
    }
    EXPECT_EQ(900 + 2 + 61, raised_at);
}

TEST_F(Alarms, RaisedAfterTheConfiguredDelayOnTheSideOfTheBandWithItsMessageBitAndAnnouncement) {
    struct Case {
        const char* name;
        float temperature;
        std::uint32_t delay_minutes;
        int raised_after; // counting seconds after the second that found the chamber out of band
        std::uint32_t bit;
        const char* message;
    };
    const Case cases[] = {
        {"under, delay 1", 35.5f, 1, 61, LOG_SYSTEM_ERROR_UNDER_TEMP, ALARM_MSG_UNDER_TEMPERATURE},
        {"over, delay 0", 38.5f, 0, 1, LOG_SYSTEM_ERROR_OVER_TEMP, ALARM_MSG_OVER_TEMPERATURE},
        {"over, delay 5", 39.0f, 5, 301, LOG_SYSTEM_ERROR_OVER_TEMP, ALARM_MSG_OVER_TEMPERATURE},
        // The band's edges belong outside it.
        {"at the upper edge", 38.0f, 0, 1, LOG_SYSTEM_ERROR_OVER_TEMP, ALARM_MSG_OVER_TEMPERATURE},
        {"at the lower edge", 36.0f, 0, 1, LOG_SYSTEM_ERROR_UNDER_TEMP, ALARM_MSG_UNDER_TEMPERATURE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        gRamConfig.MainTemp_AlarmDelayMin = c.delay_minutes;
        end_hold_off();
        gCurrentMainTemp = c.temperature;
        EXPECT_NE(MAIN_TEMP_ALARM_NO_ALARM, second().temp_machine);
        for (int i = 1; i < c.raised_after; ++i) {
            const Step s = second();
            ASSERT_EQ(ALARM_NO_ALARM, s.temp_state) << i;
            ASSERT_EQ(static_cast<std::uint32_t>(i), s.temp_seconds);
        }
        const Step raised = second();
        EXPECT_EQ(ALARM_IN_ALARM, raised.temp_state);
        EXPECT_EQ(c.message, raised.temp_message);
        EXPECT_TRUE(raised.announced);
        EXPECT_EQ(ALARM_TYPE_MAIN_TEMPERATURE, raised.announced_type);
        EXPECT_EQ(c.bit, raised.flags);
        EXPECT_TRUE(raised.alarm_output);
        // It lasts until the chamber is back in the band; the bit goes a second later.
        EXPECT_EQ(ALARM_IN_ALARM, seconds(30).temp_state);
        gCurrentMainTemp = 37.2f;
        const Step back = second();
        EXPECT_EQ(ALARM_NO_ALARM, back.temp_state);
        EXPECT_FALSE(back.alarm_output);
        EXPECT_EQ(c.bit, back.flags);
        EXPECT_EQ(0u, second().flags);
    }
}

TEST_F(Alarms, BackInTheBandDuringTheDelayStartsItAgain) {
    end_hold_off();
    gCurrentMainTemp = 35.0f;
    seconds(50);
    gCurrentMainTemp = 37.0f;
    EXPECT_EQ(MAIN_TEMP_ALARM_NO_ALARM, second().temp_machine);
    gCurrentMainTemp = 35.0f;
    const Step s = seconds(60);
    EXPECT_EQ(ALARM_NO_ALARM, s.temp_state);
    EXPECT_EQ(59u, s.temp_seconds);
}

// The chamber jumps across the band without passing through it: the delay goes on and the alarm
// shows the side the chamber is on; a raised alarm follows the side with its message and bit.
TEST_F(Alarms, TheAlarmFollowsTheSideOfTheBandTheChamberIsOn) {
    end_hold_off();
    gCurrentMainTemp = 35.0f;
    EXPECT_EQ(MAIN_TEMP_ALARM_DELAY_UNDER_TEMP, second().temp_machine);
    seconds(30);
    gCurrentMainTemp = 39.0f;
    EXPECT_EQ(MAIN_TEMP_ALARM_DELAY_OVER_TEMP, second().temp_machine);
    const Step raised = seconds(30);
    EXPECT_EQ(ALARM_IN_ALARM, raised.temp_state);
    EXPECT_EQ(ALARM_MSG_OVER_TEMPERATURE, raised.temp_message);
    EXPECT_EQ(LOG_SYSTEM_ERROR_OVER_TEMP, raised.flags);

    gCurrentMainTemp = 34.0f;
    const Step under = second();
    EXPECT_EQ(ALARM_IN_ALARM, under.temp_state);
    EXPECT_EQ(ALARM_MSG_UNDER_TEMPERATURE, under.temp_message);
    EXPECT_EQ(LOG_SYSTEM_ERROR_UNDER_TEMP, under.flags);
    EXPECT_TRUE(under.announced);
    // The same side again announces nothing.
    EXPECT_FALSE(second().announced);
}

// Without a valid measurement the chamber cannot be shown in the band: after the delay the
// temperature alarm is raised with a message of its own.
TEST_F(Alarms, AnInvalidMeasurementRaisesTheAlarmWithItsOwnMessageAfterTheDelay) {
    for (const bool nan : {false, true}) {
        SCOPED_TRACE(nan ? "a valid NaN" : "invalid");
        SetUp();
        end_hold_off();
        if (nan) {
            gCurrentMainTemp = std::nanf("");
        } else {
            gIsMainTempValid = 0;
        }
        EXPECT_EQ(ALARM_NO_ALARM, seconds(60).temp_state); // the 60th second of the failure
        const Step raised = second();
        EXPECT_EQ(ALARM_IN_ALARM, raised.temp_state);
        EXPECT_EQ(ALARM_MSG_TEMPERATURE_SENSOR, raised.temp_message);
        EXPECT_EQ(LOG_SYSTEM_ERROR_TEMP_SENSOR, raised.flags);
        EXPECT_TRUE(raised.announced);
        // A valid reading out of the band shows its side; in the band the alarm ends.
        gIsMainTempValid = 1;
        gCurrentMainTemp = 39.0f;
        EXPECT_EQ(LOG_SYSTEM_ERROR_OVER_TEMP, second().flags);
        gCurrentMainTemp = 37.0f;
        EXPECT_EQ(ALARM_NO_ALARM, second().temp_state);
    }
}

// A failed measurement is no excursion that warming up explains: the sensor fault is raised in
// the 61st second of the failure (delay 1 min: 60 s after it) whatever hold-off runs, a set-point change or a
// door opening while it is failed neither ends it nor delays it, and it ends in the second the measurement is
// valid again. The chamber is in the band before and after, or under it, with the start's hold-off still
// running when the measurement fails.
TEST_F(Alarms, AFailedMeasurementIsRaisedAfterTheDelayWhateverHoldOffRunsUntilItIsValidAgain) {
    struct Case {
        const char* name;
        float temperature;
        int failed_from; // the first second without a valid measurement
        int set_point_at;
        int door_open_at; // open for 30 s
        int valid_at;
    };
    const Case cases[] = {
        {"at power-on, set point and door during the delay", 37.0f, 1, 20, 30, 300},
        {"at power-on, door during the delay, set point once raised", 37.0f, 1, 120, 10, 300},
        {"at power-on, set point and door once raised", 37.0f, 1, 100, 150, 300},
        {"mid-run, set point and door during the delay", 37.0f, 100, 110, 130, 400},
        {"mid-run, set point and door once raised", 37.0f, 100, 200, 250, 400},
        {"under the band in the start's hold-off", 35.0f, 100, 130, 250, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        gCurrentMainTemp = c.temperature;
        const int raised_at = c.failed_from + 60;
        int announcements = 0;
        int wrong_seconds = 0;
        std::string first_wrong;
        for (int t = 1; t <= c.valid_at + 5; ++t) {
            gIsMainTempValid = t >= c.failed_from && t < c.valid_at ? 0 : 1;
            gIsDoorOpen = t >= c.door_open_at && t < c.door_open_at + 30 ? 1 : 0;
            if (t == c.set_point_at) {
                SetNewTempAlarmDelay(MAIN_TEMP_ALARM_SET_POINT_HOLD_OFF_SECONDS);
            }
            const Step s = second();
            const bool raised = t >= raised_at && t < c.valid_at;
            const bool as_expected =
                s.temp_state == (raised ? ALARM_IN_ALARM : ALARM_NO_ALARM) && s.alarm_output == raised &&
                ((s.flags & LOG_SYSTEM_ERROR_TEMP_SENSOR) != 0) == raised &&
                (!raised || (s.temp_message == ALARM_MSG_TEMPERATURE_SENSOR &&
                             s.temp_seconds == static_cast<std::uint32_t>(t - c.failed_from + 1)));
            if (!as_expected && wrong_seconds++ == 0) {
                first_wrong = "second " + std::to_string(t) +
                              (raised ? " (raised expected)" : " (none expected)") + ": slot state " +
                              std::to_string(s.temp_state) + " '" + s.temp_message + "' " +
                              std::to_string(s.temp_seconds) + " s, bits " + std::to_string(s.flags);
            }
            if (s.announced && s.announced_type == ALARM_TYPE_MAIN_TEMPERATURE) {
                ++announcements;
                EXPECT_EQ(raised_at, t);
            }
        }
        EXPECT_EQ(0, wrong_seconds) << "first: " << first_wrong;
        EXPECT_EQ(1, announcements);
        // Under the band, the hold-off the set-point change started still runs once the
        // measurement is valid again.
        if (c.temperature < 36.0f) {
            EXPECT_EQ(MAIN_TEMP_ALARM_DELAY_BEFORE_CHECK, mMainTempAlarmState);
        }
    }
}

TEST_F(Alarms, TheDoorClearsTheTemperatureAlarmAndHoldsItOffForSixMinutesAfterClosing) {
    end_hold_off();
    gCurrentMainTemp = 35.0f;
    ASSERT_EQ(ALARM_IN_ALARM, seconds(62).temp_state);
    gIsDoorOpen = 1;
    const Step open = second();
    EXPECT_EQ(ALARM_NO_ALARM, open.temp_state);
    EXPECT_EQ(0u, open.flags & LOG_SYSTEM_ERROR_UNDER_TEMP);
    EXPECT_FALSE(open.alarm_output);
    EXPECT_EQ(MAIN_TEMP_ALARM_DOOR_OPEN, seconds(10).temp_machine);
    gIsDoorOpen = 0;
    EXPECT_EQ(MAIN_TEMP_ALARM_DELAY_BEFORE_CHECK, second().temp_machine);
    EXPECT_EQ(360u, mSecondsLeftBeforeTempAlarm);
    // Still out of the band: the hold-off runs out (its last second, a second to leave it, a
    // second to start the delay), then the delay.
    EXPECT_EQ(MAIN_TEMP_ALARM_DELAY_BEFORE_CHECK, seconds(359).temp_machine);
    EXPECT_EQ(ALARM_NO_ALARM, seconds(1 + 1 + 1 + 60).temp_state);
    EXPECT_EQ(ALARM_IN_ALARM, second().temp_state);

    // Back in the band during the hold-off ends it at once.
    gIsDoorOpen = 1;
    second();
    gIsDoorOpen = 0;
    second();
    gCurrentMainTemp = 37.0f;
    EXPECT_EQ(MAIN_TEMP_ALARM_NO_ALARM, second().temp_machine);
    EXPECT_EQ(0u, mSecondsLeftBeforeTempAlarm);
}

TEST_F(Alarms, DisablingClearsARaisedAlarmAtOnce) {
    end_hold_off();
    gCurrentMainTemp = 39.0f;
    ASSERT_EQ(ALARM_IN_ALARM, seconds(62).temp_state);
    gRamConfig.MainTemp_IsAlarmEnabled = 0;
    const Step off = second();
    EXPECT_EQ(ALARM_NO_ALARM, off.temp_state);
    EXPECT_EQ(0u, off.flags);
    EXPECT_EQ(MAIN_TEMP_ALARM_NO_ALARM, off.temp_machine);
    EXPECT_EQ(ALARM_NO_ALARM, seconds(200).temp_state);
}

// A hold-off that begins while the temperature alarm is raised (a set-point change, or the door
// opened and closed) ends the alarm everywhere at once: its slot, the alarm output and the event
// bits never disagree, in the second the hold-off begins and in every second after it.
TEST_F(Alarms, AHoldOffDuringARaisedAlarmEndsItEverywhere) {
    struct Case {
        const char* name;
        void (*hold_off)();
    };
    const Case cases[] = {
        {"set-point change", [] { SetNewTempAlarmDelay(MAIN_TEMP_ALARM_SET_POINT_HOLD_OFF_SECONDS); }},
        {"door opened and closed",
         [] {
             gIsDoorOpen = 1;
             second();
             gIsDoorOpen = 0;
         }},
    };
    constexpr std::uint32_t kTemperatureBits =
        LOG_SYSTEM_ERROR_UNDER_TEMP | LOG_SYSTEM_ERROR_OVER_TEMP | LOG_SYSTEM_ERROR_TEMP_SENSOR;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        end_hold_off();
        gCurrentMainTemp = 39.0f; // over the band, and stays there
        ASSERT_EQ(ALARM_IN_ALARM, seconds(62).temp_state);
        c.hold_off();
        const Step held = second();
        EXPECT_EQ(MAIN_TEMP_ALARM_DELAY_BEFORE_CHECK, held.temp_machine);
        EXPECT_EQ(ALARM_NO_ALARM, held.temp_state);
        EXPECT_EQ(0u, held.flags & kTemperatureBits);
        EXPECT_FALSE(held.alarm_output);
        // Through the hold-off and the alarm raised again after it: one story everywhere.
        bool raised_again = false;
        for (int i = 0; i < 1100; ++i) {
            const Step s = second();
            const bool slot = s.temp_state == ALARM_IN_ALARM;
            ASSERT_EQ(slot, (s.flags & kTemperatureBits) != 0) << i;
            ASSERT_EQ(slot, s.alarm_output) << i;
            raised_again = raised_again || slot;
        }
        EXPECT_TRUE(raised_again);
    }
}

// A set-point change asks, from the operator interface's thread, for a hold-off: the monitor
// takes it at its next second; a shorter request never cuts a longer hold-off.
TEST_F(Alarms, ASetPointChangeHoldsTheAlarmOffAndNeverShortensAHoldOff) {
    end_hold_off();
    gCurrentMainTemp = 39.0f;
    seconds(30);
    SetNewTempAlarmDelay(MAIN_TEMP_ALARM_SET_POINT_HOLD_OFF_SECONDS);
    EXPECT_EQ(MAIN_TEMP_ALARM_DELAY_OVER_TEMP, mMainTempAlarmState); // not before the monitor's step
    EXPECT_EQ(MAIN_TEMP_ALARM_DELAY_BEFORE_CHECK, second().temp_machine);
    EXPECT_EQ(899u, mSecondsLeftBeforeTempAlarm);
    seconds(100);
    SetNewTempAlarmDelay(360);
    second();
    EXPECT_EQ(798u, mSecondsLeftBeforeTempAlarm);
    SetNewTempAlarmDelay(500);
    SetNewTempAlarmDelay(1000);
    SetNewTempAlarmDelay(700);
    second();
    EXPECT_EQ(999u, mSecondsLeftBeforeTempAlarm);
    // The states that are never entered, and values past the list, return the machine to rest.
    for (std::uint8_t state : {std::uint8_t{3}, std::uint8_t{5}, std::uint8_t{9}, std::uint8_t{200}}) {
        mMainTempAlarmState = state;
        second();
        EXPECT_EQ(MAIN_TEMP_ALARM_NO_ALARM, mMainTempAlarmState) << int(state);
    }
}

} // namespace
