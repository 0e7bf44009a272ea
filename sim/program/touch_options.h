// The simulator's touch panel options: which controller chip is fitted and the touches a person
// makes on the screen during the run.
#pragma once

#include <string>
#include <vector>

#include "sim/core/virtual_clock.h"
#include "sim/devices/touch_script.h"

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
    // A finger drawn across the screen through points (see TouchScript::drag).
    struct Drag {
        Nanos at = 0; // from the start of this run
        std::vector<TouchPosition> points;
        Nanos length = kDefaultDragLength; // from the first point to the last
    };
    static constexpr Nanos kDefaultDragLength = 500 * kMillisecond;
    std::vector<Drag> drags;

    bool any() const { return !touches.empty() || !drags.empty(); }
};

// "X,Y" inside the screen (X below 800, Y below 480).
bool parse_touch_point(const std::string& text, TouchPosition& out);

// Whether `arg` is a touch option (it takes a value).
bool is_touch_option(const std::string& arg);
// Parses the value of a touch option; false with a message in `error` when it is bad.
bool parse_touch_option(const std::string& arg, const std::string& value, TouchOptions& options,
                        std::string& error);

// Fits the chip and puts the touches and drags into the panel's script; `world` is the world's time at the
// start of the run.
void apply_touch_options(const TouchOptions& options, Nanos world);

// Prints every touch message that reached the HMI thread's queue in this boot, one a line:
// "touch: <virtual seconds>s <EVENT> x,y".
void print_touch_messages();

} // namespace sim
