// The whole unit from the simulator alone: a card prepared by the card tool (or a blank card
// commissioned through the unit's initialization mailbox from the command line), two virtual days
// of the running unit with door openings, a power cut, some time off and a second run. Afterwards
// this process reads the card with the store's reader and finds one "Strt" record for every
// minute the unit was running, the event records of every door opening, and at each start the
// power-off record stamped with the last-alive time the NV RAM held, then the power-on record.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "chamber/AppLogRecord.h"
#include "platform/kernel/host/tx_sim.h"
#include "tests/support/sd_card_images.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr std::uint32_t kDoorBits =
    LOG_SYSTEM_EVENT_DOOR_OPEN | LOG_SYSTEM_WARNING_DOOR_OPEN | LOG_SYSTEM_ERROR_DOOR_OPEN;

struct Opening {
    int at_s;  // into the run
    int for_s; // open for
};

// The door openings of each run, and the time off between them.
const std::vector<Opening> kFirstRun = {{2 * 3600, 45},
                                        {9 * 3600 + 17, 90},
                                        {20 * 3600 + 600, 150},
                                        {30 * 3600 + 5, 30},
                                        {40 * 3600 + 1234, 130}};
const std::vector<Opening> kSecondRun = {{1800, 70}};
constexpr int kFirstRunSeconds = 2 * 86400;
constexpr int kOffSeconds = 10 * 60 + 17;
constexpr int kSecondRunSeconds = 3600;

std::string door_option(const std::vector<Opening>& openings) {
    std::string s;
    for (const Opening& o : openings) {
        s += (s.empty() ? "" : ",") + std::to_string(o.at_s) + "s+" + std::to_string(o.for_s) + "s";
    }
    return s;
}

int run(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The last-alive time the unit will find in the NV RAM file: block 0 when its CRC holds, else
// block 1, else none (-1).
long long last_alive_in(const std::string& nvram) {
    const std::string image = tlq::test::TempDir::read(nvram);
    for (std::size_t address : {std::size_t{0}, std::size_t{0x1000}}) {
        if (image.size() < address + 1024) {
            return -1;
        }
        const auto* b = reinterpret_cast<const std::uint8_t*>(image.data()) + address;
        std::uint32_t crc = 59;
        for (std::size_t w = 0; w < 255; ++w) {
            crc ^= b[4 * w] | b[4 * w + 1] << 8 | b[4 * w + 2] << 16 |
                   static_cast<std::uint32_t>(b[4 * w + 3]) << 24;
            for (int bit = 0; bit < 32; ++bit) {
                crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
            }
        }
        std::uint32_t stored;
        std::uint32_t seconds;
        std::memcpy(&stored, b + 1020, 4);
        std::memcpy(&seconds, b, 4);
        if (crc == stored) {
            return seconds;
        }
    }
    return -1;
}

struct Boot {
    S_LogRecord power_off;
    S_LogRecord power_on;
    std::vector<std::uint32_t> minutes; // "Strt" times
    struct DoorEvent {
        std::uint32_t time;
        std::uint32_t door_bits;
    };
    std::vector<DoorEvent> door;
};

// Splits the unit's records into boots, each from its power-off and power-on records on.
std::vector<Boot> boots_of(const std::vector<tlq::test::StoredRecord>& stored) {
    std::vector<Boot> boots;
    std::uint32_t last_door = 0;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (stored[i].payload.size() != sizeof(S_LogRecord)) {
            continue; // the commissioning record
        }
        S_LogRecord r;
        std::memcpy(&r, stored[i].payload.data(), sizeof(r));
        EXPECT_EQ(r.JrwTimeStamp, stored[i].timestamp);
        EXPECT_EQ(r.Start, stored[i].type);
        EXPECT_EQ(ENDR, r.End);
        if (r.Start == EVNT && r.EventFlags == LOG_SYSTEM_POWER_OFF) {
            boots.push_back(Boot{});
            boots.back().power_off = r;
            last_door = 0;
            continue;
        }
        if (boots.empty()) {
            ADD_FAILURE() << "a record before the first power-off record";
            continue;
        }
        Boot& b = boots.back();
        if (r.Start == EVNT && r.EventFlags == LOG_SYSTEM_POWER_TURNED_ON) {
            b.power_on = r;
        } else if (r.Start == STRT) {
            b.minutes.push_back(r.JrwTimeStamp);
        } else if ((r.EventFlags & kDoorBits) != last_door) {
            last_door = r.EventFlags & kDoorBits;
            b.door.push_back(Boot::DoorEvent{r.JrwTimeStamp, last_door});
        }
    }
    return boots;
}

// Every minute from the first record to the last, each once.
void expect_every_minute(const Boot& b) {
    ASSERT_FALSE(b.minutes.empty());
    for (std::size_t i = 0; i < b.minutes.size(); ++i) {
        EXPECT_EQ(0u, b.minutes[i] % 60) << i;
        if (i > 0) {
            EXPECT_EQ(b.minutes[i - 1] + 60, b.minutes[i]) << i;
        }
    }
    // The first minute follows the start within a minute and a second or two.
    EXPECT_GE(b.minutes.front(), b.power_on.JrwTimeStamp);
    EXPECT_LE(b.minutes.front(), b.power_on.JrwTimeStamp + 62);
}

// The door's event records: opened, warned after 60 s, alarmed after 120 s, closed.
void expect_openings(const Boot& b, const std::vector<Opening>& openings) {
    std::size_t e = 0;
    for (const Opening& o : openings) {
        SCOPED_TRACE(testing::Message() << "opening at " << o.at_s << " s for " << o.for_s << " s");
        std::vector<std::uint32_t> expected = {LOG_SYSTEM_EVENT_DOOR_OPEN};
        if (o.for_s >= 62) {
            expected.push_back(LOG_SYSTEM_EVENT_DOOR_OPEN | LOG_SYSTEM_WARNING_DOOR_OPEN);
        }
        if (o.for_s >= 122) {
            expected.push_back(kDoorBits);
        }
        expected.push_back(0);
        ASSERT_LE(e + expected.size(), b.door.size());
        const std::uint32_t opened = b.door[e].time;
        // The opening's time into the run, by the power-on record's clock.
        EXPECT_NEAR(static_cast<double>(b.power_on.JrwTimeStamp + o.at_s), static_cast<double>(opened), 3.0);
        for (std::size_t k = 0; k < expected.size(); ++k) {
            EXPECT_EQ(expected[k], b.door[e + k].door_bits) << k;
        }
        if (expected.size() > 2) {
            EXPECT_EQ(opened + 61, b.door[e + 1].time);
        }
        if (expected.size() > 3) {
            EXPECT_EQ(opened + 121, b.door[e + 2].time);
        }
        EXPECT_NEAR(static_cast<double>(opened + o.for_s),
                    static_cast<double>(b.door[e + expected.size() - 1].time), 1.5);
        e += expected.size();
    }
    EXPECT_EQ(e, b.door.size());
}

class WholeUnit : public ::testing::TestWithParam<const char*> {
  protected:
    std::string sim() const { return TLQ_SIM; }
    std::string dir() const { return unit.path(); }
    tlq::test::TempDir unit;
};

TEST_P(WholeUnit, TwoDaysAPowerCutAndASecondRunAreAllOnTheCard) {
    const std::string how = GetParam();
    const std::string data = dir() + "/data";
    const std::string card = dir() + "/card.img";
    if (how == std::string("tool")) {
        ASSERT_EQ(0,
                  run(std::string(TLQ_SDCARD) + " create " + card + " --size min --commission > /dev/null"));
    } else {
        // A blank card, commissioned by the unit on a request written into its RAM.
        ASSERT_EQ(0, run(std::string(TLQ_SDCARD) + " create " + card + " --size min > /dev/null"));
        ASSERT_EQ(0, run("bash " TLQ_MAILBOX_SCRIPT " " TLQ_BUILD_DIR " " + data + " " + card +
                         " 5s 15s > /dev/null"));
    }
    const std::string common = sim() + " --data " + data + " --sd-card " + card + " --quiet";
    ASSERT_EQ(0, run(common + " --run-for " + std::to_string(kFirstRunSeconds) + "s --door-open " +
                     door_option(kFirstRun) + " > " + dir() + "/first.txt"));
    // The end of the run is the power cut; the unit stays off, then runs again.
    const long long last_alive = last_alive_in(data + "/nvram.bin");
    ASSERT_GT(last_alive, 0);
    ASSERT_EQ(0, run(common + " --off-for " + std::to_string(kOffSeconds) + "s --run-for " +
                     std::to_string(kSecondRunSeconds) + "s --door-open " + door_option(kSecondRun) + " > " +
                     dir() + "/second.txt"));

    std::vector<tlq::test::StoredRecord> stored;
    ASSERT_EQ(JRW_STATUS_OK, tlq::test::read_store(card, stored));
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(JRW_COMMISSIONING_RECORD_TYPE, stored[0].type);
    for (std::size_t i = 1; i < stored.size(); ++i) {
        ASSERT_EQ(stored[i - 1].sequence + 1, stored[i].sequence);
    }
    std::vector<Boot> boots = boots_of(stored);
    // The mailbox's run was a boot of its own before the card was commissioned: its records went
    // nowhere. The two runs are the last two boots on the card.
    ASSERT_EQ(2u, boots.size());
    const Boot& first = boots[0];
    const Boot& second = boots[1];

    {
        SCOPED_TRACE("first run");
        expect_every_minute(first);
        EXPECT_GE(first.minutes.size(), static_cast<std::size_t>(kFirstRunSeconds / 60 - 2));
        expect_openings(first, kFirstRun);
    }
    {
        SCOPED_TRACE("second run");
        expect_every_minute(second);
        EXPECT_GE(second.minutes.size(), static_cast<std::size_t>(kSecondRunSeconds / 60 - 2));
        expect_openings(second, kSecondRun);
    }
    // The second start: the power-off record carries the NV RAM's last-alive time, at the end of
    // the first run, within the minute after its last "Strt"; the power-on record the time of the
    // start after the time off. Between them, the only gap in the minutes.
    EXPECT_EQ(last_alive, second.power_off.JrwTimeStamp);
    EXPECT_GE(second.power_off.JrwTimeStamp, first.minutes.back());
    EXPECT_LT(second.power_off.JrwTimeStamp, first.minutes.back() + 60);
    // (The exploration build's slowest CPU spends seconds more of start-up before the record.)
    EXPECT_NEAR(static_cast<double>(second.power_off.JrwTimeStamp + kOffSeconds),
                static_cast<double>(second.power_on.JrwTimeStamp), tx_sim_explore_built() ? 6.0 : 3.0);
    EXPECT_GT(second.minutes.front(), second.power_on.JrwTimeStamp - 1);
    std::printf(
        "%s: %zu records; first run %zu minutes, second run %zu minutes; last alive %lld, power on %u\n",
        how.c_str(), stored.size(), first.minutes.size(), second.minutes.size(), last_alive,
        second.power_on.JrwTimeStamp);
}

INSTANTIATE_TEST_SUITE_P(Cards, WholeUnit, ::testing::Values("tool", "mailbox"));

} // namespace
