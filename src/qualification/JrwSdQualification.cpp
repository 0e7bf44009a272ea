// The qualification service on the SD Card Thread: its boot initialization, the per-pass entry
// (one publication of the status block each), the follow-up of the USB evidence recording, and
// the checks the workflow and the diagnostics share.
#include "qualification/JrwSdQualification.h"

#include <string.h>

#include "bsp_api.h"
#include "core/AppVariables.h"
#include "qualification/Jrw2Endurance.h"
#include "qualification/JrwFullAddressScrub.h"
#include "qualification/JrwLaneDiagnostic.h"
#include "qualification/JrwPowerCutDiagnostic.h"
#include "qualification/JrwSdqInternal.h"
#include "qualification/JrwSdqJournal.h"
#include "qualification/JrwWrapDiagnostic.h"
#include "sdcard/SdCardDetection.h"
#include "sdcard/SdCardInitialization.h"
#include "sf_block_media_sdmmc.h"
#include "store/JrwLogStoreQualification.h"
#include "tx_api.h"
#include "usb/UsbService.h"

// Command words a test host writes straight into RAM, with 0 meaning no command; the qualification
// pass reads them and clears them back to 0.
volatile uint32_t gJrwSdQualificationSessionStartCommand;
volatile uint32_t gJrwSdQualificationSessionFlagsCommand;
volatile uint32_t gJrwSdQualificationAbandonCommand;
volatile uint32_t gJrwSdQualificationUsbEvidenceCommand;
S_JrwSdQualificationUsbEvidenceStatus gJrwSdQualificationUsbEvidenceStatus;

namespace {

// Each try whose counter is odd is skipped at once, without waiting, so a USB Thread that stays
// mid-write makes the snapshot fail after four tries.
constexpr uint32_t kEvidenceSnapshotAttempts = 4;

// Any state other than unchecked or checking counts as a verdict, so a stored run's restore waits
// until detection has finished with the card.
bool detectionHasVerdict(void) {
    const E_SdCardDetectionState state = gSdCardDetectionStatus.State;
    return state != SD_CARD_DETECTION_UNCHECKED && state != SD_CARD_DETECTION_CHECKING;
}

// The host's start word asks for a full run; any other value is dropped. Nothing is reported
// back: the host reads the status block.
void takeHostStartWord(void) {
    // Both words are read before either is cleared, so the flags written ahead of the start word
    // go with it.
    const uint32_t start = gJrwSdQualificationSessionStartCommand;
    if (start == 0) {
        return;
    }
    const uint32_t flags = gJrwSdQualificationSessionFlagsCommand;
    gJrwSdQualificationSessionStartCommand = 0;
    gJrwSdQualificationSessionFlagsCommand = 0;
    // Any other nonzero start word is cleared without effect; the request's own refusal is dropped
    // too and shows only in the status block.
    if (start == JRW_SDQ_SESSION_START_CONFIRMATION) {
        (void)SdCardRequestJrwQualificationSession(JRW_SDQ_SERVICE_FULL_RUN, JRW_SDQ_DESTRUCTIVE_CONFIRMATION,
                                                   flags);
    }
}

// Without a result of the evidence drive a finished run is evidence-incomplete (technically
// complete runs always are, since no evidence was asked for).
void settleDispositionWithoutEvidence(void) {
    // Runs in other states keep whatever disposition they already have.
    S_JrwSdQualificationStatus& s = gJrwSdQualificationStatus;
    if (s.WorkflowState == JRW_SDQ_WORKFLOW_COMPLETE) {
        s.FinalDisposition = JRW_SDQ_DISPOSITION_EVIDENCE_INCOMPLETE;
    } else if (s.WorkflowState == JRW_SDQ_WORKFLOW_BLOCKED) {
        s.FinalDisposition = JRW_SDQ_DISPOSITION_TECHNICAL_INCOMPLETE;
    }
}

// The follow-up of the USB Thread's evidence recording, every pass.
void serviceUsbEvidence(void) {
    S_JrwSdQualificationStatus& s = gJrwSdQualificationStatus;
    if ((s.SessionFlags & JRW_SDQ_SESSION_USB_EVIDENCE) == 0) {
        settleDispositionWithoutEvidence();
        return;
    }
    S_JrwSdQualificationUsbEvidenceStatus evidence;
    // When no consistent copy is had this pass, or the copy belongs to an earlier run, nothing
    // changes; the next pass tries again.
    if (!jrwSdqUsbEvidenceSnapshot(&evidence) || evidence.RunId != s.RunId) {
        return;
    }
    s.UsbEvidenceState = evidence.State;
    // While the step waits for the evidence drive, REQUESTED or PREFLIGHT keep it waiting. READY
    // or RECORDING start the step. INCOMPLETE blocks the run.
    if (gJrwSdqWaitingForUsbEvidence) {
        if (evidence.State == JRW_SDQ_USB_EVIDENCE_READY ||
            evidence.State == JRW_SDQ_USB_EVIDENCE_RECORDING) {
            gJrwSdqWaitingForUsbEvidence = false;
            jrwSdqStartCurrentLeaf();
        } else if (evidence.State == JRW_SDQ_USB_EVIDENCE_INCOMPLETE) {
            gJrwSdqWaitingForUsbEvidence = false;
            // The minimum is 2 MiB + 8 MiB = 10,485,760 bytes; a drive that had 12 MiB free fails
            // with the I/O reason, one with 4 MiB free with the capacity reason.
            jrwSdqSetTerminal(JRW_SDQ_WORKFLOW_BLOCKED, evidence.FreeBytes >= JRW_SDQ_USB_MINIMUM_FREE_BYTES
                                                            ? JRW_SDQ_REASON_USB_EVIDENCE_IO
                                                            : JRW_SDQ_REASON_USB_EVIDENCE_CAPACITY);
        }
        // The disposition is left alone while the start still waits for the drive.
        return;
    }
    if (s.WorkflowState == JRW_SDQ_WORKFLOW_COMPLETE) {
        // A complete run earns an evidence-complete disposition only when the recording reached
        // COMPLETE; a blocked run is technically incomplete whatever the drive did.
        s.FinalDisposition = evidence.State == JRW_SDQ_USB_EVIDENCE_COMPLETE
                                 ? JRW_SDQ_DISPOSITION_EVIDENCE_COMPLETE
                                 : JRW_SDQ_DISPOSITION_EVIDENCE_INCOMPLETE;
    } else if (s.WorkflowState == JRW_SDQ_WORKFLOW_BLOCKED) {
        s.FinalDisposition = JRW_SDQ_DISPOSITION_TECHNICAL_INCOMPLETE;
    }
}

// The card's block media is closed while the card awaits initialization (the driver then keeps no
// identity either): the identity check opens a short raw session of its own.
bool beginIdentitySession(void) {
    // When the media is already open the existing session is used, and false tells the caller not
    // to close it.
    if (gJrwQualification.block_media_open) {
        return false;
    }
    return JrwLogQualificationBegin(&gJrwQualification, &g_sf_block_media_sdmmc) == JRW_STATUS_OK;
}

// Reads block 0 of the card through the session's device.
jrw_status readRepresentativeBlock(void) {
    jrw_log_qualification& session = gJrwQualification;
    // Reads one block at address 0 into gSdHealthCheckBuffer; without an open media or a read
    // function it answers invalid argument and reads nothing.
    if (!session.block_media_open || session.device.read == nullptr) {
        return JRW_STATUS_INVALID_ARGUMENT;
    }
    return session.device.read(session.device.context, 0, 1, gSdHealthCheckBuffer);
}

} // namespace

void SdCardInitializeJrwQualification(void) {
    // The flags are cleared before the publication opens, and a stored journal turns into a
    // pending restore with state WAITING, all within one publication.
    gJrwSdqAbortRequested = false;
    gJrwSdqAbortStopIssued = false;
    gJrwSdqPowerRecoveryPending = false;
    gJrwSdqPowerRecoveryCompletePending = false;
    gJrwSdqWaitingForUsbRemoval = false;
    gJrwSdqCheckpointClearUnsaved = false;
    gJrwSdqChildWaitsForDriveRemoval = false;
    jrwSdqPublishBegin();
    jrwSdqClearStatus();
    if (jrwSdqJournalStored()) {
        gJrwSdqRestorePending = true;
        gJrwSdQualificationStatus.WorkflowState = JRW_SDQ_WORKFLOW_WAITING;
    }
    jrwSdqPublishEnd();
}

void SdCardServiceJrwQualification(void) {
    jrwSdqPublishBegin();
    // The whole pass lies between PublishBegin and PublishEnd, so readers see it as one change.
    gJrwSdQualificationStatus.Heartbeat += 1u;
    if (gJrwSdqRestorePending && detectionHasVerdict()) {
        jrwSdqRestore();
    }
    // The abandon and start words are taken on every pass, even one spent on persistence or a
    // checkpoint clear.
    jrwSdqTakeAbandonWord();
    takeHostStartWord();
    // A pending journal save, or else an unsaved checkpoint clear, takes the pass. Aborts, removal
    // waits, new requests and leaf polling wait for a later pass.
    if (gJrwSdqPersistencePending) {
        jrwSdqServicePersistence();
    } else if (gJrwSdqCheckpointClearUnsaved) {
        jrwSdqServiceCheckpointClear();
    } else {
        jrwSdqServiceAbortRequest();
        jrwSdqServiceUsbRemovalWait();
        jrwSdqConsumeRequest();
        const uint32_t state = gJrwSdQualificationStatus.WorkflowState;
        // A leaf is polled only once issued and while the run is running or waiting, so a paused
        // or terminal run leaves its child alone.
        if (gJrwSdqLeafIssued && (state == JRW_SDQ_WORKFLOW_RUNNING || state == JRW_SDQ_WORKFLOW_WAITING)) {
            jrwSdqPollCurrentLeaf();
        }
    }
    // Evidence is followed every pass, so a finished run's disposition settles whichever branch
    // ran.
    serviceUsbEvidence();
    jrwSdqPublishEnd();
}

// ----- shared checks -----

bool jrwSdqIdentityReady(void) {
    // All three must hold: the identity is captured, detection marked it valid, and the
    // representative sector read succeeded.
    return gSdCardIdentity.Available != 0 && gSdCardDetectionStatus.IdentityValid != 0 &&
           gSdCardDetectionStatus.SectorReadValid != 0;
}

bool jrwSdqRefreshIdentityReady(void) {
    const bool own_session = beginIdentitySession();
    // The block is read only when an identity was captured, and the session is closed only if this
    // call opened it.
    captureSdCardIdentity();
    uint32_t sector_read = 0;
    if (gSdCardIdentity.Available != 0) {
        sector_read = readRepresentativeBlock() == JRW_STATUS_OK ? 1u : 0u;
    }
    if (own_session) {
        (void)JrwLogQualificationEnd(&gJrwQualification);
    }
    // The detection state is kept as it is. The sector-read flag is forced to 0 when no identity
    // is available.
    setSdCardDetectionStatus(gSdCardDetectionStatus.State, gSdCardIdentity.Available != 0 ? 1u : 0u,
                             gSdCardIdentity.Available != 0 ? sector_read : 0u);
    return jrwSdqIdentityReady();
}

bool jrwSdqMediaReady(void) {
    return gJrwMediaStatus.State == JRW_MEDIA_STATE_JRW_READY && gSdCardState == SD_CARD_STATE_RAW_JRW;
}

bool jrwSdqOtherOperationActive(void) {
    // True while any other store operation is requested or running, so a qualification leaf does
    // not start beside it.
    return gJrwInitializeRequested || jrwFullAddressScrubRunning() || gJrwFullAddressScrubCommand != 0 ||
           gJrwLaneDiagnosticCommand != 0 || gJrwWrapDiagnosticCommand != 0 ||
           gJrwPowerCutDiagnosticCommand != 0 || jrw2EnduranceStartPendingOrActive();
}

bool jrwSdqCurrentLeafOperationActive(void) {
    // The identity leaf and any unknown leaf fall to the default and count as never active.
    switch (gJrwSdQualificationStatus.CurrentLeaf) {
    case JRW_SDQ_LEAF_FULL_ADDRESS_SCRUB:
        return jrwFullAddressScrubRunning() || gJrwFullAddressScrubCommand != 0;
    case JRW_SDQ_LEAF_INITIALIZE:
        return gJrwInitializeRequested ||
               gJrwInitializationStatus.State == JRW_INITIALIZATION_REQUEST_PENDING ||
               gJrwInitializationStatus.State == JRW_INITIALIZATION_RUNNING;
    case JRW_SDQ_LEAF_LANE_DIAGNOSTIC:
        return gJrwLaneDiagnosticCommand != 0 ||
               gJrwLaneDiagnosticStatus.State == JRW_LANE_DIAGNOSTIC_RUNNING;
    case JRW_SDQ_LEAF_WRAP_RECLAIM:
        return gJrwWrapDiagnosticCommand != 0 ||
               gJrwWrapDiagnosticStatus.State == JRW_WRAP_DIAGNOSTIC_RUNNING;
    case JRW_SDQ_LEAF_CONTROLLED_RECOVERY: {
        const uint32_t word = gJrwPowerCutDiagnosticCommand;
        // Recovery counts as active while a boundary command or the recover command is pending, or
        // while the diagnostic runs.
        return jrwPowerCutBoundaryForCommand(word) != 0 || word == JRW_POWER_CUT_RECOVER_COMMAND ||
               jrwPowerCutDiagnosticActive();
    }
    case JRW_SDQ_LEAF_ENDURANCE:
        return jrw2EnduranceStartPendingOrActive();
    default:
        return false;
    }
}

bool jrwSdqMountedUsbIsSessionEvidence(void) {
    const S_JrwSdQualificationStatus& s = gJrwSdQualificationStatus;
    // The mounted drive is the run's own only in a full run that asked for evidence, and only
    // while the USB Thread reports READY or RECORDING.
    return s.Mode == JRW_SDQ_MODE_FULL_RUN && (s.SessionFlags & JRW_SDQ_SESSION_USB_EVIDENCE) != 0 &&
           (s.UsbEvidenceState == JRW_SDQ_USB_EVIDENCE_READY ||
            s.UsbEvidenceState == JRW_SDQ_USB_EVIDENCE_RECORDING);
}

bool jrwSdqForeignUsbDriveMounted(void) {
    return gIsUsbStickMounted != 0 && !jrwSdqMountedUsbIsSessionEvidence();
}

bool jrwSdqUsbEvidenceSnapshot(S_JrwSdQualificationUsbEvidenceStatus* out) {
    volatile uint32_t* sequence = &gJrwSdQualificationUsbEvidenceStatus.PublishSequence;
    for (uint32_t attempt = 0; attempt < kEvidenceSnapshotAttempts; ++attempt) {
        const uint32_t before = *sequence;
        if ((before & 1u) != 0) {
            continue;
        }
        // The barriers keep the copy between the two reads of the counter; the copy is kept only
        // when the counter stayed even and unchanged.
        __DMB();
        memcpy(out, &gJrwSdQualificationUsbEvidenceStatus, sizeof(*out));
        __DMB();
        if (*sequence == before) {
            return true;
        }
    }
    // After four failed tries `out` may hold a torn copy and must not be used.
    return false;
}

void jrwSdqWriteConfigWords(volatile uint32_t* destination, const uint32_t* words, uint32_t count) {
    // The words are written with interrupts off so that no interrupt sees a partial set. The
    // previous posture is restored rather than forced on, and a count of 0 writes nothing.
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    for (uint32_t i = 0; i < count; ++i) {
        destination[i] = words[i];
    }
    tx_interrupt_control(posture);
}
