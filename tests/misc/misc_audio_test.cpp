// Sounds in the whole firmware: clips placed in the QSPI flash's sound area play through the
// audio playback framework to the sound output, after one buffer of silence, without gaps or a
// garbled start; clips outside the sound area are refused; and the player never reads the memory
// window while a job has the QSPI flash in command mode.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/AppVariables.h"
#include "Board/Jrw_Qspi.h"
#include "misc/MiscAudioPlayer.h"
#include "misc/MiscThread.h"
#include "platform/frameworks/host/sf_audio_and_messages.h"
#include "tests/support/firmware_scenario.h"
#include "tests/support/temp_dir.h"

namespace {

using sim::kMillisecond;
using sim::kSecond;
using tlq::test::FirmwareScenario;
using tlq::test::report_value;
using tlq::test::reported;

constexpr std::uint32_t kSilenceSamples = AUDIO_BUFFER_BYTES / 2;

std::vector<std::int16_t> clip_samples(std::uint32_t bytes) {
    std::vector<std::int16_t> s(bytes / 2);
    for (std::size_t i = 0; i < s.size(); ++i) {
        s[i] = static_cast<std::int16_t>(static_cast<int>((i * 7919u) % 30000u) - 15000);
    }
    return s;
}

// Writes clip `sound` of `bytes` at `address` and its index entries into the flash image.
void place_clip(unsigned sound, std::uint32_t address, std::uint32_t bytes) {
    std::uint8_t* nor = sim::board().qspi_nor().array();
    const std::vector<std::int16_t> s = clip_samples(bytes);
    std::memcpy(nor + (address - 0x60000000u), s.data(), bytes);
    std::memcpy(nor + (START_ADDR_AUDIO_INDEX - 0x60000000u) + 4 * sound, &address, 4);
    std::memcpy(nor + (START_ADDR_AUDIO_LENGTHS - 0x60000000u) + 4 * sound, &bytes, 4);
}

void request_sound(std::uint8_t sound) {
    gCurrentSound = sound;
    gAudioControlState = AUDIO_START_PLAYING;
}

// What was played, compared with one buffer of silence followed by the first `clip_bytes` of the
// clip.
void report_audio(std::uint32_t clip_bytes) {
    const sim::AudioOut& out = sim::board().audio();
    std::vector<std::int16_t> want(kSilenceSamples, 0);
    const std::vector<std::int16_t> clip = clip_samples(clip_bytes);
    want.insert(want.end(), clip.begin(), clip.end());
    const std::vector<std::int16_t> played = out.played();
    report_value("played", static_cast<long long>(played.size()));
    report_value("played_is_silence_then_clip", played == want);
    const bool prefix =
        played.size() <= want.size() && std::equal(played.begin(), played.end(), want.begin());
    report_value("played_is_a_prefix", prefix);
    report_value("gaps_us", static_cast<long long>(out.gaps() / sim::kMicrosecond));
    report_value("segments", static_cast<long long>(out.segments().size()));
    for (std::size_t i = 0; i < out.segments().size() && i < 8; ++i) {
        report_value("segment" + std::to_string(i), static_cast<long long>(out.segments()[i].samples.size()));
    }
    report_value("first_start_ms", out.segments().empty()
                                       ? -1
                                       : static_cast<long long>(out.segments()[0].start / kMillisecond));
    report_value("state", gAudioControlState);
    report_value("playing", mIsAudioPlaying);
    report_value("volume", out.volume());
    report_value("errors", mMiscErrorCount);
    report_value("message_buffers_in_use", tlq::host::message_buffers_in_use());
    report_value("deferred", mAudioStartsDeferred);
    report_value("cut_short", mAudioClipsCutShort);
}

class MiscAudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sim::board().config().data_dir = dir.path();
        sim::board().config().world_time_at_power_on = 0;
    }
    std::string play(FirmwareScenario s, std::uint32_t clip_bytes,
                     sim::BootEnd end = sim::BootEnd::Deadline) {
        s.at_end = [clip_bytes] { report_audio(clip_bytes); };
        EXPECT_EQ(end, tlq::test::boot_firmware(harness, sim::ResetKind::PowerOn, s).end);
        return harness.report();
    }
    tlq::test::TempDir dir;
    sim::BootHarness harness;
};

// The very first sound after power-on: silence, then the whole clip in three buffers, back to
// back, and the player idle once the last part was handed over.
TEST_F(MiscAudioTest, TheFirstSoundAfterPowerOnPlaysCleanWithoutGaps) {
    FirmwareScenario s;
    s.run_for = 2 * kSecond;
    s.before_start = [] { place_clip(0, START_ADDR_AUDIO_FILES, 20000); };
    s.at.emplace_back(1 * kSecond, [] { request_sound(0); });
    const std::string r = play(s, 20000);
    EXPECT_EQ(1, reported(r, "played_is_silence_then_clip"));
    EXPECT_EQ(0, reported(r, "gaps_us"));
    EXPECT_EQ(4, reported(r, "segments"));
    EXPECT_EQ(4096, reported(r, "segment0"));
    EXPECT_EQ(4096, reported(r, "segment1"));
    EXPECT_EQ(4096, reported(r, "segment2"));
    EXPECT_EQ(1808, reported(r, "segment3"));
    EXPECT_EQ(AUDIO_IDLE, reported(r, "state"));
    EXPECT_EQ(0, reported(r, "playing"));
    EXPECT_EQ(4095, reported(r, "volume"));
    EXPECT_EQ(0, reported(r, "errors"));
    EXPECT_EQ(0, reported(r, "message_buffers_in_use"));
}

TEST_F(MiscAudioTest, ALaterSoundPlaysCleanToo) {
    FirmwareScenario s;
    s.run_for = 2 * kSecond;
    s.before_start = [] { place_clip(0, START_ADDR_AUDIO_FILES, 20000); };
    s.at.emplace_back(1 * kSecond, [] { request_sound(0); });
    s.at.emplace_back(1500 * kMillisecond, [] { request_sound(0); });
    s.at_end = [] {
        const std::vector<std::int16_t> played = sim::board().audio().played();
        std::vector<std::int16_t> once(kSilenceSamples, 0);
        const std::vector<std::int16_t> clip = clip_samples(20000);
        once.insert(once.end(), clip.begin(), clip.end());
        std::vector<std::int16_t> twice = once;
        twice.insert(twice.end(), once.begin(), once.end());
        report_value("twice", played == twice);
        report_value("segments", static_cast<long long>(sim::board().audio().segments().size()));
    };
    ASSERT_EQ(sim::BootEnd::Deadline, tlq::test::boot_firmware(harness, sim::ResetKind::PowerOn, s).end);
    EXPECT_EQ(1, reported(harness.report(), "twice"));
    EXPECT_EQ(8, reported(harness.report(), "segments"));
}

TEST_F(MiscAudioTest, ClipLengthsEndWithTheRightLastBuffer) {
    struct Case {
        std::uint32_t bytes;
        std::vector<long long> segments;
    };
    const Case cases[] = {
        {100, {4096, 50}},
        {16384, {4096, 4096, 4096, 0}}, // whole buffers: a last empty one ends the clip
        {8194, {4096, 4096, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        FirmwareScenario s;
        s.run_for = 1500 * kMillisecond;
        s.before_start = [c] { place_clip(2, START_ADDR_AUDIO_FILES + 0x1000, c.bytes); };
        s.at.emplace_back(1 * kSecond, [] { request_sound(2); });
        const std::string r = play(s, c.bytes);
        EXPECT_EQ(1, reported(r, "played_is_silence_then_clip"));
        EXPECT_EQ(static_cast<long long>(c.segments.size()), reported(r, "segments"));
        for (std::size_t i = 0; i < c.segments.size(); ++i) {
            EXPECT_EQ(c.segments[i], reported(r, "segment" + std::to_string(i)));
        }
        EXPECT_EQ(0, reported(r, "gaps_us"));
        EXPECT_EQ(AUDIO_IDLE, reported(r, "state"));
    }
}

TEST_F(MiscAudioTest, ClipsOutsideTheSoundAreaAreNotPlayed) {
    struct Case {
        const char* what;
        std::uint8_t sound;
        std::uint32_t address;
        std::uint32_t bytes;
        bool plays;
    };
    const Case cases[] = {
        {"sound number 4", 4, START_ADDR_AUDIO_FILES, 1000, false},
        {"start before the clip area", 1, 0x604807FEu, 1000, false},
        {"start beyond the area", 1, 0x60800000u, 1000, false},
        {"longer than the area", 1, START_ADDR_AUDIO_FILES, 0x37F802u, false},
        {"ending past the area", 1, 0x607FFC00u, 0x402u, false},
        {"ending at the area's end", 1, 0x607FFC00u, 0x400u, true},
        {"erased index", 3, 0xFFFFFFFFu, 0xFFFFFFFFu, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FirmwareScenario s;
        s.run_for = 1500 * kMillisecond;
        s.before_start = [c] {
            if (c.sound < 4) {
                std::uint8_t* nor = sim::board().qspi_nor().array();
                std::memcpy(nor + (START_ADDR_AUDIO_INDEX - 0x60000000u) + 4 * c.sound, &c.address, 4);
                std::memcpy(nor + (START_ADDR_AUDIO_LENGTHS - 0x60000000u) + 4 * c.sound, &c.bytes, 4);
                if (c.plays) {
                    place_clip(c.sound, c.address, c.bytes);
                }
            }
        };
        s.at.emplace_back(1 * kSecond, [c] { request_sound(c.sound); });
        const std::string r = play(s, c.plays ? c.bytes : 0);
        EXPECT_EQ(c.plays ? 2 : 0, reported(r, "segments"));
        EXPECT_EQ(AUDIO_IDLE, reported(r, "state"));
        if (c.plays) {
            EXPECT_EQ(1, reported(r, "played_is_silence_then_clip"));
        }
    }
}

// A job holds the QSPI flash in command mode from 1 s to 2 s (as the USB thread does to load
// clips or stage an update); a sound requested meanwhile waits and then plays whole. Reading the
// window in command mode would fault and end the boot.
TEST_F(MiscAudioTest, ASoundRequestedWhileTheFlashIsInCommandModeWaitsForTheJob) {
    FirmwareScenario s;
    s.run_for = 3 * kSecond;
    s.before_start = [] { place_clip(0, START_ADDR_AUDIO_FILES, 20000); };
    s.extra_thread = [] {
        tx_thread_sleep(100);
        JrwQspiOpen();
        tx_thread_sleep(100);
        JrwQspiClose();
    };
    s.at.emplace_back(1500 * kMillisecond, [] { request_sound(0); });
    const std::string r = play(s, 20000);
    EXPECT_GT(reported(r, "deferred"), 0);
    EXPECT_GE(reported(r, "first_start_ms"), 2000);
    EXPECT_EQ(1, reported(r, "played_is_silence_then_clip"));
    EXPECT_EQ(0, reported(r, "gaps_us"));
}

// The job takes the flash while a long clip plays: the clip ends with what was handed over.
TEST_F(MiscAudioTest, AJobTakingTheFlashMidClipEndsTheClip) {
    constexpr std::uint32_t three_seconds = 44100 * 2 * 3;
    FirmwareScenario s;
    s.run_for = 4 * kSecond;
    s.before_start = [] { place_clip(1, START_ADDR_AUDIO_FILES, three_seconds); };
    s.extra_thread = [] {
        tx_thread_sleep(150);
        JrwQspiOpen();
        tx_thread_sleep(100);
        JrwQspiClose();
    };
    s.at.emplace_back(1 * kSecond, [] { request_sound(1); });
    const std::string r = play(s, three_seconds);
    EXPECT_EQ(1, reported(r, "cut_short"));
    EXPECT_EQ(1, reported(r, "played_is_a_prefix"));
    EXPECT_LT(reported(r, "played"), 44100 * 2); // about half a second was played
    EXPECT_GT(reported(r, "played"), 44100 / 4);
    EXPECT_EQ(AUDIO_IDLE, reported(r, "state"));
    EXPECT_EQ(0, reported(r, "message_buffers_in_use"));
}

} // namespace
