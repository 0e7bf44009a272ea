/*
 * Simulates the converter as an SPI slave whose conversions are hardware events on the virtual
 * clock. A rising START edge, or SYNC, RESET or WAKEUP while START is high, schedules a conversion
 * conversion_time() ahead. Its completion computes the code from the probe, drives data-ready low
 * and, while START stays high, starts the next. Incoming bytes pass through a phase machine for
 * RREG and WREG, and outgoing bytes wait in out_ for shift_out.
 */
#include "sim/devices/ads1248.h"

#include <cmath>

namespace sim {
namespace {

constexpr unsigned kSys0 = 0x03;
constexpr unsigned kIdac0 = 0x0A;
constexpr double kSamplesPerSecond[16] = {5,    10,   20,   40,   80,   160,  320,  640,
                                          1000, 2000, 2000, 2000, 2000, 2000, 2000, 2000};

} // namespace

void Ads1248::power_on(IoPorts* ports, std::uint16_t ready_pin, std::uint16_t start_pin,
                       const Pt100Probe* probe) {
    // Detaching this chip's hooks from the earlier ports keeps a second power_on() from leaving a
    // stale START hook behind.
    if (ports_ != nullptr) {
        ports_->remove_hooks(this);
    }
    ports_ = ports;
    ready_pin_ = ready_pin;
    start_pin_ = start_pin;
    probe_ = probe;
    noise_.reseed(0xAD51248ull);
    event_ = -1;
    conversions_ = 0;
    result_ = 0;
    asleep_ = false;
    start_high_ = false;
    reset_registers();
    if (ports_ != nullptr) {
        ports_->on_change(start_pin_, &Ads1248::on_start_pin, this);
    }
}

void Ads1248::reset_registers() {
    static constexpr std::uint8_t kDefaults[kRegisters] = {
        0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, kIdNibble, 0xFF, 0x00, 0x00, 0x00};
    for (unsigned i = 0; i < kRegisters; ++i) {
        regs_[i] = kDefaults[i];
    }
    continuous_ = true;
    phase_ = Phase::Command;
    out_len_ = 0;
    out_pos_ = 0;
    cancel_conversion();
    set_ready(false);
}

Nanos Ads1248::conversion_time() const {
    const double sps = kSamplesPerSecond[regs_[kSys0] & 0x0F];
    // The low four bits index the table, so settings 10 to 15 all give 2000 per second; at 20 per
    // second this is 50 ms plus 140 us.
    return static_cast<Nanos>(1e9 / sps) + 140 * kMicrosecond;
}

void Ads1248::set_ready(bool ready) {
    ready_ = ready;
    if (ports_ != nullptr) {
        ports_->set_input(ready_pin_, !ready);
    }
}

void Ads1248::cancel_conversion() {
    clock().cancel(event_);
    event_ = -1;
}

void Ads1248::cancel_pending() {
    cancel_conversion();
}

void Ads1248::start_conversion() {
    cancel_conversion();
    set_ready(false); // a new conversion replaces the waiting result
    // Asleep or never_ready leaves no event scheduled, so data-ready stays high until a later
    // command or START edge.
    if (asleep_ || faults_.never_ready) {
        return;
    }
    event_ = clock().schedule_hardware(clock().now() + conversion_time(), 0, &Ads1248::on_conversion_done,
                                       this, "ADS1248 conversion");
}

void Ads1248::on_start_pin(void* self, std::uint16_t pin, bool level) {
    (void)pin;
    auto* chip = static_cast<Ads1248*>(self);
    chip->start_high_ = level;
    if (level) {
        chip->start_conversion();
    }
}

void Ads1248::on_conversion_done(void* self) {
    auto* chip = static_cast<Ads1248*>(self);
    chip->event_ = -1;
    chip->complete_conversion();
    if (chip->start_high_) {
        chip->start_conversion();
    }
}

void Ads1248::complete_conversion() {
    ++conversions_;
    double code = 0;
    // A frozen code skips the probe and noise but still counts the conversion and raises ready.
    if (faults_.frozen_code >= 0) {
        result_ = static_cast<std::uint32_t>(faults_.frozen_code) & 0xFFFFFFu;
        set_ready(true);
        return;
    }
    // With the excitation current off or no probe attached, the code stays 0.
    if ((regs_[kIdac0] & 0x07) != 0 && probe_ != nullptr) {
        const double gain = static_cast<double>(1u << ((regs_[kSys0] >> 4) & 0x07));
        const double noise = noise_counts_ > 0 ? noise_counts_ * noise_.next() : 0.0;
        // Example: 100 ohm at gain 4 gives 100 x 33619.915 = 3361991.5, and floor(x + 0.5) rounds
        // it to 3361992 before clamping.
        code = std::floor(probe_->resistance() * gain * 8388608.0 / kRefOhms + noise + 0.5);
    }
    const double max = 8388607.0;
    const double min = -8388608.0;
    // Clamping before the cast keeps the value within 24-bit two's complement; the mask then maps
    // -1 to 0xFFFFFF.
    code = code > max ? max : code < min ? min : code;
    result_ = static_cast<std::uint32_t>(static_cast<std::int32_t>(code)) & 0xFFFFFFu;
    set_ready(true);
}

void Ads1248::queue_result() {
    out_[0] = static_cast<std::uint8_t>(result_ >> 16);
    out_[1] = static_cast<std::uint8_t>(result_ >> 8);
    out_[2] = static_cast<std::uint8_t>(result_);
    out_len_ = 3;
    out_pos_ = 0;
}

void Ads1248::select() {
    out_len_ = 0;
    out_pos_ = 0;
    phase_ = Phase::Command;
    // A new frame starts with the result queued only in read-continuous mode while a result waits.
    if (continuous_ && ready_) {
        queue_result();
    }
}

std::uint8_t Ads1248::shift_out() {
    if (out_pos_ >= out_len_) {
        return 0xFF;
    }
    if (ready_) {
        // Any byte taken from out_, RREG register bytes included, clears a waiting result.
        set_ready(false); // the result is being read
    }
    return out_[out_pos_++];
}

void Ads1248::command(std::uint8_t byte) {
    switch (byte & 0xF0) {
    case 0x20:
        reg_pointer_ = byte & 0x0F;
        phase_ = Phase::RregCount;
        return;
    case 0x40:
        reg_pointer_ = byte & 0x0F;
        phase_ = Phase::WregCount;
        return;
    default:
        break;
    }
    switch (byte & 0xFE) {
    case 0x00: // WAKEUP
        if (asleep_) {
            asleep_ = false;
            if (start_high_) {
                start_conversion();
            }
        }
        break;
    case 0x02: // SLEEP
        asleep_ = true;
        cancel_conversion();
        break;
    case 0x04: // SYNC
        if (start_high_) {
            start_conversion();
        }
        break;
    case 0x06: // RESET
        reset_registers();
        if (start_high_) {
            start_conversion();
        }
        break;
    case 0x12: // RDATA
        queue_result();
        break;
    case 0x14: // RDATAC
        continuous_ = true;
        break;
    case 0x16: // SDATAC
        continuous_ = false;
        break;
    default:
        break; // NOP, calibrations
    }
}

void Ads1248::shift_in(std::uint8_t byte) {
    switch (phase_) {
    case Phase::Command:
        command(byte);
        break;
    case Phase::RregCount: {
        const unsigned count = (byte & 0x0F) + 1u;
        out_len_ = 0;
        out_pos_ = 0;
        // A count of 16 fills out_ exactly; registers past 0x0E read as 0 before the fault XOR is
        // applied.
        for (unsigned i = 0; i < count && out_len_ < sizeof(out_); ++i) {
            const unsigned r = reg_pointer_ + i;
            out_[out_len_++] =
                static_cast<std::uint8_t>((r < kRegisters ? regs_[r] : 0) ^ faults_.readback_xor);
        }
        phase_ = Phase::Command;
        break;
    }
    case Phase::WregCount:
        reg_left_ = (byte & 0x0F) + 1u;
        phase_ = Phase::WregData;
        break;
    case Phase::WregData:
        // The id nibble of IDAC0 is kept whatever is written; only the low four bits change.
        if (reg_pointer_ == kIdac0) {
            regs_[kIdac0] = static_cast<std::uint8_t>(kIdNibble | (byte & 0x0F));
        } else if (reg_pointer_ < kRegisters) {
            regs_[reg_pointer_] = byte;
        }
        // The pointer moves past the last register too, so extra data bytes are dropped until the
        // count runs out.
        ++reg_pointer_;
        if (--reg_left_ == 0) {
            phase_ = Phase::Command;
        }
        break;
    }
}

void Ads1248::deselect(unsigned partial_bits) {
    (void)partial_bits;
    // Ending a frame drops any unread bytes and any unfinished RREG or WREG.
    phase_ = Phase::Command;
    out_len_ = 0;
    out_pos_ = 0;
}

} // namespace sim
