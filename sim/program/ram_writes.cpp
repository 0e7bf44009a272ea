/*
 * Parses RAM writes into a target spec, a value or file bytes, and a run time, and checks each
 * against the symbol table before the run. Writes are scheduled once per boot, and the scheduled
 * callback performs the write and reports any failure.
 */
#include "sim/program/ram_writes.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "sim/core/boot_harness.h"
#include "sim/program/options.h"
#include "sim/program/symbols.h"

namespace sim {
namespace {

// Splits "LEFT@AT" at its last '@'.
bool split_at(const std::string& text, std::string& left, Nanos& at, std::string& error) {
    // The last '@' marks the time, so an earlier '@' stays in LEFT: "gX=a@b@2s" gives "gX=a@b" at
    // 2s.
    const std::size_t sign = text.rfind('@');
    if (sign == std::string::npos || !parse_duration(text.substr(sign + 1), at)) {
        error = "a write needs @TIME (e.g. @2s): " + text;
        return false;
    }
    left = text.substr(0, sign);
    return true;
}

// Runs from the clock's event queue with the RamWrite as its context; a failed write is printed to
// stderr and also reported to the boot as "write-error".
void apply(void* context) {
    const RamWrite& w = *static_cast<const RamWrite*>(context);
    std::string error;
    const bool ok = w.raw ? write_symbol_bytes(w.spec, w.bytes, error) : write_symbol(w.spec, w.value, error);
    if (!ok) {
        std::fprintf(stderr, "tlq-sim: write %s: %s\n", w.spec.c_str(), error.c_str());
        boot_report(std::string("write-error\n"));
    }
}

} // namespace

bool parse_ram_write(const std::string& text, RamWrite& out, std::string& error) {
    std::string left;
    Nanos at = 0;
    return split_at(text, left, at, error) && parse_ram_write_at(left, at, out, error);
}

bool parse_ram_write_at(const std::string& text, Nanos at, RamWrite& out, std::string& error) {
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos) {
        error = "a write takes NAME[+OFFSET:TYPE]=VALUE: " + text;
        return false;
    }
    out.at = at;
    out.spec = text.substr(0, equals);
    out.value = text.substr(equals + 1);
    out.raw = false;
    return check_symbol_write(out.spec, out.value, error);
}

bool parse_ram_write_bytes(const std::string& text, RamWrite& out, std::string& error) {
    // Only the first '=' splits, so the file path may contain '=' but the name and time may not.
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos) {
        error = "--write-bytes takes NAME[+OFFSET]@TIME=FILE: " + text;
        return false;
    }
    std::string spec;
    Nanos at = 0;
    return split_at(text.substr(0, equals), spec, at, error) &&
           parse_ram_write_bytes_at(spec, text.substr(equals + 1), at, out, error);
}

bool parse_ram_write_bytes_at(const std::string& spec, const std::string& file, Nanos at, RamWrite& out,
                              std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read " + file;
        return false;
    }
    out.at = at;
    out.spec = spec;
    // The file is read whole at parse time, so later changes to it do not reach the run.
    out.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    out.raw = true;
    return check_symbol_bytes(out.spec, out.bytes.size(), error);
}

// Times count from the run's start and delays from this boot's: a write at 5s in a boot that began
// 3s in is scheduled 2s in, and earlier writes are skipped. Only each element's address reaches
// the clock, so `writes` must stay alive and unmoved until the events fire.
void schedule_ram_writes(const std::vector<RamWrite>& writes, Nanos done_before) {
    for (const RamWrite& w : writes) {
        if (w.at >= done_before) {
            clock().schedule_hardware(w.at - done_before, 0, apply, const_cast<RamWrite*>(&w), "RAM write");
        }
    }
}

} // namespace sim
