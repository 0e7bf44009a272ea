// The PID tuning file on the whole running firmware: the text of the file byte for byte, a new
// recording never writing into an older file of the same name, a save after the drive was
// exchanged, and a recording of a few minutes while a long job keeps the USB Thread busy: every
// block reaches the file or is counted as dropped, and the rows are the records the control
// thread made.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "chamber/PidTuneRecording.h"
#include "core/AppVariables.h"
#include "sim/media/usb_drive_image.h"
#include "tests/support/firmware_scenario.h"
#include "tests/support/temp_dir.h"
#include "tests/usb/usb_job_fixture.h"
#include "tests/usb/repeated_action.h"
#include "usb/UsbPidTuningFile.h"
#include "usb/UsbService.h"

namespace {

using sim::kSecond;
using tlq::test::FirmwareScenario;
using tlq::test::report_value;
using tlq::test::reported;
using tlq::test::run_output;

// Names of the tuning files on the image's root, in directory order.
std::vector<std::string> tuning_files(const std::string& image) {
    std::vector<std::string> names;
    std::istringstream in(run_output("MTOOLS_SKIP_CHECK=1 mdir -b -i '" + image + "' ::/ 2>/dev/null"));
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t at = line.find("MainPid");
        if (at != std::string::npos) {
            names.push_back(line.substr(at));
        }
    }
    return names;
}

std::string file_text(const std::string& image, const std::string& name) {
    return run_output("MTOOLS_SKIP_CHECK=1 mtype -i '" + image + "' '::/" + name + "' 2>/dev/null");
}

std::string row(const S_PidTuneRecord& r) {
    char line[PID_TUNE_LINE_BYTES];
    std::snprintf(line, sizeof(line),
                  "%" PRIu32 ", %7.3f, %" PRId32 ", %" PRId32 ", %" PRId32 ", %" PRId32
                  ", %7.3f, %7.3f, %s, %s\r\n",
                  r.Second, static_cast<double>(r.ActualTemp), r.TotalTicks, r.P_Ticks, r.I_Ticks, r.D_Ticks,
                  static_cast<double>(r.PidError), static_cast<double>(r.TempDelta),
                  (r.StatusFlags & 1u) != 0 ? "Yes" : "No", (r.StatusFlags & 2u) != 0 ? "Yes" : "No");
    return line;
}

const char kColumns[] =
    "Seconds, Main Actual, Total, P ticks, I accum ticks, D ticks, PID Error, Temp Slope, "
    "Door Open, I Accum Freeze\r\n";

class UsbPidFile : public tlq::test::UsbJobTest {};

const S_PidTuneRecord kRecords[] = {
    {1, 36.5f, 1200, 800, 350, 50, 0.5f, 0.012f, 0},
    {2, 36.6f, -40, -10, 0, -30, -0.125f, -1.5f, 1},
    {3, 100.25f, 2147483647, 0, 0, 0, 12.345f, 0.0f, 2},
    {4, -5.5f, -2147483647 - 1, 1, 2, 3, -100.0f, 9.999f, 3},
    {61, 37.0f, 7, 6, 5, 4, 0.0f, 0.0f, 0},
    {62, 37.001f, 8, 7, 6, 5, -0.001f, 0.25f, 1},
};

// Hands `count` records of kRecords from `first` over as the control thread does.
void hand_over(std::size_t first, std::uint32_t count, std::uint32_t starts_recording) {
    for (std::uint32_t i = 0; i < count; ++i) {
        gTuneRecBuf_1[i] = kRecords[first + i];
    }
    gNvRamUseState = 1; // the NV RAM gate closed for the save
    gTuneBufferSaving = 1;
    gBufferToSave = 1;
    gRecordsToSave = count;
    gTuneBufferStartsRecording = starts_recording;
    gIsWritePidTuningFile = 1;
}

// The text of the file byte for byte; records appended by a later save; a new recording whose
// first save falls in the same minute gets a file of its own (the older one keeps its text); a
// save after the drive was exchanged fails, is counted, and releases the NV RAM gate.
TEST_F(UsbPidFile, FileTextAndANewFileForEachRecording) {
    const std::string drive_a = dir.file("a.img");
    const std::string drive_b = dir.file("b.img");
    ASSERT_TRUE(sim::make_usb_drive_image(drive_a, 16, 16));
    ASSERT_TRUE(sim::make_usb_drive_image(drive_b, 16, 16));
    sim::board().config().usb_plan = {{0, drive_a}, {12 * kSecond, ""}, {13 * kSecond, drive_b}};
    FirmwareScenario s;
    s.run_for = 22 * kSecond;
    s.at.push_back({4 * kSecond, [] {
                        gRamConfig.MainTemp_K_I = 0.0125f;
                        gRamConfig.MainTemp_K_P = 12.5f;
                        gRamConfig.MainTemp_K_D = 150.0f;
                        hand_over(0, 4, 1);
                    }});
    s.at.push_back({6 * kSecond, [] {
                        report_value("first_done", gIsFirstTuningSave == 0 && gTuneBufferSaving == 0);
                        report_value("gate_after_first", gNvRamUseState);
                        hand_over(4, 2, 0);
                    }});
    s.at.push_back({8 * kSecond, [] { hand_over(0, 0, 1); }});
    s.at.push_back({10 * kSecond, [] {
                        report_value("errors_before_exchange", usbx_app_error_count);
                        report_value("gate_before_exchange", gNvRamUseState);
                    }});
    s.at.push_back({18 * kSecond, [] { hand_over(0, 2, 0); }});
    s.at_end = [] {
        report_value("errors", usbx_app_error_count);
        report_value("gate", gNvRamUseState);
        report_value("saving", gTuneBufferSaving);
        report_value("plugs", gPlugEventCount);
    };
    boot(std::move(s));
    const std::string& r = harness.report();
    EXPECT_EQ(1, reported(r, "first_done"));
    EXPECT_EQ(NV_RAM_NORMAL_USE, reported(r, "gate_after_first"));
    EXPECT_EQ(0, reported(r, "errors_before_exchange"));
    EXPECT_EQ(NV_RAM_NORMAL_USE, reported(r, "gate_before_exchange"));
    EXPECT_EQ(2, reported(r, "plugs"));
    EXPECT_EQ(1, reported(r, "errors")); // the open on drive B
    EXPECT_EQ(NV_RAM_NORMAL_USE, reported(r, "gate"));
    EXPECT_EQ(0, reported(r, "saving"));

    const std::vector<std::string> files = tuning_files(drive_a);
    ASSERT_EQ(2u, files.size());
    const std::string& first = files[0];
    ASSERT_EQ(28u, first.size()) << first; // "MainPid YYYY-MM-DD hh-mm.txt"
    EXPECT_EQ(first.substr(0, 24) + "-2.txt", files[1]);
    const std::string header =
        "TLQ tuning Main --- I =  0.0125  P = 12.5000, D = 150.0000 \r\n" + std::string(kColumns);
    std::string want = header;
    for (const S_PidTuneRecord& rec : kRecords) {
        want += row(rec);
    }
    EXPECT_EQ(want, file_text(drive_a, first));
    EXPECT_EQ(header, file_text(drive_a, files[1]));
    EXPECT_NE(std::string::npos,
              want.find("\r\n3, 100.250, 2147483647, 0, 0, 0,  12.345,   0.000, No, Yes\r\n"));
    EXPECT_NE(std::string::npos,
              want.find("\r\n4,  -5.500, -2147483648, 1, 2, 3, -100.000,   9.999, Yes, Yes\r\n"));
    EXPECT_TRUE(tuning_files(drive_b).empty());
}

// A mono 16-bit 44100 Hz clip file of `bytes` sample bytes.
std::string clip_file(std::uint32_t bytes) {
    std::string f(44 + bytes, '\x11');
    const std::uint32_t words[] = {0x46464952u, 36 + bytes, 0x45564157u, 0x20746D66u, 16,   0x00010001u,
                                   44100,       88200,      0x00100002u, 0x61746164u, bytes};
    std::memcpy(f.data(), words, sizeof(words));
    return f;
}

// A recording of four minutes while a clip load of two minutes (a slow drive) keeps the USB Thread
// from saving: the block that fills while the other one waits is dropped and counted, every other
// block reaches the file, and every row is the record the control thread made for that second.
TEST_F(UsbPidFile, ARecordingDuringALongJobLosesOnlyCountedBlocks) {
    const std::string drive = dir.file("slow.img");
    ASSERT_TRUE(sim::make_usb_drive_image(drive, 16, 16));
    ASSERT_TRUE(sim::usb_drive_put_bytes(drive, "/W00.WAV", clip_file(2u << 20)));
    sim::board().config().usb_plan = {{0, drive}};
    static std::map<std::uint32_t, S_PidTuneRecord> seen;
    seen.clear();
    FirmwareScenario s;
    s.run_for = 270 * kSecond;
    s.before_start = [] {
        sim::board().usb().drive().timing().read_ns_per_byte = 30000; // about 33 KB/s
    };
    s.at.push_back({5 * kSecond, [] { PidTuneRecordingStart(); }});
    s.at.push_back({20 * kSecond, [] { gIsLoadAudioFiles = 1; }});
    s.at.push_back({245 * kSecond, [] { PidTuneRecordingStop(); }});
    // Records no longer written: all but the last of the active buffer, and the other buffer.
    {
        tlq::test::repeat_every(s, 5 * kSecond + kSecond / 2, kSecond, [] {
            const S_PidTuneRecord* active = gIsActiveTuneBuffer == 1u ? gTuneRecBuf_1 : gTuneRecBuf_2;
            for (std::uint32_t i = 0; i + 1 < gTuneRecordIndex; ++i) {
                seen[active[i].Second] = active[i];
            }
            // The other buffer is not written until recording switches to it.
            const S_PidTuneRecord* other = gIsActiveTuneBuffer == 1u ? gTuneRecBuf_2 : gTuneRecBuf_1;
            for (std::uint32_t i = 0; i < PID_TUNE_RECORDS_PER_BUFFER; ++i) {
                if (other[i].Second != 0) {
                    seen[other[i].Second] = other[i];
                }
            }
        });
    }
    s.at.push_back({140 * kSecond, [] { report_value("load_running", gGenericProgressPercent < 1000); }});
    s.at_end = [] {
        report_value("load", gGenericProgressPercent);
        report_value("seconds", gRecordTuneSeconds);
        report_value("dropped", gTuneBuffersDropped);
        report_value("errors", usbx_app_error_count);
        report_value("saving", gTuneBufferSaving);
        std::string seen_rows;
        for (const auto& [second, record] : seen) {
            seen_rows += row(record);
        }
        sim::boot_report("seen_rows_begin\n" + seen_rows + "seen_rows_end\n");
    };
    boot(std::move(s));
    const std::string& r = harness.report();
    EXPECT_EQ(1, reported(r, "load_running"));
    EXPECT_EQ(GENERIC_PROGRESS_SUCCESS, reported(r, "load"));
    EXPECT_EQ(0, reported(r, "errors"));
    EXPECT_EQ(0, reported(r, "saving"));
    const long long seconds = reported(r, "seconds");
    const long long dropped = reported(r, "dropped");
    EXPECT_GE(seconds, 239);
    EXPECT_GE(dropped, 1);
    std::map<std::uint32_t, std::string> recorded;
    {
        const std::size_t b = r.find("seen_rows_begin\n") + 16;
        std::istringstream in(r.substr(b, r.find("seen_rows_end") - b));
        std::string line;
        while (std::getline(in, line)) {
            recorded[static_cast<std::uint32_t>(std::stoul(line))] = line + "\n";
        }
    }
    const std::vector<std::string> files = tuning_files(drive);
    ASSERT_EQ(1u, files.size());
    std::istringstream text(file_text(drive, files[0]));
    std::string line;
    std::getline(text, line);
    std::getline(text, line);
    EXPECT_EQ(std::string(kColumns), line + "\n");
    long long rows = 0;
    long long matching = 0;
    long long previous = 0;
    std::vector<long long> gaps;
    while (std::getline(text, line)) {
        ++rows;
        const long long second = std::stoll(line);
        if (second != previous + 1) {
            gaps.push_back(second - previous - 1);
        }
        previous = second;
        const auto it = recorded.find(static_cast<std::uint32_t>(second));
        const bool same = it != recorded.end() && it->second == line + "\n";
        matching += same ? 1 : 0;
        if (!same) {
            ADD_FAILURE() << "row " << line << " recorded " << (it != recorded.end() ? it->second : "none");
        }
    }
    if (previous != seconds) {
        gaps.push_back(seconds - previous); // the recording's last block
    }
    EXPECT_EQ(rows, matching);
    EXPECT_EQ(dropped, static_cast<long long>(gaps.size()));
    for (std::size_t i = 0; i < gaps.size(); ++i) {
        if (i + 1 < gaps.size() || previous == seconds) {
            EXPECT_EQ(60, gaps[i]) << "gap " << i;
        }
    }
    long long missing = 0;
    for (long long g : gaps) {
        missing += g;
    }
    EXPECT_EQ(seconds, rows + missing);
}

} // namespace
