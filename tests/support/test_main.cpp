// The entry of every test program. Each test starts as it would in a process of its own, so that
// a program gives the same results run whole (as an IDE or --gtest_repeat runs it) as one test
// per process: the firmware's and the platform layers' memory back at their reset values, no
// kernel run, a new board.
#include <gtest/gtest.h>

#include "platform/kernel/host/tx_sim.h"
#include "sim/board/board.h"
#include "sim/core/firmware_state.h"

namespace {

class FreshStart : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        tx_sim_reset();
        sim::reset_board();
        sim::reset_firmware_state();
        sim::reset_platform_state();
    }
};

} // namespace

int main(int argc, char** argv) {
    sim::take_platform_reset_image();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStart);
    return RUN_ALL_TESTS();
}
