// Writes into the firmware's RAM at chosen virtual times, as a debugger or a test host does while
// the unit runs: NAME[+OFFSET:TYPE]=VALUE@AT (--write) and NAME[+OFFSET]@AT=FILE (--write-bytes).
// Each write happens from the simulation's event queue at its instant, between the instructions
// of whatever thread runs, never inside a thread's own work.
#pragma once

#include <string>
#include <vector>

#include "sim/core/virtual_clock.h"

namespace sim {

struct RamWrite {
    std::string spec;  // NAME[+OFFSET:TYPE], or NAME[+OFFSET] for bytes
    std::string value; // the value to write (--write)
    std::string bytes; // the file's bytes (--write-bytes)
    bool raw = false;  // bytes rather than a value
    Nanos at = 0;      // from the start of the run
};

// Parses "NAME[+OFFSET:TYPE]=VALUE@AT" and checks it against the published globals.
bool parse_ram_write(const std::string& text, RamWrite& out, std::string& error);
// Parses "NAME[+OFFSET]@AT=FILE", reads the file and checks that it fits.
bool parse_ram_write_bytes(const std::string& text, RamWrite& out, std::string& error);
// The same with the time given apart: "NAME[+OFFSET:TYPE]=VALUE", and NAME[+OFFSET] with FILE.
bool parse_ram_write_at(const std::string& text, Nanos at, RamWrite& out, std::string& error);
bool parse_ram_write_bytes_at(const std::string& spec, const std::string& file, Nanos at, RamWrite& out,
                              std::string& error);

// Schedules, in a boot that starts `done_before` into the run, the writes that fall in it.
void schedule_ram_writes(const std::vector<RamWrite>& writes, Nanos done_before);

} // namespace sim
