// A two-wire (I2C) bus with its devices. The controller's simple-I2C master runs transactions on it:
// a write or a read of a number of bytes to one 7-bit address, each ending with a STOP. A device
// acknowledges its address and the bytes written; nothing answering an address is a NACK.
//
// Timing: each byte (the address byte included) takes nine clock periods; a device may stretch
// the clock (the I2C-to-SPI bridge does while its SPI transfer runs).
#pragma once

#include <cstdint>
#include <vector>

#include "sim/core/virtual_clock.h"

namespace sim {

class I2cDevice {
  public:
    virtual ~I2cDevice() = default;
    virtual std::uint8_t address() const = 0;
    // Whether the device acknowledges its address for a write (or a read) now.
    virtual bool ack_address(bool reading) {
        (void)reading;
        return true;
    }
    // A write transaction addressed to this device, ended by STOP. Returns how many data bytes
    // were acknowledged (the master stops at the first NACK); the address itself was acknowledged.
    virtual std::size_t write(const std::uint8_t* data, std::size_t size) = 0;
    // A read transaction.
    virtual void read(std::uint8_t* data, std::size_t size) = 0;
    // Extra time the device held the clock low during its last transaction.
    virtual Nanos stretch() const { return 0; }
};

enum class I2cResult : std::uint8_t { Ok, AddressNack, DataNack };

class I2cBus {
  public:
    struct Faults {
        // Every transaction to this address is NACKed (a device that stopped answering); -1 none.
        int nack_address = -1;
        // The next n transactions fail with a NACK of the address, whatever the address.
        unsigned fail_next = 0;
    };
    Faults& faults() { return faults_; }

    void attach(I2cDevice* device);
    void detach_all() { devices_.clear(); }

    // Runs a transaction; the time it takes on the bus is returned in `duration`.
    I2cResult write(std::uint8_t address, const std::uint8_t* data, std::size_t size, Nanos& duration);
    I2cResult read(std::uint8_t address, std::uint8_t* data, std::size_t size, Nanos& duration);

    void set_clock_hz(std::uint32_t hz) { clock_hz_ = hz != 0 ? hz : 100'000; }
    std::uint64_t transactions() const { return transactions_; }
    std::uint64_t nacks() const { return nacks_; }

    // Volatile state to power-on values (devices stay attached, faults stay set).
    void power_on();

  private:
    I2cDevice* find(std::uint8_t address);
    bool refuse(std::uint8_t address, bool reading);
    Nanos bytes_time(std::size_t bytes) const;

    std::vector<I2cDevice*> devices_;
    Faults faults_;
    std::uint32_t clock_hz_ = 100'000;
    std::uint64_t transactions_ = 0;
    std::uint64_t nacks_ = 0;
};

} // namespace sim
