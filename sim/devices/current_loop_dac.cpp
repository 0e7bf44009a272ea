/*
 * Models the current-loop converter's SPI receiver. select resets the shift register, shift_in
 * collects bytes, and deselect accepts the frame only when exactly two whole bytes arrived. An
 * accepted frame is stored, counted, checked against the 12-bit range and added to a bounded
 * history stamped with the clock time.
 */
#include "sim/devices/current_loop_dac.h"

namespace sim {

void CurrentLoopDac::power_on() {
    shift_ = 0;
    bytes_ = 0;
    last_frame_ = 0;
    frames_ = 0;
    over_range_ = 0;
    bad_frames_ = 0;
    history_.clear();
}

void CurrentLoopDac::select() {
    shift_ = 0;
    bytes_ = 0;
}

void CurrentLoopDac::shift_in(std::uint8_t byte) {
    // Only the last two bytes stay in the register, but bytes_ still counts all of them, so a
    // longer frame is rejected in deselect.
    shift_ = (shift_ << 8 | byte) & 0xFFFFu;
    ++bytes_;
}

void CurrentLoopDac::deselect(unsigned partial_bits) {
    if (bytes_ != 2 || partial_bits != 0) {
        // A select and deselect with no data at all is not counted as a bad frame.
        if (bytes_ != 0 || partial_bits != 0) {
            ++bad_frames_;
        }
        return;
    }
    last_frame_ = static_cast<std::uint16_t>(shift_);
    ++frames_;
    // The frame is still stored as sent, and value() keeps only its low 12 bits.
    if (last_frame_ > 0x0FFF) {
        ++over_range_;
    }
    // Drops the oldest write, so the history never holds more than kHistory entries.
    if (history_.size() == kHistory) {
        history_.pop_front();
    }
    history_.push_back(Write{clock().now(), last_frame_});
}

} // namespace sim
