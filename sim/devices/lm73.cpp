/*
 * Simulates the LM73's registers behind I2C. write() moves the pointer and stores the writable
 * registers, and read() returns the register at the pointer. A temperature read samples the source
 * through temperature_register(), which applies the faults, the first-conversion delay and the
 * current resolution. power_on() sets the address, the source and the clock time that the delay
 * counts from.
 */
#include "sim/devices/lm73.h"

#include <cmath>

namespace sim {

void Lm73::power_on(std::uint8_t address, Source source, void* context) {
    address_ = address;
    noise_.reseed(0x173ull);
    source_ = source;
    context_ = context;
    pointer_ = 0;
    config_ = 0x40;
    control_ = 0x08; // 11-bit resolution
    limit_high_ = 0x7FE0;
    limit_low_ = 0x8000;
    last_raw_ = 0;
    have_reading_ = false;
    powered_at_ = clock().now();
}

Nanos Lm73::conversion_time() const {
    static constexpr Nanos kTimes[4] = {14 * kMillisecond, 28 * kMillisecond, 56 * kMillisecond,
                                        112 * kMillisecond};
    // Resolution bits 6..5 pick the time; the power-on control value 0x08 has them at 0, so 14 ms.
    return kTimes[(control_ >> 5) & 3];
}

std::int16_t Lm73::raw_for(double celsius) const {
    // At 11 bits (step 32), 25.1 degrees gives floor(25.1 x 128 / 32 + 0.5) = 100 steps, which is
    // 3200 counts, 0x0C80, reading 25.0.
    const int step = 32 >> ((control_ >> 5) & 3); // counts of 1/128 degree: 0.25 to 0.03125 degree
    const double limited = celsius < -40.0 ? -40.0 : celsius > 150.0 ? 150.0 : celsius;
    const double steps = std::floor(limited * 128.0 / step + 0.5);
    return static_cast<std::int16_t>(static_cast<int>(steps) * step);
}

std::uint16_t Lm73::temperature_register() {
    if (faults_.forced_raw >= 0) {
        return static_cast<std::uint16_t>(faults_.forced_raw);
    }
    // Nothing is cached before the first conversion ends, and the delay uses the resolution in
    // force at each read.
    if (clock().now() < powered_at_ + conversion_time()) {
        return 0;
    }
    const bool powered_down = (config_ & 0x80) != 0;
    // A frozen or powered-down sensor repeats the cached reading, but it still takes one reading
    // if none exists yet.
    if ((!faults_.frozen && !powered_down) || !have_reading_) {
        const double t = source_ != nullptr ? source_(context_) : 25.0;
        const double noise = noise_c_ > 0 ? noise_c_ * noise_.next() : 0.0;
        last_raw_ = static_cast<std::uint16_t>(raw_for(t + noise));
        have_reading_ = true;
    }
    return last_raw_;
}

std::size_t Lm73::write(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    pointer_ = data[0] & 0x07;
    const std::uint8_t* value = data + 1;
    const std::size_t n = size - 1;
    switch (pointer_) {
    case 0x01:
        if (n >= 1) {
            // Bits 6, 1 and 0 are not taken from the write, and bit 6 is set again.
            config_ = static_cast<std::uint8_t>((value[0] & 0xBC) | 0x40);
        }
        break;
    case 0x02:
    case 0x03:
        if (n >= 2) {
            // The five low bits are dropped: 0x1234 is stored as 0x1220.
            const std::uint16_t v = static_cast<std::uint16_t>((value[0] << 8 | value[1]) & 0xFFE0);
            (pointer_ == 0x02 ? limit_high_ : limit_low_) = v;
        }
        break;
    case 0x04:
        if (n >= 1) {
            // Bits 7..5 come from the write, the low four bits keep their value and bit 4 becomes
            // 0.
            control_ = static_cast<std::uint8_t>((value[0] & 0xE0) | (control_ & 0x0F));
        }
        break;
    default:
        break; // read-only registers: the bytes are acknowledged and ignored
    }
    return size;
}

void Lm73::read(std::uint8_t* data, std::size_t size) {
    // One-byte registers send 0xFF as their second byte; an unknown pointer sends 0xFF twice.
    std::uint8_t bytes[2] = {0xFF, 0xFF};
    switch (pointer_) {
    case 0x00: {
        const std::uint16_t t = temperature_register();
        bytes[0] = static_cast<std::uint8_t>(t >> 8);
        bytes[1] = static_cast<std::uint8_t>(t);
        break;
    }
    case 0x01:
        bytes[0] = config_;
        break;
    case 0x02:
    case 0x03: {
        const std::uint16_t v = pointer_ == 0x02 ? limit_high_ : limit_low_;
        bytes[0] = static_cast<std::uint8_t>(v >> 8);
        bytes[1] = static_cast<std::uint8_t>(v);
        break;
    }
    case 0x04:
        bytes[0] = control_;
        break;
    case 0x07:
        bytes[0] = 0x01;
        bytes[1] = 0x90;
        break;
    default:
        break;
    }
    for (std::size_t i = 0; i < size; ++i) {
        data[i] = i < 2 ? bytes[i] : 0xFF;
    }
}

} // namespace sim
