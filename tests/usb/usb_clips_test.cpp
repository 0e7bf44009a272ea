// Sound clip loading on the whole running firmware: clip files made here on FAT drives, loaded
// into the QSPI flash's sound area by the USB Thread, then played by the Misc thread's player.
// Every refusal leaves the sound area untouched; a load rewrites it with the clips on page
// boundaries and the index last; the player is held while the area is rewritten.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Board/Jrw_Qspi.h"
#include "core/AppVariables.h"
#include "misc/MiscAudioPlayer.h"
#include "sim/core/firmware_state.h"
#include "sim/media/usb_drive_image.h"
#include "tests/support/firmware_scenario.h"
#include "tests/support/temp_dir.h"
#include "tests/usb/clip_files.h"
#include "tests/usb/usb_job_fixture.h"
#include "usb/UsbAudioFiles.h"
#include "usb/UsbFileList.h"
#include "usb/UsbService.h"

namespace {

using sim::kMillisecond;
using sim::kSecond;
using tlq::test::FirmwareScenario;
using tlq::test::report_value;
using tlq::test::reported;
using namespace tlq::test::clips;

constexpr std::uint32_t kQspiBase = 0x60000000u;
constexpr std::uint32_t kSilenceSamples = AUDIO_BUFFER_BYTES / 2;

const std::uint8_t* nor(std::uint32_t address) {
    return sim::board().qspi_nor().array() + (address - kQspiBase);
}

std::uint32_t nor_word(std::uint32_t address) {
    std::uint32_t v = 0;
    std::memcpy(&v, nor(address), 4);
    return v;
}

// A checksum of the whole sound area.
std::uint64_t sound_area_sum() {
    std::uint64_t sum = 0;
    const std::uint8_t* p = nor(START_ADDR_AUDIO_INDEX);
    for (std::uint32_t i = 0; i < AUDIO_QSPI_SECTOR_COUNT * AUDIO_QSPI_SECTOR_BYTES; ++i) {
        sum = sum * 1099511628211ull + p[i];
    }
    return sum;
}

// An old clip 0 and its index, as an earlier load left them.
void place_old_clip(std::uint32_t bytes) {
    std::uint8_t* a = sim::board().qspi_nor().array();
    const std::string s = sample_bytes(bytes, 99);
    std::memcpy(a + (START_ADDR_AUDIO_FILES - kQspiBase), s.data(), bytes);
    const std::uint32_t address = START_ADDR_AUDIO_FILES;
    std::memcpy(a + (START_ADDR_AUDIO_INDEX - kQspiBase), &address, 4);
    std::memcpy(a + (START_ADDR_AUDIO_LENGTHS - kQspiBase), &bytes, 4);
    std::memset(a + (0x607F0000u - kQspiBase), 0x5A, 16); // something in the last sector too
}

std::vector<std::int16_t> as_samples(const std::string& bytes) {
    std::vector<std::int16_t> s(bytes.size() / 2);
    std::memcpy(s.data(), bytes.data(), s.size() * 2);
    return s;
}

class UsbClips : public tlq::test::UsbJobTest {};

// Each refusal, on its own drive, one after another in one run: the progress value, and the
// sound area (holding an earlier clip) never touched.
TEST_F(UsbClips, EveryRefusalLeavesTheSoundAreaUntouched) {
    const Wav ok;
    Wav rate = ok;
    rate.rate = 22050;
    Wav stereo = ok;
    stereo.channels = 2;
    Wav eight = ok;
    eight.bits = 8;
    Wav odd = ok;
    odd.data_bytes = 1001;
    Wav zero = ok;
    zero.data_bytes = 0;
    Wav late = ok; // "data" at byte 893: its header ends at 901
    late.extra_chunk = 893 - 44;
    Wav beyond = ok;
    beyond.declared = 2002; // 2000 bytes in the file
    Wav half = ok;          // two of these fill more than the sound area
    half.data_bytes = AUDIO_QSPI_CAPACITY_BYTES / 2 + 2;
    struct Case {
        const char* what;
        std::vector<ClipFile> files;
        long long progress;
    };
    const std::vector<Case> cases = {
        {"no clip", {}, GENERIC_PROGRESS_FAILED_OTHER},
        {"22050 Hz", {{"W00.WAV", ok}, {"W01.WAV", rate}}, GENERIC_PROGRESS_FAILED_CHECK},
        {"stereo", {{"W00.WAV", stereo}}, GENERIC_PROGRESS_FAILED_CHECK},
        {"8-bit", {{"W00.WAV", eight}}, GENERIC_PROGRESS_FAILED_CHECK},
        {"odd length", {{"W00.WAV", odd}}, GENERIC_PROGRESS_FAILED_CHECK},
        {"zero length", {{"W00.WAV", zero}}, GENERIC_PROGRESS_FAILED_CHECK},
        {"data after byte 900", {{"W00.WAV", late}}, GENERIC_PROGRESS_FAILED_CHECK},
        {"data beyond the file", {{"W00.WAV", beyond}}, GENERIC_PROGRESS_FAILED_CHECK},
        {"clip 1 missing", {{"W00.WAV", ok}, {"W02.WAV", ok}}, GENERIC_PROGRESS_FAILED_CHECK},
        {"clip 0 missing", {{"W05.WAV", ok}}, GENERIC_PROGRESS_FAILED_CHECK},
        {"clip 1 doubled",
         {{"W00.WAV", ok}, {"W01.WAV", ok}, {"X01.WAV", ok}},
         GENERIC_PROGRESS_FAILED_CHECK},
        {"too large together", {{"W00.WAV", half}, {"W01.WAV", half}}, GENERIC_PROGRESS_FAILED_CHECK},
    };
    std::vector<std::string> drives;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        drives.push_back(dir.file("drive" + std::to_string(i) + ".img"));
        ASSERT_TRUE(make_clip_drive(drives.back(), cases[i].files)) << cases[i].what;
        if (std::string(cases[i].what) == "clip 1 doubled") {
            // A crafted volume: X01.WAV's directory entry renamed to W01.WAV beside the real one.
            std::string image = tlq::test::TempDir::read(drives.back());
            const std::size_t at = image.find("X01     WAV");
            ASSERT_NE(std::string::npos, at);
            image[at] = 'W';
            tlq::test::TempDir::write(drives.back(), image);
        }
    }
    constexpr sim::Nanos kStep = 10 * kSecond;
    FirmwareScenario s;
    s.run_for = static_cast<sim::Nanos>(cases.size()) * kStep + kSecond;
    s.before_start = [] { place_old_clip(3000); };
    static std::uint64_t sum_before;
    s.at.push_back({kSecond, [] { sum_before = sound_area_sum(); }});
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const sim::Nanos t = static_cast<sim::Nanos>(i) * kStep;
        sim::board().config().usb_plan.push_back({t + kSecond, drives[i]});
        sim::board().config().usb_plan.push_back({t + 9 * kSecond, ""});
        s.at.push_back({t + 5 * kSecond, [] {
                            gGenericProgressPercent = 555;
                            gIsLoadAudioFiles = 1;
                        }});
        s.at.push_back({t + 8 * kSecond, [i] {
                            report_value("listed" + std::to_string(i), gNumberOfWaveFileNames);
                            report_value("progress" + std::to_string(i), gGenericProgressPercent);
                        }});
    }
    s.at_end = [] {
        report_value("sound_area_unchanged", sound_area_sum() == sum_before);
        report_value("erases", static_cast<long long>(sim::board().qspi_nor().stats().erases));
        report_value("programs", static_cast<long long>(sim::board().qspi_nor().stats().programs));
        report_value("window", JrwQspiIsMemoryWindowReadable());
    };
    boot(std::move(s));
    const std::string& r = harness.report();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(static_cast<long long>(cases[i].files.size()), reported(r, "listed" + std::to_string(i)));
        EXPECT_EQ(cases[i].progress, reported(r, "progress" + std::to_string(i)));
    }
    EXPECT_EQ(1, reported(r, "sound_area_unchanged"));
    EXPECT_EQ(0, reported(r, "erases"));
    EXPECT_EQ(0, reported(r, "programs"));
    EXPECT_EQ(1, reported(r, "window"));
}

// A load over an earlier sound area: clips on page boundaries with zero-filled last pages, the
// index with 0 for clips not loaded, the rest of the area erased; then the player plays a loaded
// clip sample for sample.
TEST_F(UsbClips, LoadedClipsAreLaidOutAndPlayed) {
    Wav c0;
    c0.data_bytes = 1000; // one page of 1024 bytes: 24 zero bytes after the samples
    c0.seed = 10;
    Wav c1;
    c1.data_bytes = 20000;
    c1.seed = 11;
    Wav c2;
    c2.data_bytes = 2;
    c2.seed = 12;
    Wav c3; // "data" header ends exactly at byte 900
    c3.data_bytes = 4096;
    c3.extra_chunk = 892 - 44;
    c3.seed = 13;
    const std::vector<ClipFile> files = {{"w02.wav", c2}, {"W00.WAV", c0}, {"W03.wav", c3}, {"W01.WAV", c1}};
    const std::string drive = dir.file("clips.img");
    ASSERT_TRUE(make_clip_drive(drive, files));
    ASSERT_TRUE(sim::usb_drive_put_bytes(drive, "/NOTES.TXT", "not a clip"));
    sim::board().config().usb_plan.push_back({0, drive});
    FirmwareScenario s;
    s.run_for = 14 * kSecond;
    s.before_start = [] { place_old_clip(200000); };
    s.at.push_back({4 * kSecond, [] { gIsLoadAudioFiles = 1; }});
    s.at.push_back({10 * kSecond, [] {
                        report_value("progress", gGenericProgressPercent);
                        report_value("clips_lost", gUsbSoundClipsLost);
                        report_value("audio_played_before",
                                     static_cast<long long>(sim::board().audio().played().size()));
                        gCurrentSound = 1;
                        gAudioControlState = AUDIO_START_PLAYING;
                    }});
    static std::vector<ClipFile> clips;
    clips = {{"", c0}, {"", c1}, {"", c2}, {"", c3}};
    s.at_end = [] {
        std::uint32_t expect_address = START_ADDR_AUDIO_FILES;
        bool layout = true;
        for (std::uint32_t n = 0; n < AUDIO_QSPI_TABLE_WORDS; ++n) {
            const std::uint32_t address = nor_word(START_ADDR_AUDIO_INDEX + 4 * n);
            const std::uint32_t length = nor_word(START_ADDR_AUDIO_LENGTHS + 4 * n);
            if (n >= clips.size()) {
                layout = layout && address == 0 && length == 0;
                continue;
            }
            const Wav& w = clips[n].wav;
            const std::string bytes = sample_bytes(w.data_bytes, w.seed);
            const std::uint32_t padded = (w.data_bytes + 255) / 256 * 256;
            layout = layout && address == expect_address && length == w.data_bytes &&
                     std::memcmp(nor(address), bytes.data(), w.data_bytes) == 0 &&
                     std::all_of(nor(address + w.data_bytes), nor(address + padded),
                                 [](std::uint8_t b) { return b == 0; });
            report_value("address" + std::to_string(n), address);
            expect_address += padded;
        }
        report_value("layout", layout);
        report_value("after_clips_erased", std::all_of(nor(expect_address), nor(0x60800000u),
                                                       [](std::uint8_t b) { return b == 0xFF; }));
        report_value(
            "index_gaps_erased",
            std::all_of(nor(0x60480100u), nor(0x60480400u), [](std::uint8_t b) { return b == 0xFF; }) &&
                std::all_of(nor(0x60480500u), nor(0x60480800u), [](std::uint8_t b) { return b == 0xFF; }));
        std::vector<std::int16_t> want(kSilenceSamples, 0);
        const std::vector<std::int16_t> clip =
            as_samples(sample_bytes(clips[1].wav.data_bytes, clips[1].wav.seed));
        want.insert(want.end(), clip.begin(), clip.end());
        report_value("played_clip_1", sim::board().audio().played() == want);
        report_value("window", JrwQspiIsMemoryWindowReadable());
    };
    boot(std::move(s));
    const std::string& r = harness.report();
    EXPECT_EQ(GENERIC_PROGRESS_SUCCESS, reported(r, "progress"));
    EXPECT_EQ(0, reported(r, "clips_lost"));
    EXPECT_EQ(0, reported(r, "audio_played_before"));
    EXPECT_EQ(0x60480800, reported(r, "address0"));
    EXPECT_EQ(0x60480C00, reported(r, "address1"));
    EXPECT_EQ(0x60485B00, reported(r, "address2"));
    EXPECT_EQ(0x60485C00, reported(r, "address3"));
    EXPECT_EQ(1, reported(r, "layout"));
    EXPECT_EQ(1, reported(r, "after_clips_erased"));
    EXPECT_EQ(1, reported(r, "index_gaps_erased"));
    EXPECT_EQ(1, reported(r, "played_clip_1"));
    EXPECT_EQ(1, reported(r, "window"));
}

// Twenty-five clips, W00 to W24, in a directory order that does not end with W24: every one is
// listed and loaded.
TEST_F(UsbClips, AFullSetOfClipsLoadsWhateverTheDirectoryOrder) {
    std::vector<ClipFile> files;
    for (std::uint32_t n = 0; n < AUDIO_CLIP_NUMBERS; ++n) {
        Wav w;
        w.data_bytes = 512 + 2 * n;
        w.seed = n;
        char name[8];
        std::snprintf(name, sizeof(name), "W%02u.WAV",
                      static_cast<unsigned>((n * 7 + 3) % AUDIO_CLIP_NUMBERS));
        w.seed = static_cast<std::uint32_t>((n * 7 + 3) % AUDIO_CLIP_NUMBERS);
        w.data_bytes = 512 + 2 * w.seed;
        files.push_back({name, w});
    }
    ASSERT_NE("W24.WAV", files.back().name);
    const std::string drive = dir.file("full.img");
    ASSERT_TRUE(make_clip_drive(drive, files));
    sim::board().config().usb_plan.push_back({0, drive});
    FirmwareScenario s;
    s.run_for = 10 * kSecond;
    s.at.push_back({4 * kSecond, [] { gIsLoadAudioFiles = 1; }});
    s.at_end = [] {
        report_value("listed", gNumberOfWaveFileNames);
        report_value("progress", gGenericProgressPercent);
        bool lengths = true;
        for (std::uint32_t n = 0; n < AUDIO_QSPI_TABLE_WORDS; ++n) {
            const std::uint32_t length = nor_word(START_ADDR_AUDIO_LENGTHS + 4 * n);
            lengths = lengths && length == (n < AUDIO_CLIP_NUMBERS ? 512 + 2 * n : 0);
        }
        report_value("lengths", lengths);
    };
    boot(std::move(s));
    const std::string& r = harness.report();
    EXPECT_EQ(25, reported(r, "listed"));
    EXPECT_EQ(GENERIC_PROGRESS_SUCCESS, reported(r, "progress"));
    EXPECT_EQ(1, reported(r, "lengths"));
}

// A clip that plays while a load starts is stopped before the sound area is erased: what was
// heard is the old clip's beginning, never erased or new bytes.
TEST_F(UsbClips, ThePlayerIsStoppedWhileTheSoundAreaIsRewritten) {
    Wav c0;
    c0.data_bytes = 3000;
    const std::string drive = dir.file("clips.img");
    ASSERT_TRUE(make_clip_drive(drive, {{"W00.WAV", c0}}));
    sim::board().config().usb_plan.push_back({0, drive});
    constexpr std::uint32_t kOldBytes = 400000; // about 4.5 s of sound
    FirmwareScenario s;
    s.run_for = 12 * kSecond;
    s.before_start = [] { place_old_clip(kOldBytes); };
    s.at.push_back({4 * kSecond, [] {
                        gCurrentSound = 0;
                        gAudioControlState = AUDIO_START_PLAYING;
                    }});
    s.at.push_back({4500 * kMillisecond, [] { gIsLoadAudioFiles = 1; }});
    s.at_end = [] {
        report_value("progress", gGenericProgressPercent);
        report_value("stopped", mAudioClipsStoppedForQspi);
        report_value("cut_short", mAudioClipsCutShort);
        std::vector<std::int16_t> want(kSilenceSamples, 0);
        const std::vector<std::int16_t> old = as_samples(sample_bytes(kOldBytes, 99));
        want.insert(want.end(), old.begin(), old.end());
        const std::vector<std::int16_t> played = sim::board().audio().played();
        report_value("played", static_cast<long long>(played.size()));
        report_value("prefix_of_old_clip",
                     played.size() < want.size() && std::equal(played.begin(), played.end(), want.begin()));
        report_value("window", JrwQspiIsMemoryWindowReadable());
    };
    boot(std::move(s));
    const std::string& r = harness.report();
    EXPECT_EQ(GENERIC_PROGRESS_SUCCESS, reported(r, "progress"));
    EXPECT_EQ(1, reported(r, "stopped"));
    EXPECT_EQ(0, reported(r, "cut_short"));
    EXPECT_GT(reported(r, "played"), static_cast<long long>(kSilenceSamples));
    EXPECT_EQ(1, reported(r, "prefix_of_old_clip"));
    EXPECT_EQ(1, reported(r, "window"));
}

// The clips a unit is delivered with, as tlq-soundclips writes them: each file passes the loading
// job's checks, and loading them from a drive over an earlier sound area leaves the area byte for
// byte as the tool's image of it, which is what the simulator puts into a new data folder.
TEST_F(UsbClips, TheDeliveredClipsLoadIntoTheSoundAreaTheToolMakes) {
    const std::string clips = dir.file("clips");
    const std::string area_file = dir.file("area.bin");
    ASSERT_EQ(
        0,
        std::system(
            (std::string(TLQ_SOUNDCLIPS) + " --clips '" + clips + "' --area '" + area_file + "'").c_str()));
    const std::string drive = dir.file("delivered.img");
    ASSERT_TRUE(sim::make_usb_drive_image(drive, 16, 16));
    const std::uint32_t kLengths[] = {45864, 127008, 3528, 7938}; // 0.52 s, 1.44 s, 40 ms, 90 ms
    for (std::uint32_t n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        const std::string name = "W0" + std::to_string(n) + ".WAV";
        const std::string bytes = tlq::test::TempDir::read(clips + "/" + name);
        ASSERT_EQ(44u + kLengths[n], bytes.size());
        const std::size_t head = std::min<std::size_t>(bytes.size(), AUDIO_WAVE_HEADER_READ_BYTES);
        std::memcpy(imageBuf, bytes.data(), head);
        std::uint32_t count = 0;
        EXPECT_EQ(44u, isValidWaveFileHeader(static_cast<std::uint32_t>(head), &count));
        EXPECT_EQ(kLengths[n], count);
        std::uint32_t number = 99;
        EXPECT_EQ(1u, getUsbWaveFileNumber(reinterpret_cast<const std::uint8_t*>(name.data()), 7, &number));
        EXPECT_EQ(n, number);
        ASSERT_TRUE(sim::usb_drive_put_bytes(drive, "/" + name, bytes));
    }
    EXPECT_TRUE(tlq::test::TempDir::read(clips + "/W04.WAV").empty());
    sim::reset_firmware_state(); // the checks above ran the firmware's code in this process
    sim::board().config().usb_plan.push_back({0, drive});
    FirmwareScenario s;
    s.run_for = 12 * kSecond;
    s.before_start = [] { place_old_clip(200000); };
    s.at.push_back({4 * kSecond, [] { gIsLoadAudioFiles = 1; }});
    static std::string area;
    area = tlq::test::TempDir::read(area_file);
    s.at_end = [] {
        report_value("progress", gGenericProgressPercent);
        report_value("area_bytes", static_cast<long long>(area.size()));
        report_value("area_as_the_tool_makes_it",
                     area.size() == AUDIO_QSPI_SECTOR_COUNT * AUDIO_QSPI_SECTOR_BYTES &&
                         std::memcmp(nor(START_ADDR_AUDIO_INDEX), area.data(), area.size()) == 0);
        for (std::uint32_t n = 0; n < 5; ++n) {
            report_value("address" + std::to_string(n), nor_word(START_ADDR_AUDIO_INDEX + 4 * n));
        }
    };
    boot(std::move(s));
    const std::string& r = harness.report();
    EXPECT_EQ(GENERIC_PROGRESS_SUCCESS, reported(r, "progress"));
    EXPECT_EQ(0x380000, reported(r, "area_bytes"));
    EXPECT_EQ(1, reported(r, "area_as_the_tool_makes_it"));
    EXPECT_EQ(0x60480800, reported(r, "address0"));
    EXPECT_EQ(0x6048BC00, reported(r, "address1"));
    EXPECT_EQ(0x604AAD00, reported(r, "address2"));
    EXPECT_EQ(0x604ABB00, reported(r, "address3"));
    EXPECT_EQ(0, reported(r, "address4"));
}

// The flash never reports ready after an erase: the load fails with 900, the flash is back in
// memory-window mode and the player is free again.
TEST_F(UsbClips, AFlashTimeOutFailsTheLoadAndGivesTheWindowBack) {
    Wav c0;
    const std::string drive = dir.file("clips.img");
    ASSERT_TRUE(make_clip_drive(drive, {{"W00.WAV", c0}}));
    sim::board().config().usb_plan.push_back({0, drive});
    FirmwareScenario s;
    s.run_for = 60 * kSecond;
    s.before_start = [] {
        place_old_clip(3000);
        sim::board().qspi_nor().timing().sector_erase = 3600 * kSecond;
    };
    s.at.push_back({4 * kSecond, [] { gIsLoadAudioFiles = 1; }});
    s.at_end = [] {
        report_value("progress", gGenericProgressPercent);
        report_value("window", JrwQspiIsMemoryWindowReadable());
        report_value("hold", gAudioQspiHoldRequest);
        report_value("clips_lost", gUsbSoundClipsLost);
        report_value("erases", static_cast<long long>(sim::board().qspi_nor().stats().erases));
    };
    boot(std::move(s));
    const std::string& r = harness.report();
    EXPECT_EQ(GENERIC_PROGRESS_FAILED_STORAGE, reported(r, "progress"));
    EXPECT_EQ(1, reported(r, "window"));
    EXPECT_EQ(0, reported(r, "hold"));
    EXPECT_EQ(1, reported(r, "clips_lost")); // an erase began: the old clips are gone
    EXPECT_EQ(1, reported(r, "erases"));
}

} // namespace
