/*
 * Models the door sensor unit's output on its serial line. power_on applies the world-time plan
 * and starts the periodic frame event. Each plan change sets the mode and schedules the next
 * change. Each frame event reads both doors with noise, builds the 7-byte frame and, depending on
 * the mode, corrupts it, adds noise or sends nothing. mode_ and the pulse generator change only
 * through set_mode.
 */
#include "sim/devices/door_sensor_unit.h"

#include <cstring>

namespace sim {
namespace {

constexpr std::uint8_t kStart = 0x7D;
constexpr std::uint8_t kEnd = 0x7E;
constexpr std::uint8_t kChecksumSeed = 0x0D;

struct ModeName {
    DoorLineMode mode;
    const char* name;
};
constexpr ModeName kModeNames[] = {
    {DoorLineMode::Frames, "frames"}, {DoorLineMode::Silent, "silent"},
    {DoorLineMode::Noise, "noise"},   {DoorLineMode::BadChecksum, "checksum"},
    {DoorLineMode::Break, "break"},   {DoorLineMode::ReferencePulses, "pulses"},
};

} // namespace

const char* door_line_mode_name(DoorLineMode mode) {
    for (const ModeName& m : kModeNames) {
        if (m.mode == mode) {
            return m.name;
        }
    }
    // Returned for a mode that is not in the table.
    return "?";
}

// Matches the whole text exactly; out is left unchanged when nothing matches.
bool parse_door_line_mode(const char* text, DoorLineMode& out) {
    for (const ModeName& m : kModeNames) {
        if (std::strcmp(text, m.name) == 0) {
            out = m.mode;
            return true;
        }
    }
    return false;
}

void DoorSensorUnit::power_on(Nanos world_time_at_power_on, DoorPosition door, void* context) {
    world_at_power_on_ = world_time_at_power_on;
    door_ = door;
    door_context_ = context;
    frames_ = 0;
    last_[0] = last_[1] = 0;
    mode_ = DoorLineMode::Frames;
    frame_event_ = -1;
    // An unfitted unit sends nothing, schedules no event and stays in Frames mode.
    if (!settings_.fitted) {
        return;
    }
    apply_plan();
    frame_event_ = clock().schedule_hardware(settings_.start_delay, settings_.period,
                                             &DoorSensorUnit::on_frame_time, this, "door sensor frame");
}

void DoorSensorUnit::set_mode(DoorLineMode mode) {
    // Returning on the same mode keeps a running pulse train from restarting.
    if (mode == mode_) {
        return;
    }
    if (mode_ == DoorLineMode::ReferencePulses) {
        pulses_.stop();
    }
    mode_ = mode;
    if (mode == DoorLineMode::Break) {
        line_.line_condition(SerialLine::kBreak);
    } else if (mode == DoorLineMode::ReferencePulses) {
        // The reference keeps true time: its pulses fall on the world's whole seconds.
        const Nanos into = (world_at_power_on_ + clock().now()) % kSecond;
        ReferencePulses::Plan plan;
        // Waits for the next whole world second; for example, world time 12.3 s gives into 0.3 s
        // and a first pulse 0.7 s from now.
        plan.first = clock().now() + (into == 0 ? 0 : kSecond - into);
        plan.period = kSecond;
        pulses_.start(plan);
    }
}

DoorLineMode DoorSensorUnit::planned_mode(Nanos world, Nanos* next_change) const {
    DoorLineMode mode = DoorLineMode::Frames;
    Nanos next = kNever;
    for (const DoorLineSpan& span : plan_) {
        // When spans overlap, the last matching one in the list wins, and outside all spans the
        // mode is Frames.
        if (span.from <= world && world < span.to) {
            mode = span.mode;
        }
        // next ends up as the earliest span edge strictly after world, or kNever.
        if (span.from > world && span.from < next) {
            next = span.from;
        }
        if (span.to > world && span.to < next) {
            next = span.to;
        }
    }
    if (next_change != nullptr) {
        *next_change = next;
    }
    return mode;
}

void DoorSensorUnit::apply_plan() {
    const Nanos world = world_at_power_on_ + clock().now();
    Nanos next = kNever;
    set_mode(planned_mode(world, &next));
    if (next != kNever) {
        // A one-shot event (period 0) at the change's time on the board clock, that is the world
        // time minus the world time at power-on; the handler schedules the change after it.
        clock().schedule_hardware(next - world_at_power_on_, 0, &DoorSensorUnit::on_plan_change, this,
                                  "door line plan");
    }
}

void DoorSensorUnit::on_plan_change(void* self) {
    static_cast<DoorSensorUnit*>(self)->apply_plan();
}

void DoorSensorUnit::on_frame_time(void* self) {
    static_cast<DoorSensorUnit*>(self)->frame();
}

std::uint8_t DoorSensorUnit::random_byte() {
    // xorshift32: the same line noise on every run of a scenario.
    random_ ^= random_ << 13;
    random_ ^= random_ >> 17;
    random_ ^= random_ << 5;
    return static_cast<std::uint8_t>(random_ >> 24);
}

std::uint16_t DoorSensorUnit::reading(bool open) {
    const int base = open ? settings_.open_counts : settings_.closed_counts;
    // For example, noise_counts 25 gives span 51, so the offset runs from -25 to +25 and a closed
    // door reads 155 to 205.
    const int span = 2 * settings_.noise_counts + 1;
    const int noise = static_cast<int>((static_cast<unsigned>(random_byte()) << 8 | random_byte()) % span) -
                      settings_.noise_counts;
    const int value = base + noise;
    // Clamps the reading to the 16-bit range.
    return static_cast<std::uint16_t>(value < 0 ? 0 : value > 0xFFFF ? 0xFFFF : value);
}

void DoorSensorUnit::frame() {
    // A frame due at the instant of a planned change is made in the new mode.
    const DoorLineMode now_mode =
        plan_.empty() ? mode_ : planned_mode(world_at_power_on_ + clock().now(), nullptr);
    if (now_mode == DoorLineMode::Silent || now_mode == DoorLineMode::Break ||
        now_mode == DoorLineMode::ReferencePulses) {
        return;
    }
    const bool door1 = door_ != nullptr && door_(door_context_);
    last_[0] = reading(door1);
    last_[1] = reading(door2_open_);
    std::uint8_t f[7] = {kStart,
                         static_cast<std::uint8_t>(last_[0] & 0xFF),
                         static_cast<std::uint8_t>(last_[0] >> 8),
                         static_cast<std::uint8_t>(last_[1] & 0xFF),
                         static_cast<std::uint8_t>(last_[1] >> 8),
                         0,
                         kEnd};
    // For example, readings 180 and 12000 give bytes B4 00 E0 2E, and 13 + 180 + 0 + 224 + 46 =
    // 463, so the checksum is 207 (0xCF).
    f[5] = static_cast<std::uint8_t>(kChecksumSeed + f[1] + f[2] + f[3] + f[4]);
    if (now_mode == DoorLineMode::BadChecksum) {
        // Adds 1 to 254, so the bad checksum can never equal the right one modulo 256.
        f[5] = static_cast<std::uint8_t>(f[5] + 1 + random_byte() % 254);
    }
    if (now_mode == DoorLineMode::Noise) {
        std::uint8_t noise[16];
        // Capped at 16 by the size of the buffer.
        const unsigned n = settings_.noise_characters < 16 ? settings_.noise_characters : 16;
        for (unsigned i = 0; i < n; ++i) {
            noise[i] = random_byte();
        }
        line_.transmit(noise, n, settings_.baud);
        // A framing error follows the noise in 64 of 256 frames.
        if (random_byte() < 64) {
            line_.line_condition(SerialLine::kFramingError);
        }
        for (std::uint8_t& c : f) {
            // Each of the seven characters is replaced with a chance of noise_hit_per_256 in 256.
            if (random_byte() < settings_.noise_hit_per_256) {
                c = random_byte();
            }
        }
    }
    line_.transmit(f, 7, settings_.baud);
    ++frames_;
}

} // namespace sim
