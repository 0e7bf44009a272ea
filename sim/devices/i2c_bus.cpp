/*
 * Routes each transaction to the first attached device whose address matches. First, refuse counts
 * the transaction and applies the injected faults. The time returned is bytes_time plus the
 * device's clock stretch. nacks_ counts address refusals and data NACKs together, and power_on
 * zeroes both counters.
 */
#include "sim/devices/i2c_bus.h"

namespace sim {

void I2cBus::attach(I2cDevice* device) {
    devices_.push_back(device);
}

I2cDevice* I2cBus::find(std::uint8_t address) {
    for (I2cDevice* d : devices_) {
        if (d->address() == address) {
            return d;
        }
    }
    return nullptr;
}

bool I2cBus::refuse(std::uint8_t address, bool reading) {
    ++transactions_;
    // An armed fail_next refuses before any device lookup and uses one count per transaction.
    if (faults_.fail_next > 0) {
        --faults_.fail_next;
        ++nacks_;
        return true;
    }
    I2cDevice* device = find(address);
    if (faults_.nack_address == address || device == nullptr || !device->ack_address(reading)) {
        ++nacks_;
        return true;
    }
    return false;
}

// START, the bytes with their acknowledge bits, STOP.
Nanos I2cBus::bytes_time(std::size_t bytes) const {
    // Nine clocks per byte plus two for START and STOP. At 100 kHz, a write of address plus two
    // bytes takes (3*9+2)*10 µs = 290 µs.
    return (static_cast<Nanos>(bytes) * 9 + 2) * kSecond / clock_hz_;
}

I2cResult I2cBus::write(std::uint8_t address, const std::uint8_t* data, std::size_t size, Nanos& duration) {
    if (refuse(address, false)) {
        duration = bytes_time(1);
        return I2cResult::AddressNack;
    }
    I2cDevice* device = find(address);
    const std::size_t acked = device->write(data, size);
    // The NACKed byte is still clocked out, so it is timed. Of 4 bytes with 2 acknowledged, 3 data
    // bytes are counted.
    const std::size_t sent = acked < size ? acked + 1 : size;
    duration = bytes_time(1 + sent) + device->stretch();
    if (acked < size) {
        ++nacks_;
        return I2cResult::DataNack;
    }
    return I2cResult::Ok;
}

I2cResult I2cBus::read(std::uint8_t address, std::uint8_t* data, std::size_t size, Nanos& duration) {
    if (refuse(address, true)) {
        duration = bytes_time(1);
        return I2cResult::AddressNack;
    }
    I2cDevice* device = find(address);
    // A read past the address is always acknowledged, and every requested byte is timed.
    device->read(data, size);
    duration = bytes_time(1 + size) + device->stretch();
    return I2cResult::Ok;
}

void I2cBus::power_on() {
    transactions_ = 0;
    nacks_ = 0;
}

} // namespace sim
