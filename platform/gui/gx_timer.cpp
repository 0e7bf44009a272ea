// Timers of 20 ms ticks, each the pair (owner, id). A tick first counts every running timer down
// and notes those that expire (a one-shot is stopped before its event goes out), then delivers
// their events in order. Handlers may start, restart or stop any timer, their own included: an
// expiry whose timer was restarted or stopped after it was noted is not delivered.
#include "gx_internal.h"

namespace gx {

namespace {

// A noted expiry: the slot and its generation at expiry, compared again before delivery.
struct Expiry {
    unsigned slot;
    ULONG generation;
};

// Matches running slots and one-shots whose expiry is still waiting for delivery. Restarting a
// timer from its own handler therefore reuses its slot.
Timer* find(GX_WIDGET* owner, UINT id) {
    for (Timer& t : g_system.timers) {
        if ((t.active || t.expiring) && t.owner == owner && t.id == id) {
            return &t;
        }
    }
    return nullptr;
}

} // namespace

void timers_reset() {
    for (Timer& t : g_system.timers) {
        t = Timer{};
    }
    g_system.ticking = false;
    g_system.next_tick = 0;
}

bool timers_running() {
    return g_system.ticking;
}

void timers_tick() {
    // kMaxTimers entries suffice, since each slot is noted at most once per tick.
    Expiry expired[kMaxTimers];
    unsigned count = 0;
    bool any_active = false;
    for (unsigned i = 0; i < kMaxTimers; ++i) {
        Timer& t = g_system.timers[i];
        if (!t.active) {
            continue;
        }
        // start rejects initial_ticks of 0 and reloads use a nonzero reschedule, so remaining is
        // at least 1 here and cannot wrap.
        if (--t.remaining == 0) {
            if (t.reschedule != 0) {
                t.remaining = t.reschedule;
            } else {
                t.active = false;
                // expiring keeps the slot reserved, so start cannot hand it to another timer
                // before this event goes out.
                t.expiring = true;
            }
            expired[count++] = Expiry{i, t.generation};
        }
        any_active = any_active || t.active;
    }
    // Reflects the state after counting down; handlers below that start timers set it again.
    g_system.ticking = any_active;
    for (unsigned k = 0; k < count; ++k) {
        Timer& t = g_system.timers[expired[k].slot];
        // start and stop both bump generation. A slot restarted, stopped or reused after being
        // noted no longer matches, and its old expiry is dropped.
        if (t.generation != expired[k].generation || !(t.active || t.expiring)) {
            continue;
        }
        t.expiring = false;
        GX_WIDGET* owner = t.owner;
        GX_EVENT event = {};
        event.gx_event_type = GX_EVENT_TIMER;
        event.gx_event_target = owner;
        event.gx_event_payload.gx_event_timer_id = t.id;
        deliver(owner, &event);
    }
}

void timers_stop_owned_in(GX_WIDGET* subtree_root, UINT id) {
    for (Timer& t : g_system.timers) {
        if (!(t.active || t.expiring) || t.id != id) {
            continue;
        }
        // Walks up the owner's parent chain. The timer stops when the subtree root is its owner or
        // any of its ancestors.
        for (GX_WIDGET* w = t.owner; w != nullptr; w = w->gx_widget_parent) {
            if (w == subtree_root) {
                gx_system_timer_stop(t.owner, id);
                break;
            }
        }
    }
}

} // namespace gx

using namespace gx;

extern "C" {

UINT gx_system_timer_start(GX_WIDGET* owner, UINT timer_id, UINT initial_ticks, UINT reschedule_ticks) {
    if (!valid(owner)) {
        return GX_PTR_ERROR;
    }
    // A zero count would wrap on the first decrement in timers_tick.
    if (initial_ticks == 0) {
        return GX_INVALID_VALUE;
    }
    Timer* t = find(owner, timer_id);
    if (t == nullptr) {
        for (Timer& free_slot : g_system.timers) {
            if (!free_slot.active && !free_slot.expiring) {
                t = &free_slot;
                break;
            }
        }
    }
    if (t == nullptr) {
        return GX_OUT_OF_TIMERS;
    }
    t->owner = owner;
    t->id = timer_id;
    t->remaining = initial_ticks;
    t->reschedule = reschedule_ticks;
    // Invalidates any expiry of this slot already noted by a tick in progress.
    t->generation++;
    t->active = true;
    t->expiring = false;
    // The first running timer starts the schedule one period from now. Later starts leave
    // next_tick alone.
    if (!g_system.ticking) {
        g_system.ticking = true;
        g_system.next_tick = tx_time_get() + GX_SYSTEM_TIMER_TICKS;
    }
    return GX_SUCCESS;
}

UINT gx_system_timer_stop(GX_WIDGET* owner, UINT timer_id) {
    if (owner == nullptr) {
        return GX_PTR_ERROR;
    }
    bool stopped = false;
    for (Timer& t : g_system.timers) {
        // timer_id 0 stops every timer of the owner. GX_NOT_FOUND is returned when none matched.
        if ((t.active || t.expiring) && t.owner == owner && (timer_id == 0 || t.id == timer_id)) {
            t.active = false;
            t.expiring = false;
            t.generation++;
            stopped = true;
        }
    }
    return stopped ? GX_SUCCESS : GX_NOT_FOUND;
}

} // extern "C"
