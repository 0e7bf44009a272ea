// The drive-image helpers of the tests and the simulator: a tool that fails shows its own error
// output, and the files the helpers need for a moment are private ones under TMPDIR.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "sim/media/usb_drive_image.h"
#include "tests/support/temp_dir.h"

namespace {

class UsbDriveImage : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* old = std::getenv("TMPDIR");
        had_tmpdir_ = old != nullptr;
        old_tmpdir_ = had_tmpdir_ ? old : "";
        image_ = dir_.file("drive.img");
        ASSERT_TRUE(sim::make_usb_drive_image(image_, 2));
    }
    void TearDown() override {
        if (had_tmpdir_) {
            setenv("TMPDIR", old_tmpdir_.c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
    }

    tlq::test::TempDir dir_;
    std::string image_;
    bool had_tmpdir_ = false;
    std::string old_tmpdir_;
};

TEST_F(UsbDriveImage, AFailingToolShowsItsOwnErrorOutput) {
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(sim::usb_drive_get(image_, "/NOPE.TXT", dir_.file("out")));
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, errors.find("mcopy")) << errors;
    EXPECT_NE(std::string::npos, errors.find("not found")) << errors;
}

// The helpers' own files go under TMPDIR and nowhere else: with a TMPDIR where nothing can be
// made the helper that needs one fails (and says why), and with a usable one nothing is left.
TEST_F(UsbDriveImage, HelperFilesArePrivateFilesUnderTmpdir) {
    const std::string missing = dir_.file("missing");
    setenv("TMPDIR", missing.c_str(), 1);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(sim::usb_drive_put_bytes(image_, "/A.TXT", "abc"));
    EXPECT_NE(std::string::npos, ::testing::internal::GetCapturedStderr().find(missing));

    const std::string open = dir_.file("open");
    ASSERT_TRUE(std::filesystem::create_directory(open));
    setenv("TMPDIR", open.c_str(), 1);
    EXPECT_TRUE(sim::usb_drive_put_bytes(image_, "/A.TXT", "abc"));
    EXPECT_FALSE(sim::usb_drive_get(image_, "/NOPE.TXT", dir_.file("out")));
    EXPECT_TRUE(std::filesystem::is_empty(open));
    ASSERT_TRUE(sim::usb_drive_get(image_, "/A.TXT", dir_.file("a")));
    EXPECT_EQ("abc", tlq::test::TempDir::read(dir_.file("a")));
}

} // namespace
