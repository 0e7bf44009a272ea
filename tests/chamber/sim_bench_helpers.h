// Helpers for driving the measurement chips of the simulated board directly from a test, without
// firmware or kernel: hardware events are run in time order, and the port-pin serial bus is driven
// the way the firmware drives it.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/board/board.h"
#include "sim/core/virtual_clock.h"
#include "sim/devices/port_spi_bus.h"

namespace tlq::test {

// Moves virtual time to `t`, running every event that falls due on the way.
inline void run_until(sim::Nanos t) {
    for (;;) {
        const sim::Nanos due = sim::clock().next_due();
        if (due > t) {
            break;
        }
        sim::clock().advance_to(due);
        for (int id = sim::clock().take_pending_hardware(); id >= 0;
             id = sim::clock().take_pending_hardware()) {
            sim::clock().fire(id);
        }
        for (int id = sim::clock().take_pending(256); id >= 0; id = sim::clock().take_pending(256)) {
            sim::clock().fire(id);
        }
    }
    sim::clock().advance_to(t);
}

inline void run_for(sim::Nanos d) {
    run_until(sim::clock().now() + d);
}

// The converter on the port pins, SPI mode 1: raise the clock, set data out, sample data in,
// lower the clock.
inline std::vector<std::uint8_t> pin_spi_converter(sim::IoPorts& ports,
                                                   const std::vector<std::uint8_t>& out) {
    std::vector<std::uint8_t> in;
    ports.write(sim::kPinConverterSelect, false);
    for (std::uint8_t byte : out) {
        std::uint8_t got = 0;
        for (int bit = 7; bit >= 0; --bit) {
            ports.write(sim::kPinSerialClock, true);
            ports.write(sim::kPinSerialOut, ((byte >> bit) & 1) != 0);
            got = static_cast<std::uint8_t>(got << 1 | (ports.read(sim::kPinSerialIn) ? 1 : 0));
            ports.write(sim::kPinSerialClock, false);
        }
        in.push_back(got);
    }
    ports.write(sim::kPinConverterSelect, true);
    return in;
}

// A frame to the 4-20 mA converter on the port pins: data set, then the clock raised.
inline void pin_spi_dac(sim::IoPorts& ports, std::uint32_t value, int bits = 16) {
    ports.write(sim::kPinLoopDacSelect, true);
    ports.write(sim::kPinSerialClock, false);
    ports.write(sim::kPinLoopDacSelect, false);
    for (int bit = bits - 1; bit >= 0; --bit) {
        ports.write(sim::kPinSerialOut, ((value >> bit) & 1) != 0);
        ports.write(sim::kPinSerialClock, true);
        ports.write(sim::kPinSerialClock, false);
    }
    ports.write(sim::kPinLoopDacSelect, true);
}

// Board power-on for chip tests: a fresh clock, the chamber at `celsius`, the chips of `fit`
// wired for `hardware_version`.
inline void power_on_sensors(unsigned hardware_version, sim::SensorFit fit, double celsius) {
    sim::clock().reset();
    sim::Board& b = sim::board();
    b.ports().power_on();
    b.chamber().params().heater_w = 0;
    b.chamber().params().ambient_c = celsius;
    b.chamber().params().sensor_noise_c = 0;
    b.sensors().set_chip_noise(false);
    b.chamber().reset(celsius);
    b.chamber().power_on(b.ports(), 0, "");
    b.sensors().fit() = fit;
    b.sensors().max31865().faults() = {};
    b.sensors().ads1248().faults() = {};
    b.sensors().lm73().faults() = {};
    b.sensors().bridge().faults() = {};
    b.sensors().i2c().faults() = {};
    b.sensors().probe().set_fault(sim::Pt100Probe::Fault::None);
    b.sensors().power_on(hardware_version, b.ports(), b.chamber());
    b.ports().write(sim::kPinConverterSelect, true);
    b.ports().write(sim::kPinLoopDacSelect, true);
}

} // namespace tlq::test
