// The closed loop on one measurement path at one ambient and set point, with the standard plan
// (cold start, two hours held, a 60-second door opening at 4 h, two more hours): prints the figures
// as one line of key=value pairs and, with --trace, writes the run as a trace CSV.
// scripts/closed-loop.sh runs it over the whole matrix.
//
//   closed_loop_sweep --path NAME --ambient DEG --set-point DEG [--trace FILE] [--door-not-sensed]
//                     [--change-to DEG] [--start DEG]
//   closed_loop_sweep --path NAME --ambient DEG --set-point DEG --door-for SECONDS [--heater-w WATTS]
//                     [--trace FILE]
// --change-to changes the set point at 3 h (as the set-point screen does) instead of the door
// opening; the figures after it are those of the door's columns (dip, recovery, highest after).
// --start puts the chamber at that temperature at power-on (a restart after a short power cut).
// --door-for runs the door table's plan instead (three hours held, the door open that long, three
// hours more) and prints the door's figures.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/chamber/closed_loop_run.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: closed_loop_sweep --path NAME --ambient DEG --set-point DEG [--trace FILE] "
                         "[--door-not-sensed] [--change-to DEG] [--start DEG] [--door-for SECONDS] "
                         "[--heater-w WATTS]\npaths:");
    for (const tlq::test::LoopPath& p : tlq::test::kLoopPaths) {
        std::fprintf(stderr, " %s", p.name);
    }
    std::fprintf(stderr, "\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string path_name;
    std::string trace;
    double ambient = 22.0;
    double set_point = 37.0;
    bool door_sensed = true;
    double change_to = -1000.0;
    double start = -1000.0;
    int door_for = 0;
    double heater_w = 250.0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--path" && has_value) {
            path_name = argv[++i];
        } else if (arg == "--ambient" && has_value) {
            ambient = std::atof(argv[++i]);
        } else if (arg == "--set-point" && has_value) {
            set_point = std::atof(argv[++i]);
        } else if (arg == "--trace" && has_value) {
            trace = argv[++i];
        } else if (arg == "--start" && has_value) {
            start = std::atof(argv[++i]);
        } else if (arg == "--change-to" && has_value) {
            change_to = std::atof(argv[++i]);
        } else if (arg == "--door-for" && has_value) {
            door_for = std::atoi(argv[++i]);
        } else if (arg == "--heater-w" && has_value) {
            heater_w = std::atof(argv[++i]);
        } else if (arg == "--door-not-sensed") {
            door_sensed = false;
        } else {
            return usage();
        }
    }
    const tlq::test::LoopPath* path = tlq::test::find_loop_path(path_name);
    if (path == nullptr) {
        return usage();
    }
    tlq::test::LoopPlan plan =
        door_for > 0 ? tlq::test::door_loop_plan(ambient, static_cast<float>(set_point), heater_w, door_for)
                     : tlq::test::standard_loop_plan(ambient, static_cast<float>(set_point));
    plan.heater_w = heater_w;
    plan.door_sensed = door_sensed;
    plan.start_c = start;
    if (change_to > -1000.0) {
        tlq::test::set_point_change_plan(plan, static_cast<float>(change_to));
    }
    const auto seconds = tlq::test::run_closed_loop(*path, plan);
    if (seconds.empty()) {
        std::fprintf(stderr, "closed_loop_sweep: the run did not reach its end\n");
        return 1;
    }
    if (!trace.empty() && !tlq::test::write_loop_trace(trace, seconds)) {
        std::fprintf(stderr, "closed_loop_sweep: cannot write %s\n", trace.c_str());
        return 1;
    }
    if (door_for > 0) {
        const tlq::test::DoorFigures d = tlq::test::door_figures(seconds, plan);
        std::printf(
            "path=%s ambient=%.1f set_point=%.1f heater_w=%.0f door_for=%d holds=%d peak=%.3f above=%d "
            "back=%d over_alarm=%d\n",
            path->name, ambient, set_point, heater_w, door_for, d.holds ? 1 : 0, d.peak, d.above, d.back,
            d.over_alarm ? 1 : 0);
        return 0;
    }
    const tlq::test::LoopFigures f = tlq::test::loop_figures(seconds, plan);
    std::printf("path=%s ambient=%.1f set_point=%.1f reachable=%d valid_from=%d rise_90=%d within=%d "
                "overshoot=%.3f band_low=%.3f band_high=%.3f air_low=%.3f air_high=%.3f duty=%.3f "
                "dip=%.3f recovered=%d after_high=%.3f\n",
                path->name, ambient, set_point, f.reachable ? 1 : 0, f.valid_from, f.rise_90, f.within,
                f.overshoot, f.band_low, f.band_high, f.air_low, f.air_high, f.mean_duty, f.dip, f.recovered,
                f.after_high);
    return 0;
}
