/*
 * Keeps the clock's event table. A slot bitmap hands out ids, the due queue holds armed events
 * keyed by time then order, and latching moves events that are due into one of two pending queues.
 * A second latch before the event is taken only counts an overrun.
 */
#include "sim/core/virtual_clock.h"

#include <bit>

namespace sim {

constinit VirtualClock g_clock;

void VirtualClock::reset() {
    for (Event& e : events_) {
        e = Event{};
    }
    for (std::uint64_t& word : used_slots_) {
        word = 0;
    }
    due_.clear();
    pending_interrupts_.clear();
    pending_hardware_.clear();
    now_ = 0;
    next_order_ = 0;
}

int VirtualClock::schedule(Nanos first, Nanos period, std::uint8_t level, EventFn fn, void* context,
                           const char* name) {
    int id = -1;
    for (int w = 0; w < kSlotWords; ++w) {
        if (used_slots_[w] != ~std::uint64_t{0}) {
            // countr_one counts the trailing set bits, which gives the lowest clear bit: a word
            // with slots 0 to 2 used yields id w*64+3.
            id = w * 64 + std::countr_one(used_slots_[w]);
            used_slots_[w] |= std::uint64_t{1} << (id % 64);
            break;
        }
    }
    if (id < 0) {
        return -1;
    }
    Event& e = events_[id];
    e = Event{};
    // A first time already past is raised to now, so the event is latched at the next advance
    // instead of sorting before events already due.
    e.time = first < now_ ? now_ : first;
    e.period = period;
    e.fn = fn;
    e.context = context;
    e.name = name;
    e.order = next_order_++;
    e.level = level;
    e.kind = EventKind::Interrupt;
    e.used = true;
    e.armed = true;
    due_.push(id, {e.time, e.order});
    return id;
}

int VirtualClock::schedule_hardware(Nanos first, Nanos period, EventFn fn, void* context, const char* name) {
    const int id = schedule(first, period, 0, fn, context, name);
    if (id >= 0) {
        events_[id].kind = EventKind::Hardware;
    }
    return id;
}

void VirtualClock::free_slot(int id) {
    events_[id] = Event{};
    used_slots_[id / 64] &= ~(std::uint64_t{1} << (id % 64));
}

void VirtualClock::cancel(int id) {
    if (!active(id)) {
        return;
    }
    due_.remove(id);
    pending_interrupts_.remove(id);
    pending_hardware_.remove(id);
    free_slot(id);
}

void VirtualClock::latch_pending(int id) {
    Event& e = events_[id];
    if (e.pending) {
        ++e.overruns;
        return;
    }
    e.pending = true;
    if (e.kind == EventKind::Hardware) {
        // Hardware events are ordered only by scheduling order; the second key part is unused.
        pending_hardware_.push(id, {e.order, 0});
    } else {
        pending_interrupts_.push(id, {e.level, e.order});
    }
}

// Latches every armed event due by now.
void VirtualClock::latch_due() {
    while (!due_.empty() && due_.top_key().first <= now_) {
        const int id = due_.top();
        Event& e = events_[id];
        latch_pending(id);
        if (e.period == 0) {
            e.armed = false;
            due_.pop();
            continue;
        }
        e.time += e.period;
        // Whole periods that were skipped count as overruns: period 10, time 10, now 35 latches
        // once, adds overruns for 20 and 30, and re-arms at 40.
        while (e.time <= now_) {
            ++e.overruns;
            e.time += e.period;
        }
        due_.rekey_top({e.time, e.order});
    }
}

} // namespace sim
