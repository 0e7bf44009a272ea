/*
 * Models the board's USB root port and its transfer engine. Plugging, unplugging and VBUS changes
 * all go through update_attach, which either schedules an attach after the debounce time or
 * detaches at once, and each change raises a port event at interrupt level. submit takes a free
 * slot and calls the device right away, keeping IN data in the slot. It then schedules the
 * completion for the bus time plus the device's time, and complete copies the data to the caller
 * and calls done. A detach cancels each pending slot's event and reschedules it with Detached, and
 * power_on drops every slot without cancelling anything.
 */
#include "sim/devices/usb_host_port.h"

#include <cstring>

namespace sim {

void UsbHostPort::plug(UsbDevice* device) {
    // A device already plugged in is first taken away through update_attach, so its detach
    // interrupt fires and its pending transfers end before the new device is set.
    if (device_ != nullptr) {
        device_ = nullptr;
        update_attach();
    }
    device_ = device;
    ++plug_generation_;
    if (device_ != nullptr && vbus_) {
        device_->power_up();
    }
    update_attach();
}

void UsbHostPort::set_port_handler(PortEventFn fn, void* context) {
    handler_ = fn;
    handler_context_ = context;
}

void UsbHostPort::set_vbus(bool on) {
    // Returning early on an unchanged value keeps power_up from running twice for one power-on.
    if (on == vbus_) {
        return;
    }
    vbus_ = on;
    if (on && device_ != nullptr) {
        device_->power_up();
    }
    update_attach();
}

// The device is attached a debounce time after it is both plugged in and powered, and detached
// at once when either ends.
void UsbHostPort::update_attach() {
    const bool connected = device_ != nullptr && vbus_;
    if (!connected) {
        if (attach_event_ >= 0) {
            clock().cancel(attach_event_);
            attach_event_ = -1;
        }
        if (attached_) {
            detach_now();
        }
        return;
    }
    // The event guard stops a second debounce from being scheduled while one is already waiting,
    // so replugging during the debounce does not restart the timer.
    if (!attached_ && attach_event_ < 0) {
        attach_event_ = clock().schedule_hardware(
            clock().now() + timing_.attach_debounce, 0,
            [](void* self) {
                auto* port = static_cast<UsbHostPort*>(self);
                // The id is cleared before attach_now so that a later update_attach sees that no
                // attach is pending.
                port->attach_event_ = -1;
                port->attach_now();
            },
            this, "USB attach");
    }
}

void UsbHostPort::attach_now() {
    attached_ = true;
    ++counters_.attaches;
    intsts1_ |= kIntsts1Attach;
    raise_port_event();
}

void UsbHostPort::detach_now() {
    attached_ = false;
    ++counters_.detaches;
    intsts1_ |= kIntsts1Detach;
    finish_all_detached();
    raise_port_event();
}

void UsbHostPort::raise_port_event() {
    // A zero-delay event at the controller's level runs the handler from the clock, never inside
    // the plug or VBUS call that caused it.
    clock().schedule_after(
        0, kInterruptLevel,
        [](void* self) {
            auto* port = static_cast<UsbHostPort*>(self);
            if (port->handler_ != nullptr) {
                port->handler_(port->handler_context_);
            }
        },
        this, "USB port");
}

void UsbHostPort::finish_all_detached() {
    for (Slot& slot : slots_) {
        if (slot.used) {
            if (slot.event >= 0) {
                clock().cancel(slot.event);
            }
            slot.result = Result::Detached;
            slot.actual = 0;
            // The slot stays used until this rescheduled completion fires, so pending() still
            // reports it during detached_completion.
            schedule(slot, timing_.detached_completion);
        }
    }
}

void UsbHostPort::port_reset() {
    ++counters_.port_resets;
    if (attached_ && device_ != nullptr) {
        device_->bus_reset();
    }
}

void UsbHostPort::schedule(Slot& slot, Nanos delay) {
    slot.event =
        clock().schedule_after(delay, kInterruptLevel, &UsbHostPort::complete, &slot, "USB transfer");
}

void UsbHostPort::complete(void* p) {
    Slot& slot = *static_cast<Slot*>(p);
    if (!slot.used) {
        return;
    }
    const Request request = slot.request;
    const Result result = slot.result;
    const std::uint32_t actual = slot.actual;
    // Staged data reaches the caller's buffer only on Done, so a stalled or detached IN transfer
    // leaves that buffer untouched.
    if (result == Result::Done && actual > 0 && request.data != nullptr && !slot.staged.empty()) {
        std::memcpy(request.data, slot.staged.data(), actual);
    }
    // The slot is freed before done runs, so the callback can submit again and reuse this slot.
    slot.used = false;
    slot.event = -1;
    if (request.done != nullptr) {
        request.done(request.context, result, actual);
    }
}

int UsbHostPort::submit(const Request& request) {
    Slot* slot = nullptr;
    for (Slot& s : slots_) {
        if (!s.used) {
            slot = &s;
            break;
        }
    }
    if (slot == nullptr) {
        return 0;
    }
    slot->port = this;
    slot->used = true;
    slot->id = next_id_++;
    slot->request = request;
    slot->event = -1;
    slot->actual = 0;
    slot->staged.clear();
    ++counters_.transfers;
    // Without an attached device no device call is made, and the transfer ends as Detached after
    // detached_completion.
    if (!attached_ || device_ == nullptr) {
        slot->result = Result::Detached;
        schedule(*slot, timing_.detached_completion);
        return slot->id;
    }
    // A control transfer is IN when bit 7 of bmRequestType is set.
    const bool in = request.kind == Kind::BulkIn ||
                    (request.kind == Kind::Control && (request.setup.request_type & 0x80u) != 0);
    UsbReply reply;
    if (in) {
        slot->staged.assign(request.length, 0);
    }
    switch (request.kind) {
    case Kind::Control: {
        std::vector<std::uint8_t> out;
        std::uint8_t* data = nullptr;
        if (in) {
            data = slot->staged.data();
        } else if (request.length > 0) {
            // OUT control data is copied into a local buffer because control() takes a writable
            // pointer while the caller's data stays as it is.
            out.assign(request.data, request.data + request.length);
            data = out.data();
        }
        UsbSetup setup = request.setup;
        // The setup length always follows request.length, cut to 16 bits.
        setup.length = static_cast<std::uint16_t>(request.length);
        reply = device_->control(setup, data);
        break;
    }
    case Kind::BulkOut:
        reply = device_->bulk_out(request.endpoint, request.data, request.length);
        break;
    case Kind::BulkIn:
        reply = device_->bulk_in(request.endpoint, slot->staged.data(), request.length);
        break;
    }
    if (reply.handshake == UsbHandshake::NoAnswer) {
        // No event is scheduled here, so only abort or a detach frees this slot.
        return slot->id; // stays pending until aborted or the device leaves
    }
    slot->result = reply.handshake == UsbHandshake::Ack ? Result::Done : Result::Stall;
    // The actual count is capped at the request length, so a device reporting 600 bytes for a
    // 512-byte request gives 512. A stall gives 0.
    slot->actual = reply.handshake == UsbHandshake::Ack
                       ? (reply.actual < request.length ? reply.actual : request.length)
                       : 0;
    counters_.bytes += slot->actual;
    // With the default timing, 512 bytes take 20000 + 25 × 512 = 32800 ns plus reply.device_time.
    schedule(*slot, timing_.transfer_overhead + timing_.ns_per_byte * slot->actual + reply.device_time);
    return slot->id;
}

// The slot's event is cancelled and done is never called, so the caller gets no completion for an
// aborted id.
bool UsbHostPort::abort(int id) {
    for (Slot& slot : slots_) {
        if (slot.used && slot.id == id) {
            if (slot.event >= 0) {
                clock().cancel(slot.event);
            }
            slot.used = false;
            slot.event = -1;
            ++counters_.aborts;
            return true;
        }
    }
    return false;
}

bool UsbHostPort::pending(int id) const {
    for (const Slot& slot : slots_) {
        if (slot.used && slot.id == id) {
            return true;
        }
    }
    return false;
}

int UsbHostPort::pending_count() const {
    int n = 0;
    for (const Slot& slot : slots_) {
        n += slot.used ? 1 : 0;
    }
    return n;
}

std::uint32_t UsbHostPort::read(std::uint32_t offset, unsigned bytes, std::uint32_t stored) {
    (void)bytes;
    switch (offset) {
    case kSyssts0:
        return attached_ ? 0x0001u : 0u;
    case kDvstctr0:
        // While attached, bits 2..0 read as 3, combined with the VBUS bit when VBUS is on.
        return (vbus_ ? kDvstctr0Vbus : 0u) | (attached_ ? 0x0003u : 0u);
    case kIntsts1:
        return intsts1_;
    default:
        return stored;
    }
}

std::uint32_t UsbHostPort::write(std::uint32_t offset, unsigned bytes, std::uint32_t value) {
    (void)bytes;
    switch (offset) {
    case kDvstctr0:
        set_vbus((value & kDvstctr0Vbus) != 0);
        return value & kDvstctr0Vbus;
    case kIntsts1:
        // Bits written as 1 keep their state and bits written as 0 clear, so writing
        // ~kIntsts1Attach clears only the attach flag.
        intsts1_ &= value; // write 0 to clear
        return intsts1_;
    default:
        return value;
    }
}

void UsbHostPort::power_on() {
    // The clock was reset with the boot: earlier event ids mean nothing any more.
    for (Slot& slot : slots_) {
        slot.used = false;
        slot.event = -1;
        slot.staged.clear();
    }
    attach_event_ = -1;
    vbus_ = false;
    attached_ = false;
    intsts1_ = 0;
    // The port handler is cleared too, so the host must register it again after each power-on, and
    // a plugged device is not powered until VBUS is switched on.
    handler_ = nullptr;
    handler_context_ = nullptr;
    counters_ = {};
}

} // namespace sim
