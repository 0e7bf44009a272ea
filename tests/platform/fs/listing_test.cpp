// Directory listing: long names where there are some, short names (with their lower-case flags)
// otherwise, directories included, the volume label, "." and ".." and deleted entries left out;
// a name that does not fit the caller's buffer is skipped and counted, never cut, and nothing is
// written past the buffer.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/platform/fs/fat_support.h"

namespace tlq::test {
namespace {

class Listing : public ::testing::Test {
  protected:
    void SetUp() override {
        image = dir.file("volume.img");
        ImageSpec spec{16, 8192};
        make_image(image, spec);
        // A volume label, and files written by mtools with short lower-case and long names.
        ASSERT_EQ(0, run("mlabel " + mtools_image(image, spec) + " ::LABEL").code);
        const std::string host = dir.file("h");
        TempDir::write(host, "x");
        for (const std::string& name :
             std::vector<std::string>{"/short.txt", "/" + std::string(49, 'm'), "/" + std::string(50, 'm')}) {
            mcopy_in(image, spec, host, name);
        }
        ASSERT_TRUE(volume.load(image));
        ASSERT_EQ(FX_SUCCESS, volume.open());
    }

    TempDir dir;
    std::string image;
    Volume volume;
};

TEST_F(Listing, NamesThatDoNotFitAreSkippedNotCut) {
    for (std::size_t length : {48u, 49u, 50u, 51u, 255u}) {
        ASSERT_EQ(FX_SUCCESS, volume.write_file("\\" + std::string(length, 'a'), "y")) << length;
    }
    ASSERT_EQ(FX_SUCCESS, fx_directory_create(volume.media(), "\\dir"));
    // A 50-byte buffer, as the update list has, with a guard behind it.
    struct {
        CHAR name[50];
        CHAR guard[64];
    } buffer;
    std::fill(std::begin(buffer.guard), std::end(buffer.guard), 'G');
    std::vector<std::string> names;
    const ULONG skipped_before = volume.media()->fx_media_names_skipped;
    UINT status = fx_directory_first_entry_find(volume.media(), buffer.name, sizeof(buffer.name));
    while (status == FX_SUCCESS) {
        names.emplace_back(buffer.name);
        status = fx_directory_next_entry_find(volume.media(), buffer.name, sizeof(buffer.name));
    }
    EXPECT_EQ(FX_NO_MORE_ENTRIES, status);
    EXPECT_TRUE(
        std::all_of(std::begin(buffer.guard), std::end(buffer.guard), [](CHAR c) { return c == 'G'; }));
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{std::string(48, 'a'), std::string(49, 'a'), "dir",
                                        std::string(49, 'm'), "short.txt"}),
              names);
    // 50, 51 and 255 of ours, 50 of mtools.
    EXPECT_EQ(skipped_before + 4, volume.media()->fx_media_names_skipped);
    // With room for them they are all there.
    EXPECT_EQ(9u, volume.list("\\").size());
}

TEST_F(Listing, FullEntriesCarryAttributesAndSizes) {
    ASSERT_EQ(FX_SUCCESS, volume.write_file("\\sized.bin", std::string(1234, 's')));
    ASSERT_EQ(FX_SUCCESS, fx_directory_create(volume.media(), "\\folder"));
    ASSERT_EQ(FX_SUCCESS, volume.write_file("\\gone.txt", "x"));
    ASSERT_EQ(FX_SUCCESS, fx_file_delete(volume.media(), "\\gone.txt"));
    CHAR name[FX_MAX_LONG_NAME_LEN];
    UINT attributes = 0;
    ULONG64 size = 0;
    std::map<std::string, std::pair<UINT, ULONG64>> seen;
    UINT status = fx_directory_first_full_entry_find(volume.media(), name, sizeof(name), &attributes, &size,
                                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    while (status == FX_SUCCESS) {
        seen[name] = {attributes, size};
        status = fx_directory_next_full_entry_find(volume.media(), name, sizeof(name), &attributes, &size,
                                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    EXPECT_EQ(FX_NO_MORE_ENTRIES, status);
    EXPECT_EQ(0u, seen.count("gone.txt"));
    EXPECT_EQ(0u, seen.count("LABEL"));
    EXPECT_EQ((std::pair<UINT, ULONG64>{FX_ARCHIVE, 1234}), seen["sized.bin"]);
    EXPECT_EQ(FX_DIRECTORY, seen["folder"].first & FX_DIRECTORY);
    // Inside a directory "." and ".." are not listed.
    EXPECT_TRUE(volume.list("\\folder").empty());
}

TEST_F(Listing, NamesAreFoundWithoutRegardToCase) {
    ASSERT_EQ(FX_SUCCESS, volume.write_file("\\Mixed Case Name.TxT", "content"));
    std::string got;
    for (const char* path : {"\\mixed case name.txt", "/MIXED CASE NAME.TXT", "\\SHORT.TXT", "\\Short.Txt"}) {
        EXPECT_EQ(FX_SUCCESS, volume.read_file(path, &got)) << path;
    }
    EXPECT_EQ(FX_ALREADY_CREATED, fx_file_create(volume.media(), "\\MIXED CASE NAME.txt"));
    // The listing shows the names as they were written.
    const std::vector<std::string> names = volume.list("\\");
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "Mixed Case Name.TxT"));
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "short.txt"));
}

} // namespace
} // namespace tlq::test
