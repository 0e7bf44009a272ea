// A chip on a serial peripheral (SPI) bus, seen byte by byte. Whoever drives the bus (the
// controller's port pins or the I2C-to-SPI bridge) selects the chip, then for each byte asks
// what the chip puts on its data output and hands it the byte received, then deselects it.
//
// Each chip also tells which clock it understands (SpiSlaveMode): the clock's idle level, the
// edge on which it takes data (CPHA 0: the first edge after idle; CPHA 1: the second) and its bit
// order. SpiSlaveWire (spi_wire.h) turns clock edges into these byte calls as the chip would: a
// bus master clocking in another mode makes the chip miss or shift bits, as on a real board.
#pragma once

#include <cstdint>

namespace sim {

enum class SpiPolarity : std::uint8_t {
    IdleLow,
    IdleHigh,
    FromSelect, // the clock level when the chip is selected is its idle level (modes 0/2 or 1/3)
};

struct SpiSlaveMode {
    SpiPolarity polarity = SpiPolarity::IdleLow;
    bool cpha = false; // takes data on the second clock edge of each bit, puts it out on the first
    bool lsb_first = false;
};

class SpiDevice {
  public:
    virtual ~SpiDevice() = default;
    virtual SpiSlaveMode spi_mode() const { return SpiSlaveMode{}; }
    virtual void select() {}
    // The byte the chip shifts out in the coming byte slot (decided before it has seen the byte
    // it receives in that slot). A chip that does not drive its output returns 0xFF (pull-up).
    virtual std::uint8_t shift_out() { return 0xFF; }
    virtual void shift_in(std::uint8_t byte) = 0;
    // End of the frame; `partial_bits` is the number of clock pulses of an unfinished last byte.
    virtual void deselect(unsigned partial_bits) { (void)partial_bits; }
};

// One byte-level exchange with a selected chip.
inline std::uint8_t spi_exchange(SpiDevice& device, std::uint8_t mosi) {
    const std::uint8_t miso = device.shift_out();
    device.shift_in(mosi);
    return miso;
}

} // namespace sim
