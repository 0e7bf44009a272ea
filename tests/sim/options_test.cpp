// The simulator's command line.
#include <gtest/gtest.h>

#include "sim/program/options.h"

namespace {

// Checks two parsers of the simulator's command line. parse_duration turns text with a unit into
// sim::Nanos. parse_options fills a SimOptions from an argv array. The second test reuses one
// SimOptions and one error string across several calls, and each later call checks only the fields
// its own arguments name.
TEST(SimOptions, Durations) {
    struct Case {
        const char* text;
        bool ok;
        sim::Nanos value;
    };
    // A bare number counts as seconds. Fractions are allowed: "1.5h" is 1.5 × 3600 = 5400 s, and
    // "15m" is 15 × 60 = 900 s. Empty text, an unknown unit, a minus sign or a unit with no number
    // are refused.
    const Case cases[] = {
        {"90s", true, 90 * sim::kSecond},
        {"15m", true, 900 * sim::kSecond},
        {"2h", true, 7200 * sim::kSecond},
        {"1d", true, 86400 * sim::kSecond},
        {"250ms", true, 250 * sim::kMillisecond},
        {"1.5h", true, 5400 * sim::kSecond},
        {"42", true, 42 * sim::kSecond},
        {"", false, 0},
        {"3x", false, 0},
        {"-1s", false, 0},
        {"h", false, 0},
    };
    for (const Case& c : cases) {
        sim::Nanos value = 0;
        EXPECT_EQ(c.ok, sim::parse_duration(c.text, value)) << c.text;
        // The output is compared only on success; on failure the test makes no claim about what
        // value holds.
        if (c.ok) {
            EXPECT_EQ(c.value, value) << c.text;
        }
    }
}

TEST(SimOptions, CommandLine) {
    // "--print" given twice, with "a,b" and then "c", must split on the comma and append, giving
    // {"a","b","c"}. "--quiet" shows up as progress being false. The argc of 12 is the count of
    // these entries.
    const char* argv[] = {"tlq-sim", "--data",  "/tmp/x", "--run-for",    "10s", "--print",
                          "a,b",     "--print", "c",      "--hw-version", "2",   "--quiet"};
    sim::SimOptions options;
    std::string error;
    ASSERT_TRUE(sim::parse_options(12, const_cast<char**>(argv), options, error)) << error;
    EXPECT_EQ("/tmp/x", options.data_dir);
    EXPECT_EQ(10 * sim::kSecond, options.run_for);
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), options.prints);
    EXPECT_EQ(2u, options.hardware_version);
    EXPECT_FALSE(options.progress);

    const char* chips[] = {"tlq-sim", "--qspi-chip", "cypress", "--rtc-ppm", "-20.5"};
    ASSERT_TRUE(sim::parse_options(5, const_cast<char**>(chips), options, error)) << error;
    EXPECT_EQ("cypress", options.qspi_chip);
    EXPECT_TRUE(options.set_rtc_ppm);
    EXPECT_DOUBLE_EQ(-20.5, options.rtc_ppm);
    // No argv so far names --display, yet display_drawn is true; the "--display off" call after it
    // clears it.
    EXPECT_TRUE(options.display_drawn);
    const char* dark[] = {"tlq-sim", "--display", "off"};
    ASSERT_TRUE(sim::parse_options(3, const_cast<char**>(dark), options, error)) << error;
    EXPECT_FALSE(options.display_drawn);
    // Each "name=value" is split at '=' into two argv entries, because the flag and its value are
    // passed as separate arguments. An unknown chip, a ppm that is not a number and an unknown
    // display word must each fail.
    for (const char* wrong : {"--qspi-chip=intel", "--rtc-ppm=fast", "--display=dim"}) {
        const std::string text(wrong);
        const std::string name = text.substr(0, text.find('='));
        const std::string val = text.substr(text.find('=') + 1);
        const char* args[] = {"tlq-sim", name.c_str(), val.c_str()};
        EXPECT_FALSE(sim::parse_options(3, const_cast<char**>(args), options, error)) << wrong;
    }

    const char* bad[] = {"tlq-sim", "--run-for", "soon"};
    EXPECT_FALSE(sim::parse_options(3, const_cast<char**>(bad), options, error));
    // A refused value must also leave a message in error.
    EXPECT_FALSE(error.empty());
}

} // namespace
