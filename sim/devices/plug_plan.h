// A plan of media put into and pulled from a slot or socket at world times (a USB drive into the
// host socket, an SD card into the card slot). The plan carries the medium across boots: at a
// power-on, the last action before that instant says what is in the slot, and the later actions
// are scheduled on the boot's clock.
#pragma once

#include <string>
#include <vector>

#include "sim/core/virtual_clock.h"

namespace sim {

struct PlugAction {
    Nanos world_time = 0; // when it happens, in the world's time (see Board::world_time)
    std::string image;    // the medium put in; empty: the medium is pulled
};

class PlugSchedule {
  public:
    using Apply = void (*)(void* device, const PlugAction& action);

    // Board power-on at `world_at_power_on`: returns the action in force then (null when the plan
    // has none before that instant) and schedules the later ones, each calling `apply` with
    // `device` at its instant. Replaces what an earlier power-on scheduled.
    const PlugAction* power_on(const std::vector<PlugAction>& plan, Nanos world_at_power_on, Apply apply,
                               void* device, const char* event_name);

  private:
    struct Scheduled {
        Apply apply;
        void* device;
        PlugAction action;
    };
    static void fire(void* scheduled);

    std::vector<PlugAction> ordered_;
    std::vector<Scheduled> scheduled_;
};

} // namespace sim
