/*
 * Models the controller's registers 0x8000..0x81FF in a 512-byte array reached through reg and
 * set, so other addresses read 0 and drop writes. registers_reset loads the configuration and
 * identification. scan writes reports into the status and first point only while the host has
 * cleared the status. reset_released latches the address from INT and schedules a check 5 ms later
 * of INT's level. register_write and register_read share the 16-bit pointer_.
 */
#include "sim/devices/gt911.h"

namespace sim {

Gt911::Gt911() : TouchController("GT911") {
    timing().scan_period = 10 * kMillisecond;
    address_ = kAddressIntHigh;
}

std::uint8_t Gt911::reg(std::uint16_t address) const {
    // kBase + 0x200 is 0x8200, so 0x81FF is the last stored address.
    return address >= kBase && address < kBase + regs_.size() ? regs_[address - kBase] : 0;
}

void Gt911::set(std::uint16_t address, std::uint8_t value) {
    if (address >= kBase && address < kBase + regs_.size()) {
        regs_[address - kBase] = value;
    }
}

void Gt911::set16(std::uint16_t address, unsigned value) {
    set(address, static_cast<std::uint8_t>(value & 0xFF));
    set(static_cast<std::uint16_t>(address + 1), static_cast<std::uint8_t>(value >> 8));
}

bool Gt911::writable(std::uint16_t address) {
    // The status register is writable so the host can write 0 to free the buffer.
    return address == 0x8040 || (address >= 0x8047 && address <= 0x80FF) || address == kRegStatus;
}

void Gt911::registers_reset() {
    regs_.fill(0);
    pointer_ = 0;
    touch_reported_ = false;
    set(0x8047, 0x41);
    set16(0x8048, 800);
    set16(0x804A, 480);
    set(0x804C, 5);
    set(0x804D, 0x35);
    set(0x8140, '9');
    set(0x8141, '1');
    set(0x8142, '1');
    set(0x8143, '\0');
    set16(0x8144, 0x1060);
    set16(0x8146, 800);
    set16(0x8148, 480);
}

void Gt911::reset_released(bool int_level) {
    latched_int_level_ = int_level;
    address_ = int_level ? kAddressIntHigh : kAddressIntLow;
    // Any check still pending from an earlier release is cancelled, leaving one window measured
    // from the latest release.
    clock().cancel(hold_event_);
    hold_event_ = clock().schedule_hardware(
        clock().now() + kAddressSelectHold, 0,
        [](void* self) {
            auto* chip = static_cast<Gt911*>(self);
            // The event has fired, so its id is dropped before the check runs.
            chip->hold_event_ = -1;
            chip->check_address_hold();
        },
        this, "GT911 address select");
}

void Gt911::check_address_hold() {
    // Compares INT at the end of the window with the level latched at release; a mismatch counts
    // one violation.
    if (lines()->int_line_level() != latched_int_level_) {
        note_violation();
    }
}

bool Gt911::scan(std::optional<TouchPosition> finger) {
    // While bit 7 is set, nothing is written. touch_reported_ is kept, so a lift is still reported
    // once the host frees the buffer.
    if ((status() & 0x80) != 0) {
        return false; // the host has not taken the last report yet
    }
    if (finger) {
        set(0x814F, 0); // track id
        // x and y are stored low byte first at 0x8150 and 0x8152; status 0x81 then means buffer
        // ready with one touch.
        set16(0x8150, static_cast<unsigned>(finger->x));
        set16(0x8152, static_cast<unsigned>(finger->y));
        set16(0x8154, 0x20); // size
        set(0x8156, 0);
        set(kRegStatus, 0x81);
        touch_reported_ = true;
        return true;
    }
    // The lift sets status 0x80: buffer ready with zero touches.
    if (touch_reported_) {
        set(kRegStatus, 0x80);
        touch_reported_ = false;
        return true;
    }
    return false;
}

std::size_t Gt911::register_write(const std::uint8_t* data, std::size_t size) {
    if (size >= 2) {
        // The address is big-endian: bytes 0x81, 0x4E set pointer 0x814E. A one-byte write keeps
        // the old pointer, and data starts at the third byte.
        pointer_ = static_cast<std::uint16_t>(data[0] << 8 | data[1]);
    }
    for (std::size_t i = 2; i < size; ++i) {
        if (writable(pointer_)) {
            set(pointer_, data[i]);
        }
        ++pointer_;
    }
    return size;
}

void Gt911::register_read(std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        // Reads past 0x81FF return 0. The 16-bit pointer wraps after 0xFFFF.
        data[i] = reg(pointer_++);
    }
}

} // namespace sim
