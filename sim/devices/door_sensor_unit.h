// The door sensor unit on the door line: two magnetic sensors read as counts, sent as 7-byte
// frames at 19200 baud, one frame every `period`:
//
//   7D, sensor 1 low, high, sensor 2 low, high, (0x0D + the four bytes) mod 256, 7E
//
// A sensor reads `closed_counts` while its door is closed and `open_counts` while it is open, each
// with a little noise. The doors' positions are asked of the board at every frame (the chamber's
// door for sensor 1; door 2 is a position of its own).
//
// The line can be disturbed by a plan in world time: silence (the unit unplugged or dead), noise
// (random characters and framing errors between the frames, and characters of the frames hit),
// wrong checksums, a break (the line held low), and the reference-pulse mode (the unit unplugged
// and the service technician's one-pulse-per-second reference connected in its place).
#pragma once

#include <cstdint>
#include <vector>

#include "sim/core/virtual_clock.h"
#include "sim/devices/reference_pulses.h"
#include "sim/devices/serial_line.h"

namespace sim {

enum class DoorLineMode : std::uint8_t { Frames, Silent, Noise, BadChecksum, Break, ReferencePulses };

const char* door_line_mode_name(DoorLineMode mode);
bool parse_door_line_mode(const char* text, DoorLineMode& out);

struct DoorLineSpan {
    DoorLineMode mode = DoorLineMode::Silent;
    Nanos from = 0;    // world time
    Nanos to = kNever; // kNever: until the end
};

struct DoorSensorSettings {
    bool fitted = true;
    std::uint32_t baud = 19200;
    Nanos period = 40 * kMillisecond;
    Nanos start_delay = 300 * kMillisecond; // after power-on, before the first frame
    std::uint16_t closed_counts = 180;
    std::uint16_t open_counts = 12000;
    std::uint16_t noise_counts = 25; // readings vary by up to this much either way
    // Noise mode: random characters sent between two frames, and the chance in 1/256 that a
    // character of a frame is hit (replaced by a random one).
    unsigned noise_characters = 6;
    unsigned noise_hit_per_256 = 40;
};

class DoorSensorUnit {
  public:
    // `door_open` tells where door 1 is when a frame is made.
    using DoorPosition = bool (*)(void* context);
    DoorSensorUnit(SerialLine& line, ReferencePulses& pulses) : line_(line), pulses_(pulses) {}

    DoorSensorSettings& settings() { return settings_; }
    std::vector<DoorLineSpan>& line_plan() { return plan_; }
    void set_door2_open(bool open) { door2_open_ = open; }

    // The mode of the line now (after the plan).
    DoorLineMode mode() const { return mode_; }
    // Changes the mode now (for runs without a plan; with one, the plan decides).
    void set_mode(DoorLineMode mode);

    std::uint64_t frames_sent() const { return frames_; }
    std::uint16_t last_reading(int sensor) const { return last_[sensor & 1]; }

    // Board power-on: the unit powers up with the controller and starts sending after its delay.
    void power_on(Nanos world_time_at_power_on, DoorPosition door, void* context);

  private:
    static void on_frame_time(void* self);
    static void on_plan_change(void* self);
    void frame();
    void apply_plan();
    DoorLineMode planned_mode(Nanos world, Nanos* next_change) const;
    std::uint16_t reading(bool open);
    std::uint8_t random_byte();

    SerialLine& line_;
    ReferencePulses& pulses_;
    DoorSensorSettings settings_;
    std::vector<DoorLineSpan> plan_;
    DoorPosition door_ = nullptr;
    void* door_context_ = nullptr;
    bool door2_open_ = false;
    DoorLineMode mode_ = DoorLineMode::Frames;
    Nanos world_at_power_on_ = 0;
    int frame_event_ = -1;
    std::uint32_t random_ = 0x2545F491u;
    std::uint64_t frames_ = 0;
    std::uint16_t last_[2] = {};
};

} // namespace sim
