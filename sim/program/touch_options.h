// The simulator's touch panel options: which controller chip is fitted and the touches a person
// makes on the screen during the run.
#pragma once

#include <string>
#include <vector>

#include "sim/core/virtual_clock.h"

namespace sim {

struct TouchOptions {
    std::string chip = "gt911"; // gt911, ft5x06 or none
    struct Touch {
        Nanos at = 0; // from the start of this run
        int x = 0;
        int y = 0;
        Nanos hold = 0; // 0: a tap
    };
    std::vector<Touch> touches;
};

// Whether `arg` is a touch option (it takes a value).
bool is_touch_option(const std::string& arg);
// Parses the value of a touch option; false with a message in `error` when it is bad.
bool parse_touch_option(const std::string& arg, const std::string& value, TouchOptions& options,
                        std::string& error);

// Fits the chip and puts the touches into the panel's script; `world` is the world's time at the
// start of the run.
void apply_touch_options(const TouchOptions& options, Nanos world);

// Prints every touch message that reached the HMI thread's queue in this boot, one a line:
// "touch: <virtual seconds>s <EVENT> x,y".
void print_touch_messages();

} // namespace sim
