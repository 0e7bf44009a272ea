// The cache makes a long sequential write cost about one write per data sector plus one per FAT
// sector it fills, in every FAT copy: counted here for small and large write calls, and for
// calls that do not end on sector boundaries.
#include <gtest/gtest.h>

#include "tests/platform/fs/fat_support.h"

namespace tlq::test {
namespace {

struct Case {
    const char* what;
    ULONG total_sectors;
    UINT cluster_sectors;
    std::size_t piece;
};

TEST(Cache, SequentialWritesCostTheirDataAndFatSectors) {
    const Case cases[] = {
        {"FAT16, 1 KiB calls", 262144, 4, 1024},
        {"FAT16, 32 KiB calls", 262144, 4, 32768},
        {"FAT16, 1000-byte calls", 262144, 4, 1000},
        {"FAT32, 1 KiB calls", 524288, 8, 1024},
        {"FAT32, 32 KiB calls", 524288, 8, 32768},
        {"FAT32, one-sector clusters, 1000-byte calls", 524288, 1, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Volume v;
        v.ram.bytes().assign(std::size_t{c.total_sectors} * 512, 0);
        static std::uint8_t memory[4096];
        FX_MEDIA target{};
        ASSERT_EQ(FX_SUCCESS,
                  fx_media_format(&target, host::fx_ram_media_driver, &v.ram, memory, sizeof(memory), nullptr,
                                  2, 512, 0, c.total_sectors, 512, c.cluster_sectors, 1, 1));
        ASSERT_EQ(FX_SUCCESS, v.open());
        const std::size_t bytes = 4u << 20;
        const std::string data = pattern(bytes, 1);
        const std::uint64_t before = v.ram.sector_writes;
        ASSERT_EQ(FX_SUCCESS, v.write_file("\\sequential.bin", data, c.piece));
        const std::uint64_t writes = v.ram.sector_writes - before;
        FX_MEDIA* m = v.media();
        const std::uint64_t clusters = bytes / (512u * c.cluster_sectors);
        const std::uint64_t entry_bytes = m->fx_media_fat_type == 32 ? 4 : 2;
        const std::uint64_t fat_sectors =
            (clusters * entry_bytes + 511) / 512 + 1; // the run may start mid-sector
        const std::uint64_t minimum = bytes / 512 + fat_sectors * m->fx_media_number_of_FATs;
        // Beyond the minimum: the entry's directory sector, and on FAT32 the FSInfo sector twice.
        EXPECT_LE(writes, minimum + 3) << "writes " << writes << ", minimum " << minimum;
        EXPECT_EQ(bytes / 512, m->fx_media_data_sectors_written);
        std::string back;
        ASSERT_EQ(FX_SUCCESS, v.read_file("\\sequential.bin", &back));
        EXPECT_TRUE(back == data);
    }
}

} // namespace
} // namespace tlq::test
