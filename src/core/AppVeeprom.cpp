// The two configuration copies in data flash: the power-on load that chooses, repairs or
// rebuilds them, the commit that keeps a valid copy through a power cut at any moment, and the
// save transaction.
#include <cstring>

#include "core/AppCrc32.h"
#include "core/AppVariables.h"
#include "core/AppVeeprom.h"
#include "bsp_api.h"
#include "synergy_gen/hal_data.h"

bool configBlockIsValid(uint32_t copy) {
    const U_Config* block = configBlock(copy);
    return block != nullptr && AppConfigHasCurrentFingerprint(&block->Copy.Record) &&
           block->Copy.Crc == configCopyCrc(block);
}

bool generationIsNewer(uint32_t a, uint32_t b) {
    return static_cast<int32_t>(a - b) > 0;
}

void refreshWatchdogForConfigCommit(void) {
    if (gIsWatchdogTimerEnabled != 1u) {
        return;
    }
    gConfigCommitDiagnostic.WatchdogStatusBefore = R_WDT->WDTSR;
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    R_WDT->WDTRR = WDT_REFRESH_FIRST;
    R_WDT->WDTRR = WDT_REFRESH_SECOND;
    tx_interrupt_control(posture);
    gConfigCommitDiagnostic.WatchdogStatusAfter = R_WDT->WDTSR;
    gConfigCommitDiagnostic.WatchdogRefreshCount += 1u;
}

bool saveSnapshotToDataFlash(uint32_t copy_address, const S_Config* record) {
    memset(&mSaveBlock, 0, sizeof(mSaveBlock));
    memcpy(&mSaveBlock.Copy.Record, record, sizeof(S_Config));
    mSaveBlock.Copy.Crc = configCopyCrc(&mSaveBlock);

    S_ConfigCommitDiagnostic& diag = gConfigCommitDiagnostic;
    diag.FlashAddress = copy_address;
    diag.Offset = 0;
    diag.Error = 0;

    // One 64-byte block per step, so that interrupts stay disabled only briefly and the watchdog
    // is refreshed between steps.
    uint32_t error = SSP_SUCCESS;
    for (uint32_t n = 0; n < VEEPROM_BLOCKS_PER_STRUCTURE && error == SSP_SUCCESS; ++n) {
        const uint32_t offset = n * CONFIG_FLASH_CHUNK_BYTES;
        diag.Stage = CONFIG_COMMIT_STAGE_ERASING + n;
        diag.Offset = offset;
        refreshWatchdogForConfigCommit();
        const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
        error = g_flash_hp.p_api->erase(g_flash_hp.p_ctrl, copy_address + offset, 1);
        tx_interrupt_control(posture);
        diag.Error = error;
        diag.Stage = CONFIG_COMMIT_STAGE_ERASED + n;
        refreshWatchdogForConfigCommit();
    }
    for (uint32_t n = 0; n < VEEPROM_BLOCKS_PER_STRUCTURE && error == SSP_SUCCESS; ++n) {
        const uint32_t offset = n * CONFIG_FLASH_CHUNK_BYTES;
        diag.Stage = CONFIG_COMMIT_STAGE_WRITING + n;
        diag.Offset = offset;
        refreshWatchdogForConfigCommit();
        const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
        error =
            g_flash_hp.p_api->write(g_flash_hp.p_ctrl, reinterpret_cast<uintptr_t>(&mSaveBlock.Bytes[offset]),
                                    copy_address + offset, CONFIG_FLASH_CHUNK_BYTES);
        tx_interrupt_control(posture);
        diag.Error = error;
        diag.Stage = CONFIG_COMMIT_STAGE_WRITTEN + n;
        refreshWatchdogForConfigCommit();
    }
    if (error != SSP_SUCCESS) {
        return false;
    }
    diag.Stage = CONFIG_COMMIT_STAGE_COMPARING;
    const uint8_t* stored = flash_data_flash_view(copy_address);
    if (stored == nullptr || memcmp(stored, mSaveBlock.Bytes, sizeof(mSaveBlock)) != 0) {
        return false;
    }
    diag.Stage = CONFIG_COMMIT_STAGE_VERIFIED;
    return true;
}

bool commitConfigSnapshot(const S_Config* record) {
    // The copy that does not hold the last good configuration is written first; the other only
    // after the first succeeded.
    const bool valid0 = configBlockIsValid(0);
    const bool valid1 = configBlockIsValid(1);
    uint32_t first = 0;
    if (valid0 && !valid1) {
        first = 1;
    } else if (valid0 && valid1 &&
               generationIsNewer(configBlock(0)->Copy.Record.Sys_UpdateCount,
                                 configBlock(1)->Copy.Record.Sys_UpdateCount)) {
        first = 1;
    }
    if (!saveSnapshotToDataFlash(configCopyAddress(first), record)) {
        return false;
    }
    return saveSnapshotToDataFlash(configCopyAddress(1u - first), record);
}

void PowerOnGetConfig(void) {
    gConfigBlock_0 = configBlock(0);
    gConfigBlock_1 = configBlock(1);
    const bool valid0 = configBlockIsValid(0);
    const bool valid1 = configBlockIsValid(1);
    S_ConfigSemanticStatus status = {};
    gConfigOperational = false;

    bool storage_valid = true;
    bool repair = false;
    bool factory_defaults = false;
    if (valid0 && valid1) {
        const S_Config& record0 = gConfigBlock_0->Copy.Record;
        const S_Config& record1 = gConfigBlock_1->Copy.Record;
        if (generationIsNewer(record0.Sys_UpdateCount, record1.Sys_UpdateCount)) {
            gRamConfig = record0;
            repair = true;
        } else {
            gRamConfig = record1;
            if (generationIsNewer(record1.Sys_UpdateCount, record0.Sys_UpdateCount)) {
                repair = true;
            } else {
                // Same generation: trustworthy only when both copies say the same.
                storage_valid = memcmp(&record0, &record1, sizeof(S_Config)) == 0;
            }
        }
    } else if (valid0 || valid1) {
        gRamConfig = (valid0 ? gConfigBlock_0 : gConfigBlock_1)->Copy.Record;
        repair = true;
    } else {
        AppConfigBuildFactoryDefaults(&gRamConfig, 0);
        gLastConfigCommitSucceeded = commitConfigSnapshot(&gRamConfig);
        storage_valid = gLastConfigCommitSucceeded;
        factory_defaults = true;
    }

    mConfigWorkB = gRamConfig;
    AppConfigValidateSemantics(&mConfigWorkB, &status);
    status.Changed = 0;

    if (repair && status.Findings == 0 && storage_valid) {
        storage_valid = commitConfigSnapshot(&gRamConfig);
        if (storage_valid) {
            status.StartupEvents |= CONFIG_EVENT_REDUNDANCY_REPAIRED;
        }
    }
    if (factory_defaults) {
        status.StartupEvents |= CONFIG_EVENT_FACTORY_DEFAULTS;
    }
    if (!storage_valid) {
        status.StartupEvents |= CONFIG_EVENT_STORAGE_FAILURE;
    }
    AppConfigPublishSemanticStatus(&status);

    gConfigOperational = storage_valid && status.Findings == 0;
    publishConfigStartupStatus(storage_valid, &status);
    AppPowerOnStatusSet(POWER_ON_EEPROM_OK);
}

bool SaveConfigToEeprom(void) {
    const bool was_operational = gConfigOperational;
    const bool retry = beginConfigSaveAttempt(was_operational);

    S_ConfigCommitDiagnostic& diag = gConfigCommitDiagnostic;
    if (diag.Magic != CONFIG_COMMIT_DIAGNOSTIC_MAGIC) {
        memset(&diag, 0, sizeof(diag));
        diag.Magic = CONFIG_COMMIT_DIAGNOSTIC_MAGIC;
    }
    diag.Attempt += 1u;
    diag.Stage = CONFIG_COMMIT_STAGE_SAVE_STARTED;
    diag.Error = 0;
    diag.WatchdogRefreshCount = 0;

    // Stamp and copy the live record in one piece, so that a thread editing it cannot tear it.
    // A retry writes the record of its first attempt (still in mConfigWorkA) under the same
    // generation; when the record was edited since, the failed attempt may have left a valid
    // copy of the old content under that generation, so the new content takes a generation of
    // its own: two valid copies of one generation never disagree.
    uint32_t generation = gConfigPersistenceStatus.RequestedGeneration;
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    gRamConfig.Sys_UpdateCount = generation;
    applyCurrentFingerprint(&gRamConfig);
    const bool renumber = retry && memcmp(&gRamConfig, &mConfigWorkA, sizeof(S_Config)) != 0;
    if (renumber) {
        generation = generation + 1u != 0 ? generation + 1u : 1u;
        gRamConfig.Sys_UpdateCount = generation;
    }
    mConfigWorkA = gRamConfig;
    tx_interrupt_control(posture);
    if (renumber) {
        renumberConfigSaveAttempt(generation);
    }

    S_ConfigSemanticStatus status;
    mConfigWorkB = mConfigWorkA;
    AppConfigValidateSemantics(&mConfigWorkB, &status);
    status.Changed = 0;

    if (status.Findings != 0) {
        // A record with findings is never written.
        diag.Stage = CONFIG_COMMIT_STAGE_REJECTED;
        AppConfigPublishSemanticStatus(&status);
        gConfigOperational = false;
        finishConfigSaveAttempt(false, &status);
        return false;
    }

    diag.Stage = CONFIG_COMMIT_STAGE_ACCEPTED;
    const bool committed = commitConfigSnapshot(&mConfigWorkA);
    gLastConfigCommitSucceeded = committed;
    if (!committed) {
        status.StartupEvents |= CONFIG_EVENT_STORAGE_FAILURE;
    }
    AppConfigPublishSemanticStatus(&status);
    gConfigOperational = committed ? true : was_operational;
    if (committed) {
        diag.Stage = CONFIG_COMMIT_STAGE_COMPLETE;
    }
    finishConfigSaveAttempt(committed, &status);
    if (!committed) {
        diag.Stage = CONFIG_COMMIT_STAGE_FAILED;
    }
    return committed;
}
