// Format: volumes made here pass fsck.fat and are read by mtools, with the type the cluster count
// gives, with or without a partition table; the earlier release's SD card geometry (one FAT, 256
// root entries, one sector per cluster) included; geometries that fit no FAT type are refused.
#include <gtest/gtest.h>

#include "platform/fs/host/fx_host.h"
#include "tests/platform/fs/fat_support.h"

namespace tlq::test {
namespace {

struct Geometry {
    const char* what;
    std::uint32_t device_sectors;
    UINT hidden;
    ULONG total;
    UINT fats;
    UINT root_entries;
    UINT cluster_sectors;
    UINT expected_type;
};

UINT format(Volume& v, const Geometry& g, const char* label) {
    static std::uint8_t memory[4096];
    FX_MEDIA target{};
    const UINT status =
        fx_media_format(&target, host::fx_ram_media_driver, &v.ram, memory, sizeof(memory), label, g.fats,
                        g.root_entries, g.hidden, g.total, 512, g.cluster_sectors, 1, 1);
    host::fx_media_record_end(&target);
    return status;
}

TEST(Format, VolumesMadeHerePassTheToolsAndOpen) {
    const Geometry geometries[] = {
        {"FAT12 floppy size", 2880, 0, 2880, 2, 224, 1, 12},
        {"FAT16", 65536, 0, 65536, 2, 512, 4, 16},
        {"FAT16 in a partition", 70000, 2048, 65536, 2, 512, 2, 16},
        {"FAT32", 140000, 0, 140000, 2, 0, 1, 32},
        {"FAT32 in a partition", 150000, 63, 140000, 2, 0, 1, 32},
        {"one FAT, 256 root entries, one sector per cluster", 140000, 0, 140000, 1, 256, 1, 32},
    };
    for (const Geometry& g : geometries) {
        SCOPED_TRACE(g.what);
        TempDir dir;
        Volume v;
        v.ram.bytes().assign(std::size_t{g.device_sectors} * 512, 0xA5); // old content everywhere
        ASSERT_EQ(FX_SUCCESS, format(v, g, "Chamber 7"));
        ASSERT_EQ(FX_SUCCESS, v.open());
        EXPECT_EQ(g.expected_type, v.media()->fx_media_fat_type);
        EXPECT_EQ(g.hidden, v.media()->fx_media_hidden_sectors);
        EXPECT_TRUE(v.list("\\").empty());
        ASSERT_EQ(FX_SUCCESS, v.write_file("\\a file written after format.txt", pattern(5000, 1)));
        ASSERT_EQ(FX_SUCCESS, v.close());
        const std::string image = dir.file("formatted.img");
        ASSERT_TRUE(v.save(image));
        ImageSpec spec{static_cast<int>(g.expected_type), 0, 1, g.hidden};
        const ToolRun checked = fsck(image, spec);
        EXPECT_EQ(0, checked.code) << checked.output;
        const ToolRun listed = run("mdir " + mtools_image(image, spec) + " ::/");
        EXPECT_NE(std::string::npos, listed.output.find("Volume in drive : is CHAMBER 7")) << listed.output;
        int code = -1;
        EXPECT_EQ(pattern(5000, 1), mcopy_out(image, spec, "/a file written after format.txt", &code));
    }
}

TEST(Format, GeometriesThatFitNoFatTypeAreRefused) {
    Volume v;
    v.ram.bytes().assign(std::size_t{200000} * 512, 0);
    const Geometry refused[] = {
        // 65530 clusters is too many for FAT16 and too few for FAT32.
        {"between FAT16 and FAT32", 200000, 0, 65530 + 1 + 2 * 256 + 32, 2, 512, 1, 0},
        {"beyond the device", 200000, 0, 200001, 2, 512, 1, 0},
        {"three sectors per cluster", 200000, 0, 100000, 2, 512, 3, 0},
        {"no FAT", 200000, 0, 100000, 0, 512, 1, 0},
    };
    for (const Geometry& g : refused) {
        SCOPED_TRACE(g.what);
        EXPECT_EQ(FX_INVALID_OPTION, format(v, g, nullptr));
    }
}

} // namespace
} // namespace tlq::test
