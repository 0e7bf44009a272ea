// The two low-power timers AGT0 and AGT1: 16-bit down counters that reload from their reload
// value at underflow. AGT0 counts the peripheral clock or the sub-clock; AGT1 can count AGT0's
// underflows. Counts are computed from time (the sub-clock's cycle count or the virtual clock),
// not ticked.
#pragma once

#include <cstdint>

#include "sim/devices/rtc.h"

namespace sim {

class AgtTimers {
  public:
    static constexpr std::uint32_t kAGT = 0x00;
    static constexpr std::uint32_t kAGTCR = 0x08;
    static constexpr std::uint32_t kAGTMR1 = 0x09;
    static constexpr std::uint32_t kAGTMR2 = 0x0A;

    explicit AgtTimers(RealTimeClock& subclock) : subclock_(subclock) {}

    std::uint32_t read(int unit, std::uint32_t offset, unsigned bytes, std::uint32_t stored);
    std::uint32_t write(int unit, std::uint32_t offset, unsigned bytes, std::uint32_t value);

    void set_pclkb_hz(std::uint64_t hz) { pclkb_hz_ = hz; }
    std::uint16_t counter(int unit) const { return count(unit); }
    bool running(int unit) const { return units_[unit].running; }
    std::uint64_t underflows(int unit) const;

    void power_on();

  private:
    struct Unit {
        bool running = false;
        std::uint16_t reload = 0xFFFF;
        std::uint16_t counter_a = 0xFFFF;
        std::uint64_t source_a = 0;
        std::uint64_t underflows_a = 0;
        std::uint8_t mr1 = 0;
        std::uint8_t mr2 = 0;
    };

    std::uint64_t source(int unit) const;
    std::uint16_t count(int unit) const;
    void anchor(int unit);

    RealTimeClock& subclock_;
    std::uint64_t pclkb_hz_ = 60'000'000;
    Unit units_[2];
};

} // namespace sim
