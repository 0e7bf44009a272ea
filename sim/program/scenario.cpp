/*
 * Reads a scenario text, one timed action per line, into the same SimOptions lists the command
 * line fills. parse_scenario splits each line into words and hands it to one Reader, which keeps
 * the previous line's time so a time can be absolute or relative. Each verb appends a touch, drag,
 * door, door-line, media, RAM write or screenshot entry at that time. load_scenario reads a file
 * and passes its folder, so relative file names resolve beside the scenario.
 */
#include "sim/program/scenario.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "sim/devices/door_sensor_unit.h"
#include "sim/program/options.h"

namespace sim {
namespace {

// One line of a scenario, split into words (a word starting with # ends the line).
struct Line {
    std::vector<std::string> words;
    // Index of the next unread word; done() once every word is taken.
    std::size_t next = 0;

    bool done() const { return next >= words.size(); }
    bool take(std::string& out) {
        if (done()) {
            return false;
        }
        out = words[next++];
        return true;
    }
    // Takes `word` when it comes next.
    bool take_word(const char* word) {
        if (!done() && words[next] == word) {
            ++next;
            return true;
        }
        return false;
    }
};

Line split_words(const std::string& text) {
    Line line;
    std::istringstream in(text);
    std::string word;
    // '>>' yields only non-empty words, so word[0] exists; "10s touch 5,5 # tap" keeps three
    // words.
    while (in >> word && word[0] != '#') {
        line.words.push_back(word);
    }
    return line;
}

class Reader {
  public:
    Reader(const std::string& folder, SimOptions& options) : folder_(folder), options_(options) {}

    // Adds the action of one line; false with the reason in `error`.
    bool line(Line& l, std::string& error) {
        std::string when;
        std::string verb;
        if (!l.take(when) || !l.take(verb)) {
            error = "a line is TIME ACTION [ARGUMENTS]";
            return false;
        }
        // A '+' time counts from the previous line's time: "10s touch 5,5" then "+2s door open"
        // puts the door at 12s; the first line counts from 0.
        const bool after = when[0] == '+';
        Nanos t = 0;
        if (!parse_duration(after ? when.substr(1) : when, t)) {
            error = "bad time " + when +
                    " (a duration such as 90s, 2m or 250ms, or +DURATION after the line above)";
            return false;
        }
        at_ = after ? at_ + t : t;
        if (!action(verb, l, error)) {
            // An action that fails without its own reason gets a generic one with the verb's
            // usage.
            if (error.empty()) {
                error = "bad " + verb + " (" + usage(verb) + ")";
            }
            return false;
        }
        // Every word must be used: words left after a complete action make the line an error
        // instead of being ignored.
        if (!l.done()) {
            error = "unexpected " + l.words[l.next] + " after " + verb + " (" + usage(verb) + ")";
            return false;
        }
        return true;
    }

  private:
    // A known verb gives its own usage; an unknown one gives the list of all actions.
    static std::string usage(const std::string& verb) {
        static const char* const kUsages[][2] = {
            {"touch", "touch X,Y [for HOLD]"},
            {"drag", "drag X1,Y1 to X2,Y2 [to X3,Y3 ...] [for LENGTH]"},
            {"door", "door open [for LENGTH] or door close"},
            {"door-line", "door-line silent|noise|checksum|break|pulses [for LENGTH]"},
            {"usb-drive", "usb-drive IMAGE"},
            {"usb-remove", "usb-remove"},
            {"sd-card", "sd-card IMAGE"},
            {"sd-remove", "sd-remove"},
            {"write", "write NAME[+OFFSET:TYPE]=VALUE"},
            {"write-bytes", "write-bytes NAME[+OFFSET] FILE"},
            {"screenshot", "screenshot FILE.png"},
        };
        for (const auto& u : kUsages) {
            if (verb == u[0]) {
                return u[1];
            }
        }
        std::string all;
        for (const auto& u : kUsages) {
            all += (all.empty() ? "" : ", ") + std::string(u[0]);
        }
        return "actions: " + all;
    }

    // Relative names resolve in the scenario's folder: folder "tests" and "img.bin" give
    // "tests/img.bin"; absolute names, and any name with no folder, stay as given.
    std::string file(const std::string& name) const {
        return name.empty() || name[0] == '/' || folder_.empty() ? name : folder_ + "/" + name;
    }

    // "for DURATION" when it comes next (`out` unchanged otherwise).
    static bool optional_length(Line& l, Nanos& out) {
        std::string text;
        if (!l.take_word("for")) {
            return true;
        }
        // A "for" must be followed by a positive duration, so a bare "for" or "for 0s" fails the
        // action.
        return l.take(text) && parse_duration(text, out) && out > 0;
    }

    bool action(const std::string& verb, Line& l, std::string& error) {
        std::string arg;
        if (verb == "touch") {
            TouchOptions::Touch t;
            TouchPosition p;
            if (!l.take(arg) || !parse_touch_point(arg, p) || !optional_length(l, t.hold)) {
                return false;
            }
            t.at = at_;
            t.x = p.x;
            t.y = p.y;
            options_.touch.touches.push_back(t);
        } else if (verb == "drag") {
            TouchOptions::Drag d;
            d.at = at_;
            // A drag takes points joined by "to" and needs at least two: "drag 0,0 to 10,10 to
            // 20,0 for 1s".
            do {
                TouchPosition p;
                if (!l.take(arg) || !parse_touch_point(arg, p)) {
                    return false;
                }
                d.points.push_back(p);
            } while (l.take_word("to"));
            if (d.points.size() < 2 || !optional_length(l, d.length)) {
                return false;
            }
            options_.touch.drags.push_back(d);
        } else if (verb == "door") {
            return door(l, error);
        } else if (verb == "door-line") {
            SimOptions::DoorLineChange c;
            DoorLineMode mode;
            // The mode is checked by parsing it but stored as its text.
            if (!l.take(c.mode) || !parse_door_line_mode(c.mode.c_str(), mode) ||
                !optional_length(l, c.length)) {
                return false;
            }
            c.at = at_;
            options_.door_line.push_back(c);
        } else if (verb == "usb-drive" || verb == "sd-card") {
            if (!l.take(arg)) {
                return false;
            }
            (verb == "sd-card" ? options_.media.sd_actions : options_.media.usb_actions)
                .push_back(MediaOptions::Action{at_, file(arg)});
        } else if (verb == "usb-remove" || verb == "sd-remove") {
            (verb == "sd-remove" ? options_.media.sd_actions : options_.media.usb_actions)
                .push_back(MediaOptions::Action{at_, ""});
        } else if (verb == "write") {
            RamWrite w;
            if (!l.take(arg) || !parse_ram_write_at(arg, at_, w, error)) {
                return false;
            }
            options_.writes.push_back(w);
        } else if (verb == "write-bytes") {
            RamWrite w;
            std::string name;
            // The bytes file is resolved against the folder and read now, at parse time.
            if (!l.take(name) || !l.take(arg) || !parse_ram_write_bytes_at(name, file(arg), at_, w, error)) {
                return false;
            }
            options_.writes.push_back(w);
        } else if (verb == "screenshot") {
            if (!l.take(arg)) {
                return false;
            }
            options_.screenshots.push_back(SimOptions::Screenshot{at_, file(arg)});
        } else {
            error = "unknown action " + verb + " (" + usage(verb) + ")";
            return false;
        }
        return true;
    }

    bool door(Line& l, std::string& error) {
        if (l.take_word("open")) {
            SimOptions::DoorOpening d;
            d.at = at_;
            if (!optional_length(l, d.length)) {
                return false;
            }
            options_.door_openings.push_back(d);
            return true;
        }
        if (!l.take_word("close")) {
            return false;
        }
        // Closes the latest opening that has no end yet.
        SimOptions::DoorOpening* open = nullptr;
        // Takes the latest opening at or before this time still at length kNever; of two at the
        // same time the later in the list wins. An opening at 10s closed at 25s gets length 15s.
        for (SimOptions::DoorOpening& d : options_.door_openings) {
            if (d.length == kNever && d.at <= at_ && (open == nullptr || d.at >= open->at)) {
                open = &d;
            }
        }
        if (open == nullptr) {
            error = "door close without a door opened before it";
            return false;
        }
        open->length = at_ - open->at;
        return true;
    }

    std::string folder_;
    SimOptions& options_;
    Nanos at_ = 0; // the time of the last line
};

} // namespace

bool parse_scenario(const std::string& text, const std::string& name, const std::string& folder,
                    SimOptions& options, std::string& error) {
    Reader reader(folder, options);
    std::istringstream in(text);
    std::string raw;
    // Line numbers count from 1 and include blank and comment lines, so the "name:number:" prefix
    // points at the line in the file.
    for (unsigned number = 1; std::getline(in, raw); ++number) {
        Line l = split_words(raw);
        if (l.words.empty()) {
            continue;
        }
        std::string why;
        if (!reader.line(l, why)) {
            error = name + ":" + std::to_string(number) + ": " + why;
            return false;
        }
    }
    return true;
}

bool load_scenario(const std::string& path, SimOptions& options, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read scenario " + path;
        return false;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::size_t slash = path.rfind('/');
    // "dir/a.txt" gives "dir", "/a.txt" gives "/", and a bare "a.txt" gives "", which leaves the
    // scenario's file names as written.
    const std::string folder = slash == std::string::npos ? "" : slash == 0 ? "/" : path.substr(0, slash);
    return parse_scenario(text, path, folder, options, error);
}

} // namespace sim
