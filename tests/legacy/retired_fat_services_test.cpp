// The retired services' working steps called directly over FAT volumes in memory, with the state
// each test sets: the evaluator's records, verification, media check and result file; the
// continuous run's start and space budget, slot files, manifests (bytes and checksum) and their
// choice after a reset, recovery, stop and cleanup. The files are read back with the FAT layer and
// with mtools, and the volumes checked with fsck.fat. Also the FAT layer's media check itself.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "chamber/ChamberTemperature.h"
#include "clock/RtcCalendar.h"
#include "core/AppVariables.h"
#include "legacy/LegacyFatLog.h"
#include "legacy/SdRetiredServices.h"
#include "sdcard/SdCardService.h"
#include "tests/legacy/legacy_fixture.h"
#include "tests/legacy/retired_card.h"

namespace tlq::test {
namespace {

constexpr std::uint32_t kNow = 301579237u; // 37 s into a minute
constexpr std::uint32_t kRun = 42;

std::uint32_t fnv1a(const std::string& bytes) {
    std::uint32_t h = 2166136261u;
    for (const char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

// The bytes of a synthetic test record as the live values of the fixture make it: set point 37.0
// (0x42140000), chamber 36.5 (0x42120000), event bits 0x10000 (door open), no equipment bits.
std::string test_record(std::uint32_t magic, std::uint32_t sequence, std::uint32_t time) {
    std::string b(64, '\0');
    put32(b, 0, 0x53747274u);
    put32(b, 4, time);
    put32(b, 8, 0x42140000u);
    put32(b, 12, 0x42120000u);
    put32(b, 40, 0x00010000u);
    put32(b, 48, magic);
    put32(b, 52, sequence);
    put32(b, 56, ~sequence);
    put32(b, 60, 0x456E6452u);
    return b;
}

void live_values() {
    gRamConfig.MainTemp_SetPoint = 37.0f;
    ChamberTemperaturePublish(36.0f, 36.5f, 0);
    gCurrentEventFlags = 0x00010000u;
    gCurrentSystemConfig = 0;
}

// ----------------------------------------------------------------------------------------------
// The evaluator on a 16 MiB FAT16 card.

class Evaluator : public LegacyCard {
  protected:
    void SetUp() override {
        LegacyCard::SetUp();
        live_values();
        std::memset(&gSdEvaluatorStatus, 0, sizeof(gSdEvaluatorStatus));
        std::memset(&gSdContinuousStatus, 0, sizeof(gSdContinuousStatus));
        std::memset(&gSdExportFixtureStatus, 0, sizeof(gSdExportFixtureStatus));
        gSdExportFixtureCommand = 0;
        gSdEvaluatorStopRequested = false;
        gSdEvaluatorStatus.State = SD_EVALUATOR_WRITING;
        gSdEvaluatorStatus.RunId = kRun;
        gSdEvaluatorStatus.RecordsTarget = 120;
        gSdEvaluatorStatus.StartFreeBytes = 18446744073709551615ull; // the largest count
    }
    static bool ended() {
        return gSdEvaluatorStatus.State != SD_EVALUATOR_WRITING &&
               gSdEvaluatorStatus.State != SD_EVALUATOR_VERIFYING;
    }
    std::uint64_t free_bytes() {
        ULONG64 bytes = 0;
        EXPECT_EQ(FX_SUCCESS, fx_media_extended_space_available(volume_.media(), &bytes));
        return bytes;
    }
    static std::string file_records(std::uint32_t first, std::uint32_t count) {
        std::string out;
        for (std::uint32_t s = first; s < first + count; ++s) {
            out += test_record(0x53445453u, s, s * 60u);
        }
        return out;
    }
};

TEST_F(Evaluator, WritesBothMirrorsVerifiesThemAndPassesAtItsTarget) {
    EXPECT_EQ(120 + 2 + 1, passes_until(ended, 1000)) << "a record a pass, then a pair a pass, the check";
    const S_SdEvaluatorStatus& s = gSdEvaluatorStatus;
    EXPECT_EQ(SD_EVALUATOR_PASSED, s.State);
    EXPECT_EQ(120u, s.RecordsWritten);
    EXPECT_EQ(4u, s.FilesVerified);
    EXPECT_EQ(240u, s.MirrorRecordsVerified);
    EXPECT_EQ(0u, s.MediaCheckErrors);
    // Measured before the result file took its cluster (512 bytes).
    EXPECT_EQ(free_bytes() + 512u, s.EndFreeBytes);

    sync();
    EXPECT_EQ((std::vector<std::string>{"D00H00.KVG", "D00H01.KVG"}), mdir_names(image_, spec_, "/EV00042A"));
    EXPECT_EQ((std::vector<std::string>{"D00H00.KVG", "D00H01.KVG"}), mdir_names(image_, spec_, "/EV00042B"));
    int code = 0;
    for (const char* mirror : {"/EV00042A", "/EV00042B"}) {
        SCOPED_TRACE(mirror);
        EXPECT_EQ(file_records(0, 60), mcopy_out(image_, spec_, std::string(mirror) + "/D00H00.KVG", &code));
        EXPECT_EQ(file_records(60, 60), mcopy_out(image_, spec_, std::string(mirror) + "/D00H01.KVG", &code));
    }
    EXPECT_EQ("{\"result\":\"PASS\",\"run\":42,\"records_written\":120,\"records_target\":120,"
              "\"mirror_records_verified\":240,\"files_verified\":4,\"first_failure_sequence\":0,"
              "\"first_failure_status\":0,\"media_check_errors\":0,\"start_free_bytes\":18446744073709551615,"
              "\"end_free_bytes\":" +
                  std::to_string(free_bytes() + 512u) +
                  ",\"max_record_write_ticks\":" + std::to_string(s.MaxRecordWriteTicks) + "}\r\n",
              mcopy_out(image_, spec_, "/EV00042.RESULT", &code));
    EXPECT_EQ(0, code);
    const ToolRun check = fsck(image_, spec_);
    EXPECT_EQ(0, check.code) << check.output;
}

// After a day of records (1440) the pairs written since the last check are verified, the volume
// checked and a checkpoint written; then the writing goes on into the next day's files.
TEST_F(Evaluator, ChecksTheNewPairsAtADayAndGoesOnAfterACheckpoint) {
    S_SdEvaluatorStatus& s = gSdEvaluatorStatus;
    s.RecordsTarget = SD_EVALUATOR_TOTAL_RECORDS;
    s.RecordsWritten = 1380; // files 0 to 22 written and verified before
    s.FilesVerified = 46;
    s.MirrorRecordsVerified = 46 * 60;
    EXPECT_EQ(60, passes_until([] { return gSdEvaluatorStatus.State == SD_EVALUATOR_VERIFYING; }, 100));
    EXPECT_EQ(1440u, s.RecordsWritten);
    serviceSdRetiredFatCardWork(); // pair 23
    EXPECT_EQ(48u, s.FilesVerified);
    serviceSdRetiredFatCardWork(); // the media check and the checkpoint
    EXPECT_EQ(SD_EVALUATOR_WRITING, s.State);
    serviceSdRetiredFatCardWork(); // record 1440: day 1, hour 0
    int code = 0;
    EXPECT_EQ(file_records(1380, 60), file_on_card("/EV00042B/D00H23.KVG", &code));
    EXPECT_EQ(file_records(1440, 1), file_on_card("/EV00042A/D01H00.KVG", &code));
    const std::string result = file_on_card("/EV00042.RESULT", &code);
    EXPECT_EQ(
        0u,
        result.find("{\"result\":\"CHECKPOINT\",\"run\":42,\"records_written\":1440,\"records_target\":44640,"
                    "\"mirror_records_verified\":2880,\"files_verified\":48,"))
        << result;
}

TEST_F(Evaluator, AFailureEndsTheRunWithItsSequenceAndStatusInTheResultFile) {
    struct Case {
        const char* name;
        void (*spoil)(Volume&);
        std::uint32_t sequence;
        std::uint32_t status;
        std::uint32_t mirror_b_failures;
    };
    const Case cases[] = {
        // A file where mirror B's directory belongs: its write fails at the first record.
        {"mirror B unwritable", [](Volume& v) { ASSERT_EQ(FX_SUCCESS, v.write_file("\\EV00042B", "x")); }, 0,
         FX_NOT_DIRECTORY, 1},
        // Record 65 of mirror B changed after it was written: the pair check finds it.
        {"record changed", nullptr, 65, FX_FILE_CORRUPT, 0},
        // A record too many at the end of mirror B's second file: the file has the wrong size.
        {"file too long", nullptr, 60, FX_FILE_CORRUPT, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.spoil != nullptr) {
            c.spoil(volume_);
        } else {
            passes_until([] { return gSdEvaluatorStatus.State == SD_EVALUATOR_VERIFYING; }, 200);
            std::string b;
            ASSERT_EQ(FX_SUCCESS, volume_.read_file("\\EV00042B\\D00H01.KVG", &b));
            if (std::string(c.name) == "record changed") {
                b[5 * 64 + 12] ^= 1; // its temperature
            } else {
                b += b.substr(0, 64);
            }
            ASSERT_EQ(FX_SUCCESS, volume_.write_file("\\EV00042B\\D00H01.KVG", b));
        }
        passes_until(ended, 1000);
        const S_SdEvaluatorStatus& s = gSdEvaluatorStatus;
        EXPECT_EQ(SD_EVALUATOR_FAILED, s.State);
        EXPECT_EQ(c.sequence, s.FirstFailureSequence);
        EXPECT_EQ(c.status, s.FirstFailureStatus);
        EXPECT_EQ(c.mirror_b_failures, gSdLogMirrorBFailures);
        EXPECT_EQ(0u, gSdLogMirrorAFailures);
        EXPECT_NE(0u, gMainSystemErrors & SYS_ERR_BIT_SD_CARD_SYSTEM);
        int code = 0;
        const std::string result = file_on_card("/EV00042.RESULT", &code);
        EXPECT_EQ(0u, result.find("{\"result\":\"FAIL\",\"run\":42,")) << result;
        EXPECT_NE(std::string::npos,
                  result.find(",\"first_failure_sequence\":" + std::to_string(c.sequence) +
                              ",\"first_failure_status\":" + std::to_string(c.status) + ","))
            << result;
        TearDown();
    }
}

// A cluster marked in use that no file reaches: the media check (and fsck.fat) find it, and the
// run fails instead of passing.
TEST_F(Evaluator, AVolumeWithALostClusterFailsTheCheck) {
    passes_until([] { return gSdEvaluatorStatus.State == SD_EVALUATOR_VERIFYING; }, 200);
    ASSERT_EQ(FX_SUCCESS, volume_.close());
    std::vector<std::uint8_t>& image = volume_.ram.bytes();
    const std::uint32_t reserved = image[14] | image[15] << 8;
    const std::uint32_t fat_sectors = image[22] | image[23] << 8;
    for (std::uint32_t copy = 0; copy < 2; ++copy) {
        const std::size_t entry = (reserved + copy * fat_sectors) * 512u + 2u * 30000u; // cluster 30000
        image[entry] = 0xFF;
        image[entry + 1] = 0xFF;
    }
    ASSERT_EQ(FX_SUCCESS, volume_.open());
    passes_until(ended, 100);
    EXPECT_EQ(SD_EVALUATOR_FAILED, gSdEvaluatorStatus.State);
    EXPECT_EQ(FX_LOST_CLUSTER_ERROR, gSdEvaluatorStatus.MediaCheckErrors);
    EXPECT_EQ(SD_EVALUATOR_FAIL_MEDIA_CHECK, gSdEvaluatorStatus.FirstFailureStatus);
    EXPECT_EQ(4u, gSdEvaluatorStatus.FilesVerified) << "the pairs themselves were sound";
    int code = 0;
    EXPECT_NE(std::string::npos, file_on_card("/EV00042.RESULT", &code).find("\"media_check_errors\":4,"));
    EXPECT_NE(0, fsck(image_, spec_).code) << "fsck.fat sees it too";
}

TEST_F(Evaluator, AStopEndsTheRunWithItsResultAndNothingRunsWithoutAReadyFatCard) {
    serviceSdRetiredFatCardWork();
    gSdEvaluatorStopRequested = true;
    serviceSdEvaluatorStop();
    EXPECT_EQ(SD_EVALUATOR_STOPPED, gSdEvaluatorStatus.State);
    EXPECT_EQ(free_bytes() + 512u, gSdEvaluatorStatus.EndFreeBytes) << "before the result file";
    int code = 0;
    EXPECT_EQ(0u, file_on_card("/EV00042.RESULT", &code)
                      .find("{\"result\":\"STOPPED\",\"run\":42,\"records_written\":1,"));

    TearDown();
    SetUp();
    gSdEvaluatorStatus.RunId = 43;
    card_leaves_service();
    for (int i = 0; i < 5; ++i) {
        serviceSdRetiredFatCardWork();
        serviceSdEvaluator();
    }
    EXPECT_EQ(0u, gSdEvaluatorStatus.RecordsWritten);
    UINT attributes = 0;
    EXPECT_EQ(FX_NOT_FOUND, fx_directory_attributes_read(volume_.media(), "\\EV00043A", &attributes));
}

TEST(EvaluatorDecimal, SixtyFourBitCountsAsText) {
    char text[21];
    EXPECT_EQ(1u, evaluatorUint64ToDecimal(0, text, sizeof(text)));
    EXPECT_STREQ("0", text);
    EXPECT_EQ(10u, evaluatorUint64ToDecimal(4294967296ull, text, sizeof(text)));
    EXPECT_STREQ("4294967296", text);
    EXPECT_EQ(20u, evaluatorUint64ToDecimal(18446744073709551615ull, text, sizeof(text)));
    EXPECT_STREQ("18446744073709551615", text);
    EXPECT_EQ(0u, evaluatorUint64ToDecimal(18446744073709551615ull, text, 20)) << "no room for the zero";
}

// ----------------------------------------------------------------------------------------------
// The continuous run on FAT32 volumes large enough for a start (sparse devices in memory).

class Continuous : public ::testing::Test {
  protected:
    void SetUp() override { prepare(300); }
    void TearDown() override { end(); }

    // A FAT32 volume of `mib` MiB with 4 KiB clusters, held as the ready FAT card.
    void prepare(std::uint32_t mib) {
        start_sdram();
        live_values();
        gSeconds2017 = kNow;
        gMainSystemErrors = 0;
        std::memset(&gSdEvaluatorStatus, 0, sizeof(gSdEvaluatorStatus));
        std::memset(&gSdContinuousStatus, 0, sizeof(gSdContinuousStatus));
        std::memset(&gSdSoakStatus, 0, sizeof(gSdSoakStatus));
        std::memset(&gSdExportFixtureStatus, 0, sizeof(gSdExportFixtureStatus));
        gSdExportFixtureCommand = 0;
        gSdContinuousGeneration = 0;
        gSdContinuousBaseTimestamp = 0;
        gSdContinuousOwnsSoak = 0;
        spec_ = ImageSpec{32, mib * 1024u};
        image_ = dir_.file("card" + std::to_string(mib) + ".img");
        volume_.ram = host::FxRamMedia::sparse(std::uint64_t{mib} * 2048u);
        ASSERT_EQ(FX_SUCCESS, fx_media_format(volume_.media(), host::fx_ram_media_driver, &volume_.ram,
                                              volume_.memory().data(), 512, "CONTINUOUS", 2, 0, 0,
                                              mib * 2048u, 512, 8, 1, 1));
        ASSERT_EQ(FX_SUCCESS, volume_.open());
        sdCard_ptr = volume_.media();
        gSdCardState = SD_CARD_STATE_READY;
    }
    void end() {
        if (volume_.media()->fx_media_id == FX_MEDIA_ID) {
            (void)volume_.close();
        }
    }
    void sync() {
        ASSERT_EQ(FX_SUCCESS, fx_media_flush(volume_.media()));
        ASSERT_TRUE(volume_.save(image_));
    }
    std::string read(const std::string& path) {
        std::string bytes;
        EXPECT_EQ(FX_SUCCESS, volume_.read_file(path, &bytes)) << path;
        return bytes;
    }
    bool exists(const char* path) {
        UINT attributes = 0;
        return fx_file_attributes_read(volume_.media(), path, &attributes) == FX_SUCCESS ||
               fx_directory_attributes_read(volume_.media(), path, &attributes) == FX_SUCCESS;
    }
    void start(std::uint32_t run = 7) {
        gSdContinuousStatus.RunId = run;
        gSdContinuousStatus.State = SD_CONTINUOUS_START_PENDING;
        serviceSdRetiredFatCardWork();
    }
    static std::string slot_records(std::uint32_t first, std::uint32_t count) {
        std::string out;
        for (std::uint32_t s = first; s < first + count; ++s) {
            out += test_record(0x43455453u, s, kNow);
        }
        return out;
    }
    // A manifest's 104 bytes from fixed fields; the checksum over bytes 0 to 99 unless `checksum`.
    struct Fields {
        std::uint32_t generation, run, start, records, pairs, slots, slot, resets, state, base, first_failure,
            last_status;
        std::uint64_t budget, written, read, start_free;
        std::uint32_t owns_soak;
    };
    static std::string manifest_bytes(const Fields& f, bool good_checksum = true) {
        std::string b(104, '\0');
        put32(b, 0, 0x43454E44u);
        put32(b, 4, 2);
        put32(b, 8, f.generation);
        put32(b, 12, f.run);
        put32(b, 16, f.start);
        put32(b, 20, f.records);
        put32(b, 24, f.pairs);
        put32(b, 28, f.slots);
        put32(b, 32, f.slot);
        put32(b, 36, f.resets);
        put32(b, 40, f.state);
        put32(b, 44, f.base);
        put32(b, 48, f.first_failure);
        put32(b, 52, f.last_status);
        put64(b, 64, f.budget);
        put64(b, 72, f.written);
        put64(b, 80, f.read);
        put64(b, 88, f.start_free);
        put32(b, 96, f.owns_soak);
        put32(b, 100, fnv1a(b.substr(0, 100)) ^ (good_checksum ? 0u : 1u));
        return b;
    }

    TempDir dir_;
    ImageSpec spec_{32, 0};
    std::string image_;
    Volume volume_;
};

// Free bytes of the formatted volumes (as mdir reports them): 300 MiB: 313,937,920; 1200 MiB:
// 1,255,813,120; 2600 MiB: 2,720,952,320. Budgets: 300 MiB keeps 256 MiB free: 313,937,920 -
// 268,435,456 = 45,502,464 (5,554 slots of two 4 KiB clusters); 1200 MiB takes a quarter,
// 313,953,280 (38,324 slots, at most 8,192); 2600 MiB at most 512 MiB.
TEST_F(Continuous, TheStartTakesABudgetOfTheFreeSpaceOrIsRefused) {
    struct Case {
        std::uint32_t mib;
        std::uint64_t free;
        std::uint64_t budget;
        std::uint32_t slots;
    };
    const Case cases[] = {
        {300, 313937920ull, 45502464ull, 5554},
        {1200, 1255813120ull, 313953280ull, 8192},
        {2600, 2720952320ull, 536870912ull, 8192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mib);
        end();
        prepare(c.mib);
        start();
        const S_SdContinuousStatus& s = gSdContinuousStatus;
        EXPECT_EQ(SD_CONTINUOUS_RUNNING, s.State);
        EXPECT_EQ(c.free, s.StartFreeBytes);
        EXPECT_EQ(c.budget, s.SpaceBudgetBytes);
        EXPECT_EQ(c.slots, s.SlotCount);
        EXPECT_EQ(kNow - 37u, gSdContinuousBaseTimestamp) << "the minute of the start";
        EXPECT_EQ(1u, gSdContinuousGeneration);
    }
    // A card with 264 MiB free or less: refused with 10, the refusal in the result file.
    end();
    prepare(256);
    start(8);
    EXPECT_EQ(SD_CONTINUOUS_FAILED, gSdContinuousStatus.State);
    EXPECT_EQ(10u, gSdContinuousStatus.FirstFailureStatus);
    EXPECT_EQ(0u, gSdContinuousStatus.SlotCount);
    EXPECT_NE(0u, gMainSystemErrors & SYS_ERR_BIT_SD_CARD_SYSTEM);
    EXPECT_EQ(0u, read("\\CE00008.RES").find("{\"result\":\"FAIL\",\"run\":8,\"records_written\":0,"));
}

// Two full slots: the pair files hold the records, each slot's manifest (the generations in turn
// in the two files) holds the run, byte for byte with its checksum.
TEST_F(Continuous, RecordsGoToBothSlotFilesAndEveryFullSlotWritesTheNextManifest) {
    start();
    EXPECT_EQ(120, passes_until([] { return gSdContinuousStatus.FilePairsVerified == 2; }, 500));
    const S_SdContinuousStatus& s = gSdContinuousStatus;
    EXPECT_EQ(120u, s.RecordsWritten);
    EXPECT_EQ(240u, s.RecordsVerified);
    EXPECT_EQ(2u, s.CurrentSlot);
    EXPECT_EQ(15360u, s.TestBytesWritten);
    EXPECT_EQ(15360u, s.TestBytesRead);
    EXPECT_EQ(3u, gSdContinuousGeneration);

    const Fields third{3, 7, kNow,        120,   2,     5554,         2, 0, SD_CONTINUOUS_RUNNING, kNow - 37u,
                       0, 0, 45502464ull, 15360, 15360, 313937920ull, 0};
    Fields second = third;
    second.generation = 2;
    second.records = 60;
    second.pairs = 1;
    second.slot = 1;
    second.written = 7680;
    second.read = 7680;
    sync();
    int code = 0;
    EXPECT_EQ(manifest_bytes(third), mcopy_out(image_, spec_, "/CEACT1.CHK", &code)) << "odd generation";
    EXPECT_EQ(manifest_bytes(second), mcopy_out(image_, spec_, "/CEACT0.CHK", &code)) << "even generation";
    for (const char* mirror : {"/CE00007A", "/CE00007B"}) {
        SCOPED_TRACE(mirror);
        EXPECT_EQ((std::vector<std::string>{"F0000000.KVG", "F0000001.KVG"}),
                  mdir_names(image_, spec_, mirror));
        EXPECT_EQ(slot_records(0, 60),
                  mcopy_out(image_, spec_, std::string(mirror) + "/F0000000.KVG", &code));
        EXPECT_EQ(slot_records(60, 60),
                  mcopy_out(image_, spec_, std::string(mirror) + "/F0000001.KVG", &code));
    }
    const ToolRun check = fsck(image_, spec_);
    EXPECT_EQ(0, check.code) << check.output;
    // The free space the start found, as mtools counts it now: less two directories, four slot
    // files and two manifests of a 4 KiB cluster each.
    const ToolRun listing = run("mdir " + mtools_image(image_, spec_) + " ::/");
    EXPECT_NE(std::string::npos, listing.output.find("313 905 152 bytes free")) << listing.output;
}

// A card still holding the manifests of an earlier run (generation 6): the new run's manifests
// continue at 7, so that after a reset the new run is the one resumed.
TEST_F(Continuous, ANewRunWritesItsManifestsAboveThoseOfAnEarlierRun) {
    const Fields earlier{6, 3, 1000,     60,   1,    40,           1, 0, SD_CONTINUOUS_FAILED, 960,
                         5, 5, 1u << 20, 7680, 7680, 400000000ull, 0};
    ASSERT_EQ(FX_SUCCESS, volume_.write_file("\\CEACT0.CHK", manifest_bytes(earlier)));
    start();
    EXPECT_EQ(7u, gSdContinuousGeneration);
    EXPECT_EQ(std::string("\x07\0\0\0\x07\0\0\0", 8), read("\\CEACT1.CHK").substr(8, 8)) << "generation, run";
    std::memset(&gSdContinuousStatus, 0, sizeof(gSdContinuousStatus));
    restoreSdContinuousState();
    EXPECT_EQ(7u, gSdContinuousStatus.RunId);
    EXPECT_EQ(SD_CONTINUOUS_RECOVERING, gSdContinuousStatus.State);
}

// The slots go round: slot 0's old pair is deleted before its first new record.
TEST_F(Continuous, TheSlotsAreUsedInACircle) {
    start();
    gSdContinuousStatus.SlotCount = 2;
    passes_until([] { return gSdContinuousStatus.RecordsWritten == 150; }, 500);
    EXPECT_EQ(0u, gSdContinuousStatus.CurrentSlot);
    EXPECT_EQ(slot_records(120, 30), read("\\CE00007B\\F0000000.KVG"));
    EXPECT_EQ(slot_records(60, 60), read("\\CE00007A\\F0000001.KVG"));
}

// After a reset the run resumes from the valid manifest with the larger generation; a manifest
// with a bad checksum or a smaller generation loses to the other.
TEST_F(Continuous, TheResumeTakesTheValidManifestOfTheLargerGeneration) {
    const Fields newer{6, 9, 1000,     180,   3,     40,           3, 1, SD_CONTINUOUS_RUNNING, 960,
                       0, 0, 1u << 20, 23040, 23040, 400000000ull, 0};
    Fields older = newer;
    older.generation = 5;
    older.records = 120;
    older.pairs = 2;
    older.slot = 2;
    struct Case {
        const char* name;
        std::string act0, act1;
        std::uint32_t records;
    };
    const Case cases[] = {
        {"larger generation wins", manifest_bytes(newer), manifest_bytes(older), 180},
        {"bad checksum loses", manifest_bytes(newer, false), manifest_bytes(older), 120},
        {"smaller generation loses", manifest_bytes(older), manifest_bytes(newer), 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(FX_SUCCESS, volume_.write_file("\\CEACT0.CHK", c.act0));
        ASSERT_EQ(FX_SUCCESS, volume_.write_file("\\CEACT1.CHK", c.act1));
        std::memset(&gSdContinuousStatus, 0, sizeof(gSdContinuousStatus));
        restoreSdContinuousState();
        const S_SdContinuousStatus& s = gSdContinuousStatus;
        EXPECT_EQ(SD_CONTINUOUS_RECOVERING, s.State);
        EXPECT_EQ(9u, s.RunId);
        EXPECT_EQ(c.records, s.RecordsWritten);
        EXPECT_EQ(c.records / 60u * 120u, s.RecordsVerified);
        EXPECT_EQ(2u, s.ResetCount);
        EXPECT_EQ(c.records / 60u, s.CurrentSlot);
        EXPECT_EQ(c.records == 180 ? 6u : 5u, gSdContinuousGeneration);
    }
    // A stopped run stays stopped; no valid manifest leaves the run idle.
    Fields stopped = newer;
    stopped.state = SD_CONTINUOUS_STOPPED_RETAINED;
    ASSERT_EQ(FX_SUCCESS, volume_.write_file("\\CEACT0.CHK", manifest_bytes(stopped)));
    restoreSdContinuousState();
    EXPECT_EQ(SD_CONTINUOUS_STOPPED_RETAINED, gSdContinuousStatus.State);
    ASSERT_EQ(FX_SUCCESS, volume_.write_file("\\CEACT0.CHK", manifest_bytes(stopped, false)));
    ASSERT_EQ(FX_SUCCESS, volume_.write_file("\\CEACT1.CHK", manifest_bytes(older).substr(0, 103)));
    std::memset(&gSdContinuousStatus, 0, sizeof(gSdContinuousStatus));
    restoreSdContinuousState();
    EXPECT_EQ(SD_CONTINUOUS_IDLE, gSdContinuousStatus.State);
    // Without a ready FAT card nothing is read.
    ASSERT_EQ(FX_SUCCESS, volume_.write_file("\\CEACT0.CHK", manifest_bytes(newer)));
    gSdCardState = SD_CARD_STATE_UNAVAILABLE;
    restoreSdContinuousState();
    EXPECT_EQ(SD_CONTINUOUS_IDLE, gSdContinuousStatus.State);
}

// A reset in the middle of slot 2: the resume checks slot 1, deletes the cut pair of slot 2 and
// would start the soak monitor, which refuses in this release: the run fails with 0x1D, its
// manifest and result written.
TEST_F(Continuous, RecoveryVerifiesTheLastPairAndFailsWhenTheSoakRefuses) {
    start();
    passes_until([] { return gSdContinuousStatus.RecordsWritten == 130; }, 500);
    ASSERT_TRUE(exists("\\CE00007A\\F0000002.KVG"));
    std::memset(&gSdContinuousStatus, 0, sizeof(gSdContinuousStatus));
    restoreSdContinuousState(); // generation 3: two pairs
    ASSERT_EQ(SD_CONTINUOUS_RECOVERING, gSdContinuousStatus.State);
    serviceSdRetiredFatCardWork();
    const S_SdContinuousStatus& s = gSdContinuousStatus;
    EXPECT_FALSE(exists("\\CE00007A\\F0000002.KVG"));
    EXPECT_FALSE(exists("\\CE00007B\\F0000002.KVG"));
    EXPECT_TRUE(exists("\\CE00007B\\F0000001.KVG"));
    EXPECT_EQ(SD_CONTINUOUS_FAILED, s.State);
    EXPECT_EQ(0x1Du, s.FirstFailureStatus);
    EXPECT_EQ(1u, s.ResetCount);
    EXPECT_EQ(4u, gSdContinuousGeneration);
    EXPECT_EQ(std::string("\x09\0\0\0", 4), read("\\CEACT0.CHK").substr(40, 4)) << "failed state";
    EXPECT_EQ("{\"result\":\"FAIL\",\"run\":7,\"records_written\":120,\"records_verified\":240,"
              "\"file_pairs_verified\":2,\"slots\":5554,\"resets\":1,\"first_failure_status\":29,"
              "\"last_status\":29,\"media_check_errors\":0,\"space_budget_bytes\":45502464,"
              "\"test_bytes_written\":15360,\"test_bytes_read\":23040}\r\n",
              read("\\CE00007.RES"));

    // A pair found changed on the resume fails the run with the mismatch.
    end();
    prepare(300);
    start();
    passes_until([] { return gSdContinuousStatus.RecordsWritten == 60; }, 500);
    std::string b = read("\\CE00007A\\F0000000.KVG");
    b[100] ^= 1;
    ASSERT_EQ(FX_SUCCESS, volume_.write_file("\\CE00007A\\F0000000.KVG", b));
    restoreSdContinuousState();
    serviceSdRetiredFatCardWork();
    EXPECT_EQ(FX_FILE_CORRUPT, gSdContinuousStatus.FirstFailureStatus);
}

TEST_F(Continuous, AStopEndsAfterAFullSlotAndTheCleanupRemovesEverything) {
    start();
    passes_until([] { return gSdContinuousStatus.RecordsWritten == 70; }, 500);
    gSdContinuousStatus.State = SD_CONTINUOUS_STOP_PENDING;
    EXPECT_EQ(50, passes_until([] { return gSdContinuousStatus.State != SD_CONTINUOUS_STOP_PENDING; }, 500));
    EXPECT_EQ(SD_CONTINUOUS_STOPPED_RETAINED, gSdContinuousStatus.State);
    EXPECT_EQ(120u, gSdContinuousStatus.RecordsWritten);
    EXPECT_EQ(
        0u,
        read("\\CE00007.RES").find("{\"result\":\"STOPPED_RETAINED\",\"run\":7,\"records_written\":120,"));
    EXPECT_EQ(std::string("\x05\0\0\0", 4), read("\\CEACT1.CHK").substr(40, 4));

    gSdContinuousStatus.SlotCount = 3; // the cleanup deletes every slot's pair, one a pass
    gSdContinuousStatus.State = SD_CONTINUOUS_CLEANUP_PENDING;
    EXPECT_EQ(4, passes_until([] { return gSdContinuousStatus.State == SD_CONTINUOUS_COMPLETE; }, 50));
    for (const char* gone : {"\\CE00007A", "\\CE00007B", "\\CEACT0.CHK", "\\CEACT1.CHK"}) {
        EXPECT_FALSE(exists(gone)) << gone;
    }
    EXPECT_EQ(0u, read("\\CE00007.RES").find("{\"result\":\"CLEANED\",\"run\":7,"));
    sync();
    const ToolRun check = fsck(image_, spec_);
    EXPECT_EQ(0, check.code) << check.output;
}

TEST_F(Continuous, AFailedSoakFailsTheRun) {
    for (const std::uint32_t soak_failure : {0xE101u, 0u}) {
        SCOPED_TRACE(soak_failure);
        std::memset(&gSdContinuousStatus, 0, sizeof(gSdContinuousStatus));
        start();
        serviceSdRetiredFatCardWork();
        gSdSoakStatus.State = SD_SOAK_FAILED;
        gSdSoakStatus.FirstFailureStatus = soak_failure;
        serviceSdRetiredFatCardWork();
        EXPECT_EQ(SD_CONTINUOUS_FAILED, gSdContinuousStatus.State);
        EXPECT_EQ(soak_failure != 0 ? soak_failure : SD_CONTINUOUS_FAIL_SOAK,
                  gSdContinuousStatus.FirstFailureStatus);
        EXPECT_EQ(1u, gSdContinuousStatus.RecordsWritten);
        std::memset(&gSdSoakStatus, 0, sizeof(gSdSoakStatus));
    }
}

// ----------------------------------------------------------------------------------------------
// The FAT layer's media check on volumes mkfs.fat made and mtools filled.

// Sets a FAT16 entry in both FATs of an image.
void set_fat16(std::vector<std::uint8_t>& image, std::uint32_t fat, std::uint32_t fat_sectors,
               std::uint32_t cluster, std::uint32_t value) {
    for (std::uint32_t copy = 0; copy < 2; ++copy) {
        const std::size_t at = fat + copy * fat_sectors * 512u + 2u * cluster;
        image[at] = static_cast<std::uint8_t>(value);
        image[at + 1] = static_cast<std::uint8_t>(value >> 8);
    }
}

class FatMediaCheck : public LegacyCard {
  protected:
    ULONG check(UINT* status) {
        static std::uint8_t scratch[64 * 1024];
        ULONG errors = 0xFFu;
        *status = fx_media_check(volume_.media(), scratch, sizeof(scratch), 0, &errors);
        return errors;
    }
    void reopen_with(void (*edit)(std::vector<std::uint8_t>& image, std::uint32_t fat,
                                  std::uint32_t fat_sectors)) {
        ASSERT_EQ(FX_SUCCESS, volume_.close());
        std::vector<std::uint8_t>& image = volume_.ram.bytes();
        const std::uint32_t reserved = image[14] | image[15] << 8;
        const std::uint32_t fat_sectors = image[22] | image[23] << 8;
        edit(image, reserved * 512u, fat_sectors);
        ASSERT_EQ(FX_SUCCESS, volume_.open());
    }
};

TEST_F(FatMediaCheck, ASoundVolumeHasNoFindingsAndEachFaultItsOwn) {
    const std::string host_file = dir_.file("big.bin");
    { std::ofstream(host_file, std::ios::binary) << pattern(5000, 3); }
    ASSERT_EQ(FX_SUCCESS, volume_.close());
    ASSERT_EQ(0, run("mmd " + mtools_image(image_, spec_) + " ::/sub ::/sub/deeper").code);
    mcopy_in(image_, spec_, host_file, "/sub/deeper/big.bin");
    mcopy_in(image_, spec_, host_file, "/top.bin");
    ASSERT_TRUE(volume_.load(image_));
    ASSERT_EQ(FX_SUCCESS, volume_.open());
    ASSERT_EQ(FX_SUCCESS, volume_.write_file("\\sub\\mine.txt", pattern(1500, 4)));
    UINT status = 0;
    EXPECT_EQ(0u, check(&status));
    EXPECT_EQ(FX_SUCCESS, status);

    // Where mkfs.fat and mtools put the data: clusters from 3 on (2: "sub"). The FAT is edited
    // directly, on both copies.
    std::uint32_t top = 0;
    {
        FX_FILE f{};
        ASSERT_EQ(FX_SUCCESS, fx_file_open(volume_.media(), &f, "\\top.bin", FX_OPEN_FOR_READ));
        top = f.fx_file_first_cluster;
        ULONG errors = 0;
        static std::uint8_t scratch[64 * 1024];
        EXPECT_EQ(FX_ACCESS_ERROR, fx_media_check(volume_.media(), scratch, sizeof(scratch), 0, &errors))
            << "a file open";
        ASSERT_EQ(FX_SUCCESS, fx_file_close(&f));
    }
    static std::uint32_t sTop;
    sTop = top;
    struct Case {
        const char* name;
        void (*edit)(std::vector<std::uint8_t>&, std::uint32_t, std::uint32_t);
        ULONG errors;
    };
    const Case cases[] = {
        {"lost cluster",
         [](std::vector<std::uint8_t>& i, std::uint32_t f, std::uint32_t n) {
             set_fat16(i, f, n, 30000, 0xFFFF);
         },
         FX_LOST_CLUSTER_ERROR},
        // top.bin (5000 bytes: 10 clusters) cut after its first cluster: too short for its size,
        // and the rest of its chain lost.
        {"chain cut",
         [](std::vector<std::uint8_t>& i, std::uint32_t f, std::uint32_t n) {
             set_fat16(i, f, n, sTop, 0xFFFF);
         },
         FX_FILE_SIZE_ERROR | FX_LOST_CLUSTER_ERROR},
        // top.bin's first link pointing into a chain met before (a cross-link).
        {"cross-link",
         [](std::vector<std::uint8_t>& i, std::uint32_t f, std::uint32_t n) { set_fat16(i, f, n, sTop, 2); },
         FX_FAT_CHAIN_ERROR | FX_LOST_CLUSTER_ERROR},
        // A link to a free cluster.
        {"link to a free cluster",
         [](std::vector<std::uint8_t>& i, std::uint32_t f, std::uint32_t n) {
             set_fat16(i, f, n, sTop, 30001);
         },
         FX_FAT_CHAIN_ERROR | FX_LOST_CLUSTER_ERROR},
    };
    const std::vector<std::uint8_t> sound = volume_.ram.bytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(FX_SUCCESS, volume_.close());
        volume_.ram.bytes() = sound;
        ASSERT_EQ(FX_SUCCESS, volume_.open());
        reopen_with(c.edit);
        EXPECT_EQ(c.errors, check(&status));
        EXPECT_EQ(FX_SUCCESS, status);
    }
    ULONG errors = 0;
    std::uint8_t small[64];
    EXPECT_EQ(FX_NOT_ENOUGH_MEMORY, fx_media_check(volume_.media(), small, sizeof(small), 0, &errors));
    EXPECT_EQ(FX_INVALID_OPTION, fx_media_check(volume_.media(), small, sizeof(small), 1, &errors));
}

} // namespace
} // namespace tlq::test
