// Runs the firmware on the simulated board for one boot: power-on of the board, a fresh kernel,
// then the firmware's main until the run's end time.
#pragma once

#include <functional>

#include "sim/core/boot_harness.h"
#include "sim/core/virtual_clock.h"

namespace sim {

struct FirmwareRun {
    Nanos run_for = 0;
    // Called after the board's power-on, before the firmware starts (events of the run).
    std::function<void()> at_power_on;
    // Called on every virtual second of the run (progress display, scenario steps).
    std::function<void()> each_second;
    // Called when the run reached its end time, still inside the boot (printing globals).
    std::function<void()> at_end;
};

// Returns normally when the run reached its end time; a power cut or a reset ends the boot
// before that (see BootHarness).
void run_firmware(ResetKind kind, const FirmwareRun& run);

} // namespace sim
