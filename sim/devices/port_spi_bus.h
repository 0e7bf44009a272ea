// The serial bus the controller drives on port pins (bit-banged SPI) on boards other than
// hardware version 1: shared clock P702 (idle low) and data out P700, data in P406, and one
// chip-select line per chip, active low: P404 for the temperature converter, P512 for the 4-20 mA
// output converter.
//
// The two chips take data on different clock edges, as the firmware drives them:
// - the converter (SPI mode 1): it puts its next output bit on P406 at each rising clock edge and
//   takes the data-out bit at the falling edge;
// - the 4-20 mA converter (SPI mode 0): it takes the data-out bit at the rising edge and drives no
//   output.
// The bus follows the levels the controller writes (whatever the pin direction) and reacts to
// their changes only, never to time, so it costs nothing while idle. With no chip
// selected (or none fitted) P406 reads its pull-up level, high.
#pragma once

#include <cstdint>

#include "sim/devices/io_ports.h"
#include "sim/devices/spi_device.h"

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

    std::uint64_t converter_bytes() const { return converter_.bytes; }
    std::uint64_t dac_bytes() const { return dac_.bytes; }

  private:
    struct Slot {
        SpiDevice* device = nullptr;
        bool selected = false;
        unsigned bit = 0;        // bits of the current byte so far
        std::uint8_t in = 0;     // byte being received
        std::uint8_t out = 0xFF; // byte being sent
        std::uint64_t bytes = 0;
    };

    static void on_pin(void* self, std::uint16_t pin, bool level);
    void pin_changed(std::uint16_t pin, bool level);
    void select(Slot& slot, bool selected);
    void finish_bit(Slot& slot);
    void drive_miso();

    IoPorts* ports_ = nullptr;
    bool mosi_ = false; // level the controller drives on P700
    Slot converter_;
    Slot dac_;
};

} // namespace sim
