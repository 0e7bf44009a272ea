// The persistence status and the semantic status of the live configuration: one writer (the Misc
// thread, or start-up), many readers, each published with a sequence counter that is odd while the
// block changes.
#include <cstring>

#include "core/AppVariables.h"
#include "core/AppVeeprom.h"
#include "bsp_api.h"
#include "sdcard/SdCardPublication.h"

// Shared status block. Its own Sequence field is the counter that beginUpdate and endUpdate move,
// so every write goes between those two calls and readers copy the block through
// AppConfigGetPersistenceStatus.
S_ConfigPersistenceStatus gConfigPersistenceStatus;
// Counter for gConfigSemanticStatus, moved by the publication calls in
// AppConfigPublishSemanticStatus and checked by AppConfigCopySemanticStatus; it is separate from
// the persistence block's Sequence.
volatile uint32_t gConfigSemanticStatusSequence;

namespace {

// A reader that finds the block changing on all three tries gets zeros instead of waiting longer.
constexpr int kReadTries = 3;

// The counter lies inside the block it guards, so the reader's memcpy copies it along with the
// data.
volatile uint32_t& sequence() {
    return gConfigPersistenceStatus.Sequence;
}

// Makes the counter odd before any field changes, for example 6 becomes 7. The barrier keeps the
// field stores from becoming visible before the odd value.
void beginUpdate() {
    sequence() = sequence() + 1u;
    __DMB();
}

// The barrier lets every field store land before the counter turns even again, for example 7
// becomes 8. A reader that began at 6 then sees a different value and retries.
void endUpdate() {
    __DMB();
    sequence() = sequence() + 1u;
}

// Skips zero on wrap-around, so 0xFFFFFFFF is followed by 1 and a transaction number set here is
// never 0.
uint32_t nextTransaction(uint32_t transaction) {
    return transaction + 1u != 0 ? transaction + 1u : 1u;
}

// Stage and error of the last commit, when the diagnostic record holds one (after a power-on
// it holds unknown bytes until the first save).
void lastCommitStep(uint32_t& stage, uint32_t& error) {
    const bool present = gConfigCommitDiagnostic.Magic == CONFIG_COMMIT_DIAGNOSTIC_MAGIC;
    stage = present ? gConfigCommitDiagnostic.Stage : 0;
    error = present ? gConfigCommitDiagnostic.Error : 0;
}

} // namespace

// Writes the whole semantic status between the begin and end publication calls on
// gConfigSemanticStatusSequence.
void AppConfigPublishSemanticStatus(const S_ConfigSemanticStatus* status) {
    sdCardPublicationBegin(&gConfigSemanticStatusSequence);
    gConfigSemanticStatus = *status;
    sdCardPublicationEnd(&gConfigSemanticStatusSequence);
}

// Returns false for a null destination; otherwise it returns what the publication helper reports
// for its copy.
bool AppConfigCopySemanticStatus(S_ConfigSemanticStatus* out) {
    return out != nullptr && sdCardPublicationTryCopyFew(out, &gConfigSemanticStatus, sizeof(*out),
                                                         &gConfigSemanticStatusSequence);
}

bool AppConfigIsOperational(void) {
    return gConfigOperational;
}

// Publishes the start-up result as finished: Attempt 0 and Terminal 1. Semantic findings outrank
// storage, so a valid stored record that has findings still reads FAILED_INVALID. When storage is
// invalid, CommittedGeneration stays 0. status must not be null.
void publishConfigStartupStatus(bool storage_valid, const S_ConfigSemanticStatus* status) {
    S_ConfigPersistenceStatus& s = gConfigPersistenceStatus;
    beginUpdate();
    s.Transaction = nextTransaction(s.Transaction);
    s.MaxAttempts = CONFIG_SAVE_MAX_ATTEMPTS;
    s.Attempt = 0;
    s.Terminal = 1;
    s.HeatingInhibited = gConfigOperational ? 0 : 1;
    s.RequestedGeneration = gRamConfig.Sys_UpdateCount;
    s.CommittedGeneration = storage_valid ? gRamConfig.Sys_UpdateCount : 0;
    s.Findings = status->Findings;
    s.FirstFailureStage = 0;
    s.FirstFailureError = 0;
    lastCommitStep(s.LastStage, s.LastError);
    s.RecoveredAfterRetry = 0;
    if (status->Findings != 0) {
        s.State = CONFIG_PERSISTENCE_FAILED_INVALID;
        s.Reason = CONFIG_PERSISTENCE_REASON_SEMANTIC;
    } else if (storage_valid) {
        s.State = CONFIG_PERSISTENCE_COMMITTED;
        s.Reason = CONFIG_PERSISTENCE_REASON_NONE;
    } else {
        s.State = CONFIG_PERSISTENCE_FAILED_STORAGE;
        s.Reason = CONFIG_PERSISTENCE_REASON_STORAGE;
    }
    endUpdate();
}

// State is read before the counter turns odd, and only this writer changes it. A retry keeps
// Transaction, RequestedGeneration and the first failure, and only raises Attempt. Any other start
// opens a new transaction that asks for the next generation and skips 0: an update count of
// 0xFFFFFFFF requests 1. Returns whether this call was a retry.
bool beginConfigSaveAttempt(bool operational) {
    S_ConfigPersistenceStatus& s = gConfigPersistenceStatus;
    const bool retry = s.State == CONFIG_PERSISTENCE_RETRY_PENDING;
    beginUpdate();
    if (retry) {
        s.Attempt += 1u; // the same transaction and generation again
    } else {
        s.Transaction = nextTransaction(s.Transaction);
        s.Attempt = 1;
        s.RequestedGeneration = gRamConfig.Sys_UpdateCount + 1u != 0 ? gRamConfig.Sys_UpdateCount + 1u : 1u;
        s.FirstFailureStage = 0;
        s.FirstFailureError = 0;
        s.RecoveredAfterRetry = 0;
    }
    s.State = CONFIG_PERSISTENCE_SAVING;
    s.Reason = CONFIG_PERSISTENCE_REASON_NONE;
    s.MaxAttempts = CONFIG_SAVE_MAX_ATTEMPTS;
    s.Terminal = 0;
    s.HeatingInhibited = operational ? 0 : 1;
    // Per-attempt results are cleared on every start, retry or not; finishConfigSaveAttempt fills
    // them in.
    s.Findings = 0;
    s.LastStage = 0;
    s.LastError = 0;
    endUpdate();
    return retry;
}

// Replaces only RequestedGeneration of the attempt in progress, inside the counter.
void renumberConfigSaveAttempt(uint32_t generation) {
    beginUpdate();
    gConfigPersistenceStatus.RequestedGeneration = generation;
    endUpdate();
}

// Findings decide the kind of failure. Any finding makes it semantic and terminal
// (FAILED_INVALID); otherwise it is a storage failure, RETRY_PENDING with Terminal 0. On success,
// CommittedGeneration takes Sys_UpdateCount as it stands at this call.
void finishConfigSaveAttempt(bool success, const S_ConfigSemanticStatus* status) {
    S_ConfigPersistenceStatus& s = gConfigPersistenceStatus;
    const uint32_t failure_reason = status->Findings != 0
                                        ? static_cast<uint32_t>(CONFIG_PERSISTENCE_REASON_SEMANTIC)
                                        : static_cast<uint32_t>(CONFIG_PERSISTENCE_REASON_STORAGE);
    beginUpdate();
    s.Reason = success ? static_cast<uint32_t>(CONFIG_PERSISTENCE_REASON_NONE) : failure_reason;
    if (success) {
        s.State = CONFIG_PERSISTENCE_COMMITTED;
    } else if (failure_reason == CONFIG_PERSISTENCE_REASON_SEMANTIC) {
        s.State = CONFIG_PERSISTENCE_FAILED_INVALID;
    } else {
        s.State = CONFIG_PERSISTENCE_RETRY_PENDING;
    }
    s.Terminal = success || failure_reason == CONFIG_PERSISTENCE_REASON_SEMANTIC ? 1 : 0;
    s.HeatingInhibited = gConfigOperational ? 0 : 1;
    if (success) {
        s.CommittedGeneration = gRamConfig.Sys_UpdateCount;
    }
    s.Findings = status->Findings;
    s.LastStage = gConfigCommitDiagnostic.Stage;
    s.LastError = gConfigCommitDiagnostic.Error;
    // The first failure of a transaction is kept. If attempt 1 fails at one stage and attempt 2 at
    // another, the first stage stays here and the second goes to LastStage.
    if (!success && s.FirstFailureStage == 0) {
        s.FirstFailureStage = gConfigCommitDiagnostic.Stage;
        s.FirstFailureError = gConfigCommitDiagnostic.Error;
    }
    // Success on attempt 2 or later marks the transaction as recovered.
    if (success && s.Attempt > 1u) {
        s.RecoveredAfterRetry = 1;
    }
    endUpdate();
}

// Leaves Attempt and Transaction unchanged, so the next beginConfigSaveAttempt sees RETRY_PENDING
// and continues the same transaction with Attempt + 1.
void AppConfigMarkSaveRetryPending(void) {
    S_ConfigPersistenceStatus& s = gConfigPersistenceStatus;
    beginUpdate();
    s.State = CONFIG_PERSISTENCE_RETRY_PENDING;
    s.Reason = CONFIG_PERSISTENCE_REASON_STORAGE;
    s.Terminal = 0;
    s.HeatingInhibited = gConfigOperational ? 0 : 1;
    endUpdate();
}

// gConfigOperational is cleared first, outside the counter, so AppConfigIsOperational agrees with
// the HeatingInhibited value this block then publishes.
void AppConfigMarkSaveStorageFailureTerminal(void) {
    gConfigOperational = false;
    S_ConfigPersistenceStatus& s = gConfigPersistenceStatus;
    beginUpdate();
    s.State = CONFIG_PERSISTENCE_FAILED_STORAGE;
    s.Reason = CONFIG_PERSISTENCE_REASON_STORAGE;
    s.Terminal = 1;
    s.HeatingInhibited = 1;
    endUpdate();
}

// A null destination returns with nothing written.
void AppConfigGetPersistenceStatus(S_ConfigPersistenceStatus* out) {
    if (out == nullptr) {
        return;
    }
    memset(out, 0, sizeof(*out));
    for (int attempt = 0; attempt < kReadTries; ++attempt) {
        const uint32_t before = sequence();
        // An odd value means a writer is mid-update; this try is used up without copying.
        if ((before & 1u) != 0) {
            continue;
        }
        // Orders the counter read before the copy.
        __DMB();
        memcpy(out, &gConfigPersistenceStatus, sizeof(*out));
        // Orders the copy before the counter is read again.
        __DMB();
        // An unchanged even counter means no update overlapped the copy.
        if (sequence() == before) {
            return;
        }
    }
    // After three failed tries the result is all zeros, so the caller sees Sequence 0 and
    // Transaction 0 rather than a torn copy.
    memset(out, 0, sizeof(*out));
}
