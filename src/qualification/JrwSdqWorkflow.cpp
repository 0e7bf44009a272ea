// The qualification's workflow engine: consumes the one pending request, starts the leaf of the
// current step by arming its child operation (the identity check is done in place; the scrub,
// initialization, lane, wrap, power-cut and endurance diagnostics run as job steps of their own),
// follows the child's status until it ends, records the step's result, advances through the ten
// steps of the full run and ends the run complete or blocked with a reason. Every change that must
// survive a reboot goes through a journal save before the workflow goes on.
//
// SD Card Thread only, inside the status publication of SdCardServiceJrwQualification (the
// journal follow-up and the restore call in here too).
#include <string.h>

#include "core/AppVariables.h"
#include "qualification/JrwFullAddressScrub.h"
#include "qualification/JrwLaneDiagnostic.h"
#include "qualification/JrwPowerCutDiagnostic.h"
#include "qualification/JrwSdqInternal.h"
#include "qualification/JrwSdqJournal.h"
#include "qualification/JrwWrapDiagnostic.h"
#include "sdcard/SdCardDetection.h"
#include "sdcard/SdCardInitialization.h"
#include "store/JrwLogStoreQualification.h"
#include "tx_api.h"
#include "usb/UsbService.h"

// Set once the current leaf has been started and cleared when it finishes, is abandoned or gives
// way to a drive-removal wait; an abandon is refused while it is set.
bool gJrwSdqLeafIssued;
// Set once the child was seen active; the power-cut and endurance polls take no final state before
// it, so an earlier run's outcome is not taken for this one.
bool gJrwSdqLeafObservedActive;
bool gJrwSdqWaitingForUsbEvidence;
bool gJrwSdqWaitingForUsbRemoval;
// Tick at which the drive-removal wait began, compared by unsigned subtraction so the timeout
// holds across a tick wrap.
uint32_t gJrwSdqUsbRemovalWaitStart;
// Set by jrwSdqStepWaitsForDriveRemoval and taken by the next jrwSdqPollCurrentLeaf.
bool gJrwSdqChildWaitsForDriveRemoval;
// Volatile because SdCardRequestJrwQualificationAbort sets it on other threads while the SD Card
// Thread reads and clears it.
volatile bool gJrwSdqAbortRequested;
// Keeps the endurance stop from being sent again while an abort waits for the child to end.
bool gJrwSdqAbortStopIssued;
// The terminal state and reason jrwSdqSetTerminal records for the terminal journal save; that
// function does not write them to the status block itself.
uint32_t gJrwSdqTerminalWorkflow;
uint32_t gJrwSdqTerminalReason;

namespace {

uint32_t now(void) {
    // ThreadX ticks cut to 32 bits; every duration here is an unsigned difference of two such
    // values, which stays right across a wrap.
    return static_cast<uint32_t>(tx_time_get());
}

S_JrwSdQualificationStatus& status(void) {
    return gJrwSdQualificationStatus;
}

// A refusal of a request sets only the state and reason: the previous run's results stay visible.
void refuseRequest(uint32_t reason) {
    status().WorkflowState = JRW_SDQ_WORKFLOW_BLOCKED;
    status().TerminalReason = reason;
}

void takePendingRequest(uint32_t* code, uint32_t* confirmation, uint32_t* flags) {
    // The three words are read and cleared with interrupts off, as the request functions store
    // them under an interrupt lock, so a request is taken whole and the slot is free for the next
    // one; the saved posture is restored rather than interrupts simply enabled.
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    *code = gJrwSdqPendingServiceCode;
    *confirmation = gJrwSdqPendingConfirmation;
    *flags = gJrwSdqPendingSessionFlags;
    gJrwSdqPendingServiceCode = 0;
    gJrwSdqPendingConfirmation = 0;
    gJrwSdqPendingSessionFlags = 0;
    tx_interrupt_control(posture);
}

void consumeContinuation(void) {
    S_JrwSdQualificationStatus& s = status();
    // A continuation needs every bit of JRW_SDQ_RESUME_CHECKS; one failed check, such as a CID
    // that no longer matches the run, refuses it with the journal reason.
    s.ResumeValidationMask = jrwSdqResumeValidation();
    if ((s.ResumeValidationMask & JRW_SDQ_RESUME_CHECKS) != JRW_SDQ_RESUME_CHECKS) {
        refuseRequest(JRW_SDQ_REASON_JOURNAL_INVALID);
        return;
    }
    // A blocked run continues only into its interrupted recovery, which needs both the expected
    // recovery sequence and the boundary; without either the run stays blocked and only its reason
    // changes to ask for the external coordinator.
    if (s.WorkflowState == JRW_SDQ_WORKFLOW_BLOCKED &&
        (gJrwPowerCutRecoveryExpectedSequence == 0 || gJrwPowerCutRecoveryBoundary == 0)) {
        s.TerminalReason = JRW_SDQ_REASON_EXTERNAL_COORDINATOR_REQUIRED;
        return;
    }
    // The continuation goes on only through a journal save with the START cause.
    s.ResumeValidationMask |= JRW_SDQ_RESUME_MANUAL_CONTINUATION;
    jrwSdqRequestPersistence(JRW_SDQ_JOURNAL_STATE_ACTIVE, JRW_SDQ_PERSIST_START);
}

uint32_t newRunId(void) {
    // The id is the start time in gSeconds2017 when that is set, else the tick count, with 0
    // mapped to 1 so it is never 0, the value the evidence command word is cleared to.
    if (gSeconds2017 != 0) {
        return gSeconds2017;
    }
    const uint32_t tick = now();
    return tick != 0 ? tick : 1u;
}

void startNewRun(uint32_t service_code, uint32_t leaf, uint32_t flags) {
    S_JrwSdQualificationStatus& s = status();
    // Clearing first wipes the previous run's results; the module's flags are reset next so
    // nothing of the old run drives the new one.
    jrwSdqClearStatus();
    gJrwSdqLeafIssued = false;
    gJrwSdqLeafObservedActive = false;
    gJrwSdqWaitingForUsbEvidence = false;
    gJrwSdqWaitingForUsbRemoval = false;
    gJrwSdqPowerRecoveryPending = false;
    gJrwSdqPowerRecoveryCompletePending = false;
    s.RunId = newRunId();
    s.Mode = service_code == JRW_SDQ_SERVICE_FULL_RUN ? JRW_SDQ_MODE_FULL_RUN : JRW_SDQ_MODE_INDIVIDUAL;
    s.CurrentLeaf = leaf;
    s.CurrentStep = 0;
    s.StartTick = now();
    s.SessionFlags = flags;
    s.FinalDisposition = JRW_SDQ_DISPOSITION_IN_PROGRESS;
    if ((flags & JRW_SDQ_SESSION_USB_EVIDENCE) != 0) {
        s.UsbEvidenceState = JRW_SDQ_USB_EVIDENCE_REQUESTED;
        // The run id doubles as the USB evidence command word, asking for this run's evidence.
        gJrwSdQualificationUsbEvidenceCommand = s.RunId;
    }
    // The card's CID at the start is what every later identity and resume check compares against.
    memcpy(s.CidRaw, gSdCardIdentity.Raw, sizeof(s.CidRaw));
    jrwSdqRequestPersistence(JRW_SDQ_JOURNAL_STATE_ACTIVE, JRW_SDQ_PERSIST_START);
}

bool cidMatchesRun(void) {
    // An unavailable identity never matches, even if its stale bytes equal the run's.
    return gSdCardIdentity.Available != 0 &&
           memcmp(gSdCardIdentity.Raw, status().CidRaw, sizeof(status().CidRaw)) == 0;
}

uint32_t identityReason(void) {
    return gSdCardIdentity.Available != 0 ? JRW_SDQ_REASON_REPRESENTATIVE_READ_FAILED
                                          : JRW_SDQ_REASON_IDENTITY_UNAVAILABLE;
}

void startIdentityLeaf(void) {
    // The identity leaf ends within its start: a failed readiness refresh blocks with the read or
    // availability reason, a different card blocks with the CID mismatch, and otherwise it shows 2
    // of 2 and passes.
    if (!jrwSdqRefreshIdentityReady()) {
        jrwSdqFinishLeaf(JRW_SDQ_RESULT_BLOCKED, identityReason());
    } else if (!cidMatchesRun()) {
        jrwSdqFinishLeaf(JRW_SDQ_RESULT_BLOCKED, JRW_SDQ_REASON_CID_MISMATCH);
    } else {
        jrwSdqUpdateProgress(2, 2);
        jrwSdqFinishLeaf(JRW_SDQ_RESULT_PASS, JRW_SDQ_REASON_NONE);
    }
}

void startInitializeLeaf(void) {
    // A card already JRW ready has nothing to initialize and passes at once without a child.
    if (gJrwMediaStatus.State == JRW_MEDIA_STATE_JRW_READY) {
        jrwSdqFinishLeaf(JRW_SDQ_RESULT_PASS, JRW_SDQ_REASON_NONE); // nothing to initialize
        return;
    }
    if (SdCardRequestJrwInitialization(SD_CARD_INITIALIZATION_CONFIRMATION) != SD_CARD_REQUEST_ACCEPTED) {
        jrwSdqFinishLeaf(JRW_SDQ_RESULT_BLOCKED, JRW_SDQ_REASON_LEAF_START_FAILED);
        return;
    }
    // Taken at once on this thread: the initialization status shows the new request before the
    // leaf is first polled, so a result of an earlier initialization is never taken for it.
    takeJrwOperatorInitializationRequest();
    // The request was accepted but not taken into gJrwInitializeRequested, so the leaf blocks
    // rather than wait for an initialization that is not coming.
    if (!gJrwInitializeRequested) {
        jrwSdqFinishLeaf(JRW_SDQ_RESULT_BLOCKED, JRW_SDQ_REASON_LEAF_START_FAILED);
    }
}

void startControlledRecoveryLeaf(void) {
    S_JrwSdQualificationStatus& s = status();
    // Individual mode leaves the diagnostic to an external coordinator and waits; in a full run
    // the cases go in order: a recovery the restore found complete passes at once, a command word
    // still pending is a conflict, a recovery put off for a drive removal is sent as a recover,
    // and otherwise the data-durable arm is sent.
    if (s.Mode != JRW_SDQ_MODE_FULL_RUN) {
        s.WorkflowState = JRW_SDQ_WORKFLOW_WAITING; // an external coordinator arms the diagnostic
        s.TerminalReason = JRW_SDQ_REASON_EXTERNAL_COORDINATOR_REQUIRED;
    } else if (gJrwSdqPowerRecoveryCompletePending) {
        gJrwSdqPowerRecoveryCompletePending = false;
        gJrwSdqLeafObservedActive = true;
        jrwSdqFinishLeaf(JRW_SDQ_RESULT_PASS, JRW_SDQ_REASON_NONE);
    } else if (gJrwPowerCutDiagnosticCommand != 0) {
        jrwSdqFinishLeaf(JRW_SDQ_RESULT_BLOCKED, JRW_SDQ_REASON_CONFLICTING_OPERATION);
    } else if (gJrwSdqPowerRecoveryPending) {
        gJrwSdqPowerRecoveryPending = false;
        gJrwPowerCutDiagnosticCommand = JRW_SDQ_CHILD_POWER_CUT_RECOVER;
    } else {
        gJrwPowerCutDiagnosticCommand = JRW_SDQ_CHILD_POWER_CUT_ARM_DATA_DURABLE;
    }
}

void startEnduranceLeaf(void) {
    S_JrwSdQualificationStatus& s = status();
    // Outside a full run the leaf starts nothing and waits; in a full run a refused child start
    // blocks the leaf.
    if (s.Mode != JRW_SDQ_MODE_FULL_RUN) {
        s.WorkflowState = JRW_SDQ_WORKFLOW_WAITING; // the host starts the run itself
        s.TerminalReason = JRW_SDQ_REASON_EXTERNAL_COORDINATOR_REQUIRED;
    } else if (jrwSdqRequestEnduranceChild() != JRW_SDQ_REQUEST_ACCEPTED) {
        jrwSdqFinishLeaf(JRW_SDQ_RESULT_BLOCKED, JRW_SDQ_REASON_LEAF_START_FAILED);
    }
}

// The scrub, the wrap and the power-cut diagnostic refuse to start beside a mounted USB drive that
// is not the running full run's evidence drive (an unrelated drive, or the evidence drive put back
// after it was pulled: its recording stays incomplete). Their steps wait for such a drive to be
// removed rather than fail the card. A recovery found complete by the restore runs no child.
bool childRefusesForeignDrive(void) {
    switch (status().CurrentLeaf) {
    case JRW_SDQ_LEAF_FULL_ADDRESS_SCRUB:
    case JRW_SDQ_LEAF_WRAP_RECLAIM:
        return true;
    case JRW_SDQ_LEAF_CONTROLLED_RECOVERY:
        return status().Mode == JRW_SDQ_MODE_FULL_RUN && !gJrwSdqPowerRecoveryCompletePending;
    default:
        return false;
    }
}

bool foreignDriveMounted(void) {
    return jrwSdqForeignUsbDriveMounted();
}

void waitForUsbRemoval(void) {
    // The start tick is taken only on the first entry, so a leaf that falls into the wait again
    // keeps the original timeout.
    if (!gJrwSdqWaitingForUsbRemoval) {
        gJrwSdqWaitingForUsbRemoval = true;
        gJrwSdqUsbRemovalWaitStart = now();
    }
    status().WorkflowState = JRW_SDQ_WORKFLOW_WAITING;
    status().TerminalReason = JRW_SDQ_REASON_USB_DRIVE_REMOVAL_REQUIRED;
}

// A final state of a child that takes a command word counts only once the child took the word:
// a result left by an earlier run of the same diagnostic is never taken for the new one.
bool childTookItsWord(void) {
    return !jrwSdqCurrentLeafOperationActive();
}

void pollScrub(void) {
    const S_JrwFullAddressScrubStatus& scrub = gJrwFullAddressScrubStatus;
    // Progress is shown from the first poll, before the child took its word.
    jrwSdqUpdateProgress(scrub.CompletedSectors, scrub.TotalSectors);
    if (!childTookItsWord()) {
        return;
    }
    // Only a clean pass counts: a scrub that passed with failed sectors or with sectors recovered
    // by retry fails the leaf, as do failure and cancel; any other state is still running and
    // waits.
    if (scrub.State == JRW_FULL_ADDRESS_SCRUB_PASSED && scrub.FailedSectors == 0 &&
        scrub.RetryRecoveredSectors == 0) {
        jrwSdqFinishLeaf(JRW_SDQ_RESULT_PASS, JRW_SDQ_REASON_NONE);
    } else if (scrub.State == JRW_FULL_ADDRESS_SCRUB_PASSED || scrub.State == JRW_FULL_ADDRESS_SCRUB_FAILED ||
               scrub.State == JRW_FULL_ADDRESS_SCRUB_CANCELLED) {
        jrwSdqFinishLeaf(JRW_SDQ_RESULT_FAIL, JRW_SDQ_REASON_LEAF_FAILED);
    }
}

void pollInitialization(void) {
    const S_JrwInitializationStatus& init = gJrwInitializationStatus;
    // Progress is the initialization phase out of its complete phase; no took-word check is needed
    // because the start took the request at once.
    jrwSdqUpdateProgress(init.InitializationPhase, JRW_INIT_PHASE_COMPLETE);
    if (init.State == JRW_INITIALIZATION_COMPLETED) {
        jrwSdqFinishLeaf(JRW_SDQ_RESULT_PASS, JRW_SDQ_REASON_NONE);
    } else if (init.State == JRW_INITIALIZATION_FAILED) {
        jrwSdqFinishLeaf(JRW_SDQ_RESULT_FAIL, JRW_SDQ_REASON_LEAF_FAILED);
    } else if (init.State == JRW_INITIALIZATION_BLOCKED) {
        jrwSdqFinishLeaf(JRW_SDQ_RESULT_BLOCKED, JRW_SDQ_REASON_LEAF_FAILED);
    }
}

void pollLane(void) {
    const S_JrwLaneDiagnosticStatus& lane = gJrwLaneDiagnosticStatus;
    // Progress counts the lanes that ended, passed or failed, out of 10: Passed 0b11 and Failed
    // 0b100 give 3.
    jrwSdqUpdateProgress(jrwSdqCountBits(lane.Passed | lane.Failed), 10);
    if (!childTookItsWord()) {
        return;
    }
    if (lane.State == JRW_LANE_DIAGNOSTIC_PASSED) {
        jrwSdqFinishLeaf(JRW_SDQ_RESULT_PASS, JRW_SDQ_REASON_NONE);
    } else if (lane.State == JRW_LANE_DIAGNOSTIC_FAILED) {
        jrwSdqFinishLeaf(JRW_SDQ_RESULT_FAIL, JRW_SDQ_REASON_LEAF_FAILED);
    }
}

void pollWrap(void) {
    const S_JrwWrapDiagnosticStatus& wrap = gJrwWrapDiagnosticStatus;
    // Progress is records appended over records planned; a cancelled wrap fails the leaf like a
    // failed one.
    jrwSdqUpdateProgress(wrap.RecordsAppended, wrap.RecordsPlanned);
    if (!childTookItsWord()) {
        return;
    }
    if (wrap.State == JRW_WRAP_DIAGNOSTIC_PASSED) {
        jrwSdqFinishLeaf(JRW_SDQ_RESULT_PASS, JRW_SDQ_REASON_NONE);
    } else if (wrap.State == JRW_WRAP_DIAGNOSTIC_FAILED || wrap.State == JRW_WRAP_DIAGNOSTIC_CANCELLED) {
        jrwSdqFinishLeaf(JRW_SDQ_RESULT_FAIL, JRW_SDQ_REASON_LEAF_FAILED);
    }
}

void noteChildActive(void) {
    gJrwSdqLeafObservedActive = true;
    // Also turns a waiting step into a running one, such as an individual leaf that waited for its
    // coordinator once the child is seen active.
    status().WorkflowState = JRW_SDQ_WORKFLOW_RUNNING;
    status().TerminalReason = JRW_SDQ_REASON_NONE;
}

void pollControlledRecovery(void) {
    const E_JrwPowerCutDiagnosticState state = gJrwPowerCutDiagnosticStatus.State;
    if (jrwPowerCutDiagnosticActive()) {
        noteChildActive();
    }
    if (!gJrwSdqLeafObservedActive) {
        return; // an arm that ended within its job step, or a host's cancel, ends nothing
    }
    // A passed recovery does not finish the leaf here; it is handed to
    // jrwSdqPersistPowerRecoveryPassed.
    if (state == JRW_POWER_CUT_DIAGNOSTIC_RECOVERY_PASSED) {
        jrwSdqUpdateProgress(1, 1);
        jrwSdqPersistPowerRecoveryPassed();
    } else if (state == JRW_POWER_CUT_DIAGNOSTIC_CANCELLED || state == JRW_POWER_CUT_DIAGNOSTIC_FAILED) {
        jrwSdqFinishLeaf(JRW_SDQ_RESULT_FAIL, JRW_SDQ_REASON_LEAF_FAILED);
    }
}

void pollEndurance(void) {
    uint64_t committed = 0;
    uint64_t target = 0;
    // An inconclusive outcome records an inconclusive result with the failed-leaf reason, which
    // blocks the run like a failure.
    const E_JrwSdqChildOutcome outcome = jrwSdqEnduranceChildOutcome(&committed, &target);
    jrwSdqUpdateProgress(committed, target);
    if (outcome == JRW_SDQ_CHILD_ACTIVE) {
        noteChildActive();
    }
    if (!gJrwSdqLeafObservedActive) {
        return;
    }
    if (outcome == JRW_SDQ_CHILD_PASSED) {
        jrwSdqFinishLeaf(JRW_SDQ_RESULT_PASS, JRW_SDQ_REASON_NONE);
    } else if (outcome == JRW_SDQ_CHILD_FAILED) {
        jrwSdqFinishLeaf(JRW_SDQ_RESULT_FAIL, JRW_SDQ_REASON_LEAF_FAILED);
    } else if (outcome == JRW_SDQ_CHILD_INCONCLUSIVE) {
        jrwSdqFinishLeaf(JRW_SDQ_RESULT_INCONCLUSIVE, JRW_SDQ_REASON_LEAF_FAILED);
    }
}

// Sends the current leaf's stop (the leaves without one wait for their child's end).
void sendLeafStop(void) {
    // Scrub, wrap and power-cut get their cancel word on each call; the endurance stop is retried
    // on each call until jrwSdqStopEnduranceChild accepts it, then never again for this abort.
    switch (status().CurrentLeaf) {
    case JRW_SDQ_LEAF_FULL_ADDRESS_SCRUB:
        gJrwFullAddressScrubCommand = JRW_SDQ_CHILD_SCRUB_CANCEL;
        break;
    case JRW_SDQ_LEAF_WRAP_RECLAIM:
        gJrwWrapDiagnosticCommand = JRW_SDQ_CHILD_WRAP_CANCEL;
        break;
    case JRW_SDQ_LEAF_CONTROLLED_RECOVERY:
        gJrwPowerCutDiagnosticCommand = JRW_SDQ_CHILD_POWER_CUT_CANCEL;
        break;
    case JRW_SDQ_LEAF_ENDURANCE:
        if (!gJrwSdqAbortStopIssued && jrwSdqStopEnduranceChild()) {
            gJrwSdqAbortStopIssued = true;
        }
        break;
    default:
        break;
    }
}

// Clears an abort request the SD Card Thread has acted on (a request made meanwhile stays).
void clearAbortRequest(void) {
    // Both flags drop together, so a later abort sends the endurance stop afresh.
    gJrwSdqAbortRequested = false;
    gJrwSdqAbortStopIssued = false;
}

} // namespace

void jrwSdqConsumeRequest(void) {
    // A quick unlocked look; the take below reads the words again with interrupts off.
    if (gJrwSdqPendingServiceCode == 0) {
        return;
    }
    uint32_t code;
    uint32_t confirmation;
    uint32_t flags;
    takePendingRequest(&code, &confirmation, &flags);
    // A continuation skips the start checks below; consumeContinuation applies its own.
    if (code == JRW_SDQ_SERVICE_CONTINUE) {
        consumeContinuation();
        return;
    }
    // The taken request is dropped without any change to the status.
    if (jrwSdqStateOwnsWork(status().WorkflowState)) {
        return; // the request functions refuse this; a run that owns work is never replaced
    }
    // A full run begins at the identity leaf; an individual code maps through the catalog, and an
    // unknown one gets no contract row.
    const uint32_t leaf =
        code == JRW_SDQ_SERVICE_FULL_RUN ? JRW_SDQ_LEAF_IDENTITY : jrwSdqLeafForService(code);
    const S_JrwSdQualificationLeafContract* row = jrwSdqContract(leaf);
    // The first failing check decides the reason; refuseRequest keeps the previous run's results
    // visible.
    if (row == nullptr) {
        refuseRequest(JRW_SDQ_REASON_INVALID_SERVICE);
    } else if (jrwSdqOtherOperationActive()) {
        refuseRequest(JRW_SDQ_REASON_CONFLICTING_OPERATION);
    } else if ((code == JRW_SDQ_SERVICE_FULL_RUN || (row->Flags & JRW_SDQ_LEAF_FLAG_DESTRUCTIVE) != 0) &&
               confirmation != JRW_SDQ_DESTRUCTIVE_CONFIRMATION) {
        refuseRequest(JRW_SDQ_REASON_DESTRUCTIVE_CONFIRMATION_REQUIRED);
    } else if (!jrwSdqIdentityReady()) {
        refuseRequest(JRW_SDQ_REASON_IDENTITY_UNAVAILABLE);
    } else if ((flags & JRW_SDQ_SESSION_USB_EVIDENCE) != 0 && gIsUsbStickMounted == 0) {
        // Unlike the refusals above, a missing evidence drive at take time clears the whole status
        // and sets only the reason.
        jrwSdqClearStatus();
        status().TerminalReason = JRW_SDQ_REASON_USB_EVIDENCE_REQUIRED;
    } else {
        startNewRun(code, leaf, flags);
    }
}

void jrwSdqStartCurrentLeaf(void) {
    S_JrwSdQualificationStatus& s = status();
    const S_JrwSdQualificationLeafContract* row = jrwSdqContract(s.CurrentLeaf);
    if (row == nullptr) {
        jrwSdqSetTerminal(JRW_SDQ_WORKFLOW_BLOCKED, JRW_SDQ_REASON_INVALID_SERVICE);
        return;
    }
    // In a full run the endurance step is bypassed, not run, unless the session asked for it with
    // JRW_SDQ_SESSION_INCLUDE_487.
    if (s.CurrentLeaf == JRW_SDQ_LEAF_ENDURANCE && s.Mode == JRW_SDQ_MODE_FULL_RUN &&
        (s.SessionFlags & JRW_SDQ_SESSION_INCLUDE_487) == 0) {
        jrwSdqBypassCurrentLeaf();
        return;
    }
    // These checks end the whole run blocked and record no leaf result.
    if (!jrwSdqIdentityReady()) {
        jrwSdqSetTerminal(JRW_SDQ_WORKFLOW_BLOCKED, identityReason());
        return;
    }
    if ((row->Flags & JRW_SDQ_LEAF_FLAG_JRW_READY) != 0 && !jrwSdqMediaReady()) {
        jrwSdqSetTerminal(JRW_SDQ_WORKFLOW_BLOCKED, JRW_SDQ_REASON_MEDIA_NOT_READY);
        return;
    }
    S_JrwSdQualificationLeafResult* result = jrwSdqCurrentResult();
    if (result == nullptr) {
        jrwSdqSetTerminal(JRW_SDQ_WORKFLOW_BLOCKED, JRW_SDQ_REASON_JOURNAL_INVALID);
        return;
    }
    gJrwSdqChildWaitsForDriveRemoval = false;
    // The drive check comes before the result is reset, so a waiting step holds nothing
    // half-started; jrwSdqServiceUsbRemovalWait calls this function again once the drive is gone.
    if (childRefusesForeignDrive() && foreignDriveMounted()) {
        waitForUsbRemoval();
        return;
    }
    memset(result, 0, sizeof(*result));
    result->StartTick = now();
    result->EvidenceResult = JRW_SDQ_EVIDENCE_INCOMPLETE;
    s.WorkCompleted = 0;
    s.WorkTotal = 0;
    s.WorkflowState = JRW_SDQ_WORKFLOW_RUNNING;
    s.TerminalReason = JRW_SDQ_REASON_NONE;
    // Set before the leaf starts, so a leaf that finishes inside its start (identity, an already
    // ready card, a refused child) clears it again at once through jrwSdqFinishLeaf.
    gJrwSdqLeafIssued = true;
    gJrwSdqLeafObservedActive = false;
    switch (s.CurrentLeaf) {
    case JRW_SDQ_LEAF_IDENTITY:
        startIdentityLeaf();
        break;
    case JRW_SDQ_LEAF_FULL_ADDRESS_SCRUB:
        // A scrub already running or a scrub word not yet taken blocks the leaf as a conflict
        // instead of being shared.
        if (jrwFullAddressScrubRunning() || gJrwFullAddressScrubCommand != 0) {
            jrwSdqFinishLeaf(JRW_SDQ_RESULT_BLOCKED, JRW_SDQ_REASON_CONFLICTING_OPERATION);
        } else {
            gJrwFullAddressScrubCommand = JRW_SDQ_CHILD_SCRUB_RUN;
        }
        break;
    case JRW_SDQ_LEAF_INITIALIZE:
        startInitializeLeaf();
        break;
    case JRW_SDQ_LEAF_LANE_DIAGNOSTIC:
        gJrwLaneDiagnosticCommand = JRW_SDQ_CHILD_LANE_RUN;
        break;
    case JRW_SDQ_LEAF_WRAP_RECLAIM:
        gJrwWrapDiagnosticCommand = JRW_SDQ_CHILD_WRAP_RUN;
        break;
    case JRW_SDQ_LEAF_CONTROLLED_RECOVERY:
        startControlledRecoveryLeaf();
        break;
    // Reached by the endurance leaf.
    default:
        startEnduranceLeaf();
        break;
    }
}

bool jrwSdqStepWaitsForDriveRemoval(uint32_t leaf) {
    const S_JrwSdQualificationStatus& s = status();
    // True only while the given leaf is the issued, running step of a leaf that refuses a foreign
    // drive; otherwise the caller is told not to wait.
    if (!gJrwSdqLeafIssued || s.CurrentLeaf != leaf || s.WorkflowState != JRW_SDQ_WORKFLOW_RUNNING ||
        !childRefusesForeignDrive()) {
        return false;
    }
    if (leaf == JRW_SDQ_LEAF_CONTROLLED_RECOVERY &&
        gJrwPowerCutDiagnosticCommand == JRW_SDQ_CHILD_POWER_CUT_RECOVER) {
        gJrwSdqPowerRecoveryPending = true; // the recovery, not an arm, once the drive is gone
    }
    gJrwSdqChildWaitsForDriveRemoval = true;
    return true;
}

void jrwSdqPollCurrentLeaf(void) {
    // A child's drive-removal wait is acted on at the next poll: the leaf is un-issued and the
    // step waits, and jrwSdqServiceUsbRemovalWait restarts it once the drive is gone.
    if (gJrwSdqChildWaitsForDriveRemoval) {
        gJrwSdqChildWaitsForDriveRemoval = false;
        gJrwSdqLeafIssued = false;
        waitForUsbRemoval();
        return;
    }
    switch (status().CurrentLeaf) {
    case JRW_SDQ_LEAF_FULL_ADDRESS_SCRUB:
        pollScrub();
        break;
    case JRW_SDQ_LEAF_INITIALIZE:
        pollInitialization();
        break;
    case JRW_SDQ_LEAF_LANE_DIAGNOSTIC:
        pollLane();
        break;
    case JRW_SDQ_LEAF_WRAP_RECLAIM:
        pollWrap();
        break;
    case JRW_SDQ_LEAF_CONTROLLED_RECOVERY:
        pollControlledRecovery();
        break;
    case JRW_SDQ_LEAF_ENDURANCE:
        pollEndurance();
        break;
    default:
        break; // the identity leaf finishes at its start
    }
}

void jrwSdqFinishLeaf(uint32_t technical_result, uint32_t reason) {
    S_JrwSdQualificationStatus& s = status();
    S_JrwSdQualificationLeafResult* result = jrwSdqCurrentResult();
    if (result == nullptr) {
        jrwSdqSetTerminal(JRW_SDQ_WORKFLOW_BLOCKED, JRW_SDQ_REASON_JOURNAL_INVALID);
        return;
    }
    const bool abort = gJrwSdqAbortRequested;
    // A pending abort overrides whatever the child reported: the step is recorded inconclusive and
    // abandoned, and the run ends blocked.
    if (abort) {
        technical_result = JRW_SDQ_RESULT_INCONCLUSIVE;
        reason = JRW_SDQ_REASON_OPERATOR_ABANDONED;
    }
    result->TechnicalResult = technical_result;
    result->Reason = reason;
    result->EndTick = now();
    result->ElapsedTicks = result->EndTick - result->StartTick;
    if (technical_result == JRW_SDQ_RESULT_PASS) {
        const S_JrwSdQualificationLeafContract* row = jrwSdqContract(s.CurrentLeaf);
        // A zero maximum means no budget; a pass that took 70000 ticks against a maximum of 60000
        // is marked mitigate and blocks the run with the budget reason.
        const bool over_budget =
            row != nullptr && row->MaximumTicks != 0 && result->ElapsedTicks > row->MaximumTicks;
        result->MethodResult = over_budget ? JRW_SDQ_METHOD_MITIGATE : JRW_SDQ_METHOD_ACCEPT;
        // A pass never leaves its evidence marked none.
        if (result->EvidenceResult == JRW_SDQ_EVIDENCE_NONE) {
            result->EvidenceResult = JRW_SDQ_EVIDENCE_INCOMPLETE;
        }
    }
    gJrwSdqLeafIssued = false;
    gJrwSdqLeafObservedActive = false;
    if (abort) {
        clearAbortRequest();
    }
    // Only an accepted pass goes on: to the next step in a full run, to complete otherwise.
    if (technical_result == JRW_SDQ_RESULT_PASS && result->MethodResult == JRW_SDQ_METHOD_ACCEPT) {
        if (s.Mode == JRW_SDQ_MODE_FULL_RUN) {
            jrwSdqAdvanceFullRun();
        } else {
            jrwSdqSetTerminal(JRW_SDQ_WORKFLOW_COMPLETE, JRW_SDQ_REASON_NONE);
        }
        return;
    }
    // Every other outcome blocks the run; an over-budget pass reports the budget reason instead of
    // its own.
    jrwSdqSetTerminal(JRW_SDQ_WORKFLOW_BLOCKED,
                      result->MethodResult == JRW_SDQ_METHOD_MITIGATE
                          ? static_cast<uint32_t>(JRW_SDQ_REASON_METHOD_BUDGET_EXCEEDED)
                          : reason);
}

void jrwSdqAdvanceFullRun(void) {
    S_JrwSdQualificationStatus& s = status();
    // Each finished step sets its bit and adds 100 permille, so the ten steps reach 1000; once
    // step 2 finishes the run shows 300.
    s.CompletedStepMask |= 1u << s.CurrentStep;
    s.CurrentStep += 1u;
    s.ProgressPermille = s.CurrentStep * 100u;
    // Past the last step the run is complete; otherwise the next leaf comes from gJrwSdqFullOrder,
    // so step 3 runs leaf 0 again, and it is only saved here, not started.
    if (s.CurrentStep >= JRW_SDQ_FULL_STEP_COUNT) {
        jrwSdqSetTerminal(JRW_SDQ_WORKFLOW_COMPLETE, JRW_SDQ_REASON_NONE);
        return;
    }
    s.CurrentLeaf = gJrwSdqFullOrder[s.CurrentStep];
    jrwSdqRequestPersistence(JRW_SDQ_JOURNAL_STATE_ACTIVE, JRW_SDQ_PERSIST_ADVANCE);
}

void jrwSdqBypassCurrentLeaf(void) {
    S_JrwSdQualificationLeafResult* result = jrwSdqCurrentResult();
    // A bypass exists only in a full run; anywhere else it is treated as an invalid journal.
    if (result == nullptr || status().Mode != JRW_SDQ_MODE_FULL_RUN) {
        jrwSdqSetTerminal(JRW_SDQ_WORKFLOW_BLOCKED, JRW_SDQ_REASON_JOURNAL_INVALID);
        return;
    }
    memset(result, 0, sizeof(*result));
    // The skipped step keeps a zero-length result with the bypass reason and still sets its bit in
    // CompletedStepMask through the advance.
    result->Reason = JRW_SDQ_REASON_OPERATOR_BYPASS;
    result->EvidenceResult = JRW_SDQ_EVIDENCE_INCOMPLETE;
    result->StartTick = now();
    result->EndTick = result->StartTick;
    jrwSdqAdvanceFullRun();
}

void jrwSdqSetTerminal(uint32_t workflow_state, uint32_t reason) {
    S_JrwSdQualificationStatus& s = status();
    // The run's end tick and elapsed time are set now, while the state and reason wait in these
    // two words for the terminal journal save.
    gJrwSdqTerminalWorkflow = workflow_state;
    gJrwSdqTerminalReason = reason;
    s.EndTick = now();
    s.ElapsedTicks = s.EndTick - s.StartTick;
    jrwSdqRequestPersistence(JRW_SDQ_JOURNAL_STATE_TERMINAL, JRW_SDQ_PERSIST_TERMINAL);
}

void jrwSdqServiceAbortRequest(void) {
    if (!gJrwSdqAbortRequested) {
        return;
    }
    S_JrwSdQualificationStatus& s = status();
    // A run that ended meanwhile drops the abort.
    if (!jrwSdqStateOwnsWork(s.WorkflowState)) {
        clearAbortRequest(); // the run ended meanwhile
        return;
    }
    // While the issued child still runs, only its stop is sent and the abort stays pending for a
    // later pass; a step waiting for USB evidence ends at once.
    if (!gJrwSdqWaitingForUsbEvidence && gJrwSdqLeafIssued && jrwSdqCurrentLeafOperationActive()) {
        sendLeafStop(); // the request stays until the child has stopped
        return;
    }
    if (s.CurrentLeaf == JRW_SDQ_LEAF_CONTROLLED_RECOVERY &&
        gJrwPowerCutDiagnosticCommand == JRW_SDQ_CHILD_POWER_CUT_CANCEL) {
        gJrwPowerCutDiagnosticCommand = 0;
    }
    // All waits and the evidence command are dropped before the run ends blocked as abandoned.
    gJrwSdqWaitingForUsbEvidence = false;
    gJrwSdqWaitingForUsbRemoval = false;
    gJrwSdQualificationUsbEvidenceCommand = 0;
    gJrwSdqLeafIssued = false;
    gJrwSdqLeafObservedActive = false;
    clearAbortRequest();
    jrwSdqSetTerminal(JRW_SDQ_WORKFLOW_BLOCKED, JRW_SDQ_REASON_OPERATOR_ABANDONED);
}

void jrwSdqServiceUsbRemovalWait(void) {
    if (!gJrwSdqWaitingForUsbRemoval) {
        return;
    }
    // Removal restarts the leaf from its start; a drive still present after
    // JRW_SDQ_USB_REMOVAL_TIMEOUT_TICKS, measured across a tick wrap, blocks the run.
    if (!foreignDriveMounted()) {
        gJrwSdqWaitingForUsbRemoval = false;
        jrwSdqStartCurrentLeaf();
    } else if (now() - gJrwSdqUsbRemovalWaitStart >= JRW_SDQ_USB_REMOVAL_TIMEOUT_TICKS) {
        gJrwSdqWaitingForUsbRemoval = false;
        jrwSdqSetTerminal(JRW_SDQ_WORKFLOW_BLOCKED, JRW_SDQ_REASON_USB_DRIVE_REMOVAL_REQUIRED);
    }
}

uint32_t jrwSdqResumeValidation(void) {
    const S_JrwSdQualificationStatus& s = status();
    // Each check sets its own bit and none stops the others, so the mask shows every failing check
    // at once.
    uint32_t mask = 0;
    if ((gRamConfig.Log_Spares[1] & JRW_SDQ_JOURNAL_FORMAT_MASK) == JRW_SDQ_JOURNAL_FORMAT) {
        mask |= JRW_SDQ_RESUME_CATALOG_MATCH;
    }
    if (gRamConfig.Log_Spares[3] == jrwSdqProfileIdentity()) {
        mask |= JRW_SDQ_RESUME_FIRMWARE_MATCH;
    }
    if (cidMatchesRun()) {
        mask |= JRW_SDQ_RESUME_CID_MATCH;
    }
    if (gSdCardDetectionStatus.SectorReadValid != 0) {
        mask |= JRW_SDQ_RESUME_SECTOR_READABLE;
    }
    const S_JrwSdQualificationLeafContract* row = jrwSdqContract(s.CurrentLeaf);
    // The media check holds for a leaf that does not need a JRW-ready card, or when the media is
    // ready; a leaf with no contract row leaves it clear.
    if (row != nullptr && ((row->Flags & JRW_SDQ_LEAF_FLAG_JRW_READY) == 0 || jrwSdqMediaReady())) {
        mask |= JRW_SDQ_RESUME_MEDIA_STATE_VALID;
    }
    return mask;
}

void jrwSdqReleaseQualificationMedia(void) {
    const jrw_tc_store& store = gJrwQualification.store;
    // Reclassified only while the card is raw JRW, held open as qualification media, and no
    // journal keeps a run on it.
    if (gSdCardState == SD_CARD_STATE_RAW_JRW && store.is_open && store.qualification_media &&
        !jrwSdqJournalStored()) {
        detectAndClassifySdCard(); // no run holds the card: it is reported as needing initialization
    }
}
