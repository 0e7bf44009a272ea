// The serial bus the controller drives on port pins (bit-banged SPI) on boards other than
// hardware version 1: shared clock P702 (idle low) and data out P700, data in P406, and one
// chip-select line per chip, active low: P404 for the temperature converter, P512 for the 4-20 mA
// output converter.
//
// Each chip sees the clock in its own SPI mode (SpiSlaveWire): the converter is a mode 1 chip
// (it puts its next bit out at each rising edge and takes the data-out bit at the falling edge),
// the 4-20 mA converter a mode 0 chip (it takes the data-out bit at the rising edge and drives no
// output). The bus follows the levels the controller writes (whatever the pin direction) and
// reacts to their changes only, never to time, so it costs nothing while idle. With no chip
// selected (or none fitted) P406 reads its pull-up level, high.
#pragma once

#include <cstdint>

#include "sim/devices/io_ports.h"
#include "sim/devices/spi_device.h"
#include "sim/devices/spi_wire.h"

namespace sim {

constexpr std::uint16_t kPinConverterSelect = pin_id(4, 4); // P404
constexpr std::uint16_t kPinConverterReady = pin_id(4, 5);  // P405, low = conversion complete
constexpr std::uint16_t kPinSerialIn = pin_id(4, 6);        // P406
constexpr std::uint16_t kPinConverterStart = pin_id(5, 11); // P511
constexpr std::uint16_t kPinLoopDacSelect = pin_id(5, 12);  // P512
constexpr std::uint16_t kPinSerialOut = pin_id(7, 0);       // P700
constexpr std::uint16_t kPinSerialClock = pin_id(7, 2);     // P702

class PortSpiBus {
  public:
    // Connects to the pins of `ports`; either chip may be absent (nullptr).
    void attach(IoPorts& ports, SpiDevice* converter, SpiDevice* loop_dac);
    void detach();

    std::uint64_t converter_bytes() const { return converter_.bytes(); }
    std::uint64_t dac_bytes() const { return dac_.bytes(); }

  private:
    static void on_pin(void* self, std::uint16_t pin, bool level);
    void pin_changed(std::uint16_t pin, bool level);
    void drive_miso();

    IoPorts* ports_ = nullptr;
    bool mosi_ = false;  // level the controller drives on P700
    bool clock_ = false; // level the controller drives on P702
    SpiSlaveWire converter_;
    SpiSlaveWire dac_;
};

} // namespace sim
