// The System Monitor in the whole firmware: start-up completed by the power-off and power-on
// records, the watchdog fed while a start-up record is waited for, the watchdog resetting the unit
// when a guarded thread stops (and the next boot saying why), the temperature alarm with the
// alarm output.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "chamber/AppLogRecord.h"
#include "clock/RtcClock.h"
#include "core/AppVariables.h"
#include "sdcard/SdCardService.h"
#include "supervision/AppAlarms.h"
#include "supervision/NvRam.h"
#include "supervision/Supervision.h"
#include "synergy_gen/Thread_Com485.h"
#include "synergy_gen/Thread_Controller.h"
#include "synergy_gen/Thread_DoorSw.h"
#include "synergy_gen/Thread_Misc.h"
#include "synergy_gen/Thread_SdCard.h"
#include "synergy_gen/Thread_SystemMonitor.h"
#include "platform/kernel/host/tx_sim.h"
#include "tests/support/firmware_scenario.h"
#include "tests/support/temp_dir.h"

namespace {

using sim::kMillisecond;
using sim::kSecond;
using sim::Nanos;
using tlq::test::FirmwareScenario;
using tlq::test::report_value;
using tlq::test::reported;

// The event records the monitor staged, in order (each distinct staging seen by a probe).
constexpr int kMaxStaged = 16;
S_LogRecord g_staged[kMaxStaged];
int g_staged_count;
Nanos g_complete_at;

void probe(void*) {
    if (g_complete_at == 0 && IsPowerOnComplete()) {
        g_complete_at = sim::clock().now();
    }
    if (gEventLogRecordToSave.Start != EVNT || g_staged_count >= kMaxStaged) {
        return;
    }
    if (g_staged_count == 0 ||
        std::memcmp(&g_staged[g_staged_count - 1], &gEventLogRecordToSave, sizeof(S_LogRecord)) != 0) {
        g_staged[g_staged_count++] = gEventLogRecordToSave;
    }
}

void start_probe() {
    g_staged_count = 0;
    g_complete_at = 0;
    sim::clock().schedule_hardware(5 * kMillisecond, 5 * kMillisecond, &probe, nullptr, "test probe");
}

struct MonitorReport {
    std::uint32_t status;
    std::uint32_t seconds;
    std::uint32_t off;
    std::uint32_t given_up;
    std::uint32_t dropped;
    std::uint32_t refreshes;
    std::uint32_t withheld;
    std::uint32_t reset_cause;
    std::uint32_t watchdog_enabled;
    Nanos complete_at;
    int staged_count;
    S_LogRecord staged[kMaxStaged];
};

void report_monitor() {
    MonitorReport r = {};
    r.status = gPowerOnStatus;
    r.seconds = gSeconds2017;
    r.off = gPowerOffSeconds2017;
    r.given_up = mStartupRecordsGivenUp;
    r.dropped = gSdLogRecordsDropped;
    r.refreshes = mWatchdogRefreshes;
    r.withheld = mWatchdogRefreshesWithheld;
    r.reset_cause = gLastResetCause;
    r.watchdog_enabled = gIsWatchdogTimerEnabled;
    r.complete_at = g_complete_at;
    r.staged_count = g_staged_count;
    std::memcpy(r.staged, g_staged, sizeof(g_staged));
    sim::boot_report(&r, sizeof(r));
}

class MonitorSystem : public ::testing::Test {
  protected:
    void SetUp() override {
        sim::board().config().data_dir = dir.path();
        sim::board().config().world_time_at_power_on = 0;
        sim::board().chamber().params() = sim::ChamberParams{};
        sim::board().chamber().params().heater_w = 0;
        sim::board().chamber().params().ambient_c = 37.0;
        sim::board().chamber().reset(37.0);
        sim::board().door_sensor().settings() = sim::DoorSensorSettings{};
    }
    MonitorReport boot(Nanos world, Nanos seconds, FirmwareScenario s = {},
                       sim::ResetKind kind = sim::ResetKind::PowerOn) {
        sim::board().config().world_time_at_power_on = world;
        s.run_for = seconds;
        auto before = s.before_start;
        s.before_start = [before] {
            start_probe();
            if (before) {
                before();
            }
        };
        if (!s.at_end) {
            s.at_end = report_monitor;
        }
        last = tlq::test::boot_firmware(harness, kind, s);
        MonitorReport r = {};
        const std::string bytes = harness.report();
        if (bytes.size() == sizeof(r)) {
            std::memcpy(&r, bytes.data(), sizeof(r));
        }
        return r;
    }

    tlq::test::TempDir dir;
    sim::BootHarness harness;
    sim::BootResult last;
};

// The SD card service stops once its start-up is done, before it takes a record: each start-up
// record is waited for in slices, with the watchdog refreshed between them, then given up;
// start-up completes all the same, and the unit is never reset on the way.
TEST_F(MonitorSystem, WaitingForTheStartupRecordsFeedsTheWatchdogAndStartupCompletes) {
    FirmwareScenario s;
    s.before_start = [] {
        static int g_watch;
        g_watch = sim::clock().schedule_hardware(
            kMillisecond, kMillisecond,
            [](void*) {
                if ((gPowerOnStatus & POWER_ON_SD_CARD_OK) != 0) {
                    tx_sim_thread_stall(&Thread_SdCard);
                    sim::clock().cancel(g_watch);
                }
            },
            nullptr, "stall the SD card service");
    };
    const MonitorReport r = boot(0, 30 * kSecond, s);
    ASSERT_EQ(sim::BootEnd::Deadline, last.end);
    EXPECT_EQ(POWER_ON_ALL_OK, r.status);
    EXPECT_EQ(2u, r.given_up);
    EXPECT_EQ(2u, r.dropped);
    // Two waits of 5.05 s each, after the first monitor pass.
    EXPECT_GT(r.complete_at, 11 * kSecond);
    EXPECT_LT(r.complete_at, 13 * kSecond);
    ASSERT_EQ(2, r.staged_count);
    EXPECT_EQ(LOG_SYSTEM_POWER_OFF, r.staged[0].EventFlags);
    EXPECT_EQ(RTC_DEFAULT_JRW_SECONDS, r.staged[0].JrwTimeStamp); // a new unit: its start time
    EXPECT_EQ(LOG_SYSTEM_POWER_TURNED_ON, r.staged[1].EventFlags);
    EXPECT_GE(r.staged[1].JrwTimeStamp, r.staged[0].JrwTimeStamp + 5);
    EXPECT_EQ(37.0f, r.staged[1].TargetTemp);
    EXPECT_EQ(ENDR, r.staged[1].End);
}

// The records of a unit that was off for an hour: the power-off record carries the last-alive time
// from the NV RAM, the power-on record the time of the start; then nothing until an alarm changes
// the event bits.
TEST_F(MonitorSystem, ThePowerOffRecordCarriesTheLastAliveTimeAndThePowerOnRecordTheStart) {
    const MonitorReport first = boot(0, 40 * kSecond);
    ASSERT_EQ(POWER_ON_ALL_OK, first.status);
    const MonitorReport r = boot(40 * kSecond + 3600 * kSecond, 40 * kSecond);
    ASSERT_EQ(POWER_ON_ALL_OK, r.status);
    ASSERT_EQ(2, r.staged_count);
    EXPECT_EQ(EVNT, r.staged[0].Start);
    EXPECT_EQ(LOG_SYSTEM_POWER_OFF, r.staged[0].EventFlags);
    EXPECT_EQ(r.off, r.staged[0].JrwTimeStamp);
    EXPECT_NEAR(static_cast<double>(first.seconds), static_cast<double>(r.off), 1.0);
    EXPECT_EQ(LOG_SYSTEM_POWER_TURNED_ON, r.staged[1].EventFlags);
    EXPECT_NEAR(static_cast<double>(first.seconds + 3600), static_cast<double>(r.staged[1].JrwTimeStamp),
                14.0);
    EXPECT_EQ(RESET_CAUSE_POWER_ON, r.reset_cause);
    EXPECT_EQ(1u, r.watchdog_enabled);
}

// A guarded thread (the sensor thread, the Misc thread or the monitor itself) that stops makes
// the watchdog reset the unit; the next boot reads that the watchdog reset it. Other threads that
// stop are not the watchdog's concern.
TEST_F(MonitorSystem, AStoppedGuardedThreadMakesTheWatchdogResetTheUnitAndTheNextBootSaysWhy) {
    struct Case {
        const char* name;
        TX_THREAD* thread;
        bool resets;
    };
    for (const Case& c :
         {Case{"sensor thread", &Thread_Com485, true}, Case{"Misc thread", &Thread_Misc, true},
          Case{"System Monitor", &Thread_SystemMonitor, true},
          Case{"control thread", &Thread_Controller, false},
          Case{"Door Switch Thread", &Thread_DoorSw, false}}) {
        SCOPED_TRACE(c.name);
        static TX_THREAD* g_thread;
        g_thread = c.thread;
        FirmwareScenario s;
        s.at.emplace_back(30 * kSecond + 500 * kMillisecond, [] { tx_sim_thread_stall(g_thread); });
        boot(0, 40 * kSecond, s);
        if (!c.resets) {
            EXPECT_EQ(sim::BootEnd::Deadline, last.end);
            continue;
        }
        ASSERT_EQ(sim::BootEnd::WatchdogReset, last.end);
        // The thread had counted before it stopped, so the next second still refreshes; the one
        // after does not, and the watchdog expires 2.24 s after the last refresh.
        EXPECT_GT(last.virtual_time, 32 * kSecond);
        EXPECT_LT(last.virtual_time, 31 * kSecond + 500 * kMillisecond + 2237 * kMillisecond);
        // The warm reset: this boot's start reads the cause; a power-on afterwards reads none.
        MonitorReport after = boot(last.virtual_time, 5 * kSecond, {}, sim::ResetKind::Warm);
        EXPECT_EQ(sim::BootEnd::Deadline, last.end);
        EXPECT_EQ(RESET_CAUSE_WATCHDOG, after.reset_cause);
        after = boot(last.virtual_time + 60 * kSecond, 5 * kSecond);
        EXPECT_EQ(RESET_CAUSE_POWER_ON, after.reset_cause);
    }
}

// A chamber out of its band past the start's hold-off and the alarm delay: the temperature alarm
// is raised, with its bit in the event word, and drives the alarm output in that same second.
TEST_F(MonitorSystem, TheTemperatureAlarmDrivesTheAlarmOutputWhileRaised) {
    struct Case {
        double chamber;
        std::uint32_t bit;
    };
    for (const Case c : {Case{35.0, LOG_SYSTEM_ERROR_UNDER_TEMP}, Case{39.5, LOG_SYSTEM_ERROR_OVER_TEMP}}) {
        SCOPED_TRACE(c.chamber);
        sim::board().chamber().params().ambient_c = c.chamber;
        sim::board().chamber().reset(c.chamber);
        struct Sample {
            std::uint8_t state;
            std::uint32_t flags;
            bool pin;
        };
        static std::vector<Sample> g_samples;
        FirmwareScenario s;
        s.before_start = [] {
            g_samples.clear();
            sim::clock().schedule_hardware(
                900 * kMillisecond, kSecond,
                [](void*) {
                    g_samples.push_back(Sample{gAlarms[ALARM_TYPE_MAIN_TEMPERATURE].AlarmState,
                                               gCurrentEventFlags,
                                               sim::board().ports().read(sim::kPinAlarm)});
                },
                nullptr, "test sample");
        };
        s.at_end = [] { sim::boot_report(g_samples.data(), g_samples.size() * sizeof(Sample)); };
        boot(0, 1100 * kSecond, s);
        const std::string bytes = harness.report();
        std::vector<Sample> samples(bytes.size() / sizeof(Sample));
        std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(Sample));
        ASSERT_EQ(1100u, samples.size());
        int raised = -1;
        for (int t = 0; t < 1100; ++t) {
            if (samples[t].state == ALARM_IN_ALARM) {
                raised = t;
                break;
            }
            EXPECT_FALSE(samples[t].pin) << t;
        }
        // The hold-off of 900 s, then the delay of a minute.
        EXPECT_GT(raised, 960);
        EXPECT_LT(raised, 990);
        for (int t = raised; t < 1100; ++t) {
            EXPECT_TRUE(samples[t].pin) << t;
            EXPECT_EQ(c.bit, samples[t].flags) << t;
        }
    }
}

} // namespace
