// The chamber-measurement chips of the board and how they are wired, by hardware version:
//
// - version 1: the sensor I2C bus (serial channel 4) carries the LM73 and the SC18IS606 bridge;
//   behind the bridge, SS1 is the temperature converter and SS0 the 4-20 mA output converter;
// - every other version: the converter and the 4-20 mA converter sit on the port-pin serial bus
//   (P404/P512 selects, P702 clock, P700 out, P406 in) and the sensor I2C bus is empty.
// On both, the converter's data-ready output is P405 and its START input P511.
//
// Which chips are fitted is part of the board: a converter (MAX31865, ADS1248 or none) and an
// LM73 at one of its addresses (or none). The PT100 and the LM73 sense the chamber's sensor node.
#pragma once

#include <cstdint>

#include "sim/chamber/chamber.h"
#include "sim/devices/ads1248.h"
#include "sim/devices/current_loop_dac.h"
#include "sim/devices/i2c_bus.h"
#include "sim/devices/io_ports.h"
#include "sim/devices/lm73.h"
#include "sim/devices/max31865.h"
#include "sim/devices/port_spi_bus.h"
#include "sim/devices/pt100_probe.h"
#include "sim/devices/sc18is606.h"

namespace sim {

enum class ConverterChip : std::uint8_t { None, Max31865, Ads1248 };

struct SensorFit {
    ConverterChip converter = ConverterChip::Ads1248;
    // 7-bit address of the LM73, or -1 when none is fitted (it is used on version 1 boards only).
    int lm73_address = 0x48;
};

const char* converter_name(ConverterChip chip);

class SensorChain {
  public:
    SensorFit& fit() { return fit_; }

    I2cBus& i2c() { return i2c_; }
    PortSpiBus& port_bus() { return port_bus_; }
    Sc18is606& bridge() { return bridge_; }
    Max31865& max31865() { return max31865_; }
    Ads1248& ads1248() { return ads1248_; }
    Lm73& lm73() { return lm73_; }
    CurrentLoopDac& loop_dac() { return loop_dac_; }
    Pt100Probe& probe() { return probe_; }

    // Resets every chip and wires the fitted ones for `hardware_version`, sensing `chamber`.
    void power_on(unsigned hardware_version, IoPorts& ports, Chamber& chamber);

    // The chips' own noise: as the parts give it (the default), or none (for tests that compare
    // exact codes).
    void set_chip_noise(bool on);

    // Takes the fitted converter off its bus while running (unplugged: its lines float high) or
    // plugs it back in (it starts from its power-on state).
    void set_converter_connected(bool connected);
    bool converter_connected() const { return converter_connected_; }

  private:
    SpiDevice* connect_converter(bool connected);

    SensorFit fit_;
    I2cBus i2c_;
    PortSpiBus port_bus_;
    Sc18is606 bridge_;
    Max31865 max31865_;
    Ads1248 ads1248_;
    Lm73 lm73_;
    CurrentLoopDac loop_dac_;
    Pt100Probe probe_;
    IoPorts* ports_ = nullptr;
    unsigned hardware_version_ = 0;
    bool converter_connected_ = true;
};

} // namespace sim
