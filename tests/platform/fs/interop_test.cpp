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

// Each test gets a fresh image made by mkfs.fat from its parameter, loaded into the in-memory
// device and opened. Anything that hands the image to mtools or fsck.fat must first close and
// save, which check_clean does; after that the layer must open again before it is used.
class Interop : public ::testing::TestWithParam<ImageSpec> {
  protected:
    // The order here is required: the image file must exist before load copies it into the device,
    // and open then reads the loaded bytes. An ASSERT failing here stops the test before its body
    // runs.
    void SetUp() override {
        image = dir.file("volume.img");
        make_image(image, GetParam());
        ASSERT_TRUE(volume.load(image));
        ASSERT_EQ(FX_SUCCESS, volume.open());
    }
    // Closes the volume, saves it and checks it with fsck.fat.
    void check_clean() {
        // Close comes before save so that the saved image holds what the close writes. After this
        // the volume is closed.
        ASSERT_EQ(FX_SUCCESS, volume.close());
        ASSERT_TRUE(volume.save(image));
        // An exit code of 0 means fsck.fat -n found nothing to mend. Its output is shown only when
        // a check fails.
        const ToolRun r = fsck(image, GetParam());
        EXPECT_EQ(0, r.code) << r.output;
        // On FAT32 the FSInfo free count is true after the close (neither "uninitialized" nor
        // wrong).
        EXPECT_EQ(std::string::npos, r.output.find("Free cluster summary")) << r.output;
    }
    // A nonzero mcopy exit code is reported with the path, but the bytes are still returned, so
    // the caller's comparison runs as well.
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
    // The names cover several cases: an upper-case name that fits the short form, a lower-case
    // short name, a long name with digits and underscores, names with spaces and punctuation, and
    // a 255-character name (251 'n' plus ".txt"). An empty file is included too.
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
        // Pieces of 1000 bytes never line up with 512-byte sectors. For example, the first piece
        // of the 20000-byte file already ends 488 bytes into its second sector.
        ASSERT_EQ(FX_SUCCESS, volume.write_file(path, bytes, 1000)) << path;
    }
    check_clean();
    // Map equality compares every path and its bytes, so a missing file or an extra one fails as
    // well.
    EXPECT_EQ(files, mcopy_all(image, GetParam()));
}

TEST_P(Interop, ManyFilesInOneDirectoryAndNestedDirectories) {
    // The three paths mix both separators and differ in case. They still name one chain, because
    // lookup ignores case: level.two lands inside "Level one".
    ASSERT_EQ(FX_SUCCESS, fx_directory_create(volume.media(), "\\many"));
    ASSERT_EQ(FX_SUCCESS, fx_directory_create(volume.media(), "/many/Level one"));
    ASSERT_EQ(FX_SUCCESS, fx_directory_create(volume.media(), "\\many\\level ONE\\level.two"));
    std::map<std::string, std::string> files;
    // All 300 names begin "Recording number", so their short forms collide and each needs its own
    // numeric tail.
    for (int i = 0; i < 300; ++i) {
        // Names whose short forms collide, so that the numeric tails run into the hundreds.
        const std::string name = "/many/Recording number " + std::to_string(i) + ".csv";
        // Sizes run from 0 bytes (i = 0) to 2093 bytes (i = 299), each with its own seed.
        files[name] = pattern(static_cast<std::size_t>(i * 7), static_cast<unsigned>(i));
    }
    files["/many/Level one/inner.bin"] = pattern(3000, 1);
    files["/many/Level one/level.two/deepest file.txt"] = pattern(5, 2);
    for (const auto& [path, bytes] : files) {
        ASSERT_EQ(FX_SUCCESS, volume.write_file(path, bytes)) << path;
    }
    std::vector<std::string> listed = volume.list("\\many");
    // The 301 entries are the 300 files plus the "Level one" directory. The two deeper files sit
    // in subdirectories and are not counted.
    EXPECT_EQ(301u, listed.size());
    check_clean();
    std::vector<std::string> names = mdir_names(image, GetParam(), "/many");
    std::sort(names.begin(), names.end());
    // Both sides are sorted because neither listing promises an order.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, names);
    EXPECT_EQ(files, mcopy_all(image, GetParam()));
}

TEST_P(Interop, AFileOverManyClustersInOddPieces) {
    // The cluster size in bytes comes from the parameter: 512 by default, 2048 for four sectors
    // per cluster.
    const std::size_t cluster = 512u * GetParam().cluster_sectors;
    // The file fills 900 clusters plus 77 bytes, so its last cluster is only partly used. With
    // 512-byte clusters that is 460877 bytes.
    const std::string bytes = pattern(cluster * 900 + 77, 9);
    ASSERT_EQ(FX_SUCCESS, volume.write_file("\\big.bin", bytes, 1000));
    // Overwrite a stretch in the middle through a second open.
    FX_FILE file{};
    // The file is opened by its upper-case short form, which lookup matches without regard to
    // case.
    ASSERT_EQ(FX_SUCCESS, fx_file_open(volume.media(), &file, "\\BIG.BIN", FX_OPEN_FOR_WRITE));
    // Offset 12345 lies 57 bytes into sector 24. A patch of three clusters plus five bytes
    // therefore starts and ends inside sectors.
    ASSERT_EQ(FX_SUCCESS, fx_file_seek(&file, 12345));
    const std::string patch = pattern(cluster * 3 + 5, 10);
    ASSERT_EQ(FX_SUCCESS, fx_file_write(&file, patch.data(), static_cast<ULONG>(patch.size())));
    ASSERT_EQ(FX_SUCCESS, fx_file_close(&file));
    std::string expected = bytes;
    // The file size stays the same because the patch ends far before the end of the file. With
    // 512-byte clusters it ends at 13886, well under 460877.
    expected.replace(12345, patch.size(), patch);
    std::string got;
    // The layer's own read runs before the close, so it goes through whatever the layer still
    // holds in memory.
    ASSERT_EQ(FX_SUCCESS, volume.read_file("\\big.bin", &got));
    EXPECT_EQ(expected, got);
    check_clean();
    EXPECT_EQ(expected, read_back("/big.bin"));
}

TEST_P(Interop, AVolumeFilledToItsLastCluster) {
    ULONG64 free_bytes = 0;
    ASSERT_EQ(FX_SUCCESS, fx_media_extended_space_available(volume.media(), &free_bytes));
    ASSERT_GT(free_bytes, 0u);
    const ULONG cluster = volume.media()->fx_media_sectors_per_cluster * 512;
    // Free space is counted in whole clusters.
    EXPECT_EQ(0u, free_bytes % cluster);
    ASSERT_EQ(FX_SUCCESS, volume.write_file("\\first.txt", "a small file"));
    ASSERT_EQ(FX_SUCCESS, fx_file_create(volume.media(), "\\fill.bin"));
    FX_FILE file{};
    ASSERT_EQ(FX_SUCCESS, fx_file_open(volume.media(), &file, "\\fill.bin", FX_OPEN_FOR_WRITE));
    std::string written;
    UINT status = FX_SUCCESS;
    // Piece sizes shrink from 1 MiB to 64 KiB to one cluster, so the file grows until only less
    // than a cluster is left. Each inner loop ends only when a write fails, and that failure must
    // be FX_NO_MORE_SPACE.
    for (std::size_t piece : {std::size_t{1} << 20, std::size_t{65536}, std::size_t{cluster}}) {
        for (;;) {
            // Seeding by the bytes written so far gives each piece different content.
            const std::string bytes = pattern(piece, static_cast<unsigned>(written.size()));
            status = fx_file_write(&file, bytes.data(), static_cast<ULONG>(bytes.size()));
            if (status != FX_SUCCESS) {
                break;
            }
            written += bytes;
        }
        ASSERT_EQ(FX_NO_MORE_SPACE, status);
    }
    // A write that does not fit changes nothing; a byte more does not fit either.
    EXPECT_EQ(written.size(), file.fx_file_current_file_size);
    EXPECT_EQ(FX_NO_MORE_SPACE, fx_file_write(&file, "x", 1));
    ASSERT_EQ(FX_SUCCESS, fx_file_close(&file));
    ASSERT_EQ(FX_SUCCESS, fx_media_extended_space_available(volume.media(), &free_bytes));
    EXPECT_EQ(0u, free_bytes);
    EXPECT_EQ(FX_SUCCESS, fx_file_create(volume.media(), "\\one more.txt")); // an entry needs no cluster here
    check_clean();
    EXPECT_EQ(written, read_back("/fill.bin"));
    EXPECT_EQ("a small file", read_back("/first.txt"));
    const ToolRun r = run("mdir " + mtools_image(image, GetParam()) + " ::/");
    // This matches mdir's free-space line, column padding included.
    EXPECT_NE(std::string::npos, r.output.find("         0 bytes free")) << r.output;
}

TEST_P(Interop, FilesPutOnByMtoolsAreReadHere) {
    // The volume is closed so that mtools works on the saved image alone. It is loaded and opened
    // again after mtools has written.
    ASSERT_EQ(FX_SUCCESS, volume.close());
    std::map<std::string, std::string> files = {
        {"/h.txt", pattern(6, 1)},
        {"/A Long Name With Spaces.data", pattern(70000, 2)},
        {"/sub/inner file.bin", pattern(1536, 3)},
        {"/sub/deeper/x", pattern(0, 4)},
        {"/" + std::string(200, 'q'), pattern(333, 5)},
    };
    // A single mmd run creates the parent directory before its child.
    ASSERT_EQ(0, run("mmd " + mtools_image(image, GetParam()) + " ::/sub ::/sub/deeper").code);
    for (const auto& [path, bytes] : files) {
        // One host file is reused for every copy and overwritten each time.
        const std::string host = dir.file("host.bin");
        TempDir::write(host, bytes);
        mcopy_in(image, GetParam(), host, path);
    }
    // Loading replaces the device bytes with the image as mtools left it.
    ASSERT_TRUE(volume.load(image));
    ASSERT_EQ(FX_SUCCESS, volume.open());
    for (const auto& [path, bytes] : files) {
        std::string got;
        EXPECT_EQ(FX_SUCCESS, volume.read_file(path, &got)) << path;
        EXPECT_EQ(bytes, got) << path;
    }
    std::vector<std::string> listed = volume.list("/");
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(
        (std::vector<std::string>{"A Long Name With Spaces.data", "h.txt", std::string(200, 'q'), "sub"}),
        listed);
    // "/SUB" finds "sub" because lookup ignores case.
    EXPECT_EQ((std::vector<std::string>{"deeper", "inner file.bin"}), volume.list("/SUB"));
    // Looked up without regard to case, by long or by short name.
    std::string got;
    EXPECT_EQ(FX_SUCCESS, volume.read_file("\\a long name with spaces.DATA", &got));
    // This is the short form the test expects mtools to have given the long name.
    EXPECT_EQ(FX_SUCCESS, volume.read_file("\\ALONGN~1.DAT", &got));
    EXPECT_EQ(files["/A Long Name With Spaces.data"], got);
}

TEST_P(Interop, TimeStampsComeFromTheFileSystemClock) {
    // February 29 is a leap day, so a date check that rejected it would fail here.
    ASSERT_EQ(FX_SUCCESS, fx_system_date_set(2024, 2, 29));
    // FAT keeps seconds in two-second steps. An even second such as 42 therefore reads back
    // exactly.
    ASSERT_EQ(FX_SUCCESS, fx_system_time_set(13, 7, 42));
    ASSERT_EQ(FX_SUCCESS, volume.write_file("\\stamped.txt", "x"));
    ASSERT_EQ(FX_SUCCESS, fx_directory_create(volume.media(), "\\stamped dir"));
    UINT year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    ASSERT_EQ(FX_SUCCESS, fx_directory_information_get(volume.media(), "stamped.txt", nullptr, nullptr, &year,
                                                       &month, &day, &hour, &minute, &second));
    EXPECT_EQ((std::vector<UINT>{2024, 2, 29, 13, 7, 42}),
              (std::vector<UINT>{year, month, day, hour, minute, second}));
    check_clean();
    const ToolRun r = run("mdir " + mtools_image(image, GetParam()) + " ::/");
    // mdir shows only hours and minutes, so the seconds are checked through the layer alone.
    EXPECT_NE(std::string::npos, r.output.find("2024-02-29  13:07  stamped.txt")) << r.output;
    EXPECT_NE(std::string::npos, r.output.find("<DIR>     2024-02-29  13:07  stamped dir")) << r.output;
}

// The FAT32 free count stays true from session to session: carried on from the count found at
// open, or counted once when the media says "unknown" (a session cut off before its end), through
// writes, deletes, flushes and closes.
TEST(FreeCount, Fat32FreeCountIsTrueAfterEveryFlushAndClose) {
    // A FAT32 volume of 40960 KiB with the default of one sector per cluster.
    const ImageSpec spec{32, 40960};
    for (const bool unknown_at_open : {false, true}) {
        SCOPED_TRACE(unknown_at_open ? "count unknown at open" : "count found at open");
        TempDir dir;
        const std::string image = dir.file("volume.img");
        make_image(image, spec);
        const auto check = [&](const char* when) {
            const ToolRun r = fsck(image, spec);
            EXPECT_EQ(0, r.code) << when << "\n" << r.output;
            EXPECT_EQ(std::string::npos, r.output.find("Free cluster summary")) << when << "\n" << r.output;
        };
        {
            Volume v;
            ASSERT_TRUE(v.load(image));
            if (unknown_at_open) {
                // In an mkfs.fat image, sector 1 holds FSInfo. Its bytes 488 to 491 are the free
                // cluster count, and 0xFFFFFFFF there means unknown.
                std::uint8_t* fsinfo = v.ram.sector(1);
                for (int i = 0; i < 4; ++i) {
                    fsinfo[488 + i] = 0xFF;
                }
            }
            ASSERT_EQ(FX_SUCCESS, v.open());
            ASSERT_EQ(FX_SUCCESS, v.write_file("/first.bin", pattern(300000, 1)));
            ASSERT_EQ(FX_SUCCESS, fx_directory_create(v.media(), "/dir"));
            // The image is saved after a flush but before the close. fsck.fat therefore sees the
            // volume as the flush left it.
            ASSERT_EQ(FX_SUCCESS, fx_media_flush(v.media()));
            ASSERT_TRUE(v.save(image));
            check("after a flush");
            ASSERT_EQ(FX_SUCCESS, v.close());
            ASSERT_TRUE(v.save(image));
            check("after the close");
        }
        // The second session starts from the saved image. Its count must come from what the first
        // session recorded.
        Volume v;
        ASSERT_TRUE(v.load(image));
        ASSERT_EQ(FX_SUCCESS, v.open());
        // The delete frees clusters and the write then takes some back. The count has to follow
        // both.
        ASSERT_EQ(FX_SUCCESS, fx_file_delete(v.media(), "/first.bin"));
        ASSERT_EQ(FX_SUCCESS, v.write_file("/dir/second.bin", pattern(70000, 2)));
        ASSERT_EQ(FX_SUCCESS, v.close());
        ASSERT_TRUE(v.save(image));
        check("after a second session");
    }
}

// The five volumes are FAT12 at 2 MiB, FAT16 at 16 MiB, and FAT32 at 40 MiB. Then come FAT16 with
// four-sector clusters in a partition at sector 2048, and FAT32 in a partition at sector 63.
INSTANTIATE_TEST_SUITE_P(Volumes, Interop,
                         ::testing::Values(ImageSpec{12, 2048}, ImageSpec{16, 16384}, ImageSpec{32, 40960},
                                           ImageSpec{16, 16384, 4, 2048}, ImageSpec{32, 40960, 1, 63}),
                         [](const ::testing::TestParamInfo<ImageSpec>& info) { return info.param.name(); });

} // namespace
} // namespace tlq::test
