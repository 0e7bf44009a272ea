/*
 * Runs the shared chip life cycle on the virtual clock. reset_line either filters out a short RST
 * pulse or resets and reboots the chip. The boot event starts a periodic scan, and each scan with
 * a new report pulses INT low through a one-shot event. An event id of -1 means nothing is
 * scheduled. I2C access needs the Running state and follows the pass/fail fault counters.
 */
#include "sim/devices/touch_controller.h"

namespace sim {

void TouchController::power_on(TouchLines* lines, bool reset_high) {
    lines_ = lines;
    powered_ = true;
    state_ = State::Reset;
    refuse_data_ = false;
    boot_event_ = scan_event_ = int_event_ = -1;
    forget_events();
    reports_ = refused_ = violations_ = 0;
    reset_high_ = false;
    registers_reset();
    // With RST high at power-on the chip boots at once; otherwise it waits in Reset for a rising
    // edge seen by reset_line.
    if (reset_high) {
        reset_high_ = true;
        reset_released(lines_->int_line_level());
        start_boot();
    }
}

void TouchController::power_off() {
    powered_ = false;
    state_ = State::Reset;
    boot_event_ = scan_event_ = int_event_ = -1;
    forget_events();
}

void TouchController::stop_events() {
    clock().cancel(boot_event_);
    clock().cancel(scan_event_);
    boot_event_ = scan_event_ = -1;
    // INT is released only if the chip's own pulse was pending, so a level the chip was not
    // driving is left alone.
    if (int_event_ >= 0) {
        clock().cancel(int_event_);
        int_event_ = -1;
        lines_->drive_int_low(false);
    }
}

void TouchController::reset_line(bool high) {
    if (!powered_ || high == reset_high_) {
        return;
    }
    reset_high_ = high;
    if (!high) {
        reset_low_at_ = clock().now();
        state_before_reset_ = state_;
        stop_events();
        state_ = State::Reset;
        return;
    }
    // With the default 100 us minimum, a 50 us low pulse is filtered out and a 150 us pulse resets
    // the chip.
    if (clock().now() - reset_low_at_ < timing_.reset_pulse_min) {
        // Too short to reset: the chip carries on.
        note_violation();
        // stop_events cancelled the periodic scan at the falling edge, so scanning restarts from
        // now. A chip that was still booting starts its whole boot time again.
        if (state_before_reset_ == State::Running) {
            state_ = State::Running;
            on_boot_done();
        } else if (state_before_reset_ == State::Booting) {
            start_boot();
        }
        return;
    }
    registers_reset();
    reset_released(lines_->int_line_level());
    start_boot();
}

void TouchController::start_boot() {
    state_ = State::Booting;
    boot_event_ = clock().schedule_hardware(
        clock().now() + timing_.boot, 0,
        [](void* self) {
            auto* chip = static_cast<TouchController*>(self);
            chip->boot_event_ = -1;
            chip->on_boot_done();
        },
        this, name_);
}

void TouchController::on_boot_done() {
    state_ = State::Running;
    scan_event_ = clock().schedule_hardware(
        clock().now() + timing_.scan_period, timing_.scan_period,
        [](void* self) { static_cast<TouchController*>(self)->on_scan(); }, this, name_);
}

void TouchController::on_scan() {
    if (!scan(lines_->finger())) {
        return;
    }
    ++reports_;
    // A report made while INT is still low is counted, but it neither stretches nor repeats the
    // pulse.
    if (int_event_ >= 0) {
        return; // still low from the last report
    }
    lines_->drive_int_low(true);
    int_event_ = clock().schedule_hardware(
        clock().now() + timing_.int_pulse, 0,
        [](void* self) { static_cast<TouchController*>(self)->on_int_release(); }, this, name_);
}

void TouchController::on_int_release() {
    int_event_ = -1;
    lines_->drive_int_low(false);
}

bool TouchController::ack_address(bool reading) {
    refuse_data_ = false;
    if (!powered_ || state_ != State::Running) {
        return false;
    }
    if (faults_.pass > 0) {
        --faults_.pass;
        return true;
    }
    if (faults_.fail == 0) {
        return true;
    }
    --faults_.fail;
    ++refused_;
    // For a write with data_nack set, the address is acknowledged and refuse_data_ makes the
    // following write take no bytes; that refusal lasts for one write call.
    if (faults_.data_nack && !reading) {
        refuse_data_ = true;
        return true;
    }
    return false;
}

std::size_t TouchController::write(const std::uint8_t* data, std::size_t size) {
    if (refuse_data_) {
        refuse_data_ = false;
        return 0;
    }
    return register_write(data, size);
}

void TouchController::read(std::uint8_t* data, std::size_t size) {
    register_read(data, size);
}

} // namespace sim
