// Command line of the simulator program.
#pragma once

#include <string>
#include <vector>

#include "sim/core/virtual_clock.h"
#include "sim/program/media_options.h"
#include "sim/program/power_watch.h"
#include "sim/program/ram_writes.h"
#include "sim/program/touch_options.h"

namespace sim {

struct SimOptions {
    std::string data_dir = "sim-data";
    Nanos run_for = 3600 * kSecond;
    std::vector<std::string> prints;
    unsigned hardware_version = 0;
    // The serial NOR flash fitted ("issi", "cypress" or "other"), and the sub-clock crystal's
    // error in ppm (applied when given).
    std::string qspi_chip = "issi";
    bool set_rtc_ppm = false;
    double rtc_ppm = 0;
    bool realtime = false;
    bool progress = true;
    // The chamber and its sensors.
    double ambient_c = 22.0;
    double heater_w = 250.0; // heater power while P203 is high (0: heater disconnected)
    struct DoorOpening {
        Nanos at = 0;          // from the start of this run
        Nanos length = kNever; // kNever: stays open
    };
    std::vector<DoorOpening> door_openings;
    std::string converter = "ads1248"; // ads1248, max31865 or none
    int lm73_address = 0x48;           // -1: none
    // CSV trace of the chamber under control, one row per virtual second (none when empty).
    std::string trace;
    // Writes into the firmware's RAM at chosen times (--write, --write-bytes).
    std::vector<RamWrite> writes;
    // Power cuts where a firmware global asks for them (--cut-power-when).
    std::vector<PowerCutWatch> power_cut_watches;
    // The display.
    struct Screenshot {
        Nanos at = 0; // from the start of this run
        std::string file;
    };
    std::vector<Screenshot> screenshots;
    bool display_drawn = true; // --display off: dark, the GUI draws nothing
    // The SD card and USB drives: at power-on and put in or pulled during the run.
    MediaOptions media;
    // The door sensor unit on the door line (unplugged when false) and the line's disturbances,
    // from the start of this run.
    bool door_sensor = true;
    struct DoorLineChange {
        std::string mode; // silent, noise, checksum, break, pulses or frames
        Nanos at = 0;
        Nanos length = kNever;
    };
    std::vector<DoorLineChange> door_line;
    // Time the unit was off before this run (the world's time moves on; the chamber cools, the
    // clock and the NV RAM keep what they hold).
    Nanos off_for = 0;
    // The touch panel.
    TouchOptions touch;
    // WAV file of the sound output (none when empty).
    std::string sound_wav;
};

// Parses a duration such as 90s, 15m, 2h, 1d, 250ms or 1.5h (a bare number is seconds).
bool parse_duration(const std::string& text, Nanos& out);

// Returns false with a message in `error` (or an empty message after --help was printed).
// --scenario files are read here, their actions added to the options.
bool parse_options(int argc, char** argv, SimOptions& options, std::string& error);

} // namespace sim
