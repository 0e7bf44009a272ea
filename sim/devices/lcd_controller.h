// The LCD controller and the 800 x 480 panel behind it.
//
// Once started the controller scans a frame buffer (RGB565 pixels in memory) out to the panel,
// 60 frames a second. The buffer to show is switched only between two frames: a new buffer
// address takes effect at the next frame start, where the controller raises its vertical
// blanking interrupt, so the panel always shows whole frames. The model keeps no frame timer
// running: frame starts are computed from the start time, and an event is scheduled only while a
// switch is pending.
//
// What the panel shows can be read as pixels or written to a PNG file; screenshots can also be
// planned at times of the world (the simulator's --screenshot), taken in whichever boot runs then.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/core/virtual_clock.h"

namespace sim {

class LcdController {
  public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 480;
    static constexpr Nanos kFramePeriod = 16'666'667; // 60 frames per second
    static constexpr std::uint8_t kInterruptLevel = 5;

    using VsyncFn = void (*)(void* context);
    // Called in interrupt context at each frame start that switched to a new buffer.
    void set_vsync_handler(VsyncFn fn, void* context) {
        vsync_ = fn;
        vsync_context_ = context;
    }

    // The time between frame starts: kFramePeriod, or longer for a panel timed slower (kept
    // across power-ons, as a fitting of the board). Takes effect at the next start.
    void set_frame_period(Nanos period) { frame_period_ = period > 0 ? period : kFramePeriod; }
    Nanos frame_period() const { return frame_period_; }

    // Starts scanning out `frame` (kWidth x kHeight pixels, row by row).
    void start(const std::uint16_t* frame);
    void stop();
    bool running() const { return running_; }
    // The buffer to show from the next frame start on.
    void set_next_frame(const std::uint16_t* frame);
    bool switch_pending() const { return pending_ != nullptr; }
    // Buffer switches done since power-on.
    std::uint64_t frames_switched() const { return switches_; }
    Nanos last_switch_time() const { return last_switch_; }

    // The buffer being shown, or null while the controller is off (the panel is black).
    const std::uint16_t* shown() const { return running_ ? shown_ : nullptr; }
    std::uint16_t pixel(int x, int y) const;
    // The picture on the panel, kWidth x kHeight RGB565 pixels.
    std::vector<std::uint16_t> capture() const;
    bool save_png(const std::string& path, std::string* error) const;

    // Screenshots to take at world times (kept across boots); files are written by the boot that
    // runs at that time.
    void plan_screenshot(Nanos world_time, const std::string& path);
    const std::vector<std::pair<Nanos, std::string>>& planned_screenshots() const { return planned_; }
    void clear_planned_screenshots() { planned_.clear(); }

    // Off, nothing shown; schedules this boot's planned screenshots.
    void power_on(Nanos world_time_at_power_on);

  private:
    static void frame_start(void* self);
    static void take_screenshot(void* entry);

    bool running_ = false;
    Nanos started_at_ = 0;
    Nanos frame_period_ = kFramePeriod;
    Nanos period_ = kFramePeriod; // of the scan since the last start
    const std::uint16_t* shown_ = nullptr;
    const std::uint16_t* pending_ = nullptr;
    int pending_event_ = -1;
    std::uint64_t switches_ = 0;
    Nanos last_switch_ = 0;
    VsyncFn vsync_ = nullptr;
    void* vsync_context_ = nullptr;
    std::vector<std::pair<Nanos, std::string>> planned_;
};

// Writes RGB565 pixels as an 8-bit RGB PNG; false with a message when the file cannot be written.
bool write_png_rgb565(const std::string& path, const std::uint16_t* pixels, int width, int height,
                      std::string* error);

} // namespace sim
