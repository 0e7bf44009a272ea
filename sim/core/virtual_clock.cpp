#include "sim/core/virtual_clock.h"

namespace sim {

VirtualClock& clock() {
    static VirtualClock instance;
    return instance;
}

void VirtualClock::reset() {
    for (Event& e : events_) {
        e = Event{};
    }
    high_water_ = 0;
    now_ = 0;
    next_due_ = kNever;
    next_order_ = 0;
    pending_count_ = 0;
    pending_hardware_ = 0;
}

int VirtualClock::schedule(Nanos first, Nanos period, std::uint8_t level, EventFn fn, void* context,
                           const char* name) {
    for (int id = 0; id < kMaxEvents; ++id) {
        Event& e = events_[id];
        if (e.used) {
            continue;
        }
        e = Event{};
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
        if (id >= high_water_) {
            high_water_ = id + 1;
        }
        if (e.time < next_due_) {
            next_due_ = e.time;
        }
        return id;
    }
    return -1;
}

int VirtualClock::schedule_hardware(Nanos first, Nanos period, EventFn fn, void* context, const char* name) {
    const int id = schedule(first, period, 0, fn, context, name);
    if (id >= 0) {
        events_[id].kind = EventKind::Hardware;
    }
    return id;
}

void VirtualClock::cancel(int id) {
    if (!active(id)) {
        return;
    }
    Event& e = events_[id];
    if (e.pending) {
        --(e.kind == EventKind::Hardware ? pending_hardware_ : pending_count_);
    }
    e = Event{};
    recompute_next_due();
}

bool VirtualClock::active(int id) const {
    return id >= 0 && id < kMaxEvents && events_[id].used;
}

void VirtualClock::recompute_next_due() {
    Nanos best = kNever;
    for (int id = 0; id < high_water_; ++id) {
        const Event& e = events_[id];
        if (e.used && e.armed && e.time < best) {
            best = e.time;
        }
    }
    next_due_ = best;
}

void VirtualClock::advance_to(Nanos t) {
    if (t > now_) {
        now_ = t;
    }
    if (next_due_ > now_) {
        return;
    }
    for (int id = 0; id < high_water_; ++id) {
        Event& e = events_[id];
        if (!e.used || !e.armed || e.time > now_) {
            continue;
        }
        if (e.pending) {
            ++e.overruns;
        } else {
            e.pending = true;
            ++(e.kind == EventKind::Hardware ? pending_hardware_ : pending_count_);
        }
        if (e.period == 0) {
            e.armed = false;
            continue;
        }
        e.time += e.period;
        while (e.time <= now_) {
            ++e.overruns;
            e.time += e.period;
        }
    }
    recompute_next_due();
}

bool VirtualClock::has_pending(unsigned level_limit) const {
    if (pending_count_ == 0) {
        return false;
    }
    for (int id = 0; id < high_water_; ++id) {
        const Event& e = events_[id];
        if (e.used && e.pending && e.kind == EventKind::Interrupt && e.level < level_limit) {
            return true;
        }
    }
    return false;
}

int VirtualClock::take_pending(unsigned level_limit) {
    if (pending_count_ == 0) {
        return -1;
    }
    int best = -1;
    for (int id = 0; id < high_water_; ++id) {
        const Event& e = events_[id];
        if (!e.used || !e.pending || e.kind != EventKind::Interrupt || e.level >= level_limit) {
            continue;
        }
        if (best < 0 || e.level < events_[best].level ||
            (e.level == events_[best].level && e.order < events_[best].order)) {
            best = id;
        }
    }
    if (best >= 0) {
        events_[best].pending = false;
        --pending_count_;
    }
    return best;
}

int VirtualClock::take_pending_hardware() {
    if (pending_hardware_ == 0) {
        return -1;
    }
    int best = -1;
    for (int id = 0; id < high_water_; ++id) {
        const Event& e = events_[id];
        if (e.used && e.pending && e.kind == EventKind::Hardware &&
            (best < 0 || e.order < events_[best].order)) {
            best = id;
        }
    }
    if (best >= 0) {
        events_[best].pending = false;
        --pending_hardware_;
    }
    return best;
}

void VirtualClock::fire(int id) {
    if (!active(id)) {
        return;
    }
    Event& e = events_[id];
    EventFn fn = e.fn;
    void* context = e.context;
    if (!e.armed && !e.pending) {
        e = Event{};
    }
    if (fn != nullptr) {
        fn(context);
    }
}

const char* VirtualClock::name(int id) const {
    return active(id) ? events_[id].name : "";
}

std::uint8_t VirtualClock::level(int id) const {
    return active(id) ? events_[id].level : 0;
}

std::uint64_t VirtualClock::overruns(int id) const {
    return active(id) ? events_[id].overruns : 0;
}

} // namespace sim
