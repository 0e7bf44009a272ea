// The qualification's request functions, called on the caller's thread (the GUIX system thread
// for the operator flow, the SD Card Thread for the host's command words). A request only leaves
// the pending words for the SD Card Thread, which consumes them in its next pass; the checks and
// the store of a request run under an interrupt lock, so that two callers cannot both find no
// request pending.
#include <stddef.h>
#include <string.h>

#include "core/AppVariables.h"
#include "core/InterruptLock.h"
#include "qualification/JrwPowerCutDiagnostic.h"
#include "qualification/JrwSdqInternal.h"
#include "qualification/JrwSdqJournal.h"
#include "sdcard/SdCardPublication.h"
#include "synergy_gen/Thread_SdCard.h"
#include "tx_api.h"
#include "usb/UsbService.h"

volatile uint32_t gJrwSdqPendingServiceCode;
volatile uint32_t gJrwSdqPendingConfirmation;
volatile uint32_t gJrwSdqPendingSessionFlags;

namespace {

// The abandon words the SD Card Thread has taken, counted (24 bits, 0 skipped) under an interrupt
// lock together with the take itself: a thread that hands an abandon over under the same lock
// knows the number its abandon will be taken as.
uint32_t mAbandonTakes;
// The answer to the last taken word, published as one word (its take number above the answer's low
// byte) so that a reader on another thread sees it whole.
volatile uint32_t mAbandonAnswer;
// The take number the last abandon handed over off the SD Card Thread waits for (0: none); written
// and read by the thread that asked.
uint32_t mHandedOverAbandon;

constexpr uint32_t kAbandonTakeMask = 0xFFFFFFu;

uint32_t nextAbandonTake(uint32_t take) {
    const uint32_t next = (take + 1u) & kAbandonTakeMask;
    return next != 0 ? next : 1u;
}

bool onSdCardThread(void) {
    TX_THREAD* const self = tx_thread_identify();
    return self == nullptr || self == &Thread_SdCard;
}

// A request is pending: a stored one, or an abandon handed to the SD Card Thread.
bool requestPending(void) {
    return gJrwSdqPendingServiceCode != 0 || gJrwSdQualificationAbandonCommand != 0;
}

// The words of the status the requests decide on (contiguous in the block, from WorkflowState to
// CurrentLeaf), as the caller may act on them: a consistent copy on other threads; the block itself
// on the SD Card Thread, its only writer (the host's words are taken between two steps of its pass).
struct RequestView {
    uint32_t WorkflowState;
    uint32_t TerminalReason;
    uint32_t RunId;
    uint32_t Mode;
    uint32_t CurrentLeaf;
};
static_assert(offsetof(S_JrwSdQualificationStatus, CurrentLeaf) -
                      offsetof(S_JrwSdQualificationStatus, WorkflowState) ==
                  offsetof(RequestView, CurrentLeaf),
              "the view is a run of the block");

// False when no consistent copy came within a few tries: the caller (the operator's thread, which
// never waits for the SD Card Thread) refuses the request, and the operator can repeat it.
bool statusForCaller(RequestView* view) {
    const S_JrwSdQualificationStatus& s = gJrwSdQualificationStatus;
    if (onSdCardThread()) {
        memcpy(view, &s.WorkflowState, sizeof(*view));
        return true;
    }
    return sdCardPublicationTryCopyFew(view, &s.WorkflowState, sizeof(*view), &s.PublishSequence);
}

bool serviceCodeValid(uint32_t service_code) {
    return (service_code >= JRW_SDQ_SERVICE_IDENTITY && service_code <= JRW_SDQ_SERVICE_ENDURANCE) ||
           service_code == JRW_SDQ_SERVICE_FULL_RUN;
}

} // namespace

uint32_t SdCardRequestJrwQualificationSession(uint32_t serviceCode, uint32_t destructiveConfirmation,
                                              uint32_t sessionFlags) {
    if (!serviceCodeValid(serviceCode)) {
        return JRW_SDQ_REQUEST_INVALID_ARGUMENT;
    }
    RequestView s;
    if (!statusForCaller(&s)) {
        return JRW_SDQ_REQUEST_REFUSED;
    }
    InterruptLock lock;
    if (jrwSdqJournalStored() || requestPending() || jrwSdqStateOwnsWork(s.WorkflowState)) {
        return JRW_SDQ_REQUEST_REFUSED;
    }
    if ((sessionFlags & ~JRW_SDQ_SESSION_ALL) != 0 ||
        (serviceCode != JRW_SDQ_SERVICE_FULL_RUN && sessionFlags != 0)) {
        return JRW_SDQ_REQUEST_INVALID_ARGUMENT;
    }
    if ((sessionFlags & JRW_SDQ_SESSION_USB_EVIDENCE) != 0 && gIsUsbStickMounted == 0) {
        return JRW_SDQ_REQUEST_REFUSED;
    }
    gJrwSdqPendingConfirmation = destructiveConfirmation;
    gJrwSdqPendingSessionFlags = sessionFlags;
    gJrwSdqPendingServiceCode = serviceCode; // last: the request is complete
    return JRW_SDQ_REQUEST_ACCEPTED;
}

uint32_t SdCardContinueJrwQualification(void) {
    RequestView s;
    if (!statusForCaller(&s)) {
        return JRW_SDQ_REQUEST_REFUSED;
    }
    InterruptLock lock;
    if (requestPending()) {
        return JRW_SDQ_REQUEST_REFUSED;
    }
    const bool paused = s.WorkflowState == JRW_SDQ_WORKFLOW_PAUSED;
    const bool interrupted_recovery = s.WorkflowState == JRW_SDQ_WORKFLOW_BLOCKED &&
                                      s.TerminalReason == JRW_SDQ_REASON_INTERRUPTED_NO_REPLAY &&
                                      s.CurrentLeaf == JRW_SDQ_LEAF_CONTROLLED_RECOVERY;
    if (!paused && !interrupted_recovery) {
        return JRW_SDQ_REQUEST_REFUSED;
    }
    gJrwSdqPendingConfirmation = 0;
    gJrwSdqPendingSessionFlags = 0;
    gJrwSdqPendingServiceCode = JRW_SDQ_SERVICE_CONTINUE;
    return JRW_SDQ_REQUEST_ACCEPTED;
}

uint32_t SdCardAbandonJrwQualification(uint32_t confirmation) {
    if (onSdCardThread()) {
        return jrwSdqAbandonOnSdThread(confirmation);
    }
    if (confirmation != JRW_SDQ_ABANDON_CONFIRMATION) {
        return JRW_SDQ_REQUEST_INVALID_ARGUMENT;
    }
    // Checked here on a consistent copy, carried out by the SD Card Thread, which checks again.
    RequestView copy;
    if (!statusForCaller(&copy)) {
        return JRW_SDQ_REQUEST_REFUSED;
    }
    InterruptLock lock;
    const bool ended_or_waiting = copy.WorkflowState == JRW_SDQ_WORKFLOW_PAUSED ||
                                  copy.WorkflowState == JRW_SDQ_WORKFLOW_WAITING ||
                                  copy.WorkflowState == JRW_SDQ_WORKFLOW_BLOCKED;
    if (!jrwSdqJournalStored() || gJrwSdqPersistencePending || gJrwSdqLeafIssued || requestPending() ||
        jrwSdqOtherOperationActive() || !ended_or_waiting) {
        return JRW_SDQ_REQUEST_REFUSED;
    }
    gJrwSdQualificationAbandonCommand = confirmation;
    mHandedOverAbandon = nextAbandonTake(mAbandonTakes);
    return JRW_SDQ_REQUEST_ACCEPTED;
}

bool SdCardGetJrwQualificationAbandonAnswer(uint32_t* answer) {
    const uint32_t published = mAbandonAnswer;
    if (answer == nullptr || mHandedOverAbandon == 0 || published >> 8 != mHandedOverAbandon) {
        return false;
    }
    *answer = published & 0xFFu;
    return true;
}

void jrwSdqTakeAbandonWord(void) {
    uint32_t word = 0;
    uint32_t take = 0;
    {
        InterruptLock lock;
        word = gJrwSdQualificationAbandonCommand;
        if (word == 0) {
            return;
        }
        gJrwSdQualificationAbandonCommand = 0;
        mAbandonTakes = nextAbandonTake(mAbandonTakes);
        take = mAbandonTakes;
    }
    const uint32_t answer = jrwSdqAbandonOnSdThread(word);
    mAbandonAnswer = take << 8 | (answer & 0xFFu);
}

uint32_t jrwSdqAbandonOnSdThread(uint32_t confirmation) {
    if (confirmation != JRW_SDQ_ABANDON_CONFIRMATION) {
        return JRW_SDQ_REQUEST_INVALID_ARGUMENT;
    }
    const S_JrwSdQualificationStatus& s = gJrwSdQualificationStatus;
    if (!jrwSdqJournalStored() || gJrwSdqPersistencePending || gJrwSdqLeafIssued ||
        gJrwSdqPendingServiceCode != 0 || jrwSdqOtherOperationActive()) {
        return JRW_SDQ_REQUEST_REFUSED;
    }
    if (s.WorkflowState != JRW_SDQ_WORKFLOW_PAUSED && s.WorkflowState != JRW_SDQ_WORKFLOW_WAITING &&
        s.WorkflowState != JRW_SDQ_WORKFLOW_BLOCKED) {
        return JRW_SDQ_REQUEST_REFUSED;
    }
    gJrwSdqWaitingForUsbEvidence = false;
    gJrwSdqWaitingForUsbRemoval = false;
    gJrwSdQualificationUsbEvidenceCommand = 0;
    jrwSdqSetTerminal(JRW_SDQ_WORKFLOW_BLOCKED, JRW_SDQ_REASON_OPERATOR_ABANDONED);
    return JRW_SDQ_REQUEST_ACCEPTED;
}

uint32_t SdCardRequestJrwQualificationAbort(uint32_t confirmation) {
    if (confirmation != JRW_SDQ_ABORT_CONFIRMATION) {
        return JRW_SDQ_REQUEST_INVALID_ARGUMENT;
    }
    RequestView s;
    if (!statusForCaller(&s)) {
        return JRW_SDQ_REQUEST_REFUSED;
    }
    InterruptLock lock;
    if (s.Mode != JRW_SDQ_MODE_FULL_RUN || !jrwSdqStateOwnsWork(s.WorkflowState) || gJrwSdqAbortRequested) {
        return JRW_SDQ_REQUEST_REFUSED;
    }
    gJrwSdqAbortRequested = true;
    // A power-cut diagnostic holding for the cut is released at once.
    if (s.CurrentLeaf == JRW_SDQ_LEAF_CONTROLLED_RECOVERY &&
        (gJrwPowerCutDiagnosticCommand != 0 ||
         gJrwPowerCutDiagnosticStatus.State == JRW_POWER_CUT_DIAGNOSTIC_HOLDING_CUT_POWER)) {
        gJrwPowerCutDiagnosticCommand = JRW_POWER_CUT_CANCEL_COMMAND;
    }
    return JRW_SDQ_REQUEST_ACCEPTED;
}
