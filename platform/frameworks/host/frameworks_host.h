// Host-side controls of the framework layers, for tests: failures to inject into their opens.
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

} // namespace tlq::host
