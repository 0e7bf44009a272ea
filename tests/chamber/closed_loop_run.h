// The whole firmware heating the simulated chamber, one boot per run: a cold chamber at an
// ambient temperature, a set point, a door opening, and what happened in every virtual second. The
// closed-loop tests and the sweep program (bench/measurement/closed_loop_sweep) share it.
//
// While the plan says the door is sensed, the door sensor unit on the door line tells the door
// thread where the chamber's door is; otherwise the unit is unplugged, and the controller (with a
// door-sensor fault) takes the door as closed.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/AppVariables.h"
#include "chamber/AppLogRecord.h"
#include "chamber/HeaterControl.h"
#include "sim/board/board.h"
#include "sim/board/firmware_boot.h"
#include "sim/core/boot_harness.h"
#include "tests/support/temp_dir.h"

namespace tlq::test {

// A measurement path of the board.
struct LoopPath {
    const char* name;
    unsigned hardware_version;
    sim::ConverterChip converter;
    int lm73_address;
};

inline const LoopPath kLoopPaths[] = {
    {"ads1248-pins", 0, sim::ConverterChip::Ads1248, -1},
    {"max31865-pins", 0, sim::ConverterChip::Max31865, -1},
    {"ads1248-bridge", 1, sim::ConverterChip::Ads1248, -1},
    {"max31865-bridge", 1, sim::ConverterChip::Max31865, -1},
    {"lm73", 1, sim::ConverterChip::None, 0x48},
};

inline const LoopPath* find_loop_path(const std::string& name) {
    for (const LoopPath& p : kLoopPaths) {
        if (name == p.name) {
            return &p;
        }
    }
    return nullptr;
}

struct LoopPlan {
    double ambient_c = 22.0;
    double start_c = -1000.0; // the chamber at power-on (below -273: at ambient, a cold start)
    float set_point = 37.0f;
    int seconds = 6 * 3600;
    int door_at = 0; // seconds into the run (0: the door stays closed)
    int door_for = 60;
    double heater_w = 250.0; // the heater's power while P203 is high
    int band_from = 0;       // the steady-state window
    int band_to = 0;
    bool door_sensed = true;
    // A set-point change at a second of the run (0: none), made as the set-point screen makes it.
    int change_at = 0;
    float changed_set_point = 0.0f;
    // Called in the boot (a child process) at every whole second after the run's own steps, for
    // faults and other changes; what it sees reaches the test only through the recorded seconds.
    std::function<void(int second)> each_second;
};

// The standard plan of the sweep: the door opened for 60 s once the chamber has held the set point
// for two hours, then two more hours.
inline LoopPlan standard_loop_plan(double ambient_c, float set_point) {
    LoopPlan plan;
    plan.ambient_c = ambient_c;
    plan.set_point = set_point;
    plan.band_from = 2 * 3600;
    plan.band_to = 4 * 3600;
    plan.door_at = 4 * 3600;
    plan.seconds = 6 * 3600;
    return plan;
}

// A cold start held without the door: `seconds` in all, the steady-state window from `band_from`
// to the end.
inline LoopPlan held_loop_plan(double ambient_c, float set_point, int seconds, int band_from) {
    LoopPlan plan = standard_loop_plan(ambient_c, set_point);
    plan.door_at = 0;
    plan.seconds = seconds;
    plan.band_from = band_from;
    plan.band_to = seconds;
    return plan;
}

// Instead of the door: the set point changed to `changed` at 3 h, after two hours held (the band
// from 1 h to 3 h); the figures of the door's columns then describe the change (the set point of
// the figures is the new one from that second on).
inline void set_point_change_plan(LoopPlan& plan, float changed) {
    plan.door_at = 0;
    plan.change_at = 3 * 3600;
    plan.changed_set_point = changed;
    plan.band_from = 3600;
    plan.band_to = 3 * 3600;
    plan.seconds = 6 * 3600;
}

// The door table's plan: a cold start held for `held` seconds (three hours) with a heater of
// `heater_w`, the door open for `door_for` seconds, then `after` seconds more (three hours). The
// band of the held chamber is the hour before the door.
inline LoopPlan door_loop_plan(double ambient_c, float set_point, double heater_w, int door_for,
                               int held = 3 * 3600, int after = 3 * 3600) {
    LoopPlan plan = standard_loop_plan(ambient_c, set_point);
    plan.heater_w = heater_w;
    plan.door_at = held;
    plan.door_for = door_for;
    plan.band_from = held - 3600;
    plan.band_to = held;
    plan.seconds = held + door_for + after;
    return plan;
}

struct LoopSecond {
    float measured; // gCurrentMainTemp
    float air;      // the model's chamber air
    float sensor;   // the model's sensor node
    float wall;     // the model's heater and wall node
    float duty;     // P203 high time over the second, 0..1
    float set_point;
    float integral; // the controller's integral term (ms of heater a second)
    std::uint8_t valid;
    std::uint8_t door;
    std::uint16_t dac;      // what the 4-20 mA converter holds
    std::uint8_t over_temp; // the over-temperature alarm's event bit is set
};

namespace detail {

struct LoopRun {
    const LoopPlan* plan;
    std::vector<LoopSecond> seconds;
    sim::Nanos high_total = 0;
    sim::Nanos high_since = 0;
    bool high = false;
    sim::Nanos high_at_last_second = 0;
};

inline LoopRun& loop_run() {
    static LoopRun run;
    return run;
}

inline void on_heater(void*, std::uint16_t, bool level) {
    LoopRun& r = loop_run();
    const sim::Nanos now = sim::clock().now();
    if (level && !r.high) {
        r.high_since = now;
    } else if (!level && r.high) {
        r.high_total += now - r.high_since;
    }
    r.high = level;
}

inline void each_second() {
    LoopRun& r = loop_run();
    const LoopPlan& plan = *r.plan;
    const sim::Nanos now = sim::clock().now();
    const int s = static_cast<int>(now / sim::kSecond);
    if (s == 1) {
        // The set point as the set-point screen stores it.
        gRamConfig.MainTemp_SetPoint = plan.set_point;
        calculateTemperatureControlPoints();
    }
    if (plan.change_at > 0 && s == plan.change_at) {
        gRamConfig.MainTemp_SetPoint = plan.changed_set_point;
        calculateTemperatureControlPoints();
    }
    if (plan.each_second) {
        plan.each_second(s);
    }
    const sim::Nanos high = r.high_total + (r.high ? now - r.high_since : 0);
    sim::Chamber& c = sim::board().chamber();
    if (s >= 1 && static_cast<std::size_t>(s) <= r.seconds.size()) {
        r.seconds[static_cast<std::size_t>(s - 1)] = LoopSecond{
            gCurrentMainTemp,
            static_cast<float>(c.air_temperature()),
            static_cast<float>(c.sensor_temperature()),
            static_cast<float>(c.wall_temperature()),
            static_cast<float>(high - r.high_at_last_second) / static_cast<float>(sim::kSecond),
            gRamConfig.MainTemp_SetPoint,
            main_iTerm,
            static_cast<std::uint8_t>(gIsMainTempValid),
            static_cast<std::uint8_t>(c.door_open() ? 1 : 0),
            sim::board().sensors().loop_dac().value(),
            static_cast<std::uint8_t>((gCurrentEventFlags & LOG_SYSTEM_ERROR_OVER_TEMP) != 0u ? 1 : 0)};
    }
    r.high_at_last_second = high;
}

} // namespace detail

// Boots the firmware on `path` with a cold chamber at the plan's ambient and runs the plan.
// Second k of the run is element k - 1 of the result (empty when the boot did not run to its end).
inline std::vector<LoopSecond> run_closed_loop(const LoopPath& path, const LoopPlan& plan) {
    TempDir dir;
    sim::Board& board = sim::board();
    board.config().data_dir = dir.path();
    board.config().hardware_version = path.hardware_version;
    board.sensors().fit() = sim::SensorFit{path.converter, path.lm73_address};
    board.sensors().probe().set_fault(sim::Pt100Probe::Fault::None);
    board.sensors().set_chip_noise(true);
    board.chamber().params() = sim::ChamberParams{};
    board.chamber().params().ambient_c = plan.ambient_c;
    board.chamber().params().heater_w = plan.heater_w;
    board.chamber().reset(plan.start_c > -273.0 ? plan.start_c : plan.ambient_c);
    board.door_sensor().settings() = sim::DoorSensorSettings{};
    board.door_sensor().settings().fitted = plan.door_sensed;
    board.chamber().door_plan().clear();
    if (plan.door_at > 0) {
        board.chamber().door_plan().push_back(
            sim::DoorOpening{static_cast<sim::Nanos>(plan.door_at) * sim::kSecond,
                             static_cast<sim::Nanos>(plan.door_at + plan.door_for) * sim::kSecond});
    }
    board.ports().remove_hooks(nullptr);
    board.ports().on_change(sim::kPinHeater, &detail::on_heater, nullptr);
    detail::LoopRun& r = detail::loop_run();
    r = detail::LoopRun{};
    r.plan = &plan;
    r.seconds.assign(static_cast<std::size_t>(plan.seconds), LoopSecond{});
    const std::size_t bytes = r.seconds.size() * sizeof(LoopSecond);
    sim::BootHarness harness(bytes + 4096);
    const sim::BootResult result = harness.boot(sim::ResetKind::PowerOn, [&plan, bytes] {
        sim::FirmwareRun run;
        run.run_for = static_cast<sim::Nanos>(plan.seconds) * sim::kSecond + sim::kMillisecond;
        run.each_second = &detail::each_second;
        run.at_end = [bytes] { sim::boot_report(detail::loop_run().seconds.data(), bytes); };
        sim::run_firmware(sim::ResetKind::PowerOn, run);
    });
    std::vector<LoopSecond> out;
    if (result.end == sim::BootEnd::Deadline && harness.report().size() == bytes) {
        out.resize(r.seconds.size());
        std::memcpy(out.data(), harness.report().data(), bytes);
    }
    return out;
}

// Figures of a run, in seconds of the run and degrees from the set point of each second. The
// disturbance is the door opening, or else the set-point change.
struct LoopFigures {
    float start = 0;       // measured at second 1
    bool reachable = true; // the set point is above what the chamber reaches with the heater off
    int valid_from = -1;   // first second with a valid measurement
    int rise_90 = -1;      // to 90 % of the step
    int within = -1;       // to within the tolerance below the set point
    float overshoot = 0;   // highest above the set point between reaching it and the disturbance
    float band_low = 0;    // the steady-state window, measured and chamber air
    float band_high = 0;
    float air_low = 0;
    float air_high = 0;
    float mean_duty = 0;
    float dip = 0;        // lowest below the set point after the disturbance began
    int recovered = -1;   // seconds after the disturbance ended until within the tolerance for good
    float after_high = 0; // highest above the set point after the disturbance ended
};

constexpr float kLoopTolerance = 0.1f;

inline LoopFigures loop_figures(const std::vector<LoopSecond>& s, const LoopPlan& plan) {
    LoopFigures f;
    if (s.empty()) {
        return f;
    }
    const float sp = plan.set_point;
    f.start = s[0].measured;
    f.reachable = sp > static_cast<float>(plan.ambient_c) + 0.5f;
    const bool warm = plan.start_c > -273.0;
    const int n = static_cast<int>(s.size());
    const int band_from = std::min(plan.band_from, n);
    const int band_to = std::min(plan.band_to, n);
    const int event_at = plan.door_at > 0 ? plan.door_at : plan.change_at > 0 ? plan.change_at : n + 1;
    const int event_end = plan.door_at > 0 ? plan.door_at + plan.door_for : event_at;
    f.band_low = f.air_low = 1e9f;
    f.band_high = f.air_high = -1e9f;
    double duty = 0;
    for (int t = 1; t <= n; ++t) {
        const LoopSecond& x = s[static_cast<std::size_t>(t - 1)];
        const float e = x.measured - x.set_point;
        if (f.valid_from < 0 && x.valid == 1) {
            f.valid_from = t;
        }
        if (x.valid != 1) {
            continue;
        }
        if (f.rise_90 < 0 && sp > f.start && x.measured >= f.start + 0.9f * (sp - f.start)) {
            f.rise_90 = t;
        }
        if (f.within < 0 && (e >= -kLoopTolerance || warm)) {
            f.within = t;
        }
        if (f.within > 0 && t < event_at) {
            f.overshoot = std::max(f.overshoot, e);
        }
        if (t > band_from && t <= band_to) {
            f.band_low = std::min(f.band_low, e);
            f.band_high = std::max(f.band_high, e);
            f.air_low = std::min(f.air_low, x.air - x.set_point);
            f.air_high = std::max(f.air_high, x.air - x.set_point);
            duty += x.duty;
        }
        if (t >= event_at) {
            f.dip = std::min(f.dip, e);
        }
        if (t > event_end) {
            if (std::fabs(e) > kLoopTolerance) {
                f.recovered = -1;
            } else if (f.recovered < 0) {
                f.recovered = t - event_end;
            }
            f.after_high = std::max(f.after_high, e);
        }
    }
    if (band_to > band_from) {
        f.mean_duty = static_cast<float>(duty / (band_to - band_from));
    } else {
        f.band_low = f.band_high = f.air_low = f.air_high = 0.0f;
    }
    return f;
}

// Figures of a door opening, in degrees of the measurement from the set point.
struct DoorFigures {
    bool holds = false;      // within kDoorBand of the set point all through the band window
    float peak = -1e9f;      // highest after the door closed
    int above = 0;           // seconds after closing above the set point + kDoorBand
    int back = -1;           // seconds from closing until within kDoorBand for good (-1: not by the end)
    bool over_alarm = false; // the over-temperature alarm was raised after the door opened
};

constexpr float kDoorBand = 0.5f;

inline DoorFigures door_figures(const std::vector<LoopSecond>& s, const LoopPlan& plan) {
    DoorFigures f;
    const int n = static_cast<int>(s.size());
    if (n == 0 || plan.door_at <= 0) {
        return f;
    }
    const int closed_at = plan.door_at + plan.door_for;
    f.holds = plan.band_to > plan.band_from;
    for (int t = 1; t <= n; ++t) {
        const LoopSecond& x = s[static_cast<std::size_t>(t - 1)];
        const float e = x.measured - x.set_point;
        const bool inside = x.valid == 1 && std::fabs(e) <= kDoorBand;
        if (t > plan.band_from && t <= plan.band_to && !inside) {
            f.holds = false;
        }
        if (t > plan.door_at && x.over_temp != 0u) {
            f.over_alarm = true;
        }
        if (t <= closed_at) {
            continue;
        }
        if (x.valid == 1) {
            f.peak = std::max(f.peak, e);
            if (e > kDoorBand) {
                f.above += 1;
            }
        }
        if (!inside) {
            f.back = -1;
        } else if (f.back < 0) {
            f.back = t - closed_at;
        }
    }
    return f;
}

// Writes a run as the CSV of tlq-sim --trace (plot_trace.gp and closed_loop_figures.awk read it).
inline bool write_loop_trace(const std::string& file, const std::vector<LoopSecond>& s) {
    std::FILE* f = std::fopen(file.c_str(), "w");
    if (f == nullptr) {
        return false;
    }
    std::fputs("world_s,chamber_c,sensor_c,measured_c,measured_valid,set_point_c,heater_duty,door_open\n", f);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const LoopSecond& x = s[i];
        std::fprintf(f, "%zu,%.4f,%.4f,%.4f,%u,%.2f,%.3f,%u\n", i + 1, x.air, x.sensor, x.measured, x.valid,
                     x.set_point, x.duty, x.door);
    }
    return std::fclose(f) == 0;
}

inline std::string describe(const LoopFigures& f) {
    char text[512];
    std::snprintf(text, sizeof(text),
                  "valid from %d s, rise to 90%% %d s, within %.1f degC %d s, overshoot %+.3f degC, band "
                  "%+.3f..%+.3f degC (air %+.3f..%+.3f), mean duty %.3f, dip %+.3f degC, recovered %d s "
                  "after the disturbance, highest after %+.3f degC",
                  f.valid_from, f.rise_90, kLoopTolerance, f.within, f.overshoot, f.band_low, f.band_high,
                  f.air_low, f.air_high, f.mean_duty, f.dip, f.recovered, f.after_high);
    return text;
}

} // namespace tlq::test
