// A one-pulse-per-second reference fed into the door sensor's serial line, as the service
// technician connects it for clock calibration and the clock-accuracy test. Each pulse reaches
// the line's receiver as a line error (a framing error by default) at the line's error interrupt
// level. The reference keeps true time: its seconds are seconds of the world's time. Pulses can
// be left out, and bursts of noise can be sent with a short period.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/core/virtual_clock.h"

namespace sim {

class ReferencePulses {
  public:
    static constexpr std::uint8_t kInterruptLevel = 1;
    static constexpr std::uint32_t kFramingError = 8;

    using Handler = void (*)(void* context, std::uint32_t event);
    // The serial line's receiver: called in interrupt context with the line-error event.
    void set_handler(Handler handler, void* context) {
        handler_ = handler;
        handler_context_ = context;
    }

    struct Plan {
        Nanos first = kSecond; // time of the first pulse, since power-on
        Nanos period = kSecond;
        std::uint32_t count = 0; // 0: until stopped
        std::uint32_t event = kFramingError;
        std::vector<std::uint32_t> missing; // indexes (from 0) of pulses not sent
    };
    void start(const Plan& plan);
    void stop();
    std::uint32_t sent() const { return sent_; }
    std::uint32_t index() const { return index_; }

    void power_on();

  private:
    void pulse();

    Handler handler_ = nullptr;
    void* handler_context_ = nullptr;
    Plan plan_;
    int event_ = -1;
    std::uint32_t index_ = 0;
    std::uint32_t sent_ = 0;
};

} // namespace sim
