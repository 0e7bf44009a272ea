// The simulator's account of the sound output: what the converter put out is told sample for
// sample as the clips of the unit's sound area (played whole, cut short, or no clip at all), and
// the run's words say so, or say that sounds were asked for and none could play.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "misc/MiscAudioPlayer.h"
#include "sim/board/board.h"
#include "sim/program/sound_recording.h"
#include "tests/support/temp_dir.h"

namespace {

using sim::kSecond;

constexpr std::uint32_t kWindow = 0x60000000u;
// Clips 0 and 1 begin alike (after clip 0's two samples of silence); clip 2 is longer.
const std::vector<std::int16_t> kClip0 = {0, 0, 5, 6, 7, 8, 0, 9};
const std::vector<std::int16_t> kClip1 = {5, 6, 1, 2, 3};
std::vector<std::int16_t> clip2() {
    std::vector<std::int16_t> c;
    for (int i = 0; i < 100; ++i) {
        c.push_back(static_cast<std::int16_t>(i % 2 == 0 ? 100 : -100));
    }
    return c;
}

void place(std::uint32_t n, std::uint32_t address, const std::vector<std::int16_t>& samples) {
    std::uint8_t* nor = sim::board().qspi_nor().array();
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::memcpy(nor + (address - kWindow), samples.data(), bytes);
    std::memcpy(nor + (START_ADDR_AUDIO_INDEX - kWindow) + 4 * n, &address, 4);
    std::memcpy(nor + (START_ADDR_AUDIO_LENGTHS - kWindow) + 4 * n, &bytes, 4);
}

class SoundRecordingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(sim::board().qspi_nor().attach(dir.file("qspi-nor.bin")));
        sim::board().audio().set_sample_period(kSecond / 44100);
    }
    void TearDown() override {
        sim::board().audio().set_listener(nullptr, nullptr);
        sim::board().audio().keep_segments(true);
        sim::board().audio().set_sample_period(0);
        gAudioSoundRequests = 0;
        mAudioRequestsRefused = 0;
    }
    // What the converter put out: `samples` from `at` on.
    void hear(sim::Nanos at, std::vector<std::int16_t> samples) {
        sound.hear(at, samples.data(), static_cast<std::uint32_t>(samples.size()));
    }
    static std::vector<std::int16_t> silence(std::size_t n) { return std::vector<std::int16_t>(n, 0); }

    tlq::test::TempDir dir;
    sim::SoundRecording sound;
};

TEST_F(SoundRecordingTest, TheOutputIsToldAsTheClipsItPlayed) {
    place(0, START_ADDR_AUDIO_FILES, kClip0);
    place(1, START_ADDR_AUDIO_FILES + 0x100, kClip1);
    place(2, START_ADDR_AUDIO_FILES + 0x200, clip2());
    std::string error;
    ASSERT_TRUE(sound.start("", 60 * kSecond, error)) << error;

    std::vector<std::int16_t> out = silence(4096); // the player's buffer of silence, then clip 0
    out.insert(out.end(), kClip0.begin(), kClip0.end());
    hear(kSecond, out);
    hear(2 * kSecond, silence(4096)); // clip 1 begins as clip 0 does and goes on as itself
    hear(2 * kSecond + 4096 * 22675, kClip1);
    std::vector<std::int16_t> c2 = clip2(); // clip 2 cut short by a new request, then whole
    out = silence(4096);
    out.insert(out.end(), c2.begin(), c2.begin() + 50);
    out.insert(out.end(), 4096, std::int16_t{0});
    out.insert(out.end(), c2.begin(), c2.end());
    hear(3 * kSecond, out);
    hear(4 * kSecond, {7, 7, 7, 0});       // no clip begins with 7
    hear(5 * kSecond, {0, 0, 5, 6, 7, 0}); // clip 0 cut short (clip 1 lost at its third sample)
    hear(6 * kSecond, {100, -100, 100});   // clip 2 beginning when the boot ends
    sound.boot_ended();

    const sim::SoundWatch& w = sound.watch();
    EXPECT_EQ(2u, w.clips[0].plays);
    EXPECT_EQ(1u, w.clips[0].whole);
    EXPECT_EQ(8u + 5u, w.clips[0].samples);
    EXPECT_EQ(1u, w.clips[1].plays);
    EXPECT_EQ(1u, w.clips[1].whole);
    EXPECT_EQ(5u, w.clips[1].samples);
    EXPECT_EQ(3u, w.clips[2].plays);
    EXPECT_EQ(1u, w.clips[2].whole);
    EXPECT_EQ(50u + 100u + 3u, w.clips[2].samples);
    EXPECT_EQ(3u, w.other_samples);
    EXPECT_EQ(44101u, w.sample_rate); // 44.1 kHz as a whole-nanosecond timer period gives it
    EXPECT_EQ("warning sound (clip 0) 2 times, 0.0s (1 cut short); alarm sound (clip 1) 1 time, 0.0s; "
              "clip 2 3 times, 0.0s (2 cut short); 0.0s of sound that is no clip; 0 requested",
              sound.words());
}

TEST_F(SoundRecordingTest, RequestsThatFoundNoClipAreToldAsSuch) {
    std::string error;
    ASSERT_TRUE(sound.start("", 60 * kSecond, error)) << error;
    EXPECT_EQ("none requested, none heard", sound.words());
    for (std::uint32_t boot = 0; boot < 2; ++boot) { // counted per boot, added up over the run
        gAudioSoundRequests = 6 + boot;
        mAudioRequestsRefused = 6 + boot;
        sound.second();
        sound.boot_ended();
    }
    EXPECT_EQ("none heard: 13 requested, 13 of them with no clip in the sound area to play", sound.words());
}

TEST_F(SoundRecordingTest, AWavFileLongerThanTheFormatHoldsIsRefused) {
    std::string error;
    EXPECT_FALSE(sound.start(dir.file("long.wav"), sim::kSoundWavLongestRun + kSecond, error));
    EXPECT_EQ("--sound-wav: a WAV file holds at most 13h00m00s of sound; run shorter", error);
}

} // namespace
