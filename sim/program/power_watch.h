// Power cuts where the unit asks for them, as a person or a test coordinator watching the unit
// would cut its power: a firmware global is watched every 10 ms of virtual time, and once it holds
// the value watched for, the power is cut after a delay. Each boot watches afresh (the unit's RAM
// starts again at power-on), so a unit that asks again is cut again.
#pragma once

#include <string>
#include <vector>

#include "sim/core/virtual_clock.h"

namespace sim {

struct PowerCutWatch {
    std::string spec;  // NAME or NAME+OFFSET:TYPE, read as --print reads it
    std::string value; // the value that asks for the cut (a number, or text compared as printed)
    Nanos delay = 0;   // from the moment it is seen to the cut
};

// Parses "NAME[+OFFSET:TYPE]=VALUE[+DELAY]" and checks that the global can be read.
bool parse_power_cut_watch(const std::string& text, PowerCutWatch& out, std::string& error);

// Starts the watches in a boot (at power-on).
void schedule_power_cut_watches(const std::vector<PowerCutWatch>& watches);

} // namespace sim
