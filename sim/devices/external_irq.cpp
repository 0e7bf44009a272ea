/*
 * Models the external interrupt channels. connect and set_pin_function decide which pin feeds a
 * channel and whether it is active. open and set_enabled arm the channel. pin_level_changed turns
 * a matching edge into one pending interrupt event at the channel's level, and fire clears the
 * flag and runs the handler. A channel takes edges only while it is wired, its pin function is on,
 * and it is open and enabled.
 */
#include "sim/devices/external_irq.h"

namespace sim {

void ExternalIrqs::connect(unsigned channel, std::uint16_t pin) {
    // A channel number out of range is ignored.
    if (channel < kChannels) {
        channels_[channel].pin = pin;
    }
}

void ExternalIrqs::set_pin_function(std::uint16_t pin, bool irq) {
    // Applies to every channel wired to this pin.
    for (Channel& c : channels_) {
        if (c.pin == pin) {
            c.pin_function = irq;
        }
    }
}

bool ExternalIrqs::open(unsigned channel, Trigger trigger, std::uint8_t level, Handler handler,
                        void* context) {
    if (channel >= kChannels || channels_[channel].open) {
        return false;
    }
    Channel& c = channels_[channel];
    c.open = true;
    // A channel starts disabled, so set_enabled must follow before any edge counts; opening also
    // drops any stale flag.
    c.enabled = false;
    c.trigger = trigger;
    c.level = level;
    c.handler = handler;
    c.context = context;
    c.flag = false;
    return true;
}

void ExternalIrqs::set_enabled(unsigned channel, bool enabled) {
    if (channel < kChannels && channels_[channel].open) {
        channels_[channel].enabled = enabled;
    }
}

void ExternalIrqs::close(unsigned channel) {
    if (channel >= kChannels) {
        return;
    }
    Channel& c = channels_[channel];
    // Cancels a pending interrupt so that fire never runs for a closed channel.
    clock().cancel(c.event);
    c.event = -1;
    c.open = false;
    c.enabled = false;
    c.flag = false;
    c.handler = nullptr;
}

void ExternalIrqs::pin_level_changed(std::uint16_t pin, bool level) {
    for (unsigned i = 0; i < kChannels; ++i) {
        Channel& c = channels_[i];
        if (c.pin != pin || !c.pin_function || !c.open || !c.enabled) {
            continue;
        }
        // The trigger is judged by the new level: a falling edge leaves the pin low, and a rising
        // edge leaves it high.
        const bool edge = c.trigger == Trigger::Both || (c.trigger == Trigger::Falling && !level) ||
                          (c.trigger == Trigger::Rising && level);
        if (!edge) {
            continue;
        }
        if (c.flag) {
            // While the flag is set, further edges are only counted and give no second interrupt.
            ++c.merged;
            continue;
        }
        c.flag = true;
        // Each channel's slot stays at a fixed place in this object, so the event can find its
        // channel.
        slots_[i] = Slot{this, i};
        c.event = clock().schedule_after(0, c.level, &ExternalIrqs::fire, &slots_[i], "external IRQ");
    }
}

void ExternalIrqs::fire(void* slot) {
    const Slot& s = *static_cast<Slot*>(slot);
    Channel& c = s.self->channels_[s.channel];
    c.event = -1;
    // The flag is cleared before the handler runs, so an edge during the handler raises a new
    // interrupt.
    c.flag = false;
    ++c.interrupts;
    if (c.handler != nullptr) {
        c.handler(c.context);
    }
}

void ExternalIrqs::power_on() {
    // The pin wiring, trigger and level are kept; only state and counters are reset.
    for (Channel& c : channels_) {
        c.pin_function = false;
        c.open = false;
        c.enabled = false;
        c.handler = nullptr;
        c.flag = false;
        c.event = -1;
        c.interrupts = 0;
        c.merged = 0;
    }
}

} // namespace sim
