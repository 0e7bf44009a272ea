/*
 * Drives one periodic virtual-clock event. open stores the period, level and callback, start
 * schedules the event once, and stop cancels it. event_ at -1 means not running.
 */
#include "sim/devices/gpt_timer.h"

namespace sim {

int GptTimer::open(Nanos period, std::uint8_t level, EventFn callback, void* context) {
    // Opening twice, opening with a zero period, or an injected open fault all return 1.
    if (faults_.open_fails || open_ || period == 0) {
        return 1;
    }
    open_ = true;
    period_ = period;
    level_ = level;
    callback_ = callback;
    context_ = context;
    return 0;
}

int GptTimer::close() {
    stop();
    open_ = false;
    return 0;
}

int GptTimer::start() {
    if (!open_) {
        return 1;
    }
    if (event_ < 0) {
        // With period 1 ms and phase 0.25 ms the first interrupt comes 0.25 ms after start.
        // Calling start again while running schedules nothing new.
        const Nanos first = clock().now() + (phase_ != 0 ? phase_ : period_);
        event_ = clock().schedule(first, period_, level_, callback_, context_, name_);
    }
    return event_ >= 0 ? 0 : 1;
}

int GptTimer::stop() {
    clock().cancel(event_);
    event_ = -1;
    return 0;
}

std::uint64_t GptTimer::overruns() const {
    return clock().overruns(event_);
}

void GptTimer::power_on() {
    open_ = false;
    event_ = -1;
}

} // namespace sim
