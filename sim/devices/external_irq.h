// The interrupt controller's external interrupt channels (IRQ0..IRQ15). The board wires a pin to
// a channel; the firmware's pin configuration decides whether the pin is an input of its channel
// (its interrupt function), and the external interrupt driver opens the channel with a trigger
// edge, a level and a handler. A board device that changes the level of the pin reports it here:
// a matching edge sets the channel's interrupt flag, and the handler runs as an interrupt at the
// channel's level. The flag is one bit: edges while it is set are one interrupt.
#pragma once

#include <cstdint>

#include "sim/core/virtual_clock.h"

namespace sim {

class ExternalIrqs {
  public:
    static constexpr unsigned kChannels = 16;

    enum class Trigger : std::uint8_t { Falling, Rising, Both };
    using Handler = void (*)(void* context);

    // Board wiring: `pin` is the input of `channel`.
    void connect(unsigned channel, std::uint16_t pin);
    // Firmware pin configuration: the pin's interrupt function on or off.
    void set_pin_function(std::uint16_t pin, bool irq);
    bool pin_function(unsigned channel) const { return channels_[channel].pin_function; }

    // The driver. open returns false when the channel is open already or out of range.
    bool open(unsigned channel, Trigger trigger, std::uint8_t level, Handler handler, void* context);
    void set_enabled(unsigned channel, bool enabled);
    void close(unsigned channel);
    bool is_open(unsigned channel) const { return channel < kChannels && channels_[channel].open; }

    // A device on the board changed the level of an input pin.
    void pin_level_changed(std::uint16_t pin, bool level);

    // Interrupts taken on a channel since power-on, and edges that found the flag already set.
    std::uint64_t interrupts(unsigned channel) const { return channels_[channel].interrupts; }
    std::uint64_t merged_edges(unsigned channel) const { return channels_[channel].merged; }

    // Channels closed, pin functions off, flags clear; the wiring stays.
    void power_on();

  private:
    struct Channel {
        int pin = -1;
        bool pin_function = false;
        bool open = false;
        bool enabled = false;
        Trigger trigger = Trigger::Falling;
        std::uint8_t level = 0;
        Handler handler = nullptr;
        void* context = nullptr;
        bool flag = false;
        int event = -1;
        std::uint64_t interrupts = 0;
        std::uint64_t merged = 0;
    };
    struct Slot {
        ExternalIrqs* self;
        unsigned channel;
    };

    static void fire(void* slot);

    Channel channels_[kChannels];
    Slot slots_[kChannels];
};

} // namespace sim
