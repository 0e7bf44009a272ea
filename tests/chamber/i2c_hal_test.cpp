// The simple-I2C master on the simulated sensor bus: open and close rules, NACKs as errors, and
// the bus time each transaction takes.
#include <gtest/gtest.h>

#include "r_i2c_api.h"
#include "sim/board/board.h"
#include "tests/chamber/sim_bench_helpers.h"

namespace {

class I2cHal : public ::testing::Test {
  protected:
    // Each test starts from freshly powered sensors: hardware version 1, a MAX31865 and an LM73 at
    // 0x49 with the chamber at 25 degrees, so below there is a device at 0x49 and nobody at 0x48.
    void SetUp() override { tlq::test::power_on_sensors(1, {sim::ConverterChip::Max31865, 0x49}, 25.0); }

    const i2c_api_master_t& api = g_i2c_master_on_sci;
    i2c_ctrl_t ctrl = {};
    // Channel 4 at standard rate, addressing 0x2C with 7-bit addresses; the test further down
    // shows channel 7 is refused.
    const i2c_cfg_t cfg = {4, I2C_RATE_STANDARD, 0x2C, I2C_ADDR_MODE_7BIT, 300, 3};
};

TEST_F(I2cHal, OpenCloseAndArguments) {
    uint8_t byte = 0;
    EXPECT_EQ(SSP_ERR_NOT_OPEN, api.close(&ctrl)); // closing a closed channel is harmless
    EXPECT_EQ(SSP_ERR_NOT_OPEN, api.write(&ctrl, &byte, 1, false));
    ASSERT_EQ(SSP_SUCCESS, api.open(&ctrl, &cfg));
    EXPECT_EQ(SSP_ERR_IN_USE, api.open(&ctrl, &cfg));
    // 0x80 needs eight bits, so a 7-bit address set refuses it.
    EXPECT_EQ(SSP_ERR_INVALID_ARGUMENT, api.slaveAddressSet(&ctrl, 0x80, I2C_ADDR_MODE_7BIT));
    EXPECT_EQ(SSP_ERR_INVALID_ARGUMENT, api.write(&ctrl, &byte, 0, false));
    EXPECT_EQ(SSP_SUCCESS, api.close(&ctrl));
    EXPECT_EQ(SSP_SUCCESS, api.open(&ctrl, &cfg));
    i2c_ctrl_t other = {};
    i2c_cfg_t wrong = cfg;
    wrong.channel = 7;
    // A second control block asking for channel 7 is refused as an argument; the first channel
    // stays open.
    EXPECT_EQ(SSP_ERR_INVALID_ARGUMENT, api.open(&other, &wrong));
}

TEST_F(I2cHal, TransactionsReachTheDevicesAndNacksFail) {
    ASSERT_EQ(SSP_SUCCESS, api.open(&ctrl, &cfg));
    uint8_t config[2] = {0x01, 0x48};
    ASSERT_EQ(SSP_SUCCESS, api.slaveAddressSet(&ctrl, 0x48, I2C_ADDR_MODE_7BIT));
    // Bus time is the simulated clock's advance: at standard rate's 10 µs per clock, the NACKed
    // address byte plus START and STOP is 9 + 2 = 11 clocks, 110 µs.
    const sim::Nanos before = sim::clock().now();
    EXPECT_EQ(SSP_ERR_ABORTED, api.write(&ctrl, config, 2, false));  // nobody at 0x48
    EXPECT_EQ(110 * sim::kMicrosecond, sim::clock().now() - before); // START, address, STOP
    ASSERT_EQ(SSP_SUCCESS, api.slaveAddressSet(&ctrl, 0x49, I2C_ADDR_MODE_7BIT));
    EXPECT_EQ(SSP_SUCCESS, api.write(&ctrl, config, 2, false));
    uint8_t pointer = 0x00;
    EXPECT_EQ(SSP_SUCCESS, api.write(&ctrl, &pointer, 1, false));
    tlq::test::run_for(50 * sim::kMillisecond);
    uint8_t raw[2] = {};
    const sim::Nanos start = sim::clock().now();
    EXPECT_EQ(SSP_SUCCESS, api.read(&ctrl, raw, 2, false));
    EXPECT_EQ(290 * sim::kMicrosecond, sim::clock().now() - start); // 3 bytes of 9 clocks + 2
    // 25 degrees reads as 25 * 128 = 3200, sent high byte first (0x0C, then 0x80).
    EXPECT_EQ(25 * 128, raw[0] << 8 | raw[1]);
    sim::board().sensors().lm73().faults().fail_reads = true;
    // A read the device fails is reported the same way as a NACK.
    EXPECT_EQ(SSP_ERR_ABORTED, api.read(&ctrl, raw, 2, false));
}

} // namespace
