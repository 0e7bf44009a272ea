// The running-image backup on the whole running firmware: the file it writes (checked by the
// packer's own check and byte for byte against the unit's memories, then installed by the update),
// the swap with a previous image, and a failed drive write at each point of the swap.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "tests/usb/usb_image_job_fixture.h"
#include "usb/ImageBackup.h"
#include "usb/ImxUsbMetrics.h"
#include "usb/UsbService.h"

namespace {

using sim::kSecond;
using tlq::test::FirmwareScenario;
using tlq::test::pattern_bytes;
using tlq::test::report_value;
using tlq::test::reported;

constexpr std::uint32_t kSoundArea = 0x480000;
constexpr std::uint32_t kSoundBytes = 0x400000;
constexpr std::uint32_t kImageWrites = 1 + 2 * 4096; // header, then code and sound in 1 KiB pieces
constexpr sim::Nanos kRequestAt = 5 * kSecond;

class ImageBackupTest : public tlq::test::UsbImageJobTest {
  protected:
    void SetUp() override {
        UsbImageJobTest::SetUp();
        sound_area = pattern_bytes(kSoundBytes, 0xA0D10u);
    }

    FirmwareScenario backup_scenario() {
        FirmwareScenario s;
        s.run_for = 60 * kSecond;
        const std::string area = sound_area;
        s.before_start = [area] {
            std::memcpy(sim::board().qspi_nor().array() + kSoundArea, area.data(), area.size());
        };
        s.at.push_back({kRequestAt, [] { gIsSaveCodeImage = 1; }});
        s.at_end = [] {
            sim::board().usb().drive().on_command() = nullptr;
            report_value("progress", gGenericProgressPercent);
            report_value("result", gImxUsbMetrics.Result);
            report_value("writes", gImxUsbMetrics.FileWriteCalls);
            report_value("bytes", gImxUsbMetrics.FileBytesRequested);
        };
        return s;
    }

    // Checks `file` as the image of this unit: the packer's check, the title, and the code and
    // sound bytes against the unit's memories.
    void expect_backup_image(const std::string& file) {
        ASSERT_EQ(USB_IMAGE_FILE_BYTES, file.size());
        const std::string path = dir.file("backup.imx");
        tlq::test::TempDir::write(path, file);
        EXPECT_EQ(0, std::system((std::string(TLQ_IMXPACK) + " --check " + path + " >/dev/null").c_str()));
        EXPECT_EQ("Version 00-05-00  4068219_TLQ_00_05_00.imx " USB_IMAGE_RIGHTS_NOTICE,
                  std::string(file.c_str(), strnlen(file.c_str(), 128)));
        EXPECT_EQ("00-05-00", file.substr(8, 8));
        std::uint32_t fields[8];
        std::memcpy(fields, file.data() + 128, sizeof(fields));
        EXPECT_EQ(1u, fields[0]);         // format version
        EXPECT_EQ(1u, fields[1]);         // machine mask of a TLQ unit
        EXPECT_EQ(kCodeBytes, fields[2]); // code length
        EXPECT_EQ(0u, fields[4]);         // no I/O code
        EXPECT_EQ(kSoundBytes, fields[6]);
        EXPECT_TRUE(file.substr(256, kCodeBytes) == code_flash());
        EXPECT_TRUE(file.substr(256 + kCodeBytes) == sound_area);
    }

    std::string sound_area;
};

// With a previous image on the drive: the new image replaces it and nothing else is left; the
// image passes the packer's check, and the update installs it (the code flash and sound area are
// the same afterwards).
TEST_F(ImageBackupTest, ReplacesThePreviousImageWithOneTheUpdateInstalls) {
    ASSERT_TRUE(sim::usb_drive_put_bytes(drive, "/" USB_IMAGE_FINAL_FILE_NAME, "previous image"));
    ASSERT_TRUE(sim::usb_drive_put_bytes(drive, "/" USB_IMAGE_TEMP_FILE_NAME, "left by a failed backup"));
    ASSERT_EQ(sim::BootEnd::Deadline, boot(backup_scenario()).end);
    const std::string r = harness.report();
    EXPECT_EQ(GENERIC_PROGRESS_SUCCESS, reported(r, "progress"));
    EXPECT_EQ(IMX_USB_RESULT_SUCCESS, reported(r, "result"));
    EXPECT_EQ(kImageWrites, reported(r, "writes"));
    EXPECT_EQ(USB_IMAGE_FILE_BYTES, reported(r, "bytes"));
    expect_backup_image(drive_file(USB_IMAGE_FINAL_FILE_NAME));
    EXPECT_EQ("", drive_file(USB_IMAGE_TEMP_FILE_NAME));
    EXPECT_EQ("", drive_file(USB_IMAGE_BACKUP_FILE_NAME));

    const std::string code_before = code_flash();
    FirmwareScenario update;
    update.run_for = 200 * kSecond;
    update.at.push_back({kRequestAt, [] {
                             gUpdateFileNameIndex = 0;
                             gIsUpdateCode = 1;
                         }});
    ASSERT_EQ(sim::BootEnd::SoftwareReset, boot(std::move(update)).end) << harness.report();
    EXPECT_TRUE(code_flash() == code_before);
    EXPECT_TRUE(qspi(kSoundArea, kSoundBytes) == sound_area);
}

// A drive write that fails at any point after the image data were handed over (the file's last
// sectors, its close, the flushes, the renames and the deletes of the swap): the drive then holds
// the previous image or the new one under the final name, never neither, and the job reports a
// drive failure unless the failed write did not matter.
TEST_F(ImageBackupTest, FailedWriteAtEachPointOfTheSwapKeepsAnImage) {
    const std::string previous = "previous image";
    const std::string clean_drive = dir.file("clean.img");
    ASSERT_TRUE(sim::usb_drive_put_bytes(drive, "/" USB_IMAGE_FINAL_FILE_NAME, previous));
    std::filesystem::copy_file(drive, clean_drive);

    // A clean run finds the write commands of the swap.
    static int swap_writes;
    swap_writes = 0;
    FirmwareScenario s = backup_scenario();
    const auto find = s.before_start;
    s.before_start = [find] {
        find();
        sim::board().usb().drive().on_command() = [](std::uint8_t opcode) {
            if (opcode == 0x2A && gImxUsbMetrics.Operation == IMX_USB_OPERATION_SAVE &&
                gImxUsbMetrics.Result == IMX_USB_RESULT_IN_PROGRESS &&
                gImxUsbMetrics.FileWriteCalls == kImageWrites) {
                report_value("swap_write_" + std::to_string(swap_writes++),
                             static_cast<long long>(sim::board().usb().drive().counters().commands));
            }
        };
    };
    const auto report = s.at_end;
    s.at_end = [report] {
        report();
        report_value("swap_writes", swap_writes);
    };
    ASSERT_EQ(sim::BootEnd::Deadline, boot(std::move(s)).end);
    const std::string clean = harness.report();
    ASSERT_EQ(GENERIC_PROGRESS_SUCCESS, reported(clean, "progress"));
    const long long count = reported(clean, "swap_writes");
    ASSERT_GT(count, 3);
    const std::string new_image = drive_file(USB_IMAGE_FINAL_FILE_NAME);

    for (long long i = 0; i < count; ++i) {
        const long long command = reported(clean, "swap_write_" + std::to_string(i));
        SCOPED_TRACE("failed write command " + std::to_string(command));
        std::filesystem::copy_file(clean_drive, drive, std::filesystem::copy_options::overwrite_existing);
        FirmwareScenario failing = backup_scenario();
        const auto prepare = failing.before_start;
        failing.before_start = [prepare, command] {
            prepare();
            sim::board().usb().drive().faults().fail_at_command = static_cast<std::uint64_t>(command);
        };
        ASSERT_EQ(sim::BootEnd::Deadline, boot(std::move(failing)).end);
        const long long progress = reported(harness.report(), "progress");
        EXPECT_TRUE(progress == GENERIC_PROGRESS_FAILED_STORAGE || progress == GENERIC_PROGRESS_SUCCESS)
            << progress;
        const std::string final_file = drive_file(USB_IMAGE_FINAL_FILE_NAME);
        EXPECT_TRUE(final_file == previous || final_file == new_image) << final_file.size();
        if (progress == GENERIC_PROGRESS_SUCCESS) {
            EXPECT_TRUE(final_file == new_image);
        }
    }
}

} // namespace
