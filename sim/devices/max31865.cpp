/*
 * Simulates a MAX31865 on SPI. shift_in() takes the address byte and then writes registers with
 * auto-increment, and shift_out() returns the register at the pointer. deselect() starts a
 * one-shot conversion that a write armed, and a clock event later runs complete_conversion(). That
 * call fills the RTD and status registers and pulls data-ready low; reading the RTD registers and
 * then deselecting raises it again. power_on() wires the ports, the pin and the probe.
 */
#include "sim/devices/max31865.h"

#include <cmath>

namespace sim {
namespace {

constexpr std::uint8_t kConfigBias = 0x80;
constexpr std::uint8_t kConfigOneShot = 0x20;
constexpr std::uint8_t kConfigFaultClear = 0x02;
constexpr std::uint8_t kConfigFilter50Hz = 0x01;

} // namespace

void Max31865::power_on(IoPorts* ports, std::uint16_t ready_pin, const Pt100Probe* probe) {
    ports_ = ports;
    ready_pin_ = ready_pin;
    probe_ = probe;
    noise_.reseed(0x31865ull);
    for (std::uint8_t& r : regs_) {
        r = 0;
    }
    // The high threshold resets to 0xFFFF; the low one stays 0.
    regs_[3] = 0xFF;
    regs_[4] = 0xFF;
    have_address_ = false;
    start_on_deselect_ = false;
    rtd_read_ = false;
    event_ = -1;
    conversions_ = 0;
    set_ready(false);
}

void Max31865::cancel_pending() {
    clock().cancel(event_);
    event_ = -1;
}

void Max31865::set_ready(bool ready) {
    ready_ = ready;
    if (ports_ != nullptr) {
        // Data-ready is active low, so a ready chip drives the pin low.
        ports_->set_input(ready_pin_, !ready);
    }
}

void Max31865::select() {
    have_address_ = false;
    rtd_read_ = false;
}

std::uint8_t Max31865::shift_out() {
    if (!have_address_ || writing_) {
        return 0xFF;
    }
    // shift_out() does not advance the pointer, but shift_in() does for the same byte slot, so a
    // multi-byte read still steps through the registers.
    const unsigned a = pointer_ & 7;
    if (a == 1 || a == 2) {
        rtd_read_ = true;
    }
    return regs_[a];
}

void Max31865::write_reg(unsigned address, std::uint8_t value) {
    switch (address) {
    case 0:
        // Fault clear empties the status register and drops the fault bit of the RTD LSB.
        if (value & kConfigFaultClear) {
            regs_[7] = 0;
            regs_[2] = static_cast<std::uint8_t>(regs_[2] & 0xFE);
        }
        // One-shot arms a conversion only when bias is set in the same write.
        if ((value & kConfigOneShot) && (value & kConfigBias)) {
            start_on_deselect_ = true;
        }
        regs_[0] = static_cast<std::uint8_t>(value & ~(kConfigFaultClear | kConfigOneShot));
        if (start_on_deselect_) {
            regs_[0] = static_cast<std::uint8_t>(regs_[0] | kConfigOneShot); // reads 1 until done
        }
        break;
    case 3:
    case 4:
    case 5:
    case 6:
        regs_[address] = value;
        break;
    default:
        break; // read-only
    }
}

void Max31865::shift_in(std::uint8_t byte) {
    if (!have_address_) {
        have_address_ = true;
        writing_ = (byte & 0x80) != 0;
        pointer_ = byte & 0x07;
        return;
    }
    if (writing_) {
        write_reg(pointer_ & 7, byte);
    }
    pointer_ = (pointer_ + 1) & 7;
}

void Max31865::deselect(unsigned partial_bits) {
    (void)partial_bits;
    // Data-ready rises only after an RTD register was read during this selection.
    if (rtd_read_ && ready_) {
        set_ready(false);
    }
    if (start_on_deselect_) {
        start_on_deselect_ = false;
        // A pending conversion is not restarted; with never_ready none is scheduled, and one-shot
        // keeps reading 1.
        if (event_ < 0 && !faults_.never_ready) {
            const Nanos t = (regs_[0] & kConfigFilter50Hz) ? kConversion50Hz : kConversion60Hz;
            event_ = clock().schedule_hardware(clock().now() + t, 0, &Max31865::on_conversion_done, this,
                                               "MAX31865 conversion");
        }
    }
}

void Max31865::on_conversion_done(void* self) {
    auto* chip = static_cast<Max31865*>(self);
    chip->event_ = -1;
    chip->complete_conversion();
}

void Max31865::complete_conversion() {
    ++conversions_;
    regs_[0] = static_cast<std::uint8_t>(regs_[0] & ~kConfigOneShot);
    unsigned code = 0;
    if ((regs_[0] & kConfigBias) && probe_ != nullptr) {
        const double ratio = probe_->resistance() / kRefOhms;
        const double noise = noise_steps_ > 0 ? noise_steps_ * noise_.next() : 0.0;
        // With a 100 ohm probe, 100 / 299.49 x 32768 = 10941.3, which rounds to code 10941; an
        // open probe clamps to 32767.
        const double scaled = std::floor(ratio * 32768.0 + noise + 0.5);
        code = scaled >= 32767.0 ? 32767u : scaled <= 0 ? 0u : static_cast<unsigned>(scaled);
    }
    // Thresholds hold a 15-bit value in bits 15..1, so they are shifted down before the
    // comparison; the reset value 0xFFFF gives 32767.
    const unsigned high = static_cast<unsigned>(regs_[3] << 8 | regs_[4]) >> 1;
    const unsigned low = static_cast<unsigned>(regs_[5] << 8 | regs_[6]) >> 1;
    // Status bits accumulate across conversions until a fault clear.
    std::uint8_t status = regs_[7];
    if (code >= high) {
        status = static_cast<std::uint8_t>(status | 0x80);
    }
    if (code <= low) {
        status = static_cast<std::uint8_t>(status | 0x40);
    }
    status = static_cast<std::uint8_t>(status | faults_.status_bits);
    regs_[7] = status;
    // Code 10941 with no fault gives the word 0x557A.
    const unsigned word = code << 1 | (status != 0 ? 1u : 0u);
    regs_[1] = static_cast<std::uint8_t>(word >> 8);
    regs_[2] = static_cast<std::uint8_t>(word);
    set_ready(true);
}

} // namespace sim
