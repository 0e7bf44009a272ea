// The firmware's sensor front end against the chip models, called directly (no kernel: sleeps
// return at once): converter detection and reset on both transports, the MAX31865's fault bit,
// the bridge's buffer limit, the LM73 address scan and signed readings, the 4-20 mA frames.
#include <gtest/gtest.h>

#include <vector>

#include "core/AppVariables.h"
#include "chamber/TempSensorBus.h"
#include "chamber/TempSensorChips.h"
#include "synergy_gen/hal_data.h"
#include "sim/board/board.h"
#include "tests/chamber/sim_bench_helpers.h"

namespace {

using sim::ConverterChip;

void board(unsigned hw, ConverterChip converter, int lm73, double celsius = 30.0) {
    tlq::test::power_on_sensors(hw, {converter, lm73}, celsius);
    g_ioport.p_api->init(&g_bsp_pin_cfg); // the board's pin settings, as at reset
    gHardwareVersion = hw;
    if (hw == 1) {
        ASSERT_EQ(SSP_SUCCESS, i2c_init());
    }
}

TEST(FrontEnd, DetectionOnBothTransports) {
    struct Case {
        unsigned hw;
        ConverterChip fitted;
        uint8_t detected;
    };
    for (const Case c : {Case{0, ConverterChip::Max31865, TEMP_SENSOR_MAX31865},
                         Case{0, ConverterChip::Ads1248, TEMP_SENSOR_ADS1248},
                         Case{0, ConverterChip::None, TEMP_SENSOR_ADS1248},
                         Case{1, ConverterChip::Max31865, TEMP_SENSOR_MAX31865},
                         Case{1, ConverterChip::Ads1248, TEMP_SENSOR_ADS1248},
                         Case{1, ConverterChip::None, TEMP_SENSOR_ADS1248}}) {
        board(c.hw, c.fitted, -1);
        EXPECT_EQ(SSP_SUCCESS, rtdInit());
        EXPECT_EQ(c.detected, mRtdConverter.Type) << c.hw << " " << sim::converter_name(c.fitted);
        if (c.hw == 1) {
            EXPECT_EQ(0x05, sim::board().sensors().bridge().spi_config());
        }
    }
    // A bridge that does not answer leaves the converter unknown.
    board(1, ConverterChip::Max31865, -1);
    sim::board().sensors().i2c().faults().nack_address = 0x2C;
    EXPECT_NE(SSP_SUCCESS, rtdInit());
    EXPECT_EQ(TEMP_SENSOR_UNKNOWN, mRtdConverter.Type);
}

TEST(FrontEnd, Ads1248ResetChecksItsRegisters) {
    for (const unsigned hw : {0u, 1u}) {
        board(hw, ConverterChip::Ads1248, -1);
        ASSERT_EQ(SSP_SUCCESS, rtdInit());
        EXPECT_EQ(SSP_SUCCESS, rtdReset());
        EXPECT_EQ(0u, mMustReset) << hw;
        EXPECT_EQ(0x22, sim::board().sensors().ads1248().reg(0x03));
        EXPECT_TRUE(sim::board().sensors().ads1248().read_continuous());
        // IDAC0's device id differs from what was written: only its low nibble is compared.
        EXPECT_EQ(0x96, sim::board().sensors().ads1248().reg(0x0A));
        // A register that reads back wrong asks for another reset.
        sim::board().sensors().ads1248().faults().readback_xor = 0x40;
        rtdReset();
        EXPECT_EQ(1u, mMustReset) << hw;
    }
    // No converter at all: nothing reads back.
    board(0, ConverterChip::None, -1);
    rtdInit();
    rtdReset();
    EXPECT_EQ(1u, mMustReset);
}

TEST(FrontEnd, Max31865FaultBitIsReportedAndCleared) {
    board(0, ConverterChip::Max31865, -1);
    ASSERT_EQ(SSP_SUCCESS, rtdInit());
    ASSERT_EQ(SSP_SUCCESS, rtdReset());
    sim::board().sensors().probe().set_fault(sim::Pt100Probe::Fault::Open);
    ASSERT_EQ(SSP_SUCCESS, rtdStartConversion());
    tlq::test::run_for(60 * sim::kMillisecond);
    ASSERT_TRUE(rtdIsConversionComplete());
    uint32_t counts = 0;
    bool fault = false;
    EXPECT_EQ(SSP_SUCCESS, rtdRead(&counts, &fault));
    EXPECT_TRUE(fault);
    EXPECT_EQ(static_cast<uint32_t>(32767 * 307.279), counts);
    EXPECT_FALSE(rtdIsConversionComplete());
    EXPECT_EQ(0, sim::board().sensors().max31865().reg(7)); // the firmware cleared the status
}

TEST(FrontEnd, BridgeTransferIsCutToItsBufferAndPadsWithZeros) {
    board(1, ConverterChip::Max31865, -1);
    ASSERT_EQ(SSP_SUCCESS, i2c_spi_init()); // the converter's mode
    static uint8_t reply[1100];
    // More than the bridge holds: without the cut the bridge would refuse the bytes beyond 1024.
    EXPECT_EQ(SSP_SUCCESS, i2c_spixfer(BRIDGE_SELECT_CONVERTER, 1100, nullptr, reply));
    // No send data: zeros go out; 0x00 addresses the MAX31865's configuration for reading.
    EXPECT_EQ(SSP_SUCCESS, i2c_spixfer(BRIDGE_SELECT_CONVERTER, 4, nullptr, reply));
    EXPECT_EQ(0xFF, reply[0]);
    EXPECT_EQ(0x00, reply[1]); // configuration register
    // A failed write skips the read and leaves the reply buffer as it was.
    reply[0] = 0x5A;
    sim::board().sensors().bridge().faults().nack_writes = true;
    EXPECT_EQ(SSP_ERR_ABORTED, i2c_spixfer(BRIDGE_SELECT_CONVERTER, 1, nullptr, reply));
    EXPECT_EQ(0x5A, reply[0]);
}

TEST(FrontEnd, Lm73ScanOrderAndSignedReadings) {
    board(1, ConverterChip::None, 0x4E, -1.0);
    const uint64_t before = sim::board().sensors().i2c().nacks();
    EXPECT_EQ(SSP_SUCCESS, i2c_lm73_init());
    EXPECT_EQ(0x4E, gLm73Address);
    EXPECT_EQ(5u, sim::board().sensors().i2c().nacks() - before);    // 0x48..0x4D first
    EXPECT_EQ(0x40, sim::board().sensors().lm73().control() & 0x60); // 13-bit resolution
    EXPECT_EQ(0x48, sim::board().sensors().lm73().config());
    tlq::test::run_for(100 * sim::kMillisecond);
    int16_t raw = 0;
    EXPECT_EQ(SSP_SUCCESS, i2c_lm73_read(&raw));
    EXPECT_EQ(static_cast<int16_t>(0xFF80), raw);
    // A failed read leaves the value.
    sim::board().sensors().lm73().faults().fail_reads = true;
    raw = 1234;
    EXPECT_NE(SSP_SUCCESS, i2c_lm73_read(&raw));
    EXPECT_EQ(1234, raw);
    // Nobody at any address.
    board(1, ConverterChip::None, -1);
    EXPECT_EQ(static_cast<ssp_err_t>(LM73_SCAN_NOT_FOUND), i2c_lm73_addr_scan());
}

TEST(FrontEnd, CurrentLoopFramesOnBothTransports) {
    for (const unsigned hw : {0u, 1u}) {
        board(hw, ConverterChip::Ads1248, 0x48);
        EXPECT_EQ(SSP_SUCCESS, dacWrite(3276));
        EXPECT_EQ(3276, sim::board().sensors().loop_dac().value()) << hw;
        EXPECT_EQ(SSP_SUCCESS, dacWrite(655));
        EXPECT_EQ(655, sim::board().sensors().loop_dac().value()) << hw;
        EXPECT_EQ(0u, sim::board().sensors().loop_dac().bad_frames());
    }
}

// Behind the bridge the converter takes mode 1 and the 4-20 mA converter mode 0: every transfer
// sets its chip's mode first, so frames to either chip arrive whole, in any order, and the
// configuration is written only when it changes.
TEST(FrontEnd, BridgeSwitchesTheSpiModeForEachChip) {
    board(1, ConverterChip::Max31865, -1);
    sim::I2cBus& i2c = sim::board().sensors().i2c();
    sim::CurrentLoopDac& dac = sim::board().sensors().loop_dac();
    ASSERT_EQ(SSP_SUCCESS, rtdInit());
    ASSERT_EQ(TEMP_SENSOR_MAX31865, mRtdConverter.Type);
    for (const uint16_t counts : {3276, 1965, 573, 0x0ABC}) {
        SCOPED_TRACE(counts);
        EXPECT_EQ(SSP_SUCCESS, dacWrite(counts));
        EXPECT_EQ(counts, dac.last_frame());
        EXPECT_EQ(0x01, sim::board().sensors().bridge().spi_config());
        const uint8_t probe[4] = {0x03, 0x00, 0x00, 0x00};
        uint8_t reply[4] = {};
        EXPECT_EQ(SSP_SUCCESS, rtdReadWrite(4, probe, reply));
        EXPECT_EQ(0xFF, reply[1]);
        EXPECT_EQ(0xFF, reply[2]);
        EXPECT_EQ(0x00, reply[3]);
        EXPECT_EQ(0x05, sim::board().sensors().bridge().spi_config());
    }
    EXPECT_EQ(0u, dac.over_range_frames());
    // Two frames to the same chip need one configuration write.
    const std::uint64_t writes = i2c.transactions();
    EXPECT_EQ(SSP_SUCCESS, dacWrite(1000));
    EXPECT_EQ(SSP_SUCCESS, dacWrite(1001));
    EXPECT_EQ(writes + 1 + 2 * 2, i2c.transactions()); // configuration, then write and read each
    // A failed transfer forgets the configuration: the next one writes it again.
    i2c.faults().nack_address = 0x2C;
    EXPECT_NE(SSP_SUCCESS, dacWrite(1002));
    i2c.faults().nack_address = -1;
    sim::board().sensors().bridge().power_on(); // the bridge restarted meanwhile (mode 0 again)
    const uint8_t probe[4] = {0x03, 0x00, 0x00, 0x00};
    uint8_t reply[4] = {};
    EXPECT_EQ(SSP_SUCCESS, rtdReadWrite(4, probe, reply));
    EXPECT_EQ(0x00, reply[3]);
    EXPECT_EQ(0x05, sim::board().sensors().bridge().spi_config());
}

TEST(FrontEnd, PortPinByteIsMode1MostSignificantBitFirst) {
    board(0, ConverterChip::Max31865, -1);
    // Write the low fault threshold, then read it back in the same frame form.
    const uint8_t write[3] = {0x85, 0xA5, 0x3C};
    rtdspiReadWrite(3, write, nullptr);
    uint8_t reply[3] = {};
    const uint8_t read[3] = {0x05, 0xFF, 0xFF};
    rtdspiReadWrite(3, read, reply);
    EXPECT_EQ(0xA5, reply[1]);
    EXPECT_EQ(0x3C, reply[2]);
    EXPECT_TRUE(tempPinIsHigh(IOPORT_PORT_04_PIN_04)); // deselected after the frame
}

} // namespace
