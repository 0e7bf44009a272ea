// The high-speed USB host controller of the board, as far as the host stack uses it: its root
// port with the VBUS switch (DVSTCTR0 bit 9), attach and detach detection, and a transfer engine
// that moves control and bulk transfers to the device plugged into the port.
//
// A device is attached while it is plugged in and the port powers it, from a debounce time after
// both became true. Each transfer takes bus time (a fixed overhead and a per-byte time at the
// bus's throughput) plus the time the device says it needs, and ends with a completion interrupt
// at the controller's level; a transfer the device never answers stays pending until the host
// aborts it. Pulling the device, or switching VBUS off, ends every pending transfer with
// `Detached` shortly after, as the controller reports its pipes when the line goes idle.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/core/virtual_clock.h"
#include "sim/devices/usb_device.h"

namespace sim {

class UsbHostPort {
  public:
    static constexpr std::uint8_t kInterruptLevel = 4;
    static constexpr int kMaxPending = 8;

    // Register offsets of the controller block (16-bit registers) the model gives meaning to.
    static constexpr std::uint32_t kSyssts0 = 0x04;  // bits 1..0: line state (non-zero while attached)
    static constexpr std::uint32_t kDvstctr0 = 0x08; // bit 9 VBUS enable; bits 2..0 speed while attached
    static constexpr std::uint32_t kIntsts1 = 0x42;  // bit 11 attach, bit 12 detach; write 0 to clear
    static constexpr std::uint32_t kDvstctr0Vbus = 0x0200;
    static constexpr std::uint32_t kIntsts1Attach = 0x0800;
    static constexpr std::uint32_t kIntsts1Detach = 0x1000;

    enum class Kind : std::uint8_t { Control, BulkOut, BulkIn };
    enum class Result : std::uint8_t { Done, Stall, Detached };
    // Runs in interrupt context when a transfer ends.
    using CompletionFn = void (*)(void* context, Result result, std::uint32_t actual);
    // Runs in interrupt context when the port's attach state changed.
    using PortEventFn = void (*)(void* context);

    struct Request {
        Kind kind = Kind::Control;
        std::uint8_t endpoint = 0; // endpoint number of a bulk transfer
        UsbSetup setup;            // control transfers
        std::uint8_t* data = nullptr;
        std::uint32_t length = 0;
        CompletionFn done = nullptr;
        void* context = nullptr;
    };

    struct Timing {
        Nanos attach_debounce = 100 * kMillisecond; // connect detection after power and plug
        Nanos transfer_overhead = 20 * kMicrosecond;
        Nanos ns_per_byte = 25; // 40 MB/s on the bus
        Nanos detached_completion = 100 * kMicrosecond;
    };

    struct Counters {
        std::uint64_t transfers = 0;
        std::uint64_t bytes = 0;
        std::uint64_t aborts = 0;
        std::uint64_t attaches = 0;
        std::uint64_t detaches = 0;
        std::uint64_t port_resets = 0;
    };

    UsbHostPort() = default;
    UsbHostPort(const UsbHostPort&) = delete;
    UsbHostPort& operator=(const UsbHostPort&) = delete;

    // ----- the world -----
    // Plugs `device` in (one already there is pulled first); nullptr pulls it.
    void plug(UsbDevice* device);
    void unplug() { plug(nullptr); }
    UsbDevice* device() const { return device_; }
    bool attached() const { return attached_; }

    // ----- the host side -----
    void set_port_handler(PortEventFn fn, void* context);
    void set_vbus(bool on);
    bool vbus() const { return vbus_; }
    // Reset signalling on the port; the device goes back to its default address.
    void port_reset();
    // Starts a transfer; returns its id (> 0), or 0 when every transfer slot is busy.
    int submit(const Request& request);
    // Ends a pending transfer without a completion; false when it already ended.
    bool abort(int id);
    bool pending(int id) const;
    int pending_count() const;

    // Registers of the controller block (see the offsets above).
    std::uint32_t read(std::uint32_t offset, unsigned bytes, std::uint32_t stored);
    std::uint32_t write(std::uint32_t offset, unsigned bytes, std::uint32_t value);

    Timing& timing() { return timing_; }
    const Counters& counters() const { return counters_; }

    // Board power-on: VBUS off, nothing pending, registers at reset; a plugged device stays in.
    void power_on();

  private:
    struct Slot {
        UsbHostPort* port = nullptr;
        int id = 0;
        int event = -1;
        bool used = false;
        Request request;
        Result result = Result::Done;
        std::uint32_t actual = 0;
        std::vector<std::uint8_t> staged; // IN data, delivered at completion
    };

    void update_attach();
    void attach_now();
    void detach_now();
    void raise_port_event();
    void finish_all_detached();
    void schedule(Slot& slot, Nanos delay);
    static void complete(void* slot);

    UsbDevice* device_ = nullptr;
    bool vbus_ = false;
    bool attached_ = false;
    int attach_event_ = -1;
    std::uint64_t plug_generation_ = 0;
    std::uint32_t intsts1_ = 0;
    PortEventFn handler_ = nullptr;
    void* handler_context_ = nullptr;
    int next_id_ = 1;
    Slot slots_[kMaxPending];
    Timing timing_;
    Counters counters_;
};

} // namespace sim
