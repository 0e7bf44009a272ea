// The running-image backup (8 MiB and 256 bytes, in 1 KiB writes) on the whole running firmware
// with a simulated FAT32 drive: host time per backup, the job's virtual time, and the drive's
// sector writes against the minimum the FAT format allows (every data sector once, the FAT
// sectors the new chain fills once in each FAT copy).
// Counters: virtual_s, drive_writes, minimum_writes, overhead (writes beyond the minimum),
// file_write_calls.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "sim/media/usb_drive_image.h"
#include "tests/support/firmware_scenario.h"
#include "tests/support/temp_dir.h"
#include "usb/ImageBackup.h"
#include "usb/ImxUsbMetrics.h"
#include "usb/UsbService.h"

namespace {

using tlq::test::reported;

std::uint32_t boot_sector_byte(const std::string& image, std::size_t offset, std::size_t bytes) {
    std::ifstream in(image, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    std::uint32_t value = 0;
    in.read(reinterpret_cast<char*>(&value), static_cast<std::streamsize>(bytes));
    return value;
}

void Backup(benchmark::State& state) {
    tlq::test::TempDir dir;
    sim::board().config().data_dir = dir.file("unit");
    const std::string drive = dir.file("drive.img");
    if (!sim::make_usb_drive_image(drive, 64, 32)) {
        state.SkipWithError("no drive image");
        return;
    }
    const std::uint32_t cluster_bytes = 512u * boot_sector_byte(drive, 13, 1);
    const std::uint32_t fats = boot_sector_byte(drive, 16, 1);
    sim::BootHarness harness{64 * 1024};
    long long ticks = 0, writes = 0, calls = 0, progress = 0;
    for (auto _ : state) {
        sim::board().config().usb_plan = {{0, drive}};
        tlq::test::FirmwareScenario s;
        s.run_for = 60 * sim::kSecond;
        s.at.push_back({5 * sim::kSecond, [] {
                            gIsSaveCodeImage = 1;
                            tlq::test::report_value(
                                "writes_before", static_cast<long long>(
                                                     sim::board().usb().drive().counters().sectors_written));
                        }});
        s.at_end = [] {
            tlq::test::report_value(
                "writes_after",
                static_cast<long long>(sim::board().usb().drive().counters().sectors_written));
            tlq::test::report_value("ticks", gImxUsbMetrics.TotalTicks);
            tlq::test::report_value("calls", gImxUsbMetrics.FileWriteCalls);
            tlq::test::report_value("progress", gGenericProgressPercent);
        };
        tlq::test::boot_firmware(harness, sim::ResetKind::PowerOn, std::move(s));
        const std::string r = harness.report();
        ticks = reported(r, "ticks");
        writes = reported(r, "writes_after") - reported(r, "writes_before");
        calls = reported(r, "calls");
        progress = reported(r, "progress");
    }
    sim::board().config().usb_plan.clear();
    if (progress != GENERIC_PROGRESS_SUCCESS) {
        state.SkipWithError("backup failed");
        return;
    }
    const std::uint64_t clusters = (USB_IMAGE_FILE_BYTES + cluster_bytes - 1) / cluster_bytes;
    const std::uint64_t minimum = (USB_IMAGE_FILE_BYTES + 511) / 512 + (clusters * 4 + 511) / 512 * fats;
    state.counters["virtual_s"] = static_cast<double>(ticks) / 100.0;
    state.counters["drive_writes"] = static_cast<double>(writes);
    state.counters["minimum_writes"] = static_cast<double>(minimum);
    state.counters["overhead"] = static_cast<double>(writes) - static_cast<double>(minimum);
    state.counters["file_write_calls"] = static_cast<double>(calls);
}

BENCHMARK(Backup)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
