// Scenario files: what happens to the unit during a run, one timed action a line, so that an
// operator's or a technician's flow on the screens is a file a person can read, change and run
// again (tlq-sim --scenario FILE). docs/simulator.md describes the format.
//
//   # comment
//   10s     touch 760,441             a tap on the settings button
//   +2s     touch 400,240 for 1.5s    a press held 1.5 s, two seconds after the line above
//   +3s     drag 100,240 to 700,240 for 800ms
//   1m      door open for 30s
//   2m      usb-drive drive.img
//   150s    screenshot menu.png
//
// Each action is one of the command line's timed options; files are found relative to the
// scenario file's folder.
#pragma once

#include <string>

namespace sim {

struct SimOptions;

// Reads the scenario file `path` and adds its actions to `options`; false with "FILE:LINE: what"
// in `error` at the first line that is not understood.
bool load_scenario(const std::string& path, SimOptions& options, std::string& error);

// Parses the text of a scenario (the lines of a file named `name`, whose relative file names are
// taken from `folder`) into `options`.
bool parse_scenario(const std::string& text, const std::string& name, const std::string& folder,
                    SimOptions& options, std::string& error);

} // namespace sim
