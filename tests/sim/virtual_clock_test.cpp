// The virtual clock's event queue: which event is taken when, the same on every run. Replays and
// exploration seeds depend on the order of events that fall due at one instant, so the queue is
// checked against a plain model of that order (every event looked at, every time).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/core/virtual_clock.h"

namespace {

using sim::EventKind;
using sim::kMillisecond;
using sim::kNever;
using sim::Nanos;
using sim::VirtualClock;

// The order the clock keeps, written as plainly as it can be: a table of slots scanned in full.
class PlainClock {
  public:
    Nanos now() const { return now_; }

    // Takes the lowest free slot and returns its id, or -1 once all kMaxEvents slots are used. The
    // slot starts armed and not pending, and it gets the next value of order_, which breaks ties
    // between events of one level.
    int schedule(Nanos first, Nanos period, std::uint8_t level, EventKind kind) {
        for (int id = 0; id < VirtualClock::kMaxEvents; ++id) {
            if (!slots_[id].used) {
                slots_[id] =
                    Slot{first < now_ ? now_ : first, period, order_++, 0, level, kind, true, true, false};
                return id;
            }
        }
        return -1;
    }
    // Resetting the slot clears used, armed and pending together, so the event leaves both the due
    // set and the pending set and the slot is free for the next schedule; an unused or
    // out-of-range id is ignored.
    void cancel(int id) {
        if (active(id)) {
            slots_[id] = Slot{};
        }
    }
    bool active(int id) const { return id >= 0 && id < VirtualClock::kMaxEvents && slots_[id].used; }
    // An inactive slot reports no overruns, so a freed slot compares equal to a freed slot in the
    // real clock.
    std::uint64_t overruns(int id) const { return active(id) ? slots_[id].overruns : 0; }

    // Only armed slots count; a one-shot that has latched but is still pending is disarmed and no
    // longer due. kNever means nothing is armed.
    Nanos next_due() const {
        Nanos best = kNever;
        for (const Slot& s : slots_) {
            if (s.used && s.armed && s.time < best) {
                best = s.time;
            }
        }
        return best;
    }
    // Time never goes back, but a target before now still latches whatever is due at or before
    // now. Each due armed slot becomes pending, and it counts an overrun if it was already
    // pending. A one-shot then disarms; a periodic slot steps forward past now. Trace of the tick
    // test: at 2 ms the tick is still pending, so overruns is 1 and it moves to 3 ms; at 4 ms + 1
    // it is due again (2), steps to 4 ms, which is still not after now (3), and ends at 5 ms.
    void advance_to(Nanos t) {
        now_ = t > now_ ? t : now_;
        for (Slot& s : slots_) {
            if (!s.used || !s.armed || s.time > now_) {
                continue;
            }
            s.overruns += s.pending ? 1 : 0;
            s.pending = true;
            if (s.period == 0) {
                s.armed = false;
                continue;
            }
            // Each period that is still at or before now is an instant missed while the event
            // waited, so each one adds an overrun.
            for (s.time += s.period; s.time <= now_; s.time += s.period) {
                ++s.overruns;
            }
        }
    }
    // Picks, among pending slots of the kind asked for with a level below level_limit, the lowest
    // level and then the lowest order. It clears pending but leaves the slot used; fire frees it.
    // Hardware events are modelled with level 0, so only scheduling order ranks them.
    int take(EventKind kind, unsigned level_limit) {
        int best = -1;
        for (int id = 0; id < VirtualClock::kMaxEvents; ++id) {
            const Slot& s = slots_[id];
            if (!s.used || !s.pending || s.kind != kind || s.level >= level_limit) {
                continue;
            }
            if (best < 0 || s.level < slots_[best].level ||
                (s.level == slots_[best].level && s.order < slots_[best].order)) {
                best = id;
            }
        }
        if (best >= 0) {
            slots_[best].pending = false;
        }
        return best;
    }
    // Only interrupts count here, as in has_pending; any_pending also counts hardware events.
    bool has(unsigned level_limit) const {
        for (const Slot& s : slots_) {
            if (s.used && s.pending && s.kind == EventKind::Interrupt && s.level < level_limit) {
                return true;
            }
        }
        return false;
    }
    bool any_pending() const {
        for (const Slot& s : slots_) {
            if (s.used && s.pending) {
                return true;
            }
        }
        return false;
    }
    // Frees the slot only when it is disarmed and not pending, which is a one-shot that has been
    // taken. A periodic slot stays armed and stays in use, and fire(-1) after an empty take is
    // ignored through active.
    void fire(int id) {
        if (active(id) && !slots_[id].armed && !slots_[id].pending) {
            slots_[id] = Slot{};
        }
    }

  private:
    // time is when an armed slot next falls due; pending means latched and waiting for take; order
    // is the global scheduling count used for ties.
    struct Slot {
        Nanos time = 0;
        Nanos period = 0;
        std::uint64_t order = 0;
        std::uint64_t overruns = 0;
        std::uint8_t level = 0;
        EventKind kind = EventKind::Interrupt;
        bool used = false;
        bool armed = false;
        bool pending = false;
    };
    Slot slots_[VirtualClock::kMaxEvents];
    Nanos now_ = 0;
    // Never reused, so an event scheduled into a freed slot ranks after every event that was
    // scheduled before it.
    std::uint64_t order_ = 0;
};

// Names of the fired events in firing order; each test clears it before firing.
std::vector<std::string> g_fired;

void note_fired(void* context) {
    g_fired.push_back(static_cast<const char*>(context));
}

// Hardware events take no level. The name serves both as the fire context that note_fired pushes
// and as the event's name; note_fired only reads it.
int add(VirtualClock& clock, Nanos first, Nanos period, std::uint8_t level, const char* name,
        EventKind kind = EventKind::Interrupt) {
    void* context = const_cast<char*>(name);
    return kind == EventKind::Hardware ? clock.schedule_hardware(first, period, note_fired, context, name)
                                       : clock.schedule(first, period, level, note_fired, context, name);
}

// Takes and fires every pending event the way the kernel does: hardware first, then interrupts.
void fire_pending(VirtualClock& clock, unsigned level_limit = 256) {
    // All hardware events are drained before any interrupt is taken, so an interrupt of level 0
    // still fires after every hardware event due at the same instant.
    for (int id = clock.take_pending_hardware(); id >= 0; id = clock.take_pending_hardware()) {
        clock.fire(id);
    }
    for (int id = clock.take_pending(level_limit); id >= 0; id = clock.take_pending(level_limit)) {
        clock.fire(id);
    }
}

// Example for "by level": levels 5, 2, 9, 0 fire as e3 (0), e1 (2), e0 (5), e2 (9). With a limit
// of 5 and levels 6, 2, 5, 1, only levels 1 and 2 are below 5, so e0 and e2 stay pending.
TEST(VirtualClock, EventsOfOneInstantAreTakenHardwareFirstThenByLevelThenInTheOrderScheduled) {
    struct Case {
        const char* what;
        std::vector<int> levels; // scheduled in this order, all due at 1 ms; -1: hardware
        unsigned level_limit;
        std::vector<std::string> fired;
    };
    const Case cases[] = {
        {"by level", {5, 2, 9, 0}, 256, {"e3", "e1", "e0", "e2"}},
        {"same level: scheduling order", {4, 4, 4}, 256, {"e0", "e1", "e2"}},
        {"hardware before every interrupt", {0, -1, 3, -1}, 256, {"e1", "e3", "e0", "e2"}},
        {"level limit keeps the rest pending", {6, 2, 5, 1}, 5, {"e3", "e1"}},
        {"kernel tick after device completions", {255, 200, 7}, 256, {"e2", "e1", "e0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto clock = std::make_unique<VirtualClock>();
        // Every name is pushed before any c_str is taken in the next loop. A later push_back could
        // move the strings and leave the clock with dangling name pointers.
        static std::vector<std::string> names;
        names.clear();
        for (std::size_t i = 0; i < c.levels.size(); ++i) {
            names.push_back("e" + std::to_string(i));
        }
        for (std::size_t i = 0; i < c.levels.size(); ++i) {
            const int level = c.levels[i];
            ASSERT_LE(0, add(*clock, kMillisecond, 0, static_cast<std::uint8_t>(level < 0 ? 0 : level),
                             names[i].c_str(), level < 0 ? EventKind::Hardware : EventKind::Interrupt));
        }
        g_fired.clear();
        clock->advance_to(kMillisecond);
        fire_pending(*clock, c.level_limit);
        EXPECT_EQ(c.fired, g_fired);
        // Something stays pending only when the level limit held events back.
        EXPECT_EQ(c.fired.size() < c.levels.size(), clock->has_pending(256));
    }
}

TEST(VirtualClock, APeriodicEventReArmsAndCountsTheInstantsItMissedWhilePending) {
    auto clock = std::make_unique<VirtualClock>();
    const int tick = add(*clock, kMillisecond, kMillisecond, 3, "tick");
    // The one-shot is due at 2.5 ms, between the tick's instants, so it first latches in the step
    // to 4 ms + 1.
    const int once = add(*clock, 2500 * sim::kMicrosecond, 0, 3, "once");
    EXPECT_EQ(kMillisecond, clock->next_due());
    clock->advance_to(kMillisecond);
    EXPECT_EQ(2 * kMillisecond, clock->next_due());
    clock->advance_to(2 * kMillisecond); // still pending: an overrun
    EXPECT_EQ(1u, clock->overruns(tick));
    clock->advance_to(4 * kMillisecond + 1); // 3 ms and 4 ms missed as well; the one-shot latched
    EXPECT_EQ(3u, clock->overruns(tick));
    EXPECT_EQ(5 * kMillisecond, clock->next_due());
    g_fired.clear();
    fire_pending(*clock);
    // Both are level 3, so scheduling order puts the tick first.
    EXPECT_EQ((std::vector<std::string>{"tick", "once"}), g_fired);
    EXPECT_TRUE(clock->active(tick));
    EXPECT_FALSE(clock->active(once)); // a one-shot is freed when it fires
    clock->cancel(tick);
    // With the tick cancelled and the one-shot freed, nothing is armed.
    EXPECT_EQ(kNever, clock->next_due());
    EXPECT_FALSE(clock->any_pending());
}

// A cancelled event leaves both the due and the pending queues; its slot is the next one taken.
TEST(VirtualClock, ACancelledEventIsNeitherDueNorPendingAndItsSlotIsReused) {
    auto clock = std::make_unique<VirtualClock>();
    // a is cancelled before it falls due. advance_to(3 ms) latches b and c, and then b is
    // cancelled while pending, so only c can be taken.
    const int a = add(*clock, kMillisecond, 0, 1, "a");
    const int b = add(*clock, 2 * kMillisecond, 0, 1, "b");
    const int c = add(*clock, 3 * kMillisecond, 0, 1, "c");
    clock->cancel(a);
    EXPECT_EQ(2 * kMillisecond, clock->next_due());
    clock->advance_to(3 * kMillisecond);
    clock->cancel(b);
    EXPECT_EQ(c, clock->take_pending(256));
    EXPECT_EQ(-1, clock->take_pending(256));
    EXPECT_EQ(a, add(*clock, 0, 0, 1, "reuse")); // the lowest free slot
    EXPECT_EQ(b, add(*clock, 0, 0, 1, "reuse"));
}

// Also needs kMaxEvents above 77: the freed slot 77 is the only free one, so the next schedule
// must take it.
TEST(VirtualClock, AFullTableRefusesAnotherEvent) {
    auto clock = std::make_unique<VirtualClock>();
    for (int i = 0; i < VirtualClock::kMaxEvents; ++i) {
        ASSERT_EQ(i, add(*clock, kMillisecond, 0, 1, "e"));
    }
    EXPECT_EQ(-1, add(*clock, kMillisecond, 0, 1, "one too many"));
    clock->cancel(77);
    EXPECT_EQ(77, add(*clock, kMillisecond, 0, 1, "e"));
}

// The kernel's quick step: advance_quietly when it can, advance_to otherwise. A quiet step must be
// all that advance_to would have done; a target before now still latches an event due now.
TEST(VirtualClock, AQuietStepIsTakenOnlyWhenItIsAllThatAdvanceToDoes) {
    struct Case {
        const char* what;
        Nanos event;  // an interrupt due then (kNever: none)
        bool pending; // the event latched before the step
        Nanos target;
        bool quiet;
    };
    // Both clocks are first brought to 10 ms, so targets before and after now can be tried.
    const Nanos now = 10 * kMillisecond;
    const Case cases[] = {
        {"nothing due: forward", kNever, false, now + kMillisecond, true},
        {"nothing due: to now", kNever, false, now, true},
        {"nothing due: before now", kNever, false, now - kMillisecond, false},
        {"due after the target", now + 2 * kMillisecond, false, now + kMillisecond, true},
        {"due at the target", now + kMillisecond, false, now + kMillisecond, false},
        {"due before the target", now + kMillisecond / 2, false, now + kMillisecond, false},
        {"due now, target now", now, false, now, false},
        {"due now, target before now", now, false, now - kMillisecond, false},
        {"one pending", now, true, now + kMillisecond, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto quick = std::make_unique<VirtualClock>();
        auto plain = std::make_unique<VirtualClock>();
        for (VirtualClock* clock : {quick.get(), plain.get()}) {
            clock->advance_to(now);
            if (c.event != kNever) {
                add(*clock, c.event, 0, 3, "event");
            }
            // The event is due at now, so a second advance_to(now) latches it before the step
            // under test.
            if (c.pending) {
                clock->advance_to(now);
            }
        }
        // When the quiet step is refused it must leave now unchanged; advance_to then does the
        // real step, and both clocks must end in the same state.
        const bool quiet = quick->advance_quietly(c.target);
        EXPECT_EQ(c.quiet, quiet);
        if (!quiet) {
            EXPECT_EQ(now, quick->now());
            quick->advance_to(c.target);
        }
        plain->advance_to(c.target);
        EXPECT_EQ(plain->now(), quick->now());
        EXPECT_EQ(plain->any_pending(), quick->any_pending());
        EXPECT_EQ(plain->next_due(), quick->next_due());
    }
}

// Many events scheduled, cancelled, taken and fired at random, with many falling due together:
// the queue takes each one exactly when and in the order the plain model does.
TEST(VirtualClock, TakesEventsInTheSameOrderAsAPlainScanOfEverySlot) {
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        auto clock = std::make_unique<VirtualClock>();
        auto plain = std::make_unique<PlainClock>();
        // An xorshift generator seeded from the loop counter, so every seed replays the same
        // sequence of steps.
        std::uint64_t state = seed * 0x9E3779B97F4A7C15ull;
        const auto next = [&state](std::uint64_t bound) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            return state % bound;
        };
        const std::uint8_t levels[] = {0, 2, 5, 200, 255};
        const unsigned limits[] = {1, 3, 6, 256};
        for (int step = 0; step < 4000; ++step) {
            // Out of eight draws, two schedule, one cancels, two advance, one takes a hardware
            // event and two take an interrupt under a random limit.
            switch (next(8)) {
            case 0:
            case 1: {
                // Times on a 0.5 ms grid, so that many events share an instant.
                const Nanos first = plain->now() + next(8) * kMillisecond / 2;
                // One draw in three gives a one-shot; the others get periods from 0.5 ms to 2 ms.
                const Nanos period = next(3) == 0 ? 0 : (1 + next(4)) * kMillisecond / 2;
                const std::uint8_t level = levels[next(5)];
                const EventKind kind = next(4) == 0 ? EventKind::Hardware : EventKind::Interrupt;
                const int id = add(*clock, first, period, level, "random", kind);
                // The model gets level 0 for hardware events, since add passes no level for them.
                ASSERT_EQ(plain->schedule(first, period, kind == EventKind::Hardware ? 0 : level, kind), id);
                break;
            }
            case 2: {
                // The ids drawn run from 0 to 63, so free slots get cancelled as well, which both
                // clocks must ignore.
                const int id = static_cast<int>(next(64));
                clock->cancel(id);
                plain->cancel(id);
                break;
            }
            case 3:
            case 4: {
                const Nanos due = plain->next_due();
                ASSERT_EQ(due, clock->next_due());
                // Usually advances to exactly the next due instant, so many events latch together.
                // Otherwise, and always when nothing is due, it advances 0 to 3 ms from now, where
                // 0 is a step to now itself.
                const Nanos to = due == kNever || next(3) == 0 ? plain->now() + next(4) * kMillisecond : due;
                clock->advance_to(to);
                plain->advance_to(to);
                break;
            }
            case 5: {
                // When nothing is pending, id is -1 and both fire calls do nothing.
                const int id = clock->take_pending_hardware();
                ASSERT_EQ(plain->take(EventKind::Hardware, 256), id);
                clock->fire(id);
                plain->fire(id);
                break;
            }
            default: {
                // A limit of 1 admits only level 0, and 256 admits every level, including 255.
                const unsigned limit = limits[next(4)];
                ASSERT_EQ(plain->any_pending(), clock->any_pending());
                ASSERT_EQ(plain->has(limit), clock->has_pending(limit));
                const int id = clock->take_pending(limit);
                ASSERT_EQ(plain->take(EventKind::Interrupt, limit), id);
                clock->fire(id);
                plain->fire(id);
                break;
            }
            }
            // Every slot is compared after every step, so a difference shows up at the step that
            // made it.
            for (int id = 0; id < VirtualClock::kMaxEvents; ++id) {
                ASSERT_EQ(plain->active(id), clock->active(id)) << "slot " << id << " step " << step;
                ASSERT_EQ(plain->overruns(id), clock->overruns(id)) << "slot " << id << " step " << step;
            }
        }
    }
}

} // namespace
