// The configuration copies in data flash: CRC, commit order, the save transaction with its
// retries and published status, and the watchdog refreshes of a commit.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "core/AppCrc32.h"
#include "config_store_fixture.h"
#include "r_wdt.h"

namespace {

using tlq::test::configured_record;
using tlq::test::copy_image;
using tlq::test::flash_image;
using tlq::test::record_bytes;

class ConfigStore : public tlq::test::ConfigStoreTest {
  protected:
    // Both copies hold `record`, loaded at power-on.
    void start_with(const S_Config& record) {
        set_image(flash_image(copy_image(record), copy_image(record)));
        PowerOnGetConfig();
        ASSERT_EQ(0u, writes());
        ASSERT_TRUE(AppConfigIsOperational());
    }
    // One pass of the Misc thread's save service with its retries.
    bool misc_pass() {
        if (gIsSaveConfigToEeprom != 1) {
            return false;
        }
        gIsSaveConfigToEeprom = 0;
        if (SaveConfigToEeprom()) {
            failures = 0;
        } else if ((AppConfigGetSemanticStatus()->StartupEvents & CONFIG_EVENT_STORAGE_FAILURE) != 0) {
            if (++failures <= 2) {
                AppConfigMarkSaveRetryPending();
                gIsSaveConfigToEeprom = 1;
            } else {
                AppConfigMarkSaveStorageFailureTerminal();
                failures = 0;
            }
        } else {
            failures = 0;
        }
        return true;
    }
    int failures = 0;
};

TEST(ConfigCrc, UnitSoftwareAndByteFormAgree) {
    const std::uint8_t four[4] = {1, 2, 3, 4};
    EXPECT_EQ(0xDAAF3A34u, tlq::test::reference_crc(four, 4, 0));
    EXPECT_EQ(0xDAAF3A34u, AppCrc32WordsSoftware(four, 1, 0));
    std::mt19937 random(7);
    alignas(4) std::uint8_t data[2044];
    for (auto& b : data) {
        b = static_cast<std::uint8_t>(random());
    }
    for (const std::uint32_t seed : {0u, 57u, 59u}) {
        const std::uint32_t unit =
            sim::CrcUnit::compute(reinterpret_cast<const std::uint32_t*>(data), 511, seed);
        EXPECT_EQ(unit, AppCrc32WordsSoftware(data, 511, seed));
        EXPECT_EQ(unit, tlq::test::reference_crc(data, sizeof(data), seed));
    }
}

// A CRC unit that cannot be used never makes good copies look bad: the same CRC is computed in
// software, the copies are loaded and nothing is rewritten.
TEST_F(ConfigStore, CopiesAreCheckedInSoftwareWhenTheCrcUnitIsUnavailable) {
    struct Case {
        const char* name;
        bool open;
        bool calculate_fails;
    };
    for (const Case c : {Case{"unit open", true, false}, Case{"open failed", false, false},
                         Case{"calculation refused", true, true}}) {
        SCOPED_TRACE(c.name);
        g_crc.p_api->close(g_crc.p_ctrl);
        sim::board().crc().faults().calculate_fails = c.calculate_fails;
        const S_Config record = configured_record(12);
        set_image(flash_image(copy_image(record), copy_image(record)));
        sim::board().power_on(sim::ResetKind::PowerOn);
        if (c.open) {
            open_crc();
        }
        EXPECT_TRUE(configBlockIsValid(0));
        EXPECT_TRUE(configBlockIsValid(1));
        PowerOnGetConfig();
        EXPECT_TRUE(tlq::test::same_bytes(record_bytes(record), record_bytes(gRamConfig)));
        EXPECT_EQ(0u, writes());
        EXPECT_EQ(0u, gConfigSemanticStatus.StartupEvents);
        EXPECT_TRUE(AppConfigIsOperational());
        // And a save writes copies that check out.
        gRamConfig.MainTemp_SetPoint = 39.0f;
        ASSERT_TRUE(SaveConfigToEeprom());
        EXPECT_TRUE(tlq::test::same_bytes(tlq::test::copy_image(gRamConfig), copy_bytes(0)));
        EXPECT_TRUE(tlq::test::same_bytes(tlq::test::copy_image(gRamConfig), copy_bytes(1)));
    }
}

TEST_F(ConfigStore, SaveWritesTheNextGenerationToBothCopies) {
    open_crc();
    start_with(configured_record(5));
    const std::uint32_t transaction = persistence().Transaction;
    gRamConfig.MainTemp_SetPoint = 38.25f;
    ASSERT_TRUE(SaveConfigToEeprom());
    S_Config expected = configured_record(6);
    expected.MainTemp_SetPoint = 38.25f;
    EXPECT_TRUE(tlq::test::same_bytes(copy_image(expected), copy_bytes(0)));
    EXPECT_TRUE(tlq::test::same_bytes(copy_image(expected), copy_bytes(1)));
    EXPECT_EQ(64u, erases());
    EXPECT_EQ(64u, writes());
    const S_ConfigPersistenceStatus s = persistence();
    EXPECT_EQ(transaction + 1, s.Transaction);
    EXPECT_EQ(CONFIG_PERSISTENCE_COMMITTED, s.State);
    EXPECT_EQ(CONFIG_PERSISTENCE_REASON_NONE, s.Reason);
    EXPECT_EQ(1u, s.Attempt);
    EXPECT_EQ(3u, s.MaxAttempts);
    EXPECT_EQ(1u, s.Terminal);
    EXPECT_EQ(0u, s.HeatingInhibited);
    EXPECT_EQ(6u, s.RequestedGeneration);
    EXPECT_EQ(6u, s.CommittedGeneration);
    EXPECT_EQ(CONFIG_COMMIT_STAGE_COMPLETE, s.LastStage);
    EXPECT_EQ(0u, s.Sequence % 2);
    EXPECT_EQ(CONFIG_COMMIT_DIAGNOSTIC_MAGIC, gConfigCommitDiagnostic.Magic);
    EXPECT_EQ(CONFIG_COMMIT_STAGE_COMPLETE, gConfigCommitDiagnostic.Stage);
    EXPECT_EQ(VEEPROM_BLOCK_1, gConfigCommitDiagnostic.FlashAddress);
    EXPECT_TRUE(gLastConfigCommitSucceeded);
}

TEST_F(ConfigStore, RecordWithFindingsIsRejectedAndNothingIsWritten) {
    open_crc();
    start_with(configured_record(5));
    gRamConfig.MainTemp_LoopSeconds = 0;
    EXPECT_FALSE(SaveConfigToEeprom());
    EXPECT_EQ(0u, erases() + writes());
    EXPECT_FALSE(AppConfigIsOperational());
    S_ConfigPersistenceStatus s = persistence();
    EXPECT_EQ(CONFIG_PERSISTENCE_FAILED_INVALID, s.State);
    EXPECT_EQ(CONFIG_PERSISTENCE_REASON_SEMANTIC, s.Reason);
    EXPECT_EQ(1u, s.Terminal);
    EXPECT_EQ(1u, s.HeatingInhibited);
    EXPECT_EQ(CONFIG_FINDING_MAIN_TEMP_PROFILE | CONFIG_FINDING_CALIBRATION, s.Findings);
    EXPECT_EQ(CONFIG_COMMIT_STAGE_REJECTED, s.LastStage);
    EXPECT_EQ(5u, s.CommittedGeneration);
    EXPECT_EQ(0u, gRamConfig.MainTemp_LoopSeconds); // the live record keeps the entry
    // Fixing the value and saving again makes the configuration operational.
    gRamConfig.MainTemp_LoopSeconds = 300;
    EXPECT_TRUE(SaveConfigToEeprom());
    EXPECT_TRUE(AppConfigIsOperational());
    EXPECT_EQ(CONFIG_PERSISTENCE_COMMITTED, persistence().State);
}

// Storage failures are retried twice on the next passes, then reported as final with the heater
// inhibited; the copy not being written keeps the last good configuration throughout.
TEST_F(ConfigStore, StorageFailureIsRetriedThenFinal) {
    open_crc();
    start_with(configured_record(5));
    const std::string old_copy1 = copy_bytes(1);
    sim::board().data_flash().faults().fail_write_block = 3; // copy 0, written first
    gRamConfig.MainTemp_SetPoint = 36.0f;
    gIsSaveConfigToEeprom = 1;
    const std::uint32_t transaction = persistence().Transaction + 1;

    struct Step {
        std::uint32_t state;
        std::uint32_t attempt;
        std::uint32_t terminal;
        bool operational;
    };
    const Step steps[] = {
        {CONFIG_PERSISTENCE_RETRY_PENDING, 1, 0, true},
        {CONFIG_PERSISTENCE_RETRY_PENDING, 2, 0, true},
        {CONFIG_PERSISTENCE_FAILED_STORAGE, 3, 1, false},
    };
    for (const Step& step : steps) {
        ASSERT_TRUE(misc_pass());
        const S_ConfigPersistenceStatus s = persistence();
        EXPECT_EQ(step.state, s.State);
        EXPECT_EQ(CONFIG_PERSISTENCE_REASON_STORAGE, s.Reason);
        EXPECT_EQ(transaction, s.Transaction);
        EXPECT_EQ(6u, s.RequestedGeneration);
        EXPECT_EQ(5u, s.CommittedGeneration);
        EXPECT_EQ(step.attempt, s.Attempt);
        EXPECT_EQ(step.terminal, s.Terminal);
        EXPECT_EQ(step.operational, AppConfigIsOperational());
        EXPECT_EQ(step.operational ? 0u : 1u, s.HeatingInhibited);
        EXPECT_EQ(CONFIG_COMMIT_STAGE_WRITTEN + 3, s.FirstFailureStage);
        EXPECT_EQ(static_cast<std::uint32_t>(SSP_ERR_WRITE_FAILED), s.FirstFailureError);
        EXPECT_TRUE(tlq::test::same_bytes(old_copy1, copy_bytes(1)));
        EXPECT_FALSE(configBlockIsValid(0));
    }
    EXPECT_EQ(0u, gIsSaveConfigToEeprom);
    EXPECT_FALSE(misc_pass());
    EXPECT_EQ(6u, gRamConfig.Sys_UpdateCount); // the same generation on every attempt

    // A later successful save opens a new transaction and lifts the inhibition.
    sim::board().data_flash().faults().fail_write_block = -1;
    gIsSaveConfigToEeprom = 1;
    ASSERT_TRUE(misc_pass());
    const S_ConfigPersistenceStatus s = persistence();
    EXPECT_EQ(CONFIG_PERSISTENCE_COMMITTED, s.State);
    EXPECT_EQ(transaction + 1, s.Transaction);
    EXPECT_EQ(1u, s.Attempt);
    EXPECT_EQ(0u, s.RecoveredAfterRetry);
    EXPECT_EQ(7u, s.CommittedGeneration);
    EXPECT_TRUE(AppConfigIsOperational());
}

TEST_F(ConfigStore, SaveThatSucceedsOnARetryIsMarkedRecovered) {
    open_crc();
    start_with(configured_record(5));
    sim::board().data_flash().faults().fail_erase_block = 0;
    gIsSaveConfigToEeprom = 1;
    ASSERT_TRUE(misc_pass());
    EXPECT_EQ(CONFIG_COMMIT_STAGE_ERASED + 0, persistence().FirstFailureStage);
    EXPECT_EQ(static_cast<std::uint32_t>(SSP_ERR_ERASE_FAILED), persistence().FirstFailureError);
    sim::board().data_flash().faults().fail_erase_block = -1;
    ASSERT_TRUE(misc_pass());
    const S_ConfigPersistenceStatus s = persistence();
    EXPECT_EQ(CONFIG_PERSISTENCE_COMMITTED, s.State);
    EXPECT_EQ(2u, s.Attempt);
    EXPECT_EQ(1u, s.RecoveredAfterRetry);
    EXPECT_EQ(CONFIG_COMMIT_STAGE_ERASED + 0, s.FirstFailureStage);
    EXPECT_EQ(6u, s.CommittedGeneration);
    EXPECT_EQ(2u, gConfigCommitDiagnostic.Attempt);
}

// A save whose first attempt wrote copy 0 and failed on copy 1 is retried. A retry of the same
// record writes it under the same generation; a retry after the record was edited takes a new
// generation, because copy 0 already holds the old content under the first one. The retry here
// writes copy 1 and then fails before copy 0 changes (as a power cut would leave it): the next
// power-on must find one newer copy, not two valid copies of one generation that disagree.
TEST_F(ConfigStore, RetryAfterAnEditNeverStampsTheSameGenerationOnOtherContent) {
    for (const bool edited : {false, true}) {
        SCOPED_TRACE(edited ? "edited between the attempts" : "unchanged");
        ASSERT_TRUE(sim::board().power_on(sim::ResetKind::PowerOn));
        open_crc();
        start_with(configured_record(5));
        const std::uint32_t transaction = persistence().Transaction;
        gRamConfig.MainTemp_SetPoint = 38.0f;
        sim::board().data_flash().faults().fail_write_block = VEEPROM_BLOCKS_PER_STRUCTURE; // copy 1
        gIsSaveConfigToEeprom = 1;
        ASSERT_TRUE(misc_pass());
        ASSERT_EQ(CONFIG_PERSISTENCE_RETRY_PENDING, persistence().State);
        ASSERT_TRUE(configBlockIsValid(0));
        ASSERT_FALSE(configBlockIsValid(1));
        const S_Config first = gRamConfig; // generation 6, set point 38
        if (edited) {
            gRamConfig.MainTemp_SetPoint = 39.5f; // the operator changes it again meanwhile
        }
        sim::board().data_flash().faults() = {};
        sim::board().data_flash().faults().fail_erase_block = 0; // copy 0 is not reached
        ASSERT_TRUE(misc_pass());
        S_ConfigPersistenceStatus s = persistence();
        EXPECT_EQ(transaction + 1, s.Transaction);
        EXPECT_EQ(2u, s.Attempt);
        EXPECT_EQ(edited ? 7u : 6u, s.RequestedGeneration);
        ASSERT_TRUE(configBlockIsValid(1));
        const S_Config& copy1 = configBlock(1)->Copy.Record;
        EXPECT_EQ(edited ? 7u : 6u, copy1.Sys_UpdateCount);
        EXPECT_EQ(edited ? 39.5f : 38.0f, copy1.MainTemp_SetPoint);
        EXPECT_TRUE(tlq::test::same_bytes(record_bytes(first), record_bytes(configBlock(0)->Copy.Record)));

        // Power-on: the newer copy (or the one record both hold) is loaded and repaired.
        sim::board().data_flash().faults() = {};
        PowerOnGetConfig();
        EXPECT_TRUE(AppConfigIsOperational());
        EXPECT_EQ(0u, gConfigSemanticStatus.StartupEvents & CONFIG_EVENT_STORAGE_FAILURE);
        EXPECT_EQ(edited ? 39.5f : 38.0f, gRamConfig.MainTemp_SetPoint);
        EXPECT_TRUE(configBlockIsValid(0) && configBlockIsValid(1));
        EXPECT_EQ(0, std::memcmp(configBlock(0), configBlock(1), VEEPROM_SIZEOF_STRUCTURE));
        failures = 0;
    }
}

// The copy that does not hold the last good configuration is written first; when that write
// fails the other copy is not touched. An erase failure planted at the start of copy 1 shows
// which copy went first.
TEST_F(ConfigStore, CommitWritesTheOtherCopyFirst) {
    open_crc();
    struct Case {
        const char* name;
        std::string copy0;
        std::string copy1;
        int first;
    };
    const S_Config gen5 = configured_record(5);
    const S_Config gen6 = configured_record(6);
    const Case cases[] = {
        {"both valid, same generation", copy_image(gen5), copy_image(gen5), 0},
        {"only copy 0 valid", copy_image(gen5), "", 1},
        {"only copy 1 valid", "", copy_image(gen5), 0},
        {"neither valid", copy_image(gen5, true), "", 0},
        {"copy 0 newer", copy_image(gen6), copy_image(gen5), 1},
        {"copy 1 newer", copy_image(gen5), copy_image(gen6), 0},
        {"0xFFFFFFFF is older than 1", copy_image(configured_record(0xFFFFFFFFu)),
         copy_image(configured_record(1)), 0},
        {"1 is newer than 0xFFFFFFFF", copy_image(configured_record(1)),
         copy_image(configured_record(0xFFFFFFFFu)), 1},
    };
    const S_Config record = configured_record(9);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_image(flash_image(c.copy0, c.copy1));
        const std::string before0 = copy_bytes(0);
        const std::string before1 = copy_bytes(1);
        sim::board().data_flash().faults().fail_erase_block = VEEPROM_BLOCKS_PER_STRUCTURE; // copy 1, block 0
        EXPECT_FALSE(commitConfigSnapshot(&record));
        sim::board().data_flash().faults().fail_erase_block = -1;
        if (c.first == 0) {
            EXPECT_TRUE(tlq::test::same_bytes(copy_image(record), copy_bytes(0)));
        } else {
            EXPECT_TRUE(tlq::test::same_bytes(before0, copy_bytes(0)));
        }
        EXPECT_TRUE(tlq::test::same_bytes(before1, copy_bytes(1)));
    }
}

TEST_F(ConfigStore, CopyThatDoesNotReadBackIsAFailure) {
    open_crc();
    start_with(configured_record(5));
    const std::string old_copy1 = copy_bytes(1);
    sim::board().data_flash().faults().corrupt_write_block = 10; // programs wrong data in copy 0
    EXPECT_FALSE(SaveConfigToEeprom());
    EXPECT_EQ(CONFIG_COMMIT_STAGE_FAILED, gConfigCommitDiagnostic.Stage);
    EXPECT_EQ(CONFIG_COMMIT_STAGE_COMPARING, persistence().LastStage);
    EXPECT_EQ(0u, persistence().LastError);
    EXPECT_TRUE(tlq::test::same_bytes(old_copy1, copy_bytes(1)));
    EXPECT_EQ(32u, erases());
    EXPECT_EQ(32u, writes());
}

TEST_F(ConfigStore, CommitRefreshesARunningWatchdogAroundEveryFlashStep) {
    open_crc();
    start_with(configured_record(5));
    ASSERT_TRUE(SaveConfigToEeprom());
    EXPECT_EQ(0u, gConfigCommitDiagnostic.WatchdogRefreshCount);
    EXPECT_EQ(0u, sim::board().watchdog().refreshes());

    R_WDT->WDTCR = 0x3383;
    gIsWatchdogTimerEnabled = 1;
    ASSERT_TRUE(SaveConfigToEeprom());
    // Before and after each of 32 erases and 32 writes, for two copies.
    EXPECT_EQ(256u, gConfigCommitDiagnostic.WatchdogRefreshCount);
    EXPECT_EQ(256u, sim::board().watchdog().refreshes());
    EXPECT_GT(gConfigCommitDiagnostic.WatchdogStatusAfter, 0u);
    EXPECT_GE(gConfigCommitDiagnostic.WatchdogStatusAfter, gConfigCommitDiagnostic.WatchdogStatusBefore);
}

TEST_F(ConfigStore, TransactionNumberSkipsZero) {
    open_crc();
    start_with(configured_record(5));
    gConfigPersistenceStatus.Transaction = 0xFFFFFFFFu;
    ASSERT_TRUE(SaveConfigToEeprom());
    EXPECT_EQ(1u, persistence().Transaction);
}

TEST_F(ConfigStore, GenerationWrapsFromTheTopToOne) {
    open_crc();
    start_with(configured_record(0xFFFFFFFFu));
    ASSERT_TRUE(SaveConfigToEeprom());
    EXPECT_EQ(1u, gRamConfig.Sys_UpdateCount);
    EXPECT_EQ(1u, persistence().CommittedGeneration);
    EXPECT_TRUE(generationIsNewer(1, 0xFFFFFFFFu));
    EXPECT_FALSE(generationIsNewer(0xFFFFFFFFu, 1));
    EXPECT_FALSE(generationIsNewer(7, 7));
}

TEST_F(ConfigStore, ReaderOfAStatusBeingWrittenGetsZeros) {
    open_crc();
    start_with(configured_record(5));
    S_ConfigPersistenceStatus s = persistence();
    EXPECT_EQ(CONFIG_PERSISTENCE_COMMITTED, s.State);
    EXPECT_EQ(0, std::memcmp(&s, &gConfigPersistenceStatus, sizeof(s)));
    gConfigPersistenceStatus.Sequence += 1; // a writer in the middle of an update
    std::memset(&s, 0xAB, sizeof(s));
    AppConfigGetPersistenceStatus(&s);
    const S_ConfigPersistenceStatus zeros = {};
    EXPECT_EQ(0, std::memcmp(&zeros, &s, sizeof(s)));
    EXPECT_EQ(CONFIG_PERSISTENCE_IDLE, s.State);
    AppConfigGetPersistenceStatus(nullptr);
}

} // namespace
