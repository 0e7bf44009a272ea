/*
 * Derives each unit's count and underflow total from a rising source value instead of ticking.
 * Every state change first calls anchor, which saves the current count, underflow total and source
 * value, and later reads work forward from that saved point. source picks the count source from
 * bits 4 to 6 of mr1 and turns virtual-clock nanoseconds or sub-clock cycles into source ticks.
 * Register writes anchor before they change the reload value, the run state or the mode, so ticks
 * counted under the old settings are not counted again under the new ones.
 */
#include "sim/devices/agt_timers.h"

namespace sim {

std::uint64_t AgtTimers::source(int unit) const {
    const Unit& u = units_[unit];
    const unsigned tck = (u.mr1 >> 4) & 7u;
    // A 128-bit product keeps nanoseconds times a clock rate from overflowing 64 bits before the
    // division by kSecond.
    const auto ns = static_cast<unsigned __int128>(clock().now());
    switch (tck) {
    case 0:
        return static_cast<std::uint64_t>(ns * pclkb_hz_ / kSecond);
    case 1:
        return static_cast<std::uint64_t>(ns * pclkb_hz_ / kSecond / 8);
    case 3:
        return static_cast<std::uint64_t>(ns * pclkb_hz_ / kSecond / 2);
    case 4:
        // The nominal sub-clock rate, divided by 2 to the power of the low three bits of mr2.
        return static_cast<std::uint64_t>(ns * RealTimeClock::kNominalHz / kSecond) >> (u.mr2 & 7u);
    case 5:
        // Only unit 1 can count another unit's underflows. Unit 0 with this setting gets a
        // constant 0, so it never advances.
        return unit == 1 ? underflows(0) : 0;
    case 6:
        return subclock_.subclock_cycles() >> (u.mr2 & 7u);
    default:
        return 0;
    }
}

std::uint16_t AgtTimers::count(int unit) const {
    const Unit& u = units_[unit];
    if (!u.running) {
        return u.counter_a;
    }
    const std::uint64_t s = source(unit);
    // The number of ticks since the anchor, clamped to 0 if the source reads below the anchored
    // value.
    const std::uint64_t n = s > u.source_a ? s - u.source_a : 0;
    if (n <= u.counter_a) {
        return static_cast<std::uint16_t>(u.counter_a - n);
    }
    // Past the first underflow the counter cycles through reload+1 values. With counter_a 5,
    // reload 9 and 7 ticks, it reaches 0 after 5 ticks, reloads to 9 on tick 6 and reads 9 -
    // (7-5-1)%10 = 8.
    return static_cast<std::uint16_t>(u.reload -
                                      (n - u.counter_a - 1) % (static_cast<std::uint64_t>(u.reload) + 1));
}

std::uint64_t AgtTimers::underflows(int unit) const {
    const Unit& u = units_[unit];
    if (!u.running) {
        return u.underflows_a;
    }
    const std::uint64_t s = source(unit);
    const std::uint64_t n = s > u.source_a ? s - u.source_a : 0;
    if (n <= u.counter_a) {
        return u.underflows_a;
    }
    // The same example gives 0 + 1 + 1/10 = 1 underflow. Each further reload+1 ticks adds one
    // more.
    return u.underflows_a + 1 + (n - u.counter_a - 1) / (static_cast<std::uint64_t>(u.reload) + 1);
}

void AgtTimers::anchor(int unit) {
    Unit& u = units_[unit];
    const std::uint16_t c = count(unit);
    const std::uint64_t under = underflows(unit);
    u.counter_a = c;
    u.underflows_a = under;
    // source_a is read last because count and underflows still need the old anchor.
    u.source_a = source(unit);
}

std::uint32_t AgtTimers::read(int unit, std::uint32_t offset, unsigned bytes, std::uint32_t stored) {
    (void)bytes;
    const Unit& u = units_[unit];
    switch (offset) {
    case kAGT:
        return count(unit);
    case kAGTCR:
        return u.running ? 0x03u : 0x00u;
    case kAGTMR1:
        return u.mr1;
    case kAGTMR2:
        return u.mr2;
    default:
        return stored;
    }
}

std::uint32_t AgtTimers::write(int unit, std::uint32_t offset, unsigned bytes, std::uint32_t value) {
    (void)bytes;
    Unit& u = units_[unit];
    switch (offset) {
    case kAGT:
        // A new reload value applies from now on. A stopped counter also loads it at once.
        anchor(unit);
        u.reload = static_cast<std::uint16_t>(value);
        if (!u.running) {
            u.counter_a = u.reload;
        }
        break;
    case kAGTCR:
        anchor(unit);
        if ((value & 0x04u) != 0) { // forced stop
            u.running = false;
            // A forced stop also puts the reload value back into the counter.
            u.counter_a = u.reload;
        } else {
            u.running = (value & 0x01u) != 0;
        }
        break;
    case kAGTMR1:
    case kAGTMR2:
        anchor(unit);
        (offset == kAGTMR1 ? u.mr1 : u.mr2) = static_cast<std::uint8_t>(value);
        // Rebases to the new source's current value, so ticks counted under the old source are not
        // measured on the new one's scale.
        u.source_a = source(unit);
        break;
    default:
        break;
    }
    return value;
}

void AgtTimers::power_on() {
    units_[0] = Unit{};
    units_[1] = Unit{};
}

} // namespace sim
