// The retired FAT test services: the soak state restored from the configuration's spare words and
// what the soak passes do with it, the refusals, the continuous run's manifests and the texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/AppVariables.h"
#include "legacy/LegacyFatLog.h"
#include "legacy/SdRetiredServices.h"
#include "sdcard/SdCardService.h"
#include "sdcard/SdCardStatus.h"

namespace {

// Fixed clock value that the fixture loads into gSeconds2017. The soak record's timestamps are
// built as offsets from it, so elapsed times come out as exact numbers.
constexpr std::uint32_t kNow = 301579200u;

// Sets up the soak state kept in gRamConfig.Log_Spares. Every test starts with zeroed
// configuration and soak status, no pending EEPROM save, an unavailable card, zero failure
// counters and zero baselines. Any change a test sees therefore comes from the calls it makes.
class SoakRestore : public ::testing::Test {
  protected:
    void SetUp() override {
        std::memset(&gRamConfig, 0, sizeof(gRamConfig));
        std::memset(&gSdSoakStatus, 0, sizeof(gSdSoakStatus));
        gIsSaveConfigToEeprom = 0;
        gSeconds2017 = kNow;
        // The card starts unavailable. This is what makes the first soak pass of a restored run
        // fail with media unavailable.
        gSdCardState = SD_CARD_STATE_UNAVAILABLE;
        gSdLogRecordsDropped = 0;
        gSdLogMirrorAFailures = 0;
        gSdLogMirrorBFailures = 0;
        gSdCardIoFailures = 0;
        gSdSoakDroppedBaseline = gSdSoakMirrorABaseline = gSdSoakMirrorBBaseline = gSdSoakIoBaseline = 0;
        gSdSoakStopRequested = false;
    }
    // Spare words of a soak record: magic, state, run, start, checkpoint or end, minute records,
    // first failure, resets.
    static void store_soak(std::uint32_t state, std::uint32_t word4) {
        // Run 17 started two hours before kNow, with 118 minute records, no first failure and two
        // resets. word4 holds the checkpoint or the end, chosen by each test.
        const std::uint32_t words[8] = {SD_SOAK_PERSIST_MAGIC, state, 17, kNow - 7200u, word4, 118, 0, 2};
        std::memcpy(gRamConfig.Log_Spares, words, sizeof(words));
    }
    // Returns the spare words as raw bytes, so a test can compare them before and after with one
    // equality check.
    static std::string words() {
        return std::string(reinterpret_cast<const char*>(gRamConfig.Log_Spares),
                           sizeof(gRamConfig.Log_Spares));
    }
};

// Neither a record without the soak magic nor a soak record with an unaccepted state may start,
// change or save anything.
TEST_F(SoakRestore, SpareWordsWithoutASoakRecordOrWithAnUnknownStateLeaveTheSoakIdle) {
    // A qualification journal holds the words, then a soak record with states 5 and 9.
    const std::uint32_t journal[8] = {0x5344514Au, 0x1234u, 301000000u, 0x55u, 1, 2, 3, 4};
    // 0xFFFFFFFF only marks the journal case. 5 and 9 are stored as soak states that the restore
    // must not accept.
    for (const std::uint32_t state : {0xFFFFFFFFu, 5u, 9u}) {
        SCOPED_TRACE(state);
        if (state == 0xFFFFFFFFu) {
            std::memcpy(gRamConfig.Log_Spares, journal, sizeof(journal));
        } else {
            store_soak(state, kNow - 60u);
        }
        const std::string before = words();
        // The service pass must also leave the idle soak alone, not just the restore.
        restoreSdSoakState();
        serviceSdSoak();
        EXPECT_EQ(SD_SOAK_IDLE, gSdSoakStatus.State);
        EXPECT_EQ(before, words());
        EXPECT_EQ(0u, gIsSaveConfigToEeprom);
    }
}

// A running soak after a reboot: start pending, one more reset, the words saved again; the first
// soak pass without a ready FAT card fails it and saves that; the next boot restores it as failed
// with its end and saves nothing.
TEST_F(SoakRestore, ARestoredSoakFailsAtTheFirstPassWithoutAFatCardAndStaysFailed) {
    // The restore turns a running soak into start pending and adds one to the two stored resets,
    // giving 3. It keeps the checkpoint, writes the state and the resets back into the words, and
    // requests a save.
    store_soak(SD_SOAK_RUNNING, kNow - 600u);
    restoreSdSoakState();
    EXPECT_EQ(SD_SOAK_START_PENDING, gSdSoakStatus.State);
    EXPECT_EQ(3u, gSdSoakStatus.ResetCount);
    EXPECT_EQ(kNow - 600u, gSdSoakStatus.LastCheckpointTimestamp);
    EXPECT_EQ(1u, gIsSaveConfigToEeprom);
    EXPECT_EQ(SD_SOAK_START_PENDING, gRamConfig.Log_Spares[1]);
    EXPECT_EQ(3u, gRamConfig.Log_Spares[7]);

    // Clearing the flag shows that the pass asks for its own save.
    gIsSaveConfigToEeprom = 0;
    gSeconds2017 = kNow + 5u;
    serviceSdSoak();
    EXPECT_EQ(SD_SOAK_FAILED, gSdSoakStatus.State);
    EXPECT_EQ(SD_SOAK_FAIL_MEDIA_UNAVAILABLE, gSdSoakStatus.FirstFailureStatus);
    EXPECT_EQ(kNow + 5u, gSdSoakStatus.EndTimestamp);
    EXPECT_EQ(1u, gIsSaveConfigToEeprom);
    // Expected words after the failure. Run, start and minute records are kept. Word 4 now holds
    // the end, kNow + 5, and word 6 holds the failure status. The reset count stays 3.
    const std::uint32_t saved[8] = {SD_SOAK_PERSIST_MAGIC,
                                    SD_SOAK_FAILED,
                                    17,
                                    kNow - 7200u,
                                    kNow + 5u,
                                    118,
                                    SD_SOAK_FAIL_MEDIA_UNAVAILABLE,
                                    3};
    EXPECT_EQ(0, std::memcmp(saved, gRamConfig.Log_Spares, sizeof(saved)));

    gIsSaveConfigToEeprom = 0;
    gSeconds2017 = kNow + 3600u;
    // A later boot at kNow + 3600 restores the soak as failed, leaves it failed and saves nothing
    // new.
    restoreSdSoakState();
    serviceSdSoak();
    EXPECT_EQ(SD_SOAK_FAILED, gSdSoakStatus.State);
    EXPECT_EQ(kNow + 5u, gSdSoakStatus.EndTimestamp);
    // Minutes run from the start to the stored end, not to the current clock: (7200 + 5) / 60 =
    // 120 by integer division.
    EXPECT_EQ((7200u + 5u) / 60u, gSdSoakStatus.MinutesElapsed) << "counted to its end";
    EXPECT_EQ(0u, gIsSaveConfigToEeprom);
}

// The spare words are shared with the qualification journal: a soak restored at boot whose words
// another owner has taken since (a journal written by a run started meanwhile) fails without
// writing over that record or asking for a save that would commit a changed record.
TEST_F(SoakRestore, AFailingSoakNeverWritesOverTheRecordOfAnotherOwner) {
    // The soak is restored from a start-pending record. The words are then replaced by a journal,
    // as if another owner wrote them after boot.
    store_soak(SD_SOAK_START_PENDING, kNow - 600u);
    restoreSdSoakState();
    const std::uint32_t journal[8] = {0x5344514Au, 0x2345u, 301000000u, 0x55u, 9, 8, 7, 6};
    std::memcpy(gRamConfig.Log_Spares, journal, sizeof(journal));
    gIsSaveConfigToEeprom = 0;
    serviceSdSoak();
    EXPECT_EQ(SD_SOAK_FAILED, gSdSoakStatus.State);
    // The pass fails the soak in memory but leaves the journal bytes and the save flag untouched.
    EXPECT_EQ(0, std::memcmp(journal, gRamConfig.Log_Spares, sizeof(journal)));
    EXPECT_EQ(0u, gIsSaveConfigToEeprom);
}

// SdCardStartSoakMonitor is refused with 0x1D in every state from idle to failed. The completion
// hook is tried with both a non-zero and a zero status.
TEST_F(SoakRestore, NothingStartsASoakAndAHookCallChangesNothingUnlessOneRuns) {
    S_LogRecord record;
    AppLogRecordFill(&record, STRT, kNow, 37.0f, 37.0f, 0, 0);
    for (std::uint8_t state = SD_SOAK_IDLE; state <= SD_SOAK_FAILED; ++state) {
        SCOPED_TRACE(state);
        gSdSoakStatus.State = state;
        EXPECT_EQ(0x1Du, SdCardStartSoakMonitor());
        // The running state is skipped for the hook check, since that is the one state the test
        // name exempts.
        if (state == SD_SOAK_RUNNING) {
            continue;
        }
        // Comparing a whole-struct copy byte for byte catches a change to any field, including
        // ones the test never names.
        const S_SdSoakStatus before = gSdSoakStatus;
        recordSdSoakLogCompletion(&record, 0x90u);
        recordSdSoakLogCompletion(&record, 0);
        EXPECT_EQ(0, std::memcmp(&before, &gSdSoakStatus, sizeof(before)));
    }
}

// Name lookups return fixed texts. Values past the known states or actions fall back to "Unknown".
TEST(RetiredServiceNames, StatesAndActionsByName) {
    EXPECT_STREQ("Start pending", sdSoakStateName(SD_SOAK_START_PENDING));
    EXPECT_STREQ("Unknown", sdSoakStateName(5));
    EXPECT_STREQ("Stopped - data retained", sdContinuousStateName(SD_CONTINUOUS_STOPPED_RETAINED));
    EXPECT_STREQ("Failed - evidence retained", sdContinuousStateName(SD_CONTINUOUS_FAILED));
    EXPECT_STREQ("Unknown", sdContinuousStateName(10));
    EXPECT_STREQ("Deleting fixtures", sdExportFixtureStateName(SD_EXPORT_FIXTURE_DELETING));
    EXPECT_STREQ("Trim to 89 days", sdExportFixtureActionName(SD_EXPORT_FIXTURE_ACTION_TRIM_89_DAYS));
    EXPECT_STREQ("Unknown", sdExportFixtureActionName(5));
}

// Builds a manifest that passes every check: 100 slots with the current slot at 99, running state,
// and the given generation.
S_SdContinuousManifest manifest(std::uint32_t generation) {
    S_SdContinuousManifest m{};
    m.Magic = SD_CONTINUOUS_MAGIC;
    m.Version = SD_CONTINUOUS_VERSION;
    m.Generation = generation;
    m.SlotCount = 100;
    m.CurrentSlot = 99;
    m.State = SD_CONTINUOUS_RUNNING;
    // The checksum covers only the first 100 bytes and is computed last, after the other fields
    // are set, so it matches them.
    m.Checksum = continuousChecksum(reinterpret_cast<const std::uint8_t*>(&m), 100);
    return m;
}

// The checksum is checked against fixed results for empty input, "a" and "foobar".
TEST(ContinuousManifest, ChecksumIsFnv1aOfTheFirst100Bytes) {
    EXPECT_EQ(0x811C9DC5u, continuousChecksum(nullptr, 0));
    EXPECT_EQ(0xE40C292Cu, continuousChecksum(reinterpret_cast<const std::uint8_t*>("a"), 1));
    EXPECT_EQ(0xBF9CF968u, continuousChecksum(reinterpret_cast<const std::uint8_t*>("foobar"), 6));
}

// Each case changes one field or the length passed, then recomputes the checksum. Only the rule
// under test can then make the manifest fail. For example, CurrentSlot 99 of 100 passes, but 100
// does not.
TEST(ContinuousManifest, OnlyAWholeConsistentManifestCountsAndTheNewerWins) {
    struct Case {
        const char* name;
        void (*spoil)(S_SdContinuousManifest&);
        // The length passed as read: 104 is the whole manifest, while 103 is one byte short and
        // must be rejected.
        std::uint32_t bytes;
        bool valid;
    };
    const Case cases[] = {
        {"whole", [](S_SdContinuousManifest&) {}, 104, true},
        {"short", [](S_SdContinuousManifest&) {}, 103, false},
        {"magic", [](S_SdContinuousManifest& m) { m.Magic ^= 1u; }, 104, false},
        {"version", [](S_SdContinuousManifest& m) { m.Version = 1; }, 104, false},
        {"no slots", [](S_SdContinuousManifest& m) { m.SlotCount = 0; }, 104, false},
        {"slot beyond", [](S_SdContinuousManifest& m) { m.CurrentSlot = 100; }, 104, false},
        {"state", [](S_SdContinuousManifest& m) { m.State = 10; }, 104, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        S_SdContinuousManifest m = manifest(4);
        c.spoil(m);
        // Recomputing after spoiling keeps the checksum right, so the case fails only on its
        // field.
        m.Checksum = continuousChecksum(reinterpret_cast<const std::uint8_t*>(&m), 100);
        EXPECT_EQ(c.valid, continuousManifestValid(&m, c.bytes));
    }
    S_SdContinuousManifest wrong = manifest(4);
    // Flipping one checksum bit while the fields stay intact must be rejected.
    wrong.Checksum ^= 1u;
    EXPECT_FALSE(continuousManifestValid(&wrong, 104));
    // The higher generation wins in either argument order. On equal generations the first argument
    // is returned, a single null is passed over, and two nulls give null.
    const S_SdContinuousManifest a = manifest(7), b = manifest(8), c = manifest(7);
    EXPECT_EQ(&b, continuousManifestChosen(&a, &b));
    EXPECT_EQ(&b, continuousManifestChosen(&b, &a));
    EXPECT_EQ(&a, continuousManifestChosen(&a, &c)) << "the first on a tie";
    EXPECT_EQ(&a, continuousManifestChosen(&a, nullptr));
    EXPECT_EQ(nullptr, continuousManifestChosen(nullptr, nullptr));
}

TEST(RetiredServiceTexts, SoakStatusLineAndDashboards) {
    // Fields are given in S_SdSoakStatus declaration order. The line prints them in decimal, so
    // 0xE100 appears as 57600.
    gSdSoakStatus =
        S_SdSoakStatus{SD_SOAK_FAILED, 17, 100, 200, 300, 3, 2, 0, 0, 0, 0, 0xE100u, 0xE100u, 3, 250};
    char text[512];
    // The string is built from the returned count n, so no terminator is relied on. The line is
    // JSON ending in CRLF.
    const std::size_t n = sdSoakStatusLine("FAIL", text, sizeof(text));
    EXPECT_EQ(
        "{\"result\":\"FAIL\",\"run\":17,\"state\":4,\"start_timestamp\":100,\"last_checkpoint_timestamp\":"
        "200,"
        "\"end_timestamp\":300,\"minutes_elapsed\":3,\"minute_records_completed\":2,\"records_dropped\":0,"
        "\"mirror_a_failures\":0,\"mirror_b_failures\":0,\"io_failures\":0,\"first_failure_status\":57600,"
        "\"last_status\":57600,\"reset_count\":3,\"last_minute_record_timestamp\":250}\r\n",
        std::string(text, n));
    // A 64-byte buffer cannot hold the line, so the function returns 0 instead of writing part of
    // it.
    EXPECT_EQ(0u, sdSoakStatusLine("FAIL", text, 64)) << "a line that does not fit is not cut";

    std::memset(&gSdExportFixtureStatus, 0, sizeof(gSdExportFixtureStatus));
    gSdExportFixtureStatus.State = SD_EXPORT_FIXTURE_COMPLETE;
    gSdExportFixtureStatus.Action = SD_EXPORT_FIXTURE_ACTION_GENERATE_YEAR;
    gSdExportFixtureStatus.CurrentHour = 8760;
    gSdExportFixtureStatus.HoursWritten = 8700;
    gSdExportFixtureStatus.HoursSkipped = 60;
    gSdExportFixtureStatus.RecordsWritten = 1044000;
    gSdExportFixtureStatus.MaxHourTicks = 12;
    // Dashboard lines are separated by a bare CR, and an empty line is a double CR.
    const std::size_t m = refreshSdExportFixtureDashboardText(text, sizeof(text));
    EXPECT_EQ("Export history fixture 469\rComplete  Action: Generate 365 days\rHours scanned: 8760 / 8760\r"
              "Hours written/skipped: 8700 / 60\rRecords written: 1044000  Files deleted: 0\r"
              "Status: 0x0000  Max hour ticks: 12\r\rOnly signature-bearing synthetic files are deleted.\r"
              "Check: trim fixture records to exactly 90 days.",
              std::string(text, m));

    std::memset(&gSdContinuousStatus, 0, sizeof(gSdContinuousStatus));
    // An all-zero continuous status shows Idle with zero counters. The monitor block still shows
    // the failed run 17, because gSdSoakStatus set above is not cleared before this call.
    const std::size_t k = refreshSdContinuousDashboardText(text, sizeof(text));
    EXPECT_EQ(
        "SD background endurance 470\rIdle  Run 00000  0h 00m\rSpace: 0 / 0 MiB  Slots: 0\r"
        "Written/read: 0 / 0 MiB\rPairs: 0  Records verified: 0\rStatus: 0x0000  Resumes: 0\r\r"
        "Normal monitor 474: Failed  Run 00017\rMinutes: 3  Drops: 0  A/B: 0/0  IO: 0\r\r"
        "Back leaves both running. Check: start a new run.\rPower-cycle any time; recovery is automatic.",
        std::string(text, k));
}

} // namespace
