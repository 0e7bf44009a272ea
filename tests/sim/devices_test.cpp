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

// Cells are programmed once per erase: a write over any cell that does not read blank is refused
// and changes nothing, however the new data relates to the old; after an erase it goes through.
TEST_F(DataFlashTest, RefusesToProgramCellsThatAreNotErased) {
    const std::uint32_t first[2] = {0x12345678u, 0xFFFFFFFFu};
    ASSERT_EQ(DataFlash::kOk, flash.write(first, block(1), sizeof(first)));
    const std::uint32_t same = 0x12345678u;
    const std::uint32_t fewer_ones = 0x10305070u; // only clears bits: still a second program
    const std::uint32_t spanning[2] = {0x0u, 0x0u};
    EXPECT_EQ(DataFlash::kErrorNotErased, flash.write(&same, block(1), 4));
    EXPECT_EQ(DataFlash::kErrorNotErased, flash.write(&fewer_ones, block(1), 4));
    EXPECT_EQ(DataFlash::kErrorNotErased, flash.write(spanning, block(1) - 4, 8));
    EXPECT_EQ(0xFF, flash.memory()[64 - 4]); // the blank cell before the range was not written
    std::uint32_t stored = 0;
    std::memcpy(&stored, flash.memory() + 64, 4);
    EXPECT_EQ(0x12345678u, stored);
    // Cells still blank next to programmed ones can be written; after an erase, all of them.
    EXPECT_EQ(DataFlash::kOk, flash.write(&same, block(1) + 4, 4));
    ASSERT_EQ(DataFlash::kOk, flash.erase(block(1), 1));
    EXPECT_EQ(DataFlash::kOk, flash.write(&fewer_ones, block(1), 4));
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

// The CRC unit folds each 32-bit word written into its data input into the output register, most
// significant bit first with no final inversion; bytes 01 02 03 04 loaded as one little-endian
// word with seed 0 give 0xDAAF3A34. The running value is the output register alone: a second
// calculation started before the first reads its result takes the first's words in.
TEST(CrcUnit, FoldsWordsIntoItsOutputRegister) {
    using sim::CrcUnit;
    CrcUnit crc;
    crc.write(CrcUnit::kCRCCR0, 1, 0x04u | 0x40u | 0x80u);
    const std::uint8_t bytes[4] = {1, 2, 3, 4};
    std::uint32_t word = 0;
    std::memcpy(&word, bytes, 4);
    crc.write(CrcUnit::kCRCDOR, 4, 0);
    crc.write(CrcUnit::kCRCDIR, 4, word);
    EXPECT_EQ(0xDAAF3A34u, crc.read(CrcUnit::kCRCDOR, 4, 0));
    const std::uint32_t words[2] = {0x31323334u, 0x35363738u};
    EXPECT_EQ(0x49E3C2FBu, CrcUnit::compute(words, 2, 0xFFFFFFFFu));

    // Thread A seeds and feeds its first word; thread B, preempting, seeds and feeds its own.
    crc.write(CrcUnit::kCRCDOR, 4, 0xFFFFFFFFu);
    crc.write(CrcUnit::kCRCDIR, 4, words[0]);
    crc.write(CrcUnit::kCRCDOR, 4, 0);
    crc.write(CrcUnit::kCRCDIR, 4, word);
    EXPECT_EQ(0xDAAF3A34u, crc.read(CrcUnit::kCRCDOR, 4, 0)); // B is right only by luck of order
    crc.write(CrcUnit::kCRCDIR, 4, words[1]);
    EXPECT_NE(0x49E3C2FBu, crc.read(CrcUnit::kCRCDOR, 4, 0)); // A's result is wrong

    // Clearing the output register, and another polynomial, feed nothing.
    crc.write(CrcUnit::kCRCCR0, 1, 0x04u | 0x40u | 0x80u);
    EXPECT_EQ(0u, crc.output());
    crc.write(CrcUnit::kCRCCR0, 1, 0x03u | 0x40u);
    crc.write(CrcUnit::kCRCDIR, 4, word);
    EXPECT_EQ(0u, crc.output());

    CrcUnit broken;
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

// In register-start mode the control register only sets the time-out; the count starts with the
// first refresh, however long after, and each refresh starts it again from the top.
TEST(Watchdog, CountsFromTheFirstRefreshAndRefreshNeedsBothBytes) {
    sim::clock().reset();
    sim::Watchdog wdt;
    EXPECT_EQ(0, wdt.read_status());
    wdt.write_control(0x3383);
    EXPECT_EQ(2236962133ull, wdt.timeout());
    EXPECT_FALSE(wdt.started());
    sim::clock().advance_to(10 * wdt.timeout()); // configured, never refreshed: no reset, no count
    EXPECT_EQ(0, wdt.read_status());
    EXPECT_EQ(sim::kNever, sim::clock().next_due());
    const sim::Nanos start = sim::clock().now();
    wdt.write_refresh(0x00);
    wdt.write_refresh(0xFF);
    EXPECT_TRUE(wdt.started());
    EXPECT_EQ(16383, wdt.read_status());
    EXPECT_EQ(start + wdt.timeout(), sim::clock().next_due());
    sim::clock().advance_to(start + wdt.timeout() / 2);
    EXPECT_EQ(8192, wdt.read_status());
    wdt.write_refresh(0xFF); // without 0x00 first: no refresh
    EXPECT_EQ(1u, wdt.refreshes());
    wdt.write_refresh(0x00);
    wdt.write_refresh(0xFF);
    EXPECT_EQ(2u, wdt.refreshes());
    EXPECT_EQ(16383, wdt.read_status());
    // A second control write is ignored until the next reset.
    wdt.write_control(0x3380);
    EXPECT_EQ(2236962133ull, wdt.timeout());
    // A refresh before the control register was written starts nothing.
    sim::Watchdog unset;
    unset.write_refresh(0x00);
    unset.write_refresh(0xFF);
    EXPECT_FALSE(unset.started());
}

} // namespace
