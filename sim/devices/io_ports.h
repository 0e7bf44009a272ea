// The I/O ports: pin levels, driven by the firmware (outputs) or by the board (inputs), with a
// log of level changes on chosen pins so tests can measure how long an output was high.
//
// Pins are numbered 0xPPNN: port PP, pin NN (P203 is 0x0203).
#pragma once

#include <cstdint>
#include <vector>

#include "sim/core/virtual_clock.h"

namespace sim {

constexpr std::uint16_t pin_id(unsigned port, unsigned pin) {
    return static_cast<std::uint16_t>(port << 8 | pin);
}

constexpr std::uint16_t kPinHeater = pin_id(2, 3);  // P203
constexpr std::uint16_t kPinAlarm = pin_id(7, 3);   // P703
constexpr std::uint16_t kPinStrap0 = pin_id(0, 8);  // P008
constexpr std::uint16_t kPinStrap1 = pin_id(0, 9);  // P009
constexpr std::uint16_t kPinStrap2 = pin_id(0, 10); // P010

class IoPorts {
  public:
    static constexpr unsigned kPorts = 16;
    static constexpr unsigned kPinsPerPort = 16;

    struct Edge {
        Nanos time;
        bool level;
    };

    bool read(std::uint16_t pin) const;
    // The firmware drives an output.
    void write(std::uint16_t pin, bool level);
    void set_output(std::uint16_t pin, bool output);
    bool is_output(std::uint16_t pin) const;
    // The board drives an input (a strap resistor, a sensor line).
    void set_input(std::uint16_t pin, bool level);

    // Devices on the board that listen to an output (a serial bus on port pins, a heater):
    // `hook` runs after every change of the pin's level, written by the firmware.
    using WriteHook = void (*)(void* context, std::uint16_t pin, bool level);
    void on_change(std::uint16_t pin, WriteHook hook, void* context);
    // Removes every hook registered with `context`.
    void remove_hooks(void* context);

    // Hardware-version straps: a low level on P008/P009/P010 sets bit 0/1/2 of the version.
    void set_hardware_version(unsigned version);

    // Starts logging the level changes of `pin`.
    void watch(std::uint16_t pin);
    const std::vector<Edge>& edges(std::uint16_t pin) const;
    bool level_at(std::uint16_t pin, Nanos t) const;
    // Time the pin spent high within [from, to).
    Nanos high_time(std::uint16_t pin, Nanos from, Nanos to) const;
    std::uint64_t writes(std::uint16_t pin) const;

    // Outputs low and logs cleared; board-driven inputs and watches kept.
    void power_on();

  private:
    static unsigned index(std::uint16_t pin) { return ((pin >> 8) & 0x0F) * kPinsPerPort + (pin & 0x0F); }

    bool level_[kPorts * kPinsPerPort] = {};
    bool output_[kPorts * kPinsPerPort] = {};
    bool input_level_[kPorts * kPinsPerPort] = {};
    bool watched_[kPorts * kPinsPerPort] = {};
    std::uint64_t writes_[kPorts * kPinsPerPort] = {};
    std::vector<Edge> edges_[kPorts * kPinsPerPort];
    struct Hook {
        WriteHook fn;
        void* context;
    };
    std::vector<Hook> hooks_[kPorts * kPinsPerPort];
};

} // namespace sim
