// The watchdog timer in register-start mode. Writing the control register sets the time-out and
// the clock division (once per reset); the counter starts with the first refresh (0x00 then 0xFF
// written to the refresh register) and counts down from the time-out. Once counting it cannot be
// stopped: each refresh starts it again from the top, and reaching zero resets the controller (a
// warm reset whose cause the next boot can read). It keeps counting while the CPU is halted,
// which is what brings a stopped unit back.
#pragma once

#include <cstdint>

#include "sim/core/virtual_clock.h"

namespace sim {

class Watchdog {
  public:
    // Peripheral clock feeding the watchdog's divider.
    void set_pclk_hz(std::uint64_t hz) { pclk_hz_ = hz; }

    // The control register: the time-out (bits 1..0: 1024, 4096, 8192 or 16384 cycles) and the
    // divider (bits 7..4). Only the first write after a reset counts; it does not start the count.
    void write_control(std::uint16_t value);
    // Each byte written to the refresh register; 0x00 followed by 0xFF refreshes, and the first
    // refresh after the control register was written starts the counter.
    void write_refresh(std::uint8_t value);
    // Counter value in cycles (bits 13..0) as the status register shows it; 0 until counting.
    std::uint16_t read_status() const;

    bool configured() const { return configured_; }
    // Counting down (from the first refresh on).
    bool started() const { return started_; }
    Nanos timeout() const { return timeout_; }
    std::uint64_t refreshes() const { return refreshes_; }

    // Reset cause seen by the firmware after boot: set by the board from how the last boot ended.
    bool reset_by_watchdog() const { return reset_by_watchdog_; }
    void set_reset_by_watchdog(bool value) { reset_by_watchdog_ = value; }

    void power_on();

  private:
    void arm();

    std::uint64_t pclk_hz_ = 60'000'000;
    bool configured_ = false;
    bool started_ = false;
    bool armed_refresh_ = false;
    Nanos timeout_ = 0;
    std::uint32_t cycles_ = 0;
    Nanos last_refresh_ = 0;
    int event_ = -1;
    std::uint64_t refreshes_ = 0;
    bool reset_by_watchdog_ = false;
};

} // namespace sim
