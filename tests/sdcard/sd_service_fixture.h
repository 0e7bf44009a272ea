// Boots of the whole firmware with a card in the SD slot: card images of every kind the service
// tells apart, the service's state reported from inside a boot as key=value lines, and the card
// image read back afterwards by the store's own reader in the test's process.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/AppVariables.h"
#include "sdcard/SdCardCommissioning.h"
#include "sf_block_media_sdmmc.h"
#include "sf_el_fx.h"
#include "sdcard/SdCardService.h"
#include "sim/devices/sd_card_image.h"
#include "sim/media/file_block_device.h"
#include "sim/media/legacy_log_image.h"
#include "store/JrwTripleCircular.h"
#include "tests/support/firmware_scenario.h"
#include "tests/support/sd_card_images.h"
#include "tests/support/temp_dir.h"
#include "vendor/jrw_embedded_log_store/core/crc32.h"

namespace tlq::test {

constexpr sim::Nanos kMs = sim::kMillisecond;
constexpr sim::Nanos kS = sim::kSecond;

inline std::string mkfs_fat() {
    for (const char* path : {"/usr/sbin/mkfs.fat", "/sbin/mkfs.fat", "/usr/bin/mkfs.fat"}) {
        if (access(path, X_OK) == 0) {
            return path;
        }
    }
    return "";
}

// The System Monitor completes start-up by itself with its power-off and power-on records, after
// which the control thread logs a record every whole minute. These tests hold that back with a
// start-up bit no thread sets, so that only their own records go through the queue until the test
// lets logging start (complete_startup_by_hand, which stands in for the start-up records).
constexpr std::uint32_t kStartupHeldBack = 0x00000100u;
inline void hold_startup_back(void*) {
    gPowerOnStatus = gPowerOnStatus | kStartupHeldBack; // a hardware event: no thread runs meanwhile
}
inline void complete_startup_by_hand() {
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    gPowerOnStatus = POWER_ON_ALL_OK;
    tx_interrupt_control(posture);
}

// A record only the test makes: an "Evnt" record whose time and values tell its number.
inline S_LogRecord test_record(std::uint32_t index) {
    S_LogRecord r;
    AppLogRecordFill(&r, EVNT, 400000000u + index, 37.0f, 30.0f + 0.25f * static_cast<float>(index % 32),
                     LOG_SYSTEM_EVENT_DOOR_OPEN, 0);
    r.Spares[0] = 0x54455354u; // "TEST"
    r.Spares[1] = index;
    return r;
}

// Waits in a scenario thread until `done()` holds or `budget` ticks passed; true when it holds.
template <typename F> bool wait_until(F done, std::uint32_t budget = 3000) {
    while (!done()) {
        if (budget-- == 0) {
            return false;
        }
        tx_thread_sleep(1);
    }
    return true;
}

// The SD card service's state, reported from inside a boot under `prefix`.
inline void report_sd_state(const std::string& prefix) {
    S_SdCardStatusSnapshot s;
    SdCardGetStatusSnapshot(&s);
    const auto put = [&prefix](const char* key, long long value) { report_value(prefix + key, value); };
    put("card", gSdCardState);
    put("detection", s.Detection.State);
    put("identity_valid", s.Detection.IdentityValid);
    put("sector_read_valid", s.Detection.SectorReadValid);
    put("identity", s.Identity.Available);
    put("driver_status", s.Identity.DriverStatus);
    put("serial", s.Identity.SerialNumber);
    put("media", s.Media.State);
    put("jrw_status", s.Media.JrwStatus);
    put("content", s.Media.Content);
    put("acknowledged", static_cast<long long>(s.Media.AcknowledgedRecords));
    put("phase", s.Media.InitializationPhase);
    put("diag_passed", s.Media.DiagnosticsPassed);
    put("eligible", SdCardJrwInitializationEligible() ? 1 : 0);
    put("holds_store", SdCardMediaHoldsRecognisedStore(&s.Media) ? 1 : 0);
    put("queued", gSdLogRecordsQueued);
    put("dropped", gSdLogRecordsDropped);
    put("completed", gSdLogRecordsCompleted);
    put("percent", gGenericProgressPercent);
    put("step", gGenericProgressStep);
    put("sys_errors", gMainSystemErrors);
    put("attempts", gSdCardOpenAttempts);
    S_JrwInitializationStatus init;
    SdCardGetJrwInitializationStatus(&init);
    put("init_state", init.State);
    put("init_reason", init.TerminalReason);
    put("init_failure", init.FirstFailureStatus);
    put("init_proof", init.TerminalProof);
}

// The test records among the stored ones, by number, after the commissioning record.
inline std::vector<std::uint32_t> stored_test_records(const std::vector<StoredRecord>& stored) {
    std::vector<std::uint32_t> numbers;
    for (const StoredRecord& r : stored) {
        if (r.type != EVNT || r.payload.size() != sizeof(S_LogRecord)) {
            continue;
        }
        S_LogRecord record;
        std::memcpy(&record, r.payload.data(), sizeof(record));
        const S_LogRecord expected = test_record(record.Spares[1]);
        EXPECT_EQ(0, std::memcmp(&expected, &record, sizeof(record))) << "record " << record.Spares[1];
        numbers.push_back(record.Spares[1]);
    }
    return numbers;
}

// A source of test records in a scenario thread: once the service has started, `count` records,
// one every `interval` ticks.
inline void submit_test_records(std::uint32_t count, std::uint32_t interval) {
    wait_until([] { return (gPowerOnStatus & POWER_ON_SD_CARD_OK) != 0; });
    std::uint32_t refused = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const S_LogRecord r = test_record(i);
        refused += SdCardSubmitLogRecord(&r) != TX_SUCCESS ? 1 : 0;
        tx_thread_sleep(interval);
    }
    report_value("refused", refused);
    report_value("submitted_by", static_cast<long long>(sim::clock().now() / sim::kMillisecond));
}

class SdServiceBoot : public ::testing::Test {
  protected:
    void SetUp() override {
        sim::board().config().data_dir = dir.path();
        sim::board().config().sd_card_image.clear();
        sim::board().sd_card().remove();
        sim::board().sd_card().faults() = {};
        sim::board().sd_card().timing() = {};
        sim::board().sd_card().before_write() = nullptr;
        sim::power().set_plan({});
    }
    void TearDown() override { sim::board().sd_card().remove(); }

  public:
    // A zero-filled card of the smallest size the store lays out.
    std::string blank_card(const std::string& name, std::uint32_t serial) {
        const std::string path = dir.file(name);
        std::string error;
        EXPECT_TRUE(sim::create_sd_image(path, sim::kSdMinStoreSectors, sd_card_properties(serial), error))
            << error;
        return path;
    }

    // A card commissioned as the firmware does it: an empty store and its commissioning record.
    std::string commissioned_card(const std::string& name, std::uint32_t serial) {
        const std::string path = blank_card(name, serial);
        EXPECT_TRUE(commission_sd_image(path, sim::kSdMinStoreSectors));
        return path;
    }

    // A card formatted by a host tool but never commissioned: an empty store.
    std::string formatted_card(const std::string& name, std::uint32_t serial) {
        const std::string path = blank_card(name, serial);
        sim::FileBlockDevice file(path, sim::kSdMinStoreSectors);
        const jrw_block_device device = file.device();
        auto store = std::make_unique<jrw_tc_store>();
        EXPECT_EQ(JRW_STATUS_OK, JrwTripleCircularFormat(&device, store.get()));
        return path;
    }

    // A card of the older single-copy record log.
    std::string legacy_card(const std::string& name, std::uint32_t serial) {
        const std::string path = blank_card(name, serial);
        sim::FileBlockDevice file(path, sim::kSdMinStoreSectors);
        sim::LegacyLogLayout layout;
        layout.block_count = sim::kSdMinStoreSectors;
        sim::write_legacy_log(
            layout, 300, [&](std::uint64_t block, const std::uint8_t* data) { file.write(block, 1, data); });
        return path;
    }

    // Triple-circular prototype media: a store whose superblocks lack durable retirement.
    std::string prototype_card(const std::string& name, std::uint32_t serial) {
        const std::string path = formatted_card(name, serial);
        sim::FileBlockDevice file(path, sim::kSdMinStoreSectors);
        for (const std::uint64_t block : {std::uint64_t{0}, sim::kSdMinStoreSectors - 1}) {
            std::uint8_t super[512];
            EXPECT_EQ(JRW_STATUS_OK, file.read(block, 1, super));
            super[56] = 9; // retirement copy blocks other than 10
            const std::uint32_t crc = jrw_crc32(super, 60);
            std::memcpy(super + 60, &crc, 4);
            EXPECT_EQ(JRW_STATUS_OK, file.write(block, 1, super));
        }
        return path;
    }

    // A FAT32 volume made by mkfs.fat; empty when the tool is missing.
    std::string fat_card(const std::string& name, std::uint32_t serial) {
        const std::string mkfs = mkfs_fat();
        if (mkfs.empty()) {
            return "";
        }
        const std::string path = blank_card(name, serial);
        EXPECT_EQ(0, std::system((mkfs + " -F 32 -n TLQLOG " + path + " > /dev/null").c_str()));
        return path;
    }

    // Whether the file system layer opens the FAT volume of `image` (in a boot of its own).
    bool fat_layer_opens(const std::string& image) {
        FirmwareScenario s;
        s.run_for = 5 * kS;
        s.before_start = [image] { sim::board().sd_card().insert(image); };
        s.extra_thread = [] {
            wait_until([] { return (gPowerOnStatus & POWER_ON_SD_CARD_OK) != 0; });
            static std::uint8_t memory[512];
            FX_MEDIA media{};
            const UINT status = fx_media_open(&media, "probe", SF_EL_FX_BlockDriver,
                                              const_cast<sf_block_media_instance_t*>(&g_sf_block_media_sdmmc),
                                              memory, sizeof(memory));
            report_value("fat_open", status);
            fx_media_close(&media);
        };
        boot(s);
        return value("fat_open") == FX_SUCCESS;
    }

    sim::BootResult boot(FirmwareScenario scenario, sim::ResetKind kind = sim::ResetKind::PowerOn) {
        auto before = scenario.before_start;
        scenario.before_start = [before] {
            sim::clock().schedule_hardware(sim::kMillisecond, 0, &hold_startup_back, nullptr,
                                           "hold start-up back");
            if (before) {
                before();
            }
        };
        return boot_firmware(harness, kind, std::move(scenario));
    }
    long long value(const std::string& key) const { return reported(harness.report(), key); }

    // Nothing acknowledged is lost: every record the queue took is either in the store, in the
    // order submitted, or counted as dropped. Returns the numbers of the stored test records.
    std::vector<std::uint32_t> expect_every_record_accounted(const std::string& image,
                                                             std::uint32_t submitted,
                                                             const std::string& prefix = "end.") {
        EXPECT_EQ(0, value("refused"));
        EXPECT_EQ(submitted, value(prefix + "queued"));
        EXPECT_EQ(submitted, value(prefix + "completed"));
        std::vector<StoredRecord> stored;
        EXPECT_EQ(JRW_STATUS_OK, read_store(image, stored));
        const std::vector<std::uint32_t> numbers = stored_test_records(stored);
        EXPECT_EQ(static_cast<long long>(submitted),
                  static_cast<long long>(numbers.size()) + value(prefix + "dropped"));
        for (std::size_t i = 1; i < numbers.size(); ++i) {
            EXPECT_LT(numbers[i - 1], numbers[i]);
        }
        return numbers;
    }

    TempDir dir;
    sim::BootHarness harness;
};

} // namespace tlq::test
