// The USB evidence session's steps called directly, outside the kernel, over a FAT volume in
// memory that stands for the committed drive: the folder prepared and read back with mtools, the
// run finalised (digests checked with sha256sum), and each way a recording ends incomplete.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "core/AppVariables.h"
#include "qualification/evidence/JrwSdqUsbEvidence.h"
#include "sdcard/SdCardStatus.h"
#include "sim/board/board.h"
#include "synergy_gen/common_data.h"
#include "tests/platform/fs/fat_support.h"
#include "usb/UsbService.h"

namespace tlq::test {
namespace {

constexpr uint32_t kRun = 301580193; // 2026-07-23 12:16:33 UTC
constexpr uint32_t kOtherRun = 301590000;
const char kFolder[] = "/SDQ11F9BFA1";

class EvidenceSession : public ::testing::Test {
  public:
    void SetUp() override {
        sim::reset_board();
        ASSERT_TRUE(sim::board().code_flash().attach(dir.file("code-flash.bin")));
        use_drive(ImageSpec{16, 16 * 1024});
        std::memset(&gJrwSdQualificationUsbEvidenceStatus, 0, sizeof(gJrwSdQualificationUsbEvidenceStatus));
        gJrwSdQualificationUsbEvidenceCommand = 0;
        gSeconds2017 = kRun + 7;
        gRamConfig.Sys_SerialNumber = 1234567;
        gSdCardState = SD_CARD_STATE_UNAVAILABLE;
        gSdCardDetectionStatus.State = SD_CARD_DETECTION_READY;
        S_JrwSdQualificationStatus& q = gJrwSdQualificationStatus;
        std::memset(&q, 0, sizeof(q));
        q.AbiVersion = JRW_SDQ_ABI_VERSION;
        q.CatalogVersion = JRW_SDQ_CATALOG_VERSION;
        q.ObjectSize = JRW_SDQ_STATUS_OBJECT_SIZE;
        q.Mode = JRW_SDQ_MODE_FULL_RUN;
        q.SessionFlags = JRW_SDQ_SESSION_USB_EVIDENCE;
        q.WorkflowState = JRW_SDQ_WORKFLOW_RUNNING;
        q.StartTick = 100;
    }
    void TearDown() override {
        unplug();
        (void)volume->close();
    }

    void use_drive(const ImageSpec& spec) {
        if (volume != nullptr) {
            (void)volume->close();
        }
        spec_ = spec;
        make_image(image, spec);
        volume = std::make_unique<Volume>();
        ASSERT_TRUE(volume->load(image));
        ASSERT_EQ(FX_SUCCESS, volume->open());
        plug(volume->media(), ++generation);
    }
    static void plug(FX_MEDIA* drive, uint32_t session) {
        media = drive;
        g_fx_media0_ptr = drive;
        gUsbMediaSessionGeneration = session;
        gIsUsbStickMounted = 1;
    }
    static void unplug() {
        gIsUsbStickMounted = 0;
        g_fx_media0_ptr = nullptr;
        media = nullptr;
    }
    // The qualification asks for evidence of `run` (status and command in the same pass).
    static void ask(uint32_t run) {
        gJrwSdQualificationStatus.RunId = run;
        gJrwSdQualificationUsbEvidenceCommand = run;
    }
    static void complete_run() {
        S_JrwSdQualificationStatus& q = gJrwSdQualificationStatus;
        q.WorkflowState = JRW_SDQ_WORKFLOW_COMPLETE;
        q.CurrentStep = 10;
        q.CompletedStepMask = 0x3FF;
        for (uint32_t i = 0; i < JRW_SDQ_FULL_STEP_COUNT; ++i) {
            q.Result[i].TechnicalResult = JRW_SDQ_RESULT_PASS;
        }
    }
    static S_JrwSdQualificationUsbEvidenceStatus evidence() { return gJrwSdQualificationUsbEvidenceStatus; }

    // A file of the drive as mtools reads it ("" when missing).
    std::string drive_file(const std::string& path) {
        EXPECT_TRUE(volume->save(image));
        int code = 0;
        const std::string bytes = mcopy_out(image, spec_, path, &code);
        return code == 0 ? bytes : std::string();
    }
    std::string sha256sum(const std::string& bytes) {
        const std::string file = dir.file("hashed.bin");
        TempDir::write(file, bytes);
        return run("sha256sum " + quote(file)).output.substr(0, 64);
    }
    std::string code_flash_sha256sum() {
        return run("head -c 4194304 " + quote(dir.file("code-flash.bin")) + " | sha256sum")
            .output.substr(0, 64);
    }

    TempDir dir;
    std::string image = dir.file("drive.img");
    std::unique_ptr<Volume> volume;
    ImageSpec spec_{16, 16 * 1024};
    uint32_t generation = 0;
};

void expect_evidence(uint32_t state, uint32_t status) {
    const S_JrwSdQualificationUsbEvidenceStatus e = gJrwSdQualificationUsbEvidenceStatus;
    EXPECT_EQ(state, e.State);
    EXPECT_EQ(status, e.LastStatus);
    EXPECT_EQ(0u, e.PublishSequence % 2);
    EXPECT_EQ(JRW_SDQ_ABI_VERSION, e.AbiVersion);
    EXPECT_EQ(52u, e.ObjectSize);
}

// A new run: the folder with its plan (the firmware digest equals sha256sum of the code flash),
// an empty event log that takes the first line in the same pass, the run index with its header
// and the latest-run pointer, as mtools reads them.
TEST_F(EvidenceSession, NewRunPreparesItsFolderAndRecords) {
    ASSERT_TRUE(drive_file("/RUNS.CSV").empty());
    ask(kRun);
    serviceJrwSdqUsbEvidence();
    expect_evidence(JRW_SDQ_USB_EVIDENCE_RECORDING, 0);
    EXPECT_EQ(0u, gJrwSdQualificationUsbEvidenceCommand);
    EXPECT_EQ(kRun, evidence().RunId);
    EXPECT_EQ(1u, evidence().SnapshotCount);
    EXPECT_STREQ("\\SDQ11F9BFA1", evidence().Directory);
    EXPECT_GE(evidence().FreeBytes, JRW_SDQ_USB_MINIMUM_FREE_BYTES);

    const std::string digest = code_flash_sha256sum();
    ASSERT_EQ(64u, digest.size());
    EXPECT_EQ("{\"schema\":\"tlq-sdq-489-plan/v1\",\"run_id\":301580193,\"catalog\":2,\"session_flags\":2,"
              "\"start_tick\":100,\"utc_seconds_2017\":301580200,\"firmware_version\":\"Version 00-05-00\","
              "\"srec_image_sha256\":\"" +
                  digest + "\"}\n",
              drive_file(std::string(kFolder) + "/PLAN.JSON"));
    EXPECT_EQ("{\"tick\":0,\"utc_seconds_2017\":301580200,\"workflow\":3,\"reason\":0,\"step\":0,\"leaf\":0,"
              "\"mask\":0,\"progress_permille\":0}\n",
              drive_file(std::string(kFolder) + "/EVENTS.NDJ"));
    EXPECT_EQ("start_utc,controller_model,controller_serial,mode,run_id,folder,summary,completion_marker\r\n"
              "2026-07-23T12:16:33Z,Not Configured,01234567,FAST_NO_487,301580193,SDQ11F9BFA1,SUMMARY.TXT,"
              "DONE.OK\r\n",
              drive_file("/RUNS.CSV"));
    EXPECT_EQ("LATEST SERVICE 489 RUN\r\n\r\nStarted UTC: 2026-07-23T12:16:33Z\r\n"
              "Controller: Not Configured  Serial: 01234567\r\nMode: FAST_NO_487\r\nRun ID: 301580193\r\n"
              "Folder: SDQ11F9BFA1\r\n\r\nOpen SDQ11F9BFA1\\SUMMARY.TXT for the plain-language result.\r\n"
              "The run is complete only when SDQ11F9BFA1\\DONE.OK exists.\r\n",
              drive_file("/LATEST.TXT"));
    EXPECT_TRUE(drive_file("/LATEST.NEW").empty());
}

// The completed run is finalised once and stays COMPLETE in the passes after (published COMPLETE,
// not overwritten as incomplete); the manifest holds the digests of the four files as sha256sum
// computes them, DONE.OK the manifest's. A second finalisation fails at its first file (11) and
// changes nothing.
TEST_F(EvidenceSession, CompletedRunIsFinalisedAndStaysComplete) {
    ask(kRun);
    serviceJrwSdqUsbEvidence();
    complete_run();
    gSeconds2017 = kRun + 3600;
    serviceJrwSdqUsbEvidence();
    expect_evidence(JRW_SDQ_USB_EVIDENCE_COMPLETE, 0);
    serviceJrwSdqUsbEvidence();
    serviceJrwSdqUsbEvidence();
    expect_evidence(JRW_SDQ_USB_EVIDENCE_COMPLETE, 0);
    EXPECT_EQ(2u, evidence().SnapshotCount);

    const std::string folder = kFolder;
    std::string manifest = "{\"schema\":\"tlq-sdq-489-manifest/v1\",\"run_id\":301580193,\"sha256\":{";
    const char* names[] = {"PLAN.JSON", "EVENTS.NDJ", "RESULTS.JSON", "SUMMARY.TXT"};
    for (const char* name : names) {
        const std::string bytes = drive_file(folder + "/" + name);
        ASSERT_FALSE(bytes.empty()) << name;
        manifest +=
            std::string(name == names[0] ? "" : ",") + "\"" + name + "\":\"" + sha256sum(bytes) + "\"";
    }
    manifest += "}}\n";
    EXPECT_EQ(manifest, drive_file(folder + "/MANIFEST.JSON"));
    const std::string done = drive_file(folder + "/DONE.OK");
    EXPECT_EQ("{\"manifest_sha256\":\"" + sha256sum(manifest) + "\"}\n", done);
    const std::string events = drive_file(folder + "/EVENTS.NDJ");
    EXPECT_NE(std::string::npos,
              events.find("\"workflow\":6,\"reason\":0,\"step\":10,\"leaf\":0,\"mask\":1023"));
    const std::string summary = drive_file(folder + "/SUMMARY.TXT");
    EXPECT_NE(std::string::npos, summary.find("Duration: 1:00:00\r\n"));
    EXPECT_NE(std::string::npos, summary.find("SREC image SHA-256: " + code_flash_sha256sum() + "\r\n"));
    EXPECT_NE(std::string::npos, summary.find("Evidence folder: SDQ11F9BFA1\r\n"));

    S_JrwSdQualificationStatus q = gJrwSdQualificationStatus;
    EXPECT_EQ(FX_ALREADY_CREATED, jrwSdqUsbFinalize(&q));
    EXPECT_EQ(done, drive_file(folder + "/DONE.OK"));
    EXPECT_EQ(manifest, drive_file(folder + "/MANIFEST.JSON"));
}

// A recording still open when the qualification moves on to another run is closed as incomplete;
// a new run's command is taken whatever the state, and a run without evidence closes it too.
TEST_F(EvidenceSession, AnotherRunClosesTheOpenRecording) {
    ask(kRun);
    serviceJrwSdqUsbEvidence();
    expect_evidence(JRW_SDQ_USB_EVIDENCE_RECORDING, 0);
    const uint32_t sequence = evidence().PublishSequence;
    ask(kOtherRun); // the old run ended and a new one started before the USB Thread looked
    serviceJrwSdqUsbEvidence();
    expect_evidence(JRW_SDQ_USB_EVIDENCE_RECORDING, 0);
    EXPECT_EQ(kOtherRun, evidence().RunId);
    EXPECT_FALSE(drive_file("/SDQ11F9E5F0/PLAN.JSON").empty());
    EXPECT_GT(evidence().PublishSequence, sequence + 4); // the old run's close was published
    // The run index keeps its header and first row; the pointer names the new folder.
    const std::string runs = drive_file("/RUNS.CSV");
    EXPECT_EQ(3, std::count(runs.begin(), runs.end(), '\n'));
    EXPECT_EQ(0u, runs.find("start_utc,"));
    EXPECT_EQ(runs.find("start_utc,", 1), std::string::npos);
    EXPECT_NE(std::string::npos, runs.find(",SDQ11F9BFA1,"));
    EXPECT_NE(std::string::npos, runs.find(",SDQ11F9E5F0,"));
    EXPECT_NE(std::string::npos, drive_file("/LATEST.TXT").find("Folder: SDQ11F9E5F0\r\n"));

    gJrwSdQualificationStatus.RunId = kOtherRun + 1; // a run without evidence
    serviceJrwSdqUsbEvidence();
    expect_evidence(JRW_SDQ_USB_EVIDENCE_INCOMPLETE, JRW_SDQ_USB_STATUS_MISMATCH);
    EXPECT_TRUE(drive_file("/SDQ11F9E5F0/DONE.OK").empty());
}

// The run's end gives the card up and the SD card service opens it again: the finalisation waits
// for the detection's verdict, so that the summary tells the card's identity.
TEST_F(EvidenceSession, FinalisationWaitsForTheCardsVerdict) {
    ask(kRun);
    serviceJrwSdqUsbEvidence();
    complete_run();
    gSdCardState = SD_CARD_STATE_OPENING;
    gSdCardDetectionStatus.State = SD_CARD_DETECTION_CHECKING;
    serviceJrwSdqUsbEvidence();
    expect_evidence(JRW_SDQ_USB_EVIDENCE_RECORDING, 0);
    EXPECT_TRUE(drive_file(std::string(kFolder) + "/RESULTS.JSON").empty());
    gSdCardState = SD_CARD_STATE_UNAVAILABLE;
    gSdCardDetectionStatus.State = SD_CARD_DETECTION_READY;
    serviceJrwSdqUsbEvidence();
    expect_evidence(JRW_SDQ_USB_EVIDENCE_COMPLETE, 0);
}

// The firmware digest covers the 4 MiB of code flash, erased bytes included: it equals sha256sum
// of the simulator's code flash image, here one with a program in its first blocks.
TEST(EvidenceFirmwareDigest, EqualsSha256sumOfTheCodeFlash) {
    TempDir dir;
    sim::reset_board();
    const std::string path = dir.file("code-flash.bin");
    std::string code(4u << 20, '\xFF');
    for (std::size_t i = 0; i < 300000; ++i) {
        code[i] = static_cast<char>((i * 2654435761u) >> 13);
    }
    TempDir::write(path, code);
    ASSERT_TRUE(sim::board().code_flash().attach(path));
    char digest[JRW_SDQ_SHA256_TEXT_BYTES];
    jrwSdqFirmwareImageSha256(digest);
    const std::string expected = run("head -c 4194304 " + quote(path) + " | sha256sum").output.substr(0, 64);
    EXPECT_EQ(expected, digest);
}

// The run ended blocked: incomplete with 144, no results.
TEST_F(EvidenceSession, BlockedRunEndsIncomplete) {
    ask(kRun);
    serviceJrwSdqUsbEvidence();
    gJrwSdQualificationStatus.WorkflowState = JRW_SDQ_WORKFLOW_BLOCKED;
    serviceJrwSdqUsbEvidence();
    expect_evidence(JRW_SDQ_USB_EVIDENCE_INCOMPLETE, JRW_SDQ_USB_STATUS_MISMATCH);
    EXPECT_TRUE(drive_file(std::string(kFolder) + "/RESULTS.JSON").empty());
}

// The command waits until the qualification's status names its run, so that the plan copies
// that run.
TEST_F(EvidenceSession, CommandWaitsForItsRunToBePublished) {
    gJrwSdQualificationStatus.RunId = kRun - 1;
    gJrwSdQualificationUsbEvidenceCommand = kRun;
    serviceJrwSdqUsbEvidence();
    EXPECT_EQ(JRW_SDQ_USB_EVIDENCE_IDLE, evidence().State);
    EXPECT_EQ(0u, evidence().PublishSequence);
    EXPECT_EQ(kRun, gJrwSdQualificationUsbEvidenceCommand);
    gJrwSdQualificationStatus.RunId = kRun;
    serviceJrwSdqUsbEvidence();
    expect_evidence(JRW_SDQ_USB_EVIDENCE_RECORDING, 0);
}

// A reboot after the plan was written: the same run resumes into its folder and keeps appending
// to its event log; the run index gets no second row.
TEST_F(EvidenceSession, ResumeAfterRebootKeepsAppending) {
    ask(kRun);
    serviceJrwSdqUsbEvidence();
    const std::string runs = drive_file("/RUNS.CSV");
    std::memset(&gJrwSdQualificationUsbEvidenceStatus, 0, sizeof(gJrwSdQualificationUsbEvidenceStatus));
    plug(volume->media(), ++generation); // the drive committed again after the reboot
    ask(kRun);
    serviceJrwSdqUsbEvidence();
    expect_evidence(JRW_SDQ_USB_EVIDENCE_RECORDING, 0);
    const std::string events = drive_file(std::string(kFolder) + "/EVENTS.NDJ");
    EXPECT_EQ(2, std::count(events.begin(), events.end(), '\n'));
    EXPECT_EQ(runs, drive_file("/RUNS.CSV"));
}

// Preflight refusals: each publishes INCOMPLETE with its status.
TEST_F(EvidenceSession, PreflightRefusals) {
    struct Case {
        const char* name;
        void (*arrange)(EvidenceSession* t);
        uint32_t status;
        bool folder_written;
    };
    const Case cases[] = {
        {"no drive committed", [](EvidenceSession*) { unplug(); }, JRW_SDQ_USB_STATUS_NO_MEDIA, false},
        {"less than 10 MiB free",
         [](EvidenceSession* t) {
             t->use_drive(ImageSpec{16, 8 * 1024});
         },
         JRW_SDQ_USB_STATUS_NO_SPACE, false},
        {"folder already completed",
         [](EvidenceSession* t) {
             ASSERT_EQ(FX_SUCCESS, fx_directory_create(t->volume->media(), "\\SDQ11F9BFA1"));
             ASSERT_EQ(FX_SUCCESS, t->volume->write_file("\\SDQ11F9BFA1\\EVENTS.NDJ", ""));
             ASSERT_EQ(FX_SUCCESS, t->volume->write_file("\\SDQ11F9BFA1\\DONE.OK", "{}"));
             // A plan of this run.
             S_JrwSdQualificationStatus q = gJrwSdQualificationStatus;
             q.RunId = kRun;
             char digest[JRW_SDQ_SHA256_TEXT_BYTES];
             jrwSdqFirmwareImageSha256(digest);
             char plan[512];
             const uint32_t n = jrwSdqUsbPlanText(&q, 5, digest, plan, sizeof(plan));
             ASSERT_EQ(FX_SUCCESS, t->volume->write_file("\\SDQ11F9BFA1\\PLAN.JSON", std::string(plan, n)));
         },
         JRW_SDQ_USB_STATUS_EXISTS, true},
        {"folder of another firmware",
         [](EvidenceSession* t) {
             ASSERT_EQ(FX_SUCCESS, fx_directory_create(t->volume->media(), "\\SDQ11F9BFA1"));
             ASSERT_EQ(FX_SUCCESS, t->volume->write_file("\\SDQ11F9BFA1\\EVENTS.NDJ", ""));
             S_JrwSdQualificationStatus q = gJrwSdQualificationStatus;
             q.RunId = kRun;
             char plan[512];
             const uint32_t n = jrwSdqUsbPlanText(&q, 5, std::string(64, '0').c_str(), plan, sizeof(plan));
             ASSERT_EQ(FX_SUCCESS, t->volume->write_file("\\SDQ11F9BFA1\\PLAN.JSON", std::string(plan, n)));
         },
         JRW_SDQ_USB_STATUS_MISMATCH, true},
        {"folder without its plan",
         [](EvidenceSession* t) {
             ASSERT_EQ(FX_SUCCESS, fx_directory_create(t->volume->media(), "\\SDQ11F9BFA1"));
         },
         FX_NOT_FOUND, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        use_drive(ImageSpec{16, 16 * 1024});
        std::memset(&gJrwSdQualificationUsbEvidenceStatus, 0, sizeof(gJrwSdQualificationUsbEvidenceStatus));
        c.arrange(this);
        ask(kRun);
        serviceJrwSdqUsbEvidence();
        expect_evidence(JRW_SDQ_USB_EVIDENCE_INCOMPLETE, c.status);
        EXPECT_EQ(0u, gJrwSdQualificationUsbEvidenceCommand);
        if (media != nullptr) {
            EXPECT_TRUE(drive_file("/RUNS.CSV").empty());
            EXPECT_EQ(c.folder_written,
                      !drive_file(std::string(kFolder) + "/PLAN.JSON").empty() || c.status == FX_NOT_FOUND);
        }
        plug(volume->media(), ++generation);
    }
}

// The drive leaves or is exchanged during the recording: INCOMPLETE with 0x11, also when another
// drive is committed in the same media slot; a publication of the USB Thread racing the removal
// cannot bring the recording back.
TEST_F(EvidenceSession, DriveRemovedOrExchanged) {
    struct Case {
        const char* name;
        void (*change)(EvidenceSession* t);
    };
    const Case cases[] = {
        {"removal notified",
         [](EvidenceSession*) {
             jrwSdqUsbEvidenceDriveRemoved(); // the USB Thread makes no pass after a removal
             expect_evidence(JRW_SDQ_USB_EVIDENCE_INCOMPLETE, JRW_SDQ_USB_STATUS_NO_MEDIA);
             unplug();
         }},
        {"exchanged in the same media slot",
         [](EvidenceSession* t) { plug(t->volume->media(), ++t->generation); }},
        {"media closed", [](EvidenceSession*) { g_fx_media0_ptr = nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(&gJrwSdQualificationUsbEvidenceStatus, 0, sizeof(gJrwSdQualificationUsbEvidenceStatus));
        plug(volume->media(), ++generation);
        ask(kRun + generation); // a fresh folder each time
        serviceJrwSdqUsbEvidence();
        expect_evidence(JRW_SDQ_USB_EVIDENCE_RECORDING, 0);
        c.change(this);
        serviceJrwSdqUsbEvidence();
        expect_evidence(JRW_SDQ_USB_EVIDENCE_INCOMPLETE, JRW_SDQ_USB_STATUS_NO_MEDIA);
        jrwSdqUsbPublish(JRW_SDQ_USB_EVIDENCE_RECORDING, 0);
        expect_evidence(JRW_SDQ_USB_EVIDENCE_INCOMPLETE, JRW_SDQ_USB_STATUS_NO_MEDIA);
    }
}

// A drive that fills up during the run: the finalisation fails at its first file with the file
// system's status, no DONE.OK.
TEST_F(EvidenceSession, DriveFullAtTheFinalisation) {
    ask(kRun);
    serviceJrwSdqUsbEvidence();
    ULONG64 free_bytes = 0;
    ASSERT_EQ(FX_SUCCESS, fx_media_extended_space_available(volume->media(), &free_bytes));
    ASSERT_EQ(FX_SUCCESS, volume->write_file("\\FILLER.BIN", std::string(free_bytes, 'f')));
    complete_run();
    serviceJrwSdqUsbEvidence();
    const S_JrwSdQualificationUsbEvidenceStatus e = evidence();
    EXPECT_EQ(JRW_SDQ_USB_EVIDENCE_INCOMPLETE, e.State);
    EXPECT_EQ(FX_NO_MORE_SPACE, e.LastStatus);
    EXPECT_TRUE(drive_file(std::string(kFolder) + "/DONE.OK").empty());
    serviceJrwSdqUsbEvidence();
    EXPECT_EQ(JRW_SDQ_USB_EVIDENCE_INCOMPLETE, evidence().State);
}

} // namespace
} // namespace tlq::test
