// The 4-20 mA output converter: a 12-bit converter driving the current loop, written with 16-bit
// frames (most significant bit first) on an SPI bus in mode 0 (clock idle low, data taken at the
// rising edge), the value taken when its select rises.
// Full scale 4095 is 25 mA, so 655 counts give 4.0 mA and 3276 give 20.0 mA. A frame above 4095
// does not fit the converter: it is counted, and the converter keeps the low 12 bits. A frame of
// another length than 16 bits is counted and ignored.
#pragma once

#include <cstdint>
#include <deque>

#include "sim/core/virtual_clock.h"
#include "sim/devices/spi_device.h"

namespace sim {

class CurrentLoopDac : public SpiDevice {
  public:
    static constexpr double kFullScaleMa = 25.0;
    static constexpr std::size_t kHistory = 4096;

    struct Write {
        Nanos time;
        std::uint16_t frame;
    };

    void power_on();

    SpiSlaveMode spi_mode() const override { return SpiSlaveMode{SpiPolarity::IdleLow, false, false}; }
    void select() override;
    void shift_in(std::uint8_t byte) override;
    void deselect(unsigned partial_bits) override;

    bool written() const { return frames_ > 0; }
    std::uint16_t last_frame() const { return last_frame_; }
    std::uint16_t value() const { return static_cast<std::uint16_t>(last_frame_ & 0x0FFF); }
    double current_ma() const { return value() * kFullScaleMa / 4095.0; }
    std::uint64_t frames() const { return frames_; }
    std::uint64_t over_range_frames() const { return over_range_; }
    std::uint64_t bad_frames() const { return bad_frames_; }
    // The latest writes, oldest first (at most kHistory).
    const std::deque<Write>& history() const { return history_; }

  private:
    std::uint32_t shift_ = 0;
    unsigned bytes_ = 0;
    std::uint16_t last_frame_ = 0;
    std::uint64_t frames_ = 0;
    std::uint64_t over_range_ = 0;
    std::uint64_t bad_frames_ = 0;
    std::deque<Write> history_;
};

} // namespace sim
