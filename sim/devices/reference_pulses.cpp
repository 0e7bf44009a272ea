/*
 * Schedules a periodic event on the virtual clock. Each pulse is counted, skipped if its index is
 * listed as missing, or else passed to the handler with the plan's event.
 */
#include "sim/devices/reference_pulses.h"

#include <algorithm>

namespace sim {

void ReferencePulses::start(const Plan& plan) {
    stop();
    plan_ = plan;
    index_ = 0;
    event_ = clock().schedule(
        plan_.first, plan_.period, kInterruptLevel,
        [](void* self) { static_cast<ReferencePulses*>(self)->pulse(); }, this, "reference pulse");
}

void ReferencePulses::stop() {
    clock().cancel(event_);
    event_ = -1;
}

void ReferencePulses::pulse() {
    // The index advances even for a missing pulse, so count limits the pulses scheduled, not the
    // pulses sent.
    const std::uint32_t i = index_++;
    if (plan_.count != 0 && index_ >= plan_.count) {
        stop();
    }
    if (std::find(plan_.missing.begin(), plan_.missing.end(), i) != plan_.missing.end()) {
        return;
    }
    ++sent_;
    if (handler_ != nullptr) {
        handler_(handler_context_, plan_.event);
    }
}

void ReferencePulses::power_on() {
    event_ = -1;
    index_ = 0;
    sent_ = 0;
}

} // namespace sim
