// Boots of the earlier release's whole firmware on the simulated board: a unit with its data in a
// temporary folder, a card in the SD slot, the clock set where a test wants it, and the card's FAT
// volume read afterwards with mtools and fsck.fat in the test's process.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "chamber/AppLogRecord.h"
#include "core/AppRelease.h"
#include "core/AppVariables.h"
#include "core/AppVeeprom.h"
#include "earlier/EarlierSdCard.h"
#include "legacy/LegacyFatLog.h"
#include "sdcard/SdCardService.h"
#include "sdcard/SdCardStatus.h"
#include "sim/devices/sd_card_image.h"
#include "sim/media/usb_drive_image.h"
#include "tests/platform/fs/fat_support.h"
#include "tests/support/firmware_scenario.h"
#include "tests/support/sd_card_images.h"
#include "tests/support/temp_dir.h"

namespace tlq::test {

static_assert(kAppEarlierRelease, "the earlier release's firmware");

constexpr sim::Nanos kS = sim::kSecond;
// 2026-07-01 00:00:00 UTC (day 181 of the year) in seconds since 2017.
constexpr std::uint32_t kJuly1 = 299635200u;
constexpr std::uint32_t kJuly2 = kJuly1 + 86400u;

// Sectors of the test cards.
constexpr std::uint32_t kCard1GiB = 2097152u;
constexpr std::uint32_t kCard4GiB = 8388608u;

// The records of an hour file as the card holds them, read with mtools ("" when missing).
inline std::vector<S_LogRecord> hour_file_records(const std::string& image, const std::string& path) {
    TempDir out;
    std::vector<S_LogRecord> records;
    if (!sim::usb_drive_get(image, path, out.file("hour"))) {
        return records;
    }
    const std::string bytes = TempDir::read(out.file("hour"));
    EXPECT_EQ(0u, bytes.size() % sizeof(S_LogRecord)) << path;
    for (std::size_t at = 0; at + sizeof(S_LogRecord) <= bytes.size(); at += sizeof(S_LogRecord)) {
        S_LogRecord r;
        std::memcpy(&r, bytes.data() + at, sizeof(r));
        records.push_back(r);
    }
    return records;
}

// A 32-bit little-endian field of sector 0 of the card image.
inline std::uint32_t boot_sector_u32(const std::string& image, std::size_t offset, std::size_t bytes = 4) {
    std::ifstream in(image, std::ios::binary);
    std::string sector(512, '\0');
    in.read(sector.data(), 512);
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(sector[offset + i])) << (8 * i);
    }
    return value;
}

// The unit's state at the end of a boot, reported from inside it.
inline void report_unit(const std::string& prefix = "") {
    const auto put = [&prefix](const char* key, long long v) { report_value(prefix + key, v); };
    put("power_on", gPowerOnStatus);
    put("available", gIsSdCardAvailable);
    put("sys_errors", gMainSystemErrors);
    put("card_errors", mSdErrorCount);
    put("completed", gSdLogRecordsCompleted);
    put("percent", gGenericProgressPercent);
    put("format_status", gSdCardFormatStatus);
    put("watchdog", gIsWatchdogTimerEnabled);
    put("seconds", gSeconds2017);
    put("copy0_fmt_time", configBlock(0)->Copy.Record.Log_LastFmtTimestamp);
    put("copy0_fmt_status", configBlock(0)->Copy.Record.Log_LastFmtStatus);
    put("copy1_fmt_time", configBlock(1)->Copy.Record.Log_LastFmtTimestamp);
    put("copy1_fmt_status", configBlock(1)->Copy.Record.Log_LastFmtStatus);
}

class EarlierUnit : public ::testing::Test {
  protected:
    void SetUp() override {
        sim::board().config().data_dir = dir.file("unit");
        sim::board().config().sd_card_image.clear();
        sim::board().config().usb_plan.clear();
        sim::board().config().world_time_at_power_on = 0;
        sim::board().sd_card().remove();
        sim::board().sd_card().faults() = {};
        sim::board().sd_card().timing() = {};
        sim::board().sd_card().before_write() = nullptr;
    }
    void TearDown() override {
        sim::board().sd_card().remove();
        sim::board().config().usb_plan.clear();
        sim::board().usb().remove();
    }

    // A blank card of `sectors` (zeros: no FAT volume).
    std::string blank_card(const std::string& name, std::uint32_t sectors, bool write_protected = false) {
        const std::string path = dir.file(name);
        std::string error;
        sim::SdCardProperties properties = sd_card_properties(0x4711);
        properties.write_protected = write_protected;
        EXPECT_TRUE(sim::create_sd_image(path, sectors, properties, error)) << error;
        return path;
    }

    // Boots with `image` in the slot and the clock running from `clock` (seconds since 2017).
    sim::BootResult boot(FirmwareScenario s, const std::string& image, std::uint32_t clock = 0) {
        auto before = s.before_start;
        s.before_start = [before, image, clock] {
            if (!image.empty()) {
                sim::board().sd_card().insert(image);
            }
            if (clock != 0) {
                sim::board().rtc().preset_running(clock, 0x81, 0);
            }
            if (before) {
                before();
            }
        };
        return boot_firmware(harness, sim::ResetKind::PowerOn, std::move(s));
    }
    long long value(const std::string& key) const { return reported(harness.report(), key); }

    TempDir dir;
    sim::BootHarness harness{64 * 1024};
};

} // namespace tlq::test
