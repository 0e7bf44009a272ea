// Initialization requests: who may ask, what is checked, and the status block that follows a
// request to its end. Every publication of the status block is made on the SD Card Thread; the
// operator's request only leaves the approved card for the thread to take.
#include <string.h>

#include "core/AppVariables.h"
#include "legacy/SdRetiredServices.h"
#include "qualification/Jrw2Endurance.h"
#include "qualification/JrwFullAddressScrub.h"
#include "qualification/JrwLaneDiagnostic.h"
#include "qualification/JrwPowerCutDiagnostic.h"
#include "qualification/JrwWrapDiagnostic.h"
#include "sdcard/SdCardDetection.h"
#include "sdcard/SdCardExport.h"
#include "sdcard/SdCardInitialization.h"
#include "sdcard/SdCardPublication.h"
#include "store/JrwLogStoreQualification.h"
#include "bsp_api.h"

S_JrwInitializationStatus gJrwInitializationStatus;

volatile bool gJrwInitializeRequested;
uint8_t gJrwInitializeApprovedCid[SD_CARD_CID_RAW_LENGTH];
volatile bool gJrwInitializationActiveRequestValid;
uint32_t gJrwInitializationLastRequestId[4];
uint32_t gJrwInitializationLastOperationId[4];
bool gJrwInitializationLastIdentityValid;

namespace {

// The operator's request, from its thread to the SD Card Thread: the card it approved, then the
// request word (written last, cleared by the SD Card Thread when it takes the request).
uint8_t mOperatorApprovedCid[SD_CARD_CID_RAW_LENGTH];
volatile uint32_t mOperatorRequestPending;

bool mediaStateEligible(E_JrwMediaState state) {
    switch (state) {
    case JRW_MEDIA_STATE_FAT32_NEEDS_INITIALIZATION:
    case JRW_MEDIA_STATE_JRW1_NEEDS_INITIALIZATION:
    case JRW_MEDIA_STATE_JRW2_PROTOTYPE_NEEDS_INITIALIZATION:
    case JRW_MEDIA_STATE_JRW_READY:
    case JRW_MEDIA_STATE_UNSUPPORTED:
    case JRW_MEDIA_STATE_CORRUPT_OR_UNKNOWN:
        return true;
    default:
        return false;
    }
}

bool eligible(const S_SdCardStatusSnapshot& s) {
    return s.Detection.IdentityValid != 0 && s.Detection.SectorReadValid != 0 && s.Identity.Available != 0 &&
           mediaStateEligible(s.Media.State);
}

// Services that hold the card in a way an initialization must not cut into (both ways in).
bool longServiceHoldsCard(void) {
    return sdRetiredServiceActive() || jrw2EnduranceStartPendingOrActive();
}

// A diagnostic of the card is asked for or runs (its command word is set, or the scrub runs).
bool diagnosticBusy(void) {
    return gJrwFullAddressScrubCommand != 0 || jrwFullAddressScrubRunning() ||
           gJrwPowerCutDiagnosticCommand != 0 || gJrwWrapDiagnosticCommand != 0 ||
           gJrwLaneDiagnosticCommand != 0;
}

// The operator's request as its thread checked it, checked again when the SD Card Thread takes
// it: a diagnostic or an endurance run started in between is not cut into. The reason of a
// refusal, or NONE.
E_JrwInitializationReason operatorRequestRefusal(const S_SdCardStatusSnapshot& s) {
    if (!eligible(s)) {
        return JRW_INITIALIZATION_REASON_MEDIA_NOT_ELIGIBLE;
    }
    if (longServiceHoldsCard() || diagnosticBusy()) {
        return JRW_INITIALIZATION_REASON_CONFLICTING_OPERATION;
    }
    return JRW_INITIALIZATION_REASON_NONE;
}

// The status block afresh for a request (inside its publication): its heartbeat and this boot's
// witness kept, the rest cleared, then the state and the card.
void restartStatusBlock(uint32_t state, const uint8_t cid[SD_CARD_CID_RAW_LENGTH]) {
    S_JrwInitializationStatus& s = gJrwInitializationStatus;
    const uint32_t heartbeat = s.Heartbeat;
    uint32_t witness[2] = {s.BootSessionWitness[0], s.BootSessionWitness[1]};
    memset(reinterpret_cast<uint8_t*>(&s) + sizeof(s.PublishSequence), 0,
           sizeof(s) - sizeof(s.PublishSequence));
    s.AbiVersion = JRW_INITIALIZATION_ABI_VERSION;
    s.State = state;
    s.Heartbeat = heartbeat;
    memcpy(s.BootSessionWitness, witness, sizeof(witness));
    memcpy(s.CidRaw, cid, SD_CARD_CID_RAW_LENGTH);
}

// A request taken and refused ends at once in the status block (the operator's screen follows the
// progress word to its failure).
void publishTakenRequestRefused(const uint8_t cid[SD_CARD_CID_RAW_LENGTH], E_JrwInitializationReason reason) {
    S_JrwInitializationStatus& s = gJrwInitializationStatus;
    jrwInitializationStatusBegin();
    restartStatusBlock(JRW_INITIALIZATION_FAILED, cid);
    s.TerminalReason = reason;
    s.TerminalProof = JRW_INITIALIZATION_TERMINAL_REQUEST_CONSUMED;
    s.EndTick = static_cast<uint32_t>(tx_time_get());
    jrwInitializationStatusEnd();
    gGenericProgressPercent = 900;
}

// Accepting a request: the status block starts afresh for it (its heartbeat and this boot's
// witness kept), the media shows the pending initialization, and the request is armed.
void acceptRequest(const uint32_t request_id[4], const uint32_t operation_id[4],
                   const uint8_t cid[SD_CARD_CID_RAW_LENGTH]) {
    gJrwInitializationActiveRequestValid = true;
    memcpy(gJrwInitializeApprovedCid, cid, SD_CARD_CID_RAW_LENGTH);
    S_JrwInitializationStatus& s = gJrwInitializationStatus;
    jrwInitializationStatusBegin();
    restartStatusBlock(JRW_INITIALIZATION_REQUEST_PENDING, cid);
    memcpy(s.RequestId, request_id, sizeof(s.RequestId));
    memcpy(s.OperationId, operation_id, sizeof(s.OperationId));
    sdCardStatusWriteBegin();
    gJrwMediaStatus.State = JRW_MEDIA_STATE_INITIALIZE_PENDING;
    sdCardStatusWriteEnd();
    jrwInitializationStatusEnd();
    gJrwInitializeRequested = true;
}

} // namespace

bool jrwInitializationWordsAllZero(const uint32_t* words, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        if (words[i] != 0) {
            return false;
        }
    }
    return true;
}

bool jrwInitializationBytesAllZero(const uint8_t* bytes, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        if (bytes[i] != 0) {
            return false;
        }
    }
    return true;
}

bool jrwInitializationHasConflictingOperation(void) {
    return longServiceHoldsCard() || diagnosticBusy() || jrwExportInProgress() ||
           gIsNewUsbExportLogProcess != 0 || gJrwInitializeRequested || mOperatorRequestPending != 0;
}

bool SdCardJrwInitializationEligible(void) {
    S_SdCardStatusSnapshot snapshot;
    return SdCardTryGetStatusSnapshot(&snapshot) && eligible(snapshot);
}

bool SdCardJrwSnapshotEligible(const S_SdCardStatusSnapshot* snapshot) {
    return snapshot != nullptr && eligible(*snapshot);
}

uint32_t SdCardRequestJrwInitialization(uint32_t confirmation) {
    if (confirmation != SD_CARD_INITIALIZATION_CONFIRMATION) {
        return SD_CARD_REQUEST_INVALID_ARGUMENT;
    }
    // The operator's thread (the GUI system thread) does not wait for the SD Card Thread: a status
    // that stays in the middle of a change refuses the request, which the operator can repeat.
    S_SdCardStatusSnapshot snapshot;
    if (!SdCardTryGetStatusSnapshot(&snapshot) ||
        operatorRequestRefusal(snapshot) != JRW_INITIALIZATION_REASON_NONE || gJrwInitializeRequested ||
        mOperatorRequestPending != 0) {
        return SD_CARD_REQUEST_REFUSED;
    }
    memcpy(mOperatorApprovedCid, snapshot.Identity.Raw, SD_CARD_CID_RAW_LENGTH);
    __DMB();
    mOperatorRequestPending = 1;
    return SD_CARD_REQUEST_ACCEPTED;
}

void takeJrwOperatorInitializationRequest(void) {
    if (mOperatorRequestPending == 0) {
        return;
    }
    __DMB();
    uint8_t cid[SD_CARD_CID_RAW_LENGTH];
    memcpy(cid, mOperatorApprovedCid, sizeof(cid));
    mOperatorRequestPending = 0;
    // A request armed meanwhile (by the mailbox) is for the card in the slot as well; its run
    // serves both.
    if (gJrwInitializeRequested) {
        return;
    }
    S_SdCardStatusSnapshot snapshot;
    SdCardGetStatusSnapshot(&snapshot);
    const E_JrwInitializationReason refusal = operatorRequestRefusal(snapshot);
    if (refusal != JRW_INITIALIZATION_REASON_NONE) {
        publishTakenRequestRefused(cid, refusal);
        return;
    }
    static const uint32_t kNoIds[4] = {0, 0, 0, 0};
    acceptRequest(kNoIds, kNoIds, cid);
}

uint32_t SdCardRequestHostJrwInitialization(const S_JrwInitializationRequest* r) {
    // The request is complete and well formed.
    if (r == nullptr || r->AbiVersion != JRW_INITIALIZATION_ABI_VERSION ||
        r->SafeStateConfirmation != JRW_INITIALIZATION_SAFE_STATE_CONFIRMATION ||
        jrwInitializationWordsAllZero(r->RequestId, 4) || jrwInitializationWordsAllZero(r->OperationId, 4) ||
        jrwInitializationBytesAllZero(r->FirmwareBundleSha256, 32) ||
        jrwInitializationBytesAllZero(r->FirmwareArtifactSha256, 32) ||
        jrwInitializationBytesAllZero(r->DiagnosticMappingSha256, 32) || r->Reserved[0] != 0 ||
        r->Reserved[1] != 0) {
        return SD_CARD_REQUEST_REFUSED;
    }
    // It has not expired, and it was made for this boot.
    if (r->AuthorizationExpiresAt <= gSeconds2017 ||
        r->BootSessionWitness[0] != gJrwInitializationStatus.BootSessionWitness[0] ||
        r->BootSessionWitness[1] != gJrwInitializationStatus.BootSessionWitness[1]) {
        return SD_CARD_REQUEST_REFUSED;
    }
    // It names the card in the slot, which may be initialized now.
    S_SdCardStatusSnapshot snapshot;
    SdCardGetStatusSnapshot(&snapshot);
    if (snapshot.Identity.Available == 0 ||
        memcmp(r->CidRaw, snapshot.Identity.Raw, SD_CARD_CID_RAW_LENGTH) != 0 || !eligible(snapshot) ||
        jrwInitializationHasConflictingOperation()) {
        return SD_CARD_REQUEST_REFUSED;
    }
    // It is not a repeat of the last accepted one.
    if (gJrwInitializationLastIdentityValid && (memcmp(r->RequestId, gJrwInitializationLastRequestId,
                                                       sizeof(gJrwInitializationLastRequestId)) == 0 ||
                                                memcmp(r->OperationId, gJrwInitializationLastOperationId,
                                                       sizeof(gJrwInitializationLastOperationId)) == 0)) {
        return SD_CARD_REQUEST_REFUSED;
    }
    memcpy(gJrwInitializationLastRequestId, r->RequestId, sizeof(gJrwInitializationLastRequestId));
    memcpy(gJrwInitializationLastOperationId, r->OperationId, sizeof(gJrwInitializationLastOperationId));
    gJrwInitializationLastIdentityValid = true;
    acceptRequest(r->RequestId, r->OperationId, r->CidRaw);
    return SD_CARD_REQUEST_ACCEPTED;
}

// ----- the status block -----

void jrwInitializationStatusBegin(void) {
    sdCardPublicationBegin(&gJrwInitializationStatus.PublishSequence);
}

void jrwInitializationStatusEnd(void) {
    S_JrwInitializationStatus& s = gJrwInitializationStatus;
    const S_JrwMediaStatus& m = gJrwMediaStatus;
    s.MediaState = m.State;
    s.JrwStatus = m.JrwStatus;
    s.DriverStatus = gJrwQualification.result.last_ssp_status;
    s.InitializationPhase = m.InitializationPhase;
    s.AcknowledgedRecords = m.AcknowledgedRecords;
    s.IteratedRecords = m.IteratedRecords;
    s.LastLaneMask = m.LastLaneMask;
    memcpy(s.RetiredSegments, m.RetiredSegments, sizeof(s.RetiredSegments));
    s.MismatchCount = m.MismatchCount;
    s.LostCount = m.LostCount;
    s.ReplaceMedia = m.ReplaceMedia;
    s.Heartbeat = s.Heartbeat + 1u;
    sdCardPublicationEnd(&gJrwInitializationStatus.PublishSequence);
}

void jrwInitializationPublishProgress(E_JrwInitializationPhase phase) {
    if (!gJrwInitializationActiveRequestValid) {
        return;
    }
    S_JrwInitializationStatus& s = gJrwInitializationStatus;
    jrwInitializationStatusBegin();
    s.State = JRW_INITIALIZATION_RUNNING;
    s.InitializationPhase = phase;
    if (s.StartTick == 0) {
        s.StartTick = static_cast<uint32_t>(tx_time_get());
    }
    jrwInitializationStatusEnd();
}

void jrwInitializationPublishTerminal(E_JrwInitializationState state, E_JrwInitializationReason reason,
                                      uint32_t status, uint32_t proof) {
    if (!gJrwInitializationActiveRequestValid) {
        return;
    }
    S_JrwInitializationStatus& s = gJrwInitializationStatus;
    jrwInitializationStatusBegin();
    s.State = state;
    s.TerminalReason = reason;
    s.FirstFailureStatus = status;
    s.TerminalProof = proof;
    s.EndTick = static_cast<uint32_t>(tx_time_get());
    jrwInitializationStatusEnd();
    gJrwInitializationActiveRequestValid = false;
}

void jrwInitializationResetAtBoot(const uint32_t witness[2]) {
    S_JrwInitializationStatus& s = gJrwInitializationStatus;
    jrwInitializationStatusBegin();
    memset(reinterpret_cast<uint8_t*>(&s) + sizeof(s.PublishSequence), 0,
           sizeof(s) - sizeof(s.PublishSequence));
    s.AbiVersion = JRW_INITIALIZATION_ABI_VERSION;
    s.BootSessionWitness[0] = witness[0];
    s.BootSessionWitness[1] = witness[1];
    sdCardPublicationEnd(&s.PublishSequence);

    S_JrwInitializationCommandAcknowledgement& a = gJrwInitializationCommandAcknowledgement;
    sdCardPublicationBegin(&a.PublishSequence);
    memset(reinterpret_cast<uint8_t*>(&a) + sizeof(a.PublishSequence), 0,
           sizeof(a) - sizeof(a.PublishSequence));
    a.MailboxAbiVersion = JRW_INITIALIZATION_MAILBOX_ABI_VERSION;
    a.AcknowledgementState = JRW_INITIALIZATION_MAILBOX_ACK_IDLE;
    a.BootSessionWitness[0] = witness[0];
    a.BootSessionWitness[1] = witness[1];
    sdCardPublicationEnd(&a.PublishSequence);
}

void SdCardGetJrwInitializationStatus(S_JrwInitializationStatus* out) {
    if (out != nullptr) {
        sdCardPublicationCopy(out, &gJrwInitializationStatus, sizeof(*out),
                              &gJrwInitializationStatus.PublishSequence);
    }
}
