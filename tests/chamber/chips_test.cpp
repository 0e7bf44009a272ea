// The measurement chips of the simulated board on their buses: what the firmware's byte sequences
// get back, conversion timing, the probe's faults and the bus faults tests inject.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "sim/board/board.h"
#include "sim/devices/pt100_probe.h"
#include "tests/chamber/sim_bench_helpers.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using sim::ConverterChip;
using sim::kMillisecond;
using tlq::test::pin_spi_converter;
using tlq::test::power_on_sensors;
using tlq::test::run_for;

sim::IoPorts& ports() {
    return sim::board().ports();
}
bool ready_pin_low() {
    return !ports().read(sim::kPinConverterReady);
}

// Counts per ohm of both converter paths, the scale of the firmware's PT100 table.
constexpr double kCountsPerOhm = 33619.915;

TEST(Pt100, CallendarVanDusenResistance) {
    EXPECT_DOUBLE_EQ(100.0, sim::pt100_resistance(0));
    EXPECT_NEAR(138.5055, sim::pt100_resistance(100), 1e-4);
    EXPECT_NEAR(175.856, sim::pt100_resistance(200), 1e-3);
    EXPECT_NEAR(84.2707, sim::pt100_resistance(-40), 1e-4); // the C term below 0
    sim::Pt100Probe probe;
    probe.set_fixed_temperature(37.0);
    EXPECT_DOUBLE_EQ(sim::pt100_resistance(39.4), probe.resistance()); // reads 2.4 degrees high
    probe.set_fault(sim::Pt100Probe::Fault::Shorted);
    EXPECT_EQ(0.0, probe.resistance());
}

TEST(Max31865OnPortPins, DetectionOneShotConversionAndReadyPin) {
    power_on_sensors(0, {ConverterChip::Max31865, -1}, 37.0);
    EXPECT_EQ((Bytes{0xFF, 0xFF, 0xFF, 0x00}), pin_spi_converter(ports(), {0x03, 0x00, 0x00, 0x00}));
    pin_spi_converter(ports(), {0x80, 0x80}); // bias on
    pin_spi_converter(ports(), {0x80, 0xA0}); // one-shot: starts when select rises
    EXPECT_FALSE(ready_pin_low());
    run_for(51 * kMillisecond);
    EXPECT_FALSE(ready_pin_low());
    run_for(1 * kMillisecond);
    EXPECT_TRUE(ready_pin_low());
    const Bytes r = pin_spi_converter(ports(), {0x01, 0xFF, 0xFF});
    EXPECT_FALSE(ready_pin_low()); // reading the result releases data-ready
    const unsigned code = (r[1] << 8 | r[2]) >> 1;
    EXPECT_EQ(0, r[2] & 1);
    const double expected = sim::pt100_resistance(39.4) / sim::Max31865::kRefOhms * 32768.0;
    EXPECT_NEAR(expected, code, 0.5);
    // On the firmware's count scale (x 307.279) the reading is the resistance in table counts.
    EXPECT_NEAR(sim::pt100_resistance(39.4) * kCountsPerOhm, code * 307.279, 307.279 / 2 + 1);
    EXPECT_EQ(1u, sim::board().sensors().max31865().conversions());
}

TEST(Max31865OnPortPins, ProbeFaultsSetTheFaultBitUntilCleared) {
    struct Case {
        sim::Pt100Probe::Fault fault;
        unsigned code;
        std::uint8_t status;
    };
    for (const Case c :
         {Case{sim::Pt100Probe::Fault::Open, 0x7FFF, 0x80}, Case{sim::Pt100Probe::Fault::Shorted, 0, 0x40}}) {
        power_on_sensors(0, {ConverterChip::Max31865, -1}, 30.0);
        sim::board().sensors().probe().set_fault(c.fault);
        pin_spi_converter(ports(), {0x80, 0xA0});
        run_for(60 * kMillisecond);
        Bytes r = pin_spi_converter(ports(), {0x01, 0xFF, 0xFF});
        EXPECT_EQ(c.code, static_cast<unsigned>((r[1] << 8 | r[2]) >> 1));
        EXPECT_EQ(1, r[2] & 1);
        EXPECT_EQ(c.status, pin_spi_converter(ports(), {0x07, 0xFF})[1]);
        // The probe is repaired; the status stays until cleared, then the next conversion is clean.
        sim::board().sensors().probe().set_fault(sim::Pt100Probe::Fault::None);
        pin_spi_converter(ports(), {0x80, 0x82});
        EXPECT_EQ(0, pin_spi_converter(ports(), {0x07, 0xFF})[1]);
        pin_spi_converter(ports(), {0x80, 0xA0});
        run_for(60 * kMillisecond);
        r = pin_spi_converter(ports(), {0x01, 0xFF, 0xFF});
        EXPECT_EQ(0, r[2] & 1);
    }
}

TEST(Max31865OnPortPins, WithoutBiasOrWhenStuckThereIsNoReading) {
    power_on_sensors(0, {ConverterChip::Max31865, -1}, 30.0);
    pin_spi_converter(ports(), {0x80, 0x20}); // one-shot without bias: nothing starts
    run_for(100 * kMillisecond);
    EXPECT_FALSE(ready_pin_low());
    sim::board().sensors().max31865().faults().never_ready = true;
    pin_spi_converter(ports(), {0x80, 0xA0});
    run_for(1000 * kMillisecond);
    EXPECT_FALSE(ready_pin_low());
}

// The firmware's ADS1248 reset and configuration, then one START pulse.
Bytes configure_ads1248(bool with_readback_check = true) {
    sim::IoPorts& p = ports();
    p.write(sim::kPinConverterStart, true);
    pin_spi_converter(p, {0x06});
    pin_spi_converter(p, {0x14});
    const std::uint8_t regs[5][2] = {{0x00, 0x35}, {0x02, 0x28}, {0x03, 0x22}, {0x0A, 0x06}, {0x0B, 0x7F}};
    for (const auto& r : regs) {
        pin_spi_converter(p, {static_cast<std::uint8_t>(0x40 + r[0]), 0x00, r[1]});
        run_for(20 * kMillisecond); // conversions run meanwhile (START high)
    }
    Bytes back;
    if (with_readback_check) {
        for (const auto& r : regs) {
            back.push_back(pin_spi_converter(p, {static_cast<std::uint8_t>(0x20 + r[0]), 0x00, 0xFF})[2]);
            run_for(20 * kMillisecond);
        }
    }
    p.write(sim::kPinConverterStart, false);
    run_for(300 * kMillisecond);
    return back;
}

std::uint32_t ads1248_single_conversion() {
    ports().write(sim::kPinConverterStart, true);
    ports().write(sim::kPinConverterStart, false);
    const sim::Nanos started = sim::clock().now();
    while (!ready_pin_low() && sim::clock().now() - started < 200 * kMillisecond) {
        run_for(kMillisecond / 10);
    }
    EXPECT_TRUE(ready_pin_low());
    EXPECT_NEAR(50.14, static_cast<double>(sim::clock().now() - started) / kMillisecond, 0.11);
    const Bytes r = pin_spi_converter(ports(), {0xFF, 0xFF, 0xFF});
    EXPECT_FALSE(ready_pin_low());
    return static_cast<std::uint32_t>(r[0] << 16 | r[1] << 8 | r[2]);
}

TEST(Ads1248OnPortPins, ConfigurationReadsBackAndAConversionGivesTableCounts) {
    power_on_sensors(0, {ConverterChip::Ads1248, -1}, 37.0);
    // Detection probe: not the MAX31865's fault-threshold pattern.
    const Bytes probe = pin_spi_converter(ports(), {0x03, 0x00, 0x00, 0x00});
    EXPECT_NE((Bytes{0xFF, 0x00}), (Bytes{probe[2], probe[3]}));
    // IDAC0 reads with the device id in its high nibble.
    EXPECT_EQ((Bytes{0x35, 0x28, 0x22, 0x96, 0x7F}), configure_ads1248());
    const std::uint32_t code = ads1248_single_conversion();
    EXPECT_NEAR(sim::pt100_resistance(39.4) * kCountsPerOhm, code, 1.0);
    // The next one follows the chamber.
    sim::board().chamber().reset(45.0);
    EXPECT_NEAR(sim::pt100_resistance(47.4) * kCountsPerOhm, ads1248_single_conversion(), 1.0);
}

TEST(Ads1248OnPortPins, ProbeFaultsReadAtFullScaleOrZero) {
    power_on_sensors(0, {ConverterChip::Ads1248, -1}, 20.0);
    configure_ads1248(false);
    sim::board().sensors().probe().set_fault(sim::Pt100Probe::Fault::Open);
    EXPECT_EQ(0x7FFFFFu, ads1248_single_conversion());
    sim::board().sensors().probe().set_fault(sim::Pt100Probe::Fault::Shorted);
    EXPECT_EQ(0u, ads1248_single_conversion());
}

TEST(Ads1248OnPortPins, InjectedReadbackFaultAndAbsentChip) {
    power_on_sensors(0, {ConverterChip::Ads1248, -1}, 20.0);
    sim::board().sensors().ads1248().faults().readback_xor = 0x01;
    EXPECT_EQ((Bytes{0x34, 0x29, 0x23, 0x97, 0x7E}), configure_ads1248());
    // No converter fitted: the data-in line reads its pull-up, data-ready never comes.
    power_on_sensors(0, {ConverterChip::None, -1}, 20.0);
    EXPECT_EQ((Bytes{0xFF, 0xFF, 0xFF, 0xFF}), pin_spi_converter(ports(), {0x03, 0x00, 0x00, 0x00}));
    ports().write(sim::kPinConverterStart, true);
    ports().write(sim::kPinConverterStart, false);
    run_for(500 * kMillisecond);
    EXPECT_FALSE(ready_pin_low());
}

TEST(LoopDacOnPortPins, SixteenBitFramesLatchedAtSelectRise) {
    power_on_sensors(0, {ConverterChip::Ads1248, -1}, 20.0);
    sim::CurrentLoopDac& dac = sim::board().sensors().loop_dac();
    tlq::test::pin_spi_dac(ports(), 655);
    EXPECT_EQ(655, dac.value());
    EXPECT_NEAR(4.0, dac.current_ma(), 0.01);
    tlq::test::pin_spi_dac(ports(), 3276);
    EXPECT_NEAR(20.0, dac.current_ma(), 0.01);
    tlq::test::pin_spi_dac(ports(), 1000, 12); // short frame: ignored
    EXPECT_EQ(3276, dac.value());
    EXPECT_EQ(1u, dac.bad_frames());
    tlq::test::pin_spi_dac(ports(), 0x1100); // beyond 12 bits: counted
    EXPECT_EQ(1u, dac.over_range_frames());
    EXPECT_EQ(3u, dac.history().size());
    // The converter's frames do not reach the 4-20 mA converter.
    pin_spi_converter(ports(), {0x12, 0x34});
    EXPECT_EQ(3u, dac.frames());
}

// I2C transactions as the firmware's simple-I2C driver runs them.
struct I2c {
    sim::I2cResult write(std::uint8_t address, const Bytes& data) {
        sim::Nanos d = 0;
        const auto r = sim::board().sensors().i2c().write(address, data.data(), data.size(), d);
        run_for(d);
        return r;
    }
    sim::I2cResult read(std::uint8_t address, Bytes& data) {
        sim::Nanos d = 0;
        const auto r = sim::board().sensors().i2c().read(address, data.data(), data.size(), d);
        run_for(d);
        return r;
    }
};

TEST(BridgeOnI2c, ConfiguresAndTransfersToEachSlave) {
    power_on_sensors(1, {ConverterChip::Max31865, -1}, 37.0);
    I2c bus;
    sim::Sc18is606& bridge = sim::board().sensors().bridge();
    EXPECT_EQ(0, bridge.spi_config());
    ASSERT_EQ(sim::I2cResult::Ok, bus.write(0x2C, {0xF0, 0x05}));
    EXPECT_EQ(0x05, bridge.spi_config());
    ASSERT_EQ(sim::I2cResult::Ok, bus.write(0x2C, {0x02, 0x03, 0x00, 0x00, 0x00}));
    Bytes reply(4);
    ASSERT_EQ(sim::I2cResult::Ok, bus.read(0x2C, reply));
    EXPECT_EQ((Bytes{0xFF, 0xFF, 0xFF, 0x00}), reply);
    // Bias and one-shot through the bridge, then the result.
    bus.write(0x2C, {0x02, 0x80, 0x80});
    bus.write(0x2C, {0x02, 0x80, 0xA0});
    run_for(60 * kMillisecond);
    EXPECT_TRUE(ready_pin_low());
    bus.write(0x2C, {0x02, 0x01, 0xFF, 0xFF});
    Bytes r(3);
    bus.read(0x2C, r);
    EXPECT_NEAR(sim::pt100_resistance(39.4) * kCountsPerOhm, ((r[1] << 8 | r[2]) >> 1) * 307.279, 160);
    // Mask 1 is the 4-20 mA converter, a mode 0 chip.
    bus.write(0x2C, {0xF0, 0x01});
    bus.write(0x2C, {0x01, 0x0C, 0xCC});
    EXPECT_EQ(0x0CCC, sim::board().sensors().loop_dac().value());
    EXPECT_EQ(1u, bridge.transfers_to(0));
}

// The bridge clocks in its configured mode and bit order; each chip takes the bits in its own
// mode. The 4-20 mA converter (mode 0, data taken at the rising edge) gets the frame whole in
// modes 0, 2 and 3, and shifted by one bit in mode 1, where the bridge puts each bit out on the
// rising edge (the converter takes the level before it: the bridge's idle data level first); LSB
// first reverses each byte. The MAX31865 (modes 1 and 3) answers its detection probe in its modes
// only: in mode 0 the bridge samples on the edge where the chip changes its output.
TEST(BridgeOnI2c, EachChipSeesTheTransferInItsOwnMode) {
    struct Case {
        std::uint8_t config;
        std::uint16_t dac_frame; // after an earlier transfer that left the data line high
        bool max31865_answers;
    };
    for (const Case c : {Case{0x00, 0x0ABC, false}, Case{0x05, 0x855E, true}, Case{0x09, 0x0ABC, false},
                         Case{0x0E, 0x0ABC, true}, Case{0x21, 0x503D, false}}) {
        SCOPED_TRACE(testing::Message() << "configuration 0x" << std::hex << int(c.config));
        power_on_sensors(1, {ConverterChip::Max31865, -1}, 37.0);
        I2c bus;
        ASSERT_EQ(sim::I2cResult::Ok, bus.write(0x2C, {0xF0, c.config}));
        bus.write(0x2C, {0x04, 0xFF}); // a select with nothing behind it: the data line ends high
        bus.write(0x2C, {0x01, 0x0A, 0xBC});
        EXPECT_EQ(c.dac_frame, sim::board().sensors().loop_dac().last_frame());
        bus.write(0x2C, {0x02, 0x03, 0x00, 0x00, 0x00});
        Bytes reply(4);
        bus.read(0x2C, reply);
        const bool answers = reply[1] == 0xFF && reply[2] == 0xFF && reply[3] == 0x00;
        EXPECT_EQ(c.max31865_answers, answers)
            << int(reply[1]) << " " << int(reply[2]) << " " << int(reply[3]);
    }
}

TEST(BridgeOnI2c, BufferLimitAndInjectedFaults) {
    power_on_sensors(1, {ConverterChip::Ads1248, -1}, 20.0);
    I2c bus;
    sim::Sc18is606& bridge = sim::board().sensors().bridge();
    Bytes big(1 + 1030, 0xFF);
    big[0] = 0x02;
    EXPECT_EQ(sim::I2cResult::DataNack, bus.write(0x2C, big)); // the buffer holds 1024
    bridge.faults().nack_writes = true;
    EXPECT_EQ(sim::I2cResult::AddressNack, bus.write(0x2C, {0x02, 0x03}));
    bridge.faults().nack_writes = false;
    bridge.faults().nack_reads = true;
    Bytes r(2);
    EXPECT_EQ(sim::I2cResult::AddressNack, bus.read(0x2C, r));
    bridge.faults().nack_reads = false;
    // A transfer that does not happen leaves the previous reply in the buffer.
    bus.write(0x2C, {0x02, 0x22, 0x00, 0xFF});
    bus.read(0x2C, r);
    const Bytes before = r;
    bridge.faults().skip_transfers = true;
    EXPECT_EQ(sim::I2cResult::Ok, bus.write(0x2C, {0x02, 0xFF, 0xFF}));
    bus.read(0x2C, r);
    EXPECT_EQ(before, r);
    sim::board().sensors().i2c().faults().fail_next = 2;
    EXPECT_EQ(sim::I2cResult::AddressNack, bus.write(0x2C, {0xF0, 0x05}));
    EXPECT_EQ(sim::I2cResult::AddressNack, bus.read(0x2C, r));
    EXPECT_EQ(sim::I2cResult::Ok, bus.write(0x2C, {0xF0, 0x05}));
}

TEST(BridgeOnI2c, TransactionTimeAtOneHundredKilohertz) {
    power_on_sensors(1, {ConverterChip::Ads1248, -1}, 20.0);
    sim::Nanos d = 0;
    const std::uint8_t data[5] = {0x02, 0xFF, 0xFF, 0xFF, 0xFF};
    sim::board().sensors().i2c().write(0x2C, data, 5, d);
    // 6 bytes of 9 clocks, START and STOP, plus 4 SPI bytes at 1843 kHz.
    EXPECT_EQ(560 * sim::kMicrosecond + 4 * 8 * sim::kSecond / 1'843'000, d);
}

TEST(Lm73OnI2c, AddressesResolutionAndSignedReadings) {
    power_on_sensors(1, {ConverterChip::None, 0x4E}, -1.0);
    I2c bus;
    for (std::uint8_t a : {0x48, 0x49, 0x4A, 0x4C, 0x4D}) {
        EXPECT_EQ(sim::I2cResult::AddressNack, bus.write(a, {0x01, 0x48})) << int(a);
    }
    ASSERT_EQ(sim::I2cResult::Ok, bus.write(0x4E, {0x01, 0x48}));
    ASSERT_EQ(sim::I2cResult::Ok, bus.write(0x4E, {0x04, 0x40})); // 13 bits, 0.0625 degree
    ASSERT_EQ(sim::I2cResult::Ok, bus.write(0x4E, {0x00}));
    run_for(100 * kMillisecond);
    Bytes r(2);
    ASSERT_EQ(sim::I2cResult::Ok, bus.read(0x4E, r));
    EXPECT_EQ((Bytes{0xFF, 0x80}), r); // -1.0 degree
    struct Case {
        double celsius;
        std::int16_t raw;
    };
    for (const Case c : {Case{37.0, 37 * 128}, Case{36.97, 37 * 128}, Case{36.9, 4720}, Case{-10.03, -1280},
                         Case{200, 150 * 128}}) {
        sim::board().chamber().reset(c.celsius);
        bus.read(0x4E, r);
        EXPECT_EQ(c.raw, static_cast<std::int16_t>(r[0] << 8 | r[1])) << c.celsius;
    }
    sim::board().sensors().lm73().faults().fail_reads = true;
    EXPECT_EQ(sim::I2cResult::AddressNack, bus.read(0x4E, r));
}

TEST(Lm73OnI2c, FirstConversionAfterPowerOnAndFrozenValue) {
    power_on_sensors(1, {ConverterChip::None, 0x48}, 30.0);
    I2c bus;
    Bytes r(2);
    bus.read(0x48, r);
    EXPECT_EQ((Bytes{0, 0}), r); // before the first conversion (14 ms at 11 bits)
    run_for(20 * kMillisecond);
    bus.read(0x48, r);
    EXPECT_EQ(30 * 128, r[0] << 8 | r[1]);
    sim::board().sensors().lm73().faults().frozen = true;
    sim::board().chamber().reset(40.0);
    bus.read(0x48, r);
    EXPECT_EQ(30 * 128, r[0] << 8 | r[1]);
}

TEST(SensorChain, PortBusOnlyOffVersionOne) {
    // Version 1 has no port-pin bus: the pins move nothing (P406 is the door contact there).
    power_on_sensors(1, {ConverterChip::Max31865, 0x48}, 20.0);
    ports().set_input(sim::kPinSerialIn, true);
    EXPECT_EQ((Bytes{0xFF, 0xFF, 0xFF, 0xFF}), pin_spi_converter(ports(), {0x03, 0x00, 0x00, 0x00}));
    // Other versions have an empty sensor I2C bus.
    power_on_sensors(3, {ConverterChip::Max31865, 0x48}, 20.0);
    I2c bus;
    EXPECT_EQ(sim::I2cResult::AddressNack, bus.write(0x48, {0x01, 0x48}));
    EXPECT_EQ(sim::I2cResult::AddressNack, bus.write(0x2C, {0xF0, 0x05}));
    EXPECT_EQ((Bytes{0xFF, 0xFF, 0xFF, 0x00}), pin_spi_converter(ports(), {0x03, 0x00, 0x00, 0x00}));
}

} // namespace
