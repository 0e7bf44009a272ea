// The earlier release's backup of the running image: the file is written straight under the
// earlier release's name, with its version in the title, a previous file of that name replaced;
// no temporary or backup file is made or touched.
#include <cstdlib>
#include <cstring>

#include "core/AppRelease.h"
#include "tests/usb/usb_image_job_fixture.h"
#include "usb/ImageBackup.h"
#include "usb/UsbService.h"

namespace {

using sim::kSecond;
using tlq::test::FirmwareScenario;
using tlq::test::report_value;
using tlq::test::reported;

static_assert(kAppEarlierRelease, "the earlier release's firmware");

class EarlierImageBackup : public tlq::test::UsbImageJobTest {};

TEST_F(EarlierImageBackup, TheImageIsWrittenStraightUnderTheEarlierReleasesName) {
    ASSERT_TRUE(sim::usb_drive_put_bytes(drive, "/4068219_TLQ_00_04_11.imx", "previous image"));
    ASSERT_TRUE(sim::usb_drive_put_bytes(drive, "/TLQ_IMAGE.TMP", "not the earlier release's"));
    FirmwareScenario s;
    s.run_for = 60 * kSecond;
    s.at.push_back({5 * kSecond, [] { gIsSaveCodeImage = 1; }});
    s.at_end = [] { report_value("progress", gGenericProgressPercent); };
    ASSERT_EQ(sim::BootEnd::Deadline, boot(std::move(s)).end);
    EXPECT_EQ(GENERIC_PROGRESS_SUCCESS, reported(harness.report(), "progress"));

    const std::string file = drive_file("4068219_TLQ_00_04_11.imx");
    ASSERT_EQ(USB_IMAGE_FILE_BYTES, file.size());
    EXPECT_EQ("Version 00-04-11  4068219_TLQ_00_04_11.imx " USB_IMAGE_RIGHTS_NOTICE,
              std::string(file.c_str(), strnlen(file.c_str(), 128)));
    EXPECT_EQ("00-04-11", file.substr(8, 8));
    const std::string path = dir.file("backup.imx");
    tlq::test::TempDir::write(path, file);
    EXPECT_EQ(0, std::system((std::string(TLQ_IMXPACK) + " --check " + path + " >/dev/null").c_str()));
    EXPECT_TRUE(file.substr(256, kCodeBytes) == code_flash());
    EXPECT_EQ("not the earlier release's", drive_file("TLQ_IMAGE.TMP"));
    EXPECT_EQ("", drive_file("TLQ_IMAGE.BAK"));
    EXPECT_EQ("", drive_file("4068219_TLQ_00_05_00.imx"));
}

} // namespace
