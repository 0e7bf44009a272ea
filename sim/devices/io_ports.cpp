/*
 * Keeps 256 pins (16 ports of 16) in parallel arrays indexed from the port and pin numbers. Each
 * pin reads its driven level when it is an output, and its board level otherwise. write counts
 * every call but logs an edge and runs hooks only on a real level change. level_at and high_time
 * answer from the edge log, so they know only the changes made after watch.
 */
#include "sim/devices/io_ports.h"

#include <algorithm>

namespace sim {

bool IoPorts::read(std::uint16_t pin) const {
    const unsigned i = index(pin);
    // An output reads back the firmware's last write; an input reads the set_input level.
    return output_[i] ? level_[i] : input_level_[i];
}

void IoPorts::write(std::uint16_t pin, bool level) {
    const unsigned i = index(pin);
    ++writes_[i];
    // Writing the same level again counts as a write but logs no edge and runs no hook.
    if (level_[i] == level) {
        return;
    }
    level_[i] = level;
    // Edges are appended in clock order, which keeps the log sorted for level_at's binary search.
    if (watched_[i]) {
        edges_[i].push_back(Edge{clock().now(), level});
    }
    for (const Hook& hook : hooks_[i]) {
        hook.fn(hook.context, pin, level);
    }
}

void IoPorts::on_change(std::uint16_t pin, WriteHook hook, void* context) {
    hooks_[index(pin)].push_back(Hook{hook, context});
}

void IoPorts::remove_hooks(void* context) {
    for (auto& list : hooks_) {
        // Walks every pin's list, so one call drops a device's hooks on all pins.
        std::erase_if(list, [context](const Hook& h) { return h.context == context; });
    }
}

void IoPorts::set_output(std::uint16_t pin, bool output) {
    output_[index(pin)] = output;
}
bool IoPorts::is_output(std::uint16_t pin) const {
    return output_[index(pin)];
}
void IoPorts::set_input(std::uint16_t pin, bool level) {
    input_level_[index(pin)] = level;
}

void IoPorts::set_hardware_version(unsigned version) {
    // Each set version bit pulls its strap low: version 5 makes P008 and P010 low and P009 high.
    set_input(kPinStrap0, (version & 1u) == 0);
    set_input(kPinStrap1, (version & 2u) == 0);
    set_input(kPinStrap2, (version & 4u) == 0);
}

void IoPorts::watch(std::uint16_t pin) {
    watched_[index(pin)] = true;
}

const std::vector<IoPorts::Edge>& IoPorts::edges(std::uint16_t pin) const {
    return edges_[index(pin)];
}

bool IoPorts::level_at(std::uint16_t pin, Nanos t) const {
    const auto& e = edges_[index(pin)];
    auto it = std::upper_bound(e.begin(), e.end(), t,
                               [](Nanos time, const Edge& edge) { return time < edge.time; });
    // Before the first logged edge the pin counts as low; an edge exactly at t already applies.
    return it == e.begin() ? false : std::prev(it)->level;
}

Nanos IoPorts::high_time(std::uint16_t pin, Nanos from, Nanos to) const {
    Nanos total = 0;
    bool level = level_at(pin, from);
    Nanos since = from;
    // Edges at or before from are already in level. An edge at or after to ends the walk. For
    // example, high from 10 to 30, with from 0 and to 20, gives 10.
    for (const Edge& edge : edges_[index(pin)]) {
        if (edge.time <= from) {
            continue;
        }
        if (edge.time >= to) {
            break;
        }
        if (level) {
            total += edge.time - since;
        }
        level = edge.level;
        since = edge.time;
    }
    if (level && to > since) {
        total += to - since;
    }
    return total;
}

std::uint64_t IoPorts::writes(std::uint16_t pin) const {
    return writes_[index(pin)];
}

void IoPorts::power_on() {
    for (unsigned i = 0; i < kPorts * kPinsPerPort; ++i) {
        // Board levels, watches and hooks survive a power-on.
        level_[i] = false;
        output_[i] = false;
        writes_[i] = 0;
        edges_[i].clear();
    }
}

} // namespace sim
