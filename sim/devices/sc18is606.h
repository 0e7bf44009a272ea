// SC18IS606 I2C-to-SPI bridge (I2C address 0x2C on this board). Its SPI side has three
// slave-select outputs; on this board SS0 (mask 1) selects the 4-20 mA output converter and SS1
// (mask 2) the temperature converter.
//
// An I2C write whose first byte (the function id) is 0x01-0x07 is an SPI transfer: the following
// data bytes (at most 1024, the bridge's buffer; more are not acknowledged) are sent to the
// slaves whose select bits are set, with the selects held for the whole transfer, once the STOP
// arrives. The bytes received on the SPI side replace the buffer, which an I2C read then returns.
// The bridge stretches the clock while its SPI transfer runs. Function 0xF0 configures the SPI
// side (bit 5 LSB first, bits 3..2 clock polarity and phase, bits 1..0 the clock rate 1843, 461,
// 115 or 58 kHz); other functions are acknowledged and do nothing here. The power-on
// configuration is 0x00: mode 0, MSB first, 1843 kHz. Chips see the bytes as sent whatever the
// mode (the chips on this board accept both clock phases).
#pragma once

#include <cstdint>

#include "sim/devices/i2c_bus.h"
#include "sim/devices/spi_device.h"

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
            slaves_[index] = device;
        }
    }

    std::uint8_t address() const override { return kAddress; }
    bool ack_address(bool reading) override { return !(reading ? faults_.nack_reads : faults_.nack_writes); }
    std::size_t write(const std::uint8_t* data, std::size_t size) override;
    void read(std::uint8_t* data, std::size_t size) override;
    Nanos stretch() const override { return stretch_; }

    std::uint8_t spi_config() const { return config_; }
    std::uint32_t spi_clock_hz() const;
    std::uint64_t transfers() const { return transfers_; }
    std::uint64_t transfers_to(unsigned index) const { return index < 3 ? transfers_to_[index] : 0; }

  private:
    Faults faults_;
    SpiDevice* slaves_[3] = {};
    std::uint8_t buffer_[kBufferSize] = {};
    std::uint8_t config_ = 0;
    Nanos stretch_ = 0;
    std::uint64_t transfers_ = 0;
    std::uint64_t transfers_to_[3] = {};
};

} // namespace sim
