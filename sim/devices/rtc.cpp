/*
 * Models a battery-backed seconds counter driven by a sub-clock oscillator, with all its state in
 * a Battery block of a mapped file. subclock_cycles() derives oscillator cycles from world time
 * and the crystal error. The count and prescaler position are stored as an anchor, count_a and
 * pos_a at cycles_a. count_at() and phase_at() extrapolate from that anchor through period().
 * Register accesses call settle() first, so that start, stop and reset requests, each due two
 * cycles after its write, are applied in order.
 */
#include "sim/devices/rtc.h"

#include <algorithm>
#include <cstring>

namespace sim {

bool RealTimeClock::attach(const std::string& path) {
    if (!file_.open(path, 4096, 0)) {
        path_.clear();
        return false;
    }
    path_ = path;
    // A new or foreign file starts as a clock with no battery history, with everything zero.
    if (b().magic != kMagic) {
        clear_battery();
    }
    return true;
}

void RealTimeClock::clear_battery() {
    std::memset(&b(), 0, sizeof(Battery));
    b().magic = kMagic;
}

void RealTimeClock::remove_battery() {
    clear_battery();
}

void RealTimeClock::power_on(Nanos world_time_at_power_on) {
    world_at_power_on_ = world_time_at_power_on;
}

Nanos RealTimeClock::world_now() const {
    return world_at_power_on_ + clock().now();
}

std::uint64_t RealTimeClock::subclock_cycles() const {
    const Battery& s = b();
    if (s.osc_on == 0) {
        return s.osc_anchor_cycles;
    }
    // Cycles are counted only after both the anchor and the end of the oscillator's settling time.
    // kNever keeps a failing oscillator at its anchor.
    const Nanos start = std::max<Nanos>(s.osc_anchor_world, s.osc_settled_world);
    const Nanos now = world_now();
    if (now <= start) {
        return s.osc_anchor_cycles;
    }
    // The 128-bit product avoids overflow. With ppb 0, 1e9 ns gives exactly kNominalHz cycles; ppb
    // +1000 gives 1.000001 times as many.
    const unsigned __int128 ticks = static_cast<unsigned __int128>(now - start) * kNominalHz *
                                    static_cast<unsigned __int128>(1'000'000'000 + s.ppb);
    return s.osc_anchor_cycles + static_cast<std::uint64_t>(ticks / 1'000'000'000'000'000'000ull);
}

void RealTimeClock::set_crystal_error_ppb(std::int64_t ppb) {
    // Re-anchors first so cycles already elapsed keep the old rate.
    b().osc_anchor_cycles = subclock_cycles();
    b().osc_anchor_world = world_now();
    b().ppb = ppb;
}

void RealTimeClock::write_sosccr(std::uint8_t value) {
    Battery& s = b();
    const bool stop = (value & 1u) != 0;
    if (!stop && s.osc_on == 0) {
        s.osc_on = 1;
        s.osc_anchor_world = world_now();
        // Restarting keeps osc_anchor_cycles, so the cycle count resumes rather than resets.
        s.osc_settled_world = oscillator_fails_ ? kNever : world_now() + settle_;
    } else if (stop && s.osc_on != 0) {
        s.osc_anchor_cycles = subclock_cycles();
        s.osc_anchor_world = world_now();
        s.osc_on = 0;
    }
}

RealTimeClock::Period RealTimeClock::period() const {
    const Battery& s = b();
    if ((s.rcr2 & kAutoAdjust) == 0) {
        return Period{1, kNominalHz};
    }
    const std::uint64_t seconds = (s.rcr2 & kAdjustEvery10s) != 0 ? 10 : 60;
    const std::uint64_t adj = s.radj & 0x3Fu;
    // Bits 7:6 of RADJ choose add (1) or subtract (2), and bits 5:0 give the amount in cycles per
    // period.
    switch (s.radj >> 6) {
    case 1:
        return Period{seconds, seconds * kNominalHz - adj}; // add: the period ends earlier
    case 2:
        return Period{seconds, seconds * kNominalHz + adj}; // subtract: it ends later
    default:
        return Period{seconds, seconds * kNominalHz};
    }
}

std::uint64_t RealTimeClock::seconds_in(std::uint64_t position, const Period& p) const {
    // The last second absorbs the correction, capped at seconds-1. For example, in a 60 s period
    // of 60*Hz+5 cycles, position 60*Hz+2 is still second 59.
    const std::uint64_t within = std::min<std::uint64_t>(p.seconds - 1, (position % p.cycles) / kNominalHz);
    return position / p.cycles * p.seconds + within;
}

std::uint32_t RealTimeClock::count_at(std::uint64_t cycles) const {
    const Battery& s = b();
    if (s.running == 0 || cycles <= s.cycles_a) {
        return s.count_a;
    }
    const Period p = period();
    const std::uint64_t u = s.pos_a + (cycles - s.cycles_a);
    // The count is the number of seconds crossed between the anchored position and the current
    // one.
    return static_cast<std::uint32_t>(s.count_a + (seconds_in(u, p) - seconds_in(s.pos_a, p)));
}

std::uint64_t RealTimeClock::phase_at(std::uint64_t cycles) const {
    const Battery& s = b();
    const Period p = period();
    const std::uint64_t u = s.running != 0 && cycles > s.cycles_a ? s.pos_a + (cycles - s.cycles_a) : s.pos_a;
    const std::uint64_t r = u % p.cycles;
    const std::uint64_t second = std::min<std::uint64_t>(p.seconds - 1, r / kNominalHz);
    // The cap keeps a lengthened last second from reporting a phase past Hz-1.
    return std::min<std::uint64_t>(r - second * kNominalHz, kNominalHz - 1);
}

void RealTimeClock::reanchor(std::uint64_t cycles) {
    Battery& s = b();
    const std::uint32_t count = count_at(cycles);
    const std::uint64_t phase = phase_at(cycles);
    s.count_a = count;
    s.pos_a = phase;
    // pos_a becomes the phase within the current second, so the count is unchanged at the new
    // anchor and the new period starts on this second's boundary. The anchor never moves backward.
    s.cycles_a = std::max(cycles, s.cycles_a);
}

void RealTimeClock::settle() {
    Battery& s = b();
    const std::uint64_t now = subclock_cycles();
    for (;;) {
        const bool start_due = s.pending_start != 0 && !stuck_start_ && now >= s.pending_start_cycle;
        const bool reset_due = s.pending_reset != 0 && !stuck_reset_ && now >= s.pending_reset_cycle;
        if (!start_due && !reset_due) {
            return;
        }
        // Requests apply in order of their due cycle, and a start or stop wins a tie with a reset.
        // The loop handles both when both are due.
        if (start_due && (!reset_due || s.pending_start_cycle <= s.pending_reset_cycle)) {
            const std::uint64_t at = s.pending_start_cycle;
            if (s.pending_start == 1) {
                s.cycles_a = at; // the prescaler goes on from where it stopped
                s.running = 1;
            } else {
                const Period p = period();
                const std::uint32_t count = count_at(at);
                const std::uint64_t u = at > s.cycles_a ? s.pos_a + (at - s.cycles_a) : s.pos_a;
                s.count_a = count;
                // The position is reduced into one period so the next start resumes within it.
                s.pos_a = u % p.cycles;
                s.cycles_a = at;
                s.running = 0;
            }
            s.pending_start = 0;
        } else {
            const std::uint64_t at = s.pending_reset_cycle;
            // A reset keeps the count but restarts the prescaler and clears RADJ.
            s.count_a = count_at(at);
            s.pos_a = 0; // the prescaler restarts
            s.cycles_a = std::max(at, s.cycles_a);
            s.radj = 0;
            s.pending_reset = 0;
        }
    }
}

std::uint32_t RealTimeClock::read(std::uint32_t offset, unsigned bytes, std::uint32_t stored) {
    (void)bytes;
    settle();
    const std::uint64_t cycles = subclock_cycles();
    switch (offset) {
    case kR64CNT:
        return static_cast<std::uint32_t>(phase_at(cycles) / 512);
    case kBCNT0:
    case kBCNT0 + 2:
    case kBCNT0 + 4:
    case kBCNT3:
        // Each counter byte sits 2 bytes apart, so the shift is 8 times (offset-kBCNT0)/2. For
        // example, kBCNT0+4 gives bits 23:16.
        return count_at(cycles) >> (8 * ((offset - kBCNT0) / 2)) & 0xFFu;
    case kRCR1:
        return b().rcr1;
    case kRCR2:
        return rcr2();
    case kRCR4:
        return b().rcr4;
    case kRADJ:
        return b().radj;
    default:
        return stored;
    }
}

std::uint32_t RealTimeClock::write(std::uint32_t offset, unsigned bytes, std::uint32_t value) {
    (void)bytes;
    settle();
    Battery& s = b();
    const std::uint64_t cycles = subclock_cycles();
    const auto byte = static_cast<std::uint8_t>(value);
    switch (offset) {
    case kBCNT0:
    case kBCNT0 + 2:
    case kBCNT0 + 4:
    case kBCNT3:
        // The count can be written only while it is stopped and no start or stop is pending.
        if (s.running == 0 && s.pending_start == 0) {
            const unsigned shift = 8 * ((offset - kBCNT0) / 2);
            s.count_a = (s.count_a & ~(0xFFu << shift)) | static_cast<std::uint32_t>(byte) << shift;
        }
        break;
    case kRCR1:
        s.rcr1 = byte;
        break;
    case kRCR2: {
        const auto bits = static_cast<std::uint8_t>(byte & ~(kStart | kReset));
        // A change of the auto-adjust settings re-anchors so that time already passed is counted
        // under the old period.
        if (((bits ^ s.rcr2) & (kAutoAdjust | kAdjustEvery10s)) != 0) {
            reanchor(cycles);
        }
        s.rcr2 = bits;
        const std::uint8_t want = (byte & kStart) != 0 ? 1 : 0;
        if (want != s.running) {
            // pending_start is 1 for start and 2 for stop. Writing the current running state
            // cancels a pending request.
            s.pending_start = want != 0 ? 1 : 2;
            s.pending_start_cycle = cycles + 2;
        } else {
            s.pending_start = 0;
        }
        if ((byte & kReset) != 0) {
            s.pending_reset = 1;
            s.pending_reset_cycle = cycles + 2;
        }
        break;
    }
    case kRCR4:
        s.rcr4 = byte;
        break;
    case kRADJ:
        reanchor(cycles);
        s.radj = byte;
        break;
    default:
        break;
    }
    return value;
}

std::uint8_t RealTimeClock::rcr2() {
    settle();
    // START reads back as the running state and RESET as a pending reset, not as stored bits.
    return static_cast<std::uint8_t>(b().rcr2 | (b().running != 0 ? kStart : 0) |
                                     (b().pending_reset != 0 ? kReset : 0));
}

std::uint32_t RealTimeClock::seconds() {
    settle();
    return count_at(subclock_cycles());
}

bool RealTimeClock::running() {
    settle();
    return b().running != 0;
}

void RealTimeClock::preset_running(std::uint32_t seconds, std::uint8_t rcr2, std::uint8_t radj) {
    Battery& s = b();
    const std::int64_t ppb = s.ppb;
    clear_battery();
    // Only the crystal error survives the reset of the battery block.
    s.ppb = ppb;
    s.osc_on = 1;
    s.osc_anchor_world = world_now();
    s.osc_anchor_cycles = 1;
    s.osc_settled_world = 0;
    s.rcr2 = static_cast<std::uint8_t>(rcr2 & ~(kStart | kReset));
    s.radj = radj;
    s.running = (rcr2 & kStart) != 0 ? 1 : 0;
    s.count_a = seconds;
    s.pos_a = 0;
    // The counter anchor matches osc_anchor_cycles, so the count starts at `seconds` with the
    // prescaler at zero.
    s.cycles_a = 1;
}

} // namespace sim
