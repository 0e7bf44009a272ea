// The virtual clock of the simulated board and its event queue.
//
// Time is counted in nanoseconds since power-on of the current boot. Every interrupt source and
// every timed hardware completion is an event with a time, an interrupt level and a registration
// order. Events that fall due at the same instant are taken by level (0 first) and then in the
// order they were scheduled, so that a run is the same on every machine.
#pragma once

#include <cstdint>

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
    bool active(int id) const;

    // Earliest time an armed event falls due, or kNever.
    Nanos next_due() const { return next_due_; }

    // Moves time forward to `t` (never backward) and latches every event due at or before it as
    // pending. Periodic events re-arm one period later; a periodic event that falls due again
    // while still pending is counted as an overrun, as an interrupt flag that is already set.
    void advance_to(Nanos t);

    // Takes the pending interrupt with the lowest level below `level_limit` (then the earliest
    // scheduled), clears it and returns its id, or -1.
    int take_pending(unsigned level_limit);
    bool has_pending(unsigned level_limit) const;
    // Any interrupt or hardware event pending, whatever its level.
    bool any_pending() const { return pending_count_ + pending_hardware_ != 0; }
    // Takes the earliest scheduled pending hardware event, or -1.
    int take_pending_hardware();
    // Runs the event's function; a one-shot event is freed first so the function may reuse it.
    void fire(int id);

    const char* name(int id) const;
    std::uint8_t level(int id) const;
    std::uint64_t overruns(int id) const;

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

    void recompute_next_due();

    Event events_[kMaxEvents] = {};
    int high_water_ = 0;
    Nanos now_ = 0;
    Nanos next_due_ = kNever;
    std::uint64_t next_order_ = 0;
    int pending_count_ = 0;
    int pending_hardware_ = 0;
};

// The clock of the board being simulated in this process.
VirtualClock& clock();

} // namespace sim
