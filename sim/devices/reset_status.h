// The reset status flags of the system block: which reset began this run (watchdog, software),
// as the firmware reads them after a reset. A power-on clears them; the firmware clears a flag by
// writing 0 to it.
#pragma once

#include <cstdint>

namespace sim {

class ResetStatus {
  public:
    static constexpr std::uint16_t kWatchdog = 0x0002;
    static constexpr std::uint16_t kSoftware = 0x0004;

    std::uint16_t read() const { return flags_; }
    // A flag written 0 is cleared; 1 leaves it.
    void write(std::uint16_t value) { flags_ = static_cast<std::uint16_t>(flags_ & value); }

    void power_on(bool warm, bool by_watchdog) { flags_ = !warm ? 0 : by_watchdog ? kWatchdog : kSoftware; }

  private:
    std::uint16_t flags_ = 0;
};

} // namespace sim
