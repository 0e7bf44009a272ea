// A sensor fault seen from outside the controller: the converter is unplugged while the unit holds
// 37 degrees in a 20-degree room, and plugged in again five minutes later, with the chamber cooled
// meanwhile. The whole firmware runs on the simulated board with a commissioned card, which holds
// the records afterwards.
//
// While the measurement is invalid: the 4-20 mA output shows the fault current (3.5 mA) within a
// second of the measurement turning invalid, the heater stays off, and the periodic records carry
// no temperature; after the alarm delay the temperature alarm is raised for the missing
// measurement, with the alarm output. Once valid again: the output shows the reading, the records
// carry it, the control resumes without a derivative kick from the temperature of before the
// fault, and the alarm shows the chamber below its band until it is back in it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/AppVariables.h"
#include "chamber/AppLogRecord.h"
#include "chamber/CurrentLoopScale.h"
#include "chamber/HeaterControl.h"
#include "sdcard/SdCardService.h"
#include "sim/board/board.h"
#include "sim/board/firmware_boot.h"
#include "sim/devices/sd_card_image.h"
#include "supervision/AppAlarms.h"
#include "tests/support/sd_card_images.h"
#include "tests/support/temp_dir.h"

namespace {

using sim::kMillisecond;
using sim::kSecond;

constexpr int kUnplugAt = 290;
constexpr int kPlugAt = 590;
constexpr int kSeconds = 900;
constexpr int kMaxWrites = 2048;

struct Report {
    std::int32_t on_time[kSeconds + 1]; // on-time of the last pass, seen at each whole second
    double invalid_at;                  // first probe after the unplugging with the measurement invalid
    double valid_at;                    // first probe after the plugging with it valid again
    float temperature_at_valid;
    int writes;
    double write_time[kMaxWrites]; // the 4-20 mA converter's frames
    std::uint16_t write_value[kMaxWrites];
    bool alarm_pin[kSeconds + 1];      // P703 at each whole second
    std::uint32_t flags[kSeconds + 1]; // the event bits
    char message[kSeconds + 1][ALARM_DISPLAY_MSG_BYTES];
};

Report g_report;

void probe(void*) {
    const double now = static_cast<double>(sim::clock().now()) / 1e9;
    if (now > kUnplugAt && g_report.invalid_at == 0 && gIsMainTempValid == 0) {
        g_report.invalid_at = now;
    }
    if (now > kPlugAt && g_report.valid_at == 0 && gIsMainTempValid == 1) {
        g_report.valid_at = now;
        g_report.temperature_at_valid = gCurrentMainTemp;
    }
}

void each_second() {
    const int s = static_cast<int>(sim::clock().now() / kSecond);
    if (s == 1) {
        sim::clock().schedule_hardware(sim::clock().now(), kMillisecond, &probe, nullptr, "test probe");
    }
    if (s == kUnplugAt || s == kPlugAt) {
        sim::board().sensors().set_converter_connected(s == kPlugAt);
    }
    if (s <= kSeconds) {
        g_report.on_time[s] = gMainHeaterOnTicks;
        g_report.alarm_pin[s] = sim::board().ports().read(sim::kPinAlarm);
        g_report.flags[s] = gCurrentEventFlags;
        std::memcpy(g_report.message[s], gAlarms[ALARM_TYPE_MAIN_TEMPERATURE].DisplayMsg,
                    ALARM_DISPLAY_MSG_BYTES);
    }
}

void at_end() {
    for (const sim::CurrentLoopDac::Write& w : sim::board().sensors().loop_dac().history()) {
        if (g_report.writes < kMaxWrites) {
            g_report.write_time[g_report.writes] = static_cast<double>(w.time) / 1e9;
            g_report.write_value[g_report.writes] = w.frame;
            ++g_report.writes;
        }
    }
    sim::boot_report(&g_report, sizeof(g_report));
}

// The 4-20 mA frame in force at `t`.
std::uint16_t output_at(const Report& r, double t) {
    std::uint16_t value = 0;
    for (int i = 0; i < r.writes && r.write_time[i] <= t; ++i) {
        value = r.write_value[i];
    }
    return value;
}

TEST(SensorFault, OutputRecordsAndHeaterWhileTheConverterIsUnplugged) {
    tlq::test::TempDir dir;
    sim::Board& board = sim::board();
    board.config().data_dir = dir.path();
    board.config().hardware_version = 0;
    board.sensors().fit() = sim::SensorFit{sim::ConverterChip::Ads1248, -1};
    board.sensors().set_chip_noise(true);
    board.chamber().params() = sim::ChamberParams{};
    board.chamber().params().ambient_c = 20.0;
    board.chamber().reset(37.0);
    const std::string card = dir.file("card.img");
    std::string error;
    ASSERT_TRUE(sim::create_sd_image(card, sim::kSdMinStoreSectors, tlq::test::sd_card_properties(1), error));
    ASSERT_TRUE(tlq::test::commission_sd_image(card, sim::kSdMinStoreSectors));
    sim::BootHarness harness;
    const sim::BootResult result = harness.boot(sim::ResetKind::PowerOn, [card] {
        sim::board().sd_card().insert(card);
        sim::FirmwareRun run;
        run.run_for = kSeconds * kSecond + 500 * kMillisecond;
        run.each_second = each_second;
        run.at_end = at_end;
        sim::run_firmware(sim::ResetKind::PowerOn, run);
    });
    ASSERT_EQ(sim::BootEnd::Deadline, result.end);
    static Report r;
    ASSERT_EQ(sizeof(r), harness.report().size());
    std::memcpy(&r, harness.report().data(), sizeof(r));
    std::printf("invalid %.2f s after the unplugging, valid %.2f s after the plugging at %.2f degC\n",
                r.invalid_at - kUnplugAt, r.valid_at - kPlugAt, static_cast<double>(r.temperature_at_valid));

    // The measurement turned invalid within seconds of the unplugging and valid again after it.
    ASSERT_GT(r.invalid_at, kUnplugAt);
    EXPECT_LT(r.invalid_at, kUnplugAt + 5);
    ASSERT_GT(r.valid_at, kPlugAt);
    EXPECT_LT(r.valid_at, kPlugAt + 5);
    // The chamber cooled meanwhile.
    EXPECT_LT(r.temperature_at_valid, 36.0f);

    // The output: the reading before, the fault current within a second of the measurement
    // turning invalid and all through the fault, the reading again within a second of it turning
    // valid.
    EXPECT_NEAR(currentLoopCountsForTemperature(37.0f, 0, 0, 0), output_at(r, kUnplugAt), 12); // 0.3 degree
    double fault_at = 0;
    for (int i = 0; i < r.writes && fault_at == 0; ++i) {
        if (r.write_time[i] >= r.invalid_at - 0.01 && r.write_value[i] == CURRENT_LOOP_UNCAL_FAULT_COUNTS) {
            fault_at = r.write_time[i];
        }
    }
    std::printf("fault current %.3f s after the measurement turned invalid\n", fault_at - r.invalid_at);
    EXPECT_LE(fault_at - r.invalid_at, 1.0);
    for (double t = r.invalid_at + 1.0; t < r.valid_at; t += 0.5) {
        ASSERT_EQ(CURRENT_LOOP_UNCAL_FAULT_COUNTS, output_at(r, t)) << t;
    }
    EXPECT_NEAR(currentLoopCountsForTemperature(r.temperature_at_valid, 0, 0, 0),
                output_at(r, r.valid_at + 1.0), 3);
    EXPECT_LT(CURRENT_LOOP_UNCAL_FAULT_COUNTS * 25.0 / 4095.0, 3.6);

    // The heater: on before, off from the first pass without a valid measurement until it is valid
    // again, then on, without the derivative kick a stale history would give (the chamber is 1.5
    // degrees low: 350 ms a degree and the integral, not the full second).
    int heated_before = 0;
    for (int s = kUnplugAt - 60; s < kUnplugAt; ++s) {
        heated_before += r.on_time[s] > 0 ? 1 : 0;
    }
    EXPECT_GT(heated_before, 30);
    for (int s = static_cast<int>(r.invalid_at) + 2; s < static_cast<int>(r.valid_at); ++s) {
        ASSERT_EQ(0, r.on_time[s]) << s;
    }
    const int first = static_cast<int>(r.valid_at) + 2;
    for (int s = first; s < first + 5; ++s) {
        EXPECT_GT(r.on_time[s], 0) << s;
        EXPECT_LT(r.on_time[s], HEATER_MAX_ON_TICKS) << s;
    }

    // The periodic records on the card: the measured temperature before and after, none during
    // the fault.
    std::vector<tlq::test::StoredRecord> stored;
    ASSERT_EQ(JRW_STATUS_OK, tlq::test::read_store(card, stored));
    std::vector<S_LogRecord> periodic;
    std::vector<S_LogRecord> events;
    for (const tlq::test::StoredRecord& x : stored) {
        if (x.payload.size() == sizeof(S_LogRecord)) {
            S_LogRecord rec;
            std::memcpy(&rec, x.payload.data(), sizeof(rec));
            (rec.Start == STRT ? periodic : events).push_back(rec);
        }
    }
    ASSERT_GE(periodic.size(), 12u);
    int marked = 0;
    for (std::size_t i = 0; i < periodic.size(); ++i) {
        const S_LogRecord& rec = periodic[i];
        float celsius = 0;
        const bool has = AppLogRecordActualTemp(&rec, &celsius);
        if (!has) {
            ++marked;
            std::uint32_t bits;
            std::memcpy(&bits, &rec.ActualTemp, 4);
            EXPECT_EQ(LOG_RECORD_NO_TEMPERATURE_BITS, bits);
        } else {
            EXPECT_GT(celsius, 34.0f) << i;
            EXPECT_LT(celsius, 37.5f) << i;
        }
    }
    // Five minutes without a valid measurement hold four or five whole minutes.
    EXPECT_GE(marked, 4);
    EXPECT_LE(marked, 5);
    // Records before the fault carry the temperature, and so do those after it.
    float celsius = 0;
    EXPECT_TRUE(AppLogRecordActualTemp(&periodic.front(), &celsius));
    EXPECT_TRUE(AppLogRecordActualTemp(&periodic.back(), &celsius));

    // The temperature alarm: raised for the missing measurement a minute after it went, with the
    // alarm output; once the measurement is back the chamber is below its band, which the alarm
    // then shows, until the chamber is back in it.
    int raised = 0;
    for (int s = kUnplugAt; s < kSeconds && raised == 0; ++s) {
        raised = r.alarm_pin[s] ? s : 0;
    }
    for (int s = 10; s < kUnplugAt + 60; ++s) {
        ASSERT_FALSE(r.alarm_pin[s]) << s;
    }
    EXPECT_GT(raised, static_cast<int>(r.invalid_at) + 60);
    EXPECT_LE(raised, static_cast<int>(r.invalid_at) + 63);
    EXPECT_STREQ(ALARM_MSG_TEMPERATURE_SENSOR, r.message[raised]);
    EXPECT_EQ(LOG_SYSTEM_ERROR_TEMP_SENSOR, r.flags[raised + 1]);
    for (int s = raised; s < static_cast<int>(r.valid_at); ++s) {
        ASSERT_TRUE(r.alarm_pin[s]) << s;
    }
    const int after = static_cast<int>(r.valid_at) + 2;
    EXPECT_TRUE(r.alarm_pin[after]);
    EXPECT_STREQ(ALARM_MSG_UNDER_TEMPERATURE, r.message[after]);
    EXPECT_EQ(LOG_SYSTEM_ERROR_UNDER_TEMP, r.flags[after]);
    EXPECT_FALSE(r.alarm_pin[kSeconds]);
    EXPECT_EQ(0u, r.flags[kSeconds]);
    // Each change of the bits is an event record on the card.
    std::vector<std::uint32_t> alarm_flags;
    for (const S_LogRecord& e : events) {
        if (e.EventFlags != LOG_SYSTEM_POWER_OFF && e.EventFlags != LOG_SYSTEM_POWER_TURNED_ON) {
            alarm_flags.push_back(e.EventFlags);
        }
    }
    EXPECT_EQ((std::vector<std::uint32_t>{LOG_SYSTEM_ERROR_TEMP_SENSOR, LOG_SYSTEM_ERROR_UNDER_TEMP, 0u}),
              alarm_flags);
}

} // namespace
