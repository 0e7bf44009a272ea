// The SD Card Thread's side of an export: the begin (range plan, retained start, iterator over the
// proof span), the scan in slices of 16 records with the gap and acceptance tests and the staging
// into SDRAM, and the endings.
#include <string.h>

#include "bsp_api.h"
#include "core/AppVariables.h"
#include "qualification/JrwWrapDiagnostic.h"
#include "sdcard/SdCardChartCache.h"
#include "sdcard/SdCardExport.h"
#include "sdcard/SdCardPublication.h"
#include "sdcard/SdCardStoredRecord.h"
#include "store/JrwLogStoreQualification.h"
#include "tx_api.h"
#include "usb/UsbExportWriter.h"

namespace {

// Progress while scanning: 1 at the begin, at most 89; 90 once staged.
constexpr uint32_t kProgressBegun = 1;
// Scan progress runs from kProgressBegun (1) up to 1 + 88 = 89; a scan halfway through its span
// reports 1 + 88 * 1/2 = 45.
constexpr uint32_t kProgressScanSpan = 88;
constexpr uint32_t kProgressScanMax = 89;
constexpr uint32_t kProgressStaged = 90;
// Progress values left on failure: 901 when the reported store status is kStatusIo, 900 for every
// other failure (see failJrwCustomerExport).
constexpr uint32_t kProgressFailed = 900;
constexpr uint32_t kProgressMediaFailed = 901;

// Store statuses reported with some failures.
constexpr uint32_t kStatusNotReady = 1;
// Used for refusals that involve no store error: an inverted range, a range older than the
// retained data, and a full staging area.
constexpr uint32_t kStatusRefused = 2;
constexpr uint32_t kStatusGap = JRW_STATUS_CORRUPT;
constexpr uint32_t kStatusIo = JRW_STATUS_IO_ERROR;

// The status as the SD Card Thread builds it while it owns the block (requested and scanning);
// published whole after every change.
S_JrwExportStatus mWork;
// The export to begin: the request's copy of the block (static: the thread's stack is small).
S_JrwExportStatus mRequest;

// Scan state.
jrw_tc_range_plan gJrwExportRangePlan;
// Iterator, record and payload are refilled by each JrwTripleCircularIteratorNext. The expected
// sequence, previous timestamp and has-previous flag carry over between slices, so a gap that
// falls between two slices is still seen.
jrw_tc_iterator gJrwExportIterator;
jrw_tc_record gJrwExportRecord;
S_LogRecord gJrwExportPayload;
uint64_t gJrwExportExpectedSequence;
uint64_t gJrwExportPreviousTimestamp;
bool gJrwExportHasPrevious;
// Read counters taken at the begin; takeEndFigures passes them to sdCardSetReadFigures so the
// figures cover only this export.
S_SdCardReadCounts mBaselines;

// The whole staging capacity by default; only jrwExportSetStagingLimit lowers it.
uint32_t mStagingLimit = MAX_EXPORT_LOG_RECORDS;

uint32_t now(void) {
    return static_cast<uint32_t>(tx_time_get());
}

// The whole of mWork is copied inside one publication, so a reader that copies the block never
// gets a mix of two states.
void publish(void) {
    sdCardPublicationBegin(&gJrwExportStatusSequence);
    gJrwExportStatus = mWork;
    sdCardPublicationEnd(&gJrwExportStatusSequence);
}

// End of the export on the SD Card Thread: times and read figures.
void takeEndFigures(void) {
    // Unsigned subtraction gives the right elapsed ticks even when the 32-bit tick count wraps
    // between begin and end.
    mWork.EndTick = now();
    mWork.ElapsedTicks = mWork.EndTick - mWork.StartTick;
    sdCardSetReadFigures(&mWork, mBaselines);
}

// A gap that can hide a record of the range ends the export: as a media error when the store has
// met a storage error, else as a gap in the retained data.
void failOnGap(uint64_t gap) {
    // Sums are made in 64 bits and saturated again, so a counter stops at 0xFFFFFFFF instead of
    // wrapping. SnapshotGaps takes the scan's gap only when the plan counted no snapshot gaps.
    const uint32_t count = jrwExportGapCount(gap);
    mWork.RequestedRangeGaps = jrwExportGapCount(uint64_t{mWork.RequestedRangeGaps} + count);
    if (gJrwExportRangePlan.snapshot_gaps == 0) {
        mWork.SnapshotGaps = jrwExportGapCount(uint64_t{mWork.SnapshotGaps} + count);
    }
    if (gJrwQualification.store.has_storage_error) {
        failJrwCustomerExport(JRW_EXPORT_REASON_JRW_MEDIA_IO, kStatusIo, gJrwExportExpectedSequence);
    } else {
        failJrwCustomerExport(JRW_EXPORT_REASON_RETAINED_DATA_GAP, kStatusGap, gJrwExportExpectedSequence);
    }
}

// Both ends are inclusive.
bool inRequestedRange(uint64_t timestamp) {
    return timestamp >= mWork.RequestedStartTimestamp && timestamp <= mWork.RequestedEndTimestamp;
}

// The end of the iteration: the records after the last one read are missing when the span did not
// end there. A span of which nothing at all could be read hides the whole range: the plan found
// records in it.
void endOfIteration(void) {
    const uint64_t end = gJrwExportIterator.end_sequence;
    // Example: the span ends at 120 and the next expected sequence is 118, so 118 and 119 were
    // never read. This fails when nothing was read although the plan counted proof records, or
    // when the last record read is no later than the requested end.
    if (gJrwExportExpectedSequence < end) {
        const bool nothing_read = !gJrwExportHasPrevious && gJrwExportRangePlan.proof_records != 0;
        if (nothing_read || jrwExportGapMayAffectRequestedRange(gJrwExportHasPrevious,
                                                                gJrwExportPreviousTimestamp, false, 0)) {
            failOnGap(end - gJrwExportExpectedSequence);
            return;
        }
    }
    // No unread tail, or one that cannot hide a record of the range: the records staged so far are
    // the export.
    stageJrwCustomerExport();
}

// One record of a slice; false when it ended the export.
bool scanRecord(void) {
    const jrw_record_view& view = gJrwExportRecord.view;
    // Records of other types still advance the sequence and gap checks but never set retained
    // bounds and are never staged.
    const bool log_type = jrwIsLogRecordType(view.type);
    mWork.RecordsScanned += 1;
    if (log_type) {
        // The first log record sets the oldest bounds and every log record moves the newest ones.
        // Timestamps are cut to 32 bits.
        if (mWork.RetainedBoundsValid == 0) {
            mWork.RetainedBoundsValid = 1;
            mWork.RetainedOldestTimestamp = static_cast<uint32_t>(view.timestamp);
            mWork.RetainedOldestSequence = view.sequence;
        }
        mWork.RetainedNewestTimestamp = static_cast<uint32_t>(view.timestamp);
        mWork.RetainedNewestSequence = view.sequence;
        mWork.RetainedRecords += 1;
    }
    // A sequence beyond the expected one means skipped records. Example: previous 100, current
    // 200, range [150, 160] overlaps [100, 200], so the export fails. Range [300, 400] does not
    // overlap, so the gap is tolerated.
    if (view.sequence > gJrwExportExpectedSequence &&
        jrwExportGapMayAffectRequestedRange(gJrwExportHasPrevious, gJrwExportPreviousTimestamp, true,
                                            view.timestamp)) {
        failOnGap(view.sequence - gJrwExportExpectedSequence);
        return false;
    }
    // Updated for every record, in range or not, so the next gap is measured from here.
    gJrwExportExpectedSequence = view.sequence + 1u;
    gJrwExportPreviousTimestamp = view.timestamp;
    gJrwExportHasPrevious = true;
    if (!log_type || !inRequestedRange(view.timestamp)) {
        return true;
    }
    // Only log records inside the range are checked and staged; validation time is summed over the
    // export.
    const uint32_t validation_start = now();
    S_LogRecord record;
    const E_JrwStoredRecordCheck check = jrwCheckStoredLogRecord(
        &gJrwExportRecord, reinterpret_cast<const uint8_t*>(&gJrwExportPayload), &record);
    mWork.ValidationTicks += now() - validation_start;
    // Any check result other than accepted ends the export as a gap at this record's sequence.
    if (check != JRW_STORED_RECORD_ACCEPTED) {
        failJrwCustomerExport(JRW_EXPORT_REASON_RETAINED_DATA_GAP, kStatusGap, view.sequence);
        return false;
    }
    // Checked before the write, so gNumLogRecordsInSdram never exceeds mStagingLimit, which is at
    // most MAX_EXPORT_LOG_RECORDS and below the array size.
    if (gNumLogRecordsInSdram >= mStagingLimit) {
        failJrwCustomerExport(JRW_EXPORT_REASON_EXPORT_CAPACITY, kStatusRefused, view.sequence);
        return false;
    }
    const uint32_t staging_start = now();
    gExportDataSdram[gNumLogRecordsInSdram] = record;
    gNumLogRecordsInSdram = gNumLogRecordsInSdram + 1u;
    mWork.StagingTicks += now() - staging_start;
    // The first selected record sets the actual first bounds; every selected record moves the last
    // ones.
    if (mWork.RecordsSelected == 0) {
        mWork.ActualFirstTimestamp = record.JrwTimeStamp;
        mWork.ActualFirstSequence = view.sequence;
    }
    mWork.ActualLastTimestamp = record.JrwTimeStamp;
    mWork.ActualLastSequence = view.sequence;
    mWork.RecordsSelected += 1;
    if (gJrwExportRecord.health == JRW_TC_HEALTH_HEALTHY) {
        mWork.HealthyRecords += 1;
    } else {
        mWork.DegradedRecords += 1;
    }
    return true;
}

void updateProgress(void) {
    const uint64_t first = mWork.ProofFirstSequence;
    const uint64_t end = gJrwExportIterator.end_sequence;
    // An empty span leaves the progress as it is and also avoids dividing by zero.
    if (end <= first) {
        return;
    }
    // Multiplied before the division, in 64 bits. Example: first 1000, end 1200, iterator at 1100
    // gives 1 + 88 * 100 / 200 = 45, capped at 89.
    const uint64_t progress =
        kProgressBegun + kProgressScanSpan * (gJrwExportIterator.sequence - first) / (end - first);
    gGenericProgressPercent =
        progress < kProgressScanMax ? static_cast<uint32_t>(progress) : kProgressScanMax;
}

// Everything the begin checks after the status was set up; an ending on failure.
void planAndStartScan(void) {
    // Checked in order: a usable store, a valid range, then the plan. Each failure ends the export
    // at once.
    if (!sdCardJrwStoreUsable()) {
        failJrwCustomerExport(JRW_EXPORT_REASON_JRW_MEDIA_IO, kStatusNotReady, 0);
        return;
    }
    // A range whose start equals its end is accepted.
    if (mWork.RequestedStartTimestamp > mWork.RequestedEndTimestamp) {
        failJrwCustomerExport(JRW_EXPORT_REASON_INVALID_REQUEST, kStatusRefused, 0);
        return;
    }
    jrw_tc_store* store = &gJrwQualification.store;
    jrw_tc_range_plan& plan = gJrwExportRangePlan;
    const uint32_t lookup_start = now();
    // The plan's counters go into the status before its result is tested, so a failed plan still
    // reports them.
    const jrw_status planned =
        JrwTripleCircularPlanRange(store, mWork.RequestedStartTimestamp, mWork.RequestedEndTimestamp, &plan);
    mWork.RangeLookupTicks = now() - lookup_start;
    mWork.RangeIndexEntries = plan.index_entries_examined;
    mWork.CandidateSegments = plan.candidate_segments;
    mWork.ProofRecords = plan.proof_records;
    mWork.ProofFirstSequence = plan.proof_first_sequence;
    mWork.ProofEndSequence = plan.proof_end_sequence;
    if (planned != JRW_STATUS_OK) {
        // An I/O error from the plan is a media failure; any other error is a gap at the plan's
        // first gap sequence.
        failJrwCustomerExport(planned == JRW_STATUS_IO_ERROR ? JRW_EXPORT_REASON_JRW_MEDIA_IO
                                                             : JRW_EXPORT_REASON_RETAINED_DATA_GAP,
                              planned, plan.first_gap_sequence);
        return;
    }
    mWork.SnapshotGaps = plan.snapshot_gaps;
    mWork.RequestedRangeGaps = plan.requested_range_gaps;
    // A gap the plan already found inside the requested range ends the export before any record is
    // read.
    if (plan.requested_range_gaps != 0) {
        failJrwCustomerExport(JRW_EXPORT_REASON_RETAINED_DATA_GAP, kStatusGap, plan.first_gap_sequence);
        return;
    }
    const S_JrwChartCacheStatus& chart = gJrwChartCacheStatus; // written by this thread
    // The chart cache's bounds are trusted only when its oldest sequence lies in the visible
    // snapshot. A requested start earlier than the oldest retained timestamp is refused as not
    // retained.
    if (chart.RetainedBoundsValid != 0 && chart.RetainedOldestSequence >= plan.visible_first_sequence) {
        mWork.RetainedBoundsValid = 1;
        mWork.RetainedOldestTimestamp = chart.RetainedOldestTimestamp;
        mWork.RetainedOldestSequence = chart.RetainedOldestSequence;
        if (chart.RetainedOldestTimestamp > mWork.RequestedStartTimestamp) {
            failJrwCustomerExport(JRW_EXPORT_REASON_RANGE_NOT_RETAINED, kStatusRefused,
                                  chart.RetainedOldestSequence);
            return;
        }
    }
    // When the plan holds no proof records, the iterator gets the empty span [snapshot end,
    // snapshot end) and the export is staged at once with no records.
    const bool any = plan.proof_records != 0;
    const uint64_t first = any ? plan.proof_first_sequence : plan.snapshot_end_sequence;
    const uint64_t end = any ? plan.proof_end_sequence : plan.snapshot_end_sequence;
    const jrw_status begun = JrwTripleCircularIteratorBeginRange(store, &gJrwExportIterator, first, end);
    if (begun != JRW_STATUS_OK) {
        failJrwCustomerExport(JRW_EXPORT_REASON_RETAINED_DATA_GAP, begun, plan.proof_first_sequence);
        return;
    }
    // serviceJrwCustomerExport compares this generation before each slice and fails the export if
    // it changed.
    mWork.SnapshotMediaGeneration = store->media_generation;
    mWork.SnapshotFirstSequence = plan.visible_first_sequence;
    mWork.SnapshotEndSequence = plan.snapshot_end_sequence;
    // Gap tracking starts at the iterator's first sequence with no previous record.
    gJrwExportExpectedSequence = gJrwExportIterator.sequence;
    gJrwExportPreviousTimestamp = 0;
    gJrwExportHasPrevious = false;
    if (!any) {
        stageJrwCustomerExport();
        return;
    }
    // Publishes the scan setup here; staging and failures publish on their own.
    publish();
}

} // namespace

bool jrwExportScanning(void) {
    return gJrwExportStatus.State == JRW_EXPORT_SCANNING;
}

void jrwExportSetStagingLimit(uint32_t records) {
    mStagingLimit = records < MAX_EXPORT_LOG_RECORDS ? records : MAX_EXPORT_LOG_RECORDS;
}

uint32_t jrwExportGapCount(uint64_t gap) {
    return gap > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(gap);
}

bool jrwExportGapMayAffectRequestedRange(bool has_previous, uint64_t previous_timestamp, bool has_current,
                                         uint64_t current_timestamp) {
    const uint64_t start = mWork.RequestedStartTimestamp;
    const uint64_t end = mWork.RequestedEndTimestamp;
    // Four cases follow: neither record known; only the current one, where the gap hides range
    // records when current is at or after the start; only the previous one, where it does when
    // previous is at or before the end; and both.
    if (!has_previous && !has_current) {
        return false;
    }
    if (!has_previous) {
        return current_timestamp >= start;
    }
    if (!has_current) {
        return previous_timestamp <= end;
    }
    // Low and high are ordered first, so timestamps that go backwards between records are handled
    // the same way.
    const uint64_t low = previous_timestamp < current_timestamp ? previous_timestamp : current_timestamp;
    const uint64_t high = previous_timestamp < current_timestamp ? current_timestamp : previous_timestamp;
    return end >= low && high >= start;
}

namespace {

// The begin of the export `mRequest` holds.
void beginRequest(void) {
    // Clearing the request word first stops dropJrwCustomerExportRequest from beginning the same
    // request again.
    gIsNewUsbExportLogProcess = 0;
    gIsNewSaveLogRecordsFromSdToUsb = 0;
    gNumLogRecordsInSdram = 0;
    // Zeroed, so every counter and FirstFailureSequence start from 0.
    memset(&mWork, 0, sizeof(mWork));
    mWork.RequestId = mRequest.RequestId;
    mWork.State = JRW_EXPORT_SCANNING;
    mWork.StartTick = now();
    mBaselines = sdCardReadCountsNow();
    mWork.RequestedStartTimestamp = mRequest.RequestedStartTimestamp;
    mWork.RequestedEndTimestamp = mRequest.RequestedEndTimestamp;
    mWork.EnteredStartTimestamp = mRequest.EnteredStartTimestamp;
    // The USB Thread's job: the drive session of the request, the file name and the range.
    mWork.UsbSessionGeneration = mRequest.UsbSessionGeneration;
    mWork.StartUtcSeconds = mRequest.StartUtcSeconds;
    mWork.EndUtcSeconds = mRequest.EndUtcSeconds;
    memcpy(mWork.FileName, mRequest.FileName, sizeof(mWork.FileName));
    // Failure clears this flag; staging leaves it set for the USB Thread.
    gIsExportingData = 1;
    gGenericProgressPercent = kProgressBegun;
    // Published as scanning with its request id before any check, so a waiting screen can see its
    // request taken even when it fails at once.
    publish();
    if (gJrwExportCancelRequested) {
        cancelJrwCustomerExport();
        return;
    }
    planAndStartScan();
}

} // namespace

void beginJrwCustomerExport(void) {
    SdCardGetJrwExportStatus(&mRequest);
    beginRequest();
}

void beginJrwCustomerExportOfRange(uint32_t start, uint32_t end) {
    SdCardGetJrwExportStatus(&mRequest); // its id stays the last request's
    mRequest.RequestedStartTimestamp = start;
    mRequest.RequestedEndTimestamp = end;
    mRequest.EnteredStartTimestamp = start;
    mRequest.UsbSessionGeneration = 0;
    mRequest.StartUtcSeconds = 0;
    mRequest.EndUtcSeconds = 0;
    memset(mRequest.FileName, 0, sizeof(mRequest.FileName));
    beginRequest();
}

void dropJrwCustomerExportRequest(void) {
    // With no usable store the begin fails in planAndStartScan as a media error with
    // kStatusNotReady.
    if (gIsNewUsbExportLogProcess != 0) {
        beginJrwCustomerExport(); // ends at once: no usable store
    }
}

void serviceJrwCustomerExport(void) {
    // Runs one slice per call and only while scanning.
    if (mWork.State != JRW_EXPORT_SCANNING) {
        return;
    }
    if (gJrwExportCancelRequested) {
        cancelJrwCustomerExport();
        return;
    }
    const jrw_tc_store* store = &gJrwQualification.store;
    // Checked before each slice: the card is still raw store media, the store is open with the
    // same generation, and the oldest sequence has not moved past the iterator. Any change fails
    // the export as a gap.
    if (gSdCardState != SD_CARD_STATE_RAW_JRW || !store->is_open ||
        store->media_generation != mWork.SnapshotMediaGeneration ||
        gJrwExportIterator.sequence < store->oldest_sequence) {
        failJrwCustomerExport(JRW_EXPORT_REASON_RETAINED_DATA_GAP, kStatusGap, gJrwExportIterator.sequence);
        return;
    }
    // At most JRW_EXPORT_RECORDS_PER_SLICE (16) records per call.
    for (uint32_t i = 0; i < JRW_EXPORT_RECORDS_PER_SLICE; ++i) {
        const uint32_t read_start = now();
        const jrw_status status = JrwTripleCircularIteratorNext(
            &gJrwExportIterator, &gJrwExportRecord, reinterpret_cast<uint8_t*>(&gJrwExportPayload),
            sizeof(gJrwExportPayload));
        mWork.JrwReadTicks += now() - read_start;
        if (status == JRW_STATUS_END) {
            endOfIteration();
            return;
        }
        if (status != JRW_STATUS_OK) {
            failJrwCustomerExport(status == JRW_STATUS_IO_ERROR ? JRW_EXPORT_REASON_JRW_MEDIA_IO
                                                                : JRW_EXPORT_REASON_RETAINED_DATA_GAP,
                                  status, gJrwExportIterator.sequence);
            return;
        }
        if (!scanRecord()) {
            return;
        }
    }
    // Progress and status are published once per full slice, not once per record.
    updateProgress();
    publish();
}

void stageJrwCustomerExport(void) {
    mWork.State = JRW_EXPORT_STAGED;
    mWork.Reason = JRW_EXPORT_REASON_NONE;
    mWork.JrwStatus = 0;
    mWork.Complete = 1;
    // The staged count becomes the selected count, so an export with no records reports 0.
    mWork.RecordsSelected = gNumLogRecordsInSdram;
    takeEndFigures();
    gGenericProgressPercent = kProgressStaged;
    publish();
    // The barrier makes the staged records and the status visible before the hand-off word is
    // raised.
    __DMB(); // the staged records and the status before the hand-off
    // During a wrap diagnostic run the hand-off is not raised, so the USB Thread never takes the
    // export.
    if (gJrwWrapDiagnosticCommand != JRW_WRAP_DIAGNOSTIC_RUN_COMMAND) {
        gIsNewSaveLogRecordsFromSdToUsb = 1;
    }
}

void failJrwCustomerExport(E_JrwExportReason reason, uint32_t store_status, uint64_t failure_sequence) {
    mWork.State = JRW_EXPORT_FAILED;
    mWork.Reason = reason;
    mWork.JrwStatus = store_status;
    mWork.Complete = 0;
    takeEndFigures();
    // Only the first nonzero failure sequence is kept in an export.
    if (mWork.FirstFailureSequence == 0) {
        mWork.FirstFailureSequence = failure_sequence;
    }
    gIsNewSaveLogRecordsFromSdToUsb = 0;
    gIsExportingData = 0;
    gGenericProgressPercent = store_status == kStatusIo ? kProgressMediaFailed : kProgressFailed;
    publish();
}

void cancelJrwCustomerExport(void) {
    // Reuses the failure's end figures and flag clearing, then publishes a second time as
    // cancelled with the staged records dropped, the cancel request cleared and progress 0.
    failJrwCustomerExport(JRW_EXPORT_REASON_CANCELLED, 0, 0);
    mWork.State = JRW_EXPORT_CANCELLED;
    mWork.Reason = JRW_EXPORT_REASON_CANCELLED;
    mWork.FirstFailureSequence = 0;
    gNumLogRecordsInSdram = 0;
    gJrwExportCancelRequested = false;
    gGenericProgressPercent = 0;
    publish();
}
