// The simulator's chamber and sensor options.
#include <gtest/gtest.h>

#include "sim/program/options.h"

namespace {

// Puts the program name in front so the options start at argv[1], as on a real command line, and
// hands the vector's storage over as argv.
bool parse(std::vector<const char*> args, sim::SimOptions& options, std::string& error) {
    args.insert(args.begin(), "tlq-sim");
    return sim::parse_options(static_cast<int>(args.size()), const_cast<char**>(args.data()), options, error);
}

// The default ambient is checked before parsing. "10m+60s,1h" gives two openings: one at 600 s
// lasting 60 s, and one at 3600 s with no length, which is stored as kNever.
TEST(SimChamberOptions, AmbientDoorOpeningsAndFittedSensors) {
    sim::SimOptions options;
    std::string error;
    EXPECT_EQ(22.0, options.ambient_c);
    ASSERT_TRUE(
        parse({"--ambient", "18.5", "--door-open", "10m+60s,1h", "--converter", "max31865", "--lm73", "0x4E"},
              options, error))
        << error;
    EXPECT_EQ(18.5, options.ambient_c);
    ASSERT_EQ(2u, options.door_openings.size());
    EXPECT_EQ(600 * sim::kSecond, options.door_openings[0].at);
    EXPECT_EQ(60 * sim::kSecond, options.door_openings[0].length);
    EXPECT_EQ(3600 * sim::kSecond, options.door_openings[1].at);
    EXPECT_EQ(sim::kNever, options.door_openings[1].length);
    EXPECT_EQ("max31865", options.converter);
    EXPECT_EQ(0x4E, options.lm73_address);
    // The same options object is parsed again, so "none" has to overwrite the earlier 0x4E with
    // -1.
    ASSERT_TRUE(parse({"--lm73", "none", "--converter", "none"}, options, error));
    EXPECT_EQ(-1, options.lm73_address);
}

TEST(SimChamberOptions, RefusesBadValues) {
    // Each pair is parsed into fresh options and must be refused with a non-empty error.
    for (const auto& args : std::vector<std::vector<const char*>>{{"--ambient", "warm"},
                                                                  {"--ambient", "20C"},
                                                                  {"--door-open", "soon"},
                                                                  {"--door-open", "10m+ever"},
                                                                  {"--converter", "pt1000"},
                                                                  {"--lm73", "0x80"}}) {
        sim::SimOptions options;
        std::string error;
        // The option and its value name the failing case in the output.
        EXPECT_FALSE(parse(args, options, error)) << args[0] << " " << args[1];
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
