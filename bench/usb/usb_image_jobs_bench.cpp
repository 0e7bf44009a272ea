// The USB jobs that write large files, on the whole running firmware with a simulated FAT32 drive:
// the running-image backup (8 MiB and 256 bytes, in 1 KiB writes) and a 90-day CSV export
// (129,600 rows, store path). Host time per job, the job's virtual time, and the drive's sector
// writes against the minimum the FAT format allows (every data sector once, the FAT sectors the
// new chain fills once in each FAT copy).
// Counters: virtual_s, drive_writes, minimum_writes, overhead (writes beyond the minimum),
// file_write_calls, file_bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "sim/media/usb_drive_image.h"
#include "tests/support/firmware_scenario.h"
#include "tests/support/temp_dir.h"
#include "usb/ImageBackup.h"
#include "usb/UsbDriveSession.h"
#include "usb/UsbExportWriter.h"
#include "usb/ImxUsbMetrics.h"
#include "usb/UsbService.h"

namespace {

using tlq::test::reported;

// Copies `bytes` raw bytes at `offset` into a zeroed 32-bit value (so one byte reads as 0 to 255);
// offsets 13 and 16 are the FAT boot sector's sectors per cluster and FAT copy count. A failed
// open or read leaves 0.
std::uint32_t boot_sector_byte(const std::string& image, std::size_t offset, std::size_t bytes) {
    std::ifstream in(image, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    std::uint32_t value = 0;
    in.read(reinterpret_cast<char*>(&value), static_cast<std::streamsize>(bytes));
    return value;
}

// Paired with "writes_after" reported in run's wrapped at_end; the difference is the job's sector
// writes.
void report_writes_before() {
    tlq::test::report_value("writes_before",
                            static_cast<long long>(sim::board().usb().drive().counters().sectors_written));
}

// Figures parsed from the harness report of a boot; each iteration overwrites them, so the last
// boot's are returned.
struct Figures {
    long long ticks = 0, writes = 0, calls = 0, bytes = 0, progress = 0;
};

// Boots the firmware with the drive and `scenario` (whose job reports the drive's sector writes
// before it, and ticks, calls, bytes and progress).
Figures run(benchmark::State& state, const std::string& drive, tlq::test::FirmwareScenario scenario) {
    sim::BootHarness harness{64 * 1024};
    Figures f;
    for (auto _ : state) {
        // Set on each boot and cleared after the loop so no later benchmark boots with this drive.
        sim::board().config().usb_plan = {{0, drive}};
        tlq::test::FirmwareScenario s = scenario;
        // The scenario's own at_end is copied into the new lambda because s is moved into the
        // boot; writes_after is reported before the job's figures.
        const auto report = s.at_end;
        s.at_end = [report] {
            tlq::test::report_value(
                "writes_after",
                static_cast<long long>(sim::board().usb().drive().counters().sectors_written));
            report();
        };
        tlq::test::boot_firmware(harness, sim::ResetKind::PowerOn, std::move(s));
        const std::string r = harness.report();
        f.ticks = reported(r, "ticks");
        f.writes = reported(r, "writes_after") - reported(r, "writes_before");
        f.calls = reported(r, "calls");
        f.bytes = reported(r, "bytes");
        f.progress = reported(r, "progress");
    }
    sim::board().config().usb_plan.clear();
    return f;
}

// Example, with 8 sectors per cluster and two FATs: 8,388,864 bytes give 2,049 clusters, 16,385
// data sectors and 17 FAT sectors per copy (8,196 bytes), so minimum = 16,385 + 34 = 16,419.
void report_figures(benchmark::State& state, const std::string& drive, const Figures& f) {
    if (f.progress != GENERIC_PROGRESS_SUCCESS) {
        state.SkipWithError("the job failed");
        return;
    }
    const std::uint64_t cluster_bytes = 512u * boot_sector_byte(drive, 13, 1);
    const std::uint64_t fats = boot_sector_byte(drive, 16, 1);
    const std::uint64_t bytes = static_cast<std::uint64_t>(f.bytes);
    const std::uint64_t clusters = (bytes + cluster_bytes - 1) / cluster_bytes;
    const std::uint64_t minimum = (bytes + 511) / 512 + (clusters * 4 + 511) / 512 * fats;
    // Divides ticks by 100 to give virtual seconds.
    state.counters["virtual_s"] = static_cast<double>(f.ticks) / 100.0;
    state.counters["drive_writes"] = static_cast<double>(f.writes);
    state.counters["minimum_writes"] = static_cast<double>(minimum);
    state.counters["overhead"] = static_cast<double>(f.writes) - static_cast<double>(minimum);
    state.counters["file_write_calls"] = static_cast<double>(f.calls);
    state.counters["file_bytes"] = static_cast<double>(bytes);
}

// Points the firmware's data directory into the temp dir and returns the new image's path, or an
// empty string if it cannot be made.
std::string new_drive(const tlq::test::TempDir& dir) {
    sim::board().config().data_dir = dir.file("unit");
    const std::string drive = dir.file("drive.img");
    return sim::make_usb_drive_image(drive, 64, 32) ? drive : std::string();
}

// At 5 virtual seconds records the write counter, then sets the flag that starts the backup; the
// metrics are read at the end of the 60-second run.
void Backup(benchmark::State& state) {
    tlq::test::TempDir dir;
    const std::string drive = new_drive(dir);
    tlq::test::FirmwareScenario s;
    s.run_for = 60 * sim::kSecond;
    s.at.push_back({5 * sim::kSecond, [] {
                        report_writes_before();
                        gIsSaveCodeImage = 1;
                    }});
    s.at_end = [] {
        tlq::test::report_value("ticks", gImxUsbMetrics.TotalTicks);
        tlq::test::report_value("calls", gImxUsbMetrics.FileWriteCalls);
        tlq::test::report_value("bytes", gImxUsbMetrics.FileBytesRequested);
        tlq::test::report_value("progress", gGenericProgressPercent);
    };
    report_figures(state, drive, run(state, drive, std::move(s)));
}

// Globals so the capture-less extra_thread lambda can reach the records and job.
std::vector<S_LogRecord> g_records;
S_UsbExportJob g_job;

void Export90Days(benchmark::State& state) {
    tlq::test::TempDir dir;
    const std::string drive = new_drive(dir);
    const std::uint32_t first = 301580220;
    // 129,600 one-minute records; sensor values cycle from 36.00 to 37.95 in 0.05 steps over 40
    // records, and a door-open event is set on i = 5, 102, 199 and so on.
    g_records.resize(90 * 24 * 60);
    for (std::uint32_t i = 0; i < g_records.size(); ++i) {
        AppLogRecordFill(&g_records[i], STRT, first + 60 * i, 37.0f,
                         36.0f + static_cast<float>(i % 40) * 0.05f,
                         i % 97 == 5 ? LOG_SYSTEM_EVENT_DOOR_OPEN : 0, 0);
    }
    g_job = S_UsbExportJob{};
    g_job.StorePath = true;
    g_job.FileName = "TLQ14-2_01234567_90 days.csv";
    g_job.Records = g_records.data();
    g_job.RecordCount = static_cast<std::uint32_t>(g_records.size());
    g_job.StartUtc = first + 1483228800LL;
    // The window is 90 days, 7,776,000 seconds, after the start.
    g_job.EndUtc = g_job.StartUtc + 90LL * 86400;
    g_job.Model = "TLQ14-2";
    g_job.SerialNumber = 1234567;
    g_job.Summary.RecordsSelected = g_job.RecordCount;
    g_job.Summary.SnapshotEndSequence = g_job.RecordCount + 1u;
    tlq::test::FirmwareScenario s;
    s.run_for = 120 * sim::kSecond;
    s.extra_thread = [] {
        // Polls every 10 ticks until the USB session is active, waits 200 ticks more, then records
        // the write counter so ticks and writes cover only the export call.
        while (gUsbApplicationSessionDiagnostic.State != USB_APPLICATION_SESSION_ACTIVE) {
            tx_thread_sleep(10);
        }
        tx_thread_sleep(200);
        report_writes_before();
        const ULONG start = tx_time_get();
        S_UsbExportWriteMetrics m;
        (void)usbWriteExportJob(&g_job, &m);
        tlq::test::report_value("ticks", static_cast<long long>(tx_time_get() - start));
        tlq::test::report_value("calls", m.FileWriteCalls);
        tlq::test::report_value("bytes", m.FileBytesRequested);
        tlq::test::report_value("progress", gGenericProgressPercent);
    };
    // Left empty because the extra thread reports every figure itself; run still adds
    // writes_after.
    s.at_end = [] {};
    report_figures(state, drive, run(state, drive, std::move(s)));
}

// One boot per job, reported in seconds.
BENCHMARK(Backup)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(Export90Days)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
