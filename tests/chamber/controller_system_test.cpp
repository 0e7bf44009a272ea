// The control thread in the whole firmware on the simulated board, heating the simulated chamber
// on the measured temperature: the control timer releases one pass a second, the heater pin P203
// is high for exactly the on-time each pass wrote, and the heater stays off while the measurement
// is not valid.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/AppVariables.h"
#include "platform/kernel/host/tx_sim.h"
#include "tests/support/exploration.h"
#include "chamber/HeaterControl.h"
#include "sdcard/SdCardService.h"
#include "sim/board/board.h"
#include "sim/board/firmware_boot.h"
#include "sim/devices/sd_card_image.h"
#include "tests/support/sd_card_images.h"
#include "tests/support/temp_dir.h"

namespace {

using sim::kMillisecond;
using sim::kSecond;

constexpr int kSeconds = 120;
constexpr int kMaxPulses = 128;
// The converter is unplugged from kUnplugAt to kPlugAt.
constexpr int kUnplugAt = 50;
constexpr int kPlugAt = 80;

struct Report {
    std::int32_t on_time[kSeconds + 1]; // on-time of the last pass, seen at each whole second
    std::uint32_t new_com_io_second[kSeconds + 1];
    std::uint32_t valid[kSeconds + 1];
    int pulses;
    sim::Nanos pulse_start[kMaxPulses];
    sim::Nanos pulse_length[kMaxPulses];
    std::uint32_t power_on_status;
    std::uint32_t control_timer_err;
    char semaphore_name[32];
};

Report g_report;

void each_second() {
    const int s = static_cast<int>(sim::clock().now() / kSecond);
    if (s <= kSeconds) {
        g_report.on_time[s] = gMainHeaterOnTicks;
        g_report.new_com_io_second[s] = gIsNewComIoSecond;
        g_report.valid[s] = gIsMainTempValid;
    }
    if (s == kUnplugAt || s == kPlugAt) {
        sim::board().sensors().set_converter_connected(s == kPlugAt);
    }
}

void at_end() {
    sim::Nanos rise = 0;
    for (const sim::IoPorts::Edge& e : sim::board().ports().edges(sim::kPinHeater)) {
        if (e.level) {
            rise = e.time;
        } else if (g_report.pulses < kMaxPulses && rise < kSeconds * kSecond) {
            g_report.pulse_start[g_report.pulses] = rise;
            g_report.pulse_length[g_report.pulses] = e.time - rise;
            ++g_report.pulses;
        }
    }
    g_report.power_on_status = gPowerOnStatus;
    g_report.control_timer_err = mControlTimerErr;
    const CHAR* name = "";
    tx_semaphore_info_get(&g_process_pid_semaphore, &name, nullptr, nullptr, nullptr, nullptr);
    std::strncpy(g_report.semaphore_name, name, sizeof(g_report.semaphore_name) - 1);
    sim::boot_report(&g_report, sizeof(g_report));
}

TEST(ControllerSystem, HeaterFollowsEachPassAndStaysOffWhileTheMeasurementIsInvalid) {
    tlq::test::TempDir dir;
    sim::board().config().data_dir = dir.path();
    // A chamber a little below the set point: the on-times vary from second to second.
    sim::board().chamber().reset(36.7);
    sim::BootHarness harness;
    const sim::BootResult result = harness.boot(sim::ResetKind::PowerOn, [] {
        sim::board().ports().watch(sim::kPinHeater);
        sim::FirmwareRun run;
        run.run_for = kSeconds * kSecond + 500 * kMillisecond;
        run.each_second = each_second;
        run.at_end = at_end;
        sim::run_firmware(sim::ResetKind::PowerOn, run);
    });
    ASSERT_EQ(sim::BootEnd::Deadline, result.end);
    Report r;
    ASSERT_EQ(sizeof(r), harness.report().size());
    std::memcpy(&r, harness.report().data(), sizeof(r));

    EXPECT_STREQ("ProcessPidSemaphore", r.semaphore_name);
    EXPECT_EQ(0u, r.control_timer_err);
    EXPECT_NE(0u, r.power_on_status & POWER_ON_CONTROL_OK);

    // Each second's pass asked the sensor thread for the 4-20 mA output (which it serves at once).
    EXPECT_EQ(0u, r.new_com_io_second[kSeconds]);

    // The measurement became invalid within a few seconds of the unplugging and valid again after
    // the converter was back; the heater was off from the first pass without a valid measurement
    // until it was valid again, and heated before and after.
    int invalid_from = 0;
    int valid_again = 0;
    for (int s = kUnplugAt; s <= kSeconds; ++s) {
        if (invalid_from == 0 && r.valid[s] == 0) {
            invalid_from = s;
        }
        if (invalid_from != 0 && valid_again == 0 && r.valid[s] == 1) {
            valid_again = s;
        }
    }
    EXPECT_LE(invalid_from, kUnplugAt + 5);
    EXPECT_GT(valid_again, kPlugAt);
    EXPECT_LE(valid_again, kPlugAt + 10);
    for (int s = invalid_from + 1; s < valid_again; ++s) {
        EXPECT_EQ(0, r.on_time[s]) << s;
    }
    int heated_before = 0;
    int heated_after = 0;
    int expected_pulses = 0;
    for (int s = 2; s <= kSeconds; ++s) {
        heated_before += s < kUnplugAt && r.on_time[s] > 0 ? 1 : 0;
        heated_after += s > valid_again + 1 && r.on_time[s] > 0 ? 1 : 0;
        expected_pulses += r.on_time[s] > 0 ? 1 : 0;
    }
    EXPECT_GT(heated_before, 30);
    EXPECT_GT(heated_after, 20);
    // Every pulse is exactly the on-time of its pass, one pass per second at one phase.
    const sim::Nanos phase = r.pulse_start[0] % kSecond;
    EXPECT_LT(phase, 400 * kMillisecond); // the control timer starts early in the first second
    ASSERT_EQ(expected_pulses, r.pulses);
    // Explored, code costs CPU time: a pass held up by higher threads may start its pulse a
    // millisecond tick later, and the heater's timer interrupt waits for the end of an interrupt
    // lock, as on the board.
    const double latency = tx_sim_explore_built() ? 10.0 * sim::kMicrosecond : 0.0;
    const double phase_slack = static_cast<double>(tlq::test::code_time_slack()) + latency;
    int pulse = 0;
    for (int s = 2; s <= kSeconds; ++s) {
        if (r.on_time[s] <= 0) {
            continue;
        }
        SCOPED_TRACE(s);
        EXPECT_NEAR(static_cast<double>(r.on_time[s] * kMillisecond),
                    static_cast<double>(r.pulse_length[pulse]), latency);
        EXPECT_NEAR(static_cast<double>(phase), static_cast<double>(r.pulse_start[pulse] % kSecond),
                    phase_slack);
        EXPECT_GT(r.pulse_start[pulse], (s - 1) * kSecond);
        EXPECT_LT(r.pulse_start[pulse], s * kSecond);
        ++pulse;
    }
}

} // namespace

// Once start-up is complete (the System Monitor's power-off and power-on records), the running
// unit logs one "Strt" record at every whole minute of its system time, with the set point and
// the measured chamber temperature; the records reach the store on the card in the slot.
TEST(ControllerSystem, PeriodicRecordAtEveryWholeMinuteOfTheRunningUnit) {
    tlq::test::TempDir dir;
    sim::board().config().data_dir = dir.path();
    sim::board().chamber().reset(36.9);
    const std::string image = dir.file("card.img");
    std::string error;
    ASSERT_TRUE(
        sim::create_sd_image(image, sim::kSdMinStoreSectors, tlq::test::sd_card_properties(1), error));
    ASSERT_TRUE(tlq::test::commission_sd_image(image, sim::kSdMinStoreSectors));
    struct Report {
        std::uint32_t dropped;
        std::uint32_t seconds_at_end;
        std::uint32_t complete_at; // system time of the first second with start-up complete
    };
    static std::uint32_t g_complete_at;
    sim::BootHarness harness;
    harness.boot(sim::ResetKind::PowerOn, [image] {
        sim::board().sd_card().insert(image);
        sim::FirmwareRun run;
        run.run_for = 200 * kSecond;
        run.each_second = [] {
            if (g_complete_at == 0 && IsPowerOnComplete()) {
                g_complete_at = gSeconds2017;
            }
        };
        run.at_end = [] {
            const Report r = {gSdLogRecordsDropped, gSeconds2017, g_complete_at};
            sim::boot_report(&r, sizeof(r));
        };
        sim::run_firmware(sim::ResetKind::PowerOn, run);
    });
    Report r;
    ASSERT_EQ(sizeof(r), harness.report().size());
    std::memcpy(&r, harness.report().data(), sizeof(r));
    ASSERT_NE(0u, r.complete_at);
    std::vector<tlq::test::StoredRecord> stored;
    ASSERT_EQ(JRW_STATUS_OK, tlq::test::read_store(image, stored));
    ASSERT_GE(stored.size(), 3u);
    stored.erase(stored.begin()); // the commissioning record
    // The two start-up records come first.
    S_LogRecord rec;
    std::memcpy(&rec, stored[0].payload.data(), sizeof(rec));
    EXPECT_EQ(EVNT, rec.Start);
    EXPECT_EQ(LOG_SYSTEM_POWER_OFF, rec.EventFlags);
    std::memcpy(&rec, stored[1].payload.data(), sizeof(rec));
    EXPECT_EQ(EVNT, rec.Start);
    EXPECT_EQ(LOG_SYSTEM_POWER_TURNED_ON, rec.EventFlags);
    stored.erase(stored.begin(), stored.begin() + 2);
    // Every whole minute from the completion of start-up on.
    const std::uint32_t last_minute = r.seconds_at_end - r.seconds_at_end % 60;
    const std::uint32_t first_minute = (r.complete_at + 59) / 60 * 60;
    const std::uint32_t minutes = (last_minute - first_minute) / 60 + 1;
    ASSERT_EQ(minutes, stored.size());
    EXPECT_EQ(0u, r.dropped);
    for (std::uint32_t i = 0; i < stored.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(sizeof(S_LogRecord), stored[i].payload.size());
        std::memcpy(&rec, stored[i].payload.data(), sizeof(rec));
        EXPECT_EQ(STRT, rec.Start);
        EXPECT_EQ(last_minute - 60 * (minutes - 1 - i), rec.JrwTimeStamp);
        EXPECT_EQ(37.0f, rec.TargetTemp);
        EXPECT_NEAR(37.0, rec.ActualTemp, 0.5);
        EXPECT_EQ(0u, rec.EventFlags);
        EXPECT_EQ(ENDR, rec.End);
    }
}
