// The wrap and reclaim diagnostic, within one job step of the SD Card Thread: format the
// qualification layout, append 64 records (four times what a lane keeps), reopen from the card,
// read back the 16 retained ones and stage a customer export over them.
#include "qualification/JrwWrapDiagnostic.h"

#include <string.h>

#include "core/AppVariables.h"
#include "qualification/JrwDiagnosticSupport.h"
#include "qualification/JrwLaneDiagnostic.h"
#include "qualification/JrwSdqInternal.h"
#include "sdcard/SdCardChartCache.h"
#include "sdcard/SdCardDetection.h"
#include "sdcard/SdCardExport.h"
#include "sdcard/SdCardPublication.h"
#include "tx_api.h"
#include "usb/UsbService.h"

volatile uint32_t gJrwWrapDiagnosticCommand;
S_JrwWrapDiagnosticStatus gJrwWrapDiagnosticStatus;
volatile uint32_t gJrwWrapDiagnosticStatusSequence;

namespace {

constexpr uint32_t kProgressStarted = 1;
constexpr uint32_t kProgressFormatted = 50;
constexpr uint32_t kProgressAppendSpan = 650;
constexpr uint32_t kProgressChecked = 950;
constexpr uint32_t kProgressDone = 1000;
constexpr uint32_t kProgressFailed = 900;
constexpr uint32_t kProgressCancelled = 902;
constexpr uint32_t kRetainedRecords =
    JRW_TC_QUALIFICATION_SEGMENTS_PER_LANE * JRW_TC_QUALIFICATION_RECORDS_PER_SEGMENT;
// Record n is stamped T - 3780 + 60 n: the 64 records end at the diagnostic's start.
constexpr uint32_t kFirstRecordAge =
    (JRW_WRAP_DIAGNOSTIC_TOTAL_RECORDS - 1u) * JRW_WRAP_DIAGNOSTIC_RECORD_SPACING_SECONDS;

S_JrwWrapDiagnosticStatus mWork;
// Records, reads and the walk, static: the SD Card Thread's stack is small.
S_LogRecord mRecord;
S_LogRecord mPayload;
jrw_tc_record mRead;
jrw_tc_iterator mIterator;
uint32_t mExportComplete;

uint32_t now(void) {
    return static_cast<uint32_t>(tx_time_get());
}

jrw_tc_store& store(void) {
    return gJrwQualification.store;
}

void publish(void) {
    sdCardPublicationBegin(&gJrwWrapDiagnosticStatusSequence);
    gJrwWrapDiagnosticStatus = mWork;
    sdCardPublicationEnd(&gJrwWrapDiagnosticStatusSequence);
}

// The diagnostic's progress, and the progress word of the screen (percent while it runs; the
// end values as they are).
void setProgress(uint32_t permille, uint32_t word) {
    mWork.ProgressPermille = permille;
    gGenericProgressPercent = word;
}

bool preconditions(bool foreign_drive) {
    return jrwDiagnosticStoreReady() && !foreign_drive && gIsExportingData == 0;
}

// The chart cache's retained bounds belonged to the log the format erased.
void forgetRetainedBounds(void) {
    sdCardPublicationBegin(&gJrwChartCacheStatusSequence);
    gJrwChartCacheStatus.RetainedBoundsValid = 0;
    gJrwChartCacheStatus.RetainedOldestTimestamp = 0;
    gJrwChartCacheStatus.RetainedOldestSequence = 0;
    sdCardPublicationEnd(&gJrwChartCacheStatusSequence);
}

void cardBackInService(void) {
    gSdCardState = SD_CARD_STATE_RAW_JRW;
    copyJrwQualificationStatus(JRW_MEDIA_STATE_JRW_READY, JRW_STATUS_OK);
}

void endCancelled(void) {
    mWork.State = JRW_WRAP_DIAGNOSTIC_CANCELLED;
    mWork.JrwStatus = 0;
    setProgress(kProgressCancelled, kProgressCancelled);
    gJrwWrapDiagnosticCommand = 0;
    publish();
    jrwSdqReleaseQualificationMedia();
}

// Appends the 64 records; false when it failed (the failure recorded). `cancelled` when the
// cancel command stopped it.
bool appendRecords(uint32_t start_time, bool* cancelled) {
    *cancelled = false;
    for (uint32_t n = 0; n < JRW_WRAP_DIAGNOSTIC_TOTAL_RECORDS; ++n) {
        if (gJrwWrapDiagnosticCommand == JRW_WRAP_DIAGNOSTIC_CANCEL_COMMAND) {
            *cancelled = true;
            return true;
        }
        const uint32_t time = start_time - kFirstRecordAge + JRW_WRAP_DIAGNOSTIC_RECORD_SPACING_SECONDS * n;
        jrwDiagnosticTestRecord(&mRecord, time, n);
        uint64_t sequence = 0;
        jrw_tc_health health = JRW_TC_HEALTH_LOST;
        const uint32_t t = now();
        const jrw_status status =
            JrwTripleCircularAppend(&store(), time, STRT, reinterpret_cast<const uint8_t*>(&mRecord),
                                    sizeof(mRecord), &sequence, &health);
        jrwLaneDiagnosticMax(&mWork.MaxAppendTicks, now() - t);
        if (status != JRW_STATUS_OK || health != JRW_TC_HEALTH_HEALTHY || store().last_lane_mask != 7u) {
            jrwWrapDiagnosticFail(status, JRW_WRAP_FAIL_APPEND);
            return false;
        }
        if (n == 0) {
            mWork.FirstAppendedSequence = sequence;
            mWork.FirstTimestamp = time;
        }
        mWork.LastAppendedSequence = sequence;
        mWork.LastTimestamp = time;
        mWork.RecordsAppended += 1u;
        gJrwQualification.result.acknowledged_records += 1;
        const uint32_t progress = kProgressFormatted + kProgressAppendSpan * mWork.RecordsAppended /
                                                           JRW_WRAP_DIAGNOSTIC_TOTAL_RECORDS;
        setProgress(progress, progress / 10u);
        publish();
        tx_thread_relinquish();
    }
    return true;
}

bool recordAsAppended(void) {
    return mRead.view.type == STRT && mRead.view.payload_length == sizeof(S_LogRecord) &&
           jrwDiagnosticRecordFramed(&mPayload) && mRead.view.timestamp < (1ull << 32) &&
           mRead.view.timestamp == mPayload.JrwTimeStamp;
}

// Walks the reopened store; the walk's status.
jrw_status readBack(void) {
    const uint32_t start = now();
    uint64_t expected = store().oldest_sequence;
    JrwTripleCircularIteratorBegin(&store(), &mIterator);
    jrw_status status;
    while ((status = JrwTripleCircularIteratorNext(&mIterator, &mRead, reinterpret_cast<uint8_t*>(&mPayload),
                                                   sizeof(mPayload))) == JRW_STATUS_OK) {
        const uint64_t sequence = mRead.view.sequence;
        if (mWork.RecordsRead == 0) {
            mWork.FirstReadSequence = sequence;
            mWork.FirstTimestamp = static_cast<uint32_t>(mRead.view.timestamp);
        }
        if (sequence > expected) {
            mWork.Gaps += static_cast<uint32_t>(sequence - expected);
        }
        expected = sequence + 1u;
        mWork.LastReadSequence = sequence;
        mWork.RecordsRead += 1u;
        if (mRead.health == JRW_TC_HEALTH_HEALTHY) {
            mWork.HealthyRecords += 1u;
        } else {
            mWork.DegradedRecords += 1u;
        }
        if (!recordAsAppended()) {
            status = JRW_STATUS_CORRUPT;
            break;
        }
        tx_thread_relinquish();
    }
    if (mIterator.end_sequence > expected) {
        mWork.Gaps += static_cast<uint32_t>(mIterator.end_sequence - expected);
    }
    mWork.ReadbackTicks = now() - start;
    return status;
}

// The export's figures, then the export released: the staged records are never handed to the
// USB Thread, and an export left staged would refuse every later one.
void takeExportResults(const S_JrwExportStatus& e) {
    mWork.ExportState = e.State;
    mWork.ExportRecordsScanned = e.RecordsScanned;
    mWork.ExportRecordsSelected = e.RecordsSelected;
    mWork.ExportHealthyRecords = e.HealthyRecords;
    mWork.ExportDegradedRecords = e.DegradedRecords;
    mWork.ExportSnapshotGaps = e.SnapshotGaps;
    mWork.ExportRequestedGaps = e.RequestedRangeGaps;
    mWork.ExportFirstSequence = e.ActualFirstSequence;
    mWork.ExportLastSequence = e.ActualLastSequence;
    mExportComplete = e.Complete;
    gIsNewSaveLogRecordsFromSdToUsb = 0;
    cancelJrwCustomerExport();
}

bool exportAsRead(void) {
    return mWork.ExportState == JRW_EXPORT_STAGED && mExportComplete == 1 &&
           mWork.ExportRecordsScanned == mWork.RecordsRead &&
           mWork.ExportRecordsSelected == mWork.RecordsRead &&
           mWork.ExportHealthyRecords == mWork.RecordsRead && mWork.ExportDegradedRecords == 0 &&
           mWork.ExportSnapshotGaps == 0 && mWork.ExportRequestedGaps == 0 &&
           mWork.ExportFirstSequence == mWork.OldestRetainedSequence &&
           mWork.ExportLastSequence + 1u == mWork.NextSequence;
}

} // namespace

void SdCardGetJrwWrapDiagnosticStatus(S_JrwWrapDiagnosticStatus* out) {
    if (out != nullptr) {
        sdCardPublicationCopy(out, &gJrwWrapDiagnosticStatus, sizeof(*out),
                              &gJrwWrapDiagnosticStatusSequence);
    }
}

void jrwWrapDiagnosticFail(uint32_t status, uint32_t step) {
    mWork.JrwStatus = status;
    if (mWork.FirstFailureStep == 0) {
        mWork.FirstFailureStep = step;
    }
    mWork.State = JRW_WRAP_DIAGNOSTIC_FAILED;
    setProgress(kProgressFailed, kProgressFailed);
    gJrwWrapDiagnosticCommand = 0;
    // A refused start never touched the card: card and media stay as they were. Any later failure
    // leaves a card whose log the format erased, re-detected by the SD Card Thread.
    if (step != JRW_WRAP_FAIL_PRECONDITION) {
        const bool io = status == JRW_STATUS_IO_ERROR;
        gSdCardState = io ? SD_CARD_STATE_IO_ERROR : SD_CARD_STATE_UNAVAILABLE;
        copyJrwQualificationStatus(io ? JRW_MEDIA_STATE_IO_ERROR : JRW_MEDIA_STATE_CORRUPT_OR_UNKNOWN,
                                   static_cast<jrw_status>(status));
    }
    publish();
}

void serviceJrwWrapDiagnostic(void) {
    if (gJrwWrapDiagnosticCommand != JRW_WRAP_DIAGNOSTIC_RUN_COMMAND) {
        return;
    }
    const bool foreign_drive = jrwSdqForeignUsbDriveMounted();
    if (foreign_drive && jrwSdqStepWaitsForDriveRemoval(JRW_SDQ_LEAF_WRAP_RECLAIM)) {
        gJrwWrapDiagnosticCommand = 0; // the run's step takes its word back
        return;
    }
    memset(&mWork, 0, sizeof(mWork));
    mWork.State = JRW_WRAP_DIAGNOSTIC_RUNNING;
    mWork.RecordsPlanned = JRW_WRAP_DIAGNOSTIC_TOTAL_RECORDS;
    setProgress(kProgressStarted, 1);
    publish();
    if (!preconditions(foreign_drive)) {
        jrwWrapDiagnosticFail(JRW_STATUS_INVALID_ARGUMENT, JRW_WRAP_FAIL_PRECONDITION);
        return;
    }
    const uint32_t start = now();
    const uint32_t controller_start = jrwControllerRunCount();
    const uint32_t hmi_start = jrwHmiRunCount();
    const uint32_t start_time = gSeconds2017;
    gSdCardState = SD_CARD_STATE_UNAVAILABLE; // the log intake stores nothing during the test

    jrw_status status = JrwLogQualificationFormatWrapDiagnostic(&gJrwQualification);
    if (status != JRW_STATUS_OK) {
        jrwWrapDiagnosticFail(status, JRW_WRAP_FAIL_FORMAT);
        return;
    }
    forgetRetainedBounds();
    gJrwQualification.result.acknowledged_records = 0;
    mWork.MediaGeneration = store().media_generation;
    setProgress(kProgressFormatted, kProgressFormatted / 10u);
    publish();

    bool cancelled = false;
    if (!appendRecords(start_time, &cancelled)) {
        return;
    }
    uint32_t t = now();
    status = JrwLogQualificationOpen(&gJrwQualification);
    mWork.ReopenTicks = now() - t;
    if (status != JRW_STATUS_OK) {
        jrwWrapDiagnosticFail(status, JRW_WRAP_FAIL_REOPEN);
        return;
    }
    cardBackInService();
    if (cancelled) {
        endCancelled();
        return;
    }

    mWork.OldestRetainedSequence = store().oldest_sequence;
    mWork.NextSequence = store().next_sequence;
    for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
        const jrw_tc_lane& l = store().lanes[lane];
        mWork.SegmentGeneration[lane] = l.active_generation;
        if (l.segment_count != JRW_TC_QUALIFICATION_SEGMENTS_PER_LANE ||
            l.active_generation < JRW_WRAP_DIAGNOSTIC_MIN_GENERATION) {
            jrwWrapDiagnosticFail(JRW_STATUS_CORRUPT, JRW_WRAP_FAIL_GEOMETRY);
            return;
        }
    }
    status = readBack();
    if (status != JRW_STATUS_END || mWork.RecordsRead != kRetainedRecords ||
        mWork.HealthyRecords != kRetainedRecords || mWork.Gaps != 0 ||
        mWork.FirstReadSequence != mWork.OldestRetainedSequence ||
        mWork.LastReadSequence + 1u != mWork.NextSequence) {
        jrwWrapDiagnosticFail(status != JRW_STATUS_END ? static_cast<uint32_t>(status)
                                                       : static_cast<uint32_t>(JRW_STATUS_CORRUPT),
                              JRW_WRAP_FAIL_READBACK);
        return;
    }

    publish();

    // The export over the retained records, driven here to its staging.
    gStartTimeJrwSeconds = mWork.FirstTimestamp;
    gEndTimeJrwSeconds = mWork.LastTimestamp;
    beginJrwCustomerExportOfRange(mWork.FirstTimestamp, mWork.LastTimestamp);
    while (gJrwExportStatus.State == JRW_EXPORT_SCANNING) {
        if (gJrwWrapDiagnosticCommand == JRW_WRAP_DIAGNOSTIC_CANCEL_COMMAND) {
            gIsNewSaveLogRecordsFromSdToUsb = 0;
            cancelJrwCustomerExport(); // ends the scan: the loop must not stage it for the USB Thread
            endCancelled();
            return;
        }
        serviceJrwCustomerExport();
        tx_thread_relinquish();
    }
    takeExportResults(gJrwExportStatus);
    if (!exportAsRead()) {
        jrwWrapDiagnosticFail(JRW_STATUS_CORRUPT, JRW_WRAP_FAIL_EXPORT);
        return;
    }

    setProgress(kProgressChecked, kProgressChecked / 10u);
    // The Control Thread runs once a second: the appends, reads and export may all fit between two
    // of its runs, so it is given up to 2 s to show that it was not blocked.
    mWork.ControllerRunDelta = jrwControllerRunCount() - controller_start;
    for (uint32_t waited = 0; mWork.ControllerRunDelta == 0 && waited < JRW_LANE_DIAG_CONTROL_WAIT_TICKS;
         ++waited) {
        (void)tx_thread_sleep(1);
        mWork.ControllerRunDelta = jrwControllerRunCount() - controller_start;
    }
    mWork.HmiRunDelta = jrwHmiRunCount() - hmi_start;
    if (mWork.ControllerRunDelta == 0) {
        jrwWrapDiagnosticFail(JRW_STATUS_CORRUPT, JRW_WRAP_FAIL_CONTROL_PROGRESS);
        return;
    }
    jrwSdCardStackUsage(&mWork.SdStackUsedBytes, &mWork.SdStackFreeBytes);
    if (mWork.SdStackFreeBytes < JRW_LANE_DIAG_MIN_STACK_FREE_BYTES) {
        jrwWrapDiagnosticFail(JRW_STATUS_OUT_OF_RANGE, JRW_WRAP_FAIL_STACK_MARGIN);
        return;
    }
    mWork.TotalTicks = now() - start;
    mWork.JrwStatus = 0;
    mWork.State = JRW_WRAP_DIAGNOSTIC_PASSED;
    setProgress(kProgressDone, kProgressDone);
    gJrwWrapDiagnosticCommand = 0;
    publish();
    jrwSdqReleaseQualificationMedia();
}
