// The status of every call for each condition the callers tell apart: one table, each case on a
// fresh copy of a small FAT16 volume that holds a file, a read-only file, an empty and a
// non-empty directory.
#include <gtest/gtest.h>

#include <functional>

#include "tests/platform/fs/fat_support.h"

namespace tlq::test {
namespace {

// Fixture for the status table and the open cases: it builds one volume image for the whole suite,
// and each case starts from its own copy of those bytes, so a case that deletes, renames or
// damages something leaves no trace for the next.
class Statuses : public ::testing::Test {
  protected:
    // Runs once before the suite's tests. It builds the volume through the same FileX calls the
    // cases test, then keeps the raw device bytes. The FAT16 image holds file.txt (10 bytes),
    // read-only locked.txt, an empty \empty and a \full that holds inner.txt.
    static void SetUpTestSuite() {
        // The temporary directory only has to outlive the image file, which is needed just until
        // its bytes are loaded into the RAM device below.
        TempDir dir;
        const std::string image = dir.file("volume.img");
        make_image(image, ImageSpec{16, 8192});
        Volume v;
        // Loads the image file into the RAM device, which is what FileX reads and writes from here
        // on.
        ASSERT_TRUE(v.load(image));
        ASSERT_EQ(FX_SUCCESS, v.open());
        ASSERT_EQ(FX_SUCCESS, v.write_file("\\file.txt", "0123456789"));
        ASSERT_EQ(FX_SUCCESS, v.write_file("\\locked.txt", "read only"));
        // The read-only attribute is set only after the content is written, because a read-only
        // file could no longer be opened for writing.
        ASSERT_EQ(FX_SUCCESS, fx_file_attributes_set(v.media(), "\\locked.txt", FX_READ_ONLY));
        ASSERT_EQ(FX_SUCCESS, fx_directory_create(v.media(), "\\empty"));
        ASSERT_EQ(FX_SUCCESS, fx_directory_create(v.media(), "\\full"));
        // This one entry is what makes \full non-empty, which the directory-delete case depends
        // on.
        ASSERT_EQ(FX_SUCCESS, v.write_file("\\full\\inner.txt", "x"));
        // Closing the media flushes what FileX still holds in its caches, so the bytes copied next
        // are the complete volume.
        ASSERT_EQ(FX_SUCCESS, v.close());
        // Copied to the heap so every case and every test of the suite can restore the device from
        // the same pristine bytes.
        pristine = new std::vector<std::uint8_t>(v.ram.bytes());
    }
    // Frees the copy made in SetUpTestSuite; the pointer is only read between these two calls.
    static void TearDownTestSuite() { delete pristine; }

    // One row of the table: a label for the failure trace, a call run on a freshly opened volume,
    // and the status that call must return.
    struct Case {
        const char* what;
        std::function<UINT(Volume&)> call;
        UINT expected;
    };
    // Shared by both tests of the suite; null until SetUpTestSuite has run.
    static inline std::vector<std::uint8_t>* pristine = nullptr;
};

// Write-mode open, used where a case needs write access or has to be refused it.
UINT open_write(Volume& v, FX_FILE* f, const char* path) {
    return fx_file_open(v.media(), f, path, FX_OPEN_FOR_WRITE);
}

// Runs every row on its own volume, so each expected status comes from one condition alone.
TEST_F(Statuses, EveryConditionGivesItsStatus) {
    // Static so that the captureless lambdas in the table can use them. The loop zeroes both
    // records before each case and closes both after it.
    static FX_FILE a;
    static FX_FILE b;
    // Where a call returns 0xFFFFu, a side condition checked with the status failed; that value
    // never equals an expected status in this table.
    const Case cases[] = {
        {"create an existing name (any case)",
         [](Volume& v) { return fx_file_create(v.media(), "\\FILE.TXT"); }, FX_ALREADY_CREATED},
        {"create in a missing directory",
         [](Volume& v) { return fx_file_create(v.media(), "\\nodir\\x.txt"); }, FX_INVALID_PATH},
        {"create through a file as directory",
         [](Volume& v) { return fx_file_create(v.media(), "\\file.txt\\x.txt"); }, FX_INVALID_PATH},
        {"create a name with a forbidden character",
         [](Volume& v) { return fx_file_create(v.media(), "\\a*b"); }, FX_INVALID_NAME},
        {"create a name of 256 characters",
         [](Volume& v) { return fx_file_create(v.media(), ("\\" + std::string(256, 'n')).c_str()); },
         FX_INVALID_NAME},
        {"create a name of 255 characters",
         [](Volume& v) { return fx_file_create(v.media(), ("\\" + std::string(255, 'n')).c_str()); },
         FX_SUCCESS},
        {"create the root", [](Volume& v) { return fx_file_create(v.media(), "\\"); }, FX_INVALID_NAME},
        {"create with a null path", [](Volume& v) { return fx_file_create(v.media(), nullptr); },
         FX_PTR_ERROR},
        {"open a missing file",
         [](Volume& v) { return fx_file_open(v.media(), &a, "\\none.txt", FX_OPEN_FOR_READ); }, FX_NOT_FOUND},
        {"open a directory",
         [](Volume& v) { return fx_file_open(v.media(), &a, "\\empty", FX_OPEN_FOR_READ); }, FX_NOT_A_FILE},
        {"open a read-only file for writing", [](Volume& v) { return open_write(v, &a, "\\locked.txt"); },
         FX_ACCESS_ERROR},
        {"open a read-only file for reading",
         [](Volume& v) { return fx_file_open(v.media(), &a, "\\locked.txt", FX_OPEN_FOR_READ); }, FX_SUCCESS},
        {"open for writing twice",
         [](Volume& v) {
             // The first open's status is ignored; it only holds the file for writing, so the
             // second write open is the one refused.
             open_write(v, &a, "\\file.txt");
             return open_write(v, &b, "\\file.txt");
         },
         FX_ACCESS_ERROR},
        {"open for writing while open for reading",
         [](Volume& v) {
             // A file already open for reading still refuses a writer.
             fx_file_open(v.media(), &a, "\\file.txt", FX_OPEN_FOR_READ);
             return open_write(v, &b, "\\file.txt");
         },
         FX_ACCESS_ERROR},
        {"open for reading twice",
         [](Volume& v) {
             // Two readers on the same file are both allowed.
             fx_file_open(v.media(), &a, "\\file.txt", FX_OPEN_FOR_READ);
             return fx_file_open(v.media(), &b, "\\file.txt", FX_OPEN_FOR_READ);
         },
         FX_SUCCESS},
        {"open a record that is open already",
         [](Volume& v) {
             // Reusing record a while it is still open fails with FX_PTR_ERROR, even though the
             // path is a different file.
             fx_file_open(v.media(), &a, "\\file.txt", FX_OPEN_FOR_READ);
             return fx_file_open(v.media(), &a, "\\locked.txt", FX_OPEN_FOR_READ);
         },
         FX_PTR_ERROR},
        {"open with an unknown mode", [](Volume& v) { return fx_file_open(v.media(), &a, "\\file.txt", 7); },
         FX_INVALID_OPTION},
        {"read at the end of the file",
         [](Volume& v) {
             // The buffer of 20 is larger than the 10-byte file. The first read takes all 10
             // bytes, and only the second one meets the end.
             char buffer[20];
             // Preset to 99, so a read that left the count untouched cannot pass for a read of 0
             // bytes.
             ULONG got = 99;
             fx_file_open(v.media(), &a, "\\file.txt", FX_OPEN_FOR_READ);
             fx_file_read(&a, buffer, sizeof(buffer), &got);
             const UINT status = fx_file_read(&a, buffer, sizeof(buffer), &got);
             return got == 0 ? status : 0xFFFFu;
         },
         FX_END_OF_FILE},
        {"write a file open for reading",
         [](Volume& v) {
             fx_file_open(v.media(), &a, "\\file.txt", FX_OPEN_FOR_READ);
             return fx_file_write(&a, "x", 1);
         },
         FX_ACCESS_ERROR},
        {"write more than the volume holds",
         [](Volume& v) {
             open_write(v, &a, "\\file.txt");
             // 9 << 20 is 9 MiB, more than the whole volume built in SetUpTestSuite. It is static
             // so the buffer is allocated only once.
             static std::string big(9u << 20, 'b');
             return fx_file_write(&a, big.data(), static_cast<ULONG>(big.size()));
         },
         FX_NO_MORE_SPACE},
        {"open for writing keeps the content and starts at 0",
         [](Volume& v) {
             // A write open must neither truncate nor move to the end: the file's size stays 10,
             // and a read of one byte gets '0' and leaves the offset at 1.
             open_write(v, &a, "\\file.txt");
             char c = 0;
             ULONG got = 0;
             const UINT status = fx_file_read(&a, &c, 1, &got);
             return a.fx_file_current_file_size == 10 && a.fx_file_current_file_offset == 1 && c == '0'
                        ? status
                        : 0xFFFFu;
         },
         FX_SUCCESS},
        {"seek beyond the end stops at the end",
         [](Volume& v) {
             fx_file_open(v.media(), &a, "\\file.txt", FX_OPEN_FOR_READ);
             // The offset clamps to the file size, 10, instead of failing.
             const UINT status = fx_file_seek(&a, 1000);
             return a.fx_file_current_file_offset == 10 ? status : 0xFFFFu;
         },
         FX_SUCCESS},
        {"seek back from the end",
         [](Volume& v) {
             fx_file_open(v.media(), &a, "\\file.txt", FX_OPEN_FOR_READ);
             // FX_SEEK_END counts backwards, so 3 from the end of 10 bytes is offset 7.
             const UINT status = fx_file_relative_seek(&a, 3, FX_SEEK_END);
             return a.fx_file_current_file_offset == 7 ? status : 0xFFFFu;
         },
         FX_SUCCESS},
        {"seek from an unknown origin",
         [](Volume& v) {
             fx_file_open(v.media(), &a, "\\file.txt", FX_OPEN_FOR_READ);
             // 9 is none of the seek origins, so the call fails with FX_INVALID_OPTION.
             return fx_file_relative_seek(&a, 3, 9);
         },
         FX_INVALID_OPTION},
        {"truncate a file open for reading",
         [](Volume& v) {
             fx_file_open(v.media(), &a, "\\file.txt", FX_OPEN_FOR_READ);
             return fx_file_truncate(&a, 2);
         },
         FX_ACCESS_ERROR},
        {"delete an open file",
         [](Volume& v) {
             fx_file_open(v.media(), &a, "\\file.txt", FX_OPEN_FOR_READ);
             // Any open record, even a read-only one, blocks deleting the file.
             return fx_file_delete(v.media(), "\\file.txt");
         },
         FX_ACCESS_ERROR},
        {"delete a missing file", [](Volume& v) { return fx_file_delete(v.media(), "\\none.txt"); },
         FX_NOT_FOUND},
        {"delete a directory as a file", [](Volume& v) { return fx_file_delete(v.media(), "\\empty"); },
         FX_NOT_A_FILE},
        {"delete a read-only file", [](Volume& v) { return fx_file_delete(v.media(), "\\locked.txt"); },
         FX_WRITE_PROTECT},
        {"rename onto an existing name",
         [](Volume& v) { return fx_file_rename(v.media(), "\\file.txt", "\\LOCKED.txt"); },
         FX_ALREADY_CREATED},
        {"rename a missing file", [](Volume& v) { return fx_file_rename(v.media(), "\\none", "\\other"); },
         FX_NOT_FOUND},
        {"rename an open file",
         [](Volume& v) {
             // Renaming is refused as long as the file is open.
             fx_file_open(v.media(), &a, "\\file.txt", FX_OPEN_FOR_READ);
             return fx_file_rename(v.media(), "\\file.txt", "\\other.txt");
         },
         FX_ACCESS_ERROR},
        {"rename only the case",
         [](Volume& v) { return fx_file_rename(v.media(), "\\file.txt", "\\FILE.txt"); }, FX_SUCCESS},
        {"move a file into a directory",
         [](Volume& v) { return fx_file_rename(v.media(), "\\file.txt", "\\empty\\moved file.txt"); },
         FX_SUCCESS},
        {"create an existing directory", [](Volume& v) { return fx_directory_create(v.media(), "\\EMPTY"); },
         FX_ALREADY_CREATED},
        {"create a directory over a file",
         [](Volume& v) { return fx_directory_create(v.media(), "\\file.txt"); }, FX_ALREADY_CREATED},
        {"delete a directory that is not empty",
         [](Volume& v) { return fx_directory_delete(v.media(), "\\full"); }, FX_DIR_NOT_EMPTY},
        {"delete a file as a directory",
         [](Volume& v) { return fx_directory_delete(v.media(), "\\file.txt"); }, FX_NOT_DIRECTORY},
        {"delete an empty directory", [](Volume& v) { return fx_directory_delete(v.media(), "\\empty"); },
         FX_SUCCESS},
        {"move a directory to another parent",
         [](Volume& v) { return fx_directory_rename(v.media(), "\\empty", "\\full\\empty"); },
         FX_INVALID_PATH},
        {"test a directory name", [](Volume& v) { return fx_directory_name_test(v.media(), "\\full"); },
         FX_SUCCESS},
        {"test a file name as a directory",
         [](Volume& v) { return fx_directory_name_test(v.media(), "file.txt"); }, FX_NOT_DIRECTORY},
        {"test a missing name", [](Volume& v) { return fx_directory_name_test(v.media(), "\\none"); },
         FX_NOT_FOUND},
        {"default directory on a file",
         [](Volume& v) { return fx_directory_default_set(v.media(), "\\file.txt"); }, FX_NOT_DIRECTORY},
        {"default directory on a missing path",
         [](Volume& v) { return fx_directory_default_set(v.media(), "\\none\\x"); }, FX_INVALID_PATH},
        {"relative path from the default directory",
         [](Volume& v) {
             // From \full, "..\full\.\inner.txt" goes up to the root, back into \full and past
             // ".", which reaches \full\inner.txt.
             fx_directory_default_set(v.media(), "\\full");
             return fx_file_open(v.media(), &a, "..\\full\\.\\inner.txt", FX_OPEN_FOR_READ);
         },
         FX_SUCCESS},
        {"listing past the last entry",
         [](Volume& v) {
             char name[64];
             // The listing starts in the default directory, \empty, which gives no entry here.
             fx_directory_default_set(v.media(), "\\empty");
             return fx_directory_first_entry_find(v.media(), name, sizeof(name));
         },
         FX_NO_MORE_ENTRIES},
        {"attributes other than the four settable ones",
         [](Volume& v) { return fx_file_attributes_set(v.media(), "\\file.txt", FX_DIRECTORY); },
         FX_INVALID_ATTR},
        {"file attributes of a directory",
         [](Volume& v) {
             UINT attributes = 0;
             return fx_file_attributes_read(v.media(), "\\full", &attributes);
         },
         FX_NOT_A_FILE},
        {"a call on a media never opened",
         [](Volume&) {
             // A zeroed FX_MEDIA does not carry FX_MEDIA_ID, so FileX treats it as not open rather
             // than as a bad pointer.
             static FX_MEDIA never{};
             return fx_file_create(&never, "\\x");
         },
         FX_MEDIA_NOT_OPEN},
        {"a null media", [](Volume&) { return fx_media_flush(nullptr); }, FX_PTR_ERROR},
        {"a file record never opened",
         [](Volume&) {
             // Likewise, a zeroed FX_FILE lacks the open file's id and gets FX_NOT_OPEN.
             static FX_FILE never{};
             return fx_file_seek(&never, 0);
         },
         FX_NOT_OPEN},
        {"a file call after its media closed",
         [](Volume& v) {
             fx_file_open(v.media(), &a, "\\file.txt", FX_OPEN_FOR_READ);
             // Closing the media while record a is still open leaves that record pointing at a
             // closed media.
             v.close();
             char c;
             ULONG got;
             return fx_file_read(&a, &c, 1, &got);
         },
         FX_MEDIA_NOT_OPEN},
        {"a file of an earlier session of the same media",
         [](Volume& v) {
             fx_file_open(v.media(), &a, "\\file.txt", FX_OPEN_FOR_READ);
             // After a close and a reopen the same FX_MEDIA is open again, yet a record from
             // before the close is still refused.
             v.close();
             v.open();
             return fx_file_seek(&a, 0);
         },
         FX_MEDIA_NOT_OPEN},
        {"open a media that is open", [](Volume& v) { return v.open(); }, FX_PTR_ERROR},
        {"create on a write-protected device",
         [](Volume& v) {
             // The flag is set between a close and an open, so the reopened media runs on a device
             // that refuses writes.
             v.close();
             v.ram.write_protect = true;
             v.open();
             return fx_file_create(v.media(), "\\new.txt");
         },
         FX_WRITE_PROTECT},
        {"open for writing on a write-protected device",
         [](Volume& v) {
             v.close();
             v.ram.write_protect = true;
             v.open();
             return open_write(v, &a, "\\file.txt");
         },
         FX_WRITE_PROTECT},
        {"read from a device that fails",
         [](Volume& v) {
             fx_file_open(v.media(), &a, "\\file.txt", FX_OPEN_FOR_READ);
             // After a successful open, marking the RAM device as pulled makes the next access
             // that reaches the device fail.
             v.ram.pulled = true;
             char c;
             ULONG got;
             return fx_file_read(&a, &c, 1, &got);
         },
         FX_IO_ERROR},
        {"create on a device that fails",
         [](Volume& v) {
             v.ram.pulled = true;
             return fx_file_create(v.media(), "\\new.txt");
         },
         FX_IO_ERROR},
        {"close a media whose device fails with data to write",
         [](Volume& v) {
             // The write leaves 3 bytes that still have to go out, so it is the close that first
             // reaches the failing device.
             open_write(v, &a, "\\file.txt");
             fx_file_write(&a, "abc", 3);
             v.ram.pulled = true;
             const UINT status = v.close();
             // Still open: only an abort ends it.
             return v.media()->fx_media_id == FX_MEDIA_ID && fx_media_abort(v.media()) == FX_SUCCESS
                        ? status
                        : 0xFFFFu;
         },
         FX_IO_ERROR},
    };
    // Each case gets a new Volume restored from the pristine bytes and opened.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Volume v;
        v.ram.bytes() = *pristine;
        ASSERT_EQ(FX_SUCCESS, v.open());
        // Zeroing the records drops anything a previous case left in them, so a stale open cannot
        // leak into this case.
        a = FX_FILE{};
        b = FX_FILE{};
        EXPECT_EQ(c.expected, c.call(v));
        // Closes any record a case left open. Its status is ignored, since many cases never open
        // b, or open nothing at all.
        fx_file_close(&a);
        fx_file_close(&b);
    }
}

// Each row damages a pristine copy in one way before the open. The open must fail with the
// expected status, leave the media unopened, and stop the driver again if it had started it.
TEST_F(Statuses, OpenRefusesWhatIsNotAFatVolume) {
    struct OpenCase {
        const char* what;
        std::function<void(Volume&)> damage;
        UINT expected;
    };
    const OpenCase cases[] = {
        {"a blank device", [](Volume& v) { std::fill(v.ram.bytes().begin(), v.ram.bytes().end(), 0); },
         FX_MEDIA_INVALID},
        {"no boot signature", [](Volume& v) { v.ram.sector(0)[510] = 0; }, FX_MEDIA_INVALID},
        {"a device that does not start", [](Volume& v) { v.ram.init_fails = true; }, FX_IO_ERROR},
        {"a device that cannot be read", [](Volume& v) { v.ram.failing_read_sector = 0; }, FX_IO_ERROR},
        {"a volume larger than the device", [](Volume& v) { v.ram.bytes().resize(v.ram.bytes().size() / 2); },
         FX_MEDIA_INVALID},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.what);
        Volume v;
        v.ram.bytes() = *pristine;
        // The damage is applied before open, so the open is the first call to meet it.
        c.damage(v);
        EXPECT_EQ(c.expected, v.open());
        EXPECT_NE(FX_MEDIA_ID, v.media()->fx_media_id);
        // The driver is stopped again after a failed open that started it.
        EXPECT_EQ(v.ram.inits - (v.ram.init_fails ? 1 : 0), v.ram.uninits);
    }
    // Memory smaller than a sector.
    Volume v;
    v.ram.bytes() = *pristine;
    // 256 bytes is smaller than one sector, so the open must refuse this buffer with
    // FX_BUFFER_ERROR.
    static std::uint8_t small[256];
    // A fresh Volume restored from the pristine bytes, so the buffer size is the only thing wrong.
    EXPECT_EQ(FX_BUFFER_ERROR,
              fx_media_open(v.media(), "small", host::fx_ram_media_driver, &v.ram, small, sizeof(small)));
}

} // namespace
} // namespace tlq::test
