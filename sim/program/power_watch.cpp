/*
 * Parses --cut-power-when specs and acts on them during a run, each spec naming a firmware global,
 * a value and a delay. schedule_power_cut_watches copies the specs into g_watches and schedules
 * look for each one on the virtual clock every 10 ms. When look reads the wanted value, it prints
 * a line and schedules cut after the delay. g_watches keeps pointers to the caller's PowerCutWatch
 * entries, so that vector must outlive the watches.
 */
#include "sim/program/power_watch.h"

#include <cstdio>
#include <cstdlib>

#include "sim/core/power.h"
#include "sim/program/options.h"
#include "sim/program/symbols.h"

namespace sim {
namespace {

constexpr Nanos kWatchPeriod = 10 * kMillisecond;

// seen stops a watch once its value has matched, so each scheduling asks for at most one cut per
// watch.
struct Watch {
    const PowerCutWatch* watch;
    bool seen;
};
std::vector<Watch> g_watches;

// When both texts are whole numbers in base 0, they compare as numbers, so "0x02" matches "2";
// otherwise they must match as exact text.
bool same_value(const std::string& read, const std::string& wanted) {
    char* read_end = nullptr;
    char* wanted_end = nullptr;
    const unsigned long long a = std::strtoull(read.c_str(), &read_end, 0);
    const unsigned long long b = std::strtoull(wanted.c_str(), &wanted_end, 0);
    const bool numbers = !read.empty() && !wanted.empty() && *read_end == '\0' && *wanted_end == '\0';
    return numbers ? a == b : read == wanted;
}

void cut(void*) {
    power().power_cut_now();
}

void look(void* context) {
    Watch& w = *static_cast<Watch*>(context);
    if (w.seen) {
        return;
    }
    std::string read;
    std::string error;
    // A failed read is ignored, and the watch is tried again on its next tick.
    if (!read_symbol(w.watch->spec, read, error) || !same_value(read, w.watch->value)) {
        return;
    }
    w.seen = true;
    std::fprintf(stderr, "tlq-sim: %s=%s seen at %.3fs: power cut %.3fs later\n", w.watch->spec.c_str(),
                 read.c_str(), static_cast<double>(clock().now()) / 1e9,
                 static_cast<double>(w.watch->delay) / 1e9);
    clock().schedule_hardware(clock().now() + w.watch->delay, 0, cut, nullptr, "power cut asked for");
}

} // namespace

// Example: "NAME+0:u8=2+5s" gives spec "NAME+0:u8", value "2" and a delay of 5 s. The first '='
// splits the spec from the value, and the first '+' after it starts the delay.
bool parse_power_cut_watch(const std::string& text, PowerCutWatch& out, std::string& error) {
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0) {
        error = "--cut-power-when takes NAME[+OFFSET:TYPE]=VALUE[+DELAY]: " + text;
        return false;
    }
    out.spec = text.substr(0, equals);
    const std::string rest = text.substr(equals + 1);
    const std::size_t plus = rest.find('+');
    out.value = rest.substr(0, plus);
    out.delay = 0;
    if (out.value.empty() ||
        (plus != std::string::npos && !parse_duration(rest.substr(plus + 1), out.delay))) {
        error = "bad value or delay in --cut-power-when: " + text;
        return false;
    }
    std::string read;
    return read_symbol(out.spec, read, error);
}

void schedule_power_cut_watches(const std::vector<PowerCutWatch>& watches) {
    // clear resets every seen flag. The addresses passed as context are taken only after all
    // pushes, so they stay valid until the next clear.
    g_watches.clear();
    g_watches.reserve(watches.size());
    for (const PowerCutWatch& w : watches) {
        g_watches.push_back(Watch{&w, false});
    }
    for (Watch& w : g_watches) {
        clock().schedule_hardware(kWatchPeriod, kWatchPeriod, look, &w, "power cut watch");
    }
}

} // namespace sim
