// The simulator's touch options.
#include <gtest/gtest.h>

#include "sim/board/board.h"
#include "sim/program/options.h"

namespace {

// The first touch has no hold, the second holds 1.5 s; "1m" is read as 60 s.
TEST(TouchOptions, TouchesAndTheChip) {
    const char* argv[] = {"tlq-sim",         "--touch",      "2s:10,20", "--touch",
                          "1m:799,479+1.5s", "--touch-chip", "ft5x06"};
    sim::SimOptions options;
    std::string error;
    // The count 7 must match the argv array.
    ASSERT_TRUE(sim::parse_options(7, const_cast<char**>(argv), options, error)) << error;
    EXPECT_EQ("ft5x06", options.touch.chip);
    ASSERT_EQ(2u, options.touch.touches.size());
    EXPECT_EQ(2 * sim::kSecond, options.touch.touches[0].at);
    EXPECT_EQ(10, options.touch.touches[0].x);
    EXPECT_EQ(20, options.touch.touches[0].y);
    // No hold given is stored as zero; applied, it becomes a tap of kTapLength.
    EXPECT_EQ(0u, options.touch.touches[0].hold);
    EXPECT_EQ(60 * sim::kSecond, options.touch.touches[1].at);
    EXPECT_EQ(1500 * sim::kMillisecond, options.touch.touches[1].hold);

    // Times are shifted by the given 100 s: the first touch lands at 102 s, the second at 160 s
    // and lasts until 161.5 s.
    sim::apply_touch_options(options.touch, 100 * sim::kSecond);
    EXPECT_EQ(sim::TouchChip::Ft5x06, sim::board().config().touch_chip);
    const sim::TouchScript& script = sim::board().touch().script();
    EXPECT_EQ((sim::TouchPosition{10, 20}), script.finger_at(102 * sim::kSecond));
    EXPECT_FALSE(script.finger_at(102 * sim::kSecond + sim::TouchScript::kTapLength));
    EXPECT_TRUE(script.finger_at(161 * sim::kSecond));
    // The hold ends just before 161.5 s, so the finger is up at that instant.
    EXPECT_FALSE(script.finger_at(161500 * sim::kMillisecond));
}

TEST(TouchOptions, BadValuesAreRefused) {
    // The cases: missing or partial coordinates, a non-numeric time, negative x, x 800 or y 480
    // (799,479 passes above), an empty or zero hold, and trailing characters.
    for (const char* bad : {"2s", "2s:10", "2s:10,", "x:1,2", "2s:-1,5", "2s:800,5", "2s:5,480", "2s:1,2+",
                            "2s:1,2+0s", "2s:1,2x"}) {
        const char* argv[] = {"tlq-sim", "--touch", bad};
        sim::SimOptions options;
        std::string error;
        EXPECT_FALSE(sim::parse_options(3, const_cast<char**>(argv), options, error)) << bad;
        // Each refusal names the option it came from.
        EXPECT_NE(std::string::npos, error.find("--touch")) << bad;
    }
    const char* argv[] = {"tlq-sim", "--touch-chip", "ft5316"};
    sim::SimOptions options;
    std::string error;
    EXPECT_FALSE(sim::parse_options(3, const_cast<char**>(argv), options, error));
    // An unknown chip name is refused, and the message mentions gt911.
    EXPECT_NE(std::string::npos, error.find("gt911"));
}

// A drag lands at its first point, rests there, moves through its points at a steady speed in the
// time given, rests at the last point and lifts.
TEST(TouchOptions, DragsFollowTheirPathInTheirTime) {
    // The first drag goes from (100,200) to (300,200) in 1 s; the second has no "+length" and
    // takes the default.
    const char* argv[] = {"tlq-sim", "--drag", "2s:100,200-300,200+1s", "--drag", "10s:0,0-10,0-10,30"};
    sim::SimOptions options;
    std::string error;
    ASSERT_TRUE(sim::parse_options(5, const_cast<char**>(argv), options, error)) << error;
    ASSERT_EQ(2u, options.touch.drags.size());
    EXPECT_EQ(sim::TouchOptions::kDefaultDragLength, options.touch.drags[1].length);
    sim::apply_touch_options(options.touch, 0);
    const sim::TouchScript& script = sim::board().touch().script();
    // The rests at the first and last points each last one tap length, outside the time given for
    // the movement.
    constexpr sim::Nanos kRest = sim::TouchScript::kTapLength;
    const struct {
        sim::Nanos at;
        bool down;
        sim::TouchPosition where;
    } cases[] = {
        {2 * sim::kSecond - 1, false, {}},
        {2 * sim::kSecond, true, {100, 200}},
        {2 * sim::kSecond + kRest, true, {100, 200}},
        {2 * sim::kSecond + kRest + 500 * sim::kMillisecond, true, {200, 200}},
        {3 * sim::kSecond + kRest, true, {300, 200}},
        {3 * sim::kSecond + 2 * kRest - 1, true, {300, 200}},
        {3 * sim::kSecond + 2 * kRest, false, {}},
        // Three points, 10 and 30 pixels apart: a quarter of the way at a quarter of the time.
        {10 * sim::kSecond + kRest + 125 * sim::kMillisecond, true, {10, 0}},
        {10 * sim::kSecond + kRest + 500 * sim::kMillisecond, true, {10, 30}},
    };
    for (const auto& c : cases) {
        const auto finger = script.finger_at(c.at);
        EXPECT_EQ(c.down, finger.has_value()) << c.at;
        // The position is compared only when a finger was expected and found, so an empty optional
        // is never dereferenced.
        if (c.down && finger) {
            EXPECT_EQ(c.where, *finger) << c.at;
        }
    }
    for (const char* bad : {"2s:1,2", "2s:1,2-", "2s:1,2-3", "2s:1,2-800,3", "2s:1,2-3,4+", "2s:1,2-3,4+0s",
                            "1,2-3,4", "x:1,2-3,4", "2s:1,2--3,4"}) {
        const char* args[] = {"tlq-sim", "--drag", bad};
        sim::SimOptions o;
        EXPECT_FALSE(sim::parse_options(3, const_cast<char**>(args), o, error)) << bad;
        EXPECT_NE(std::string::npos, error.find("--drag")) << bad;
    }
}

} // namespace
