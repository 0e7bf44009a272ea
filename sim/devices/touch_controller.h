// What the two capacitive touch controller models share: a chip on I2C with an active-low reset
// input and an interrupt output.
//
// Reset: while RST is low the chip is held in reset (it answers no I2C address, does not scan and
// leaves INT alone). A low pulse shorter than `reset_pulse_min` is filtered out: the chip goes on
// as before, and the pulse is counted as a timing violation. After a real reset the chip boots for
// `boot` and then answers I2C and scans the panel every `scan_period`. At power-on RST floats high
// (pulled up) until the firmware drives it, so the chip starts by itself.
//
// Reports: at each scan the chip looks at the finger; when the chip has a new report it writes it
// into its registers and pulses INT low for `int_pulse` (a falling edge for the external
// interrupt). What a report is, and when there is one, is the chip's own (see ft5x06.h, gt911.h).
//
// Faults for tests: after `pass` more transactions addressed to the chip, the next `fail` are
// refused, at the address (the default) or, for writes, at the first data byte.
#pragma once

#include <cstdint>
#include <optional>

#include "sim/core/virtual_clock.h"
#include "sim/devices/i2c_bus.h"
#include "sim/devices/touch_script.h"

namespace sim {

// The chip's side of the board wiring.
class TouchLines {
  public:
    virtual ~TouchLines() = default;
    // The level of the INT line now (the firmware may drive it while the chip does not).
    virtual bool int_line_level() const = 0;
    virtual void drive_int_low(bool low) = 0;
    // Where the finger is now, if it is on the panel.
    virtual std::optional<TouchPosition> finger() const = 0;
};

class TouchController : public I2cDevice {
  public:
    enum class State : std::uint8_t { Reset, Booting, Running };

    struct Timing {
        Nanos reset_pulse_min = 100 * kMicrosecond;
        Nanos boot = 5 * kMillisecond;
        Nanos scan_period = 10 * kMillisecond;
        Nanos int_pulse = 100 * kMicrosecond;
    };
    struct Faults {
        unsigned pass = 0;
        unsigned fail = 0;
        bool data_nack = false;
    };

    explicit TouchController(const char* name) : name_(name) {}

    Timing& timing() { return timing_; }
    Faults& faults() { return faults_; }

    // Powers the chip up on `lines`; it starts when RST is high.
    void power_on(TouchLines* lines, bool reset_high);
    // At the board's power-on, for a chip that is not fitted: no events, no answers.
    void power_off();
    // Every change of the RST line.
    void reset_line(bool high);

    State state() const { return state_; }
    std::uint64_t reports() const { return reports_; }
    std::uint64_t refused_transactions() const { return refused_; }
    std::uint64_t timing_violations() const { return violations_; }

    std::uint8_t address() const override { return address_; }
    bool ack_address(bool reading) override;
    std::size_t write(const std::uint8_t* data, std::size_t size) override;
    void read(std::uint8_t* data, std::size_t size) override;

  protected:
    // Power has just come on: the clock started again, so no event of the chip exists.
    virtual void forget_events() {}
    // Registers to their values after reset.
    virtual void registers_reset() = 0;
    // Reset has ended with INT at `int_level`.
    virtual void reset_released(bool int_level) = 0;
    // One scan with the finger where it is; true when it made a new report.
    virtual bool scan(std::optional<TouchPosition> finger) = 0;
    virtual std::size_t register_write(const std::uint8_t* data, std::size_t size) = 0;
    virtual void register_read(std::uint8_t* data, std::size_t size) = 0;

    void note_violation() { ++violations_; }
    TouchLines* lines() const { return lines_; }

    std::uint8_t address_ = 0;

  private:
    void start_boot();
    void stop_events();
    void on_boot_done();
    void on_scan();
    void on_int_release();

    const char* name_;
    Timing timing_;
    Faults faults_;
    TouchLines* lines_ = nullptr;
    State state_ = State::Reset;
    State state_before_reset_ = State::Reset;
    bool powered_ = false;
    bool reset_high_ = false;
    bool refuse_data_ = false;
    Nanos reset_low_at_ = 0;
    int boot_event_ = -1;
    int scan_event_ = -1;
    int int_event_ = -1;
    std::uint64_t reports_ = 0;
    std::uint64_t refused_ = 0;
    std::uint64_t violations_ = 0;
};

} // namespace sim
