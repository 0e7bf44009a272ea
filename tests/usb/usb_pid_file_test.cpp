// The PID tuning file on the whole running firmware: the text of the file byte for byte, a new
// recording never writing into an older file of the same name, a save after the drive was
// exchanged, a cancel while a buffer waits for a drive, and recordings of a few minutes while a
// long job keeps the USB Thread busy: the records reach the file in order (an export lets the
// tuning saves in between), and the rows are the records the control thread made.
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
#include "sdcard/SdCardExport.h"
#include "usb/UsbExportWriter.h"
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

// What a test host sees of a recording while it runs: every record the control thread made, read
// from the buffers while they still hold it (all but the newest of the buffer being filled, and
// whatever the other buffer holds), and at the end the recording's seconds and the samples that
// found no buffer.
void watch_recording(FirmwareScenario& s, sim::Nanos from) {
    static std::map<std::uint32_t, S_PidTuneRecord> seen;
    seen.clear();
    tlq::test::repeat_every(s, from, kSecond, [] {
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
    s.at_end = [] {
        report_value("seconds", gRecordTuneSeconds);
        report_value("dropped", gTuneRecordsDropped);
        report_value("errors", usbx_app_error_count);
        report_value("saving", gTuneBufferSaving);
        report_value("load", gGenericProgressPercent);
        std::string seen_rows;
        for (const auto& [second, record] : seen) {
            seen_rows += row(record);
        }
        sim::boot_report("seen_rows_begin\n" + seen_rows + "seen_rows_end\n");
    };
}

// The rows the test host saw, by second.
std::map<std::uint32_t, std::string> seen_rows(const std::string& report) {
    std::map<std::uint32_t, std::string> recorded;
    const std::size_t b = report.find("seen_rows_begin\n") + 16;
    std::istringstream in(report.substr(b, report.find("seen_rows_end") - b));
    std::string line;
    while (std::getline(in, line)) {
        recorded[static_cast<std::uint32_t>(std::stoul(line))] = line + "\n";
    }
    return recorded;
}

// The rows of a tuning file as a host reads them: the header's column line, then every row must
// be the record the control thread made for its second. Returns the seconds of the rows in the
// file's order.
std::vector<long long> file_seconds(const std::string& text,
                                    const std::map<std::uint32_t, std::string>& recorded) {
    std::vector<long long> seconds;
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(0u, line.find("TLQ tuning Main --- I = ")) << line;
    std::getline(in, line);
    EXPECT_EQ(std::string(kColumns), line + "\n");
    while (std::getline(in, line)) {
        const long long second = std::stoll(line);
        seconds.push_back(second);
        const auto it = recorded.find(static_cast<std::uint32_t>(second));
        if (it == recorded.end() || it->second != line + "\n") {
            ADD_FAILURE() << "row " << line << " recorded " << (it != recorded.end() ? it->second : "none");
        }
    }
    return seconds;
}

// 1, 2, ..., n.
std::vector<long long> one_to(long long n) {
    std::vector<long long> all;
    for (long long i = 1; i <= n; ++i) {
        all.push_back(i);
    }
    return all;
}

// A recording of four minutes while a clip load of two minutes (a slow drive) keeps the USB Thread
// from saving: the buffer that fills while the other one waits is kept and written once the load
// has ended; only samples that find both buffers taken are lost, and they are counted. Every row is
// the record the control thread made for that second, in order.
TEST_F(UsbPidFile, ARecordingDuringALongJobLosesOnlyCountedSamples) {
    const std::string drive = dir.file("slow.img");
    ASSERT_TRUE(sim::make_usb_drive_image(drive, 16, 16));
    ASSERT_TRUE(sim::usb_drive_put_bytes(drive, "/W00.WAV", clip_file(2u << 20)));
    sim::board().config().usb_plan = {{0, drive}};
    FirmwareScenario s;
    s.run_for = 270 * kSecond;
    s.before_start = [] {
        sim::board().usb().drive().timing().read_ns_per_byte = 30000; // about 33 KB/s
    };
    s.at.push_back({5 * kSecond, [] { PidTuneRecordingStart(); }});
    s.at.push_back({20 * kSecond, [] { gIsLoadAudioFiles = 1; }});
    s.at.push_back({140 * kSecond, [] { report_value("load_running", gGenericProgressPercent < 1000); }});
    s.at.push_back({245 * kSecond, [] { PidTuneRecordingStop(); }});
    watch_recording(s, 5 * kSecond + kSecond / 2);
    boot(std::move(s));
    const std::string& r = harness.report();
    EXPECT_EQ(1, reported(r, "load_running"));
    EXPECT_EQ(GENERIC_PROGRESS_SUCCESS, reported(r, "load"));
    EXPECT_EQ(0, reported(r, "errors"));
    EXPECT_EQ(0, reported(r, "saving"));
    const long long seconds = reported(r, "seconds");
    const long long dropped = reported(r, "dropped");
    EXPECT_GE(seconds, 239);
    // Both buffers were taken for a while, but for less than a buffer's minute.
    EXPECT_GT(dropped, 0);
    EXPECT_LT(dropped, 60);
    const std::vector<std::string> files = tuning_files(drive);
    ASSERT_EQ(1u, files.size());
    const std::vector<long long> in_file = file_seconds(file_text(drive, files[0]), seen_rows(r));
    // In order, each second once, and every second missing is a counted sample.
    for (std::size_t i = 1; i < in_file.size(); ++i) {
        EXPECT_LT(in_file[i - 1], in_file[i]) << "row " << i;
    }
    EXPECT_EQ(seconds, static_cast<long long>(in_file.size()) + dropped);
    EXPECT_EQ(seconds, in_file.empty() ? 0 : in_file.back());
}

// A recording cancelled while its first full buffer still waits for the USB Thread (no drive yet):
// the records since go to the file as well, after that buffer, once a drive comes. The file is named
// after the recording's start (00:00:13 on a clock started at 2026-07-01 00:00:00), not after its
// first save a minute and a half later.
TEST_F(UsbPidFile, ACancelWhileABufferWaitsKeepsEveryRecordInAFileNamedAtTheStart) {
    const std::string drive = dir.file("late.img");
    ASSERT_TRUE(sim::make_usb_drive_image(drive, 16, 16));
    sim::board().config().usb_plan = {{100 * kSecond, drive}};
    FirmwareScenario s;
    s.run_for = 130 * kSecond;
    s.at.push_back({13 * kSecond, [] { PidTuneRecordingStart(); }});
    s.at.push_back({82 * kSecond, [] {
                        report_value("waiting", gIsWritePidTuningFile);
                        PidTuneRecordingStop();
                    }});
    watch_recording(s, 13 * kSecond + kSecond / 2);
    boot(std::move(s));
    const std::string& r = harness.report();
    EXPECT_EQ(1, reported(r, "waiting")) << "the first buffer waits for a drive at the cancel";
    EXPECT_EQ(0, reported(r, "errors"));
    EXPECT_EQ(0, reported(r, "saving"));
    EXPECT_EQ(0, reported(r, "dropped"));
    const long long seconds = reported(r, "seconds");
    EXPECT_GE(seconds, 66);
    EXPECT_LE(seconds, 70);
    const std::vector<std::string> files = tuning_files(drive);
    ASSERT_EQ(1u, files.size());
    EXPECT_EQ("MainPid 2026-07-01 00-00.txt", files[0]);
    EXPECT_EQ(one_to(seconds), file_seconds(file_text(drive, files[0]), seen_rows(r)));
}

// The CSV rows of a plain export of `count` records, one a minute.
void stage_plain_export(std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
        S_LogRecord& rec = gExportDataSdram[i];
        std::memset(&rec, 0, sizeof(rec));
        rec.Start = STRT;
        rec.JrwTimeStamp = 299635200u + 60u * i;
        rec.TargetTemp = 37.0f;
        rec.ActualTemp = 36.9f + 0.001f * static_cast<float>(i % 200);
        rec.End = ENDR;
    }
    gNumLogRecordsInSdram = count;
    std::snprintf(gExportToUsbFileName, sizeof(gExportToUsbFileName), "%s", "TUNEXP.CSV");
    gStartTimeJrwSeconds = 0;
    gEndTimeJrwSeconds = 0xFFFFFFFFu;
    gIsNewSaveLogRecordsFromSdToUsb = 1;
}

// A recording of four minutes while an export of three minutes (a slow drive) runs: the tuning
// file is complete, every record in order without a gap, and the export file is whole too.
TEST_F(UsbPidFile, ARecordingDuringALongExportIsComplete) {
    const std::string drive = dir.file("export.img");
    ASSERT_TRUE(sim::make_usb_drive_image(drive, 16, 16));
    sim::board().config().usb_plan = {{0, drive}};
    constexpr std::uint32_t kExportRecords = 16000;
    FirmwareScenario s;
    s.run_for = 280 * kSecond;
    s.before_start = [] {
        sim::board().usb().drive().timing().write_ns_per_byte = 250000; // about 4 KB/s
    };
    s.at.push_back({5 * kSecond, [] { PidTuneRecordingStart(); }});
    s.at.push_back({20 * kSecond, [] { stage_plain_export(kExportRecords); }});
    s.at.push_back({150 * kSecond, [] { report_value("export_running", gIsNewSaveLogRecordsFromSdToUsb); }});
    s.at.push_back({245 * kSecond, [] { PidTuneRecordingStop(); }});
    watch_recording(s, 5 * kSecond + kSecond / 2);
    boot(std::move(s));
    const std::string& r = harness.report();
    EXPECT_EQ(1, reported(r, "export_running")) << "the export runs for most of the recording";
    EXPECT_EQ(GENERIC_PROGRESS_SUCCESS, reported(r, "load")) << "the export ended well";
    EXPECT_EQ(0, reported(r, "errors"));
    EXPECT_EQ(0, reported(r, "saving"));
    EXPECT_EQ(0, reported(r, "dropped"));
    const long long seconds = reported(r, "seconds");
    EXPECT_GE(seconds, 239);
    const std::vector<std::string> files = tuning_files(drive);
    ASSERT_EQ(1u, files.size());
    EXPECT_EQ(one_to(seconds), file_seconds(file_text(drive, files[0]), seen_rows(r)));
    const std::string csv = file_text(drive, "TUNEXP.CSV");
    EXPECT_NE(std::string::npos, csv.find("\r\n" + std::to_string(kExportRecords) + ","));
}

} // namespace
