// SC18IS606 I2C-to-SPI bridge (I2C address 0x2C on this board). Its SPI side has three
// slave-select outputs; on this board SS0 (mask 1) selects the 4-20 mA output converter and SS1
// (mask 2) the temperature converter.
//
// An I2C write whose first byte (the function id) is 0x01-0x07 is an SPI transfer: the following
// data bytes (at most 1024, the bridge's buffer; more are not acknowledged) are sent to the
// slaves whose select bits are set, with the selects held for the whole transfer, once the STOP
// arrives. The bytes received on the SPI side replace the buffer, which an I2C read then returns.
// The bridge stretches the clock while its SPI transfer runs. Function 0xF0 configures the SPI
// side for every select alike: bit 5 LSB first, bits 3..2 the SPI mode (clock polarity, clock
// phase), bits 1..0 the clock rate 1843, 461, 115 or 58 kHz; other functions are acknowledged and
// do nothing here. The power-on configuration is 0x00: mode 0, MSB first, 1843 kHz.
//
// The transfer is clocked bit by bit in the configured mode and order, and every selected chip
// sees it in its own mode (SpiSlaveWire): a chip of another mode takes its bits on the wrong edge
// and gets a shifted frame, as on the board. The bridge's data output idles at its last bit.
#pragma once

#include <cstdint>

#include "sim/devices/i2c_bus.h"
#include "sim/devices/spi_device.h"
#include "sim/devices/spi_wire.h"

namespace sim {

class Sc18is606 : public I2cDevice {
  public:
    static constexpr std::uint8_t kAddress = 0x2C;
    static constexpr std::size_t kBufferSize = 1024;

    struct Faults {
        bool nack_writes = false;    // the address is not acknowledged on writes
        bool nack_reads = false;     // nor on reads
        bool skip_transfers = false; // writes are acknowledged, but no SPI transfer happens
        std::uint8_t read_xor = 0;   // XORed into every byte read back
    };
    Faults& faults() { return faults_; }

    void power_on();
    void set_slave(unsigned index, SpiDevice* device) {
        if (index < 3) {
            slaves_[index].attach(device);
        }
    }

    std::uint8_t address() const override { return kAddress; }
    bool ack_address(bool reading) override { return !(reading ? faults_.nack_reads : faults_.nack_writes); }
    std::size_t write(const std::uint8_t* data, std::size_t size) override;
    void read(std::uint8_t* data, std::size_t size) override;
    Nanos stretch() const override { return stretch_; }

    std::uint8_t spi_config() const { return config_; }
    unsigned spi_mode() const { return (config_ >> 2) & 3u; }
    bool lsb_first() const { return (config_ & 0x20) != 0; }
    std::uint32_t spi_clock_hz() const;
    std::uint64_t transfers() const { return transfers_; }
    std::uint64_t transfers_to(unsigned index) const { return index < 3 ? transfers_to_[index] : 0; }

  private:
    void clock_edge(bool level, bool master_samples, bool master_launches, std::uint8_t next_bit);
    void transfer(std::uint8_t selects, const std::uint8_t* data, std::size_t n);

    Faults faults_;
    SpiSlaveWire slaves_[3];
    bool mosi_ = false;     // the bridge's data output
    bool miso_seen_ = true; // data input level the bridge took at its last sampling edge
    std::uint8_t buffer_[kBufferSize] = {};
    std::uint8_t config_ = 0;
    Nanos stretch_ = 0;
    std::uint64_t transfers_ = 0;
    std::uint64_t transfers_to_[3] = {};
};

} // namespace sim
