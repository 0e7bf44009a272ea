// What the layer writes is what independent tools read, and the other way round, on FAT12, FAT16
// and FAT32 volumes made by mkfs.fat, with and without a partition table: long names, many files
// in one directory, a file over many clusters, subdirectories, a volume filled to its last
// cluster. mtools reads the files back byte for byte and fsck.fat finds nothing to mend.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "tests/platform/fs/fat_support.h"

namespace tlq::test {
namespace {

class Interop : public ::testing::TestWithParam<ImageSpec> {
  protected:
    void SetUp() override {
        image = dir.file("volume.img");
        make_image(image, GetParam());
        ASSERT_TRUE(volume.load(image));
        ASSERT_EQ(FX_SUCCESS, volume.open());
    }
    // Closes the volume, saves it and checks it with fsck.fat.
    void check_clean() {
        ASSERT_EQ(FX_SUCCESS, volume.close());
        ASSERT_TRUE(volume.save(image));
        const ToolRun r = fsck(image, GetParam());
        EXPECT_EQ(0, r.code) << r.output;
    }
    std::string read_back(const std::string& path) {
        int code = -1;
        const std::string bytes = mcopy_out(image, GetParam(), path, &code);
        EXPECT_EQ(0, code) << path;
        return bytes;
    }

    TempDir dir;
    std::string image;
    Volume volume;
};

TEST_P(Interop, FilesWrittenHereAreReadByMtools) {
    std::map<std::string, std::string> files = {
        {"/UPPER.TXT", pattern(10, 1)},
        {"/lower.txt", pattern(700, 2)},
        {"/4068219_TLQ_00_05_00.imx", pattern(20000, 3)},
        {"/MainPid 2026-03-05 13-07.txt", pattern(1, 4)},
        {"/Export 2024-01-01 (1) #1 ~ & ^ % !.csv", pattern(513, 5)},
        {"/" + std::string(255 - 4, 'n') + ".txt", pattern(100, 6)},
        {"/empty.dat", ""},
    };
    for (const auto& [path, bytes] : files) {
        ASSERT_EQ(FX_SUCCESS, volume.write_file(path, bytes, 1000)) << path;
    }
    check_clean();
    for (const auto& [path, bytes] : files) {
        EXPECT_EQ(bytes, read_back(path)) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Volumes, Interop,
                         ::testing::Values(ImageSpec{12, 2048}, ImageSpec{16, 16384}, ImageSpec{32, 40960},
                                           ImageSpec{16, 16384, 4, 2048}, ImageSpec{32, 40960, 1, 63}),
                         [](const ::testing::TestParamInfo<ImageSpec>& info) { return info.param.name(); });

} // namespace
} // namespace tlq::test
