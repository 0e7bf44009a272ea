// Host-side controls of the framework layers, for tests: failures to inject, and counts.
#pragma once

namespace tlq::host {

struct FrameworkFaults {
    bool message_open_fails = false;
    bool touch_panel_open_fails = false;
    bool audio_playback_open_fails = false;
};

FrameworkFaults& framework_faults();
// Opens of the message framework that succeeded.
unsigned message_framework_open_count();

// What the touch panel framework's thread did: reports read and handed to the callback, and
// reads the chip driver failed.
struct TouchFrameworkCounts {
    unsigned reports = 0;
    unsigned failed_reads = 0;
};
const TouchFrameworkCounts& touch_framework_counts();

// The I2C bus framework: the next `close_aborts` closes of a device return SSP_ERR_ABORTED
// (a transfer was cut short) and leave the device open.
struct I2cBusFaults {
    unsigned close_aborts = 0;
};
I2cBusFaults& i2c_bus_faults();

} // namespace tlq::host
