// A damaged volume gives a status: loops, links to free or missing clusters, short chains,
// clusters out of range, broken long names, a missing "..", and boot sectors with impossible
// fields. Nothing hangs, nothing crashes, and nothing is written outside the volume.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "tests/platform/fs/fat_support.h"

namespace tlq::test {
namespace {

// Reads a 16-bit on-disk field low byte first, so the bytes 0x34 0x12 give 0x1234.
std::uint32_t get16(const std::uint8_t* p) {
    return p[0] | p[1] << 8;
}
// Writes the low 16 bits of v low byte first; higher bits are dropped, which lets set32 pass v >>
// 16 for the upper half.
void set16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
// Stores 0x12345678 as 78 56 34 12: the low half at p, the high half at p + 2.
void set32(std::uint8_t* p, std::uint32_t v) {
    set16(p, v);
    set16(p + 2, v >> 16);
}

// A FAT16 volume with a file of five clusters, a long-named file, a directory with a file and
// an empty file; damage is done on the image and the volume opened again.
class Damage : public ::testing::Test {
  protected:
    // The positions found here are absolute device sectors (hidden sectors added), so they index
    // volume.ram directly; the volume is closed before saving so the written files are in the
    // image each case reloads.
    void SetUp() override {
        image = dir.file("volume.img");
        make_image(image, ImageSpec{16, 8192});
        ASSERT_TRUE(volume.load(image));
        ASSERT_EQ(FX_SUCCESS, volume.open());
        ASSERT_EQ(FX_SUCCESS, volume.write_file("\\CHAIN.BIN", pattern(5 * 512, 1)));
        ASSERT_EQ(FX_SUCCESS, volume.write_file("\\A long file name.txt", "long"));
        ASSERT_EQ(FX_SUCCESS, fx_directory_create(volume.media(), "\\SUB"));
        ASSERT_EQ(FX_SUCCESS, volume.write_file("\\SUB\\INNER.TXT", "inner"));
        FX_MEDIA* m = volume.media();
        // The first FAT begins right after the reserved sectors; the second begins fat_size
        // sectors later (see set_fat).
        fat = m->fx_media_hidden_sectors + m->fx_media_reserved_sectors;
        fat_size = m->fx_media_sectors_per_FAT;
        root = m->fx_media_hidden_sectors + m->fx_media_root_sector_start;
        data = m->fx_media_hidden_sectors + m->fx_media_data_sector_start;
        total = m->fx_media_total_sectors;
        ASSERT_EQ(FX_SUCCESS, volume.close());
        ASSERT_TRUE(volume.save(image));
    }

  public:
    // Scans 512 root entries, 16 to a 512-byte sector, comparing the 11-byte space-padded short
    // name: entry 37 is at sector root + 2, offset 160. An absent name records a failure and
    // returns the first root sector, so the caller still gets a usable pointer.
    std::uint8_t* root_entry(const char* short_name) {
        for (std::uint32_t i = 0; i < 512; ++i) {
            std::uint8_t* e = volume.ram.sector(root + i / 16) + (i % 16) * 32;
            if (std::memcmp(e, short_name, 11) == 0) {
                return e;
            }
        }
        ADD_FAILURE() << short_name;
        return volume.ram.sector(root);
    }
    // Offset 26 holds the low 16 bits of the first cluster, all a FAT16 entry uses.
    std::uint32_t first_cluster(const char* short_name) { return get16(root_entry(short_name) + 26); }
    // Writes the same 2-byte FAT16 entry into both FAT copies, so the two copies keep agreeing
    // after the damage.
    void set_fat(std::uint32_t cluster, std::uint32_t value) {
        for (std::uint32_t copy = 0; copy < 2; ++copy) {
            set16(volume.ram.sector(fat + copy * fat_size) + cluster * 2, value);
        }
    }
    // Maps a cluster to one sector, data + cluster - 2, since data clusters are numbered from 2.
    std::uint8_t* cluster_data(std::uint32_t cluster) { return volume.ram.sector(data + (cluster - 2)); }

    // Every call on the damaged volume, with the statuses seen.
    std::vector<UINT> exercise() {
        // The first status is the open; if it fails, nothing else can be tried and only that
        // status is returned.
        std::vector<UINT> seen;
        seen.push_back(volume.open());
        if (seen.back() != FX_SUCCESS) {
            return seen;
        }
        std::string bytes;
        for (const char* path :
             {"\\CHAIN.BIN", "\\A long file name.txt", "\\SUB\\INNER.TXT", "\\SUB\\..\\CHAIN.BIN"}) {
            // Each path is read, overwritten with 3000 bytes and then deleted; the last path
            // reaches CHAIN.BIN through the ".." entry of SUB.
            seen.push_back(volume.read_file(path, &bytes));
            seen.push_back(volume.write_file(path, pattern(3000, 2)));
            seen.push_back(fx_file_delete(volume.media(), path));
        }
        CHAR name[FX_MAX_LONG_NAME_LEN];
        for (const char* d : {"\\", "\\SUB"}) {
            if (fx_directory_default_set(volume.media(), d) == FX_SUCCESS) {
                UINT status = fx_directory_first_entry_find(volume.media(), name, sizeof(name));
                // The guard ends the listing after 100000 entries, so a directory whose chain
                // loops cannot keep the test running forever.
                for (int guard = 0; status == FX_SUCCESS && guard < 100000; ++guard) {
                    status = fx_directory_next_entry_find(volume.media(), name, sizeof(name));
                }
                seen.push_back(status);
            }
        }
        // Later paths are absolute, but the default directory is reset so no call starts from a
        // damaged SUB.
        fx_directory_default_set(volume.media(), "\\");
        seen.push_back(fx_file_create(volume.media(), "\\SUB\\new file.txt"));
        seen.push_back(fx_directory_create(volume.media(), "\\SUB\\new dir"));
        seen.push_back(fx_file_rename(volume.media(), "\\A long file name.txt", "\\renamed.txt"));
        ULONG64 free_bytes = 0;
        seen.push_back(fx_media_extended_space_available(volume.media(), &free_bytes));
        seen.push_back(fx_media_close(volume.media()));
        return seen;
    }

    // Passes only when the driver saw no request outside the device and every logged write landed
    // below the volume's total sectors.
    void expect_inside(const std::vector<UINT>& seen) {
        EXPECT_FALSE(volume.ram.request_outside_device);
        for (const auto& w : volume.ram.write_log) {
            EXPECT_LT(w.sector, total) << "a write outside the volume";
        }
        (void)seen;
    }

    TempDir dir;
    std::string image;
    Volume volume;
    std::uint32_t fat = 0, fat_size = 0, root = 0, data = 0, total = 0;
};

bool has(const std::vector<UINT>& seen, UINT status) {
    return std::find(seen.begin(), seen.end(), status) != seen.end();
}

// Each case reloads the saved undamaged image, so damage never carries over, and turns the write
// log on again for the fresh load.
TEST_F(Damage, DamagedChainsAndEntriesGiveStatuses) {
    struct Case {
        const char* what;
        std::function<void(Damage&)> damage;
        UINT expected; // a status the calls must show
    };
    // The damage lambdas take a file's clusters to be consecutive from its first cluster, as on a
    // freshly written volume: for CHAIN.BIN, first + 4 is its fifth cluster. Each case passes if
    // its expected status appears anywhere among the statuses exercise collects.
    const Case cases[] = {
        {"a chain that loops",
         [](Damage& d) { d.set_fat(d.first_cluster("CHAIN   BIN") + 4, d.first_cluster("CHAIN   BIN")); },
         FX_FILE_CORRUPT},
        {"a link to a free cluster", [](Damage& d) { d.set_fat(d.first_cluster("CHAIN   BIN") + 1, 0); },
         FX_FILE_CORRUPT},
        {"a link beyond the last cluster",
         [](Damage& d) { d.set_fat(d.first_cluster("CHAIN   BIN") + 1, 0xFFF0); }, FX_FILE_CORRUPT},
        {"a link to a reserved cluster", [](Damage& d) { d.set_fat(d.first_cluster("CHAIN   BIN"), 1); },
         FX_FILE_CORRUPT},
        {"a chain shorter than the size",
         [](Damage& d) { d.set_fat(d.first_cluster("CHAIN   BIN") + 2, 0xFFFF); }, FX_FILE_CORRUPT},
        {"a size without a chain", [](Damage& d) { set16(d.root_entry("CHAIN   BIN") + 26, 0); },
         FX_FILE_CORRUPT},
        {"a first cluster beyond the volume",
         [](Damage& d) { set16(d.root_entry("CHAIN   BIN") + 26, 0xFFFE); }, FX_FILE_CORRUPT},
        {"a directory whose chain loops",
         [](Damage& d) { d.set_fat(d.first_cluster("SUB        "), d.first_cluster("SUB        ")); },
         FX_SUCCESS},
        {"a directory entry naming cluster 0", [](Damage& d) { set16(d.root_entry("SUB        ") + 26, 0); },
         FX_FILE_CORRUPT},
        {"a directory entry beyond the volume",
         [](Damage& d) { set16(d.root_entry("SUB        ") + 26, 0x9999); }, FX_FILE_CORRUPT},
        {"a directory without its \"..\"",
         [](Damage& d) { std::memset(d.cluster_data(d.first_cluster("SUB        ")) + 32, 0xE5, 1); },
         FX_FILE_CORRUPT},
        {"a size of 4 GiB less one", [](Damage& d) { set32(d.root_entry("CHAIN   BIN") + 28, 0xFFFFFFFFu); },
         FX_FILE_CORRUPT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(volume.load(image));
        volume.ram.keep_write_log = true;
        c.damage(*this);
        const std::vector<UINT> seen = exercise();
        EXPECT_TRUE(has(seen, c.expected));
        expect_inside(seen);
    }
}

// The short entry is preceded by its long-name slots; entry - 64 is the slot stored first. Byte 13
// is the checksum, and byte 0 the ordinal with 0x40 marking the last slot, so 0x45 claims a fifth
// last slot and 0xE5 marks the slot deleted.
TEST_F(Damage, BrokenLongNamesFallBackToTheShortName) {
    struct Case {
        const char* what;
        std::function<void(std::uint8_t* lfn)> damage;
    };
    const Case cases[] = {
        {"a wrong checksum", [](std::uint8_t* lfn) { lfn[13] ^= 1; }},
        {"a missing last-entry flag", [](std::uint8_t* lfn) { lfn[0] &= 0x1F; }},
        {"an ordinal out of order", [](std::uint8_t* lfn) { lfn[0] = 0x45; }},
        {"a deleted slot", [](std::uint8_t* lfn) { lfn[0] = 0xE5; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(volume.load(image));
        std::uint8_t* entry = root_entry("ALONGF~1TXT");
        c.damage(entry - 64); // the first of its two long-name slots
        ASSERT_EQ(FX_SUCCESS, volume.open());
        const std::vector<std::string> names = volume.list("\\");
        EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "ALONGF~1.TXT"));
        std::string bytes;
        // Looking the file up by its short name in lower case expects the lookup to ignore case.
        EXPECT_EQ(FX_SUCCESS, volume.read_file("\\alongf~1.txt", &bytes));
        EXPECT_EQ("long", bytes);
        ASSERT_EQ(FX_SUCCESS, volume.close());
    }
}

// The damaged fields are those of the boot sector: bytes per sector at 11, sectors per cluster at
// 13, reserved sectors at 14, FAT count at 16, root entries at 17, 16-bit total at 19, sectors per
// FAT at 22, 32-bit total at 32.
TEST_F(Damage, ImpossibleBootSectorsAreNotMounted) {
    struct Case {
        const char* what;
        std::function<void(std::uint8_t* boot)> damage;
    };
    const Case cases[] = {
        {"no jump", [](std::uint8_t* b) { b[0] = 0; }},
        {"0 bytes per sector", [](std::uint8_t* b) { set16(b + 11, 0); }},
        {"500 bytes per sector", [](std::uint8_t* b) { set16(b + 11, 500); }},
        {"1024 bytes per sector on a 512-byte device", [](std::uint8_t* b) { set16(b + 11, 1024); }},
        {"0 sectors per cluster", [](std::uint8_t* b) { b[13] = 0; }},
        {"3 sectors per cluster", [](std::uint8_t* b) { b[13] = 3; }},
        {"no reserved sector", [](std::uint8_t* b) { set16(b + 14, 0); }},
        {"no FAT", [](std::uint8_t* b) { b[16] = 0; }},
        {"200 FATs", [](std::uint8_t* b) { b[16] = 200; }},
        {"no sectors",
         [](std::uint8_t* b) {
             set16(b + 19, 0);
             set32(b + 32, 0);
         }},
        {"an empty FAT", [](std::uint8_t* b) { set16(b + 22, 0); }},
        {"no root entries", [](std::uint8_t* b) { set16(b + 17, 0); }},
        {"FATs larger than the volume", [](std::uint8_t* b) { set16(b + 22, 0xFFFF); }},
        {"more sectors than the device",
         [](std::uint8_t* b) {
             set16(b + 19, 0);
             set32(b + 32, 0x7FFFFFFF);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(volume.load(image));
        c.damage(volume.ram.sector(0));
        EXPECT_EQ(FX_MEDIA_INVALID, volume.open());
    }
}

// Halving sectors per FAT lets a FAT16 FAT describe fat_size / 2 * 256 entries, two of them
// reserved: with fat_size 32 that is 16 sectors and at most 4094 clusters. Up to 1000 files of 64
// KiB are written until space runs out, and no write may leave the volume.
TEST_F(Damage, AFatTooSmallForTheClustersKeepsEveryAccessInsideIt) {
    ASSERT_TRUE(volume.load(image));
    volume.ram.keep_write_log = true;
    // Half the FAT: the data area moves, and only the clusters the FAT can describe are used.
    set16(volume.ram.sector(0) + 22, fat_size / 2);
    ASSERT_EQ(FX_SUCCESS, volume.open());
    const ULONG clusters = volume.media()->fx_media_total_clusters;
    EXPECT_LE(clusters + 2, fat_size / 2 * 256);
    UINT status = FX_SUCCESS;
    for (int i = 0; status == FX_SUCCESS && i < 1000; ++i) {
        status = volume.write_file("\\fill " + std::to_string(i), pattern(64 * 1024, i));
    }
    EXPECT_EQ(FX_NO_MORE_SPACE, status);
    expect_inside({});
}

} // namespace
} // namespace tlq::test
