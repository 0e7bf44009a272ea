// The qualification's endurance leaf (step 7 of a full run): the endurance run's request built
// from the run's identity and queued, the run's state read back as the leaf's outcome, and its
// stop for an abort. SD Card Thread only.
#include <string.h>

#include "core/AppVariables.h"
#include "qualification/Jrw2Endurance.h"
#include "qualification/JrwSdqInternal.h"
#include "qualification/JrwSdqJournal.h"
#include "vendor/jrw_embedded_log_store/core/crc32.h"

namespace {

constexpr uint32_t kRequestIdTag = 0x53445152u; // "SDQR"
constexpr uint32_t kRunIdTag = 0x53445145u;     // "SDQE"
constexpr uint32_t kRunIdKind = 2u;
constexpr uint64_t kAuthorizationSeconds = 345600u; // four days
constexpr uint32_t kDeadlineTicks = 500u;

S_Jrw2EnduranceBaselineRequest mRequest;

} // namespace

uint32_t jrwSdqRequestEnduranceChild(void) {
    const S_JrwSdQualificationStatus& s = gJrwSdQualificationStatus;
    if (s.Mode != JRW_SDQ_MODE_FULL_RUN || s.CurrentLeaf != JRW_SDQ_LEAF_ENDURANCE ||
        (s.SessionFlags & JRW_SDQ_SESSION_INCLUDE_487) == 0 || !gJrwSdqLeafIssued ||
        jrw2EnduranceStartPendingOrActive()) {
        return JRW_SDQ_REQUEST_REFUSED;
    }
    const uint32_t cid_crc = jrw_crc32(s.CidRaw, sizeof(s.CidRaw));
    S_Jrw2EnduranceBaselineRequest& r = mRequest;
    memset(&r, 0, sizeof(r));
    r.AbiVersion = JRW2_ENDURANCE_BASELINE_ABI_VERSION;
    r.ProfileVersion = JRW2_ENDURANCE_BASELINE_PROFILE_VERSION;
    r.SafeStateConfirmation = JRW2_ENDURANCE_BASELINE_SAFE_STATE_TOKEN;
    const uint32_t request_id[4] = {kRequestIdTag, s.RunId, jrwSdqProfileIdentity(), cid_crc};
    const uint32_t run_id[4] = {kRunIdTag, s.RunId, kRunIdKind, cid_crc};
    memcpy(r.RequestId, request_id, sizeof(r.RequestId));
    memcpy(r.RunId, run_id, sizeof(r.RunId));
    r.BootSessionWitness[0] = gJrw2EnduranceBaselineStatus.BootSessionWitness[0];
    r.BootSessionWitness[1] = gJrw2EnduranceBaselineStatus.BootSessionWitness[1];
    memcpy(r.ProfileSha256, gJrw2EnduranceProfileSha256, sizeof(r.ProfileSha256));
    memcpy(r.CidRaw, s.CidRaw, sizeof(r.CidRaw));
    r.AuthorizationExpiresAt = static_cast<uint64_t>(gSeconds2017) + kAuthorizationSeconds;
    r.HeartbeatDeadlineTicks = kDeadlineTicks;
    r.StopDeadlineTicks = kDeadlineTicks;
    return jrw2EnduranceQueueStart(&r);
}

E_JrwSdqChildOutcome jrwSdqEnduranceChildOutcome(uint64_t* committed, uint64_t* target) {
    // This thread writes the endurance status: it reads it in place.
    const S_Jrw2EnduranceBaselineStatus& e = gJrw2EnduranceBaselineStatus;
    *committed = e.RecordsCommitted;
    *target = e.RecordsTarget;
    // Only a published state counts: a start refused within the work unit that took it is never
    // seen active, and so never ends the leaf.
    if (jrw2EnduranceStateIsActive(e.State)) {
        return JRW_SDQ_CHILD_ACTIVE;
    }
    switch (e.State) {
    case JRW2_ENDURANCE_BASELINE_COMPLETED:
        return JRW_SDQ_CHILD_PASSED;
    case JRW2_ENDURANCE_BASELINE_FAILED:
        return JRW_SDQ_CHILD_FAILED;
    case JRW2_ENDURANCE_BASELINE_STOPPED_CLEAN:
    case JRW2_ENDURANCE_BASELINE_BLOCKED:
    case JRW2_ENDURANCE_BASELINE_INTERRUPTED_UNKNOWN:
        return JRW_SDQ_CHILD_INCONCLUSIVE;
    default:
        return JRW_SDQ_CHILD_IDLE;
    }
}

bool jrwSdqStopEnduranceChild(void) {
    const S_Jrw2EnduranceBaselineStatus& e = gJrw2EnduranceBaselineStatus;
    uint32_t sequence = e.StopRequestSequence + 1u;
    if (sequence == 0) {
        sequence = 1;
    }
    return SdCardRequestJrw2EnduranceStop(e.RequestId, e.RunId, sequence) == JRW_SDQ_REQUEST_ACCEPTED;
}
