// The USB Thread on the whole running firmware with FAT drives made by mkfs.fat: a drive inserted
// while the firmware runs is mounted and listed; update images from the packer are checked and
// each refusal reason shows; a drive pulled during the listing ends the session.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/AppVariables.h"
#include "sim/media/usb_drive_image.h"
#include "tests/support/firmware_scenario.h"
#include "tests/support/temp_dir.h"
#include "usb/UpdateImageCheck.h"
#include "usb/UsbDriveSession.h"
#include "usb/UsbService.h"

namespace {

using sim::kSecond;
using tlq::test::FirmwareScenario;
using tlq::test::report_value;
using tlq::test::reported;

// Joins the first count entries, each followed by '|'; each entry is read up to its terminating
// zero.
std::string listed_names(const uint8_t (*list)[USB_FILE_NAME_BYTES], uint32_t count) {
    std::string out;
    for (uint32_t i = 0; i < count; ++i) {
        out += std::string(reinterpret_cast<const char*>(list[i])) + "|";
    }
    return out;
}

// Clip entries are read with strnlen bounded by the slot size, so an entry that fills its slot
// ends at the slot's end.
std::string wave_names() {
    std::string out;
    for (uint32_t i = 0; i < gNumberOfWaveFileNames; ++i) {
        out += std::string(
                   reinterpret_cast<const char*>(gWaveFileNameList[i]),
                   strnlen(reinterpret_cast<const char*>(gWaveFileNameList[i]), USB_WAVE_FILE_NAME_BYTES)) +
               "|";
    }
    return out;
}

// Each test gets its own data directory and an empty plug plan. TearDown removes any drive so the
// next test starts unplugged.
class UsbSession : public ::testing::Test {
  protected:
    void SetUp() override {
        sim::board().config().data_dir = dir.file("unit");
        sim::board().config().usb_plan.clear();
    }
    void TearDown() override {
        sim::board().config().usb_plan.clear();
        sim::board().usb().remove();
    }
    sim::BootResult boot(FirmwareScenario scenario) {
        return tlq::test::boot_firmware(harness, sim::ResetKind::PowerOn, std::move(scenario));
    }
    // Finds "key=" at the start of a line, preferring a match after a newline so a key that ends
    // another key is not taken. It falls back to any match, which covers the first line. An
    // unfound key returns "<missing>".
    std::string report_text(const std::string& key) const {
        const std::string& r = harness.report();
        const std::string tag = key + "=";
        const std::size_t pos =
            r.find("\n" + tag) != std::string::npos ? r.find("\n" + tag) + 1 : r.find(tag);
        if (pos == std::string::npos) {
            return "<missing>";
        }
        const std::size_t end = r.find('\n', pos);
        return r.substr(pos + tag.size(), end - pos - tag.size());
    }
    static void report_text_value(const std::string& key, const std::string& value) {
        sim::boot_report(key + "=" + value + "\n");
    }

    tlq::test::TempDir dir;
    sim::BootHarness harness{64 * 1024};
};

TEST_F(UsbSession, DriveInsertedWhileRunningIsMountedAndListed) {
    const std::string drive = dir.file("drive.img");
    ASSERT_TRUE(sim::make_usb_drive_image(drive, 16, 16));
    // 45 + 4 = 49 characters is listed; 46 + 4 = 50 and 76 + 4 = 80 are skipped, so the limit is
    // 50 characters.
    const std::string name49 = std::string(45, 'a') + ".imx"; // 49 characters: listed
    const std::string name50 = std::string(46, 'b') + ".imx"; // 50 characters: skipped
    const std::string name80 = std::string(76, 'c') + ".IMX"; // 80 characters: skipped
    for (const std::string& name :
         {std::string("UPDATE.IMX"), std::string("update2.imx"), std::string("Update3.iMx"),
          std::string("image.imx.txt"), std::string("W00.WAV"), std::string("w01.wav"),
          std::string("W25.WAV"), std::string("W3.WAV"), name49, name50, name80, std::string("notes.txt")}) {
        ASSERT_TRUE(sim::usb_drive_put_bytes(drive, "/" + name, "x"));
    }
    // A directory whose name ends in .IMX is listed like a file, as the expected images show.
    ASSERT_TRUE(sim::usb_drive_mkdir(drive, "/FOLDER.IMX"));
    // Inserted 5 s after power-on; the unit is slow to report ready for 2 s, so its volume opens late.
    sim::board().config().usb_plan.push_back(sim::UsbPlugAction{5 * kSecond, drive});
    FirmwareScenario s;
    s.run_for = 14 * kSecond;
    // The drive is not ready for 2 s after insertion. The generation counter is preset to
    // 0xFFFFFFFF, so the increment of this mount wraps and must skip 0 to reach 1.
    s.before_start = [] {
        sim::board().usb().drive().faults().not_ready_for = 2 * kSecond;
        gUsbMediaSessionGeneration = 0xFFFFFFFFu;
    };
    // At 6 s the drive has been inserted but is still not ready, so the mask is read short of full
    // and nothing is mounted.
    s.at.push_back({6 * kSecond, [] {
                        report_value("mask_while_not_ready", gUsbMediaHandoffDiagnostic.AcceptanceMask);
                        report_value("mounted_while_not_ready", gIsUsbStickMounted);
                    }});
    s.at_end = [] {
        report_value("mounted", gIsUsbStickMounted);
        report_value("plugs", gPlugEventCount);
        report_value("generation", gUsbMediaSessionGeneration);
        report_value("state", gUsbApplicationSessionDiagnostic.State);
        report_value("status", gUsbApplicationSessionDiagnostic.Status);
        report_value("file_list_status", gUsbApplicationSessionDiagnostic.FileListStatus);
        report_value("media_ok", media == g_fx_media0_ptr && media != nullptr);
        report_value("media_id", gUsbApplicationSessionDiagnostic.MediaId);
        report_value("mask", gUsbMediaHandoffDiagnostic.AcceptanceMask);
        report_value("usb_ok", (gPowerOnStatus & POWER_ON_USB_OK) != 0);
        report_value("errors", usbx_app_error_count);
        // Both lists are written as text lines and compared with report_text, since reported reads
        // numbers.
        sim::boot_report("images=" + listed_names(gUpdateFileNameList, gNumberOfUpdateFileNames) + "\n");
        sim::boot_report("clips=" + wave_names() + "\n");
    };
    ASSERT_EQ(sim::BootEnd::Deadline, boot(std::move(s)).end);
    const std::string& r = harness.report();
    EXPECT_EQ(11, reported(r, "mask_while_not_ready")); // found, driver information, not open yet
    EXPECT_EQ(0, reported(r, "mounted_while_not_ready"));
    EXPECT_EQ(1, reported(r, "mounted"));
    EXPECT_EQ(1, reported(r, "plugs"));
    EXPECT_EQ(1, reported(r, "generation")); // 0xFFFFFFFF + 1 skips 0
    EXPECT_EQ(USB_APPLICATION_SESSION_ACTIVE, reported(r, "state"));
    EXPECT_EQ(0, reported(r, "status"));
    EXPECT_EQ(0, reported(r, "file_list_status"));
    EXPECT_EQ(1, reported(r, "media_ok"));
    EXPECT_EQ(static_cast<long long>(FX_MEDIA_ID), reported(r, "media_id"));
    EXPECT_EQ(15, reported(r, "mask"));
    EXPECT_EQ(1, reported(r, "usb_ok"));
    EXPECT_EQ(0, reported(r, "errors"));
    // Directory order; names of 50 characters and more are skipped, not cut.
    EXPECT_EQ("UPDATE.IMX|update2.imx|Update3.iMx|" + name49 + "|FOLDER.IMX|", report_text("images"));
    EXPECT_EQ("W00.WAV|w01.wav|", report_text("clips"));
}

// Every defective image the packer builds, checked as the update checks it: the refusal reason of
// each defect, and nothing staged. (Valid images are installed: see the update's own tests.)
TEST_F(UsbSession, UpdateImagesFromThePackerAreCheckedWithEachRefusalReason) {
    struct Image {
        const char* name;
        const char* args;
        E_UpdateImageVerdict verdict;
    };
    // Five defects go on drive A and seven on drive B. Each is named for the file put on the
    // drive, with the packer arguments that build it and the verdict expected.
    const Image first[] = {
        {"HDRCRC.IMX", "--defect header-crc", UPDATE_IMAGE_HEADER_CRC},
        {"VERSION.IMX", "--defect version", UPDATE_IMAGE_LAYOUT},
        {"MAINLEN.IMX", "--defect main-length", UPDATE_IMAGE_LAYOUT},
        {"IOCODE.IMX", "--defect io-code", UPDATE_IMAGE_LAYOUT},
        {"MACHINE.IMX", "--defect machine", UPDATE_IMAGE_MACHINE},
    };
    const Image second[] = {
        {"SNDLEN.IMX", "--defect sound-length", UPDATE_IMAGE_LAYOUT},
        {"SNDBLK.IMX", "--defect sound-blocks", UPDATE_IMAGE_LAYOUT},
        {"SNDCRC0.IMX", "--defect sound-crc-without-sound", UPDATE_IMAGE_LAYOUT},
        {"SHORT.IMX", "--defect size-short", UPDATE_IMAGE_LAYOUT},
        {"LONG.IMX", "--defect size-long", UPDATE_IMAGE_LAYOUT},
        {"CODECRC.IMX", "--defect code-crc", UPDATE_IMAGE_PAYLOAD},
        {"SOUNDCRC.IMX", "--defect sound-crc --sound SOUND", UPDATE_IMAGE_PAYLOAD},
    };
    // A 3000-byte sound file of i*13 truncated to 8 bits. Its path replaces the SOUND word in the
    // packer arguments.
    const std::string sound = dir.file("sound.bin");
    {
        std::string bytes(3000, '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<char>(i * 13);
        }
        FILE* f = std::fopen(sound.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // Makes a drive image, runs the packer TLQ_IMXPACK for each image into the temporary
    // directory, and copies the result to the drive's root under the image's name.
    auto make_drive = [&](const std::string& path, const Image* images, std::size_t n) {
        ASSERT_TRUE(sim::make_usb_drive_image(path, 64, 16));
        for (std::size_t i = 0; i < n; ++i) {
            std::string args = images[i].args;
            const std::size_t at = args.find("SOUND");
            if (at != std::string::npos) {
                args.replace(at, 5, sound);
            }
            const std::string file = dir.file(images[i].name);
            ASSERT_EQ(0, std::system((std::string(TLQ_IMXPACK) + " " + args + " " + file).c_str()))
                << images[i].name;
            ASSERT_TRUE(sim::usb_drive_put(path, file, std::string("/") + images[i].name));
        }
    };
    const std::string drive_a = dir.file("a.img");
    const std::string drive_b = dir.file("b.img");
    make_drive(drive_a, first, std::size(first));
    make_drive(drive_b, second, std::size(second));
    // Drive A at power-on, exchanged for drive B at 60 s.
    sim::board().config().usb_plan = {{0, drive_a}, {60 * kSecond, ""}, {61 * kSecond, drive_b}};
    // The scheduled lambdas capture only an index; the name is read from this static vector, which
    // is cleared so it holds only this run's names.
    static std::vector<std::string> names;
    names.clear();
    FirmwareScenario s;
    s.run_for = 120 * kSecond;
    auto schedule = [&](const Image* images, std::size_t n, sim::Nanos start) {
        for (std::size_t i = 0; i < n; ++i) {
            names.push_back(images[i].name);
            const std::size_t k = names.size() - 1;
            // Requests are 6 s apart: drive A's at 10 to 34 s, and drive B's at 70 to 106 s, after
            // B arrives at 61 s.
            const sim::Nanos at = start + static_cast<sim::Nanos>(i) * 6 * kSecond;
            // Selects the listed slot whose name matches and raises the update request. A name not
            // found in the list requests nothing.
            s.at.push_back({at, [k] {
                                for (uint32_t slot = 0; slot < gNumberOfUpdateFileNames; ++slot) {
                                    if (names[k] ==
                                        reinterpret_cast<const char*>(gUpdateFileNameList[slot])) {
                                        gUpdateFileNameIndex = slot;
                                        gIsUpdateCode = 1;
                                    }
                                }
                            }});
            // Five seconds later the result is read: the request flag cleared, the check's
            // verdict, and the progress value.
            s.at.push_back({at + 5 * kSecond, [k] {
                                report_value(names[k] + ".taken", gIsUpdateCode == 0);
                                report_value(names[k] + ".verdict", gUpdateImageCheckStatus.Verdict);
                                report_value(names[k] + ".progress", gGenericProgressPercent);
                            }});
        }
    };
    schedule(first, std::size(first), 10 * kSecond);
    schedule(second, std::size(second), 70 * kSecond);
    s.at_end = [] {
        report_value("plugs", gPlugEventCount);
        // QSPI program operations are counted to show that no refused image was staged.
        report_value("qspi_programs", static_cast<long long>(sim::board().qspi_nor().stats().programs));
    };
    ASSERT_EQ(sim::BootEnd::Deadline, boot(std::move(s)).end);
    const std::string& r = harness.report();
    EXPECT_EQ(2, reported(r, "plugs"));
    for (const auto& names_of_drive : {std::vector<Image>(std::begin(first), std::end(first)),
                                       std::vector<Image>(std::begin(second), std::end(second))}) {
        for (const Image& image : names_of_drive) {
            SCOPED_TRACE(image.name);
            EXPECT_EQ(1, reported(r, std::string(image.name) + ".taken"));
            EXPECT_EQ(image.verdict, reported(r, std::string(image.name) + ".verdict"));
            EXPECT_EQ(GENERIC_PROGRESS_FAILED_CHECK, reported(r, std::string(image.name) + ".progress"));
        }
    }
    EXPECT_EQ(0, reported(r, "qspi_programs"));
}

TEST_F(UsbSession, DrivePulledDuringTheListingEndsTheSession) {
    const std::string drive = dir.file("drive.img");
    ASSERT_TRUE(sim::make_usb_drive_image(drive, 16, 16));
    for (int i = 0; i < 100; ++i) {
        // A hundred long names give the root listing enough directory sectors that the pull at the
        // fifth read falls inside it.
        ASSERT_TRUE(
            sim::usb_drive_put_bytes(drive, "/a long file name number " + std::to_string(i) + ".txt", "x"));
    }
    ASSERT_TRUE(sim::usb_drive_put_bytes(drive, "/LAST.IMX", "x")); // after the point of the pull
    sim::board().config().usb_plan.push_back(sim::UsbPlugAction{0, drive});
    FirmwareScenario s;
    s.run_for = 10 * kSecond;
    s.before_start = [] {
        // Reset here because the command hook is a captureless lambda that counts through this
        // static.
        static int reads_in_listing = 0;
        reads_in_listing = 0;
        // The drive is pulled at the fifth sector read of the root listing.
        sim::board().usb().drive().on_command() = [](std::uint8_t opcode) {
            if (opcode == 0x28 && gUsbApplicationSessionDiagnostic.State == USB_APPLICATION_SESSION_ACTIVE &&
                ++reads_in_listing == 5) {
                report_value("listed_before_pull", gNumberOfUpdateFileNames);
                sim::clock().schedule_hardware(
                    sim::clock().now(), 0, [](void*) { sim::board().usb().remove(); }, nullptr, "pull");
            }
        };
    };
    s.at_end = [] {
        // The hook is removed first, so reads made while reporting are not counted.
        sim::board().usb().drive().on_command() = nullptr;
        report_value("mounted", gIsUsbStickMounted);
        report_value("state", gUsbApplicationSessionDiagnostic.State);
        report_value("status", gUsbApplicationSessionDiagnostic.Status);
        report_value("file_list_status", gUsbApplicationSessionDiagnostic.FileListStatus);
        report_value("unplugs", gUnPlugEventCount);
        report_value("plugs", gPlugEventCount);
        // The committed media pointer, the storage instance and the pending instance must all be
        // cleared by the removal.
        report_value("committed_cleared", g_fx_media0_ptr == nullptr && g_ux_host_class_storage0 == nullptr &&
                                              gUsbPendingStorageInstance == nullptr);
        report_value("listed", gNumberOfUpdateFileNames);
        report_value("errors", usbx_app_error_count);
        report_value("last_status", gUsbMediaEventLastStatus);
    };
    ASSERT_EQ(sim::BootEnd::Deadline, boot(std::move(s)).end);
    const std::string& r = harness.report();
    EXPECT_EQ(1, reported(r, "plugs"));
    EXPECT_EQ(1, reported(r, "unplugs"));
    EXPECT_EQ(0, reported(r, "mounted"));
    EXPECT_EQ(1, reported(r, "committed_cleared"));
    // The removal wrote DETACHED; the listing's failure then marks the record FILE_LIST_FAILED.
    EXPECT_EQ(USB_APPLICATION_SESSION_FILE_LIST_FAILED, reported(r, "state"));
    EXPECT_EQ(0, reported(r, "status"));
    // The listing's own failure status is a FileX I/O error, while the session status stays 0.
    EXPECT_EQ(static_cast<long long>(FX_IO_ERROR), reported(r, "file_list_status"));
    EXPECT_EQ(1, reported(r, "errors"));
    EXPECT_EQ(0, reported(r, "last_status"));
    // The lists stay as the listing left them: the image named last was never reached.
    EXPECT_EQ(0, reported(r, "listed_before_pull"));
    EXPECT_EQ(0, reported(r, "listed"));
}

} // namespace
