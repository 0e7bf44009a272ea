// The simulator's door options (the sensor unit fitted or not, the plan of the door line) and the
// time the unit was off before a run.
#include <gtest/gtest.h>

#include "sim/program/options.h"

namespace {

// Puts a program name in front as argv[0], so parse_options sees a real command line; the
// const_cast only adapts data() to the char** it takes.
bool parse(std::vector<const char*> args, sim::SimOptions& options, std::string& error) {
    args.insert(args.begin(), "tlq-sim");
    return sim::parse_options(static_cast<int>(args.size()), const_cast<char**>(args.data()), options, error);
}

TEST(SimDoorOptions, SensorAndLinePlan) {
    sim::SimOptions options;
    std::string error;
    EXPECT_TRUE(options.door_sensor);
    EXPECT_TRUE(options.door_line.empty());
    // Syntax is mode@at with an optional +length. Here 5m gives 300 s, 2m gives 120 s, and
    // pulses@1h with no length runs until kNever.
    ASSERT_TRUE(parse({"--door-sensor", "none", "--door-line", "silent@5m+30s,pulses@1h,noise@90s+2m"},
                      options, error))
        << error;
    EXPECT_FALSE(options.door_sensor);
    ASSERT_EQ(3u, options.door_line.size());
    EXPECT_EQ("silent", options.door_line[0].mode);
    EXPECT_EQ(300 * sim::kSecond, options.door_line[0].at);
    EXPECT_EQ(30 * sim::kSecond, options.door_line[0].length);
    EXPECT_EQ("pulses", options.door_line[1].mode);
    EXPECT_EQ(sim::kNever, options.door_line[1].length);
    EXPECT_EQ(120 * sim::kSecond, options.door_line[2].length);
    // Each case is refused with a message: an unknown sensor value, a mode with no time, an
    // unknown mode, an unreadable time, an unreadable --off-for. Each case uses fresh options.
    for (const auto& args : std::vector<std::vector<const char*>>{{"--door-sensor", "maybe"},
                                                                  {"--door-line", "silent"},
                                                                  {"--door-line", "static@1m"},
                                                                  {"--door-line", "noise@later"},
                                                                  {"--off-for", "a while"}}) {
        sim::SimOptions o;
        EXPECT_FALSE(parse(args, o, error)) << args[1];
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
