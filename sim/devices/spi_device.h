// A chip on a serial peripheral (SPI) bus, seen byte by byte. Whoever drives the bus (the
// controller's port pins or the I2C-to-SPI bridge) selects the chip, then for each byte asks
// what the chip puts on its data output and hands it the byte received, then deselects it.
#pragma once

#include <cstdint>

namespace sim {

class SpiDevice {
  public:
    virtual ~SpiDevice() = default;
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
