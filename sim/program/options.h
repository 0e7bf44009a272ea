// Command line of the simulator program.
#pragma once

#include <string>
#include <vector>

#include "sim/core/virtual_clock.h"

namespace sim {

struct SimOptions {
    std::string data_dir = "sim-data";
    Nanos run_for = 3600 * kSecond;
    std::vector<std::string> prints;
    unsigned hardware_version = 0;
    // Card image in the SD slot; empty: DIR/sdcard.img when it exists; "none": an empty slot.
    std::string sd_card;
    // The serial NOR flash fitted ("issi", "cypress" or "other"), and the sub-clock crystal's
    // error in ppm (applied when given).
    std::string qspi_chip = "issi";
    bool set_rtc_ppm = false;
    double rtc_ppm = 0;
    bool realtime = false;
    bool progress = true;
};

// Parses a duration such as 90s, 15m, 2h, 1d, 250ms or 1.5h (a bare number is seconds).
bool parse_duration(const std::string& text, Nanos& out);

// Returns false with a message in `error` (or an empty message after --help was printed).
bool parse_options(int argc, char** argv, SimOptions& options, std::string& error);

}  // namespace sim
