// The NV RAM in the whole firmware: the last-alive time found at power-on (from block 0, else
// block 1, else the current time), the time written every second into the two blocks in turn with
// the spares carried on, the transfer faults, and power cuts on every write.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "clock/RtcClock.h"
#include "core/AppVariables.h"
#include "supervision/NvRam.h"
#include "ui/access/AccessLockoutKeeper.h"
#include "tests/support/firmware_scenario.h"
#include "tests/support/temp_dir.h"

namespace {

using sim::kMillisecond;
using sim::kSecond;
using sim::Nanos;
using tlq::test::FirmwareScenario;
using tlq::test::report_value;
using tlq::test::reported;

constexpr std::uint32_t kBlock0 = 0x000000;
constexpr std::uint32_t kBlock1 = 0x001000;
constexpr std::size_t kBlockBytes = 1024; // Seconds2017, 254 spares, CRC

// CRC-32 of a block as the CRC unit computes it: polynomial 0x04C11DB7, most significant bit
// first, seed 59, over little-endian 32-bit words each fed from bit 31 down.
std::uint32_t block_crc(const std::uint8_t* block) {
    std::uint32_t crc = 59;
    for (std::size_t w = 0; w < 255; ++w) {
        const std::uint32_t word = block[4 * w] | block[4 * w + 1] << 8 | block[4 * w + 2] << 16 |
                                   static_cast<std::uint32_t>(block[4 * w + 3]) << 24;
        crc ^= word;
        for (int b = 0; b < 32; ++b) {
            crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
        }
    }
    return crc;
}

std::uint32_t word_at(const std::string& image, std::size_t offset) {
    std::uint32_t w;
    std::memcpy(&w, image.data() + offset, 4);
    return w;
}

void put_block(std::string& image, std::uint32_t address, std::uint32_t seconds, std::uint32_t spare_seed,
               bool good_crc = true) {
    std::uint8_t block[kBlockBytes] = {};
    std::memcpy(block, &seconds, 4);
    for (std::uint32_t i = 0; i < 254; ++i) {
        const std::uint32_t spare = spare_seed == 0 ? 0 : spare_seed + i;
        std::memcpy(block + 4 + 4 * i, &spare, 4);
    }
    const std::uint32_t crc = block_crc(block) ^ (good_crc ? 0u : 1u);
    std::memcpy(block + 1020, &crc, 4);
    image.replace(address, kBlockBytes, reinterpret_cast<const char*>(block), kBlockBytes);
}

bool block_valid(const std::string& image, std::uint32_t address) {
    return block_crc(reinterpret_cast<const std::uint8_t*>(image.data()) + address) ==
           word_at(image, address + 1020);
}

void report_nv() {
    report_value("valid", gIsNvRamValid);
    report_value("off", gPowerOffSeconds2017);
    report_value("seconds", gSeconds2017);
    report_value("err", mNvRamErr);
    report_value("status", gPowerOnStatus);
}

class NvRamSystem : public ::testing::Test {
  protected:
    void SetUp() override {
        sim::board().config().data_dir = dir.path();
        sim::board().config().world_time_at_power_on = 0;
        sim::board().nv_ram_spi().faults() = sim::SciSpiMaster::Faults{};
    }
    void TearDown() override {
        sim::board().nv_ram_spi().faults() = sim::SciSpiMaster::Faults{};
        sim::power().set_plan(sim::PowerCutPlan{});
    }
    static std::string nv_path() { return sim::board().data_path("nvram.bin"); }
    std::string image() const { return tlq::test::TempDir::read(nv_path()); }
    void set_image(const std::string& bytes) { tlq::test::TempDir::write(nv_path(), bytes); }
    // Boots for `seconds` from world time `world`; the report holds the NV RAM's words.
    std::string boot(Nanos world, Nanos seconds, FirmwareScenario s = {}) {
        sim::board().config().world_time_at_power_on = world;
        s.run_for = seconds;
        if (!s.at_end) {
            s.at_end = report_nv;
        }
        last = tlq::test::boot_firmware(harness, sim::ResetKind::PowerOn, s);
        return harness.report();
    }

    tlq::test::TempDir dir;
    sim::BootHarness harness;
    sim::BootResult last;
};

TEST_F(NvRamSystem, ANewUnitStartsFromItsCurrentTimeAndAfterAPowerCutFindsWhenItWasLastAlive) {
    std::string r = boot(0, 30 * kSecond);
    EXPECT_EQ(0, reported(r, "valid"));
    // Nothing stored yet: the last-alive time is the start time (the clock's default on a new
    // unit).
    EXPECT_EQ(RTC_DEFAULT_JRW_SECONDS, reported(r, "off"));
    const long long last_alive = reported(r, "seconds");
    std::string img = image();
    ASSERT_EQ(128u * 1024u, img.size());
    // Both blocks written, a second apart, each with a good CRC; the newer one within a second of
    // the end of the boot.
    ASSERT_TRUE(block_valid(img, kBlock0));
    ASSERT_TRUE(block_valid(img, kBlock1));
    const long long t0 = word_at(img, kBlock0);
    const long long t1 = word_at(img, kBlock1);
    EXPECT_EQ(1, t0 > t1 ? t0 - t1 : t1 - t0);
    EXPECT_LE(last_alive - (t0 > t1 ? t0 : t1), 1);

    // Off for an hour: the unit finds the time of block 0.
    r = boot(30 * kSecond + 3600 * kSecond, 10 * kSecond);
    EXPECT_EQ(1, reported(r, "valid"));
    EXPECT_EQ(t0, reported(r, "off"));
    EXPECT_NEAR(static_cast<double>(last_alive + 3600), static_cast<double>(reported(r, "seconds")), 11.0);
}

TEST_F(NvRamSystem, TheLastAliveTimeComesFromBlockZeroElseBlockOneElseTheClockAndTheSparesAreCarried) {
    constexpr std::uint32_t kT = RTC_DEFAULT_JRW_SECONDS - 1000;
    struct Case {
        const char* name;
        bool block0;
        bool block1;
        long long off; // -1: the start time
        std::uint32_t spares;
    };
    for (const Case& c :
         {Case{"both good, block 1 newer", true, true, kT, 0x1000},
          Case{"block 0 broken", false, true, kT + 1, 0x2000}, Case{"both broken", false, false, -1, 0}}) {
        SCOPED_TRACE(c.name);
        std::string img(128 * 1024, '\0');
        put_block(img, kBlock0, kT, c.spares, c.block0);
        put_block(img, kBlock1, kT + 1, c.spares + 0x100, c.block1);
        set_image(img);
        const std::string r = boot(0, 20 * kSecond);
        EXPECT_EQ(c.block0 || c.block1 ? 1 : 0, reported(r, "valid"));
        EXPECT_EQ(c.off < 0 ? RTC_DEFAULT_JRW_SECONDS : c.off, reported(r, "off"));
        // The blocks written since carry the spares of the block that was read.
        img = image();
        for (std::uint32_t address : {kBlock0, kBlock1}) {
            ASSERT_TRUE(block_valid(img, address));
            const std::uint32_t seed = c.block0 ? c.spares : c.block1 ? c.spares + 0x100 : 0;
            EXPECT_EQ(seed == 0 ? 0u : seed + 100, word_at(img, address + 4 + 4 * 100));
        }
    }
}

TEST_F(NvRamSystem, AReadThatNeverEndsOrIsAbortedReopensTheBusAndTriesTheOtherBlock) {
    struct Case {
        const char* name;
        sim::SciSpiMaster::Faults faults;
        long long err;
        Nanos ready_from; // when the read is done (the clock starts at 1 s)
        Nanos ready_by;
    };
    for (const Case& c :
         {Case{"stalled transfer: a second's wait", {0, 1, 0}, 20, 2 * kSecond, 2500 * kMillisecond},
          Case{"aborted transfer", {0, 0, 1}, 18, kSecond, 1500 * kMillisecond}}) {
        SCOPED_TRACE(c.name);
        tlq::test::TempDir unit; // a new unit each: its clock starts after a second
        sim::board().config().data_dir = unit.path();
        std::string img(128 * 1024, '\0');
        put_block(img, kBlock0, 299000000, 0x10);
        put_block(img, kBlock1, 299000001, 0x20);
        set_image(img);
        sim::board().nv_ram_spi().faults() = c.faults;
        FirmwareScenario s;
        static Nanos g_nvram_ok_at;
        g_nvram_ok_at = 0;
        s.before_start = [] {
            sim::clock().schedule_hardware(
                10 * kMillisecond, 10 * kMillisecond,
                [](void*) {
                    if (g_nvram_ok_at == 0 && (gPowerOnStatus & POWER_ON_NVRAM_OK) != 0) {
                        g_nvram_ok_at = sim::clock().now();
                    }
                },
                nullptr, "test probe");
        };
        s.at_end = [] {
            report_nv();
            report_value("nvram_ok_at_ms", static_cast<long long>(g_nvram_ok_at / kMillisecond));
        };
        const std::string r = boot(0, 10 * kSecond, s);
        EXPECT_EQ(1, reported(r, "valid"));
        EXPECT_EQ(299000001, reported(r, "off"));
        EXPECT_EQ(c.err, reported(r, "err"));
        EXPECT_GT(reported(r, "nvram_ok_at_ms"), static_cast<long long>(c.ready_from / kMillisecond));
        EXPECT_LT(reported(r, "nvram_ok_at_ms"), static_cast<long long>(c.ready_by / kMillisecond));
    }
}

// A write whose start the bus refuses is recorded (its status plus one) and leaves the chip
// deselected; the next second writes the other block.
TEST_F(NvRamSystem, ARefusedWriteStartLeavesTheChipDeselected) {
    FirmwareScenario s;
    s.at.emplace_back(20 * kSecond + 500 * kMillisecond,
                      [] { sim::board().nv_ram_spi().faults().refuse_starts = 1; });
    static bool g_select_high_after = false;
    static std::uint32_t g_err_after = 0;
    s.at.emplace_back(21 * kSecond + 800 * kMillisecond, [] {
        g_select_high_after = sim::board().ports().read(sim::kPinNvRamSelect);
        g_err_after = mNvRamErr;
    });
    s.at_end = [] {
        report_nv();
        report_value("select_high", g_select_high_after ? 1 : 0);
        report_value("err_after", g_err_after);
        report_value("refused", static_cast<long long>(sim::board().nv_ram_spi().refused()));
    };
    const std::string r = boot(0, 25 * kSecond, s);
    EXPECT_EQ(1, reported(r, "refused"));
    EXPECT_EQ(SSP_ERR_IN_USE + 1, reported(r, "err_after"));
    EXPECT_EQ(1, reported(r, "select_high"));
    // Writing went on afterwards.
    const std::string img = image();
    EXPECT_TRUE(block_valid(img, kBlock0));
    EXPECT_TRUE(block_valid(img, kBlock1));
    EXPECT_GE(static_cast<long long>(std::max(word_at(img, kBlock0), word_at(img, kBlock1))),
              reported(r, "seconds") - 1);
}

// Power fails on the k-th write of the NV RAM, before it or halfway through it: the next power-on
// still finds a last-alive time at most a few seconds before the cut (never garbage), or, when
// nothing was ever stored, the current time. (The writes from the 11th on fall after the start-up
// records, whose waits hold the monitor's seconds back.)
TEST_F(NvRamSystem, APowerCutOnAnyWriteLeavesALastAliveTimeCloseToTheCut) {
    for (int k : {1, 11, 12, 13, 14, 15}) {
        for (const bool tear : {false, true}) {
            SCOPED_TRACE(testing::Message() << "write " << k << (tear ? " torn" : " whole"));
            tlq::test::TempDir unit;
            sim::board().config().data_dir = unit.path();
            sim::PowerCutPlan plan;
            plan.armed = true;
            plan.device = sim::NvDevice::NvRam;
            plan.at_operation = static_cast<std::uint64_t>(k);
            plan.tear = tear;
            sim::power().set_plan(plan);
            boot(0, 60 * kSecond);
            sim::power().set_plan(sim::PowerCutPlan{});
            ASSERT_EQ(sim::BootEnd::PowerCut, last.end);
            const Nanos cut = last.virtual_time;
            const std::string r = boot(cut, 5 * kSecond);
            // The clock ran on through the cut: the seconds at the cut.
            const long long at_cut = reported(r, "seconds") - 5;
            if (k == 1) {
                EXPECT_EQ(0, reported(r, "valid"));
                EXPECT_NEAR(static_cast<double>(at_cut), static_cast<double>(reported(r, "off")), 1.0);
                continue;
            }
            EXPECT_EQ(1, reported(r, "valid"));
            EXPECT_LE(reported(r, "off"), at_cut);
            EXPECT_GE(reported(r, "off"), at_cut - 3);
        }
    }
}

// Puts the code-entry lockout's record (six words after the block's time) into a block of `image`
// and seals the block with its CRC, or with a wrong one.
struct LockoutWords {
    std::uint32_t tag, sequence, refused, locks, seconds, check;
};
constexpr std::uint32_t kTag = 0x4B434C41u; // "ALCK"
LockoutWords sound_record(std::uint32_t sequence, std::uint32_t refused, std::uint32_t locks,
                          std::uint32_t seconds) {
    return {kTag, sequence, refused, locks, seconds, ~(kTag ^ sequence ^ refused ^ locks ^ seconds)};
}
void put_lockout(std::string& image, std::uint32_t address, const LockoutWords& w, bool good_crc = true) {
    const std::uint32_t words[6] = {w.tag, w.sequence, w.refused, w.locks, w.seconds, w.check};
    image.replace(address + 4, sizeof(words), reinterpret_cast<const char*>(words), sizeof(words));
    const std::uint32_t crc =
        block_crc(reinterpret_cast<const std::uint8_t*>(image.data()) + address) ^ (good_crc ? 0u : 1u);
    image.replace(address + 1020, 4, reinterpret_cast<const char*>(&crc), 4);
}

// The code-entry lockout at power-on comes from the block written last (the later sequence), of
// those whose CRC holds, whatever block the last-alive time comes from; an NV RAM written before
// the record existed (zeros) and one without a valid block give none; a record that fails its
// check gives a lock of a minute. The record goes on in every block written since.
TEST_F(NvRamSystem, TheLockoutComesFromTheBlockWrittenLast) {
    constexpr std::uint32_t kT = RTC_DEFAULT_JRW_SECONDS - 1000;
    const LockoutWords zeros = {0, 0, 0, 0, 0, 0};
    LockoutWords broken = sound_record(7, 1, 1, 100);
    broken.check ^= 1u;
    struct Case {
        const char* name;
        LockoutWords block0;
        bool crc0;
        LockoutWords block1;
        bool crc1;
        long long reading; // E_AccessLockoutReading
        long long lock_seconds;
        long long refused;
    };
    for (const Case& c : {
             Case{"block 1 written last, with a lock", sound_record(5, 2, 0, 0), true,
                  sound_record(6, 0, 1, 300), true, 1, 300, 0},
             Case{"block 0 written last", sound_record(7, 3, 1, 120), true, sound_record(6, 0, 1, 300), true,
                  1, 120, 3},
             Case{"block 0 broken", sound_record(7, 3, 1, 120), false, sound_record(6, 4, 2, 0), true, 1, 0,
                  4},
             Case{"an NV RAM written before the record", zeros, true, zeros, true, 0, 0, 0},
             Case{"a record that fails its check", broken, true, zeros, false, 2, 60, 0},
             Case{"no valid block", sound_record(7, 3, 1, 120), false, sound_record(8, 3, 1, 120), false, 0,
                  0, 0},
         }) {
        SCOPED_TRACE(c.name);
        std::string img(128 * 1024, '\0');
        put_block(img, kBlock0, kT, 0);
        put_block(img, kBlock1, kT + 1, 0);
        put_lockout(img, kBlock0, c.block0, c.crc0);
        put_lockout(img, kBlock1, c.block1, c.crc1);
        set_image(img);
        FirmwareScenario s;
        s.at_end = [] {
            report_nv();
            report_value("reading", gNvRamAccessLockoutReading);
            const S_AccessLockout kept = AccessLockoutKept();
            report_value("lock_ms", accessLockoutRemainingAt(&kept, static_cast<uint32_t>(tx_time_get())) *
                                        (1000 / TX_TIMER_TICKS_PER_SECOND));
            report_value("refused", kept.RefusedInRow);
        };
        const std::string r = boot(0, 10 * kSecond, s);
        EXPECT_EQ(c.reading, reported(r, "reading"));
        // The lock began at the power-on read, about 9 s before the end of the boot.
        const long long lock_ms = reported(r, "lock_ms");
        if (c.lock_seconds == 0) {
            EXPECT_EQ(0, lock_ms);
        } else {
            EXPECT_GT(lock_ms, (c.lock_seconds - 10) * 1000);
            EXPECT_LT(lock_ms, (c.lock_seconds - 8) * 1000);
        }
        EXPECT_EQ(c.refused, reported(r, "refused"));
        // Written on: both blocks valid with the record, its lock counted down.
        img = image();
        for (std::uint32_t address : {kBlock0, kBlock1}) {
            ASSERT_TRUE(block_valid(img, address));
            EXPECT_EQ(kTag, word_at(img, address + 4));
            EXPECT_EQ(static_cast<std::uint32_t>(c.refused), word_at(img, address + 12));
            if (c.lock_seconds != 0) {
                EXPECT_LT(word_at(img, address + 20), static_cast<std::uint32_t>(c.lock_seconds));
                EXPECT_GT(word_at(img, address + 20), static_cast<std::uint32_t>(c.lock_seconds - 12));
            }
        }
    }
}

} // namespace
