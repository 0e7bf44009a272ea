// The virtual clock of the simulated board and its event queue.
//
// Time is counted in nanoseconds since power-on of the current boot. Every interrupt source and
// every timed hardware completion is an event with a time, an interrupt level and a registration
// order. Events that fall due at the same instant are taken by level (0 first) and then in the
// order they were scheduled, so that a run is the same on every machine.
#pragma once

#include <cstdint>

#include "sim/core/event_heap.h"

namespace sim {

using Nanos = std::uint64_t;
constexpr Nanos kMicrosecond = 1'000;
constexpr Nanos kMillisecond = 1'000'000;
constexpr Nanos kSecond = 1'000'000'000;
constexpr Nanos kNever = ~Nanos{0};

// Interrupt levels below 16 are the microcontroller's priority levels. The kernel's own events
// come after every device interrupt that falls due at the same instant.
constexpr std::uint8_t kLevelDeviceCompletion = 200;
constexpr std::uint8_t kLevelKernelTick = 255;

// Interrupts need the CPU: they wait while interrupts are disabled or the CPU is halted.
// Hardware events model what a device does on its own (a counter expiring, a write finishing,
// the chamber warming up); they happen at their instant whatever the CPU does, before the
// interrupts of that instant.
enum class EventKind : std::uint8_t { Interrupt, Hardware };

using EventFn = void (*)(void* context);

class VirtualClock {
  public:
    static constexpr int kMaxEvents = 256;

    Nanos now() const { return now_; }

    // Schedules `fn` at `first` and then every `period` (0 for once). Returns an id >= 0, or -1
    // when the table is full.
    int schedule(Nanos first, Nanos period, std::uint8_t level, EventFn fn, void* context, const char* name);
    int schedule_after(Nanos delay, std::uint8_t level, EventFn fn, void* context, const char* name) {
        return schedule(now_ + delay, 0, level, fn, context, name);
    }
    // A hardware event (see EventKind).
    int schedule_hardware(Nanos first, Nanos period, EventFn fn, void* context, const char* name);
    // Cancels an event, pending or not. Ids of events that already ended are ignored.
    void cancel(int id);
    bool active(int id) const { return id >= 0 && id < kMaxEvents && events_[id].used; }

    // Earliest time an armed event falls due, or kNever.
    Nanos next_due() const { return due_.empty() ? kNever : due_.top_key().first; }

    // Moves time forward to `t` (never backward) and latches every event due at or before it as
    // pending. Periodic events re-arm one period later; a periodic event that falls due again
    // while still pending is counted as an overrun, as an interrupt flag that is already set.
    void advance_to(Nanos t) {
        if (t > now_) {
            now_ = t;
        }
        if (!due_.empty() && due_.top_key().first <= now_) {
            latch_due();
        }
    }

    // Moves time forward to `t` when `t` is not before now, nothing is pending and no event falls
    // due by then, which is all advance_to would do then; false (time unchanged) otherwise. (For a
    // `t` before now, advance_to still latches the events due now.)
    bool advance_quietly(Nanos t) {
        if (t < now_ || next_due() <= t || any_pending()) {
            return false;
        }
        now_ = t;
        return true;
    }

    // Takes the pending interrupt with the lowest level below `level_limit` (then the earliest
    // scheduled), clears it and returns its id, or -1.
    int take_pending(unsigned level_limit) {
        if (!has_pending(level_limit)) {
            return -1;
        }
        const int id = pending_interrupts_.top();
        pending_interrupts_.pop();
        events_[id].pending = false;
        return id;
    }
    bool has_pending(unsigned level_limit) const {
        return !pending_interrupts_.empty() && pending_interrupts_.top_key().first < level_limit;
    }
    // Any interrupt or hardware event pending, whatever its level.
    bool any_pending() const { return !pending_interrupts_.empty() || !pending_hardware_.empty(); }
    // Takes the earliest scheduled pending hardware event, or -1.
    int take_pending_hardware() {
        if (pending_hardware_.empty()) {
            return -1;
        }
        const int id = pending_hardware_.top();
        pending_hardware_.pop();
        events_[id].pending = false;
        return id;
    }
    // Runs the event's function; a one-shot event is freed first so the function may reuse it.
    void fire(int id) {
        if (!active(id)) {
            return;
        }
        Event& e = events_[id];
        EventFn fn = e.fn;
        void* context = e.context;
        if (!e.armed && !e.pending) {
            free_slot(id);
        }
        if (fn != nullptr) {
            fn(context);
        }
    }

    const char* name(int id) const { return active(id) ? events_[id].name : ""; }
    std::uint8_t level(int id) const { return active(id) ? events_[id].level : 0; }
    std::uint64_t overruns(int id) const { return active(id) ? events_[id].overruns : 0; }

    // Back to a power-on state: time 0, no events.
    void reset();

  private:
    struct Event {
        Nanos time;
        Nanos period;
        EventFn fn;
        void* context;
        const char* name;
        std::uint64_t order;
        std::uint64_t overruns;
        std::uint8_t level;
        EventKind kind;
        bool used;
        bool armed;
        bool pending;
    };
    using Queue = EventHeap<kMaxEvents>;

    void latch_due();
    void latch_pending(int id);
    void free_slot(int id);

    Event events_[kMaxEvents] = {};
    // One bit per slot, set while the slot is used; a new event takes the lowest free slot.
    static constexpr int kSlotWords = kMaxEvents / 64;
    std::uint64_t used_slots_[kSlotWords] = {};
    // Armed events by time due (then by scheduling order), and the pending ones in the order
    // they are taken: interrupts by level then scheduling order, hardware by scheduling order.
    Queue due_;
    Queue pending_interrupts_;
    Queue pending_hardware_;
    Nanos now_ = 0;
    std::uint64_t next_order_ = 0;
};

// The clock of the board being simulated in this process.
extern constinit VirtualClock g_clock;
inline VirtualClock& clock() {
    return g_clock;
}

} // namespace sim
