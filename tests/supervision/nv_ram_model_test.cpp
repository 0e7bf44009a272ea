// The NV RAM chip and its SPI channel on the virtual clock: commands framed by the chip select,
// the transfer time at the bit rate, a command continued while the chip select stays low, the
// channel's faults, and power cuts that fall on a write, whole, torn, or in the middle of a
// transfer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "sim/core/boot_harness.h"
#include "sim/core/power.h"
#include "sim/core/virtual_clock.h"
#include "sim/devices/nv_ram.h"
#include "sim/devices/sci_spi_master.h"
#include "tests/chamber/sim_bench_helpers.h"
#include "tests/support/temp_dir.h"

namespace {

using sim::kMillisecond;
using sim::kSecond;
using sim::Nanos;
using sim::NvRam;
using sim::SciSpiMaster;
using tlq::test::run_until;

struct Ended {
    Nanos time;
    std::uint32_t event;
};
std::vector<Ended> g_ended;

void ended(void*, std::uint32_t event) {
    g_ended.push_back(Ended{sim::clock().now(), event});
}

std::vector<std::uint8_t> command(std::uint8_t op, std::uint32_t address,
                                  const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> c(4 + data.size());
    c[0] = op;
    c[1] = static_cast<std::uint8_t>(address >> 16);
    c[2] = static_cast<std::uint8_t>(address >> 8);
    c[3] = static_cast<std::uint8_t>(address);
    std::copy(data.begin(), data.end(), c.begin() + 4);
    return c;
}

class NvRamModel : public ::testing::Test {
  protected:
    void SetUp() override {
        sim::clock().reset();
        g_ended.clear();
        ASSERT_TRUE(chip.attach(dir.file("nvram.bin")));
        chip.power_on();
        chip.set_select_high(true);
        spi.power_on();
        spi.faults() = SciSpiMaster::Faults{};
        spi.open(100000, 5, &ended, nullptr);
    }
    // One transfer framed by the chip select, run to its end.
    std::vector<std::uint8_t> transfer(const std::vector<std::uint8_t>& tx, bool raise_select = true) {
        std::vector<std::uint8_t> rx(tx.size(), 0xAA);
        chip.set_select_high(false);
        EXPECT_TRUE(spi.start(tx.data(), rx.data(), static_cast<std::uint32_t>(tx.size())));
        run_until(sim::clock().now() + kSecond);
        if (raise_select) {
            chip.set_select_high(true);
        }
        return rx;
    }

    tlq::test::TempDir dir;
    NvRam chip;
    SciSpiMaster spi{chip};
};

TEST_F(NvRamModel, WritesAndReadsBackFromAnyAddressAtTheBusRate) {
    std::vector<std::uint8_t> data(1024);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    transfer(command(0x02, 0x001000, data));
    // 1028 bytes at 100 kHz: 82.24 ms, then the end interrupt.
    ASSERT_EQ(1u, g_ended.size());
    EXPECT_EQ(SciSpiMaster::kComplete, g_ended[0].event);
    EXPECT_EQ(82240 * sim::kMicrosecond, g_ended[0].time);
    EXPECT_EQ(0, std::memcmp(chip.contents() + 0x1000, data.data(), data.size()));
    EXPECT_EQ(0, chip.contents()[0x0FFF]);

    const std::vector<std::uint8_t> rx =
        transfer(command(0x03, 0x001000, std::vector<std::uint8_t>(1024, 0)));
    EXPECT_EQ(0, std::memcmp(rx.data() + 4, data.data(), data.size()));
    // The mode register reads sequential; addresses wrap at the end of the chip.
    EXPECT_EQ(0x40, transfer({0x05, 0xFF})[1]);
    transfer(command(0x02, NvRam::kSize - 1, {0x11, 0x22}));
    EXPECT_EQ(0x11, chip.contents()[NvRam::kSize - 1]);
    EXPECT_EQ(0x22, chip.contents()[0]);
}

TEST_F(NvRamModel, WithoutAChipSelectEdgeTheChipGoesOnWithItsCommand) {
    // The first write leaves the chip selected: the second transfer's bytes are more data of the
    // first write, not a new command.
    transfer(command(0x02, 0x000100, {1, 2}), false);
    transfer(command(0x02, 0x000200, {3}), true);
    EXPECT_EQ(1, chip.contents()[0x100]);
    EXPECT_EQ(2, chip.contents()[0x101]);
    EXPECT_EQ(0x02, chip.contents()[0x102]);
    EXPECT_EQ(0x00, chip.contents()[0x103]);
    EXPECT_EQ(3, chip.contents()[0x106]);
    EXPECT_EQ(0, chip.contents()[0x200]);
    // Not selected at all: the chip ignores the bytes and drives nothing.
    chip.set_select_high(true);
    std::vector<std::uint8_t> tx = command(0x02, 0x000300, {9});
    std::vector<std::uint8_t> rx(tx.size(), 0);
    ASSERT_TRUE(spi.start(tx.data(), rx.data(), static_cast<std::uint32_t>(tx.size())));
    run_until(sim::clock().now() + kSecond);
    EXPECT_EQ(0, chip.contents()[0x300]);
    EXPECT_EQ(std::vector<std::uint8_t>(tx.size(), 0xFF), rx);
}

TEST_F(NvRamModel, TheChannelRefusesStallsAndAborts) {
    const std::vector<std::uint8_t> tx = command(0x02, 0, std::vector<std::uint8_t>(100, 0x5A));
    spi.faults().refuse_starts = 1;
    EXPECT_FALSE(spi.start(tx.data(), nullptr, 104));
    EXPECT_EQ(1u, spi.refused());

    spi.faults().hang = 1;
    chip.set_select_high(false);
    ASSERT_TRUE(spi.start(tx.data(), nullptr, 104));
    run_until(10 * kSecond);
    EXPECT_TRUE(g_ended.empty());
    EXPECT_TRUE(spi.busy());
    EXPECT_FALSE(spi.start(tx.data(), nullptr, 104)); // busy
    spi.close();
    chip.set_select_high(true);
    EXPECT_FALSE(spi.busy());
    EXPECT_EQ(0, chip.contents()[0]);

    spi.open(100000, 5, &ended, nullptr);
    spi.faults().abort = 1;
    transfer(tx);
    ASSERT_EQ(1u, g_ended.size());
    EXPECT_EQ(SciSpiMaster::kAborted, g_ended[0].event);
    EXPECT_EQ(0x5A, chip.contents()[47]); // half the bytes were clocked: 4 of command, 48 of data
    EXPECT_EQ(0x00, chip.contents()[48]);
}

// Power cuts in a boot of their own: a cut on the first write burst, whole or torn, and a cut at
// an instant in the middle of a transfer, where the bytes clocked until then are in the chip.
TEST_F(NvRamModel, APowerCutFallsOnAWriteWholeTornOrHalfwayThroughTheTransfer) {
    struct Case {
        const char* name;
        bool timed;
        bool tear;
        std::size_t expected_bytes; // data bytes of the burst in the chip after the cut
    };
    for (const Case& c : {Case{"cut before the write", false, false, 0}, Case{"torn write", false, true, 50},
                          Case{"cut 41.12 ms into the transfer", true, false, 510}}) {
        SCOPED_TRACE(c.name);
        std::memset(chip.contents(), 0, 2048);
        static Case g_case;
        g_case = c;
        sim::BootHarness harness(1024);
        const sim::BootResult r = harness.boot(sim::ResetKind::PowerOn, [this] {
            sim::PowerCutPlan plan;
            plan.armed = true;
            plan.device = sim::NvDevice::NvRam;
            if (g_case.timed) {
                plan.at_time = 41120 * sim::kMicrosecond; // 514 bytes at 100 kHz
            } else {
                plan.at_operation = 1;
                plan.tear = g_case.tear;
            }
            sim::power().set_plan(plan);
            sim::power().power_on();
            sim::power().add_cut_hook([](void* s) { static_cast<SciSpiMaster*>(s)->catch_up(); }, &spi);
            static std::vector<std::uint8_t> tx;
            tx = command(0x02, 0, std::vector<std::uint8_t>(g_case.timed ? 1024 : 100, 0x77));
            chip.set_select_high(false);
            spi.start(tx.data(), nullptr, static_cast<std::uint32_t>(tx.size()));
            tlq::test::run_until(kSecond); // the cut ends the boot on the way
        });
        EXPECT_EQ(sim::BootEnd::PowerCut, r.end);
        std::size_t written = 0;
        while (written < 2048 && chip.contents()[written] == 0x77) {
            ++written;
        }
        EXPECT_EQ(c.expected_bytes, written);
    }
    sim::power().set_plan(sim::PowerCutPlan{});
}

} // namespace
