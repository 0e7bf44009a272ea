// The cache makes a long sequential write cost about one write per data sector plus one per FAT
// sector it fills, in every FAT copy: counted here for small and large write calls, and for
// calls that do not end on sector boundaries.
#include <gtest/gtest.h>

#include "platform/fs/host/fx_host.h"
#include "tests/platform/fs/fat_support.h"

namespace tlq::test {
namespace {

struct Case {
    const char* what;
    UINT fat; // the type the layer must make of the geometry
    ULONG total_sectors;
    UINT cluster_sectors;
    std::size_t piece;
};

TEST(Cache, SequentialWritesCostTheirDataAndFatSectors) {
    const Case cases[] = {
        {"FAT16, 2 KiB clusters, 1 KiB calls", 16, 262144, 4, 1024},
        {"FAT16, 2 KiB clusters, 32 KiB calls", 16, 262144, 4, 32768},
        {"FAT16, 2 KiB clusters, 1000-byte calls", 16, 262144, 4, 1000},
        {"FAT32 of 1 GiB, 4 KiB clusters, 1 KiB calls", 32, 2097152, 8, 1024},
        {"FAT32 of 1 GiB, 4 KiB clusters, 32 KiB calls", 32, 2097152, 8, 32768},
        {"FAT32 of 1 GiB, 4 KiB clusters, 1000-byte calls", 32, 2097152, 8, 1000},
        {"FAT32, one-sector clusters, 1000-byte calls", 32, 524288, 1, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Volume v;
        v.ram = host::FxRamMedia::sparse(c.total_sectors);
        static std::uint8_t memory[4096];
        FX_MEDIA target{};
        ASSERT_EQ(FX_SUCCESS,
                  fx_media_format(&target, host::fx_ram_media_driver, &v.ram, memory, sizeof(memory), nullptr,
                                  2, 512, 0, c.total_sectors, 512, c.cluster_sectors, 1, 1));
        host::fx_media_record_end(&target);
        ASSERT_EQ(FX_SUCCESS, v.open());
        const std::size_t bytes = 4u << 20;
        const std::string data = pattern(bytes, 1);
        const std::uint64_t before = v.ram.sector_writes;
        ASSERT_EQ(FX_SUCCESS, v.write_file("\\sequential.bin", data, c.piece));
        const std::uint64_t writes = v.ram.sector_writes - before;
        FX_MEDIA* m = v.media();
        ASSERT_EQ(c.fat, m->fx_media_fat_type);
        const std::uint64_t clusters = bytes / (512u * c.cluster_sectors);
        const std::uint64_t entry_bytes = m->fx_media_fat_type == 32 ? 4 : 2;
        const std::uint64_t fat_sectors =
            (clusters * entry_bytes + 511) / 512 + 1; // the run may start mid-sector
        const std::uint64_t minimum = bytes / 512 + fat_sectors * m->fx_media_number_of_FATs;
        // Beyond the minimum: the entry's directory sector (at the create and at the close), and on
        // FAT32 the FSInfo sector twice (its count "unknown" at the first change of the FAT, the
        // true count at the end).
        const std::uint64_t beyond = 2 + (c.fat == 32 ? 2 : 0);
        EXPECT_LE(writes, minimum + beyond) << "writes " << writes << ", minimum " << minimum;
        EXPECT_EQ(bytes / 512, m->fx_media_data_sectors_written);
        std::string back;
        ASSERT_EQ(FX_SUCCESS, v.read_file("\\sequential.bin", &back));
        EXPECT_TRUE(back == data);
    }
}

} // namespace
} // namespace tlq::test
