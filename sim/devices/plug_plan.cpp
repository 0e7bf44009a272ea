/*
 * Sorts a plug plan by world time, returns the action in force at power-on and schedules the later
 * ones. Each scheduled action fires through fire() with its stored device and action.
 */
#include "sim/devices/plug_plan.h"

#include <algorithm>

namespace sim {

void PlugSchedule::fire(void* scheduled) {
    const Scheduled* s = static_cast<const Scheduled*>(scheduled);
    s->apply(s->device, s->action);
}

const PlugAction* PlugSchedule::power_on(const std::vector<PlugAction>& plan, Nanos world_at_power_on,
                                         Apply apply, void* device, const char* event_name) {
    ordered_ = plan;
    // The stable sort keeps the plan's order for equal times, so the last listed of them becomes
    // current.
    std::stable_sort(ordered_.begin(), ordered_.end(),
                     [](const PlugAction& a, const PlugAction& b) { return a.world_time < b.world_time; });
    const PlugAction* current = nullptr;
    scheduled_.clear();
    for (const PlugAction& a : ordered_) {
        // An action at exactly the power-on instant counts as in force and is not scheduled.
        if (a.world_time <= world_at_power_on) {
            current = &a;
        } else {
            scheduled_.push_back(Scheduled{apply, device, a});
        }
    }
    // Scheduling starts only after scheduled_ is complete, so the addresses handed to the clock
    // are not moved by a reallocation.
    for (Scheduled& s : scheduled_) {
        clock().schedule_hardware(s.action.world_time - world_at_power_on, 0, &PlugSchedule::fire, &s,
                                  event_name);
    }
    return current;
}

} // namespace sim
