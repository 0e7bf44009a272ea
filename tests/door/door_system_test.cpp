// The Door Switch Thread and the door alarm in the whole firmware on the simulated board: the
// chamber door opened and closed, seen through the door sensor unit's frames on the door line or
// through the door contact; a noisy line; a line without good frames (a door-sensor fault).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "chamber/AppLogRecord.h"
#include "chamber/HeaterControl.h"
#include "clock/RtcCalibration.h"
#include "core/AppVariables.h"
#include "door/DoorSensing.h"
#include "supervision/AppAlarms.h"
#include "supervision/Supervision.h"
#include "tests/support/firmware_scenario.h"
#include "tests/support/temp_dir.h"
#include "ui/screens/home/HomeAlarms.h"

namespace {

using sim::kMillisecond;
using sim::kSecond;
using sim::Nanos;

// The unit's state 0.9 s into a second: the monitor's pass of that second is done by then.
struct Second {
    std::uint32_t door_open;
    std::uint32_t sensor_fault;
    std::uint8_t slot_state;
    std::uint32_t slot_seconds;
    bool sensor_message; // the door slot tells the lost sensor
    std::uint32_t flags;
    std::uint32_t last_flags;
    bool alarm_pin;
    std::uint32_t announced; // announcements the operator interface took in this second
    std::uint8_t announced_type;
    std::uint8_t temp_state;
    std::uint32_t pid_door_flag;
    std::uint32_t com_errors;
    std::uint32_t power_on_status;
};

constexpr int kMaxSeconds = 400;
Second g_seconds[kMaxSeconds];
int g_count;
std::uint32_t g_taken_before;

void sample(void*) {
    if (g_count >= kMaxSeconds) {
        return;
    }
    Second& s = g_seconds[g_count++];
    s.door_open = gIsDoorOpen;
    s.sensor_fault = gIsDoorSensorFault;
    s.slot_state = gAlarms[ALARM_TYPE_DOOR_OPEN].AlarmState;
    s.slot_seconds = gAlarms[ALARM_TYPE_DOOR_OPEN].AlarmSeconds;
    s.sensor_message = std::strcmp(gAlarms[ALARM_TYPE_DOOR_OPEN].DisplayMsg, ALARM_MSG_DOOR_SENSOR) == 0;
    s.flags = gCurrentEventFlags;
    s.last_flags = gLastEventFlags;
    s.alarm_pin = sim::board().ports().read(sim::kPinAlarm);
    s.announced = mAlarmAnnouncementsTaken - g_taken_before;
    g_taken_before = mAlarmAnnouncementsTaken;
    s.announced_type = gNewAlarmType;
    s.temp_state = mMainTempAlarmState;
    s.pid_door_flag = mLastPidStatusFlags & PID_STATUS_DOOR_OPEN;
    s.com_errors = mDoorComErrCount;
    s.power_on_status = gPowerOnStatus;
}

struct DoorRun {
    Nanos seconds = 200 * kSecond;
    unsigned hardware_version = 0;
    std::vector<sim::DoorOpening> openings;
    std::vector<sim::DoorLineSpan> line;
    bool sensor_fitted = true;
    std::uint32_t sensor_type = DOOR_SENSOR_TYPE_MAGNETIC; // set 1 s into the boot
    std::uint32_t override_switch = 0;
};

class DoorSystem : public ::testing::Test {
  protected:
    std::vector<Second> run(const DoorRun& r) {
        sim::BoardConfig& config = sim::board().config();
        config.data_dir = dir.path();
        config.hardware_version = r.hardware_version;
        // A still chamber at the set point.
        sim::board().chamber().params() = sim::ChamberParams{};
        sim::board().chamber().params().heater_w = 0;
        sim::board().chamber().params().ambient_c = 37.0;
        sim::board().chamber().reset(37.0);
        sim::board().chamber().door_plan() = r.openings;
        sim::board().door_sensor().settings() = sim::DoorSensorSettings{};
        sim::board().door_sensor().settings().fitted = r.sensor_fitted;
        sim::board().door_sensor().line_plan() = r.line;
        static DoorRun g_run;
        g_run = r;
        tlq::test::FirmwareScenario s;
        s.run_for = r.seconds;
        s.before_start = [] {
            g_count = 0;
            g_taken_before = 0;
            sim::board().ports().watch(sim::kPinAlarm);
            sim::clock().schedule_hardware(900 * kMillisecond, kSecond, &sample, nullptr, "test sample");
        };
        s.at.emplace_back(kSecond, [] {
            gRamConfig.Door_SensorType = g_run.sensor_type;
            gRamConfig.IsOverRideDoorSw = g_run.override_switch;
        });
        s.at_end = [] { sim::boot_report(g_seconds, sizeof(Second) * static_cast<std::size_t>(g_count)); };
        EXPECT_EQ(sim::BootEnd::Deadline, tlq::test::boot_firmware(harness, sim::ResetKind::PowerOn, s).end);
        const std::string report = harness.report();
        std::vector<Second> out(report.size() / sizeof(Second));
        std::memcpy(out.data(), report.data(), out.size() * sizeof(Second));
        return out;
    }

    tlq::test::TempDir dir;
    sim::BootHarness harness{kMaxSeconds * sizeof(Second) + 1024};
};

// Index of the sample of second `t` (taken at t + 0.9 s).
const Second& at(const std::vector<Second>& s, int t) {
    return s.at(static_cast<std::size_t>(t));
}

constexpr std::uint32_t kDoorBits =
    LOG_SYSTEM_EVENT_DOOR_OPEN | LOG_SYSTEM_WARNING_DOOR_OPEN | LOG_SYSTEM_ERROR_DOOR_OPEN;

// The first second whose monitor pass found the door open (from `from` on), or -1.
int first_open(const std::vector<Second>& s, int from = 0) {
    for (int t = from; t < static_cast<int>(s.size()); ++t) {
        if (s[t].slot_state != ALARM_NO_ALARM) {
            return t;
        }
    }
    return -1;
}

// Checks the opening the monitor found at `opened` and returns its length in seconds: the
// information at once, the warning when the counter reaches 61 and the alarm at 121 with P703,
// the event bits a second after each, one announcement; all cleared when the door closes.
int expect_opening(const std::vector<Second>& s, int opened) {
    int announcements = 0;
    int t = opened;
    for (; t < static_cast<int>(s.size()) && at(s, t).slot_state != ALARM_NO_ALARM; ++t) {
        SCOPED_TRACE(t);
        const Second& x = at(s, t);
        const std::uint32_t count = static_cast<std::uint32_t>(t - opened + 1);
        EXPECT_EQ(count, x.slot_seconds);
        const std::uint8_t state = count >= 121  ? ALARM_IN_ALARM
                                   : count >= 61 ? ALARM_IN_WARNING
                                                 : ALARM_IN_SHOW_INFO;
        EXPECT_EQ(state, x.slot_state);
        EXPECT_EQ(count >= 121, x.alarm_pin);
        std::uint32_t bits = LOG_SYSTEM_EVENT_DOOR_OPEN;
        bits |= count >= 62 ? LOG_SYSTEM_WARNING_DOOR_OPEN : 0u;
        bits |= count >= 122 ? LOG_SYSTEM_ERROR_DOOR_OPEN : 0u;
        EXPECT_EQ(bits, x.flags & kDoorBits);
        // Each change of the bits went out as an event record.
        EXPECT_EQ(x.flags, x.last_flags);
        EXPECT_EQ(MAIN_TEMP_ALARM_DOOR_OPEN, x.temp_state);
        EXPECT_EQ(PID_STATUS_DOOR_OPEN, x.pid_door_flag);
        if (x.announced != 0) {
            ++announcements;
            EXPECT_EQ(ALARM_TYPE_DOOR_OPEN, x.announced_type);
            EXPECT_EQ(opened, t);
        }
    }
    EXPECT_EQ(1, announcements);
    if (t >= static_cast<int>(s.size())) {
        ADD_FAILURE() << "the door never closed";
        return 0;
    }
    const Second& closed = at(s, t);
    EXPECT_EQ(0u, closed.slot_seconds);
    EXPECT_EQ(0u, closed.flags & kDoorBits);
    EXPECT_FALSE(closed.alarm_pin);
    // Closing holds the temperature alarm off (the chamber is in its band: the hold-off ends).
    EXPECT_NE(MAIN_TEMP_ALARM_DOOR_OPEN, closed.temp_state);
    return t - opened;
}

// Door changes fall late in a second, just before its sample and after its monitor pass, so that
// each sample shows the door thread's and the monitor's view of the same door.
constexpr Nanos late(int second) {
    return static_cast<Nanos>(second) * kSecond + 950 * kMillisecond;
}

TEST_F(DoorSystem, AnOpeningSeenInTheSensorFramesRaisesTheInformationTheWarningAndTheAlarm) {
    DoorRun r;
    r.openings = {{late(30), late(160)}};
    const std::vector<Second> s = run(r);
    ASSERT_EQ(200u, s.size());
    EXPECT_EQ(POWER_ON_ALL_OK, at(s, 29).power_on_status);
    for (int t = 20; t <= 30; ++t) {
        EXPECT_EQ(0u, at(s, t).door_open) << t;
        EXPECT_EQ(0u, at(s, t).sensor_fault) << t;
    }
    // The frame made after the opening is in within 50 ms: the next pass sees it.
    ASSERT_EQ(31, first_open(s));
    EXPECT_EQ(130, expect_opening(s, 31));
    // A healthy line: no time-outs or bad frames once the sensor sends.
    EXPECT_EQ(at(s, 10).com_errors, at(s, 199).com_errors);
}

TEST_F(DoorSystem, AnOpeningSeenByTheContactOfAVersionOneBoard) {
    DoorRun r;
    r.hardware_version = 1;
    r.sensor_fitted = false; // only the contact
    r.sensor_type = DOOR_SENSOR_TYPE_SWITCH;
    r.openings = {{late(30), late(160)}};
    const std::vector<Second> s = run(r);
    ASSERT_EQ(200u, s.size());
    ASSERT_EQ(31, first_open(s));
    EXPECT_EQ(130, expect_opening(s, 31));
    EXPECT_EQ(0u, at(s, 100).sensor_fault); // no frames, but the contact is the sensor
}

TEST_F(DoorSystem, TheContactCountsOnlyOnVersionOneBoardsAndTheOverrideKeepsTheDoorClosed) {
    struct Case {
        const char* name;
        unsigned hardware_version;
        std::uint32_t type;
        std::uint32_t override_switch;
    };
    for (const Case& c : {Case{"switch on version 0", 0, DOOR_SENSOR_TYPE_SWITCH, 0},
                          Case{"override, magnetic", 0, DOOR_SENSOR_TYPE_MAGNETIC, 1},
                          Case{"override, switch", 1, DOOR_SENSOR_TYPE_SWITCH, 1}}) {
        SCOPED_TRACE(c.name);
        DoorRun r;
        r.seconds = 40 * kSecond;
        r.hardware_version = c.hardware_version;
        r.sensor_type = c.type;
        r.override_switch = c.override_switch;
        r.openings = {{20 * kSecond, sim::kNever}};
        const std::vector<Second> s = run(r);
        ASSERT_EQ(40u, s.size());
        for (int t = 2; t < 40; ++t) {
            EXPECT_EQ(0u, at(s, t).door_open) << t;
            EXPECT_EQ(0u, at(s, t).sensor_fault) << t;
        }
    }
}

// Random characters, framing errors and hit characters between and in the frames: enough frames
// come through whole for the door to be followed; the others are counted.
TEST_F(DoorSystem, ANoisyLineStillTellsTheDoor) {
    DoorRun r;
    r.openings = {{late(30), late(160)}};
    r.line = {{sim::DoorLineMode::Noise, 0, sim::kNever}};
    const std::vector<Second> s = run(r);
    ASSERT_EQ(200u, s.size());
    const int opened = first_open(s);
    ASSERT_GE(opened, 31);
    ASSERT_LE(opened, 32);
    EXPECT_NEAR(130, expect_opening(s, opened), 1);
    for (int t = 5; t < 200; ++t) {
        EXPECT_EQ(0u, at(s, t).sensor_fault) << t;
    }
    EXPECT_GT(at(s, 199).com_errors - at(s, 10).com_errors, 1000u);
}

// The sensor goes silent while the door is open: a few seconds later the unit has a door-sensor
// fault and no longer takes the door as open, so the door alarm ends, the temperature alarm is no
// longer held and the integral runs; the door slot tells the lost sensor instead. The frames come
// back and the door is open again.
TEST_F(DoorSystem, ASilentSensorIsAFaultThatNoLongerHoldsTheDoorOpen) {
    DoorRun r;
    r.seconds = 120 * kSecond;
    r.openings = {{late(30), late(100)}};
    r.line = {{sim::DoorLineMode::Silent, late(50), late(70)}};
    const std::vector<Second> s = run(r);
    ASSERT_EQ(120u, s.size());
    ASSERT_EQ(31, first_open(s));
    // Frames until 50.95 s; the fault 3 s after the last one.
    for (int t = 31; t <= 52; ++t) {
        EXPECT_EQ(1u, at(s, t).door_open) << t;
        EXPECT_EQ(0u, at(s, t).sensor_fault) << t;
    }
    for (int t = 54; t <= 69; ++t) {
        SCOPED_TRACE(t);
        const Second& x = at(s, t);
        EXPECT_EQ(1u, x.sensor_fault);
        EXPECT_EQ(0u, x.door_open);
        EXPECT_EQ(ALARM_IN_SHOW_INFO, x.slot_state);
        EXPECT_TRUE(x.sensor_message);
        EXPECT_EQ(LOG_SYSTEM_ERROR_DOOR_SENSOR, x.flags);
        EXPECT_EQ(x.flags, x.last_flags);
        EXPECT_NE(MAIN_TEMP_ALARM_DOOR_OPEN, x.temp_state);
        EXPECT_EQ(0u, x.pid_door_flag);
    }
    // Frames again from 70.95 s: the sensor's episode ends and a new opening is announced.
    EXPECT_EQ(0u, at(s, 71).sensor_fault);
    EXPECT_EQ(0u, at(s, 71).flags & LOG_SYSTEM_ERROR_DOOR_SENSOR);
    EXPECT_FALSE(at(s, 71).sensor_message);
    EXPECT_EQ(ALARM_IN_SHOW_INFO, at(s, 71).slot_state);
    EXPECT_EQ(1u, at(s, 71).announced);
    EXPECT_EQ(1u, at(s, 71).slot_seconds);
    EXPECT_EQ(0u, at(s, 101).door_open);
}

// A door sensor that stays silent for minutes is an alarm of its own, as a lost temperature
// sensor is: the door slot tells it at once with an announcement, warns when its counter reaches
// 61 and raises the alarm output at 121, whether the door is open meanwhile or not; the first good
// frame ends it.
TEST_F(DoorSystem, ASensorSilentForMinutesRaisesItsOwnAlarm) {
    DoorRun r;
    r.seconds = 400 * kSecond;
    r.openings = {{late(100), late(400)}}; // opened while the sensor is silent: nobody can tell
    r.line = {{sim::DoorLineMode::Silent, late(20), late(320)}};
    const std::vector<Second> s = run(r);
    ASSERT_EQ(400u, s.size());
    EXPECT_EQ(ALARM_NO_ALARM, at(s, 22).slot_state);
    const int lost = first_open(s, 20);
    ASSERT_GE(lost, 23);
    ASSERT_LE(lost, 24);
    int announcements = 0;
    for (int t = lost; t < 320; ++t) {
        SCOPED_TRACE(t);
        const Second& x = at(s, t);
        ASSERT_EQ(1u, x.sensor_fault);
        EXPECT_TRUE(x.sensor_message);
        EXPECT_EQ(static_cast<std::uint32_t>(t - lost + 1), x.slot_seconds);
        const std::uint8_t expected = t - lost + 1 >= 121  ? ALARM_IN_ALARM
                                      : t - lost + 1 >= 61 ? ALARM_IN_WARNING
                                                           : ALARM_IN_SHOW_INFO;
        EXPECT_EQ(expected, x.slot_state);
        EXPECT_EQ(expected == ALARM_IN_ALARM, x.alarm_pin);
        EXPECT_EQ(0u, x.flags & kDoorBits);
        announcements += x.announced != 0 && x.announced_type == ALARM_TYPE_DOOR_OPEN ? 1 : 0;
    }
    EXPECT_EQ(1, announcements);
    EXPECT_EQ(1u, at(s, lost).announced);
    // Frames again from 320.95 s: the door is found open, a door episode of its own.
    const Second& back = at(s, 322);
    EXPECT_EQ(0u, back.sensor_fault);
    EXPECT_FALSE(back.sensor_message);
    EXPECT_FALSE(back.alarm_pin);
    EXPECT_EQ(1u, back.door_open);
    EXPECT_EQ(ALARM_IN_SHOW_INFO, back.slot_state);
}

// Every way of sending no good frame is the same fault, and it ends with the first good frame.
TEST_F(DoorSystem, WrongChecksumsABreakAndTheReferencePulsesAreDoorSensorFaultsToo) {
    for (sim::DoorLineMode mode :
         {sim::DoorLineMode::BadChecksum, sim::DoorLineMode::Break, sim::DoorLineMode::ReferencePulses}) {
        SCOPED_TRACE(sim::door_line_mode_name(mode));
        DoorRun r;
        r.seconds = 40 * kSecond;
        r.openings = {{10 * kSecond, sim::kNever}};
        r.line = {{mode, late(20), late(30)}};
        const std::vector<Second> s = run(r);
        ASSERT_EQ(40u, s.size());
        EXPECT_EQ(1u, at(s, 22).door_open);
        for (int t = 24; t <= 29; ++t) {
            EXPECT_EQ(1u, at(s, t).sensor_fault) << t;
            EXPECT_EQ(0u, at(s, t).door_open) << t;
        }
        EXPECT_EQ(0u, at(s, 31).sensor_fault);
        EXPECT_EQ(1u, at(s, 31).door_open);
    }
}

// The service technician connects the one-pulse-per-second reference in place of the door sensor
// and starts the clock calibration: the pulses reach the clock through the door line's receiver,
// and 61 of them later the trim is found and saved.
TEST_F(DoorSystem, TheReferencePulsesOnTheDoorLineCalibrateTheClock) {
    tlq::test::FirmwareScenario s;
    sim::BoardConfig& config = sim::board().config();
    config.data_dir = dir.path();
    config.hardware_version = 0;
    sim::board().door_sensor().settings() = sim::DoorSensorSettings{};
    sim::board().door_sensor().line_plan() = {
        {sim::DoorLineMode::ReferencePulses, 10 * kSecond, sim::kNever}};
    s.run_for = 80 * kSecond;
    s.before_start = [] { sim::board().rtc().set_crystal_error_ppb(50000); };
    s.at.emplace_back(12 * kSecond + 500 * kMillisecond, [] {
        gCalibrationSeconds = 0;
        gIsCalibratingClock = 1;
    });
    s.at_end = [] {
        tlq::test::report_value("result", gClockCalibrationResult);
        tlq::test::report_value("cycles", gTotalRtcCycles);
        tlq::test::report_value("calibrating", gIsCalibratingClock);
        tlq::test::report_value("pmadj", gRamConfig.R_RTC__RADJ_b_PMADJ);
        tlq::test::report_value("fault", gIsDoorSensorFault);
    };
    ASSERT_EQ(sim::BootEnd::Deadline, tlq::test::boot_firmware(harness, sim::ResetKind::PowerOn, s).end);
    const std::string report = harness.report();
    EXPECT_EQ(0, tlq::test::reported(report, "calibrating"));
    EXPECT_EQ(RTC_CALIBRATION_SAVED, tlq::test::reported(report, "result"));
    EXPECT_NEAR(60.0 * 32768.0 * 1.00005, static_cast<double>(tlq::test::reported(report, "cycles")), 1.0);
    EXPECT_EQ(2, tlq::test::reported(report, "pmadj")); // a fast crystal: subtract
    EXPECT_EQ(1, tlq::test::reported(report, "fault")); // no frames meanwhile
}

} // namespace
