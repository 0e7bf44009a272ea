// The SDRAM start against the controller model: the register values, the order of the steps,
// and the SDRAM usable only afterwards.
#include <gtest/gtest.h>

#include "bsp_memory_windows.h"
#include "Board/bsp_sdram.h"
#include "r_sdram_registers.h"
#include "sim/board/board.h"
#include "tests/support/temp_dir.h"

namespace {

class SdramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sim::clock().reset();
        sim::board().config().data_dir = dir.path();
        ASSERT_TRUE(sim::board().power_on(sim::ResetKind::PowerOn));
    }
    static sim::SdramController& sdram() { return sim::board().sdram(); }
    tlq::test::TempDir dir;
};

// The controller model is told to answer busy for five reads before the start sequence runs.
TEST_F(SdramTest, StartsTheControllerWithTheBoardsTimingsInOrder) {
    sdram().set_busy_reads(5);
    const sim::Nanos before = sim::clock().now();
    bsp_sdram_init();
    // The model adds a message to problems() for each step done out of order, so an empty list
    // means the start followed the sequence; on failure the first message is printed.
    EXPECT_TRUE(sdram().problems().empty()) << sdram().problems().front();
    EXPECT_TRUE(sdram().enabled());
    EXPECT_TRUE(sdram().refresh_enabled());
    EXPECT_EQ(0x0230, sdram().mode_register());
    // RAS 6, RCD 3, RP 3, WR 2, CL 3 cycles.
    EXPECT_EQ((5u << 19) | (2u << 16) | (2u << 9) | (1u << 8) | 3u, sdram().timing());
    EXPECT_EQ((7u << 12) | 936u, sdram().refresh());
    EXPECT_EQ((2u << 4) | 5u, sdram().init_register());
    EXPECT_EQ(1, sdram().address_multiplex());
    EXPECT_EQ(R_SDRAM_SDCCR_EXENB, sdram().control()); // 16-bit bus
    // The start must let at least 100 microseconds of simulated time pass, measured from just
    // before bsp_sdram_init.
    EXPECT_GE(sim::clock().now() - before, 100 * sim::kMicrosecond);

    // After the start, the 768000 bytes from this address read and write through tlq_sdram, so
    // index 767999 is the last byte written; an address outside the window gives nullptr.
    std::uint8_t* p = tlq_sdram(0x900BB800u);
    p[0] = 0xA5;
    p[767999] = 0x5A;
    EXPECT_EQ(0xA5, *tlq_sdram(0x900BB800u));
    EXPECT_EQ(nullptr, tlq_sdram(0x92000000u));
}

TEST_F(SdramTest, TheSdramIsNotUsableBeforeTheControllerIsEnabled) {
    // Writing before bsp_sdram_init must end the process; the empty pattern accepts any death
    // message.
    EXPECT_DEATH({ *tlq_sdram(0x90000000u) = 1; }, "");
}

TEST_F(SdramTest, TheModelReportsStepsOutOfOrder) {
    sdram().set_busy_reads(0);
    // These writes go straight to the registers in the wrong order, and the model records one
    // message per step, in the order the steps happened.
    R_SDRAM->SDMOD = 0x230; // before the initialisation sequence
    R_SDRAM->SDCCR = 0x01;  // enabled without initialisation or refresh
    ASSERT_EQ(2u, sdram().problems().size());
    EXPECT_EQ("mode register set before the initialisation sequence", sdram().problems()[0]);
    EXPECT_EQ("access enabled before the device was initialised and refreshed", sdram().problems()[1]);
}

TEST_F(SdramTest, ContentsAreLostAtPowerOn) {
    bsp_sdram_init();
    *tlq_sdram(0x90001000u) = 0x42;
    // A warm power-on followed by a new start reads zero at the written address, so the model does
    // not keep SDRAM contents across this power-on.
    ASSERT_TRUE(sim::board().power_on(sim::ResetKind::Warm));
    bsp_sdram_init();
    EXPECT_EQ(0, *tlq_sdram(0x90001000u));
}

} // namespace
