// What a finger does on the touch panel, in the world's time: strokes, each a path of points. The
// finger lands at the first point, moves in straight lines from point to point at a steady speed
// and lifts at the time of the last point. A tap is a stroke of two points at one place.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "sim/core/virtual_clock.h"

namespace sim {

struct TouchPosition {
    int x = 0;
    int y = 0;
    bool operator==(const TouchPosition&) const = default;
};

struct TouchWaypoint {
    Nanos at = 0; // world time
    TouchPosition position;
};

class TouchScript {
  public:
    // A tap lasts as long as a quick finger on glass.
    static constexpr Nanos kTapLength = 120 * kMillisecond;

    // A stroke of at least two points in time order (others are ignored).
    void add_stroke(std::vector<TouchWaypoint> path);
    // A press at one place from `at` for `hold` (kTapLength for a tap).
    void press(Nanos at, int x, int y, Nanos hold = kTapLength);
    // A drag through `points` (at least one): the finger lands at the first point at `at` and
    // rests there for kTapLength, moves through the points at a steady speed, reaching the last
    // `length` later, rests there for kTapLength and lifts. So the panel reports the first point
    // with the landing and the last one before the lift.
    void drag(Nanos at, const std::vector<TouchPosition>& points, Nanos length);
    void clear() { strokes_.clear(); }
    bool empty() const { return strokes_.empty(); }

    // Where the finger is at world time `t`, if it is on the panel.
    std::optional<TouchPosition> finger_at(Nanos t) const;

  private:
    std::vector<std::vector<TouchWaypoint>> strokes_;
};

} // namespace sim
