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

// A damaged long name can hold what no name of the calls can: a character FAT does not allow (a
// path separator among them) or half of a UTF-16 surrogate pair. Listed, such a name would open
// nothing, or another path than the entry's: the entry is skipped and counted instead.
TEST_F(Listing, NamesTheCallsCannotTakeAreSkipped) {
    struct Case {
        const char* name;
        std::uint16_t unit; // put in place of the first character of the long name
    };
    const Case cases[] = {Case{"path separator", '\\'}, Case{"other separator", '/'}, Case{"wildcard", '*'},
                          Case{"control character", 0x01}, Case{"lone surrogate", 0xDC6F}};
    char letter = 'p';
    ULONG damaged = 0; // entries damaged so far: each listing skips them all
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++letter;
        ++damaged;
        const std::string name = std::string(1, letter) + "-damaged name.imx";
        ASSERT_EQ(FX_SUCCESS, volume.write_file("\\" + name, "x"));
        ASSERT_EQ(FX_SUCCESS, volume.close());
        // The long name's first slot holds its first five characters as UTF-16LE from byte 1 on.
        const std::string first5 = std::string(1, letter) + std::string("\0-\0d\0a\0m\0", 9);
        std::vector<std::uint8_t>& bytes = volume.ram.bytes();
        auto at = std::search(bytes.begin(), bytes.end(), first5.begin(), first5.end());
        ASSERT_NE(bytes.end(), at);
        at[0] = static_cast<std::uint8_t>(c.unit);
        at[1] = static_cast<std::uint8_t>(c.unit >> 8);
        ASSERT_EQ(FX_SUCCESS, volume.open());
        const ULONG skipped_before = volume.media()->fx_media_names_skipped;
        const std::vector<std::string> names = volume.list("\\");
        EXPECT_EQ(names.end(), std::find_if(names.begin(), names.end(), [](const std::string& n) {
                      return n.find("-damaged name.imx") != std::string::npos;
                  }));
        EXPECT_EQ(skipped_before + damaged, volume.media()->fx_media_names_skipped);
        // The entry is still there under its short name.
        const std::string short_name =
            "\\" + std::string(1, static_cast<char>(letter - 'a' + 'A')) + "-DAMA~1.IMX";
        std::string got;
        EXPECT_EQ(FX_SUCCESS, volume.read_file(short_name, &got));
        EXPECT_EQ("x", got);
    }
}

} // namespace
} // namespace tlq::test
