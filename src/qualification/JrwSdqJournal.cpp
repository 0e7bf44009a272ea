// The qualification journal and the power checkpoint in the configuration record, their saves,
// the restore after a reboot, and the checkpoint saved at the power-cut diagnostic's armed
// boundary. SD Card Thread only.
//
// A save is confirmed only by a configuration save attempt that began after the words were
// written: the persistence status is read after the write, and an attempt with a later transaction
// or a later attempt number of the same transaction (a retry) carries the words. Waiting for a
// newer transaction alone would miss a retry, which keeps its transaction, and would take a save
// that began before the write for one that carries it.
#include "qualification/JrwSdqJournal.h"

#include <string.h>

#include "core/AppVariables.h"
#include "core/AppVeeprom.h"
#include "qualification/JrwDiagnosticSupport.h"
#include "qualification/JrwFaultDevices.h"
#include "qualification/JrwPowerCutDiagnostic.h"
#include "qualification/JrwSdqInternal.h"
#include "tx_api.h"
#include "vendor/jrw_embedded_log_store/core/crc32.h"

bool gJrwSdqPersistencePending;
uint32_t gJrwSdqPersistenceAction;
uint32_t gJrwSdqPersistenceTransaction;
uint32_t gJrwSdqPersistenceAttempt;
uint32_t gJrwSdqPersistenceStartTick;
uint32_t gJrwSdqPersistenceRequestTick;
bool gJrwSdqRestorePending;
bool gJrwSdqPowerRecoveryPending;
bool gJrwSdqPowerRecoveryCompletePending;
bool gJrwSdqCheckpointClearUnsaved;
volatile uint64_t gJrwPowerCutRecoveryExpectedSequence;
volatile uint32_t gJrwPowerCutRecoveryBoundary;

namespace {

constexpr uint32_t kProfileConstant = 0x544C5153u; // "TLQS"
constexpr uint32_t kMarkReadTries = 10;
constexpr uint32_t kCheckpointCrcBytes = 36; // words 3 to 11

uint32_t now(void) {
    return static_cast<uint32_t>(tx_time_get());
}

S_JrwSdQualificationStatus& status(void) {
    return gJrwSdQualificationStatus;
}

uint32_t* checkpointWords(void) {
    return gRamConfig.Sys_SystemSpares;
}

uint32_t littleEndianWord(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void wordToBytes(uint32_t word, uint8_t* bytes) {
    bytes[0] = static_cast<uint8_t>(word);
    bytes[1] = static_cast<uint8_t>(word >> 8);
    bytes[2] = static_cast<uint8_t>(word >> 16);
    bytes[3] = static_cast<uint8_t>(word >> 24);
}

uint32_t cidCrc(void) {
    return jrw_crc32(status().CidRaw, sizeof(status().CidRaw));
}

// The checksum of checkpoint words 3..11 as the record stores them (little-endian bytes).
uint32_t checksumOf(const uint32_t* words) {
    uint8_t bytes[kCheckpointCrcBytes];
    for (uint32_t i = 0; i < kCheckpointCrcBytes / 4; ++i) {
        wordToBytes(words[JRW_SDQ_POWER_CHECKPOINT_FIRST + i], &bytes[4 * i]);
    }
    return jrw_crc32(bytes, sizeof(bytes));
}

void readPersistence(S_ConfigPersistenceStatus* out) {
    AppConfigGetPersistenceStatus(out);
}

// JournalGeneration changed outside the qualification pass (inside the store's write path):
// in a publication of its own.
void publishJournalGeneration(uint32_t generation) {
    jrwSdqPublishBegin();
    status().JournalGeneration = generation;
    jrwSdqPublishEnd();
}

void blockOnPersistenceFailure(void) {
    gJrwSdqPersistencePending = false;
    status().WorkflowState = JRW_SDQ_WORKFLOW_BLOCKED;
    status().TerminalReason = JRW_SDQ_REASON_JOURNAL_PERSISTENCE_FAILED;
}

// After a restore the leaf starts at once, unless the run records evidence: then it waits for its
// evidence drive first, as a new run does (the drive may be committed only after the restore).
void startLeafAfterRestore(void) {
    if ((status().SessionFlags & JRW_SDQ_SESSION_USB_EVIDENCE) != 0) {
        gJrwSdqWaitingForUsbEvidence = true;
        status().WorkflowState = JRW_SDQ_WORKFLOW_WAITING;
        status().TerminalReason = JRW_SDQ_REASON_USB_EVIDENCE_REQUIRED;
        return;
    }
    jrwSdqStartCurrentLeaf();
}

void restoreLeafFive(void) {
    uint64_t sequence = 0;
    uint32_t boundary = 0;
    const uint32_t checkpoint = jrwSdqPowerCheckpointState(&sequence, &boundary);
    if (checkpoint == JRW_SDQ_POWER_CHECKPOINT_CUT_READY) {
        gJrwPowerCutRecoveryExpectedSequence = sequence;
        gJrwPowerCutRecoveryBoundary = boundary;
        gJrwSdqPowerRecoveryPending = true;
        startLeafAfterRestore();
    } else if (checkpoint == JRW_SDQ_POWER_CHECKPOINT_RECOVERED) {
        gJrwSdqPowerRecoveryCompletePending = true;
        startLeafAfterRestore();
    } else {
        status().WorkflowState = JRW_SDQ_WORKFLOW_BLOCKED;
        status().TerminalReason = JRW_SDQ_REASON_INTERRUPTED_NO_REPLAY;
    }
}

} // namespace

// ----- the words -----

uint32_t jrwSdqProfileIdentity(void) {
    static const char kVersion[] = JRW_SDQ_FIRMWARE_VERSION_TEXT;
    static_assert(sizeof(kVersion) == 17, "16 characters and the terminator");
    return jrw_crc32(reinterpret_cast<const uint8_t*>(kVersion), 16) ^ kProfileConstant;
}

uint32_t jrwSdqPackedJournal(uint32_t state) {
    const S_JrwSdQualificationStatus& s = status();
    const uint32_t step = s.Mode == JRW_SDQ_MODE_FULL_RUN ? s.CurrentStep : s.CurrentLeaf;
    return JRW_SDQ_JOURNAL_FORMAT | (state << JRW_SDQ_JOURNAL_STATE_SHIFT & JRW_SDQ_JOURNAL_STATE_MASK) |
           (s.Mode << JRW_SDQ_JOURNAL_MODE_SHIFT & JRW_SDQ_JOURNAL_MODE_MASK) |
           (step << JRW_SDQ_JOURNAL_STEP_SHIFT & JRW_SDQ_JOURNAL_STEP_MASK) |
           (s.CompletedStepMask << JRW_SDQ_JOURNAL_COMPLETED_SHIFT & JRW_SDQ_JOURNAL_COMPLETED_MASK) |
           (s.SessionFlags << JRW_SDQ_JOURNAL_SESSION_SHIFT & JRW_SDQ_JOURNAL_SESSION_MASK);
}

bool jrwSdqJournalStored(void) {
    return gRamConfig.Log_Spares[0] == JRW_SDQ_JOURNAL_MAGIC;
}

void jrwSdqClearPowerCheckpoint(void) {
    static const uint32_t kZero[JRW_SDQ_POWER_CHECKPOINT_WORDS] = {};
    jrwSdqWriteConfigWords(&checkpointWords()[JRW_SDQ_POWER_CHECKPOINT_FIRST], kZero,
                           JRW_SDQ_POWER_CHECKPOINT_WORDS);
}

uint32_t jrwSdqPowerCheckpointChecksum(void) {
    return checksumOf(checkpointWords());
}

uint32_t jrwSdqPowerCheckpointState(uint64_t* expected_sequence, uint32_t* boundary) {
    const uint32_t* w = checkpointWords();
    const uint64_t sequence = static_cast<uint64_t>(w[JRW_SDQ_POWER_CHECKPOINT_SEQ_HI_I]) << 32 |
                              w[JRW_SDQ_POWER_CHECKPOINT_SEQ_LO_I];
    const uint32_t armed = w[JRW_SDQ_POWER_CHECKPOINT_BOUNDARY_I];
    const uint32_t state = w[JRW_SDQ_POWER_CHECKPOINT_STATE_I];
    const bool valid =
        w[JRW_SDQ_POWER_CHECKPOINT_MAGIC_I] == JRW_SDQ_POWER_CHECKPOINT_MAGIC &&
        w[JRW_SDQ_POWER_CHECKPOINT_FORMAT_I] == JRW_SDQ_POWER_CHECKPOINT_FORMAT &&
        w[JRW_SDQ_POWER_CHECKPOINT_RUN_I] == status().RunId &&
        w[JRW_SDQ_POWER_CHECKPOINT_PROFILE_I] == jrwSdqProfileIdentity() &&
        w[JRW_SDQ_POWER_CHECKPOINT_CID_CRC_I] == cidCrc() &&
        w[JRW_SDQ_POWER_CHECKPOINT_CRC_I] == jrwSdqPowerCheckpointChecksum() && sequence >= 2 && armed >= 1 &&
        armed <= 8 &&
        (state == JRW_SDQ_POWER_CHECKPOINT_CUT_READY || state == JRW_SDQ_POWER_CHECKPOINT_RECOVERED);
    if (!valid) {
        return 0;
    }
    if (expected_sequence != nullptr) {
        *expected_sequence = sequence;
    }
    if (boundary != nullptr) {
        *boundary = armed;
    }
    return state;
}

// ----- configuration save outcome -----

void jrwSdqSaveMark(uint32_t* transaction, uint32_t* attempt) {
    S_ConfigPersistenceStatus s;
    for (uint32_t i = 0; i < kMarkReadTries; ++i) {
        readPersistence(&s);
        if (s.Transaction != 0) {
            break;
        }
        (void)tx_thread_sleep(1); // the Misc thread was in the middle of a change
    }
    *transaction = s.Transaction;
    *attempt = s.Attempt;
}

E_JrwSdqSaveOutcome jrwSdqSaveOutcome(uint32_t mark_transaction, uint32_t mark_attempt,
                                      uint32_t* committed_generation) {
    S_ConfigPersistenceStatus s;
    readPersistence(&s);
    if (s.Transaction == 0) {
        return JRW_SDQ_SAVE_WAITING; // no consistent copy this time
    }
    const bool began_after = s.Transaction != mark_transaction || s.Attempt > mark_attempt;
    if (!began_after || s.Terminal == 0) {
        return JRW_SDQ_SAVE_WAITING;
    }
    if (s.State != CONFIG_PERSISTENCE_COMMITTED) {
        return JRW_SDQ_SAVE_FAILED;
    }
    if (committed_generation != nullptr) {
        *committed_generation = s.CommittedGeneration;
    }
    return JRW_SDQ_SAVE_COMMITTED;
}

// ----- journal saves -----

void jrwSdqRequestPersistence(uint32_t state, uint32_t action) {
    S_JrwSdQualificationStatus& s = status();
    const bool keeps_checkpoint =
        (state == JRW_SDQ_JOURNAL_STATE_ACTIVE || state == JRW_SDQ_JOURNAL_STATE_PAUSED) &&
        action == JRW_SDQ_PERSIST_POWER_RECOVERED;
    if (!keeps_checkpoint) {
        jrwSdqClearPowerCheckpoint();
    }
    uint32_t words[JRW_SDQ_JOURNAL_WORDS] = {};
    if (state != JRW_SDQ_JOURNAL_STATE_TERMINAL) {
        words[0] = JRW_SDQ_JOURNAL_MAGIC;
        words[1] = jrwSdqPackedJournal(state);
        words[2] = s.RunId;
        words[3] = jrwSdqProfileIdentity();
        for (uint32_t i = 0; i < 4; ++i) {
            words[4 + i] = littleEndianWord(&s.CidRaw[4 * i]);
        }
    }
    jrwSdqWriteConfigWords(gRamConfig.Log_Spares, words, JRW_SDQ_JOURNAL_WORDS);
    jrwSdqSaveMark(&gJrwSdqPersistenceTransaction, &gJrwSdqPersistenceAttempt);
    gJrwSdqPersistenceAction = action;
    gJrwSdqPersistenceStartTick = now();
    gJrwSdqPersistenceRequestTick = gJrwSdqPersistenceStartTick;
    gJrwSdqPersistencePending = true;
    s.WorkflowState = JRW_SDQ_WORKFLOW_PAUSING;
    s.JournalGeneration = gRamConfig.Sys_UpdateCount + 1u;
    gIsSaveConfigToEeprom = 1;
}

void jrwSdqServicePersistence(void) {
    uint32_t generation = 0;
    const E_JrwSdqSaveOutcome outcome =
        jrwSdqSaveOutcome(gJrwSdqPersistenceTransaction, gJrwSdqPersistenceAttempt, &generation);
    if (outcome == JRW_SDQ_SAVE_WAITING) {
        if (now() - gJrwSdqPersistenceStartTick > JRW_SDQ_JOURNAL_SAVE_TIMEOUT_TICKS) {
            blockOnPersistenceFailure(); // the save that carries the words never ended
        }
        return;
    }
    if (outcome == JRW_SDQ_SAVE_FAILED) {
        if (gJrwSdqPersistenceAction == JRW_SDQ_PERSIST_CHECKPOINT_CLEARED &&
            now() - gJrwSdqPersistenceStartTick <= JRW_SDQ_JOURNAL_SAVE_TIMEOUT_TICKS) {
            // A copy in the data flash may still hold the cut-ready words: the save is asked for
            // again, a while after the last one, until one commits or the time limit ends.
            if (now() - gJrwSdqPersistenceRequestTick >= JRW_SDQ_CHECKPOINT_CLEAR_RETRY_TICKS) {
                jrwSdqSaveMark(&gJrwSdqPersistenceTransaction, &gJrwSdqPersistenceAttempt);
                gJrwSdqPersistenceRequestTick = now();
                gIsSaveConfigToEeprom = 1;
            }
            return;
        }
        blockOnPersistenceFailure();
        return;
    }
    S_JrwSdQualificationStatus& s = status();
    gJrwSdqPersistencePending = false;
    s.JournalGeneration = generation;
    switch (gJrwSdqPersistenceAction) {
    case JRW_SDQ_PERSIST_START:
        if ((s.SessionFlags & JRW_SDQ_SESSION_USB_EVIDENCE) != 0) {
            gJrwSdqWaitingForUsbEvidence = true;
            s.WorkflowState = JRW_SDQ_WORKFLOW_WAITING;
            s.TerminalReason = JRW_SDQ_REASON_USB_EVIDENCE_REQUIRED;
        } else {
            jrwSdqStartCurrentLeaf();
        }
        break;
    case JRW_SDQ_PERSIST_ADVANCE:
        jrwSdqStartCurrentLeaf();
        break;
    case JRW_SDQ_PERSIST_PAUSE:
        s.WorkflowState = JRW_SDQ_WORKFLOW_PAUSED;
        s.TerminalReason = JRW_SDQ_REASON_MANUAL_CONTINUATION_REQUIRED;
        break;
    case JRW_SDQ_PERSIST_TERMINAL:
        s.WorkflowState = gJrwSdqTerminalWorkflow;
        s.TerminalReason = gJrwSdqTerminalReason;
        jrwSdqReleaseQualificationMedia();
        break;
    case JRW_SDQ_PERSIST_POWER_RECOVERED:
        jrwSdqFinishLeaf(JRW_SDQ_RESULT_PASS, JRW_SDQ_REASON_NONE);
        break;
    case JRW_SDQ_PERSIST_CHECKPOINT_CLEARED:
        s.WorkflowState = JRW_SDQ_WORKFLOW_RUNNING; // the step's child is followed again
        s.TerminalReason = JRW_SDQ_REASON_NONE;
        break;
    default:
        break;
    }
}

// ----- restore -----

void jrwSdqRestoreCompletedResults(void) {
    S_JrwSdQualificationStatus& s = status();
    if (s.Mode != JRW_SDQ_MODE_FULL_RUN) {
        return;
    }
    for (uint32_t step = 0; step < s.CurrentStep && step < JRW_SDQ_RESULT_COUNT; ++step) {
        if ((s.CompletedStepMask & (1u << step)) == 0) {
            continue;
        }
        S_JrwSdQualificationLeafResult& r = s.Result[step];
        memset(&r, 0, sizeof(r));
        r.EvidenceResult = JRW_SDQ_EVIDENCE_INCOMPLETE;
        if (gJrwSdqFullOrder[step] == JRW_SDQ_LEAF_ENDURANCE &&
            (s.SessionFlags & JRW_SDQ_SESSION_INCLUDE_487) == 0) {
            r.Reason = JRW_SDQ_REASON_OPERATOR_BYPASS;
        } else {
            r.TechnicalResult = JRW_SDQ_RESULT_PASS;
            r.MethodResult = JRW_SDQ_METHOD_ACCEPT;
        }
    }
}

void jrwSdqRestore(void) {
    gJrwSdqRestorePending = false;
    S_JrwSdQualificationStatus& s = status();
    const uint32_t* journal = gRamConfig.Log_Spares;
    const uint32_t packed = journal[1];
    const uint32_t state = (packed & JRW_SDQ_JOURNAL_STATE_MASK) >> JRW_SDQ_JOURNAL_STATE_SHIFT;
    const uint32_t mode = (packed & JRW_SDQ_JOURNAL_MODE_MASK) >> JRW_SDQ_JOURNAL_MODE_SHIFT;
    const uint32_t step = (packed & JRW_SDQ_JOURNAL_STEP_MASK) >> JRW_SDQ_JOURNAL_STEP_SHIFT;
    const bool full_run = mode == JRW_SDQ_MODE_FULL_RUN;
    if ((mode != JRW_SDQ_MODE_INDIVIDUAL && !full_run) || (full_run && step > 9) ||
        (!full_run && step >= JRW_SDQ_LEAF_COUNT)) {
        s.WorkflowState = JRW_SDQ_WORKFLOW_BLOCKED;
        s.TerminalReason = JRW_SDQ_REASON_JOURNAL_INVALID;
        return;
    }
    s.Mode = mode;
    s.CurrentStep = step;
    s.CompletedStepMask = (packed & JRW_SDQ_JOURNAL_COMPLETED_MASK) >> JRW_SDQ_JOURNAL_COMPLETED_SHIFT;
    s.SessionFlags = (packed & JRW_SDQ_JOURNAL_SESSION_MASK) >> JRW_SDQ_JOURNAL_SESSION_SHIFT;
    jrwSdqRestoreCompletedResults();
    s.CurrentLeaf = full_run ? gJrwSdqFullOrder[step] : step;
    s.RunId = journal[2];
    for (uint32_t i = 0; i < 4; ++i) {
        wordToBytes(journal[4 + i], &s.CidRaw[4 * i]);
    }
    s.ResumeValidationMask = jrwSdqResumeValidation();
    const bool resumable = (s.ResumeValidationMask & JRW_SDQ_RESUME_CHECKS) == JRW_SDQ_RESUME_CHECKS;
    if (!resumable) {
        s.WorkflowState = JRW_SDQ_WORKFLOW_BLOCKED;
        if ((s.ResumeValidationMask & JRW_SDQ_RESUME_FIRMWARE_MATCH) == 0) {
            s.TerminalReason = JRW_SDQ_REASON_FIRMWARE_PROFILE_MISMATCH;
        } else if ((s.ResumeValidationMask & JRW_SDQ_RESUME_CID_MATCH) == 0) {
            s.TerminalReason = JRW_SDQ_REASON_CID_MISMATCH;
        } else {
            s.TerminalReason = JRW_SDQ_REASON_JOURNAL_INVALID;
        }
    } else if (full_run && s.CurrentLeaf == JRW_SDQ_LEAF_CONTROLLED_RECOVERY &&
               state == JRW_SDQ_JOURNAL_STATE_ACTIVE) {
        restoreLeafFive();
    } else if (state == JRW_SDQ_JOURNAL_STATE_PAUSED) {
        s.WorkflowState = JRW_SDQ_WORKFLOW_PAUSED;
        s.TerminalReason = JRW_SDQ_REASON_MANUAL_CONTINUATION_REQUIRED;
    } else {
        s.WorkflowState = JRW_SDQ_WORKFLOW_BLOCKED; // a step interrupted by the reboot is not replayed
        s.TerminalReason = JRW_SDQ_REASON_INTERRUPTED_NO_REPLAY;
    }
    if (resumable && (s.SessionFlags & JRW_SDQ_SESSION_USB_EVIDENCE) != 0) {
        s.UsbEvidenceState = JRW_SDQ_USB_EVIDENCE_REQUESTED;
        gJrwSdQualificationUsbEvidenceCommand = s.RunId; // the USB Thread resumes into the run's folder
    }
}

// ----- the power checkpoint -----

bool jrwSdqPersistPowerCheckpointAtBoundary(void) {
    const S_JrwSdQualificationStatus& s = status();
    if (s.Mode != JRW_SDQ_MODE_FULL_RUN || s.CurrentLeaf != JRW_SDQ_LEAF_CONTROLLED_RECOVERY ||
        !gJrwSdqLeafIssued) {
        return true; // a host's run of the diagnostic: no checkpoint
    }
    const S_JrwPowerCutDiagnosticStatus* cut = jrwPowerCutWorkingStatus();
    const uint64_t sequence = cut->InterruptedSequence;
    const uint32_t boundary = cut->Boundary;
    if (sequence < 2 || boundary == 0 || boundary > 8) {
        return false;
    }
    // Wait for an idle configuration writer.
    const uint32_t wait_start = now();
    for (;;) {
        if (gJrwSdqAbortRequested) {
            return false;
        }
        S_ConfigPersistenceStatus p;
        readPersistence(&p);
        const bool idle = gIsSaveConfigToEeprom == 0 && p.State != CONFIG_PERSISTENCE_SAVING &&
                          p.State != CONFIG_PERSISTENCE_RETRY_PENDING;
        if (idle) {
            break;
        }
        if (now() - wait_start >= JRW_SDQ_POWER_CHECKPOINT_TIMEOUT_TICKS) {
            return false;
        }
        (void)tx_thread_sleep(1);
    }
    uint32_t words[JRW_SDQ_POWER_CHECKPOINT_FIRST + JRW_SDQ_POWER_CHECKPOINT_WORDS] = {};
    words[JRW_SDQ_POWER_CHECKPOINT_MAGIC_I] = JRW_SDQ_POWER_CHECKPOINT_MAGIC;
    words[JRW_SDQ_POWER_CHECKPOINT_FORMAT_I] = JRW_SDQ_POWER_CHECKPOINT_FORMAT;
    words[JRW_SDQ_POWER_CHECKPOINT_RUN_I] = s.RunId;
    words[JRW_SDQ_POWER_CHECKPOINT_PROFILE_I] = jrwSdqProfileIdentity();
    words[JRW_SDQ_POWER_CHECKPOINT_SEQ_LO_I] = static_cast<uint32_t>(sequence);
    words[JRW_SDQ_POWER_CHECKPOINT_SEQ_HI_I] = static_cast<uint32_t>(sequence >> 32);
    words[JRW_SDQ_POWER_CHECKPOINT_BOUNDARY_I] = boundary;
    words[JRW_SDQ_POWER_CHECKPOINT_CID_CRC_I] = cidCrc();
    words[JRW_SDQ_POWER_CHECKPOINT_STATE_I] = JRW_SDQ_POWER_CHECKPOINT_CUT_READY;
    words[JRW_SDQ_POWER_CHECKPOINT_CRC_I] = checksumOf(words);
    jrwSdqWriteConfigWords(&checkpointWords()[JRW_SDQ_POWER_CHECKPOINT_FIRST],
                           &words[JRW_SDQ_POWER_CHECKPOINT_FIRST], JRW_SDQ_POWER_CHECKPOINT_WORDS);
    uint32_t mark_transaction = 0;
    uint32_t mark_attempt = 0;
    jrwSdqSaveMark(&mark_transaction, &mark_attempt);
    gIsSaveConfigToEeprom = 1;
    if (jrwSdqWaitForPowerCheckpointCommit(mark_transaction, mark_attempt)) {
        return true;
    }
    // Refused (a failed save, no commit in time, an abort): the diagnostic fails or is cancelled
    // instead of holding, so no cut-ready checkpoint may stay. Left in the live record, the next save
    // of anyone would commit it (and a save still in flight, or a failed one that wrote one copy, may
    // have put it in the data flash already); a cut before the run's terminal save would then be
    // taken for the controlled cut. The words are cleared here, and the qualification's next pass
    // saves them and holds the step until a save has committed them (this job step is outside its
    // publication of the status block).
    jrwSdqClearPowerCheckpoint();
    gIsSaveConfigToEeprom = 1;
    gJrwSdqCheckpointClearUnsaved = true;
    return false;
}

void jrwSdqServiceCheckpointClear(void) {
    gJrwSdqCheckpointClearUnsaved = false;
    jrwSdqRequestPersistence(JRW_SDQ_JOURNAL_STATE_ACTIVE, JRW_SDQ_PERSIST_CHECKPOINT_CLEARED);
}

bool jrwSdqWaitForPowerCheckpointCommit(uint32_t mark_transaction, uint32_t mark_attempt) {
    const uint32_t start = now();
    for (;;) {
        if (gJrwSdqAbortRequested) {
            return false;
        }
        uint32_t generation = 0;
        const E_JrwSdqSaveOutcome outcome = jrwSdqSaveOutcome(mark_transaction, mark_attempt, &generation);
        if (outcome == JRW_SDQ_SAVE_FAILED) {
            return false;
        }
        if (outcome == JRW_SDQ_SAVE_COMMITTED) {
            publishJournalGeneration(generation);
            return jrwSdqPowerCheckpointState(nullptr, nullptr) == JRW_SDQ_POWER_CHECKPOINT_CUT_READY;
        }
        if (now() - start >= JRW_SDQ_POWER_CHECKPOINT_TIMEOUT_TICKS) {
            return false;
        }
        S_JrwPowerCutDiagnosticStatus* cut = jrwPowerCutWorkingStatus();
        cut->ControllerRunDelta = jrwControllerRunCount() - gJrwPowerCutDevice.controller_start;
        cut->HmiRunDelta = jrwHmiRunCount() - gJrwPowerCutDevice.hmi_start;
        jrwPowerCutPublish();
        (void)tx_thread_sleep(1);
    }
}

void jrwSdqPersistPowerRecoveryPassed(void) {
    if (jrwSdqPowerCheckpointState(nullptr, nullptr) != JRW_SDQ_POWER_CHECKPOINT_CUT_READY) {
        jrwSdqFinishLeaf(JRW_SDQ_RESULT_BLOCKED, JRW_SDQ_REASON_JOURNAL_INVALID);
        return;
    }
    uint32_t words[JRW_SDQ_POWER_CHECKPOINT_FIRST + JRW_SDQ_POWER_CHECKPOINT_WORDS];
    memcpy(words, checkpointWords(), sizeof(words));
    words[JRW_SDQ_POWER_CHECKPOINT_STATE_I] = JRW_SDQ_POWER_CHECKPOINT_RECOVERED;
    words[JRW_SDQ_POWER_CHECKPOINT_CRC_I] = checksumOf(words);
    jrwSdqWriteConfigWords(&checkpointWords()[JRW_SDQ_POWER_CHECKPOINT_STATE_I],
                           &words[JRW_SDQ_POWER_CHECKPOINT_STATE_I], 2);
    jrwSdqRequestPersistence(JRW_SDQ_JOURNAL_STATE_ACTIVE, JRW_SDQ_PERSIST_POWER_RECOVERED);
}
