/*
 * Models the touch controller's 256-byte register file, with one finger. scan turns each panel
 * sample into a down, contact or up report in the first touch point. register_write and
 * register_read share one 8-bit address pointer. Writes land only in the writable addresses, while
 * reads return any address. registers_reset sets the point to 0xFF so it reads as no event until
 * the first report.
 */
#include "sim/devices/ft5x06.h"

namespace sim {

Ft5x06::Ft5x06() : TouchController("FT5x06") {
    timing().scan_period = 12 * kMillisecond;
    address_ = kAddress;
}

bool Ft5x06::writable(std::uint8_t address) {
    // Both ends of 0x80..0x8F are included, so 0x8F is writable and 0x90 is not.
    return address == 0x00 || (address >= 0x80 && address <= 0x8F) || address == 0xA4;
}

void Ft5x06::registers_reset() {
    regs_.fill(0);
    pointer_ = 0;
    touching_ = false;
    last_ = {};
    // Filling 0x03..0x08 with 0xFF gives event bits 3 (no event).
    for (std::uint8_t r = 0x03; r <= 0x08; ++r) {
        regs_[r] = 0xFF;
    }
    regs_[0x80] = 0x28; // touch threshold
    regs_[0x88] = 0x06; // scan period in active mode
    regs_[0xA3] = kChipId;
    regs_[0xA4] = 0x01;
    regs_[0xA6] = 0x10;
    regs_[0xA8] = 0x79;
}

void Ft5x06::set_point(Event event, TouchPosition position) {
    // Each coordinate keeps 12 bits. For example, x = 800 (0x320) on a Down puts 0x03 in 0x03 and
    // 0x20 in 0x04.
    const unsigned x = static_cast<unsigned>(position.x) & 0xFFF;
    const unsigned y = static_cast<unsigned>(position.y) & 0xFFF;
    regs_[0x03] = static_cast<std::uint8_t>(event << 6 | x >> 8);
    regs_[0x04] = static_cast<std::uint8_t>(x & 0xFF);
    regs_[0x05] = static_cast<std::uint8_t>(y >> 8); // touch id 0
    regs_[0x06] = static_cast<std::uint8_t>(y & 0xFF);
    regs_[0x07] = 0x20;
    regs_[0x08] = 0x00;
}

bool Ft5x06::scan(std::optional<TouchPosition> finger) {
    if (finger) {
        // touching_ holds whether the previous scan saw the finger, so the first sample is Down
        // and later ones are Contact.
        set_point(touching_ ? Contact : Down, *finger);
        regs_[0x02] = 1;
        touching_ = true;
        last_ = *finger;
        return true;
    }
    if (touching_) {
        // The lift is reported at last_ and clears touching_, so later empty scans return false
        // and leave the up in the registers.
        set_point(Up, last_);
        regs_[0x02] = 0;
        touching_ = false;
        return true;
    }
    return false;
}

std::size_t Ft5x06::register_write(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte always sets the pointer, even when it is the only byte. The pointer advances
    // over read-only addresses too, so later bytes stay lined up with their addresses.
    pointer_ = data[0];
    for (std::size_t i = 1; i < size; ++i) {
        if (writable(pointer_)) {
            regs_[pointer_] = data[i];
        }
        ++pointer_;
    }
    return size;
}

void Ft5x06::register_read(std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        // pointer_ is 8-bit, so a read past 0xFF wraps to 0x00.
        data[i] = regs_[pointer_++];
    }
}

} // namespace sim
