// One chip's end of an SPI bus at the level of the wires: its select, the clock edges and the data
// lines, turned into the chip's byte calls according to its SpiSlaveMode.
//
// On every clock edge the chip first takes the data-in level as it stood before the edge (when the
// edge is its sampling edge), then puts out its next bit (when it is its output edge): a master
// that changes its data on the same edge is seen with the old level, as hold times make it on a
// real bus. A CPHA 0 chip puts its first bit out when it is selected and asks for its next byte at
// the end of each byte.
#pragma once

#include <cstdint>

#include "sim/devices/spi_device.h"

namespace sim {

class SpiSlaveWire {
  public:
    void attach(SpiDevice* device);
    SpiDevice* device() const { return device_; }
    bool selected() const { return selected_; }

    // Chip select asserted with the clock at `clock_level` / released.
    void select(bool clock_level);
    void deselect();
    // A clock edge to `level`, in two halves: what the chip takes (`mosi` is the data-in level
    // before the edge), then what it puts out. A bus calls sample for every chip before launch.
    void sample(bool level, bool mosi);
    void launch(bool level);
    // The chip's data output: true (pull-up) while it drives nothing.
    bool miso() const { return miso_; }
    std::uint64_t bytes() const { return bytes_; }

  private:
    bool leading(bool level) const { return level != idle_; }
    bool out_bit() const;

    SpiDevice* device_ = nullptr;
    SpiSlaveMode mode_;
    bool selected_ = false;
    bool idle_ = false; // idle clock level in this frame
    unsigned bit_ = 0;  // bits of the current byte taken so far
    std::uint8_t in_ = 0;
    std::uint8_t out_ = 0xFF;
    unsigned out_bit_ = 0; // bit of out_ on the output
    bool miso_ = true;
    std::uint64_t bytes_ = 0;
};

// Bit `index` (0 = first on the wire) of `byte` in the given order.
inline bool spi_wire_bit(std::uint8_t byte, unsigned index, bool lsb_first) {
    return ((byte >> (lsb_first ? index : 7 - index)) & 1) != 0;
}

} // namespace sim
