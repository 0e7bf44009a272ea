/*
 * Stores finger strokes as time-ordered waypoint lists. It finds the finger by linear
 * interpolation in the first stroke that covers the asked time. press and drag only build lists
 * for add_stroke, which drops malformed ones without notice.
 */
#include "sim/devices/touch_script.h"

#include <cmath>

namespace sim {

void TouchScript::add_stroke(std::vector<TouchWaypoint> path) {
    if (path.size() < 2) {
        return;
    }
    // A stroke is dropped if any waypoint goes back in time or if the whole stroke has zero
    // duration. Equal times between neighbouring waypoints are kept.
    for (std::size_t i = 1; i < path.size(); ++i) {
        if (path[i].at < path[i - 1].at) {
            return;
        }
    }
    if (path.back().at == path.front().at) {
        return;
    }
    strokes_.push_back(std::move(path));
}

void TouchScript::press(Nanos at, int x, int y, Nanos hold) {
    add_stroke({{at, {x, y}}, {at + hold, {x, y}}});
}

void TouchScript::drag(Nanos at, const std::vector<TouchPosition>& points, Nanos length) {
    if (points.empty()) {
        return;
    }
    double total = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        total += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
    }
    std::vector<TouchWaypoint> path = {{at, points.front()}};
    const Nanos moving_from = at + kTapLength;
    double covered = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0) {
            covered += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
        }
        // Each point's time is its share of the path length. For (0,0), (3,4), (6,8) with a length
        // of 100 ms, the middle point comes 50 ms after the move starts.
        const double share = total > 0 ? covered / total : 1.0; // all points at one place
        path.push_back({moving_from + static_cast<Nanos>(share * static_cast<double>(length)), points[i]});
    }
    path.back().at = moving_from + length;
    path.push_back({moving_from + length + kTapLength, points.back()});
    add_stroke(std::move(path));
}

std::optional<TouchPosition> TouchScript::finger_at(Nanos t) const {
    for (const auto& path : strokes_) {
        // The end time is excluded, so at the lift time the finger is already off. A zero-length
        // segment is always skipped by the t >= b.at test, so the divisor is positive.
        if (t < path.front().at || t >= path.back().at) {
            continue;
        }
        for (std::size_t i = 1; i < path.size(); ++i) {
            const TouchWaypoint& a = path[i - 1];
            const TouchWaypoint& b = path[i];
            if (t >= b.at) {
                continue;
            }
            const double f = static_cast<double>(t - a.at) / static_cast<double>(b.at - a.at);
            return TouchPosition{
                a.position.x + static_cast<int>(std::lround(f * (b.position.x - a.position.x))),
                a.position.y + static_cast<int>(std::lround(f * (b.position.y - a.position.y)))};
        }
    }
    return std::nullopt;
}

} // namespace sim
