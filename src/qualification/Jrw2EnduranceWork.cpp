// The endurance run's work on the SD Card Thread: the pending start taken and checked, then one
// work unit per pass (one record appended through the session and read back at once, its content
// and the store's health checked), a stop at a work-unit boundary, and the terminal states.
#include <string.h>

#include "chamber/PeriodicLogRecord.h"
#include "core/AppVariables.h"
#include "qualification/Jrw2EnduranceInternal.h"
#include "qualification/JrwFullAddressScrub.h"
#include "qualification/JrwLaneDiagnostic.h"
#include "qualification/JrwPowerCutDiagnostic.h"
#include "qualification/JrwWrapDiagnostic.h"
#include "sdcard/SdCardDetection.h"
#include "sdcard/SdCardExport.h"
#include "sdcard/SdCardInitialization.h"
#include "sdcard/SdCardStatus.h"
#include "store/JrwLogStoreQualification.h"
#include "synergy_gen/Thread_Controller.h"
#include "synergy_gen/Thread_SdCard.h"
#include "tx_api.h"

// The template record is copied under an interrupt lock: the Control Thread, which fills it, has a
// higher priority, so it is never in the middle of filling it when this thread runs.
static_assert(THREAD_CONTROLLER_PRIORITY < THREAD_SD_CARD_PRIORITY,
              "the Control Thread must preempt the SD Card Thread");

namespace {

// The lane mask the run requires both from the store's last write and from each read-back.
constexpr uint32_t kAllLanes = 7u;
constexpr uint32_t kAcceptanceFailureStatus = 3u;

// Static: the SD Card Thread's stack is small.
S_LogRecord mRecord;
S_LogRecord mReadBack;
// The read's view, health and valid-lane mask, used by readAsWritten and storeAsAtTheStart after
// each read.
jrw_tc_record mRead;

uint32_t now(void) {
    return static_cast<uint32_t>(tx_time_get());
}

S_Jrw2EnduranceBaselineStatus& status(void) {
    return gJrw2EnduranceBaselineStatus;
}

const jrw_tc_store& store(void) {
    return gJrwQualification.store;
}

void keepMax(uint32_t* max, uint32_t value) {
    if (value > *max) {
        *max = value;
    }
}

// Compares the CID the request pinned with the detected card; false when no identity is available.
bool cidMatches(const uint8_t cid[16]) {
    return gSdCardIdentity.Available != 0 && memcmp(gSdCardIdentity.Raw, cid, SD_CARD_CID_RAW_LENGTH) == 0;
}

bool witnessMatches(const S_Jrw2EnduranceBaselineRequest& r) {
    return r.BootSessionWitness[0] == status().BootSessionWitness[0] &&
           r.BootSessionWitness[1] == status().BootSessionWitness[1];
}

// True if any lane that has segments has retired all of them; a lane with zero segments does not
// count.
bool laneWhollyRetired(void) {
    for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
        const jrw_tc_lane& l = store().lanes[lane];
        if (l.segment_count != 0 && l.retired_segments >= l.segment_count) {
            return true;
        }
    }
    return false;
}

// A start needs an open store with no storage error, no replace-media flag and no wholly retired
// lane. During the run, storeReadyForWork checks only the card state, media readiness, an open
// store and the same CID.
bool storeReadyForStart(void) {
    return gSdCardState == SD_CARD_STATE_RAW_JRW && gJrwMediaStatus.State == JRW_MEDIA_STATE_JRW_READY &&
           gJrwQualification.result.state == JRW_LOG_QUALIFICATION_STORE_OPEN && store().is_open &&
           !store().has_storage_error && !store().replace_media && !laneWhollyRetired();
}

bool storeReadyForWork(void) {
    return gSdCardState == SD_CARD_STATE_RAW_JRW && gJrwMediaStatus.State == JRW_MEDIA_STATE_JRW_READY &&
           store().is_open && cidMatches(gJrw2EnduranceActiveRequest.CidRaw);
}

// The failure sequence is the last committed one.
void fail(uint32_t reason, uint32_t failure_status, uint32_t step) {
    jrw2EndurancePublishTerminal(JRW2_ENDURANCE_BASELINE_FAILED, reason, failure_status, step,
                                 status().LastCommittedSequence);
}

void block(uint32_t reason) {
    jrw2EndurancePublishTerminal(JRW2_ENDURANCE_BASELINE_BLOCKED, reason, 0, 0, 0);
}

// The record of this unit: the Control Thread's staged periodic record as template, marked as the
// run's and numbered.
void buildRecord(void) {
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    mRecord = gLogRecordToSave;
    tx_interrupt_control(posture);
    // Numbered with the count before this attempt, because appendAndVerify increments it
    // afterwards. The first record carries 0 in Spares[1] and 0 ^ RunId[0] in Spares[2]; the third
    // carries 2 and 2 ^ RunId[0].
    const uint32_t attempted = status().RecordsAttempted;
    mRecord.Start = STRT;
    mRecord.JrwTimeStamp = gSeconds2017;
    mRecord.Spares[0] = JRW2_ENDURANCE_RECORD_MARKER;
    mRecord.Spares[1] = attempted;
    mRecord.Spares[2] = attempted ^ gJrw2EnduranceActiveRequest.RunId[0];
    mRecord.End = ENDR;
}

// The read must return the same sequence, a timestamp that fits in 32 bits and equals the one
// written, type STRT, the exact payload size and every byte of the record.
bool readAsWritten(uint64_t sequence) {
    return mRead.view.sequence == sequence && mRead.view.timestamp < (1ull << 32) &&
           mRead.view.timestamp == mRecord.JrwTimeStamp && mRead.view.type == STRT &&
           mRead.view.payload_length == sizeof(S_LogRecord) &&
           memcmp(&mReadBack, &mRecord, sizeof(mRecord)) == 0;
}

// Passes only if no segment retired and no mismatch or loss was counted since the start, both the
// store's last lane mask and this read's mask are full, and health is healthy.
bool storeAsAtTheStart(void) {
    const jrw_tc_store& s = store();
    for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
        if (s.lanes[lane].retired_segments != gJrw2EnduranceBaselineRetired[lane]) {
            return false;
        }
    }
    return s.last_lane_mask == kAllLanes && mRead.health == JRW_TC_HEALTH_HEALTHY &&
           mRead.valid_lane_mask == kAllLanes && s.mismatch_count == gJrw2EnduranceBaselineMismatchCount &&
           s.lost_count == gJrw2EnduranceBaselineLostCount && !s.has_storage_error && !s.replace_media;
}

// S0 holds before any work. S4 holds once RecordsVerified reaches the set count, and a count of 0
// means no S4 hold.
bool holding(void) {
    if (gJrw2EnduranceS0HoldBeforeFirstWork) {
        return true;
    }
    return gJrw2EnduranceS4HoldAfterRecords != 0 &&
           status().RecordsVerified >= gJrw2EnduranceS4HoldAfterRecords;
}

// One record appended and read back; false when the run ended.
bool appendAndVerify(void) {
    S_Jrw2EnduranceBaselineStatus& s = status();
    buildRecord();
    // Counted before the append, so an attempt that fails still shows; TerminalProof is cleared
    // while a unit is in progress.
    jrw2EnduranceStatusBegin();
    s.RecordsAttempted += 1u;
    s.TerminalProof = 0;
    jrw2EnduranceStatusEnd();

    gJrw2EnduranceAppendActive = true;
    uint64_t sequence = 0;
    uint32_t started = now();
    jrw_status result =
        JrwLogQualificationAppend(&gJrwQualification, mRecord.JrwTimeStamp, STRT,
                                  reinterpret_cast<const uint8_t*>(&mRecord), sizeof(mRecord), &sequence);
    // Unsigned subtraction keeps the duration right across one wrap of the tick counter.
    const uint32_t append_ticks = now() - started;
    gJrw2EnduranceAppendActive = false;
    if (result != JRW_STATUS_OK) {
        // Unlike the later failures, an append failure reports the sequence the append returned,
        // not the last committed one.
        jrw2EndurancePublishTerminal(JRW2_ENDURANCE_BASELINE_FAILED, JRW2_ENDURANCE_REASON_APPEND_FAILED,
                                     result, JRW2_ENDURANCE_FAILURE_APPEND, sequence);
        return false;
    }
    jrw2EnduranceStatusBegin();
    s.RecordsCommitted += 1u;
    s.LastCommittedSequence = sequence;
    keepMax(&s.MaxAppendTicks, append_ticks);
    // Cleared so that a failed read leaves 0 instead of the previous unit's mask.
    s.LastReadLaneMask = 0;
    jrw2EnduranceStatusEnd();

    gJrw2EnduranceReadActive = true;
    started = now();
    // Zeroed so that bytes the read leaves unfilled cannot match a stale record.
    memset(&mReadBack, 0, sizeof(mReadBack));
    result = JrwTripleCircularRead(&gJrwQualification.store, sequence, &mRead,
                                   reinterpret_cast<uint8_t*>(&mReadBack), sizeof(mReadBack));
    const uint32_t read_ticks = now() - started;
    gJrw2EnduranceReadActive = false;
    if (result != JRW_STATUS_OK) {
        fail(JRW2_ENDURANCE_REASON_READBACK_FAILED, result, JRW2_ENDURANCE_FAILURE_READ);
        return false;
    }
    jrw2EnduranceStatusBegin();
    s.LastReadLaneMask = mRead.valid_lane_mask;
    jrw2EnduranceStatusEnd();
    // Content is checked before store health, so an integrity mismatch is reported even when
    // acceptance would also fail.
    if (!readAsWritten(sequence)) {
        fail(JRW2_ENDURANCE_REASON_INTEGRITY_MISMATCH, 0, JRW2_ENDURANCE_FAILURE_CONTENT);
        return false;
    }
    if (!storeAsAtTheStart()) {
        fail(JRW2_ENDURANCE_REASON_ACCEPTANCE_VIOLATION, kAcceptanceFailureStatus,
             JRW2_ENDURANCE_FAILURE_ACCEPTANCE);
        return false;
    }
    jrw2EnduranceStatusBegin();
    s.RecordsVerified += 1u;
    keepMax(&s.MaxReadTicks, read_ticks);
    // A loop, not an if: when one unit meets several thresholds of gJrw2EnduranceCheckpoints,
    // Checkpoint passes them all, and it stops at JRW2_ENDURANCE_CHECKPOINT_COUNT.
    while (s.Checkpoint < JRW2_ENDURANCE_CHECKPOINT_COUNT &&
           s.RecordsVerified >= gJrw2EnduranceCheckpoints[s.Checkpoint]) {
        s.Checkpoint += 1u;
    }
    jrw2EnduranceStatusEnd();
    copyJrwQualificationStatus(JRW_MEDIA_STATE_JRW_READY, JRW_STATUS_OK);
    return true;
}

} // namespace

// Any SD operation that is requested, armed or running counts, including an export in its
// requested, scanning or staged state and a USB export.
bool jrw2EnduranceHasConflictingOperation(void) {
    const uint32_t export_state = gJrwExportStatus.State;
    return gJrwInitializeRequested || gJrwFullAddressScrubCommand != 0 || jrwFullAddressScrubRunning() ||
           gJrwPowerCutDiagnosticCommand != 0 || gJrwWrapDiagnosticCommand != 0 ||
           gJrwLaneDiagnosticCommand != 0 || export_state == JRW_EXPORT_REQUESTED ||
           export_state == JRW_EXPORT_SCANNING || export_state == JRW_EXPORT_STAGED ||
           gIsNewUsbExportLogProcess != 0;
}

void jrw2EnduranceStartPendingRequest(void) {
    // The copy and the clearing of the flag happen under one interrupt lock, like the start that
    // set them, so a start cannot interleave with the copy.
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    const S_Jrw2EnduranceBaselineRequest request = gJrw2EndurancePendingRequest;
    gJrw2EnduranceStartPending = false;
    tx_interrupt_control(posture);
    // Holds are reset before the checks, so a blocked start leaves none in force.
    gJrw2EnduranceS0HoldBeforeFirstWork = false;
    gJrw2EnduranceS4HoldAfterRecords = 0;

    S_Jrw2EnduranceBaselineStatus& s = status();
    jrw2EnduranceStatusBegin();
    // The witness and heartbeat are saved because the memset below clears everything after
    // PublishSequence. It relies on PublishSequence being the first member, so the odd counter
    // survives.
    const uint32_t witness[2] = {s.BootSessionWitness[0], s.BootSessionWitness[1]};
    const uint32_t heartbeat = s.Heartbeat;
    memset(reinterpret_cast<uint8_t*>(&s) + sizeof(s.PublishSequence), 0,
           sizeof(s) - sizeof(s.PublishSequence));
    s.AbiVersion = JRW2_ENDURANCE_BASELINE_ABI_VERSION;
    s.ProfileVersion = JRW2_ENDURANCE_BASELINE_PROFILE_VERSION;
    s.State = JRW2_ENDURANCE_BASELINE_START_PENDING;
    s.Heartbeat = heartbeat;
    memcpy(s.BootSessionWitness, witness, sizeof(witness));
    memcpy(s.RequestId, request.RequestId, sizeof(s.RequestId));
    memcpy(s.RunId, request.RunId, sizeof(s.RunId));
    memcpy(s.CidRaw, request.CidRaw, sizeof(s.CidRaw));
    s.RecordsTarget = JRW2_ENDURANCE_BASELINE_RECORDS_TARGET;
    jrw2EnduranceStatusEnd();

    // The first failing check decides the BLOCKED reason, in this order: witness, expiry, card
    // identity, store readiness, conflicts.
    if (!witnessMatches(request)) {
        block(JRW2_ENDURANCE_REASON_BOOT_WITNESS_MISMATCH);
    } else if (static_cast<uint64_t>(gSeconds2017) >= request.AuthorizationExpiresAt) {
        block(JRW2_ENDURANCE_REASON_AUTHORIZATION_EXPIRED);
    } else if (gSdCardDetectionStatus.IdentityValid == 0 || gSdCardDetectionStatus.SectorReadValid == 0 ||
               !cidMatches(request.CidRaw)) {
        block(JRW2_ENDURANCE_REASON_CID_MISMATCH);
    } else if (!storeReadyForStart()) {
        block(JRW2_ENDURANCE_REASON_MEDIA_NOT_READY);
    } else if (jrw2EnduranceHasConflictingOperation()) {
        block(JRW2_ENDURANCE_REASON_CONFLICTING_OPERATION);
    } else {
        // Only an accepted start sets the active request, the hold points and the baselines. The
        // reserved word selects the S0 hold, or an S4 count when jrw2EnduranceS4HoldRecords
        // accepts it.
        gJrw2EnduranceActiveRequest = request;
        gJrw2EnduranceS0HoldBeforeFirstWork = request.Reserved == JRW2_ENDURANCE_BASELINE_S0_HOLD_TOKEN;
        uint32_t hold = 0;
        gJrw2EnduranceS4HoldAfterRecords = jrw2EnduranceS4HoldRecords(request.Reserved, &hold) ? hold : 0u;
        // Clears any stop left from before, so the new run is not stopped on its first pass.
        gJrw2EnduranceStopRequestedSequence = 0;
        for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
            gJrw2EnduranceBaselineRetired[lane] = store().lanes[lane].retired_segments;
        }
        gJrw2EnduranceBaselineMismatchCount = store().mismatch_count;
        gJrw2EnduranceBaselineLostCount = store().lost_count;
        jrw2EnduranceStatusBegin();
        s.State = JRW2_ENDURANCE_BASELINE_RUNNING;
        s.StartTick = now();
        jrw2EnduranceStatusEnd();
    }
}

void jrw2EnduranceStopAtWorkUnitBoundary(void) {
    S_Jrw2EnduranceBaselineStatus& s = status();
    // Read once, so both published fields carry the same value even if another stop arrives
    // meanwhile.
    const uint32_t requested = gJrw2EnduranceStopRequestedSequence;
    jrw2EnduranceStatusBegin();
    s.State = JRW2_ENDURANCE_BASELINE_STOP_PENDING;
    s.StopRequestSequence = requested;
    s.StopAcknowledgedSequence = requested;
    jrw2EnduranceStatusEnd();
    // A boundary has no unit in progress; the flags are cleared before the terminal publication.
    gJrw2EnduranceAppendActive = false;
    gJrw2EnduranceReadActive = false;
    jrw2EndurancePublishTerminal(JRW2_ENDURANCE_BASELINE_STOPPED_CLEAN, JRW2_ENDURANCE_REASON_NONE, 0, 0, 0);
}

// A pending start is taken alone in its pass. Otherwise an active run checks for a stop, conflicts
// and media, then does at most one unit, and checks for a stop and completion again.
void serviceJrw2EnduranceBaseline(void) {
    if (gJrw2EnduranceStartPending) {
        jrw2EnduranceStartPendingRequest();
        return;
    }
    S_Jrw2EnduranceBaselineStatus& s = status();
    if (!jrw2EnduranceStateIsActive(s.State)) {
        return;
    }
    // A stop is checked before and after the unit, so it takes effect at a boundary and never
    // splits an append from its read-back.
    if (gJrw2EnduranceStopRequestedSequence != 0) {
        jrw2EnduranceStopAtWorkUnitBoundary();
        return;
    }
    if (jrw2EnduranceHasConflictingOperation()) {
        block(JRW2_ENDURANCE_REASON_CONFLICTING_OPERATION);
        return;
    }
    // Losing the media or the card's identity mid-run fails the run instead of blocking it, and
    // reports the media's own status.
    if (!storeReadyForWork()) {
        jrw2EndurancePublishTerminal(JRW2_ENDURANCE_BASELINE_FAILED, JRW2_ENDURANCE_REASON_MEDIA_NOT_READY,
                                     gJrwMediaStatus.JrwStatus, JRW2_ENDURANCE_FAILURE_ACCEPTANCE,
                                     s.LastCommittedSequence);
        return;
    }
    if (holding()) {
        return;
    }
    if (!appendAndVerify()) {
        return;
    }
    if (gJrw2EnduranceStopRequestedSequence != 0) {
        jrw2EnduranceStopAtWorkUnitBoundary();
        return;
    }
    // Completion needs the target reached and the S4 count not yet reached. With an S4 hold of 5,
    // after 5 verified records holding() stops work every pass and the run stays active until a
    // stop.
    if (s.RecordsVerified >= JRW2_ENDURANCE_BASELINE_RECORDS_TARGET &&
        (gJrw2EnduranceS4HoldAfterRecords == 0 || s.RecordsVerified < gJrw2EnduranceS4HoldAfterRecords)) {
        jrw2EndurancePublishTerminal(JRW2_ENDURANCE_BASELINE_COMPLETED, JRW2_ENDURANCE_REASON_NONE, 0, 0, 0);
    }
}
