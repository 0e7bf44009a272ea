/*
 * Models the watchdog registers on the virtual clock: a single control write fixes the time-out,
 * each complete refresh pair schedules an expiry event that ends the boot, and the status read
 * derives the count from the time since the last refresh.
 */
#include "sim/devices/watchdog.h"

#include "sim/core/boot_harness.h"

namespace sim {
namespace {

std::uint32_t divider(unsigned cks) {
    switch (cks) {
    case 0x1:
        return 4;
    case 0x4:
        return 64;
    case 0xF:
        return 128;
    case 0x6:
        return 512;
    case 0x7:
        return 2048;
    case 0x8:
        return 8192;
    default:
        return 8192;
    }
}

void expire(void*) {
    end_boot(BootEnd::WatchdogReset);
}

} // namespace

void Watchdog::write_control(std::uint16_t value) {
    if (configured_) {
        return; // the control register is written once per reset
    }
    static constexpr std::uint32_t kPeriods[] = {1024, 4096, 8192, 16384};
    // For example, value 0x81 at the default 60 MHz gives 4096 cycles × 8192 = 33,554,432 clocks,
    // a time-out of about 0.559 s.
    cycles_ = kPeriods[value & 0x3u];
    const std::uint64_t total_clocks = static_cast<std::uint64_t>(cycles_) * divider((value >> 4) & 0xFu);
    timeout_ = total_clocks * kSecond / pclk_hz_;
    configured_ = true;
}

void Watchdog::write_refresh(std::uint8_t value) {
    if (value == 0x00) {
        armed_refresh_ = true;
        return;
    }
    // 0xFF counts only right after 0x00 and once configured; any other byte, including a lone
    // 0xFF, just disarms the pair.
    if (value == 0xFF && armed_refresh_ && configured_) {
        ++refreshes_;
        started_ = true;
        arm();
    }
    armed_refresh_ = false;
}

std::uint16_t Watchdog::read_status() const {
    if (!started_ || timeout_ == 0) {
        return 0;
    }
    const Nanos elapsed = clock().now() - last_refresh_;
    const Nanos left = elapsed >= timeout_ ? 0 : timeout_ - elapsed;
    // Scales the remaining time into cycles. Right after a refresh with a 16384-cycle period this
    // gives 16384, which is clamped to 0x3FFF.
    const Nanos count = left * cycles_ / timeout_;
    return static_cast<std::uint16_t>(count < 0x3FFFu ? count : 0x3FFFu);
}

void Watchdog::arm() {
    // Cancelling the pending expiry first leaves one event alive, so each refresh restarts from
    // the full time-out.
    clock().cancel(event_);
    last_refresh_ = clock().now();
    event_ = clock().schedule_hardware(last_refresh_ + timeout_, 0, &expire, this, "watchdog");
}

void Watchdog::power_on() {
    // Clearing configured_ lets the next boot write the control register again; reset_by_watchdog_
    // and the clock rate carry over.
    configured_ = false;
    started_ = false;
    armed_refresh_ = false;
    event_ = -1;
    refreshes_ = 0;
}

} // namespace sim
