// tlq-sim: boots the firmware on the simulated board, runs it on virtual time, and reports.
//
// The parent process never runs the firmware: each boot is a child forked from it, so that every
// boot starts from the firmware's reset state. The data folder keeps the unit's non-volatile
// memories and the world's virtual time between boots and between runs.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "sim/board/board.h"
#include "sim/board/firmware_boot.h"
#include "sim/core/boot_harness.h"
#include "sim/program/chamber_trace.h"
#include "sim/program/options.h"
#include "sim/program/run_summary.h"
#include "sim/program/sound_recording.h"
#include "sim/media/sound_clips.h"
#include "sim/program/symbols.h"

namespace {

using sim::Nanos;
using WallClock = std::chrono::steady_clock;

double seconds(Nanos t) {
    return static_cast<double>(t) / 1e9;
}

// A missing or unreadable file means the world starts at time 0.
Nanos load_world_time(const std::string& path) {
    std::ifstream in(path);
    unsigned long long ns = 0;
    return (in >> ns) ? static_cast<Nanos>(ns) : 0;
}

void save_world_time(const std::string& path, Nanos t) {
    std::ofstream out(path, std::ios::trunc);
    out << static_cast<unsigned long long>(t) << "\n";
}

// Progress on the terminal and real-time pacing, called each virtual second inside a boot.
struct Progress {
    const sim::SimOptions* options = nullptr;
    Nanos done_before = 0; // virtual time of earlier boots of this run
    WallClock::time_point wall_start;
    WallClock::time_point last_print;
    bool printed = false;
    bool terminal = false;

    void second() {
        // clock().now() is added to done_before, the virtual time of earlier boots, so the
        // progress figure covers the whole run.
        const Nanos virtual_now = done_before + sim::clock().now();
        const auto wall_now = WallClock::now();
        const double wall = std::chrono::duration<double>(wall_now - wall_start).count();
        if (options->realtime) {
            // Real-time pacing sleeps until wall time catches up with virtual time. When the
            // simulation is behind, it simply runs on.
            const double ahead = seconds(virtual_now) - wall;
            if (ahead > 0) {
                std::this_thread::sleep_for(std::chrono::duration<double>(ahead));
            }
        }
        // The progress line is rewritten in place with a carriage return, at most once every 250
        // ms.
        if (terminal && wall_now - last_print > std::chrono::milliseconds(250)) {
            last_print = wall_now;
            printed = true;
            std::fprintf(stderr, "\rtlq-sim: virtual %.0fs of %.0fs  speed %.0fx   ", seconds(virtual_now),
                         seconds(options->run_for), wall > 0 ? seconds(virtual_now) / wall : 0.0);
        }
    }
    void finish() {
        // The carriage-return line is ended only if one was ever printed.
        if (printed) {
            std::fputs("\n", stderr);
        }
    }
};

// These are globals so that the each_second and at_end lambdas reach them without capturing them.
Progress g_progress;
sim::ChamberTrace g_trace;
sim::RunSummary g_summary;
sim::SoundRecording g_sound;

void print_globals(const sim::SimOptions& options) {
    for (const std::string& spec : options.prints) {
        std::string value;
        std::string error;
        if (sim::read_symbol(spec, value, error)) {
            std::printf("%s=%s\n", spec.c_str(), value.c_str());
        } else {
            std::fprintf(stderr, "tlq-sim: %s\n", error.c_str());
            // The marker in the boot report lets the parent see the failure after the boot has
            // ended; print_failed checks for it below.
            sim::boot_report("print-error\n");
        }
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    sim::SimOptions options;
    std::string error;
    // A false result with no error exits with status 0. A false result with an error prints it and
    // exits with status 2.
    if (!sim::parse_options(argc, argv, options, error)) {
        if (!error.empty()) {
            std::fprintf(stderr, "tlq-sim: %s\n", error.c_str());
            return 2;
        }
        return 0;
    }
    sim::BoardConfig& config = sim::board().config();
    config.data_dir = options.data_dir;
    config.hardware_version = options.hardware_version;
    config.display_drawn = options.display_drawn;
    // Any chip name other than cypress or other selects Issi.
    config.qspi_chip = options.qspi_chip == "cypress" ? sim::QspiNor::Chip::Cypress
                       : options.qspi_chip == "other" ? sim::QspiNor::Chip::Other
                                                      : sim::QspiNor::Chip::Issi;
    config.set_rtc_crystal = options.set_rtc_ppm;
    // Converts parts per million to parts per billion, rounding half away from zero. For example,
    // -1.2345 ppm gives -1234.5 - 0.5 = -1235.
    config.rtc_crystal_ppb =
        static_cast<std::int64_t>(options.rtc_ppm * 1000.0 + (options.rtc_ppm < 0 ? -0.5 : 0.5));
    if (!sim::make_directories(config.data_dir)) {
        std::fprintf(stderr, "tlq-sim: cannot create data folder %s\n", config.data_dir.c_str());
        return 2;
    }
    if (!sim::check_media_images(options.media, error)) {
        std::fprintf(stderr, "tlq-sim: %s\n", error.c_str());
        return 2;
    }
    if (options.media.sd_card.empty()) {
        // The data folder's card: a new unit gets one as the factory delivers it.
        config.sd_card_image = sim::board().data_path("sdcard.img");
        if (!sim::provide_delivered_card(config.sd_card_image, options.progress, error)) {
            std::fprintf(stderr, "tlq-sim: %s\n", error.c_str());
            return 2;
        }
    } else if (options.media.sd_card != "none") {
        config.sd_card_image = options.media.sd_card;
    }
    // Its QSPI flash: a new unit gets the sound clips it is delivered with.
    if (!sim::provide_delivered_sound_area(sim::board().data_path("qspi-nor.bin"), options.progress, error)) {
        std::fprintf(stderr, "tlq-sim: %s\n", error.c_str());
        return 2;
    }
    const std::string world_file = sim::board().data_path("world-time");
    // World time carries across runs: the saved value plus the off time requested before this run.
    Nanos world = load_world_time(world_file) + options.off_for;
    sim::board().chamber().params().ambient_c = options.ambient_c;
    sim::board().chamber().params().heater_w = options.heater_w;
    for (const sim::SimOptions::DoorOpening& d : options.door_openings) {
        // Openings are given relative to this run's start. A kNever length keeps the door open
        // with no end.
        const Nanos to = d.length == sim::kNever ? sim::kNever : world + d.at + d.length;
        sim::board().chamber().door_plan().push_back(sim::DoorOpening{world + d.at, to});
    }
    sim::board().door_sensor().settings().fitted = options.door_sensor;
    for (const sim::SimOptions::DoorLineChange& c : options.door_line) {
        sim::DoorLineSpan span;
        sim::parse_door_line_mode(c.mode.c_str(), span.mode);
        span.from = world + c.at;
        span.to = c.length == sim::kNever ? sim::kNever : world + c.at + c.length;
        sim::board().door_sensor().line_plan().push_back(span);
    }
    // Any converter name other than max31865 or none falls back to Ads1248.
    sim::board().sensors().fit().converter = options.converter == "max31865" ? sim::ConverterChip::Max31865
                                             : options.converter == "none"   ? sim::ConverterChip::None
                                                                             : sim::ConverterChip::Ads1248;
    sim::board().sensors().fit().lm73_address = options.lm73_address;
    for (const sim::SimOptions::Screenshot& shot : options.screenshots) {
        sim::board().lcd().plan_screenshot(world + shot.at, shot.file);
    }
    for (const sim::MediaOptions::Action& a : options.media.usb_actions) {
        config.usb_plan.push_back(sim::PlugAction{world + a.at, a.image});
    }
    for (const sim::MediaOptions::Action& a : options.media.sd_actions) {
        config.sd_plan.push_back(sim::PlugAction{world + a.at, a.image});
    }
    sim::apply_touch_options(options.touch, world);
    // The trace is started here, in the parent, before any boot.
    if (!options.trace.empty() && !g_trace.start(options.trace)) {
        std::fprintf(stderr, "tlq-sim: cannot create trace %s\n", options.trace.c_str());
        return 2;
    }

    // The summary is given the card present at power-on and every image a planned SD action plugs
    // in. Actions with an empty image are skipped.
    std::vector<std::string> cards;
    if (!config.sd_card_image.empty()) {
        cards.push_back(config.sd_card_image);
    }
    for (const sim::MediaOptions::Action& a : options.media.sd_actions) {
        if (!a.image.empty()) {
            cards.push_back(a.image);
        }
    }
    if (!g_summary.start(cards)) {
        std::fprintf(stderr, "tlq-sim: cannot map the run's shared summary\n");
        return 2;
    }
    if (!g_sound.start(options.sound_wav, options.run_for, error)) {
        std::fprintf(stderr, "tlq-sim: %s\n", error.c_str());
        return 2;
    }
    g_summary.set_sound(&g_sound);

    g_progress.options = &options;
    g_progress.wall_start = WallClock::now();
    g_progress.terminal = options.progress && isatty(STDERR_FILENO);

    sim::BootHarness harness;
    sim::ResetKind kind = sim::ResetKind::PowerOn;
    Nanos done = 0;
    unsigned boots = 0;
    bool print_failed = false;
    // Each pass is one boot. The loop ends at the run's length or the deadline, and returns early
    // on a crash or a refusal.
    for (;;) {
        config.world_time_at_power_on = world;
        g_progress.done_before = done;
        g_sound.boot_starts(done);
        sim::FirmwareRun run;
        // Each boot gets only the run time that remains.
        run.run_for = options.run_for - done;
        // done is captured by value, as it stands at the start of this boot, and the RAM writes
        // are scheduled relative to it.
        run.at_power_on = [&options, done] {
            sim::schedule_ram_writes(options.writes, done);
            sim::schedule_power_cut_watches(options.power_cut_watches);
        };
        run.each_second = [done] {
            g_progress.second();
            g_trace.second();
            g_summary.second(done + sim::clock().now());
            g_sound.second();
        };
        run.at_end = [&options] {
            g_sound.second();
            g_progress.finish();
            print_globals(options);
            if (options.touch.any()) {
                sim::print_touch_messages();
            }
        };
        // The firmware runs inside harness.boot. The result's virtual_time is the virtual time
        // this boot consumed.
        const sim::BootResult result = harness.boot(kind, [&] { sim::run_firmware(kind, run); });
        ++boots;
        world += result.virtual_time;
        done += result.virtual_time;
        // The flag says whether another boot will follow: the boot did not end by the deadline and
        // run time is left.
        g_summary.boot_ended(done, result.end != sim::BootEnd::Deadline && done < options.run_for);
        g_sound.boot_ended();
        // World time is saved after every boot, so even the early returns below leave the file
        // current.
        save_world_time(world_file, world);
        // Markers in the boot report make the run end with status 1 even when every boot finished
        // normally.
        print_failed = print_failed || harness.report().find("print-error") != std::string::npos ||
                       harness.report().find("write-error") != std::string::npos;
        if (result.end == sim::BootEnd::Crashed) {
            std::fprintf(stderr, "tlq-sim: boot %u crashed (%s %d) at virtual %.3fs\n", boots,
                         result.signaled ? "signal" : "exit", result.exit_status, seconds(done));
            return 1;
        }
        if (result.end == sim::BootEnd::Refused) {
            std::fprintf(stderr, "tlq-sim: boot %u refused by the boot harness\n", boots);
            return 1;
        }
        // A Deadline end stops the run even when done is still below run_for.
        if (result.end == sim::BootEnd::Deadline || done >= options.run_for) {
            break;
        }
        std::fprintf(stderr, "tlq-sim: boot %u ended by %s at virtual %.3fs\n", boots,
                     sim::boot_end_name(result.end), seconds(done));
        // Watchdog and software resets lead to a warm boot; any other end leads to a power-on
        // boot. The watchdog flag tells the next boot whether the watchdog caused its reset.
        const bool warm =
            result.end == sim::BootEnd::WatchdogReset || result.end == sim::BootEnd::SoftwareReset;
        kind = warm ? sim::ResetKind::Warm : sim::ResetKind::PowerOn;
        sim::board().watchdog().set_reset_by_watchdog(result.end == sim::BootEnd::WatchdogReset);
    }
    sim::RunFigures figures;
    figures.virtual_time = done;
    // Wall time is measured from before the first boot, so it covers all boots.
    figures.wall_seconds = std::chrono::duration<double>(WallClock::now() - g_progress.wall_start).count();
    figures.boots = boots;
    figures.data_dir = config.data_dir;
    // A failed sound finish still lets the summary print, but it turns the exit status to 1.
    if (!g_sound.finish(done, error)) {
        std::fprintf(stderr, "tlq-sim: %s\n", error.c_str());
        print_failed = true;
    }
    g_summary.print(stdout, figures, !options.progress);
    return print_failed ? 1 : 0;
}
