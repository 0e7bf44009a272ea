// The endurance run's API (start, stop, status) for any thread, its status publication on the SD
// Card Thread, its boot reset and the API table a test host calls through.
#include "qualification/Jrw2Endurance.h"

#include <string.h>

#include "bsp_api.h"
#include "core/AppVariables.h"
#include "qualification/Jrw2EnduranceInternal.h"
#include "qualification/JrwSdQualification.h"
#include "sdcard/SdCardInitialization.h"
#include "sdcard/SdCardPublication.h"
#include "sdcard/SdCardStatus.h"
#include "store/JrwLogStoreQualification.h"
#include "tx_api.h"

// Kept ascending, with the last entry equal to the records target; jrw2EnduranceS4HoldRecords
// indexes it by the checkpoint number taken from a hold token.
const uint32_t gJrw2EnduranceCheckpoints[JRW2_ENDURANCE_CHECKPOINT_COUNT] = {1440, 2880, 10080, 44640,
                                                                             129600};

// SHA-256 of the text "JRW2 endurance baseline profile 1".
const uint8_t gJrw2EnduranceProfileSha256[32] = {
    0xb0, 0x09, 0x9c, 0x2e, 0x34, 0x10, 0xf4, 0x1b, 0xa7, 0x0f, 0x6f, 0x8d, 0x19, 0xe5, 0x3f, 0xfc,
    0xb0, 0x44, 0xdb, 0xec, 0x38, 0xc7, 0x7a, 0xa6, 0x43, 0xf8, 0xdc, 0x88, 0xad, 0xec, 0xe4, 0x49,
};

// Changed only between sdCardPublicationBegin and sdCardPublicationEnd on its PublishSequence, so
// a reader's copy is either all old or all new.
S_Jrw2EnduranceBaselineStatus gJrw2EnduranceBaselineStatus;
// Filled by jrw2EnduranceQueueStart under the interrupt lock, always before
// gJrw2EnduranceStartPending becomes true.
S_Jrw2EnduranceBaselineRequest gJrw2EndurancePendingRequest;
S_Jrw2EnduranceBaselineRequest gJrw2EnduranceActiveRequest;
// Set last, after a memory barrier, so a thread that sees true also sees the whole pending
// request.
volatile bool gJrw2EnduranceStartPending;
// 0 means no stop requested; a stop call must carry a non-zero sequence, which keeps 0 free for
// this meaning.
volatile uint32_t gJrw2EnduranceStopRequestedSequence;
// The ids of the last accepted start; compared only while gJrw2EnduranceLastIdentityValid is true,
// which is false from power-on until the first start is accepted.
uint32_t gJrw2EnduranceLastRequestId[4];
uint32_t gJrw2EnduranceLastRunId[4];
bool gJrw2EnduranceLastIdentityValid;
uint32_t gJrw2EnduranceBaselineRetired[3];
uint32_t gJrw2EnduranceBaselineMismatchCount;
uint32_t gJrw2EnduranceBaselineLostCount;
// The append and read flags feed the terminal proof; the two hold fields are cleared by every
// terminal publication and by the boot reset.
bool gJrw2EnduranceAppendActive;
bool gJrw2EnduranceReadActive;
bool gJrw2EnduranceS0HoldBeforeFirstWork;
uint32_t gJrw2EnduranceS4HoldAfterRecords;

// In initialized data, so that a host finds it filled in RAM; nothing writes it.
S_Jrw2EnduranceBaselineApi gJrw2EnduranceBaselineApi = {
    JRW2_ENDURANCE_BASELINE_ABI_VERSION, JRW2_ENDURANCE_REQUEST_SIZE,    JRW2_ENDURANCE_STATUS_SIZE,
    SdCardRequestJrw2EnduranceBaseline,  SdCardRequestJrw2EnduranceStop, SdCardGetJrw2EnduranceBaselineStatus,
};

namespace {

S_Jrw2EnduranceBaselineStatus& status(void) {
    return gJrw2EnduranceBaselineStatus;
}

// Compares the four words as 16 bytes, so the ids must match exactly.
bool idsEqual(const uint32_t* a, const uint32_t* b) {
    return memcmp(a, b, 4 * sizeof(uint32_t)) == 0;
}

// Under the caller's interrupt lock: the ids were used by the last start accepted.
bool usedBefore(const S_Jrw2EnduranceBaselineRequest* request) {
    // Either id matching is enough: a request with a fresh request id but the previous run id is
    // still refused.
    return gJrw2EnduranceLastIdentityValid && (idsEqual(request->RequestId, gJrw2EnduranceLastRequestId) ||
                                               idsEqual(request->RunId, gJrw2EnduranceLastRunId));
}

} // namespace

// Only START_PENDING (1), RUNNING (2) and STOP_PENDING (3) count; IDLE and the terminal states 4
// to 8 do not.
bool jrw2EnduranceStateIsActive(uint32_t state) {
    return state >= JRW2_ENDURANCE_BASELINE_START_PENDING && state <= JRW2_ENDURANCE_BASELINE_STOP_PENDING;
}

// The flag counts even before the status block shows any change, so a second start is refused from
// the moment the first is queued.
bool jrw2EnduranceStartPendingOrActive(void) {
    return gJrw2EnduranceStartPending || jrw2EnduranceStateIsActive(status().State);
}

bool jrw2EnduranceWordsAllZero(const uint32_t* words, uint32_t count) {
    return jrwInitializationWordsAllZero(words, count);
}

bool jrw2EnduranceBytesAllZero(const uint8_t* bytes, uint32_t count) {
    return jrwInitializationBytesAllZero(bytes, count);
}

// Example: token 0x4A340302 passes the prefix check, gives index 3 and region 2, so the count is
// 44640 + 2 - 2 = 44640; region 1 at index 0 gives 1439.
bool jrw2EnduranceS4HoldRecords(uint32_t token, uint32_t* count) {
    if ((token & JRW2_ENDURANCE_BASELINE_S4_HOLD_PREFIX_MASK) != JRW2_ENDURANCE_BASELINE_S4_HOLD_PREFIX) {
        return false;
    }
    const uint32_t index =
        (token & JRW2_ENDURANCE_BASELINE_S4_TARGET_MASK) >> JRW2_ENDURANCE_BASELINE_S4_TARGET_SHIFT;
    const uint32_t region = token & JRW2_ENDURANCE_BASELINE_S4_REGION_MASK;
    // Regions 0 and above 3 are refused, and so is region 3 at the last checkpoint, since no
    // record follows the 129600th.
    if (index >= JRW2_ENDURANCE_CHECKPOINT_COUNT || region < JRW2_ENDURANCE_BASELINE_S4_REGION_BEFORE ||
        region > JRW2_ENDURANCE_BASELINE_S4_REGION_AFTER ||
        (region == JRW2_ENDURANCE_BASELINE_S4_REGION_AFTER &&
         index == JRW2_ENDURANCE_CHECKPOINT_COUNT - 1u)) {
        return false;
    }
    // Region 1 holds one record before the checkpoint, 2 at it, 3 one after it.
    *count = gJrw2EnduranceCheckpoints[index] + region - JRW2_ENDURANCE_BASELINE_S4_REGION_AT;
    return true;
}

// The count is discarded; only whether the token parses matters here.
bool jrw2EnduranceReservedTokenIsValid(uint32_t token) {
    uint32_t count;
    return token == 0 || token == JRW2_ENDURANCE_BASELINE_S0_HOLD_TOKEN ||
           jrw2EnduranceS4HoldRecords(token, &count);
}

// The null test comes first, and short-circuit evaluation keeps every later field read behind it.
// The clock is widened to 64 bits before the compare, and a request whose expiry equals the
// current second is refused.
bool jrw2EnduranceRequestIsValid(const S_Jrw2EnduranceBaselineRequest* r) {
    return r != nullptr && r->AbiVersion == JRW2_ENDURANCE_BASELINE_ABI_VERSION &&
           r->ProfileVersion == JRW2_ENDURANCE_BASELINE_PROFILE_VERSION &&
           r->SafeStateConfirmation == JRW2_ENDURANCE_BASELINE_SAFE_STATE_TOKEN &&
           jrw2EnduranceReservedTokenIsValid(r->Reserved) && !jrw2EnduranceWordsAllZero(r->RequestId, 4) &&
           !jrw2EnduranceWordsAllZero(r->RunId, 4) &&
           memcmp(r->ProfileSha256, gJrw2EnduranceProfileSha256, sizeof(r->ProfileSha256)) == 0 &&
           !jrw2EnduranceBytesAllZero(r->FirmwareBundleSha256, 32) &&
           !jrw2EnduranceBytesAllZero(r->FirmwareArtifactSha256, 32) &&
           !jrw2EnduranceBytesAllZero(r->DiagnosticMappingSha256, 32) &&
           static_cast<uint64_t>(gSeconds2017) < r->AuthorizationExpiresAt &&
           r->HeartbeatDeadlineTicks != 0 && r->StopDeadlineTicks != 0;
}

uint32_t jrw2EnduranceQueueStart(const S_Jrw2EnduranceBaselineRequest* request) {
    // One lock over the check and the store: two threads never both find no start pending.
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    // Refused unless both checks below pass.
    uint32_t answer = JRW_SDQ_REQUEST_REFUSED;
    if (!jrw2EnduranceStartPendingOrActive() && !usedBefore(request)) {
        gJrw2EndurancePendingRequest = *request;
        memcpy(gJrw2EnduranceLastRequestId, request->RequestId, sizeof(gJrw2EnduranceLastRequestId));
        memcpy(gJrw2EnduranceLastRunId, request->RunId, sizeof(gJrw2EnduranceLastRunId));
        gJrw2EnduranceLastIdentityValid = true;
        // Makes sure the request and the ids are stored before the flag that announces them.
        __DMB();
        gJrw2EnduranceStartPending = true;
        answer = JRW_SDQ_REQUEST_ACCEPTED;
    }
    // Restores the caller's interrupt posture rather than enabling, so a caller that already held
    // the lock keeps it.
    tx_interrupt_control(posture);
    return answer;
}

uint32_t SdCardRequestJrw2EnduranceBaseline(const S_Jrw2EnduranceBaselineRequest* request) {
    // Validation runs without the lock; only the pending, active and duplicate checks need it.
    if (!jrw2EnduranceRequestIsValid(request)) {
        return JRW_SDQ_REQUEST_REFUSED;
    }
    return jrw2EnduranceQueueStart(request);
}

uint32_t SdCardRequestJrw2EnduranceStop(const uint32_t* requestId, const uint32_t* runId,
                                        uint32_t stopRequestSequence) {
    if (requestId == nullptr || runId == nullptr || stopRequestSequence == 0) {
        return JRW_SDQ_REQUEST_REFUSED;
    }
    S_Jrw2EnduranceBaselineStatus copy;
    // Checks the ids against a consistent snapshot from the seqlock reader rather than the live
    // block the SD Card Thread may be writing.
    SdCardGetJrw2EnduranceBaselineStatus(&copy);
    if (!jrw2EnduranceStateIsActive(copy.State) || !idsEqual(requestId, copy.RequestId) ||
        !idsEqual(runId, copy.RunId)) {
        return JRW_SDQ_REQUEST_REFUSED;
    }
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    uint32_t answer = JRW_SDQ_REQUEST_REFUSED;
    // The first stop wins; further stops are refused while the stored sequence is non-zero, and
    // the boot reset clears it.
    if (gJrw2EnduranceStopRequestedSequence == 0) {
        gJrw2EnduranceStopRequestedSequence = stopRequestSequence;
        answer = JRW_SDQ_REQUEST_ACCEPTED;
    }
    tx_interrupt_control(posture);
    return answer;
}

void SdCardGetJrw2EnduranceBaselineStatus(S_Jrw2EnduranceBaselineStatus* out) {
    if (out == nullptr) {
        return;
    }
    // The shared reader sleeps a tick after two tries: a caller of higher priority than the SD
    // Card Thread that spun on an odd counter would never let the publication end.
    sdCardPublicationCopy(out, &gJrw2EnduranceBaselineStatus, sizeof(*out),
                          &gJrw2EnduranceBaselineStatus.PublishSequence);
}

// ----- publication (SD Card Thread) -----

void jrw2EnduranceStatusBegin(void) {
    // Makes the counter odd, so readers reject copies taken from here until the matching end.
    sdCardPublicationBegin(&status().PublishSequence);
}

// Called only from jrw2EnduranceStatusEnd, so these fields change only while the counter is odd.
void jrw2EnduranceCopyMediaStatus(void) {
    S_Jrw2EnduranceBaselineStatus& s = status();
    const jrw_tc_store& store = gJrwQualification.store;
    s.LastAppendLaneMask = store.last_lane_mask;
    for (uint32_t lane = 0; lane < 3; ++lane) {
        s.RetiredSegments[lane] = store.lanes[lane].retired_segments;
    }
    s.MismatchCount = store.mismatch_count;
    s.LostCount = store.lost_count;
    // Published as 0 or 1 rather than as a C++ bool.
    s.ReplaceMedia = store.replace_media ? 1u : 0u;
    s.MediaState = gJrwMediaStatus.State;
    s.JrwStatus = gJrwMediaStatus.JrwStatus;
    s.DriverStatus = gJrwQualification.result.last_ssp_status;
}

void jrw2EnduranceStatusEnd(void) {
    // Every publication refreshes the media fields and raises the heartbeat before the counter
    // turns even again.
    jrw2EnduranceCopyMediaStatus();
    status().Heartbeat += 1u;
    sdCardPublicationEnd(&status().PublishSequence);
}

void jrw2EndurancePublishTerminal(uint32_t state, uint32_t reason, uint32_t failure_status,
                                  uint32_t failure_step, uint64_t failure_sequence) {
    // Two bits are always set; each other bit is set only while its flag is clear. Example: an
    // append still active gives 0x04 | 0x10 | 0x02 | 0x08 = 0x1E, one bit short of TERMINAL_ALL.
    uint32_t proof =
        JRW2_ENDURANCE_BASELINE_TERMINAL_NO_CHECKPOINT | JRW2_ENDURANCE_BASELINE_TERMINAL_STATUS_COHERENT;
    proof |= gJrw2EnduranceAppendActive ? 0u : JRW2_ENDURANCE_BASELINE_TERMINAL_NO_APPEND_ACTIVE;
    proof |= gJrw2EnduranceReadActive ? 0u : JRW2_ENDURANCE_BASELINE_TERMINAL_NO_READ_ACTIVE;
    proof |= gJrw2EnduranceStartPending ? 0u : JRW2_ENDURANCE_BASELINE_TERMINAL_NO_WORK_PENDING;
    gJrw2EnduranceS0HoldBeforeFirstWork = false;
    gJrw2EnduranceS4HoldAfterRecords = 0;
    S_Jrw2EnduranceBaselineStatus& s = status();
    jrw2EnduranceStatusBegin();
    // Keeps only the first failure; a failure_step of 0 means no failure and never fills these
    // fields.
    if (s.FirstFailureStep == 0 && failure_step != 0) {
        s.FirstFailureStatus = failure_status;
        s.FirstFailureStep = failure_step;
        s.FirstFailureSequence = failure_sequence;
    }
    s.State = state;
    s.TerminalReason = reason;
    // The tick count is cut to 32 bits to fit the field.
    s.EndTick = static_cast<uint32_t>(tx_time_get());
    s.TerminalProof = proof;
    jrw2EnduranceStatusEnd();
}

void jrw2EnduranceResetAtBoot(const uint32_t witness[2]) {
    gJrw2EnduranceStartPending = false;
    gJrw2EnduranceStopRequestedSequence = 0;
    gJrw2EnduranceAppendActive = false;
    gJrw2EnduranceReadActive = false;
    gJrw2EnduranceS0HoldBeforeFirstWork = false;
    gJrw2EnduranceS4HoldAfterRecords = 0;
    S_Jrw2EnduranceBaselineStatus& s = status();
    jrw2EnduranceStatusBegin();
    // Zeroes everything after the counter and leaves the counter itself alone, so its odd/even
    // sequence continues through the reset.
    memset(reinterpret_cast<uint8_t*>(&s) + sizeof(s.PublishSequence), 0,
           sizeof(s) - sizeof(s.PublishSequence));
    s.AbiVersion = JRW2_ENDURANCE_BASELINE_ABI_VERSION;
    s.ProfileVersion = JRW2_ENDURANCE_BASELINE_PROFILE_VERSION;
    s.BootSessionWitness[0] = witness[0];
    s.BootSessionWitness[1] = witness[1];
    s.RecordsTarget = JRW2_ENDURANCE_BASELINE_RECORDS_TARGET;
    jrw2EnduranceStatusEnd();

    // The acknowledgement is reset the same way and starts idle with this boot's witness, so a
    // host can tell it apart from an earlier boot's.
    S_Jrw2EnduranceCommandAcknowledgement& a = gJrw2EnduranceCommandAcknowledgement;
    sdCardPublicationBegin(&a.PublishSequence);
    memset(reinterpret_cast<uint8_t*>(&a) + sizeof(a.PublishSequence), 0,
           sizeof(a) - sizeof(a.PublishSequence));
    a.MailboxAbiVersion = JRW2_ENDURANCE_MAILBOX_ABI_VERSION;
    a.AcknowledgementState = JRW2_ENDURANCE_MAILBOX_ACK_IDLE;
    a.BootSessionWitness[0] = witness[0];
    a.BootSessionWitness[1] = witness[1];
    sdCardPublicationEnd(&a.PublishSequence);
}
