// Device models of the board core: what each does and the faults tests can inject.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sim/core/virtual_clock.h"
#include "sim/devices/crc_unit.h"
#include "sim/devices/data_flash.h"
#include "sim/devices/gpt_timer.h"
#include "sim/devices/io_ports.h"
#include "sim/devices/watchdog.h"
#include "tests/support/temp_dir.h"

namespace {

using sim::DataFlash;
using sim::kMillisecond;

class DataFlashTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sim::clock().reset();
        ASSERT_TRUE(flash.attach(dir.file("dataflash.bin")));
    }
    static constexpr std::uint32_t block(std::uint32_t n) {
        return DataFlash::kBaseAddress + n * DataFlash::kBlockSize;
    }

    tlq::test::TempDir dir;
    DataFlash flash;
};

TEST_F(DataFlashTest, NewImageIsBlankAndWritesReadBackThroughTheMemoryView) {
    EXPECT_EQ(0xFF, flash.memory()[0]);
    EXPECT_EQ(0xFF, flash.memory()[DataFlash::kSize - 1]);
    std::uint8_t data[128];
    for (int i = 0; i < 128; ++i) {
        data[i] = static_cast<std::uint8_t>(i);
    }
    ASSERT_EQ(DataFlash::kOk, flash.write(data, block(3), sizeof(data)));
    EXPECT_EQ(0, std::memcmp(flash.memory() + 3 * 64, data, sizeof(data)));
    EXPECT_EQ(2u, flash.write_count()); // one program step per block touched
    ASSERT_EQ(DataFlash::kOk, flash.erase(block(3), 1));
    EXPECT_EQ(0xFF, flash.memory()[3 * 64]);
    EXPECT_EQ(64, flash.memory()[4 * 64]);
    EXPECT_EQ(250 * sim::kMicrosecond + 2 * 200 * sim::kMicrosecond, sim::clock().now());
}

TEST_F(DataFlashTest, RefusesAddressesOutsideTheWindow) {
    std::uint32_t word = 0;
    struct Case {
        std::uint32_t address;
        std::uint32_t bytes;
    };
    for (const Case c :
         {Case{DataFlash::kBaseAddress - 4, 4}, Case{DataFlash::kBaseAddress + DataFlash::kSize, 4},
          Case{DataFlash::kBaseAddress + DataFlash::kSize - 4, 8}, Case{block(0), 3}}) {
        EXPECT_EQ(DataFlash::kErrorAddress, flash.write(&word, c.address, c.bytes)) << std::hex << c.address;
    }
    EXPECT_EQ(DataFlash::kErrorAddress, flash.erase(block(0) + 4, 1));
    EXPECT_EQ(DataFlash::kErrorAddress, flash.erase(block(DataFlash::kBlockCount - 1), 2));
}

TEST_F(DataFlashTest, InjectedFaults) {
    std::uint8_t data[64];
    std::memset(data, 0x5A, sizeof(data));
    flash.faults().fail_erase_block = 2;
    flash.faults().fail_write_block = 5;
    flash.faults().corrupt_write_block = 6;
    flash.faults().stuck_block = 7;
    flash.faults().stuck_low_mask = 0x02;
    EXPECT_EQ(DataFlash::kErrorFailed, flash.erase(block(2), 1));
    EXPECT_EQ(DataFlash::kOk, flash.erase(block(3), 1));
    EXPECT_EQ(DataFlash::kErrorFailed, flash.write(data, block(5), 64));
    EXPECT_EQ(0xFF, flash.memory()[5 * 64]); // a failed write changes nothing
    EXPECT_EQ(DataFlash::kOk, flash.write(data, block(6), 64));
    EXPECT_EQ(0x5B, flash.memory()[6 * 64]); // reported good, programmed wrong
    EXPECT_EQ(DataFlash::kOk, flash.write(data, block(7), 64));
    EXPECT_EQ(0x58, flash.memory()[7 * 64 + 10]);
}

TEST_F(DataFlashTest, ErasedValueIsConfigurable) {
    DataFlash zero_blank;
    zero_blank.set_blank_value(0x00);
    ASSERT_TRUE(zero_blank.attach(dir.file("other.bin")));
    EXPECT_EQ(0x00, zero_blank.memory()[17]);
    std::uint32_t word = 0xFFFFFFFFu;
    zero_blank.write(&word, block(0), 4);
    zero_blank.erase(block(0), 1);
    EXPECT_EQ(0x00, zero_blank.memory()[0]);
}

// The CRC unit feeds 32-bit words most significant bit first with no final inversion; bytes
// 01 02 03 04 loaded as one little-endian word with seed 0 give 0xDAAF3A34.
TEST(CrcUnit, KnownValuesAndFaults) {
    sim::CrcUnit crc;
    const std::uint8_t bytes[4] = {1, 2, 3, 4};
    std::uint32_t word = 0;
    std::memcpy(&word, bytes, 4);
    std::uint32_t result = 0;
    EXPECT_NE(0, crc.calculate(&word, 1, 0, &result)); // not open
    ASSERT_EQ(0, crc.open());
    ASSERT_EQ(0, crc.calculate(&word, 1, 0, &result));
    EXPECT_EQ(0xDAAF3A34u, result);
    const std::uint32_t words[2] = {0x31323334u, 0x35363738u};
    EXPECT_EQ(0x49E3C2FBu, sim::CrcUnit::compute(words, 2, 0xFFFFFFFFu));
    crc.faults().calculate_fails = true;
    EXPECT_NE(0, crc.calculate(&word, 1, 0, &result));
    sim::CrcUnit broken;
    broken.faults().open_fails = true;
    EXPECT_NE(0, broken.open());
}

TEST(GptTimer, PeriodicInterruptsFromStartWithPhase) {
    sim::clock().reset();
    static std::vector<sim::Nanos> fired;
    fired.clear();
    sim::GptTimer timer("t");
    ASSERT_EQ(0, timer.open(
                     10 * kMillisecond, 0, [](void*) { fired.push_back(sim::clock().now()); }, nullptr));
    EXPECT_NE(0, timer.open(kMillisecond, 0, nullptr, nullptr)); // already open
    timer.set_start_phase(3 * kMillisecond);
    ASSERT_EQ(0, timer.start());
    for (int i = 0; i < 3; ++i) {
        sim::clock().advance_to(sim::clock().next_due());
        for (int id = sim::clock().take_pending(256); id >= 0; id = sim::clock().take_pending(256)) {
            sim::clock().fire(id);
        }
    }
    EXPECT_EQ((std::vector<sim::Nanos>{3 * kMillisecond, 13 * kMillisecond, 23 * kMillisecond}), fired);
    timer.stop();
    EXPECT_EQ(sim::kNever, sim::clock().next_due());
    sim::GptTimer failing("f");
    failing.faults().open_fails = true;
    EXPECT_NE(0, failing.open(kMillisecond, 1, nullptr, nullptr));
}

TEST(IoPorts, StrapsAndHighTime) {
    sim::clock().reset();
    sim::IoPorts ports;
    struct Case {
        unsigned version;
        bool p008, p009, p010;
    };
    for (const Case c :
         {Case{0, true, true, true}, Case{2, true, false, true}, Case{7, false, false, false}}) {
        ports.set_hardware_version(c.version);
        EXPECT_EQ(c.p008, ports.read(sim::kPinStrap0));
        EXPECT_EQ(c.p009, ports.read(sim::kPinStrap1));
        EXPECT_EQ(c.p010, ports.read(sim::kPinStrap2));
    }
    ports.watch(sim::kPinHeater);
    ports.set_output(sim::kPinHeater, true);
    sim::clock().advance_to(100 * kMillisecond);
    ports.write(sim::kPinHeater, true);
    sim::clock().advance_to(350 * kMillisecond);
    ports.write(sim::kPinHeater, false);
    sim::clock().advance_to(900 * kMillisecond);
    ports.write(sim::kPinHeater, true);
    ports.write(sim::kPinHeater, true); // no change, no edge
    EXPECT_EQ(3u, ports.edges(sim::kPinHeater).size());
    EXPECT_EQ(250 * kMillisecond + 100 * kMillisecond, ports.high_time(sim::kPinHeater, 0, sim::kSecond));
    EXPECT_EQ(50 * kMillisecond, ports.high_time(sim::kPinHeater, 300 * kMillisecond, 400 * kMillisecond));
    EXPECT_TRUE(ports.level_at(sim::kPinHeater, 200 * kMillisecond));
    EXPECT_FALSE(ports.level_at(sim::kPinHeater, 500 * kMillisecond));
}

TEST(Watchdog, CountsDownAndRefreshNeedsBothBytes) {
    sim::clock().reset();
    sim::Watchdog wdt;
    EXPECT_EQ(0, wdt.read_status());
    wdt.write_control(0x3383);
    EXPECT_EQ(16383, wdt.read_status());
    EXPECT_EQ(2236962133ull, wdt.timeout());
    sim::clock().advance_to(wdt.timeout() / 2);
    EXPECT_EQ(8192, wdt.read_status());
    wdt.write_refresh(0xFF); // without 0x00 first: no refresh
    EXPECT_EQ(0u, wdt.refreshes());
    wdt.write_refresh(0x00);
    wdt.write_refresh(0xFF);
    EXPECT_EQ(1u, wdt.refreshes());
    EXPECT_EQ(16383, wdt.read_status());
}

} // namespace
