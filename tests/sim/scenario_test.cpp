// The simulator's scenario files, its media options and the check of the images it is given.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "sim/program/options.h"
#include "sim/program/scenario.h"
#include "tests/support/sim_command_line.h"
#include "tests/support/temp_dir.h"

namespace {

using sim::kMillisecond;
using sim::kNever;
using sim::kSecond;

// Checks the scenario-file parser, the media options of the command line and the checks on image
// files. parse_scenario takes the file's text, a name for its messages and the folder that
// relative paths are resolved against. It appends each line's action to the matching list in
// SimOptions. On the command line, --scenario reads a file and merges it with the options around
// it. check_medium_image judges one image, and check_media_images applies the check to the images
// the media options name. The helper here passes argument lists that carry no program name.
bool parse(std::vector<std::string> args, sim::SimOptions& options, std::string& error) {
    return tlq::test::parse_sim_command_line(std::move(args), options, error);
}

// Every action of the format, with absolute and relative times, comments and blank lines.
TEST(Scenario, EveryActionBecomesItsOption) {
    tlq::test::TempDir dir;
    tlq::test::TempDir::write(dir.file("mailbox.bin"), std::string(256, '\x5A'));
    // A "+" time counts from the line before it: 10 s + 2 s = 12 s for the second touch, then +
    // 500 ms = 12.5 s for the first drag. "2m door open" without "for" gets its length from the
    // "+45s door close" after it.
    const std::string text = "# A technician's visit\n"
                             "\n"
                             "10s    touch 760,441            # the settings button\n"
                             "+2s    touch 400,240 for 1.5s\n"
                             "+500ms drag 100,240 to 700,240 for 800ms\n"
                             "20s    drag 10,10 to 20,20 to 30,10\n"
                             "1m     door open for 30s\n"
                             "2m     door open\n"
                             "+45s   door close\n"
                             "3m     door-line silent for 10s\n"
                             "4m     usb-drive drive.img\n"
                             "+1m    usb-remove\n"
                             "6m     sd-card /cards/other.img\n"
                             "+10s   sd-remove\n"
                             "7m     write gJrwWrapDiagnosticCommand=0x4A575250\n"
                             "+1s    write-bytes gJrwInitializationCommandMailbox mailbox.bin\n"
                             "8m     screenshot shots/home.png\n";
    sim::SimOptions o;
    std::string error;
    // The folder passed here is where "drive.img", "mailbox.bin" and "shots/home.png" are found;
    // the absolute card path is left as written.
    ASSERT_TRUE(sim::parse_scenario(text, "visit.txt", dir.path(), o, error)) << error;

    ASSERT_EQ(2u, o.touch.touches.size());
    EXPECT_EQ(10 * kSecond, o.touch.touches[0].at);
    EXPECT_EQ(760, o.touch.touches[0].x);
    EXPECT_EQ(441, o.touch.touches[0].y);
    // A touch with no "for" has a hold of 0.
    EXPECT_EQ(0, o.touch.touches[0].hold);
    EXPECT_EQ(12 * kSecond, o.touch.touches[1].at);
    EXPECT_EQ(1500 * kMillisecond, o.touch.touches[1].hold);
    ASSERT_EQ(2u, o.touch.drags.size());
    EXPECT_EQ(12500 * kMillisecond, o.touch.drags[0].at);
    EXPECT_EQ((std::vector<sim::TouchPosition>{{100, 240}, {700, 240}}), o.touch.drags[0].points);
    EXPECT_EQ(800 * kMillisecond, o.touch.drags[0].length);
    EXPECT_EQ(3u, o.touch.drags[1].points.size());
    // A drag may chain more than two points with "to". Without "for", it gets the class's default
    // length.
    EXPECT_EQ(sim::TouchOptions::kDefaultDragLength, o.touch.drags[1].length);

    ASSERT_EQ(2u, o.door_openings.size());
    EXPECT_EQ(60 * kSecond, o.door_openings[0].at);
    EXPECT_EQ(30 * kSecond, o.door_openings[0].length);
    EXPECT_EQ(120 * kSecond, o.door_openings[1].at);
    EXPECT_EQ(45 * kSecond, o.door_openings[1].length); // closed by the line after it
    ASSERT_EQ(1u, o.door_line.size());
    EXPECT_EQ("silent", o.door_line[0].mode);
    EXPECT_EQ(180 * kSecond, o.door_line[0].at);
    EXPECT_EQ(10 * kSecond, o.door_line[0].length);

    ASSERT_EQ(2u, o.media.usb_actions.size());
    EXPECT_EQ(dir.file("drive.img"), o.media.usb_actions[0].image); // from the scenario's folder
    EXPECT_EQ(240 * kSecond, o.media.usb_actions[0].at);
    // A removal is kept as an action whose image is the empty string. "+1m" after 4 m gives 300 s.
    EXPECT_EQ("", o.media.usb_actions[1].image);
    EXPECT_EQ(300 * kSecond, o.media.usb_actions[1].at);
    ASSERT_EQ(2u, o.media.sd_actions.size());
    EXPECT_EQ("/cards/other.img", o.media.sd_actions[0].image); // absolute stays
    // The card is put in at 6 m = 360 s, and "+10s sd-remove" takes it out at 370 s.
    EXPECT_EQ(370 * kSecond, o.media.sd_actions[1].at);
    EXPECT_EQ("", o.media.sd_actions[1].image);

    ASSERT_EQ(2u, o.writes.size());
    EXPECT_EQ("gJrwWrapDiagnosticCommand", o.writes[0].spec);
    EXPECT_EQ("0x4A575250", o.writes[0].value);
    EXPECT_EQ(420 * kSecond, o.writes[0].at);
    // write-bytes reads the file while parsing, so all 256 bytes are already in the action, marked
    // raw. It comes one second after the word write at 420 s.
    EXPECT_TRUE(o.writes[1].raw);
    EXPECT_EQ(256u, o.writes[1].bytes.size());
    EXPECT_EQ(421 * kSecond, o.writes[1].at);
    ASSERT_EQ(1u, o.screenshots.size());
    EXPECT_EQ(dir.file("shots/home.png"), o.screenshots[0].file);
    EXPECT_EQ(480 * kSecond, o.screenshots[0].at);
}

// Each bad line follows a comment line, so a message must start with "flow.txt:2: ". That shows
// comment lines are counted. The message must also contain the expected form or the offending
// word. Examples are a coordinate of 800, a hold of 0s, a close with no open door, an unknown
// variable name, and a mailbox file that cannot be read from "/nowhere".
TEST(Scenario, ALineNotUnderstoodIsNamedWithWhatWasExpected) {
    const struct {
        const char* line;
        const char* says; // part of the message
    } cases[] = {
        {"10s", "TIME ACTION"},
        {"soon touch 1,2", "bad time soon"},
        {"+x touch 1,2", "bad time +x"},
        {"10s wave 1,2", "unknown action wave"},
        {"10s touch 800,2", "touch X,Y [for HOLD]"},
        {"10s touch 1,2 for", "touch X,Y [for HOLD]"},
        {"10s touch 1,2 for 0s", "touch X,Y [for HOLD]"},
        {"10s touch 1,2 twice", "unexpected twice"},
        {"10s drag 1,2", "drag X1,Y1 to X2,Y2"},
        {"10s drag 1,2 to", "drag X1,Y1 to X2,Y2"},
        {"10s drag 1,2 3,4", "drag X1,Y1 to X2,Y2"},
        {"10s door", "door open [for LENGTH] or door close"},
        {"10s door close", "door close without a door opened"},
        {"10s door-line static", "door-line silent|noise"},
        {"10s usb-drive", "usb-drive IMAGE"},
        {"10s sd-remove now", "unexpected now"},
        {"10s write gNoSuchWord=1", "gNoSuchWord"},
        {"10s write-bytes gJrwInitializationCommandMailbox", "write-bytes NAME[+OFFSET] FILE"},
        {"10s write-bytes gJrwInitializationCommandMailbox missing.bin", "cannot read"},
        {"10s screenshot", "screenshot FILE.png"},
    };
    for (const auto& c : cases) {
        sim::SimOptions o;
        std::string error;
        const std::string text = std::string("# first line\n") + c.line + "\n";
        EXPECT_FALSE(sim::parse_scenario(text, "flow.txt", "/nowhere", o, error)) << c.line;
        EXPECT_EQ(0u, error.find("flow.txt:2: ")) << error;
        EXPECT_NE(std::string::npos, error.find(c.says)) << c.line << " -> " << error;
    }
}

TEST(Scenario, TheCommandLineReadsTheFileAndKeepsTheOptionsBesideIt) {
    tlq::test::TempDir dir;
    tlq::test::TempDir::write(dir.file("flow.txt"), "5s touch 1,2\n+1s sd-remove\n");
    sim::SimOptions o;
    std::string error;
    ASSERT_TRUE(
        parse({"--touch", "1s:3,4", "--scenario", dir.file("flow.txt"), "--sd-card", "none"}, o, error))
        << error;
    // The --touch at 1 s comes first. The scenario's touch at 5 s is appended after it, not put in
    // its place.
    ASSERT_EQ(2u, o.touch.touches.size());
    EXPECT_EQ(5 * kSecond, o.touch.touches[1].at);
    // "none" is kept as written in sd_card. The "+1s sd-remove" counts from the scenario's 5 s,
    // giving 6 s.
    EXPECT_EQ("none", o.media.sd_card);
    ASSERT_EQ(1u, o.media.sd_actions.size());
    EXPECT_EQ(6 * kSecond, o.media.sd_actions[0].at);

    EXPECT_FALSE(parse({"--scenario", dir.file("missing.txt")}, o, error));
    // A scenario file that cannot be read fails the whole parse, and the message names the file.
    EXPECT_NE(std::string::npos, error.find("missing.txt")) << error;
}

TEST(SimMediaOptions, CardsAndDrivesAtPowerOnAndDuringTheRun) {
    sim::SimOptions o;
    std::string error;
    // A card without "@" is the power-on card, while "@10m" makes an action at 600 s.
    ASSERT_TRUE(parse({"--sd-card", "a.img", "--sd-card", "b.img@10m", "--sd-remove", "90s", "--usb-drive",
                       "d.img", "--usb-drive", "e.img@2m", "--usb-remove", "3m"},
                      o, error))
        << error;
    EXPECT_EQ("a.img", o.media.sd_card);
    // Actions stay in the order given, not time order: the one at 600 s comes before the removal
    // at 90 s.
    ASSERT_EQ(2u, o.media.sd_actions.size());
    EXPECT_EQ("b.img", o.media.sd_actions[0].image);
    EXPECT_EQ(600 * kSecond, o.media.sd_actions[0].at);
    EXPECT_EQ("", o.media.sd_actions[1].image);
    EXPECT_EQ(90 * kSecond, o.media.sd_actions[1].at);
    // A plain --usb-drive is not kept apart like the power-on card. It becomes an action at time
    // 0, so there are three USB actions.
    ASSERT_EQ(3u, o.media.usb_actions.size());
    EXPECT_EQ(0, o.media.usb_actions[0].at); // in the socket at power-on
    EXPECT_EQ(120 * kSecond, o.media.usb_actions[1].at);
    EXPECT_EQ("", o.media.usb_actions[2].image);

    // Refused: an empty image, "@5s" with no image, a time that cannot be read, a removal time
    // that is not a duration or is empty, and an option with no value.
    for (const std::vector<std::string>& bad :
         std::vector<std::vector<std::string>>{{"--sd-card", ""},
                                               {"--sd-card", "@5s"},
                                               {"--sd-card", "a.img@soon"},
                                               {"--sd-remove", "x"},
                                               {"--usb-drive", "@1s"},
                                               {"--usb-remove", ""},
                                               {"--sd-card"}}) {
        sim::SimOptions b;
        EXPECT_FALSE(parse(bad, b, error)) << bad[0] << " " << (bad.size() > 1 ? bad[1] : "");
        EXPECT_FALSE(error.empty());
    }
}

// An image that cannot be a medium is refused with what is wrong with it, never run as an empty
// slot or socket.
TEST(SimMediaOptions, ImagesThatCannotBeAMediumAreRefusedWithTheReason) {
    tlq::test::TempDir dir;
    // 4096 bytes is 8 whole sectors of 512. 1000 bytes is not a whole number of sectors, a folder
    // is not a file, and mode 0444 makes the file read-only.
    tlq::test::TempDir::write(dir.file("good.img"), std::string(4096, '\0'));
    tlq::test::TempDir::write(dir.file("empty.img"), "");
    tlq::test::TempDir::write(dir.file("odd.img"), std::string(1000, '\0'));
    ASSERT_EQ(0, mkdir(dir.file("folder.img").c_str(), 0755));
    tlq::test::TempDir::write(dir.file("locked.img"), std::string(512, '\0'));
    ASSERT_EQ(0, chmod(dir.file("locked.img").c_str(), 0444));
    const struct {
        const char* image;
        const char* says; // empty: accepted
    } cases[] = {
        {"good.img", ""},
        {"missing.img", "no such file"},
        {"empty.img", "the image is empty"},
        {"odd.img", "1000 bytes, not a whole number of 512-byte sectors"},
        {"folder.img", "not a file"},
        // Only a user the file's permissions bind (not root) sees this one refused.
        {"locked.img", geteuid() == 0 ? "" : "cannot be opened for reading and writing"},
    };
    for (const auto& c : cases) {
        std::string error;
        const bool ok = sim::check_medium_image(dir.file(c.image), "--sd-card", error);
        // An empty expectation means the image must be accepted.
        EXPECT_EQ(c.says[0] == '\0', ok) << c.image << ": " << error;
        if (!ok) {
            // A refusal starts with the option's name, a space, the path and a colon, then the
            // reason.
            EXPECT_EQ(0u, error.find("--sd-card " + dir.file(c.image) + ": ")) << error;
            EXPECT_NE(std::string::npos, error.find(c.says)) << error;
        }
    }
    // Every image the options name is checked, the power-on card unless "none".
    const struct {
        std::vector<std::string> args;
        const char* says;
    } runs[] = {
        {{"--sd-card", "none"}, ""},
        {{"--sd-card", dir.file("good.img"), "--usb-drive", dir.file("good.img") + "@1m"}, ""},
        {{"--sd-card", dir.file("empty.img")}, "--sd-card"},
        {{"--sd-card", dir.file("odd.img") + "@5m"}, "--sd-card"},
        {{"--usb-drive", dir.file("missing.img")}, "--usb-drive"},
        {{"--usb-drive", dir.file("good.img"), "--usb-drive", dir.file("empty.img") + "@1m"}, "--usb-drive"},
    };
    for (const auto& r : runs) {
        sim::SimOptions o;
        std::string error;
        // Parsing must succeed even for bad images; only check_media_images looks at the files. An
        // image with "@TIME" is checked as well as one present from power-on.
        ASSERT_TRUE(parse(r.args, o, error)) << error;
        EXPECT_EQ(r.says[0] == '\0', sim::check_media_images(o.media, error)) << r.args[1];
        // For accepted runs says is empty, and find of an empty string returns 0, so this check
        // holds whatever error contains.
        EXPECT_NE(std::string::npos, error.find(r.says)) << error;
    }
}

} // namespace
