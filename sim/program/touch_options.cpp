#include "sim/program/touch_options.h"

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

// AT:X,Y[+HOLD]
bool parse_touch(const std::string& text, TouchOptions::Touch& touch) {
    const std::size_t colon = text.find(':');
    const std::size_t plus = text.find('+');
    if (colon == std::string::npos || !parse_duration(text.substr(0, colon), touch.at)) {
        return false;
    }
    if (plus != std::string::npos &&
        (!parse_duration(text.substr(plus + 1), touch.hold) || touch.hold == 0)) {
        return false;
    }
    const std::string place =
        text.substr(colon + 1, plus == std::string::npos ? std::string::npos : plus - colon - 1);
    char* end = nullptr;
    const long x = std::strtol(place.c_str(), &end, 10);
    if (end == place.c_str() || *end != ',') {
        return false;
    }
    const char* y_text = end + 1;
    const long y = std::strtol(y_text, &end, 10);
    if (end == y_text || *end != '\0') {
        return false;
    }
    if (x < 0 || x >= TouchPanel::kWidth || y < 0 || y >= TouchPanel::kHeight) {
        return false;
    }
    touch.x = static_cast<int>(x);
    touch.y = static_cast<int>(y);
    return true;
}

const char* event_name(int event) {
    static const char* const kNames[] = {"INVALID", "HOLD", "MOVE", "DOWN", "UP", "NONE"};
    return event >= 0 && event < 6 ? kNames[event] : "?";
}

} // namespace

bool is_touch_option(const std::string& arg) {
    return arg == "--touch" || arg == "--touch-chip";
}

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
    TouchOptions::Touch touch;
    if (!parse_touch(value, touch)) {
        error = "bad touch for --touch: " + value + " (AT:X,Y[+HOLD], X below 800, Y below 480)";
        return false;
    }
    options.touches.push_back(touch);
    return true;
}

void apply_touch_options(const TouchOptions& options, Nanos world) {
    board().config().touch_chip = options.chip == "ft5x06" ? TouchChip::Ft5x06
                                  : options.chip == "none" ? TouchChip::None
                                                           : TouchChip::Gt911;
    for (const TouchOptions::Touch& t : options.touches) {
        board().touch().script().press(world + t.at, t.x, t.y,
                                       t.hold != 0 ? t.hold : TouchScript::kTapLength);
    }
}

void print_touch_messages() {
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
