// The battery-backed real-time clock and its 32.768 kHz sub-clock crystal.
//
// The sub-clock runs at 32768 Hz times (1 + crystal error) once its oscillator has been started
// and has settled; it keeps running through power cuts (battery) and feeds the clock and the
// low-power timer AGT0. The clock's binary counter is computed from the world's virtual time, not
// ticked: it counts one second per 32768 sub-clock cycles, and with automatic adjustment on, each
// adjustment period (10 s or 60 s) is shortened (add) or lengthened (subtract) by the trim's
// number of cycles. Start, stop and reset take effect two sub-clock cycles after they are written,
// as the hardware synchronises them to the sub-clock; with the oscillator stopped they never do.
// Counter bytes are read one at a time, so a read can straddle a carry.
//
// The state of the battery domain (oscillator, clock registers, counter) lives in a file of the
// data folder; removing the battery clears it.
#pragma once

#include <cstdint>
#include <string>

#include "sim/core/nv_file.h"
#include "sim/core/virtual_clock.h"

namespace sim {

class RealTimeClock {
  public:
    static constexpr std::uint64_t kNominalHz = 32768;

    // Register offsets in the clock's block.
    static constexpr std::uint32_t kR64CNT = 0x00;
    static constexpr std::uint32_t kBCNT0 = 0x02;
    static constexpr std::uint32_t kBCNT3 = 0x08;
    static constexpr std::uint32_t kRCR1 = 0x22;
    static constexpr std::uint32_t kRCR2 = 0x24;
    static constexpr std::uint32_t kRCR4 = 0x28;
    static constexpr std::uint32_t kRADJ = 0x2E;

    static constexpr std::uint8_t kStart = 0x01;
    static constexpr std::uint8_t kReset = 0x02;
    static constexpr std::uint8_t kAutoAdjust = 0x10;
    static constexpr std::uint8_t kAdjustEvery10s = 0x20;
    static constexpr std::uint8_t kBinaryMode = 0x80;

    bool attach(const std::string& path);
    bool attached() const { return file_.is_open(); }
    const std::string& path() const { return path_; }
    // Starts a boot: `world_time_at_power_on` is the world's time when this boot's clock is 0.
    void power_on(Nanos world_time_at_power_on);
    Nanos world_now() const;

    // Register accesses of the firmware.
    std::uint32_t read(std::uint32_t offset, unsigned bytes, std::uint32_t stored);
    std::uint32_t write(std::uint32_t offset, unsigned bytes, std::uint32_t value);

    // Sub-clock oscillator control (SOSCCR: 1 = stopped; SOMCR: drive capability).
    std::uint8_t sosccr() const { return b().osc_on ? 0 : 1; }
    void write_sosccr(std::uint8_t value);
    std::uint8_t somcr() const { return b().somcr; }
    void write_somcr(std::uint8_t value) { b().somcr = value; }

    // The crystal and its oscillator.
    void set_crystal_error_ppb(std::int64_t ppb);
    std::int64_t crystal_error_ppb() const { return b().ppb; }
    void set_settle_time(Nanos t) { settle_ = t; }
    void set_oscillator_fails(bool fails) { oscillator_fails_ = fails; }
    // Sub-clock cycles counted so far (a monotonic count, from an arbitrary origin).
    std::uint64_t subclock_cycles() const;

    // Faults: the start or reset bit never follows what was written.
    void set_stuck_start(bool stuck) { stuck_start_ = stuck; }
    void set_stuck_reset(bool stuck) { stuck_reset_ = stuck; }

    // The battery is taken out: the clock and the oscillator lose their state.
    void remove_battery();
    // A clock that has been running for a long time: oscillator settled, counting `seconds` now,
    // at the start of a second, with the given control and trim registers.
    void preset_running(std::uint32_t seconds, std::uint8_t rcr2, std::uint8_t radj);

    // Observation.
    std::uint32_t seconds();
    bool running();
    std::uint8_t rcr1() const { return b().rcr1; }
    std::uint8_t rcr2();
    std::uint8_t rcr4() const { return b().rcr4; }
    std::uint8_t radj() const { return b().radj; }

  private:
    struct Battery {
        std::uint32_t magic;
        std::uint8_t osc_on;
        std::uint8_t somcr;
        std::uint8_t rcr1;
        std::uint8_t rcr2; // without the start and reset bits
        std::uint8_t rcr4;
        std::uint8_t radj;
        std::uint8_t running;
        std::uint8_t pending_start; // 0 none, 1 start, 2 stop
        std::uint8_t pending_reset;
        std::uint8_t reserved[7];
        std::int64_t ppb;
        std::uint64_t osc_anchor_world;
        std::uint64_t osc_anchor_cycles;
        std::uint64_t osc_settled_world;
        std::uint64_t pending_start_cycle;
        std::uint64_t pending_reset_cycle;
        std::uint64_t cycles_a; // sub-clock count at the counter's anchor
        std::uint64_t pos_a;    // prescaler position in the adjustment period at the anchor
        std::uint32_t count_a;  // counter at the anchor
    };
    static constexpr std::uint32_t kMagic = 0x52544331u;

    struct Period {
        std::uint64_t seconds; // seconds per adjustment period
        std::uint64_t cycles;  // sub-clock cycles per adjustment period
    };

    Battery& b() { return *reinterpret_cast<Battery*>(file_.data()); }
    const Battery& b() const { return *reinterpret_cast<const Battery*>(file_.data()); }
    void clear_battery();
    Period period() const;
    std::uint64_t seconds_in(std::uint64_t position, const Period& p) const;
    std::uint32_t count_at(std::uint64_t cycles) const;
    // Applies start, stop and reset once the sub-clock has reached their cycle.
    void settle();
    // Moves the counter's anchor to `cycles`, keeping the count and the phase within the second,
    // so that new adjustment settings apply from here on.
    void reanchor(std::uint64_t cycles);
    std::uint64_t phase_at(std::uint64_t cycles) const;

    NvFile file_;
    std::string path_;
    Nanos world_at_power_on_ = 0;
    Nanos settle_ = 500 * kMillisecond;
    bool oscillator_fails_ = false;
    bool stuck_start_ = false;
    bool stuck_reset_ = false;
};

} // namespace sim
