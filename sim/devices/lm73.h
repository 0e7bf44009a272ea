// LM73 digital temperature sensor on I2C (addresses 0x48-0x4A, 0x4C-0x4E by its address pin).
//
// Pointer register (the first byte of every write), then the register's bytes:
//   0x00 temperature, 16-bit two's complement, 1/128 degree per count, left-justified: the
//        resolution (control bits 6..5: 11 to 14 bits, 0.25 to 0.03125 degrees) decides how many
//        low bits are 0; conversions take 14, 28, 56 or 112 ms
//   0x01 configuration (bit 7 power-down), 0x02/0x03 alert limits, 0x04 control/status,
//   0x07 identification 0x0190
// Reads return the register at the pointer, most significant byte first. The temperature is
// the sensed temperature plus the sensor's noise (0.016 degree root mean square by default, half a
// step at 14 bits) rounded to the resolution, limited to the sensor's range (-40 to 150
// degrees); it reads 0 until the first conversion after power-on has ended.
#pragma once

#include <cstdint>

#include "sim/core/virtual_clock.h"
#include "sim/devices/gaussian_noise.h"
#include "sim/devices/i2c_bus.h"

namespace sim {

class Lm73 : public I2cDevice {
  public:
    struct Faults {
        bool fail_reads = false; // NACKs every read
        bool frozen = false;     // the temperature register stops updating
        int forced_raw = -1;     // >= 0: the temperature register reads this 16-bit value
    };
    Faults& faults() { return faults_; }
    // Noise of a reading in degrees, root mean square (0: none).
    void set_noise(double rms_c) { noise_c_ = rms_c; }
    static constexpr double kDefaultNoiseC = 0.016;

    using Source = double (*)(void* context);
    void power_on(std::uint8_t address, Source source, void* context);

    std::uint8_t address() const override { return address_; }
    bool ack_address(bool reading) override { return !(reading && faults_.fail_reads); }
    std::size_t write(const std::uint8_t* data, std::size_t size) override;
    void read(std::uint8_t* data, std::size_t size) override;

    std::uint8_t pointer() const { return pointer_; }
    std::uint8_t config() const { return config_; }
    std::uint8_t control() const { return control_; }
    // Raw temperature register for a temperature at the current resolution.
    std::int16_t raw_for(double celsius) const;

  private:
    std::uint16_t temperature_register();
    Nanos conversion_time() const;

    Faults faults_;
    double noise_c_ = kDefaultNoiseC;
    GaussianNoise noise_{0x173ull};
    std::uint8_t address_ = 0x48;
    Source source_ = nullptr;
    void* context_ = nullptr;
    std::uint8_t pointer_ = 0;
    std::uint8_t config_ = 0x40;
    std::uint8_t control_ = 0x08;
    std::uint16_t limit_high_ = 0x7FE0;
    std::uint16_t limit_low_ = 0x8000;
    std::uint16_t last_raw_ = 0;
    bool have_reading_ = false;
    Nanos powered_at_ = 0;
};

} // namespace sim
