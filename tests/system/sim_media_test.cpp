// The simulator's media from its command line: a card put into the slot and pulled during a run
// holds the unit's minutes between the two; an image that cannot be a medium stops the simulator
// with status 2 and says why, before anything runs.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "chamber/AppLogRecord.h"
#include "tests/support/sd_card_images.h"
#include "tests/support/temp_dir.h"

namespace {

int run(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SimulatorMedia, ACardPutInAndPulledDuringTheRunHoldsTheMinutesBetween) {
    tlq::test::TempDir dir;
    const std::string card = dir.file("card.img");
    ASSERT_EQ(0, run(std::string(TLQ_SDCARD) + " create " + card + " --size min --commission > /dev/null"));
    ASSERT_EQ(0, run(std::string(TLQ_SIM) + " --data " + dir.file("unit") + " --sd-card none --sd-card " +
                     card + "@150s --sd-remove 330s --run-for 480s --quiet --print gSeconds2017 > " +
                     dir.file("out.txt")));
    const std::string out = tlq::test::TempDir::read(dir.file("out.txt"));
    const std::size_t at = out.find("gSeconds2017=");
    ASSERT_NE(std::string::npos, at) << out;
    const long long end = std::atoll(out.c_str() + at + 13);

    std::vector<tlq::test::StoredRecord> stored;
    ASSERT_EQ(JRW_STATUS_OK, tlq::test::read_store(card, stored));
    std::vector<long long> minutes;
    for (const tlq::test::StoredRecord& r : stored) {
        if (r.type == STRT) {
            minutes.push_back(static_cast<long long>(r.timestamp));
        }
    }
    // The card was in from 330 s to 150 s before the end: the whole minutes of those 180 s (the
    // first one may fall in the card's detection).
    ASSERT_GE(minutes.size(), 2u);
    EXPECT_LE(minutes.size(), 3u);
    for (const long long m : minutes) {
        EXPECT_GE(m, end - 330);
        EXPECT_LE(m, end - 150);
    }
}

TEST(SimulatorMedia, AnImageThatCannotBeAMediumIsAnErrorWithItsReason) {
    tlq::test::TempDir dir;
    tlq::test::TempDir::write(dir.file("empty.img"), "");
    tlq::test::TempDir::write(dir.file("odd.img"), std::string(700, '\0'));
    ASSERT_EQ(0, mkdir(dir.file("folder.img").c_str(), 0755));
    const struct {
        std::string options;
        const char* says;
    } cases[] = {
        {"--sd-card " + dir.file("missing.img"), "no such file"},
        {"--sd-card " + dir.file("empty.img"), "the image is empty"},
        {"--sd-card " + dir.file("odd.img") + "@1m", "not a whole number of 512-byte sectors"},
        {"--usb-drive " + dir.file("folder.img"), "not a file"},
        {"--usb-drive " + dir.file("odd.img") + "@30s", "not a whole number of 512-byte sectors"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const std::string err = dir.file("err.txt");
        EXPECT_EQ(2, run(std::string(TLQ_SIM) + " --data " + dir.file("unit") + " --run-for 10s " +
                         c.options + " > /dev/null 2> " + err));
        const std::string said = tlq::test::TempDir::read(err);
        EXPECT_NE(std::string::npos, said.find(c.says)) << said;
    }
}

} // namespace
