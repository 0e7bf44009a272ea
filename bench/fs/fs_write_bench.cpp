// Sector writes of a long sequential file write, per MiB written, against the minimum the FAT
// format allows: every data sector once, and every FAT sector the new chain fills once in each
// FAT copy. 8 MiB are written in 1 KiB and in 32 KiB calls to a new file on a FAT16 volume of
// 128 MiB (2 KiB clusters) and a FAT32 volume of 1 GiB (4 KiB clusters) in memory (formatted
// here; a run stops with an error when the layer makes another type of the geometry), with a
// 16-sector cache; the file is closed at the end.
// Counters: writes_per_MiB, minimum_per_MiB, overhead (writes beyond the minimum, per file),
// and the writes by kind.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fx_api.h"
#include "platform/fs/host/fx_host.h"
#include "platform/fs/host/fx_ram_media.h"

namespace {

constexpr std::size_t kFileBytes = 8u << 20;

struct Volume {
    tlq::host::FxRamMedia ram;
    FX_MEDIA media{};
    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(16 * 512);

    Volume(ULONG sectors, UINT cluster_sectors) : ram(tlq::host::FxRamMedia::sparse(sectors)) {
        FX_MEDIA target{};
        fx_media_format(&target, tlq::host::fx_ram_media_driver, &ram, memory.data(),
                        static_cast<UINT>(memory.size()), "BENCH", 2, 512, 0, sectors, 512, cluster_sectors,
                        1, 1);
        tlq::host::fx_media_record_end(&target);
        fx_media_open(&media, "bench", tlq::host::fx_ram_media_driver, &ram, memory.data(),
                      static_cast<ULONG>(memory.size()));
    }
    ~Volume() {
        fx_media_close(&media);
        tlq::host::fx_media_record_end(&media);
    }
};

void sequential_write(benchmark::State& state, UINT fat, ULONG sectors, UINT cluster_sectors) {
    const std::size_t piece = static_cast<std::size_t>(state.range(0));
    Volume v(sectors, cluster_sectors);
    if (v.media.fx_media_fat_type != fat) {
        state.SkipWithError("the geometry gives another FAT type");
        return;
    }
    const std::string data(piece, 'd');
    std::uint64_t writes = 0, data_writes = 0, fat_writes = 0, dir_writes = 0, other_writes = 0, files = 0;
    for (auto _ : state) {
        const ULONG before_data = v.media.fx_media_data_sectors_written;
        const ULONG before_fat = v.media.fx_media_fat_sectors_written;
        const ULONG before_dir = v.media.fx_media_directory_sectors_written;
        const ULONG before_other = v.media.fx_media_boot_sectors_written;
        const std::uint64_t before = v.ram.sector_writes;
        fx_file_create(&v.media, "\\sequential.bin");
        FX_FILE file{};
        fx_file_open(&v.media, &file, "\\sequential.bin", FX_OPEN_FOR_WRITE);
        for (std::size_t at = 0; at < kFileBytes; at += piece) {
            fx_file_write(&file, data.data(), static_cast<ULONG>(piece));
        }
        fx_file_close(&file);
        writes += v.ram.sector_writes - before;
        data_writes += v.media.fx_media_data_sectors_written - before_data;
        fat_writes += v.media.fx_media_fat_sectors_written - before_fat;
        dir_writes += v.media.fx_media_directory_sectors_written - before_dir;
        other_writes += v.media.fx_media_boot_sectors_written - before_other;
        ++files;
        state.PauseTiming();
        fx_file_delete(&v.media, "\\sequential.bin");
        state.ResumeTiming();
    }
    const double mib = static_cast<double>(kFileBytes >> 20) * static_cast<double>(files);
    const std::uint64_t clusters = kFileBytes / (512u * cluster_sectors);
    const std::uint64_t entry = v.media.fx_media_fat_type == 32 ? 4 : 2;
    const std::uint64_t minimum =
        kFileBytes / 512 + (clusters * entry + 511) / 512 * v.media.fx_media_number_of_FATs;
    state.counters["writes_per_MiB"] = static_cast<double>(writes) / mib;
    state.counters["minimum_per_MiB"] = static_cast<double>(minimum) * static_cast<double>(files) / mib;
    state.counters["overhead_per_file"] =
        (static_cast<double>(writes) - static_cast<double>(minimum * files)) / static_cast<double>(files);
    state.counters["data_per_MiB"] = static_cast<double>(data_writes) / mib;
    state.counters["fat_per_MiB"] = static_cast<double>(fat_writes) / mib;
    state.counters["dir_per_MiB"] = static_cast<double>(dir_writes) / mib;
    state.counters["fsinfo_per_MiB"] = static_cast<double>(other_writes) / mib;
    state.SetBytesProcessed(static_cast<std::int64_t>(kFileBytes * files));
}

void Fat16(benchmark::State& state) {
    sequential_write(state, 16, 262144, 4); // 128 MiB, 2 KiB clusters
}
void Fat32(benchmark::State& state) {
    sequential_write(state, 32, 2097152, 8); // 1 GiB, 4 KiB clusters (262,141 clusters)
}

BENCHMARK(Fat16)->Arg(1024)->Arg(32768)->Unit(benchmark::kMillisecond);
BENCHMARK(Fat32)->Arg(1024)->Arg(32768)->Unit(benchmark::kMillisecond);

} // namespace
