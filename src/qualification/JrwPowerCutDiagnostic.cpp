// The power-cut diagnostic: arms a durability boundary of the store, holds the SD Card Thread at
// it until the power is cut (or the cancel command comes), and after the reboot checks the store's
// recovery. SD Card Thread only; the hold is a 1-tick sleep loop inside the store's write path.
#include "qualification/JrwPowerCutDiagnostic.h"

#include <string.h>

#include "core/AppVariables.h"
#include "qualification/JrwDiagnosticSupport.h"
#include "qualification/JrwFaultDevices.h"
#include "qualification/JrwFullAddressScrub.h"
#include "qualification/JrwLaneDiagnostic.h"
#include "qualification/JrwSdqInternal.h"
#include "qualification/JrwSdqJournal.h"
#include "qualification/JrwWrapDiagnostic.h"
#include "sdcard/SdCardDetection.h"
#include "sdcard/SdCardExport.h"
#include "sdcard/SdCardPublication.h"
#include "tx_api.h"
#include "usb/UsbService.h"

volatile uint32_t gJrwPowerCutDiagnosticCommand;
S_JrwPowerCutDiagnosticStatus gJrwPowerCutDiagnosticStatus;
volatile uint32_t gJrwPowerCutDiagnosticStatusSequence;

namespace {

constexpr uint32_t kStatusInvalidArgument = JRW_STATUS_INVALID_ARGUMENT;
constexpr uint32_t kStatusOutOfRange = JRW_STATUS_OUT_OF_RANGE;
constexpr uint32_t kStatusIoError = JRW_STATUS_IO_ERROR;
constexpr uint32_t kStatusCorrupt = JRW_STATUS_CORRUPT;

// The working status: the diagnostic and its devices change it, publications copy it whole.
S_JrwPowerCutDiagnosticStatus mWork;
// Test records and reads, static: the hold runs deep inside the store's write path.
S_LogRecord mRecord;
S_LogRecord mReadPayload;
jrw_tc_record mReadRecord;
// The recovery took the card from the log intake (and gives it back at its end).
bool mCardTaken;

jrw_tc_store& store(void) {
    return gJrwQualification.store;
}

void begin(uint32_t state, uint32_t boundary) {
    mCardTaken = false;
    memset(&mWork, 0, sizeof(mWork));
    mWork.State = static_cast<E_JrwPowerCutDiagnosticState>(state);
    mWork.Boundary = static_cast<E_JrwPowerCutBoundary>(boundary);
    jrwPowerCutPublish();
}

void refreshRunDeltas(void) {
    mWork.ControllerRunDelta = jrwControllerRunCount() - gJrwPowerCutDevice.controller_start;
    mWork.HmiRunDelta = jrwHmiRunCount() - gJrwPowerCutDevice.hmi_start;
}

void takeBaselines(void) {
    gJrwPowerCutDevice.controller_start = jrwControllerRunCount();
    gJrwPowerCutDevice.hmi_start = jrwHmiRunCount();
}

// Appends a test record through the session.
jrw_status appendTestRecord(uint32_t timestamp, uint32_t marker, uint64_t* sequence) {
    jrwDiagnosticTestRecord(&mRecord, timestamp, marker);
    return JrwLogQualificationAppend(&gJrwQualification, timestamp, STRT,
                                     reinterpret_cast<const uint8_t*>(&mRecord), sizeof(mRecord), sequence);
}

jrw_status readRecord(uint64_t sequence) {
    memset(&mReadPayload, 0, sizeof(mReadPayload));
    return JrwTripleCircularRead(&store(), sequence, &mReadRecord, reinterpret_cast<uint8_t*>(&mReadPayload),
                                 sizeof(mReadPayload));
}

bool laneZeroFull(void) {
    return store().lanes[0].active_records >= store().records_per_segment;
}

// After the append of the interrupted record: a cancelled hold gives the card back; any other
// end means the hold was not reached.
void afterInterruptedAppend(jrw_status status) {
    if (mWork.State == JRW_POWER_CUT_DIAGNOSTIC_CANCELLED) {
        jrwPowerCutRestoreOwnership();
        jrwPowerCutPublish();
        return;
    }
    jrwPowerCutFail(status != JRW_STATUS_OK ? static_cast<uint32_t>(status) : kStatusCorrupt,
                    JRW_POWER_CUT_FAIL_HOLD_NOT_REACHED);
}

void armDataDurable(bool foreign_drive) {
    begin(JRW_POWER_CUT_DIAGNOSTIC_PREPARING, JRW_POWER_CUT_BOUNDARY_DATA_DURABLE_BEFORE_COMMIT);
    if (!jrwPowerCutPreconditions(foreign_drive)) {
        jrwPowerCutFail(kStatusInvalidArgument, JRW_POWER_CUT_FAIL_PRECONDITION);
        return;
    }
    takeBaselines();
    mWork.MediaGeneration = store().media_generation;
    mWork.OriginalNextSequence = store().next_sequence;
    // Up to two setup records, so that the interrupted record goes into lane 0's current segment.
    for (uint32_t i = 0; i < 2; ++i) {
        uint64_t sequence = 0;
        const jrw_status status =
            appendTestRecord(gSeconds2017 + i, JRW_POWER_CUT_RECOVERY_MARKER, &sequence);
        if (status != JRW_STATUS_OK || store().last_lane_mask != 7u) {
            jrwPowerCutFail(status, JRW_POWER_CUT_FAIL_SETUP_APPEND);
            return;
        }
        mWork.SetupSequence = sequence;
        if (!laneZeroFull()) {
            break;
        }
    }
    if (laneZeroFull()) {
        jrwPowerCutFail(kStatusOutOfRange, JRW_POWER_CUT_FAIL_SETUP_APPEND);
        return;
    }
    const jrw_tc_lane& lane0 = store().lanes[0];
    mWork.PreviousOldestSequence = store().oldest_sequence;
    mWork.InterruptedSequence = store().next_sequence;
    mWork.TargetLogicalBlock = lane0.first_block +
                               static_cast<uint64_t>(lane0.active_segment) * JRW_TC_SEGMENT_BLOCKS +
                               2u * static_cast<uint64_t>(lane0.active_records) + 1u;
    mWork.TargetPhysicalSector =
        gJrwQualification.adapter.first_sector + static_cast<uint32_t>(mWork.TargetLogicalBlock);
    mWork.TargetLane = 0;
    mWork.TargetSegment = lane0.active_segment;
    mWork.InterruptedTimestamp = gSeconds2017 + 2u;
    jrwPowerCutInstall(mWork.TargetLogicalBlock, gJrwPowerCutDevice.controller_start,
                       gJrwPowerCutDevice.hmi_start);
    jrwPowerCutPublish();
    uint64_t sequence = 0;
    afterInterruptedAppend(
        appendTestRecord(mWork.InterruptedTimestamp, JRW_POWER_CUT_PAYLOAD_MARKER, &sequence));
}

// Boundaries crossed when the store opens a new segment need lane 0's active segment full, with
// the three lanes in step.
bool fillLaneZero(void) {
    const jrw_tc_lane* lanes = store().lanes;
    if (lanes[0].active_records != lanes[1].active_records ||
        lanes[0].active_records != lanes[2].active_records) {
        jrwPowerCutFail(kStatusCorrupt, JRW_POWER_CUT_FAIL_BOUNDARY_LANE_STATE);
        return false;
    }
    if (store().records_per_segment - lanes[0].active_records > JRW_POWER_CUT_MAX_SETUP_RECORDS) {
        jrwPowerCutFail(kStatusOutOfRange, JRW_POWER_CUT_FAIL_BOUNDARY_SETUP_LIMIT);
        return false;
    }
    while (!laneZeroFull()) {
        uint64_t sequence = 0;
        const uint32_t timestamp = gSeconds2017 + static_cast<uint32_t>(store().next_sequence & 0xFFFFu);
        const jrw_status status = appendTestRecord(timestamp, JRW_POWER_CUT_RECOVERY_MARKER, &sequence);
        if (status != JRW_STATUS_OK || store().last_lane_mask != 7u) {
            jrwPowerCutFail(status, JRW_POWER_CUT_FAIL_BOUNDARY_SETUP_APPEND);
            return false;
        }
        mWork.SetupSequence = sequence;
    }
    return true;
}

void armCoreBoundary(uint32_t boundary, bool foreign_drive) {
    begin(JRW_POWER_CUT_DIAGNOSTIC_PREPARING, boundary);
    if (boundary < JRW_POWER_CUT_BOUNDARY_COMMIT_PREPARED || !jrwPowerCutPreconditions(foreign_drive)) {
        jrwPowerCutFail(kStatusInvalidArgument, JRW_POWER_CUT_FAIL_PRECONDITION);
        return;
    }
    takeBaselines(); // kept in the power-cut device's record, which is not installed
    mWork.MediaGeneration = store().media_generation;
    mWork.OriginalNextSequence = store().next_sequence;
    const bool opens_segment = boundary == JRW_POWER_CUT_BOUNDARY_RECLAIM_INVALIDATED ||
                               boundary == JRW_POWER_CUT_BOUNDARY_SEGMENT_HEADER ||
                               boundary == JRW_POWER_CUT_BOUNDARY_SEGMENT_SEAL;
    if (opens_segment && !fillLaneZero()) {
        return;
    }
    mWork.PreviousOldestSequence = store().oldest_sequence;
    mWork.InterruptedSequence = store().next_sequence;
    mWork.InterruptedTimestamp = gSeconds2017 + 1u;
    JrwTripleCircularSetBoundaryHook(&store(), jrwPowerCutBoundaryHook, nullptr);
    if (boundary == JRW_POWER_CUT_BOUNDARY_RETIREMENT_DATA ||
        boundary == JRW_POWER_CUT_BOUNDARY_RETIREMENT_COMMIT) {
        jrwLaneFaultInstall(0x1u); // lane 0's next write fails: the append retires its segment
    }
    jrwPowerCutPublish();
    uint64_t sequence = 0;
    afterInterruptedAppend(
        appendTestRecord(mWork.InterruptedTimestamp, JRW_POWER_CUT_PAYLOAD_MARKER, &sequence));
}

// The qualification's controlled recovery step watches this diagnostic; the recovery marks it
// observed itself (in a publication of the status block of its own).
void noteRecoveryToTheQualification(void) {
    S_JrwSdQualificationStatus& q = gJrwSdQualificationStatus;
    if (!gJrwSdqLeafIssued || q.CurrentLeaf != JRW_SDQ_LEAF_CONTROLLED_RECOVERY ||
        (q.WorkflowState != JRW_SDQ_WORKFLOW_WAITING && q.WorkflowState != JRW_SDQ_WORKFLOW_RUNNING)) {
        return;
    }
    jrwSdqPublishBegin();
    gJrwSdqLeafObservedActive = true;
    q.WorkflowState = JRW_SDQ_WORKFLOW_RUNNING;
    q.TerminalReason = JRW_SDQ_REASON_NONE;
    jrwSdqPublishEnd();
}

void recover(bool foreign_drive) {
    const uint64_t expected = gJrwPowerCutRecoveryExpectedSequence;
    const uint32_t boundary = jrwPowerCutCoreBoundary(gJrwPowerCutRecoveryBoundary);
    begin(JRW_POWER_CUT_DIAGNOSTIC_RECOVERY_RUNNING, boundary != 0 ? boundary : 1u);
    noteRecoveryToTheQualification();
    mWork.InterruptedSequence = expected;
    jrwPowerCutPublish();
    if (!jrwPowerCutPreconditions(foreign_drive) || expected < 2 || store().next_sequence < expected) {
        jrwPowerCutFail(kStatusInvalidArgument, JRW_POWER_CUT_FAIL_PRECONDITION);
        return;
    }
    takeBaselines();
    mWork.MediaGeneration = store().media_generation;
    mWork.PreviousOldestSequence = store().oldest_sequence;
    mWork.OriginalNextSequence = store().next_sequence;
    gSdCardState = SD_CARD_STATE_UNAVAILABLE; // the log intake appends nothing meanwhile
    mCardTaken = true;

    // The record before the cut is intact: a log record of either kind (the unit's power-on event
    // record often is the one before a host's arm).
    jrw_status status = readRecord(expected - 1u);
    mWork.PriorRecordStatus = status;
    if (status != JRW_STATUS_OK || !jrwDiagnosticLogRecordFramed(&mReadPayload)) {
        jrwPowerCutFail(status, JRW_POWER_CUT_FAIL_PRIOR_RECORD);
        return;
    }
    status = readRecord(expected);
    mWork.InterruptedRecordStatus = status;
    if (status == JRW_STATUS_END) {
        mWork.InterruptedRecordAbsent = 1;
    } else if (status != JRW_STATUS_OK) {
        jrwPowerCutFail(status, JRW_POWER_CUT_FAIL_FALSE_COMMIT);
        return;
    } else {
        mWork.InterruptedRecordType = mReadRecord.view.type;
        mWork.InterruptedRecordMarker = mReadPayload.Spares[0];
        mWork.InterruptedTimestamp = mReadPayload.JrwTimeStamp;
        if (mWork.InterruptedRecordMarker != JRW_POWER_CUT_PAYLOAD_MARKER) {
            mWork.InterruptedRecordReplaced = 1; // another record holds the sequence
        } else if (mWork.Boundary == JRW_POWER_CUT_BOUNDARY_COMMIT_FINAL) {
            mWork.InterruptedRecordDurableUnacknowledged = 1;
        } else {
            jrwPowerCutFail(kStatusCorrupt, JRW_POWER_CUT_FAIL_FALSE_COMMIT);
            return;
        }
    }
    uint64_t sequence = 0;
    status = appendTestRecord(gSeconds2017, JRW_POWER_CUT_RECOVERY_MARKER, &sequence);
    mWork.RecoveryAppendStatus = status;
    mWork.RecoverySequence = sequence;
    mWork.RecoveryLaneMask = store().last_lane_mask;
    if (status != JRW_STATUS_OK || mWork.RecoveryLaneMask != 7u) {
        jrwPowerCutFail(status, JRW_POWER_CUT_FAIL_RECOVERY_APPEND);
        return;
    }
    status = readRecord(sequence);
    mWork.RecoveryReadStatus = status;
    if (status != JRW_STATUS_OK || mReadRecord.view.sequence != sequence ||
        !jrwDiagnosticRecordFramed(&mReadPayload) ||
        mReadPayload.Spares[0] != JRW_POWER_CUT_RECOVERY_MARKER) {
        jrwPowerCutFail(status, JRW_POWER_CUT_FAIL_RECOVERY_READ);
        return;
    }
    refreshRunDeltas();
    mWork.JrwStatus = 0;
    mWork.State = JRW_POWER_CUT_DIAGNOSTIC_RECOVERY_PASSED;
    gJrwPowerCutDiagnosticCommand = 0;
    jrwPowerCutRestoreOwnership();
    jrwPowerCutPublish();
}

} // namespace

void SdCardGetJrwPowerCutDiagnosticStatus(S_JrwPowerCutDiagnosticStatus* out) {
    if (out != nullptr) {
        sdCardPublicationCopy(out, &gJrwPowerCutDiagnosticStatus, sizeof(*out),
                              &gJrwPowerCutDiagnosticStatusSequence);
    }
}

bool SdCardTryGetJrwPowerCutDiagnosticStatus(S_JrwPowerCutDiagnosticStatus* out) {
    return out != nullptr && sdCardPublicationTryCopyFew(out, &gJrwPowerCutDiagnosticStatus, sizeof(*out),
                                                         &gJrwPowerCutDiagnosticStatusSequence);
}

uint32_t jrwPowerCutBoundaryForCommand(uint32_t command) {
    if (command >= JRW_POWER_CUT_ARM_DATA_DURABLE_COMMAND &&
        command <= JRW_POWER_CUT_ARM_RETIREMENT_COMMIT_COMMAND) {
        return command - JRW_POWER_CUT_ARM_DATA_DURABLE_COMMAND + 1u;
    }
    return 0;
}

uint32_t jrwPowerCutCoreBoundary(uint32_t boundary) {
    return boundary >= 1 && boundary <= 8 ? boundary : 0;
}

bool jrwPowerCutDiagnosticActive(void) {
    const E_JrwPowerCutDiagnosticState state = gJrwPowerCutDiagnosticStatus.State;
    return state == JRW_POWER_CUT_DIAGNOSTIC_PREPARING ||
           state == JRW_POWER_CUT_DIAGNOSTIC_HOLDING_CUT_POWER ||
           state == JRW_POWER_CUT_DIAGNOSTIC_RECOVERY_RUNNING;
}

S_JrwPowerCutDiagnosticStatus* jrwPowerCutWorkingStatus(void) {
    return &mWork;
}

void jrwPowerCutPublish(void) {
    sdCardPublicationBegin(&gJrwPowerCutDiagnosticStatusSequence);
    gJrwPowerCutDiagnosticStatus = mWork;
    sdCardPublicationEnd(&gJrwPowerCutDiagnosticStatusSequence);
}

bool jrwPowerCutPreconditions(bool foreign_drive) {
    return jrwDiagnosticStoreReady() && !foreign_drive && gIsExportingData == 0 &&
           !jrwFullAddressScrubRunning() && gJrwWrapDiagnosticCommand == 0 && gJrwLaneDiagnosticCommand == 0;
}

void serviceJrwPowerCutDiagnostic(void) {
    const uint32_t command = gJrwPowerCutDiagnosticCommand;
    const uint32_t boundary = jrwPowerCutBoundaryForCommand(command);
    if (boundary == 0 && command != JRW_POWER_CUT_RECOVER_COMMAND) {
        return;
    }
    const bool foreign_drive = jrwSdqForeignUsbDriveMounted();
    if (foreign_drive && jrwSdqStepWaitsForDriveRemoval(JRW_SDQ_LEAF_CONTROLLED_RECOVERY)) {
        gJrwPowerCutDiagnosticCommand = 0; // the run's step takes its word back
        return;
    }
    if (boundary == JRW_POWER_CUT_BOUNDARY_DATA_DURABLE_BEFORE_COMMIT) {
        armDataDurable(foreign_drive);
    } else if (boundary != 0) {
        armCoreBoundary(boundary, foreign_drive);
    } else {
        recover(foreign_drive);
    }
}

bool jrwPowerCutHoldAtBoundary(void) {
    const uint32_t armed = gJrwPowerCutDiagnosticCommand;
    if (!jrwSdqPersistPowerCheckpointAtBoundary()) {
        if (gJrwSdqAbortRequested) {
            mWork.State = JRW_POWER_CUT_DIAGNOSTIC_CANCELLED;
        } else {
            mWork.JrwStatus = kStatusIoError;
            if (mWork.FirstFailureStep == 0) {
                mWork.FirstFailureStep = JRW_POWER_CUT_FAIL_CHECKPOINT_PERSISTENCE;
            }
            mWork.State = JRW_POWER_CUT_DIAGNOSTIC_FAILED;
        }
        gJrwPowerCutDiagnosticCommand = 0;
        jrwPowerCutPublish();
        return mWork.State == JRW_POWER_CUT_DIAGNOSTIC_CANCELLED;
    }
    // Hold for the cut: the expected way out is the loss of power.
    mWork.State = JRW_POWER_CUT_DIAGNOSTIC_HOLDING_CUT_POWER;
    while (gJrwPowerCutDiagnosticCommand == armed) {
        refreshRunDeltas();
        jrwPowerCutPublish();
        (void)tx_thread_sleep(1);
    }
    if (gJrwPowerCutDiagnosticCommand == JRW_POWER_CUT_CANCEL_COMMAND) {
        mWork.State = JRW_POWER_CUT_DIAGNOSTIC_CANCELLED;
        gJrwPowerCutDiagnosticCommand = 0;
        jrwPowerCutPublish();
    }
    return true;
}

void jrwPowerCutBoundaryHook(void* context, jrw_tc_boundary boundary, uint32_t lane, uint32_t segment,
                             uint64_t block, uint64_t sequence) {
    (void)context;
    const uint32_t armed = mWork.Boundary;
    if (jrwPowerCutCoreBoundary(armed) == 0 || boundary != armed ||
        jrwPowerCutBoundaryForCommand(gJrwPowerCutDiagnosticCommand) != armed) {
        return;
    }
    mWork.TargetLogicalBlock = block;
    mWork.TargetPhysicalSector = gJrwQualification.adapter.first_sector + static_cast<uint32_t>(block);
    mWork.TargetLane = lane;
    mWork.TargetSegment = segment;
    if (sequence != 0) {
        mWork.InterruptedSequence = sequence;
    }
    mWork.WritesObserved += 1u;
    mWork.FlushesObserved += 1u;
    (void)jrwPowerCutHoldAtBoundary(); // the hook cannot fail the append
}

void jrwPowerCutFail(uint32_t status, uint32_t step) {
    mWork.JrwStatus = status;
    if (mWork.FirstFailureStep == 0) {
        mWork.FirstFailureStep = step;
    }
    mWork.State = JRW_POWER_CUT_DIAGNOSTIC_FAILED;
    gJrwPowerCutDiagnosticCommand = 0;
    // Whatever the diagnostic put under or around the store comes off again (a fault device or the
    // hook left behind would go on failing or holding the writes of normal logging), and a card it
    // took from the log intake is given back; a card it found unavailable stays so.
    if (jrwPowerCutInstalled() || jrwLaneFaultInstalled() ||
        store().boundary_hook == jrwPowerCutBoundaryHook || mCardTaken) {
        jrwPowerCutRestoreOwnership();
    }
    jrwPowerCutPublish();
}

void jrwPowerCutRestoreOwnership(void) {
    JrwTripleCircularSetBoundaryHook(&store(), nullptr, nullptr);
    if (jrwLaneFaultInstalled()) {
        jrwLaneFaultRemove();
    }
    if (jrwPowerCutInstalled()) {
        jrwPowerCutRemove();
    }
    if (store().is_open) {
        gSdCardState = SD_CARD_STATE_RAW_JRW;
        copyJrwQualificationStatus(JRW_MEDIA_STATE_JRW_READY, JRW_STATUS_OK);
    }
}
