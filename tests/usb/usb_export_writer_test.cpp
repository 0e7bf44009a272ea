// The CSV export writer on the whole running firmware with a simulated drive: the store path's
// file read back from the drive image with mtools equal to what was staged, its phases, a 90-day
// export, a drive that fills up, a count that does not match, and the plain path over an older,
// longer file of the same name.
#include <cstring>
#include <string>
#include <vector>

#include "tests/usb/usb_image_job_fixture.h"
#include "usb/UsbDriveSession.h"
#include "usb/UsbExportWriter.h"
#include "usb/UsbSequentialBuffer.h"
#include "usb/UsbService.h"

namespace {

using sim::kSecond;
using tlq::test::FirmwareScenario;
using tlq::test::report_value;
using tlq::test::reported;

constexpr uint32_t kFirst = 301580220; // 2026-07-23 12:17:00
const char kName[] = "TLQ14-2_01234567_2026-07-23-2026-07-24.csv";

std::vector<S_LogRecord> g_records;
S_UsbExportJob g_job;
std::string g_phases;

S_LogRecord record(uint32_t seconds2017, float actual, uint32_t flags) {
    S_LogRecord r;
    AppLogRecordFill(&r, STRT, seconds2017, 37.0f, actual, flags, 0);
    return r;
}

class UsbExportWriterTest : public tlq::test::UsbImageJobTest {
  protected:
    void SetUp() override {
        UsbImageJobTest::SetUp();
        g_records.clear();
        g_phases.clear();
        std::memset(&g_job, 0, sizeof(g_job));
        g_job.StorePath = true;
        g_job.FileName = kName;
        g_job.StartUtc = 1784808993;
        g_job.EndUtc = 1784851200;
        g_job.Model = "TLQ14-2";
        g_job.SerialNumber = 1234567;
        g_job.Summary.EnteredStartTimestamp = kFirst - 27;
        g_job.Summary.RequestedStartTimestamp = kFirst - 27;
        g_job.Summary.RequestedEndTimestamp = kFirst + 90u * 86400u;
        g_job.Summary.SnapshotFirstSequence = 1;
        g_job.Summary.SnapshotEndSequence = 300001;
        g_job.ReportPhase = [](uint32_t phase, uint32_t status) {
            g_phases += std::to_string(phase) + ":" + std::to_string(status) + " ";
        };
    }

    void stage(uint32_t count) {
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t flags =
                i % 97 == 5 ? LOG_SYSTEM_EVENT_DOOR_OPEN : (i % 251 == 7 ? LOG_SYSTEM_POWER_TURNED_ON : 0);
            g_records.push_back(record(kFirst + 60u * i, 20.0f + static_cast<float>(i % 400) * 0.05f, flags));
        }
        g_job.Records = g_records.data();
        g_job.RecordCount = count;
        g_job.Summary.RecordsSelected = count;
        g_job.Summary.HealthyRecords = count;
        g_job.Summary.ActualFirstTimestamp = kFirst;
        g_job.Summary.ActualLastTimestamp = kFirst + 60u * (count - 1u);
        g_job.Summary.ActualFirstSequence = 100;
        g_job.Summary.ActualLastSequence = 99u + count;
    }

    // The file the job should write, from the export's texts.
    static std::string expected_file(uint32_t first_row, uint32_t rows) {
        char text[USB_EXPORT_ROW_TEXT_BYTES];
        std::string out(text, usbExportBanner(g_job.Model, g_job.SerialNumber, text, sizeof(text)));
        out += std::string(text, usbExportRangeLines(g_job.StartUtc, g_job.EndUtc, text, sizeof(text)));
        if (g_job.StorePath) {
            out += std::string(text, usbExportStorageBlock(&g_job.Summary, text, sizeof(text)));
        }
        out += USB_EXPORT_COLUMN_LINE;
        for (uint32_t i = 0; i < rows; ++i) {
            out += std::string(text, usbExportRow(i + 1, &g_records[first_row + i], text, sizeof(text)));
        }
        if (g_job.StorePath) {
            out += std::string(text, usbExportCompletionMarker(rows, text, sizeof(text)));
        }
        return out;
    }

    // Runs the job on a thread of the USB Thread's priority once the drive's session is active.
    std::string run_job() {
        FirmwareScenario s;
        s.run_for = 120 * kSecond;
        s.extra_thread = [] {
            while (gUsbApplicationSessionDiagnostic.State != USB_APPLICATION_SESSION_ACTIVE) {
                tx_thread_sleep(10);
            }
            tx_thread_sleep(200);
            gGenericProgressPercent = 95;
            const uint32_t errors_before = usbx_app_error_count;
            const ULONG start = tx_time_get();
            S_UsbExportWriteMetrics m;
            const UINT status = usbWriteExportJob(&g_job, &m);
            report_value("ticks", static_cast<long long>(tx_time_get() - start));
            report_value("status", status);
            report_value("progress", gGenericProgressPercent);
            report_value("bytes", m.FileBytesRequested);
            report_value("write_calls", m.FileWriteCalls);
            report_value("max_write", m.MaxFileWriteBytes);
            report_value("flushes", m.BufferedFlushes);
            report_value("capacity", m.BufferCapacity);
            report_value("errors", usbx_app_error_count - errors_before);
            sim::boot_report("phases=" + g_phases + "\n");
        };
        EXPECT_EQ(sim::BootEnd::Deadline, boot(std::move(s)).end);
        return harness.report();
    }
};

const char kAllPhases[] =
    "0:0 1:0 1:0 2:0 2:0 3:0 3:0 4:0 5:0 5:0 6:0 6:0 7:0 7:0 8:0 8:0 9:0 9:0 10:0 10:0 ";

// A small export replaces a destination of that name and the temporary file of an earlier failed
// export; every phase is reported before and after.
TEST_F(UsbExportWriterTest, StorePathPublishesWhatWasStaged) {
    ASSERT_TRUE(sim::usb_drive_put_bytes(drive, std::string("/") + kName, std::string(300000, 'o')));
    ASSERT_TRUE(sim::usb_drive_put_bytes(drive, "/JRWE.TMP", "an earlier export"));
    stage(3);
    const std::string r = run_job();
    EXPECT_EQ(0, reported(r, "status"));
    EXPECT_EQ(GENERIC_PROGRESS_SUCCESS, reported(r, "progress"));
    EXPECT_NE(std::string::npos, r.find(std::string("phases=") + kAllPhases));
    const std::string file = drive_file(kName);
    EXPECT_EQ(expected_file(0, 3), file);
    EXPECT_EQ(static_cast<long long>(file.size()), reported(r, "bytes"));
    EXPECT_EQ(USB_SEQUENTIAL_BUFFER_BYTES, reported(r, "capacity"));
    EXPECT_EQ("", drive_file("JRWE.TMP"));
}

// 90 days of minute records: the file read back equals the staged records row for row, written in
// 32 KiB pieces.
TEST_F(UsbExportWriterTest, NinetyDayExport) {
    stage(90 * 24 * 60);
    const std::string r = run_job();
    EXPECT_EQ(GENERIC_PROGRESS_SUCCESS, reported(r, "progress"));
    const std::string file = drive_file(kName);
    const std::string expected = expected_file(0, 129600);
    ASSERT_EQ(expected.size(), file.size());
    EXPECT_TRUE(expected == file);
    EXPECT_EQ(static_cast<long long>(file.size()), reported(r, "bytes"));
    EXPECT_EQ(JRW_USB_FILE_WRITE_CHUNK_BYTES, reported(r, "max_write"));
    EXPECT_LE(reported(r, "write_calls"),
              static_cast<long long>(file.size() / JRW_USB_FILE_WRITE_CHUNK_BYTES) + reported(r, "flushes"));
    std::printf("90-day export: %zu bytes, %lld file writes, %lld ticks\n", file.size(),
                reported(r, "write_calls"), reported(r, "ticks"));
}

// The drive fills up during the rows: 902, and no file of the final name.
TEST_F(UsbExportWriterTest, DriveFullFailsWithoutAFinalFile) {
    ASSERT_TRUE(sim::usb_drive_fill(drive));
    stage(20000);
    const std::string r = run_job();
    EXPECT_EQ(GENERIC_PROGRESS_FAILED_OTHER, reported(r, "progress"));
    EXPECT_NE(0, reported(r, "status"));
    EXPECT_EQ(1, reported(r, "errors"));
    EXPECT_EQ("", drive_file(kName));
    EXPECT_EQ(std::string::npos, r.find(" 7:0 "));
}

// Rows written that differ from the records selected: status 8 and 900, no marker, nothing
// published, and not counted as a drive error.
TEST_F(UsbExportWriterTest, CountMismatchIsNotPublished) {
    stage(3);
    g_job.Summary.RecordsSelected = 4;
    const std::string r = run_job();
    EXPECT_EQ(USB_EXPORT_VERIFY_MISMATCH, reported(r, "status"));
    EXPECT_EQ(GENERIC_PROGRESS_FAILED_STORAGE, reported(r, "progress"));
    EXPECT_EQ(0, reported(r, "errors"));
    EXPECT_EQ("", drive_file(kName));
    const std::string temporary = drive_file("JRWE.TMP");
    EXPECT_EQ(std::string::npos, temporary.find("Export completion"));
}

// The plain path writes the records of the range straight to the destination; an older, longer
// file of that name is replaced whole (no stale tail).
TEST_F(UsbExportWriterTest, PlainPathReplacesAnOlderLongerFile) {
    ASSERT_TRUE(sim::usb_drive_put_bytes(drive, std::string("/") + kName, std::string(100000, 'x')));
    stage(10);
    g_job.StorePath = false;
    g_job.StartJrw = kFirst + 120; // rows 3 to 6
    g_job.EndJrw = kFirst + 300;
    const std::string r = run_job();
    EXPECT_EQ(GENERIC_PROGRESS_SUCCESS, reported(r, "progress"));
    EXPECT_EQ(expected_file(2, 4), drive_file(kName));
}

} // namespace
