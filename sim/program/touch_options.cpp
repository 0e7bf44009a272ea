/*
 * Parses the --touch, --drag and --touch-chip option values into TouchOptions, and later turns
 * them into board state. apply_touch_options sets the board's touch chip and queues each press and
 * drag on the touch script, offset by the world time. print_touch_messages lists the touch
 * messages posted to the HMI thread's queue, with their times and positions.
 */
#include "sim/program/touch_options.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/frameworks/host/sf_message_host.h"
#include "sim/program/options.h"
#include "sim/board/board.h"
#include "synergy_gen/message_data.h"
#include "ui/frame/HmiTouchMessages.h"

namespace sim {
namespace {

// AT:REST[+FOR], with AT a duration; FOR (when given) must be a duration above zero.
bool split_timed(const std::string& text, Nanos& at, std::string& rest, Nanos& length) {
    // Example: "10s:400,240+1.5s" gives at = 10 s, rest "400,240" and length 1.5 s. Without '+',
    // `length` keeps the value it came in with.
    const std::size_t colon = text.find(':');
    const std::size_t plus = text.find('+');
    if (colon == std::string::npos || !parse_duration(text.substr(0, colon), at) ||
        (plus != std::string::npos && plus < colon)) {
        return false;
    }
    if (plus != std::string::npos && (!parse_duration(text.substr(plus + 1), length) || length == 0)) {
        return false;
    }
    rest = text.substr(colon + 1, plus != std::string::npos ? plus - colon - 1 : std::string::npos);
    return true;
}

// AT:X,Y[+HOLD]
bool parse_touch(const std::string& text, TouchOptions::Touch& touch) {
    std::string place;
    TouchPosition p;
    if (!split_timed(text, touch.at, place, touch.hold) || !parse_touch_point(place, p)) {
        return false;
    }
    touch.x = p.x;
    touch.y = p.y;
    return true;
}

// AT:X1,Y1-X2,Y2[-X3,Y3...][+FOR]
bool parse_drag(const std::string& text, TouchOptions::Drag& drag) {
    std::string path;
    if (!split_timed(text, drag.at, path, drag.length)) {
        return false;
    }
    // Points are split at '-', which is why coordinates can never be negative here. Example:
    // "0s:100,240-700,240+800ms" gives two points.
    std::size_t start = 0;
    for (;;) {
        const std::size_t dash = path.find('-', start);
        TouchPosition p;
        if (!parse_touch_point(path.substr(start, dash == std::string::npos ? dash : dash - start), p)) {
            return false;
        }
        drag.points.push_back(p);
        if (dash == std::string::npos) {
            break;
        }
        start = dash + 1;
    }
    return drag.points.size() >= 2;
}

const char* event_name(int event) {
    static const char* const kNames[] = {"INVALID", "HOLD", "MOVE", "DOWN", "UP", "NONE"};
    // Codes 0 to 5 have names, and any other value prints as "?".
    return event >= 0 && event < 6 ? kNames[event] : "?";
}

} // namespace

bool parse_touch_point(const std::string& text, TouchPosition& out) {
    char* end = nullptr;
    const long x = std::strtol(text.c_str(), &end, 10);
    // The leading-digit check rejects the signs and spaces that strtol would otherwise accept.
    if (end == text.c_str() || *end != ',' || !std::isdigit(static_cast<unsigned char>(text[0]))) {
        return false;
    }
    const char* y_text = end + 1;
    const long y = std::strtol(y_text, &end, 10);
    if (end == y_text || *end != '\0' || !std::isdigit(static_cast<unsigned char>(*y_text))) {
        return false;
    }
    // Only the upper bounds need checking, since the digit checks already exclude negatives.
    // Example: "799,479" passes and "800,0" fails.
    if (x >= TouchPanel::kWidth || y >= TouchPanel::kHeight) {
        return false;
    }
    out = TouchPosition{static_cast<int>(x), static_cast<int>(y)};
    return true;
}

bool is_touch_option(const std::string& arg) {
    return arg == "--touch" || arg == "--drag" || arg == "--touch-chip";
}

// Any argument other than --touch-chip and --drag is parsed as --touch, so callers test
// is_touch_option first.
bool parse_touch_option(const std::string& arg, const std::string& value, TouchOptions& options,
                        std::string& error) {
    if (arg == "--touch-chip") {
        if (value != "gt911" && value != "ft5x06" && value != "none") {
            error = "--touch-chip takes gt911, ft5x06 or none";
            return false;
        }
        options.chip = value;
        return true;
    }
    if (arg == "--drag") {
        TouchOptions::Drag drag;
        if (!parse_drag(value, drag)) {
            error = "bad drag for --drag: " + value +
                    " (AT:X1,Y1-X2,Y2[-X3,Y3...][+FOR], X below 800, Y below 480)";
            return false;
        }
        options.drags.push_back(drag);
        return true;
    }
    TouchOptions::Touch touch;
    if (!parse_touch(value, touch)) {
        error = "bad touch for --touch: " + value + " (AT:X,Y[+HOLD], X below 800, Y below 480)";
        return false;
    }
    options.touches.push_back(touch);
    return true;
}

void apply_touch_options(const TouchOptions& options, Nanos world) {
    // Any chip string other than "ft5x06" or "none", including an empty one, selects the GT911.
    board().config().touch_chip = options.chip == "ft5x06" ? TouchChip::Ft5x06
                                  : options.chip == "none" ? TouchChip::None
                                                           : TouchChip::Gt911;
    for (const TouchOptions::Touch& t : options.touches) {
        board().touch().script().press(world + t.at, t.x, t.y,
                                       t.hold != 0 ? t.hold : TouchScript::kTapLength);
    }
    for (const TouchOptions::Drag& d : options.drags) {
        board().touch().script().drag(world + d.at, d.points, d.length);
    }
}

void print_touch_messages() {
    // Only messages on the HMI queue with the touch event class are printed. Example: a time of
    // 1500000000 ns prints as "1.500s".
    for (const tlq::host::PostedMessage& m : tlq::host::message_posts()) {
        touch_payload_t message;
        std::memcpy(&message, m.bytes.data(), sizeof(message));
        if (m.queue != &Thread_HMI_message_queue ||
            message.header.event_class != SF_MESSAGE_EVENT_CLASS_TOUCH) {
            continue;
        }
        std::printf("touch: %.3fs %s %d,%d\n", static_cast<double>(m.time) / 1e9,
                    event_name(static_cast<int>(message.payload.event_type)), message.payload.x,
                    message.payload.y);
    }
    std::fflush(stdout);
}

} // namespace sim
