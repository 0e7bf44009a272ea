/*
 * Models the touch panel: the fitted controller chip on the panel's bus, its reset and interrupt
 * pins on the ports, and the finger's position taken from a script in the world's time.
 */
#include "sim/board/touch_panel.h"

#include <algorithm>

namespace sim {

const char* touch_chip_name(TouchChip chip) {
    switch (chip) {
    case TouchChip::Ft5x06:
        return "ft5x06";
    case TouchChip::Gt911:
        return "gt911";
    case TouchChip::None:
        break;
    }
    return "none";
}

TouchController* TouchPanel::chip() {
    switch (fitted_) {
    case TouchChip::Ft5x06:
        return &ft5x06_;
    case TouchChip::Gt911:
        return &gt911_;
    case TouchChip::None:
        break;
    }
    return nullptr;
}

void TouchPanel::power_on(TouchChip fitted, IoPorts& ports, ExternalIrqs& irqs, Nanos world_at_power_on) {
    // Hooks on the ports of an earlier power-on are removed, so the reset pin keeps a single
    // handler.
    if (ports_ != nullptr) {
        ports_->remove_hooks(this);
    }
    fitted_ = fitted;
    ports_ = &ports;
    irqs_ = &irqs;
    world_at_power_on_ = world_at_power_on;
    bus_.detach_all();
    bus_.power_on();
    irqs.connect(kIrqChannel, kPinInt);
    ports.set_input(kPinInt, true);
    ports.set_input(kPinReset, true);
    ports.on_change(kPinReset, &TouchPanel::on_reset_pin, this);
    // Both chips are powered off. Only the fitted one is attached and powered on, seeing the reset
    // pin's current level.
    gt911_.power_off();
    ft5x06_.power_off();
    if (TouchController* c = chip()) {
        bus_.attach(c);
        c->power_on(this, reset_level());
    }
}

bool TouchPanel::reset_level() const {
    return ports_->read(kPinReset);
}

void TouchPanel::on_reset_pin(void* self, std::uint16_t, bool) {
    auto* panel = static_cast<TouchPanel*>(self);
    if (TouchController* c = panel->chip()) {
        c->reset_line(panel->reset_level());
    }
}

bool TouchPanel::int_line_level() const {
    return ports_->read(kPinInt);
}

void TouchPanel::drive_int_low(bool low) {
    const bool before = ports_->read(kPinInt);
    // The line reads low while pulled and high when released. The interrupt controller is told
    // only when the level really changes.
    ports_->set_input(kPinInt, !low);
    const bool after = ports_->read(kPinInt);
    if (after != before) {
        irqs_->pin_level_changed(kPinInt, after);
    }
}

std::optional<TouchPosition> TouchPanel::finger() const {
    std::optional<TouchPosition> at = script_.finger_at(world_at_power_on_ + clock().now());
    if (at) {
        // Positions are clamped into the screen: an x of -5 becomes 0, and an x of kWidth becomes
        // kWidth - 1.
        at->x = std::clamp(at->x, 0, kWidth - 1);
        at->y = std::clamp(at->y, 0, kHeight - 1);
    }
    return at;
}

} // namespace sim
