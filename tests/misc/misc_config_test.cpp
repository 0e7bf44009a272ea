// The Misc thread in the whole firmware: configuration saves requested through the request word
// reach both data-flash copies, storage failures are retried twice, rejected records are not, a
// save goes before factory defaults, and the full and soft factory defaults; the file system's
// clock follows the system time.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

#include "core/AppVariables.h"
#include "core/AppVeeprom.h"
#include "misc/MiscThread.h"
#include "clock/RtcCalendar.h"
#include "clock/RtcClock.h"
#include "fx_api.h"
#include "platform/fs/host/fx_system_clock_host.h"
#include "tests/support/firmware_scenario.h"
#include "tests/support/temp_dir.h"

namespace {

using sim::kMillisecond;
using sim::kSecond;
using tlq::test::FirmwareScenario;
using tlq::test::report_value;
using tlq::test::reported;

void report_copies() {
    for (std::uint32_t copy = 0; copy < 2; ++copy) {
        const S_Config& r = configBlock(copy)->Copy.Record;
        const std::string c = "copy" + std::to_string(copy) + ".";
        report_value(c + "valid", configBlockIsValid(copy));
        report_value(c + "generation", r.Sys_UpdateCount);
        report_value(c + "serial", r.Sys_SerialNumber);
        report_value(c + "model", r.Sys_ModelNumber);
        // Adding 0.5 before truncating rounds to the nearest tenth, so a set point of 41.5 is
        // reported as 415 even if the float product lands just under 415.
        report_value(c + "setpoint_x10", static_cast<long long>(r.MainTemp_SetPoint * 10.0f + 0.5f));
        report_value(c + "kp", static_cast<long long>(r.MainTemp_K_P));
        report_value(c + "adj", r.R_RTC__RADJ_b_ADJ);
        // memcmp compares the whole struct byte for byte, padding included, so a copy counts as
        // the same only when it matches gRamConfig in every byte.
        report_value(c + "same_as_ram", std::memcmp(&r, &gRamConfig, sizeof(S_Config)) == 0);
    }
    // After the per-copy fields come the persistence state, the two request words, the failure
    // counter, selected RAM fields and the startup events, so each test can check what the Misc
    // thread did with a request.
    S_ConfigPersistenceStatus s;
    AppConfigGetPersistenceStatus(&s);
    report_value("state", s.State);
    report_value("attempt", s.Attempt);
    report_value("terminal", s.Terminal);
    report_value("operational", AppConfigIsOperational());
    report_value("save_word", gIsSaveConfigToEeprom);
    report_value("defaults_word", gIsRestoreFactoryDefaults);
    report_value("failures", mSaveFailureCount);
    report_value("ram.serial", gRamConfig.Sys_SerialNumber);
    report_value("ram.setpoint_x10", static_cast<long long>(gRamConfig.MainTemp_SetPoint * 10.0f + 0.5f));
    report_value("ram.kp", static_cast<long long>(gRamConfig.MainTemp_K_P));
    report_value("ram.model", gRamConfig.Sys_ModelNumber);
    report_value("ram.adj", gRamConfig.R_RTC__RADJ_b_ADJ);
    report_value("events", AppConfigGetSemanticStatus()->StartupEvents);
}

class MiscConfigTest : public ::testing::Test {
  protected:
    // Each test starts from a commissioned unit. The first boot writes the factory defaults, as
    // generation 1, into both copies. Every later boot then powers on at world time 10 s, after
    // that 2-second run.
    void SetUp() override {
        sim::board().config().data_dir = dir.path();
        sim::board().config().world_time_at_power_on = 0;
        // A first boot commissions the unit's data flash with the factory defaults.
        FirmwareScenario first;
        first.run_for = 2 * kSecond;
        // A fatal failure in SetUp stops the test body from running, so no test goes on with
        // uncommissioned data flash.
        ASSERT_EQ(sim::BootEnd::Deadline,
                  tlq::test::boot_firmware(harness, sim::ResetKind::PowerOn, first).end);
        sim::board().config().world_time_at_power_on = 10 * kSecond;
    }
    std::string run(FirmwareScenario s) {
        // Any at_end the caller set is replaced here, so tests that need their own final report
        // call boot_firmware themselves.
        s.at_end = report_copies;
        EXPECT_EQ(sim::BootEnd::Deadline, tlq::test::boot_firmware(harness, sim::ResetKind::PowerOn, s).end);
        return harness.report();
    }
    tlq::test::TempDir dir;
    sim::BootHarness harness;
};

TEST_F(MiscConfigTest, ASaveRequestReachesBothCopies) {
    FirmwareScenario s;
    s.run_for = 2500 * kMillisecond;
    s.at.emplace_back(2 * kSecond, [] {
        gRamConfig.MainTemp_SetPoint = 41.5f;
        gIsSaveConfigToEeprom = 1;
    });
    const std::string r = run(s);
    for (const char* c : {"copy0.", "copy1."}) {
        EXPECT_EQ(1, reported(r, std::string(c) + "valid"));
        EXPECT_EQ(415, reported(r, std::string(c) + "setpoint_x10"));
        // The commissioning boot left generation 1, so a single save brings both copies to 2.
        EXPECT_EQ(2, reported(r, std::string(c) + "generation"));
        EXPECT_EQ(1, reported(r, std::string(c) + "same_as_ram"));
    }
    EXPECT_EQ(CONFIG_PERSISTENCE_COMMITTED, reported(r, "state"));
    EXPECT_EQ(0, reported(r, "save_word"));
}

TEST_F(MiscConfigTest, StorageFailuresAreRetriedTwiceThenReportedTerminal) {
    FirmwareScenario s;
    s.run_for = 3 * kSecond;
    // Writes to block 0 are made to fail. The save then runs one attempt plus two retries, which
    // is why attempt reads 3, and the persistence layer stops as terminal.
    s.before_start = [] { sim::board().data_flash().faults().fail_write_block = 0; };
    s.at.emplace_back(2 * kSecond, [] {
        gRamConfig.MainTemp_SetPoint = 39.0f;
        gIsSaveConfigToEeprom = 1;
    });
    const std::string r = run(s);
    EXPECT_EQ(CONFIG_PERSISTENCE_FAILED_STORAGE, reported(r, "state"));
    EXPECT_EQ(3, reported(r, "attempt"));
    EXPECT_EQ(1, reported(r, "terminal"));
    EXPECT_EQ(0, reported(r, "operational"));
    EXPECT_EQ(0, reported(r, "failures"));
    EXPECT_EQ(0, reported(r, "save_word"));
    EXPECT_EQ(1, reported(r, "copy1.valid")); // the other copy still holds the saved record
    // 370 is the commissioning default set point of 37.0, which is still held by the copy that was
    // never rewritten.
    EXPECT_EQ(370, reported(r, "copy1.setpoint_x10"));
}

TEST_F(MiscConfigTest, ARejectedRecordIsNotSavedAgain) {
    FirmwareScenario s;
    s.run_for = 3 * kSecond;
    s.at.emplace_back(2 * kSecond, [] {
        // With the record rejected there is one attempt and no retry, and the generation stays at
        // the commissioning value of 1.
        gRamConfig.MainTemp_LoopSeconds = 0; // outside 1..600
        gIsSaveConfigToEeprom = 1;
    });
    const std::string r = run(s);
    EXPECT_EQ(CONFIG_PERSISTENCE_FAILED_INVALID, reported(r, "state"));
    EXPECT_EQ(1, reported(r, "attempt"));
    EXPECT_EQ(0, reported(r, "failures"));
    EXPECT_EQ(1, reported(r, "copy0.generation"));
}

// Both words set at once: the save is served in one pass, the defaults in a later one.
TEST_F(MiscConfigTest, ASaveGoesBeforeFactoryDefaultsRequestedInTheSamePass) {
    // The watcher callback captures nothing, so the two timestamps live in statics that both it
    // and the at_end lambda can reach. A value of 0 means the request has not been served yet.
    static sim::Nanos save_served = 0;
    static sim::Nanos defaults_served = 0;
    FirmwareScenario s;
    s.run_for = 2500 * kMillisecond;
    s.at.emplace_back(2 * kSecond, [] {
        gRamConfig.Sys_SerialNumber = 77;
        gIsSaveConfigToEeprom = 1;
        gIsRestoreFactoryDefaults = CONFIG_RESTORE_FULL_FACTORY_DEFAULTS;
        // A hardware-rate timer runs every 100 µs and notes the first moment each request word
        // reads zero, which is when the Misc thread cleared it.
        sim::clock().schedule_hardware(
            sim::clock().now() + 100 * sim::kMicrosecond, 100 * sim::kMicrosecond,
            [](void*) {
                if (save_served == 0 && gIsSaveConfigToEeprom == 0) {
                    save_served = sim::clock().now();
                }
                if (defaults_served == 0 && gIsRestoreFactoryDefaults == 0) {
                    defaults_served = sim::clock().now();
                }
            },
            nullptr, "watch");
    });
    s.at_end = [] {
        report_copies();
        // Despite the key names, the values are divided by kMicrosecond, so they are in
        // microseconds.
        report_value("save_ms", static_cast<long long>(save_served / sim::kMicrosecond));
        report_value("defaults_ms", static_cast<long long>(defaults_served / sim::kMicrosecond));
    };
    ASSERT_EQ(sim::BootEnd::Deadline, tlq::test::boot_firmware(harness, sim::ResetKind::PowerOn, s).end);
    const std::string r = harness.report();
    const long long save_us = reported(r, "save_ms");
    const long long defaults_us = reported(r, "defaults_ms");
    EXPECT_GT(save_us, 2'000'000);
    // 10,000 µs is 10 ms, which is at least one tick, so the defaults were served in a later pass
    // than the save.
    EXPECT_GE(defaults_us - save_us, 10'000); // at least one tick later
    // The serial of 77 was saved first, then overwritten by the defaults, so both RAM and copy 0
    // end at 0.
    EXPECT_EQ(0, reported(r, "ram.serial"));  // the defaults came last
    EXPECT_EQ(0, reported(r, "copy0.serial"));
}

// The trim bits are saved at 2 s, and the full defaults come at 2.5 s. Serial, model and set point
// return to their defaults of 0, 0 and 370, while the clock trim ADJ of 8 survives in both copies
// and in RAM.
TEST_F(MiscConfigTest, FullFactoryDefaultsKeepOnlyTheClockTrim) {
    FirmwareScenario s;
    s.run_for = 3 * kSecond;
    s.at.emplace_back(2 * kSecond, [] {
        gRamConfig.Sys_SerialNumber = 1234;
        gRamConfig.Sys_ModelNumber = 3;
        gRamConfig.MainTemp_SetPoint = 45.0f;
        gRamConfig.R_RTC__RCR2_b_AADJE = 1;
        gRamConfig.R_RTC__RCR2_b_AADJP = 1;
        gRamConfig.R_RTC__RADJ_b_PMADJ = 2;
        gRamConfig.R_RTC__RADJ_b_ADJ = 8;
        gIsSaveConfigToEeprom = 1;
    });
    s.at.emplace_back(2500 * kMillisecond,
                      [] { gIsRestoreFactoryDefaults = CONFIG_RESTORE_FULL_FACTORY_DEFAULTS; });
    const std::string r = run(s);
    for (const char* c : {"copy0.", "copy1.", "ram."}) {
        EXPECT_EQ(0, reported(r, std::string(c) + "serial")) << c;
        EXPECT_EQ(0, reported(r, std::string(c) + "model")) << c;
        EXPECT_EQ(370, reported(r, std::string(c) + "setpoint_x10")) << c;
        EXPECT_EQ(8, reported(r, std::string(c) + "adj")) << c;
    }
    EXPECT_EQ(1, reported(r, "copy0.same_as_ram"));
    EXPECT_NE(0, reported(r, "events") & CONFIG_EVENT_FACTORY_DEFAULTS);
    EXPECT_EQ(0, reported(r, "defaults_word"));
}

// Soft defaults keep the serial, model and set point of 45.0 (reported as 450). The proportional
// gain is still reset, from 500 to 350.
TEST_F(MiscConfigTest, SoftFactoryDefaultsKeepIdentityAndSettings) {
    FirmwareScenario s;
    s.run_for = 3 * kSecond;
    s.at.emplace_back(2 * kSecond, [] {
        gRamConfig.Sys_SerialNumber = 1234;
        gRamConfig.Sys_ModelNumber = 3;
        gRamConfig.MainTemp_SetPoint = 45.0f;
        gRamConfig.MainTemp_K_P = 500.0f;
        gIsSaveConfigToEeprom = 1;
    });
    s.at.emplace_back(2500 * kMillisecond,
                      [] { gIsRestoreFactoryDefaults = CONFIG_RESTORE_SOFT_FACTORY_DEFAULTS; });
    const std::string r = run(s);
    for (const char* c : {"copy0.", "copy1.", "ram."}) {
        EXPECT_EQ(1234, reported(r, std::string(c) + "serial")) << c;
        EXPECT_EQ(3, reported(r, std::string(c) + "model")) << c;
        EXPECT_EQ(450, reported(r, std::string(c) + "setpoint_x10")) << c;
        EXPECT_EQ(350, reported(r, std::string(c) + "kp")) << c;
    }
    EXPECT_EQ(1, reported(r, "copy0.same_as_ram"));
    EXPECT_EQ(1, reported(r, "copy1.same_as_ram"));
    EXPECT_EQ(0, reported(r, "defaults_word"));
}

TEST_F(MiscConfigTest, FileSystemClockFollowsTheSystemTime) {
    FirmwareScenario s;
    s.run_for = 75 * kSecond;
    // The date is packed as yyyymmdd and the time as hhmmss, so 2026-07-01 reads 20260701. The
    // error count and system seconds are recorded alongside for each tag.
    auto record = [](const char* tag) {
        UINT y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
        fx_system_date_get(&y, &mo, &d);
        fx_system_time_get(&h, &mi, &sec);
        report_value(std::string(tag) + ".date", y * 10000 + mo * 100 + d);
        report_value(std::string(tag) + ".time", h * 10000 + mi * 100 + sec);
        report_value(std::string(tag) + ".errors", mMiscErrorCount);
        report_value(std::string(tag) + ".seconds", gSeconds2017);
    };
    s.at.emplace_back(5 * kSecond, [record] { record("start"); });
    // The date/time screen sets the clock: the Misc thread sets it at its next pass.
    auto set_clock = [](std::int64_t by) {
        std::tm t = {};
        PopulateTimeDateFromUtc(&t, static_cast<std::int64_t>(gSeconds2017) + RTC_UNIX_SECONDS_AT_2017 + by);
        RtcRequestTimeSet(&t);
    };
    s.at.emplace_back(50 * kSecond, [record, set_clock] {
        record("before_minute");
        // At about 00:00:50 on 2026-07-01, going back two hours gives 22:00 on 2026-06-30. That is
        // what the record 20 ms later expects.
        set_clock(-7200); // the clock is set back two hours
    });
    s.at.emplace_back(50 * kSecond + 20 * kMillisecond, [record, set_clock] {
        record("after_back");
        // The file system's date set is made to fail just before the clock moves ahead by an hour.
        // Each Misc pass then retries and counts an error, so the 980 ms up to the next record
        // gather more than 50 errors.
        tlq::host::fx_set_date_fails(true);
        set_clock(3600);
    });
    s.at.emplace_back(51 * kSecond, [record] {
        record("failing");
        tlq::host::fx_set_date_fails(false);
    });
    s.at.emplace_back(51 * kSecond + 20 * kMillisecond, [record] { record("recovered"); });
    // An empty at_end means nothing is reported at the deadline, so every value comes from the
    // timed records.
    s.at_end = [] {};
    ASSERT_EQ(sim::BootEnd::Deadline, tlq::test::boot_firmware(harness, sim::ResetKind::PowerOn, s).end);
    const std::string r = harness.report();
    // The unit's clock runs from its default time (2026-07-01) since the first boot.
    EXPECT_EQ(20260701, reported(r, "start.date"));
    // Synced when the thread started, about 5 s before the record.
    const long long t = reported(r, "start.time");
    // Converts hhmmss into seconds of the day, so 000045 becomes 45.
    const long long synced = t / 10000 * 3600 + t / 100 % 100 * 60 + t % 100;
    // gSeconds2017 counts from midnight, so taking it modulo 86400 gives the time of day.
    // Subtracting 5 s gives the system time when the thread synced, which the file system time
    // should match within 1 s.
    EXPECT_NEAR(static_cast<double>(reported(r, "start.seconds") % 86400 - 5), static_cast<double>(synced),
                1.0);
    EXPECT_EQ(0, reported(r, "start.errors"));
    EXPECT_EQ(20260630, reported(r, "after_back.date")); // synced at once after going back
    EXPECT_EQ(22, reported(r, "after_back.time") / 10000);
    EXPECT_GT(reported(r, "failing.errors"), 50); // retried on every pass
    EXPECT_EQ(20260630, reported(r, "failing.date"));
    EXPECT_EQ(20260630, reported(r, "recovered.date"));
    // After recovery the pending +1 h set is applied, so 22:00 plus one hour gives 23:00 on the
    // same date.
    EXPECT_EQ(23, reported(r, "recovered.time") / 10000);
}

} // namespace
