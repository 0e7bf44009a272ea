// Rules of the USB service on their own: image and clip names, the update layout, machine and
// CRC rules, the order of the request table, and the stop handshake with the sensor thread.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "core/AppVariables.h"
#include "core/KorvConfig.h"
#include "platform/kernel/host/tx_sim.h"
#include "sim/board/board.h"
#include "synergy_gen/hal_data.h"
#include "usb/UpdateImage.h"
#include "usb/UsbCommStop.h"
#include "usb/UsbFileList.h"
#include "usb/UsbRequests.h"
#include "usb/UsbService.h"

namespace {

// Length as the uint32_t that the name functions take.
uint32_t len(const char* s) {
    return static_cast<uint32_t>(std::strlen(s));
}

// From the cases, a name is listed when it ends in ".imx" in any letter case with at least one
// character before it. ".imx", a trailing ".txt", or a missing dot are refused.
TEST(UsbNames, UpdateImageNames) {
    struct Case {
        const char* name;
        uint32_t listed;
    };
    // The cases cover a name of exactly four characters, "a.imx", and the same stem with another
    // extension.
    for (const Case c : {Case{"UPDATE.IMX", 1}, Case{"update.imx", 1}, Case{"Update.iMx", 1},
                         Case{"a.imx", 1}, Case{".imx", 0}, Case{"image.imx.txt", 0}, Case{"imx", 0},
                         Case{"UPDATE.IMG", 0}, Case{"UPDATEIMX", 0}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.listed, isUsbUpdateImageName(reinterpret_cast<const uint8_t*>(c.name), len(c.name)));
    }
}

// From the cases, a clip name is accepted only as W, exactly two digits from 00 to 24, and ".WAV",
// in any letter case. One or three digits, 25, a letter digit, or '_' for the dot are refused.
TEST(UsbNames, ClipNames) {
    struct Case {
        const char* name;
        uint32_t accepted;
        uint32_t number;
    };
    for (const Case c :
         {Case{"W00.WAV", 1, 0}, Case{"w24.wav", 1, 24}, Case{"W07.wAv", 1, 7}, Case{"W25.WAV", 0, 0},
          Case{"W3.WAV", 0, 0}, Case{"W003.WAV", 0, 0}, Case{"X00.WAV", 0, 0}, Case{"W0A.WAV", 0, 0},
          Case{"W00.WAX", 0, 0}, Case{"W00_WAV", 0, 0}}) {
        SCOPED_TRACE(c.name);
        // Preset to 99 so a number written for a refused name would not pass unseen. The number is
        // compared only for accepted names.
        uint32_t number = 99;
        EXPECT_EQ(c.accepted,
                  getUsbWaveFileNumber(reinterpret_cast<const uint8_t*>(c.name), len(c.name), &number));
        if (c.accepted != 0) {
            EXPECT_EQ(c.number, number);
        }
    }
}

// Twelve passes offer 12 images, W00 to W11, and w12 to w23. All 24 clips fit, but only IMAGE0 to
// IMAGE8 are kept, so the ninth slot holds IMAGE8 and the tenth stays zero.
TEST(UsbNames, ListsKeepNineImagesAndTwentyFourClips) {
    gNumberOfUpdateFileNames = 0;
    gNumberOfWaveFileNames = 0;
    // Clearing the whole list first is what makes the empty tenth slot a meaningful check.
    std::memset(gUpdateFileNameList, 0, sizeof(gUpdateFileNameList));
    for (int i = 0; i < 12; ++i) {
        // Cleared before each image name. The clip names written after it are all seven characters
        // long, so each overwrites the one before exactly.
        std::memset(gCurrentFileName, 0, sizeof(gCurrentFileName));
        std::snprintf(reinterpret_cast<char*>(gCurrentFileName), sizeof(gCurrentFileName), "IMAGE%d.IMX", i);
        testAndSaveFilename();
        std::snprintf(reinterpret_cast<char*>(gCurrentFileName), sizeof(gCurrentFileName), "W%02d.WAV", i);
        testAndSaveFilename();
        std::snprintf(reinterpret_cast<char*>(gCurrentFileName), sizeof(gCurrentFileName), "w%02d.wav",
                      i + 12);
        testAndSaveFilename();
    }
    EXPECT_EQ(9u, gNumberOfUpdateFileNames);
    EXPECT_STREQ("IMAGE8.IMX", reinterpret_cast<const char*>(gUpdateFileNameList[8]));
    EXPECT_EQ(0, gUpdateFileNameList[9][0]); // the tenth slot stays empty
    EXPECT_EQ(24u, gNumberOfWaveFileNames);
}

// A damaged directory can give names with characters FAT does not allow: a path separator makes
// the update job open another path than the entry's, the others open nothing. None is listed.
TEST(UsbNames, NamesWithCharactersFatDoesNotAllowAreNotListed) {
    // images and clips are the counts one name is expected to add to each list.
    struct Case {
        const char* name;
        uint32_t images;
        uint32_t clips;
    };
    // The last two names are controls: spaces and parentheses do not stop an image name, and
    // W05.WAV still counts as a clip.
    for (const Case c : {Case{"dir\\UPDATE.IMX", 0, 0}, Case{"dir/UPDATE.IMX", 0, 0},
                         Case{"UP*DATE.IMX", 0, 0}, Case{"C:UPDATE.IMX", 0, 0}, Case{"<UPDATE>.IMX", 0, 0},
                         Case{"UP?.imx", 0, 0}, Case{"UP|DATE.imx", 0, 0}, Case{"\"UP\".imx", 0, 0},
                         Case{"UP\x01.imx", 0, 0}, Case{"an update (1).imx", 1, 0}, Case{"W05.WAV", 0, 1}}) {
        SCOPED_TRACE(c.name);
        // Both counters are reset for each name, so each case sees only its own effect.
        gNumberOfUpdateFileNames = 0;
        gNumberOfWaveFileNames = 0;
        std::memset(gCurrentFileName, 0, sizeof(gCurrentFileName));
        std::strcpy(reinterpret_cast<char*>(gCurrentFileName), c.name);
        testAndSaveFilename();
        EXPECT_EQ(c.images, gNumberOfUpdateFileNames);
        EXPECT_EQ(c.clips, gNumberOfWaveFileNames);
    }
}

// A zeroed header with version 1, machine mask 1, a main code length of 0x400000, and no sound.
// The Layout cases start from it and change one field.
S_UpdateHeaderStructure valid_header() {
    S_UpdateHeaderStructure h;
    std::memset(&h, 0, sizeof(h));
    h.UpdateVersion = 1;
    h.MachineMask = 1;
    h.MainCodeLength = 0x400000;
    return h;
}

// From the cases, a layout is valid with version 1 and main code of exactly 0x400000. Sound must
// be whole 0x400 blocks, up to 0x480000, with a sound CRC only when there is sound. There must be
// no IO code, and the file size must match exactly.
TEST(UpdateImageRules, Layout) {
    struct Case {
        const char* name;
        void (*change)(S_UpdateHeaderStructure& h);
        // Added to 256 plus the main code and sound lengths, which is the file size each case
        // passes.
        int64_t size_delta; // file size against header + both images
        uint32_t valid;
    };
    const Case cases[] = {
        {"code only", [](S_UpdateHeaderStructure&) {}, 0, 1},
        {"sound crc without sound", [](S_UpdateHeaderStructure& h) { h.AudioCrc = 1; }, 0, 0},
        {"largest sound",
         [](S_UpdateHeaderStructure& h) {
             h.AudioLength = 0x480000;
             h.AudioCrc = 5;
         },
         0, 1},
        {"sound one block too long", [](S_UpdateHeaderStructure& h) { h.AudioLength = 0x480400; }, 0, 0},
        {"sound not in blocks", [](S_UpdateHeaderStructure& h) { h.AudioLength = 1000; }, 0, 0},
        {"version 2", [](S_UpdateHeaderStructure& h) { h.UpdateVersion = 2; }, 0, 0},
        {"short code", [](S_UpdateHeaderStructure& h) { h.MainCodeLength = 0x3FFC00; }, 0, 0},
        {"io code", [](S_UpdateHeaderStructure& h) { h.IoCodeLength = 4; }, 0, 0},
        {"file a byte short", [](S_UpdateHeaderStructure&) {}, -1, 0},
        {"file a byte long", [](S_UpdateHeaderStructure&) {}, 1, 0},
        {"file 4 GiB longer", [](S_UpdateHeaderStructure&) {}, 0x100000000ll, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        S_UpdateHeaderStructure h = valid_header();
        c.change(h);
        // Code only: 256 + 0x400000 = 0x400100 bytes. The 4 GiB case differs from the valid size
        // only above bit 31, so the size has to be compared in 64 bits.
        const uint64_t size =
            uint64_t{256} + h.MainCodeLength + h.AudioLength + static_cast<uint64_t>(c.size_delta);
        EXPECT_EQ(c.valid, isTlqUpdateLayoutValid(&h, size));
    }
}

// Mask 1 is accepted for TLQ only and mask 2 for VUNE only; mask 3 is refused for ZUH_5.
TEST(UpdateImageRules, MachineMask) {
    EXPECT_EQ(1u, isTlqUpdateMachineAccepted(1, MACHINE_TYPE_TLQ));
    EXPECT_EQ(0u, isTlqUpdateMachineAccepted(2, MACHINE_TYPE_TLQ));
    EXPECT_EQ(1u, isTlqUpdateMachineAccepted(2, MACHINE_TYPE_VUNE));
    EXPECT_EQ(0u, isTlqUpdateMachineAccepted(1, MACHINE_TYPE_VUNE));
    EXPECT_EQ(0u, isTlqUpdateMachineAccepted(3, MACHINE_TYPE_ZUH_5));
}

// updateImageCrc works through the CRC unit, so the unit is opened first. The test checks fixed
// values, chaining across calls, and a failing unit.
TEST(UpdateImageRules, CrcVectorsAndChaining) {
    ASSERT_EQ(SSP_SUCCESS, g_crc.p_api->open(g_crc.p_ctrl, g_crc.p_cfg));
    struct Case {
        std::vector<uint8_t> bytes;
        uint32_t seed;
        uint32_t crc;
    };
    const std::vector<uint8_t> text{'1', '2', '3', '4', '5', '6', '7', '8'};
    // Each vector pairs bytes and a seed with the value expected. The same four bytes give
    // different values with seed 57 and seed 0.
    for (const Case& c :
         {Case{{1, 2, 3, 4}, 57, 0x2C54A7ABu}, Case{{1, 2, 3, 4}, 0, 0xDAAF3A34u},
          Case{std::vector<uint8_t>(252, 0), 57, 0x5C638D8Fu},
          Case{std::vector<uint8_t>(1024, 0xFF), 57, 0x84AC248Au}, Case{text, 57, 0x1FAB8088u},
          // a trailing part of fewer than four bytes is not fed
          Case{{1, 2, 3, 4, 9, 9, 9}, 57, 0x2C54A7ABu}}) {
        uint32_t crc = 0;
        ASSERT_EQ(1u, updateImageCrc(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), c.seed, &crc));
        EXPECT_EQ(c.crc, crc);
    }
    // Pieces chained give the value of one pass.
    std::vector<uint8_t> data(4096);
    for (std::size_t i = 0; i < data.size(); ++i) {
        // The byte pattern is i*31+7 truncated to 8 bits, so it is not uniform across the buffer.
        data[i] = static_cast<uint8_t>(i * 31 + 7);
    }
    // Chaining starts from the same seed 57 as the single pass. Each 1024-byte piece is fed the
    // previous result as its seed, and four pieces must equal the whole 4096 bytes.
    uint32_t whole = 0, chained = 57;
    ASSERT_EQ(1u, updateImageCrc(data.data(), 4096, 57, &whole));
    for (uint32_t at = 0; at < 4096; at += 1024) {
        ASSERT_EQ(1u, updateImageCrc(data.data() + at, 1024, chained, &chained));
    }
    EXPECT_EQ(whole, chained);
    // A CRC unit that fails is a failure, not a CRC.
    sim::board().crc().faults().calculate_fails = true;
    uint32_t crc = 0;
    EXPECT_EQ(0u, updateImageCrc(data.data(), 4096, 57, &crc));
    sim::board().crc().faults() = {};
    // Closed again: a boot of the firmware later in this process opens the unit itself.
    EXPECT_EQ(SSP_SUCCESS, g_crc.p_api->close(g_crc.p_ctrl));
}

// Request words set together: one per pass, in the table's order; words 3 to 7 only when 1.
TEST(UsbRequestTable, OneRequestPerPassInOrder) {
    // Three request words and the export word are set at once. Each call serves the first set word
    // in table order and returns 1, and it returns 0 when none is left.
    gIsSaveCodeImage = 1;
    gIsLoadAudioFiles = 1;
    gIsNewSaveLogRecordsFromSdToUsb = 2;
    // The write-size command is served first. With no drive it ends FAILED, records command 7, and
    // clears the command word.
    gUsbWriteSizeDiagnosticCommand = 7; // any non-zero value is taken
    gGenericProgressPercent = 0;
    EXPECT_EQ(1u, usbServeOneRequest());
    EXPECT_EQ(0u, gUsbWriteSizeDiagnosticCommand);
    EXPECT_EQ(USB_DIAGNOSTIC_STATE_FAILED, gUsbWriteSizeDiagnosticStatus.State);
    EXPECT_EQ(7u, gUsbWriteSizeDiagnosticStatus.Command);
    EXPECT_EQ(1u, gIsSaveCodeImage);
    EXPECT_EQ(1u, usbServeOneRequest());
    EXPECT_EQ(0u, gIsSaveCodeImage);
    EXPECT_EQ(1u, gIsLoadAudioFiles);
    // Save code image is served second, and without a drive its progress ends at the storage
    // failure value.
    EXPECT_EQ(GENERIC_PROGRESS_FAILED_STORAGE, gGenericProgressPercent); // no drive: never success
    EXPECT_EQ(1u, usbServeOneRequest());
    EXPECT_EQ(0u, gIsLoadAudioFiles);
    EXPECT_EQ(0u, usbServeOneRequest()); // the export word holds 2: ignored
    EXPECT_EQ(2u, gIsNewSaveLogRecordsFromSdToUsb);
    // Reset so later tests start with no export request.
    gIsNewSaveLogRecordsFromSdToUsb = 0;
}

// The stop handshake against a sensor thread that acknowledges after 3 ticks, or never.
class StopHandshake : public ::testing::Test {
  protected:
    // The simulated kernel is reset before and after, so threads and time from one run do not
    // reach the next.
    void SetUp() override { tx_sim_reset(); }
    void TearDown() override { tx_sim_reset(); }
    // Fields default to 99 so a value that the USB thread never wrote stays visible.
    struct Result {
        uint32_t answer = 99;
        ULONG ticks = 0;
        uint32_t request_after = 99;
        uint32_t ack_after = 99;
    };
    // Starts a USB thread at priority 13 that waits for the stop and then resumes, and a sensor
    // thread at priority 7. The sensor thread acknowledges from its fourth tick on. Thread entries
    // are captureless lambdas, so results and options pass through statics.
    Result run(bool sensor_answers) {
        static Result r;
        static bool answers;
        r = Result{};
        answers = sensor_answers;
        // Both flags start at 0, so any 1 seen later was written during this run.
        gIsStopCommunications = 0;
        gIsCommunicationsStopped = 0;
        // A 20 s limit of simulated time bounds the kernel run.
        tx_sim_set_deadline(20 * sim::kSecond);
        tx_sim_kernel_enter([](void*) {
            static TX_THREAD usb, sensor;
            static unsigned char s1[1024], s2[1024];
            tx_thread_create(
                &usb, "USB",
                [](ULONG) {
                    const ULONG start = tx_time_get();
                    r.answer = waitForUpdateCommunicationsStop();
                    // Ticks spent in the wait, and the request flag as the wait left it, are
                    // captured before resumeUpdateCommunications changes the flags.
                    r.ticks = tx_time_get() - start;
                    r.request_after = gIsStopCommunications;
                    resumeUpdateCommunications();
                    r.ack_after = gIsCommunicationsStopped;
                },
                0, s1, sizeof(s1), 13, 13, 1, TX_AUTO_START);
            tx_thread_create(
                &sensor, "Sensor",
                [](ULONG) {
                    // With answers false the loop body never runs and the thread returns at once,
                    // so no acknowledgement ever comes.
                    for (int i = 0; answers; ++i) {
                        // The acknowledgement is given only from i = 3, which is the 3-tick answer
                        // the ticks ≤ 4 bound allows for.
                        if (i >= 3 && gIsStopCommunications == 1) {
                            gIsCommunicationsStopped = 1;
                        }
                        tx_thread_sleep(1);
                    }
                },
                0, s2, sizeof(s2), 7, 7, 1, TX_AUTO_START);
        });
        return r;
    }
};

// An acknowledged stop returns 1 with the request still raised. Resuming then clears both the
// acknowledgement and the request.
TEST_F(StopHandshake, AcknowledgedStopAndItsRelease) {
    const Result r = run(true);
    EXPECT_EQ(1u, r.answer);
    EXPECT_LE(r.ticks, 4u);
    EXPECT_EQ(1u, r.request_after);
    EXPECT_EQ(0u, r.ack_after);
    EXPECT_EQ(0u, gIsStopCommunications);
}

// Without an acknowledgement the wait gives up after exactly 1000 ticks, returns 0, and has
// already withdrawn its request.
TEST_F(StopHandshake, NoAcknowledgementWithinAThousandTicks) {
    const Result r = run(false);
    EXPECT_EQ(0u, r.answer);
    EXPECT_EQ(1000u, r.ticks);
    EXPECT_EQ(0u, r.request_after);
}

} // namespace
