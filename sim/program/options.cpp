/*
 * Reads the simulator's command line into a SimOptions record, one option at a time, and shows the
 * usage text for --help or an unknown option. parse_options walks argv and takes each option's
 * value from the next argument. It hands structured values to parsers: parse_duration for times,
 * split_list with the door parsers for comma lists, and the media, touch, RAM-write, power-cut and
 * scenario parsers for their own options. Scalar options overwrite earlier ones and list options
 * accumulate. A --scenario file adds its actions at the point where it appears, and any failure
 * stops parsing with a message in error.
 */
#include "sim/program/options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sim/devices/door_sensor_unit.h"
#include "sim/program/scenario.h"

namespace sim {
namespace {

// Printed to stdout on --help, and appended to the error message after an unknown option.
constexpr const char* kUsage =
    "usage: tlq-sim [options]\n"
    "Boots the incubator controller firmware on the simulated board and runs it on virtual time.\n"
    "The data folder holds the unit's non-volatile memories, so each run is a power cycle.\n"
    "\n"
    "  --data DIR           data folder (default ./sim-data, created when missing)\n"
    "  --run-for DURATION   virtual time to run, e.g. 90s, 15m, 2h, 1d (default 1h)\n"
    "  --print SPEC[,SPEC]  print firmware globals at the end as NAME=value; SPEC is NAME or\n"
    "                       NAME+OFFSET:TYPE (TYPE u8..u64, i8..i64, f32, f64, xN, sN)\n"
    "  --hw-version N       hardware-version straps P008..P010 (0..7, default 0)\n"
    "  --sd-card IMAGE      card image in the SD slot at power-on (default DIR/sdcard.img, made\n"
    "                       formatted and commissioned when missing, blank for release 00.04.11,\n"
    "                       which formats it itself; \"none\" for an empty slot; tlq-sdcard\n"
    "                       creates and reads images)\n"
    "  --sd-card IMAGE@AT   put the card IMAGE into the slot AT into the run (a card in the slot is\n"
    "                       pulled first); repeatable\n"
    "  --sd-remove AT       pull the card from the slot AT into the run; repeatable\n"
    "  --qspi-chip CHIP     serial NOR flash fitted: issi (default), cypress or other\n"
    "  --rtc-ppm PPM        error of the real-time clock's crystal, e.g. 50 or -20.5 (kept by the\n"
    "                       unit until changed)\n"

    "  --ambient DEG        room temperature around the chamber (default 22.0)\n"
    "  --heater-power W     heater power while P203 is high (default 250; 0: disconnected)\n"
    "  --door-open AT[+FOR][,...]  open the chamber door AT into the run, for FOR (default: stays\n"
    "                       open), e.g. 10m+60s,30m+2m; the door sensor's frames (and, on hardware\n"
    "                       version 1, the door contact) tell the controller\n"
    "  --door-sensor on|none  the door sensor unit on the door line (default on)\n"
    "  --door-line MODE@AT[+FOR][,...]  disturb the door line AT into the run, for FOR: silent, noise,\n"
    "                       checksum (wrong checksums), break, pulses (the clock reference instead\n"
    "                       of the sensor), e.g. silent@5m+30s,pulses@10m+2m\n"
    "  --off-for DURATION   the unit was off this long before this run (the end of the last run\n"
    "                       was its power cut)\n"
    "  --converter CHIP     temperature converter fitted: ads1248 (default), max31865 or none\n"
    "  --lm73 ADDR          LM73 address on hardware version 1 (default 0x48), or none\n"
    "  --trace FILE         CSV trace of the chamber under control, one row per second: chamber,\n"
    "                       sensor node, measured temperature and validity, set point, heater\n"
    "                       duty, door\n"
    "  --write NAME[+OFFSET:TYPE]=VALUE@TIME  write a firmware global (or TYPE at OFFSET in it; xN\n"
    "                       takes 2N hex digits) at TIME into the run, as a debugger would;\n"
    "                       repeatable, e.g. gJrwWrapDiagnosticCommand=0x4A575250@30s\n"
    "  --write-bytes NAME[+OFFSET]@TIME=FILE  write the bytes of FILE into a global at TIME,\n"
    "                       e.g. gJrwInitializationCommandMailbox@5s=mailbox.bin; repeatable\n"
    "  --cut-power-when NAME[+OFFSET:TYPE]=VALUE[+DELAY]  cut the power DELAY after the global holds\n"
    "                       VALUE (watched every 10 ms; again in each boot), as a person asked\n"
    "                       to cut it would, e.g. gJrwPowerCutDiagnosticStatus+0:u8=2+5s\n"
    "  --screenshot AT:FILE PNG of the display AT into the run, e.g. 5s:home.png (repeatable)\n"
    "  --display on|off     off: the display stays dark and the GUI draws nothing, to see what\n"
    "                       drawing costs (default on)\n"
    "  --usb-drive IMAGE[@AT]  insert a USB drive with the FAT image IMAGE AT into the run\n"
    "                       (default at power-on); repeatable\n"
    "  --usb-remove AT      pull the USB drive AT into the run; repeatable\n"
    "  --touch AT:X,Y[+HOLD]  a touch on the screen AT into the run at pixel X,Y (0..799, 0..479):\n"
    "                       a tap, or with HOLD a press held that long (repeatable); the touch\n"
    "                       messages that reach the HMI thread are printed at the end\n"
    "  --drag AT:X1,Y1-X2,Y2[-X3,Y3...][+FOR]  a finger drawn across the screen AT into the run:\n"
    "                       it lands at the first point, moves through the points in FOR (default\n"
    "                       500ms, with 120ms at rest at each end) and lifts; repeatable\n"
    "  --touch-chip CHIP    touch controller fitted: gt911 (default), ft5x06 or none\n"
    "  --sound-wav FILE     write the sound output as the WAV file FILE: mono, 16 bits at the\n"
    "                       converter's rate, silence where nothing played, as long as the run\n"
    "                       (about 5.3 MB a virtual minute, silence kept as holes; at most 13h)\n"
    "  --scenario FILE      timed actions from FILE, one a line: TIME ACTION [ARGUMENTS], TIME from\n"
    "                       the start of the run (10s, 2m) or +DURATION after the line above:\n"
    "                         touch X,Y [for HOLD]        drag X1,Y1 to X2,Y2 [to ...] [for LENGTH]\n"
    "                         door open [for LENGTH]      door close\n"
    "                         door-line MODE [for LENGTH] screenshot FILE.png\n"
    "                         usb-drive IMAGE             usb-remove\n"
    "                         sd-card IMAGE               sd-remove\n"
    "                         write NAME[+OFFSET:TYPE]=VALUE   write-bytes NAME[+OFFSET] FILE\n"
    "                       # starts a comment; files are taken from FILE's folder\n"
    "                       (docs/simulator.md)\n"
    "  --realtime           pace virtual time to the wall clock\n"
    "  --quiet              no progress line, and at the end only the line of figures (not what\n"
    "                       the unit did)\n"
    "  --help               this text\n"
    "\n"
    "Exit status: 0 when the run is done; 1 when a boot crashed or a --print or --write failed; 2\n"
    "for an option or scenario line not understood, or an image given for the SD card or a USB\n"
    "drive that is missing, empty, not whole 512-byte sectors or cannot be read and written.\n";

// Appends the comma-separated items of text to out and skips empty ones: "a,,b," yields "a" and
// "b", and "" yields nothing. The loop runs while start <= size, so a trailing comma ends in one
// empty item, which is dropped.
void split_list(const std::string& text, std::vector<std::string>& out) {
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::size_t end = comma == std::string::npos ? text.size() : comma;
        if (end > start) {
            out.push_back(text.substr(start, end - start));
        }
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
}

// Each item is AT or AT+FOR. Without +FOR the length keeps its kNever default, so the door stays
// open. Example: "10m+60s,30m" gives one opening at 600 s for 60 s and another at 1800 s that
// never closes. A list with no items fails.
bool parse_door_openings(const std::string& text, std::vector<SimOptions::DoorOpening>& out) {
    std::vector<std::string> items;
    split_list(text, items);
    for (const std::string& item : items) {
        SimOptions::DoorOpening d;
        // Without a '+', find returns npos and substr(0, npos) takes the whole item as the time.
        const std::size_t plus = item.find('+');
        if (!parse_duration(item.substr(0, plus), d.at)) {
            return false;
        }
        if (plus != std::string::npos && !parse_duration(item.substr(plus + 1), d.length)) {
            return false;
        }
        out.push_back(d);
    }
    return !items.empty();
}

// Each item is MODE@AT[+FOR]. Example: "silent@5m+30s" gives mode "silent" from 300 s for 30 s. An
// item without '@' fails, and a missing +FOR leaves the length at kNever.
bool parse_door_line(const std::string& text, std::vector<SimOptions::DoorLineChange>& out) {
    std::vector<std::string> items;
    split_list(text, items);
    for (const std::string& item : items) {
        SimOptions::DoorLineChange c;
        const std::size_t at = item.find('@');
        if (at == std::string::npos) {
            return false;
        }
        c.mode = item.substr(0, at);
        DoorLineMode mode;
        // The mode text is checked against the known modes here but stored as text in c.mode; the
        // parsed value is dropped.
        if (!parse_door_line_mode(c.mode.c_str(), mode)) {
            return false;
        }
        const std::string when = item.substr(at + 1);
        // The '+' is sought only in the part after '@', so the mode part cannot take it.
        const std::size_t plus = when.find('+');
        if (!parse_duration(when.substr(0, plus), c.at)) {
            return false;
        }
        if (plus != std::string::npos && !parse_duration(when.substr(plus + 1), c.length)) {
            return false;
        }
        out.push_back(c);
    }
    return !items.empty();
}

} // namespace

// Reads a number with strtod and then requires the rest to be exactly one of the units, with no
// unit meaning seconds.
bool parse_duration(const std::string& text, Nanos& out) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Text with no leading number is refused, and so is a negative value: "-5s" fails here.
    if (end == text.c_str() || value < 0) {
        return false;
    }
    // Anything after the number other than an exact unit fails, a space included: "90 s" is
    // refused.
    const std::string unit(end);
    double scale = 0;
    if (unit.empty() || unit == "s") {
        scale = 1e9;
    } else if (unit == "ms") {
        scale = 1e6;
    } else if (unit == "m") {
        scale = 60e9;
    } else if (unit == "h") {
        scale = 3600e9;
    } else if (unit == "d") {
        scale = 86400e9;
    } else {
        return false;
    }
    // Example: "1.5h" gives 1.5 × 3600e9 = 5.4e12 ns, and "250ms" gives 250 × 1e6 = 2.5e8 ns.
    // Adding 0.5 before truncating rounds to the nearest nanosecond.
    out = static_cast<Nanos>(value * scale + 0.5);
    return true;
}

bool parse_options(int argc, char** argv, SimOptions& options, std::string& error) {
    // Options are handled left to right, so a later scalar option overrides an earlier one, and
    // nothing after --help is read.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as the value and moves i past it, so the loop's ++i lands on the
        // following option. When no argument is left, it sets "needs a value" and fails.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            error.clear();
            return false;
        } else if (arg == "--data") {
            if (!value(options.data_dir)) {
                return false;
            }
        } else if (arg == "--run-for") {
            if (!value(v) || !parse_duration(v, options.run_for)) {
                // This message also replaces "needs a value" when the value is missing, showing an
                // empty value after the colon.
                error = "bad duration for --run-for: " + v;
                return false;
            }
        } else if (arg == "--print") {
            if (!value(v)) {
                return false;
            }
            split_list(v, options.prints);
        } else if (arg == "--hw-version") {
            if (!value(v)) {
                return false;
            }
            // strtoul with base 0 accepts decimal, 0x hex or leading-0 octal. Only the low three
            // bits are kept, so 9 becomes 1, and text that is not a number becomes 0 with no
            // error.
            options.hardware_version = static_cast<unsigned>(std::strtoul(v.c_str(), nullptr, 0)) & 7u;
        } else if (arg == "--qspi-chip") {
            // The value goes straight into qspi_chip and is then compared with the three accepted
            // names.
            if (!value(options.qspi_chip) || (options.qspi_chip != "issi" && options.qspi_chip != "cypress" &&
                                              options.qspi_chip != "other")) {
                error = "--qspi-chip takes issi, cypress or other";
                return false;
            }
        } else if (arg == "--rtc-ppm") {
            char* end = nullptr;
            if (!value(v) ||
                (options.rtc_ppm = std::strtod(v.c_str(), &end), end == v.c_str() || *end != '\0')) {
                error = "bad value for --rtc-ppm: " + v;
                return false;
            }
            // set_rtc_ppm records that a ppm was given, because 0 is itself a value that can be
            // applied.
            options.set_rtc_ppm = true;
        } else if (arg == "--ambient") {
            char* end = nullptr;
            if (!value(v) ||
                (options.ambient_c = std::strtod(v.c_str(), &end), end == v.c_str() || *end != 0)) {
                error = "bad temperature for --ambient: " + v;
                return false;
            }
        } else if (arg == "--heater-power") {
            char* end = nullptr;
            if (!value(v) ||
                (options.heater_w = std::strtod(v.c_str(), &end), end == v.c_str() || *end != 0) ||
                options.heater_w < 0) {
                error = "bad power for --heater-power: " + v;
                return false;
            }
        } else if (arg == "--door-open") {
            // Repeated --door-open options add to the same list, as do repeated --door-line
            // options below.
            if (!value(v) || !parse_door_openings(v, options.door_openings)) {
                error = "bad door openings for --door-open: " + v;
                return false;
            }
        } else if (arg == "--door-sensor") {
            if (!value(v) || (v != "on" && v != "none")) {
                error = "--door-sensor takes on or none";
                return false;
            }
            options.door_sensor = v == "on";
        } else if (arg == "--door-line") {
            if (!value(v) || !parse_door_line(v, options.door_line)) {
                error = "bad door line plan for --door-line: " + v;
                return false;
            }
        } else if (arg == "--off-for") {
            if (!value(v) || !parse_duration(v, options.off_for)) {
                error = "bad duration for --off-for: " + v;
                return false;
            }
        } else if (arg == "--converter") {
            if (!value(options.converter) ||
                (options.converter != "ads1248" && options.converter != "max31865" &&
                 options.converter != "none")) {
                error = "unknown converter " + options.converter + " (ads1248, max31865 or none)";
                return false;
            }
        } else if (arg == "--lm73") {
            if (!value(v)) {
                return false;
            }
            char* end = nullptr;
            // "none" becomes -1 without parsing. Any other value must be a whole base-0 integer
            // from 0 to 0x7F, for example "0x48" or "72".
            const long address = v == "none" ? -1 : std::strtol(v.c_str(), &end, 0);
            if (v != "none" && (end == v.c_str() || *end != 0 || address < 0 || address > 0x7F)) {
                error = "bad address for --lm73: " + v;
                return false;
            }
            options.lm73_address = static_cast<int>(address);
        } else if (arg == "--trace") {
            if (!value(options.trace)) {
                return false;
            }
        } else if (arg == "--write" || arg == "--write-bytes") {
            RamWrite w;
            if (!value(v) ||
                !(arg == "--write" ? parse_ram_write(v, w, error) : parse_ram_write_bytes(v, w, error))) {
                return false;
            }
            options.writes.push_back(w);
        } else if (arg == "--cut-power-when") {
            PowerCutWatch watch;
            // parse_power_cut_watch also reads the named global once, so a global that cannot be
            // read fails while parsing, not during the run.
            if (!value(v) || !parse_power_cut_watch(v, watch, error)) {
                return false;
            }
            options.power_cut_watches.push_back(watch);
        } else if (arg == "--screenshot") {
            SimOptions::Screenshot shot;
            // When value fails, colon stays npos, and the screenshot message below replaces "needs
            // a value".
            const std::size_t colon = value(v) ? v.find(':') : std::string::npos;
            // The file name must not be empty: "5s:" fails because the colon is the last
            // character, while "5s:home.png" gives 5 s and home.png.
            if (colon == std::string::npos || !parse_duration(v.substr(0, colon), shot.at) ||
                colon + 1 == v.size()) {
                error = "bad screenshot for --screenshot (AT:FILE): " + v;
                return false;
            }
            shot.file = v.substr(colon + 1);
            options.screenshots.push_back(shot);
        } else if (is_media_option(arg)) {
            // Each of the four media options takes a value, and their parser writes its own error
            // message.
            if (!value(v) || !parse_media_option(arg, v, options.media, error)) {
                return false;
            }
        } else if (arg == "--scenario") {
            // The scenario file is read now, so its actions join the options at this point of the
            // command line.
            if (!value(v) || !load_scenario(v, options, error)) {
                return false;
            }
        } else if (is_touch_option(arg)) {
            if (!value(v) || !parse_touch_option(arg, v, options.touch, error)) {
                return false;
            }
        } else if (arg == "--display") {
            if (!value(v) || (v != "on" && v != "off")) {
                error = "--display takes on or off";
                return false;
            }
            options.display_drawn = v == "on";
        } else if (arg == "--sound-wav") {
            if (!value(options.sound_wav)) {
                return false;
            }
        } else if (arg == "--realtime") {
            // Flags without a value never call value, so i is not advanced past the next argument.
            options.realtime = true;
        } else if (arg == "--quiet") {
            options.progress = false;
        } else {
            // The full usage text follows the unknown option's name in the message.
            error = "unknown option " + arg + "\n" + kUsage;
            return false;
        }
    }
    return true;
}

} // namespace sim
