// The lane diagnostic and the readback diagnostic of the open store, each within one job step of
// the SD Card Thread.
#include "qualification/JrwLaneDiagnostic.h"

#include <string.h>

#include "core/AppVariables.h"
#include "qualification/JrwDiagnosticSupport.h"
#include "qualification/JrwFaultDevices.h"
#include "sdcard/SdCardDetection.h"
#include "sdcard/SdCardPublication.h"
#include "tx_api.h"

// Cleared by start at the beginning of each run, so each command runs its diagnostic once.
volatile uint32_t gJrwLaneDiagnosticCommand;
S_JrwLaneDiagnosticStatus gJrwLaneDiagnosticStatus;
volatile uint32_t gJrwLaneDiagnosticStatusSequence;
// The payload is the string followed by zero bytes up to the array size; every diagnostic append
// writes all of these bytes.
const uint8_t gJrwLaneDiagnosticPayload[JRW_LANE_DIAGNOSTIC_PAYLOAD_BYTES] =
    "TLQ bounded JRW lane diagnostic";

namespace {

// Shared by the lane and readback diagnostics, and cleared by each one's start, so a run replaces
// the other diagnostic's results.
S_JrwLaneDiagnosticStatus mWork;
// Reads and the walk, static: they run on the SD Card Thread's small stack.
jrw_tc_record mRecord;
// Reads here take at most 64 payload bytes.
uint8_t mPayload[64];
jrw_tc_iterator mIterator;

uint32_t now(void) {
    return static_cast<uint32_t>(tx_time_get());
}

jrw_tc_store& store(void) {
    return gJrwQualification.store;
}

void publish(void) {
    sdCardPublicationBegin(&gJrwLaneDiagnosticStatusSequence);
    gJrwLaneDiagnosticStatus = mWork;
    sdCardPublicationEnd(&gJrwLaneDiagnosticStatusSequence);
}

void start(void) {
    // The command word is cleared and RUNNING is published before any work begins.
    gJrwLaneDiagnosticCommand = 0;
    memset(&mWork, 0, sizeof(mWork));
    mWork.State = JRW_LANE_DIAGNOSTIC_RUNNING;
    publish();
}

void retiredCounts(uint32_t counts[3]) {
    for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
        counts[lane] = store().lanes[lane].retired_segments;
    }
}

// An append straight on the store with the lanes of `mask` failing: its fields, and the session's
// count of acknowledged records (the direct append bypasses it).
void faultedAppend(uint32_t mask, uint64_t* sequence, uint32_t* status, uint32_t* health, uint32_t* lanes) {
    // The fault device is in place only around this one append and is removed before returning.
    // The lane mask is read from the store just after the append.
    jrwLaneFaultInstall(mask);
    // Starts as LOST, so LOST is reported when the append leaves the health unset.
    jrw_tc_health h = JRW_TC_HEALTH_LOST;
    const uint32_t t = now();
    const jrw_status s =
        JrwTripleCircularAppend(&store(), gSeconds2017, JRW_LANE_DIAGNOSTIC_RECORD_TYPE,
                                gJrwLaneDiagnosticPayload, JRW_LANE_DIAGNOSTIC_PAYLOAD_BYTES, sequence, &h);
    jrwLaneDiagnosticMax(&mWork.MaxAppendTicks, now() - t);
    *status = s;
    *health = h;
    *lanes = store().last_lane_mask;
    if (s == JRW_STATUS_OK) {
        // The direct store append bypasses the session's accounting, so an acknowledged record is
        // counted here by hand to keep that count equal to what was written.
        gJrwQualification.result.acknowledged_records += 1;
    }
    jrwLaneFaultRemove();
}

void readBack(uint64_t sequence, uint32_t* status, uint32_t* health, uint32_t* lanes) {
    const uint32_t t = now();
    // Zeroed so a failed read reports zero health and lane mask instead of the previous read's
    // values.
    memset(&mRecord, 0, sizeof(mRecord));
    *status = JrwTripleCircularRead(&store(), sequence, &mRecord, mPayload, sizeof(mPayload));
    jrwLaneDiagnosticMax(&mWork.MaxReadTicks, now() - t);
    *health = mRecord.health;
    *lanes = mRecord.valid_lane_mask;
}

// The next normal append, through the session: the lane mask it reached.
jrw_status sessionAppend(uint64_t* sequence, uint32_t* lanes) {
    // Goes through the session, which keeps its own accounting, and no fault device is in place.
    const jrw_status s =
        JrwLogQualificationAppend(&gJrwQualification, gSeconds2017, JRW_LANE_DIAGNOSTIC_RECORD_TYPE,
                                  gJrwLaneDiagnosticPayload, JRW_LANE_DIAGNOSTIC_PAYLOAD_BYTES, sequence);
    *lanes = store().last_lane_mask;
    return s;
}

} // namespace

void SdCardGetJrwLaneDiagnosticStatus(S_JrwLaneDiagnosticStatus* out) {
    if (out != nullptr) {
        sdCardPublicationCopy(out, &gJrwLaneDiagnosticStatus, sizeof(*out),
                              &gJrwLaneDiagnosticStatusSequence);
    }
}

void jrwLaneDiagnosticRecord(uint32_t test_bit, bool passed) {
    // Passed and failed bits accumulate across steps. FirstFailureStep keeps only the bit of the
    // first step that failed.
    if (passed) {
        mWork.Passed |= test_bit;
        return;
    }
    mWork.Failed |= test_bit;
    if (mWork.FirstFailureStep == 0) {
        mWork.FirstFailureStep = test_bit;
    }
}

void jrwLaneDiagnosticMax(uint32_t* maximum, uint32_t value) {
    if (value > *maximum) {
        *maximum = value;
    }
}

void jrwLaneDiagnosticStackUsage(void) {
    jrwSdCardStackUsage(&mWork.SdStackUsedBytes, &mWork.SdStackFreeBytes);
}

void serviceJrwLaneDiagnostic(void) {
    start();
    if (!jrwDiagnosticStoreReady()) {
        // Without a ready store every test counts as failed, and the first failing step names the
        // precondition.
        mWork.Failed = JRW_LANE_DIAG_ALL;
        mWork.FirstFailureStep = JRW_LANE_DIAG_PRECONDITION_FAILED;
        mWork.State = JRW_LANE_DIAGNOSTIC_FAILED;
        publish();
        return;
    }
    const uint32_t start_tick = now();
    const uint32_t controller_start = jrwControllerRunCount();
    const uint32_t hmi_start = jrwHmiRunCount();
    // The store's error state is saved before the injected failures and restored once the faults
    // are over.
    const bool storage_error = store().has_storage_error;
    const uint64_t first_error_block = store().first_error_block;
    retiredCounts(mWork.RetiredBefore);

    // One lane failing: lanes 1 and 2 take the record, lane 0 retires its active segment.
    faultedAppend(0x1u, &mWork.SingleLaneSequence, &mWork.SingleLaneAppendStatus,
                  &mWork.SingleLaneAppendHealth, &mWork.SingleLaneAppendMask);
    jrwLaneDiagnosticRecord(JRW_LANE_DIAG_SINGLE_APPEND,
                            mWork.SingleLaneAppendStatus == JRW_STATUS_OK &&
                                mWork.SingleLaneAppendHealth == JRW_TC_HEALTH_HEALTHY &&
                                mWork.SingleLaneAppendMask == 0x6u);
    retiredCounts(mWork.RetiredAfterSingle);
    jrwLaneDiagnosticRecord(JRW_LANE_DIAG_SINGLE_RETIRE,
                            mWork.RetiredAfterSingle[0] == mWork.RetiredBefore[0] + 1u &&
                                mWork.RetiredAfterSingle[1] == mWork.RetiredBefore[1] &&
                                mWork.RetiredAfterSingle[2] == mWork.RetiredBefore[2]);
    readBack(mWork.SingleLaneSequence, &mWork.SingleLaneReadStatus, &mWork.SingleLaneReadHealth,
             &mWork.SingleLaneReadMask);
    jrwLaneDiagnosticRecord(JRW_LANE_DIAG_SINGLE_READ,
                            mWork.SingleLaneReadStatus == JRW_STATUS_OK &&
                                mWork.SingleLaneReadHealth == JRW_TC_HEALTH_HEALTHY &&
                                mWork.SingleLaneReadMask == 0x6u);
    uint64_t sequence = 0;
    // With the fault device removed, the next append through the session must reach all three
    // lanes again (mask 0x7).
    jrw_status status = sessionAppend(&sequence, &mWork.RecoveryMaskAfterSingle);
    jrwLaneDiagnosticRecord(JRW_LANE_DIAG_SINGLE_RECOVERY,
                            status == JRW_STATUS_OK && mWork.RecoveryMaskAfterSingle == 0x7u);

    // Two lanes failing: lane 0 alone takes the record.
    faultedAppend(0x6u, &mWork.DualLaneSequence, &mWork.DualLaneAppendStatus, &mWork.DualLaneAppendHealth,
                  &mWork.DualLaneAppendMask);
    jrwLaneDiagnosticRecord(JRW_LANE_DIAG_DUAL_APPEND,
                            mWork.DualLaneAppendStatus == JRW_STATUS_OK &&
                                mWork.DualLaneAppendHealth == JRW_TC_HEALTH_DEGRADED &&
                                mWork.DualLaneAppendMask == 0x1u);
    retiredCounts(mWork.RetiredAfterDual);
    jrwLaneDiagnosticRecord(JRW_LANE_DIAG_DUAL_RETIRE,
                            mWork.RetiredAfterDual[0] == mWork.RetiredAfterSingle[0] &&
                                mWork.RetiredAfterDual[1] == mWork.RetiredAfterSingle[1] + 1u &&
                                mWork.RetiredAfterDual[2] == mWork.RetiredAfterSingle[2] + 1u);
    readBack(mWork.DualLaneSequence, &mWork.DualLaneReadStatus, &mWork.DualLaneReadHealth,
             &mWork.DualLaneReadMask);
    jrwLaneDiagnosticRecord(JRW_LANE_DIAG_DUAL_READ, mWork.DualLaneReadStatus == JRW_STATUS_OK &&
                                                         mWork.DualLaneReadHealth == JRW_TC_HEALTH_DEGRADED &&
                                                         mWork.DualLaneReadMask == 0x1u);
    status = sessionAppend(&mWork.FinalSequence, &mWork.RecoveryMaskAfterDual);
    jrwLaneDiagnosticRecord(JRW_LANE_DIAG_DUAL_RECOVERY,
                            status == JRW_STATUS_OK && mWork.RecoveryMaskAfterDual == 0x7u);

    // The injected failures are no storage errors of the card.
    store().has_storage_error = storage_error;
    store().first_error_block = first_error_block;
    gJrwQualification.result.first_error_sector = 0;
    copyJrwQualificationStatus(JRW_MEDIA_STATE_JRW_READY, JRW_STATUS_OK);

    // The Control Thread runs once a second: up to 2 s for it to show that the SD work did not
    // block it.
    mWork.ControllerRunDelta = jrwControllerRunCount() - controller_start;
    // Sleeps one tick at a time, up to JRW_LANE_DIAG_CONTROL_WAIT_TICKS, and stops at the first
    // Control Thread run seen.
    for (uint32_t waited = 0; mWork.ControllerRunDelta == 0 && waited < JRW_LANE_DIAG_CONTROL_WAIT_TICKS;
         ++waited) {
        (void)tx_thread_sleep(1);
        mWork.ControllerRunDelta = jrwControllerRunCount() - controller_start;
    }
    // The HMI delta is reported but not judged.
    mWork.HmiRunDelta = jrwHmiRunCount() - hmi_start;
    jrwLaneDiagnosticRecord(JRW_LANE_DIAG_CONTROL_PROGRESS, mWork.ControllerRunDelta != 0);
    jrwLaneDiagnosticStackUsage();
    jrwLaneDiagnosticRecord(JRW_LANE_DIAG_STACK_MARGIN,
                            mWork.SdStackFreeBytes >= JRW_LANE_DIAG_MIN_STACK_FREE_BYTES);

    mWork.StartupOpenTicks = gJrwLastOpenTicks;
    mWork.TotalTicks = now() - start_tick;
    // Passes only when no step set a failed bit.
    mWork.State = mWork.Failed == 0 ? JRW_LANE_DIAGNOSTIC_PASSED : JRW_LANE_DIAGNOSTIC_FAILED;
    publish();
}

void serviceJrwReadbackDiagnostic(void) {
    start();
    if (!jrwDiagnosticStoreReady()) {
        // On a missing store only the first failure step and the FAILED state are set.
        mWork.FirstFailureStep = JRW_READBACK_PRECONDITION_FAILED;
        mWork.State = JRW_LANE_DIAGNOSTIC_FAILED;
        publish();
        return;
    }
    const uint32_t start_tick = now();
    // Gaps count the sequences missing from the walk. With oldest 10 and records 10, 11 and 14,
    // the gap count is 2 (12 and 13); an end sequence of 16 adds 1 more (15).
    uint64_t expected = store().oldest_sequence;
    uint64_t gaps = 0;
    JrwTripleCircularIteratorBegin(&store(), &mIterator);
    jrw_status status;
    while ((status = JrwTripleCircularIteratorNext(&mIterator, &mRecord, mPayload, sizeof(mPayload))) ==
           JRW_STATUS_OK) {
        const uint64_t sequence = mRecord.view.sequence;
        if (mWork.ReadbackRecords == 0) {
            mWork.ReadbackFirstSequence = sequence;
        }
        // A sequence at or below the expected one adds no gap, so repeats or sequences going
        // backwards are not counted.
        if (sequence > expected) {
            gaps += sequence - expected;
        }
        expected = sequence + 1u;
        mWork.ReadbackLastSequence = sequence;
        mWork.ReadbackRecords += 1u;
        if (mRecord.health == JRW_TC_HEALTH_HEALTHY) {
            mWork.ReadbackHealthy += 1u;
        } else {
            mWork.ReadbackDegraded += 1u;
        }
    }
    // Counts the missing tail between the last record seen and the iterator's end sequence.
    if (mIterator.end_sequence > expected) {
        gaps += mIterator.end_sequence - expected;
    }
    // Clamped to 32 bits for the status field.
    mWork.ReadbackGaps = gaps > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(gaps);
    mWork.ReadbackStatus = status;
    mWork.ReadbackTicks = now() - start_tick;
    jrwLaneDiagnosticStackUsage();
    // The walk must end with END and give at least one record, run from the oldest sequence to the
    // one before next_sequence, and leave no gaps. Degraded records do not fail it.
    const bool passed = status == JRW_STATUS_END && mWork.ReadbackRecords > 0 &&
                        mWork.ReadbackFirstSequence == store().oldest_sequence &&
                        mWork.ReadbackLastSequence + 1u == store().next_sequence && mWork.ReadbackGaps == 0;
    mWork.Passed = passed ? 1u : 0u;
    mWork.Failed = passed ? 0u : 1u;
    mWork.State = passed ? JRW_LANE_DIAGNOSTIC_PASSED : JRW_LANE_DIAGNOSTIC_FAILED;
    publish();
}
