// The chart history load from the store, the search of the oldest retained record, the midnight
// roll of the window and the chart cache status.
#include <string.h>

#include "clock/RtcClock.h"
#include "core/AppVariables.h"
#include "legacy/LegacyFatLog.h"
#include "sdcard/SdCardChartCache.h"
#include "sdcard/SdCardPublication.h"
#include "sdcard/SdCardService.h"
#include "sdcard/SdCardStatus.h"
#include "sdcard/SdCardStoredRecord.h"
#include "store/JrwLogStoreQualification.h"
#include "tx_api.h"

// Loads the chart window from the triple-circular store on the SD Card Thread and publishes its
// progress as a status block that readers copy under a sequence word. loadAllChartLogs resets the
// status, takes baselines and blanks the window. It then finds the oldest retained record, and
// loadJrwChartRecords walks a planned sequence span, placing each accepted record in its slot and
// giving the queued intake a turn between batches. A successful load remembers the card identity
// and media generation, so chartCacheStoreOpened can keep the window when the same store reopens.
// rollChartWindowAtMidnight shifts the window by one day instead of reloading, but only when the
// last load completed and exactly one day has passed.
S_JrwChartCacheStatus gJrwChartCacheStatus;
// Passed to the publication begin, end and copy calls around every write and read of
// gJrwChartCacheStatus.
volatile uint32_t gJrwChartCacheStatusSequence;
// Polled by the load after each record and after each intake turn. loadAllChartLogs clears it
// before a store load, and finishStatus clears it after recording the outcome.
volatile bool gJrwChartCancelRequested;

namespace {

// What a successful store load sets gHourLogRecordsRetrieved to.
constexpr uint32_t kRecordsRetrievedAfterLoad = 720;

// The status as the SD Card Thread builds it; published whole into gJrwChartCacheStatus.
S_JrwChartCacheStatus mStatus;

// One iterator per reader, so that the load and the retained-start search the intake may run in
// the middle of it never share one.
jrw_tc_iterator mLoadIterator;
jrw_tc_iterator mRetainedIterator;
// Record header and payload buffer shared by both iterators. Each Next call overwrites them, so a
// record's fields must be used before the next read.
jrw_tc_record mRecord;
// Holds exactly one S_LogRecord. A longer stored payload comes back as JRW_STATUS_OUT_OF_RANGE and
// is counted as rejected.
uint8_t mPayload[sizeof(S_LogRecord)] __attribute__((aligned(4)));

// The store whose history the window holds (after a successful load): card identity and media
// generation.
bool mLoadedStoreValid;
uint8_t mLoadedCid[SD_CARD_CID_RAW_LENGTH];
uint64_t mLoadedGeneration;

// When set, planTraversal skips the range index, and the load reads the whole capped visible
// window.
bool mReadWholeWindow;

// Read counts taken when a store load starts. finishStatus hands them to sdCardSetReadFigures, so
// the status reports the reads of this load.
S_SdCardReadCounts mBaselines;

// Copies the working status into the published one between begin and end on the same sequence word
// that the readers' copy calls use.
void publishStatus(void) {
    sdCardPublicationBegin(&gJrwChartCacheStatusSequence);
    gJrwChartCacheStatus = mStatus;
    sdCardPublicationEnd(&gJrwChartCacheStatusSequence);
}

// Records, at the start of a load, the card read counters and each lane's oldest sequence,
// active-first sequence and active record count.
void takeBaselines(void) {
    mBaselines = sdCardReadCountsNow();
    const jrw_tc_store& store = gJrwQualification.store;
    for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
        mStatus.LaneOldestSequence[lane] = store.lanes[lane].oldest_first_sequence;
        mStatus.LaneActiveSequence[lane] = store.lanes[lane].active_first_sequence;
        mStatus.LaneActiveRecords[lane] = store.lanes[lane].active_records;
    }
}

// Called only after a successful load with a usable store. The CID and media generation saved here
// are what windowHoldsOpenStore compares later.
void rememberLoadedStore(void) {
    mLoadedStoreValid = true;
    memcpy(mLoadedCid, gSdCardIdentity.Raw, sizeof(mLoadedCid));
    mLoadedGeneration = gJrwQualification.store.media_generation;
}

// True only when a load succeeded and both the card CID bytes and the store's media generation
// still match what that load saw.
bool windowHoldsOpenStore(void) {
    return mLoadedStoreValid && memcmp(mLoadedCid, gSdCardIdentity.Raw, sizeof(mLoadedCid)) == 0 &&
           mLoadedGeneration == gJrwQualification.store.media_generation;
}

// Start of day `day` of the window: day 0 is window_start, and day 3 is window_start plus three
// days of seconds.
uint32_t dayStartOfWindow(uint32_t window_start, uint32_t day) {
    return window_start + day * CHART_SECONDS_PER_DAY;
}

// The sequence span the load reads: the newest records of the visible window, from where the range
// index places the first record of [window start, load time] (or the whole visible window when the
// index cannot tell: the plan fails or finds a hole in the index).
void planTraversal(const jrw_tc_store* store, uint32_t window_start, uint32_t load_time, uint64_t* first,
                   uint64_t* end) {
    *end = store->next_sequence;
    *first = JrwTripleCircularVisibleFirstSequence(store);
    // Caps the span to the newest JRW_CHART_MAX_SCAN_RECORDS sequences. For example, with first
    // 100, end 5000 and a cap of 2000, first becomes 3000. An empty span (first >= end) is left as
    // it is.
    if (*first<*end&& * end - *first> JRW_CHART_MAX_SCAN_RECORDS) {
        *first = *end - JRW_CHART_MAX_SCAN_RECORDS;
    }
    // A load time before the window start gives no range to plan, so the capped visible span is
    // read as it is.
    if (mReadWholeWindow || load_time < window_start) {
        return;
    }
    jrw_tc_range_plan plan;
    // Any planning error or snapshot gap falls back to the capped span rather than trusting an
    // incomplete index.
    if (JrwTripleCircularPlanRange(store, window_start, load_time, &plan) != JRW_STATUS_OK ||
        plan.snapshot_gaps != 0) {
        return;
    }
    if (plan.proof_records == 0) {
        *first = *end; // no segment holds a record of the window
        return;
    }
    // The plan only narrows the span: first takes the larger start and end the smaller end, so the
    // span never grows past the capped one.
    if (plan.proof_first_sequence > *first) {
        *first = plan.proof_first_sequence;
    }
    if (plan.proof_end_sequence < *end) {
        *end = plan.proof_end_sequence;
    }
}

// Stamps the end of the record walk. Unsigned subtraction keeps TraversalTicks right across one
// wrap of the tick counter.
void endTraversal(void) {
    mStatus.TraversalEndTick = static_cast<uint32_t>(tx_time_get());
    mStatus.TraversalTicks = mStatus.TraversalEndTick - mStatus.TraversalStartTick;
}

// The failed load's figures when no store could be used: nothing was read.
void publishLoadWithoutStore(void) {
    // Starts from a zeroed status so no figures of an earlier load remain. Equal start and end
    // ticks give zero elapsed time.
    mStatus = S_JrwChartCacheStatus{};
    mStatus.State = JRW_CHART_CACHE_FAILED;
    mStatus.LoadStatus = ERROR_LOADING_LOGS;
    mStatus.StartTick = static_cast<uint32_t>(tx_time_get());
    mStatus.EndTick = mStatus.StartTick;
}

// Copies into the status the chart globals that loadAllChartLogs has just settled. It is called
// after endChartCachePublication, so the figures are the published ones. A failed load counts as
// cancelled only while the cancel flag is still set.
void finishStatus(bool loaded) {
    mStatus.LoadStatus = gLoadLogStatus;
    mStatus.EndTick = static_cast<uint32_t>(tx_time_get());
    mStatus.ElapsedTicks = mStatus.EndTick - mStatus.StartTick;
    mStatus.ChartStatus = gLoadChartLogsStatus;
    mStatus.ChartSequence = gChartDataSequence;
    mStatus.ChartHasRealData = gChartHasRealData;
    mStatus.ChartInitialLoadComplete = gIsInitialChartLoadComplete;
    mStatus.ChartRecordsRetrieved = gHourLogRecordsRetrieved;
    sdCardSetReadFigures(&mStatus, mBaselines);
    if (loaded) {
        mStatus.State = JRW_CHART_CACHE_COMPLETE;
    } else {
        mStatus.State = gJrwChartCancelRequested ? JRW_CHART_CACHE_CANCELLED : JRW_CHART_CACHE_FAILED;
    }
    // Cleared here so that one cancel request ends at most one load.
    gJrwChartCancelRequested = false;
}

} // namespace

// A null out is ignored. Otherwise the block is copied under the status sequence word.
void SdCardGetJrwChartCacheStatus(S_JrwChartCacheStatus* out) {
    if (out == nullptr) {
        return;
    }
    sdCardPublicationCopy(out, &gJrwChartCacheStatus, sizeof(*out), &gJrwChartCacheStatusSequence);
}

// Returns false for a null out. Otherwise it returns the result of sdCardPublicationTryCopyFew,
// leaving any retry to the caller.
bool SdCardTryGetJrwChartCacheStatus(S_JrwChartCacheStatus* out) {
    return out != nullptr && sdCardPublicationTryCopyFew(out, &gJrwChartCacheStatus, sizeof(*out),
                                                         &gJrwChartCacheStatusSequence);
}

// Makes windowHoldsOpenStore false, so the next chartCacheStoreOpened rebuilds the window.
void chartCacheForgetLoadedStore(void) {
    mLoadedStoreValid = false;
}

void chartCacheLoadReadsWholeWindow(bool whole) {
    mReadWholeWindow = whole;
}

// A new search is needed when no retained start is known, or when the visible first sequence has
// moved past the record it names.
bool jrwChartRetainedStartOutdated(const jrw_tc_store* store) {
    return mStatus.RetainedBoundsValid == 0 ||
           mStatus.RetainedOldestSequence < JrwTripleCircularVisibleFirstSequence(store);
}

// Clears and publishes the retained bounds before searching, so readers see no stale start during
// the search. Returns 0 when the search ends, whether or not a record was found. Returns 1 when no
// store is usable, or the store status on an error. loadAllChartLogs treats any non-zero result as
// a failed load.
uint32_t refreshJrwRetainedExportStart(void) {
    mStatus.RetainedBoundsValid = 0;
    mStatus.RetainedOldestTimestamp = 0;
    mStatus.RetainedOldestSequence = 0;
    publishStatus();
    if (!sdCardJrwStoreUsable()) {
        return 1;
    }
    jrw_tc_store* store = &gJrwQualification.store;
    // Walks upward from the oldest visible sequence, so the first accepted record is the oldest
    // one retained.
    jrw_status status = JrwTripleCircularIteratorBeginRange(
        store, &mRetainedIterator, JrwTripleCircularVisibleFirstSequence(store), store->next_sequence);
    if (status != JRW_STATUS_OK) {
        return status;
    }
    for (;;) {
        status = JrwTripleCircularIteratorNext(&mRetainedIterator, &mRecord, mPayload, sizeof(mPayload));
        if (status == JRW_STATUS_END) {
            return 0; // no periodic or event record retained
        }
        if (status == JRW_STATUS_OUT_OF_RANGE) {
            // Longer than a log record: not one the chart or an export can show.
            mStatus.RecordsRejected += 1;
            continue;
        }
        if (status != JRW_STATUS_OK) {
            return status;
        }
        S_LogRecord record;
        // Any check result other than rejected or accepted passes the record over without counting
        // it.
        const E_JrwStoredRecordCheck check = jrwCheckStoredLogRecord(&mRecord, mPayload, &record);
        if (check == JRW_STORED_RECORD_REJECTED) {
            // Counted and passed over: one bad record must not hide the retained history.
            mStatus.RecordsRejected += 1;
        } else if (check == JRW_STORED_RECORD_ACCEPTED) {
            mStatus.RetainedBoundsValid = 1;
            mStatus.RetainedOldestTimestamp = record.JrwTimeStamp;
            mStatus.RetainedOldestSequence = mRecord.view.sequence;
            publishStatus();
            return 0;
        }
    }
}

// Walks the planned span once and places each accepted log record stamped within [window_start,
// load_time]. Returns LOGS_LOADED_OK only when the iterator reaches its end. A store error, a
// cancel request or losing the store between batches returns ERROR_LOADING_LOGS.
E_LoadLogStatus loadJrwChartRecords(uint32_t window_start, uint32_t load_time) {
    if (!sdCardJrwStoreUsable() || gJrwChartCancelRequested) {
        return ERROR_LOADING_LOGS;
    }
    jrw_tc_store* store = &gJrwQualification.store;
    uint64_t first = 0;
    uint64_t end = 0;
    planTraversal(store, window_start, load_time, &first, &end);
    if (JrwTripleCircularIteratorBeginRangeValidatedPrimary(store, &mLoadIterator, first, end) !=
        JRW_STATUS_OK) {
        return ERROR_LOADING_LOGS;
    }
    // Only a load started by loadAllChartLogs with a store (state LOADING) records its span and
    // start tick.
    if (mStatus.State == JRW_CHART_CACHE_LOADING) {
        mStatus.TraversalStartTick = static_cast<uint32_t>(tx_time_get());
        mStatus.FirstSequence = first;
        mStatus.EndSequence = end;
        publishStatus();
    }
    // read counts from 1, so the intake gets its turn after records N, 2N, 3N for a batch size N.
    for (uint32_t read = 1;; ++read) {
        const jrw_status status =
            JrwTripleCircularIteratorNext(&mLoadIterator, &mRecord, mPayload, sizeof(mPayload));
        // An oversized record is counted as rejected, and it still counts as scanned and toward
        // the batch.
        if (status == JRW_STATUS_OUT_OF_RANGE) {
            mStatus.RecordsRejected += 1; // longer than a log record: passed over
        } else if (status != JRW_STATUS_OK) {
            endTraversal();
            return status == JRW_STATUS_END ? LOGS_LOADED_OK : ERROR_LOADING_LOGS;
        }
        // A cancel returns before endTraversal, so the traversal end tick keeps its zeroed value.
        if (gJrwChartCancelRequested) {
            return ERROR_LOADING_LOGS;
        }
        // Only log-type records stamped inside the window are checked. All others are scanned and
        // skipped without counting a rejection.
        if (status == JRW_STATUS_OK && jrwIsLogRecordType(mRecord.view.type) &&
            mRecord.view.timestamp >= window_start && mRecord.view.timestamp <= load_time) {
            S_LogRecord record;
            uint32_t slot = 0;
            if (jrwCheckStoredLogRecord(&mRecord, mPayload, &record) != JRW_STORED_RECORD_ACCEPTED) {
                mStatus.RecordsRejected += 1; // counted and passed over
            } else if (placeJrwChartRecord(&record, window_start, &slot)) {
                mStatus.RecordsSelected += 1;
            }
        }
        mStatus.RecordsScanned += 1;
        // Every JRW_CHART_RECORDS_PER_INTAKE records, one queued log record is serviced and the
        // thread yields. The store can be lost during that turn, so it is checked again
        // afterwards.
        if (read % JRW_CHART_RECORDS_PER_INTAKE == 0) {
            (void)serviceQueuedLogRecord();
            tx_thread_relinquish();
            if (gJrwChartCancelRequested) {
                return ERROR_LOADING_LOGS;
            }
            if (!sdCardJrwStoreUsable()) {
                endTraversal(); // the intake lost the store (a failed append)
                return ERROR_LOADING_LOGS;
            }
        }
    }
}

// Full reload of the chart window. The status is reset and published as LOADING before the chart
// publication begins, so it covers the whole walk.
void loadAllChartLogs(void) {
    const bool initial_done = gIsInitialChartLoadComplete != 0;
    const bool with_store = sdCardJrwStoreUsable();
    if (with_store) {
        gJrwChartCancelRequested = false;
        mStatus = S_JrwChartCacheStatus{};
        mStatus.State = JRW_CHART_CACHE_LOADING;
        mStatus.StartTick = static_cast<uint32_t>(tx_time_get());
        takeBaselines();
        publishStatus();
    }
    beginChartCacheLoadPublication();
    gLoadChartLogsStatus = LOADING_INITIAL;
    // Stays 0 unless a store load succeeds, in which case it becomes kRecordsRetrievedAfterLoad.
    gHourLogRecordsRetrieved = 0;
    const uint32_t now = gSeconds2017;
    // Start of the current day: with now at three and a half days, today is the three-day mark,
    // and start lies CHART_WINDOW_BACK_SECONDS before it.
    const uint32_t today = now - now % CHART_SECONDS_PER_DAY;
    const uint32_t start = today - CHART_WINDOW_BACK_SECONDS;
    gChartWindowStartJrwTimeStamp = start;
    // Today and tomorrow are blanked on every path, including the FAT path and the failed ones.
    makeDayRecordsBlank(CHART_TODAY_DAY, today);
    makeDayRecordsBlank(CHART_TODAY_DAY + 1u, today + CHART_SECONDS_PER_DAY);

    bool loaded = false;
    if (gSdCardState == SD_CARD_STATE_READY) {
        // A card held as a FAT volume (never in this release): the days come from its hour files.
        loadChartDaysFromHourFiles(start, loadLegacyLogDay);
        loaded = true;
    } else if (!with_store) {
        // Nothing can be read: the load failed, so the next good probe or midnight loads again.
        gLoadLogStatus = ERROR_LOADING_LOGS;
        mLoadErrors = mLoadErrors + 1u;
    } else if (refreshJrwRetainedExportStart() != 0) {
        gLoadLogStatus = ERROR_LOADING_LOGS;
        mLoadErrors = mLoadErrors + 1u;
    } else {
        // Each remembered day gets its start time and blank slots before the walk fills them.
        for (uint32_t day = 0; day < CHART_REMEMBERED_DAYS; ++day) {
            mJrwCurrentLogDayTimeStamp[day] = dayStartOfWindow(start, day);
            makeDayRecordsBlank(day, mJrwCurrentLogDayTimeStamp[day]);
        }
        gLoadLogStatus = loadJrwChartRecords(start, now);
        if (gLoadLogStatus == LOGS_LOADED_OK) {
            gHourLogRecordsRetrieved = kRecordsRetrievedAfterLoad;
            loaded = true;
        } else if (!gJrwChartCancelRequested) {
            mLoadErrors = mLoadErrors + 1u;
        }
    }

    if (loaded) {
        recalculateChartBounds(start, now);
        uint32_t fill_start = gChartLogIdx_Lo;
        // After the first load, gap filling starts no earlier than today's first slot.
        if (initial_done && fill_start < CHART_TODAY_FIRST_SLOT) {
            fill_start = CHART_TODAY_FIRST_SLOT;
        }
        // Gaps are filled only when real data exists, from the low index up to the high one.
        if (gChartHasRealData != 0 && gChartLogIdx_Hi > fill_start) {
            fillChartGaps(fill_start, gChartLogIdx_Hi);
        }
        gLoadChartLogsStatus = LOAD_COMPLETE;
        if (with_store) {
            rememberLoadedStore();
        }
    } else {
        gLoadChartLogsStatus = LOAD_ERROR;
    }
    // Set on both outcomes; gLoadChartLogsStatus tells which one it was.
    gIsInitialChartLoadComplete = 1;
    // The chart publication ends before finishStatus copies its figures.
    endChartCachePublication(true);
    if (with_store) {
        finishStatus(loaded);
    } else {
        publishLoadWithoutStore();
    }
    publishStatus();
}

// Moves the window one day forward in place. Without a completed load or a window, or on any jump
// other than exactly one day, it falls back to powerOnInitChartRecords.
void rollChartWindowAtMidnight(void) {
    const uint32_t now = gSeconds2017;
    const uint32_t today = now - now % CHART_SECONDS_PER_DAY;
    const uint32_t start = today - CHART_WINDOW_BACK_SECONDS;
    const uint32_t current = gChartWindowStartJrwTimeStamp;
    // For example, with current at day 100, a midnight giving start at day 101 rolls, while a
    // clock step to day 103 rebuilds.
    if (gIsInitialChartLoadComplete == 0 || gLoadChartLogsStatus != LOAD_COMPLETE || current == 0 ||
        start != current + CHART_SECONDS_PER_DAY) {
        powerOnInitChartRecords();
        return;
    }
    const bool owner = beginChartCachePublication();
    // Shifts every slot down by one day's pixels. The slots of the last day keep their old
    // contents until the blanking below.
    memmove(&tlqGr_Data[0], &tlqGr_Data[CHART_RECORDS_PIXELS_PER_DAY],
            sizeof(S_ChartRecord) * (CHART_END_SLOT - CHART_RECORDS_PIXELS_PER_DAY + 1u));
    gChartWindowStartJrwTimeStamp = start;
    makeDayRecordsBlank(CHART_WINDOW_DAYS - 1u, today + CHART_SECONDS_PER_DAY);
    // The end slot is marked as future data, stamped two days after today.
    saveFullChartRecord(CHART_END_SLOT, today + 2u * CHART_SECONDS_PER_DAY, LOG_SYSTEM_FUTURE_DATA, FILL,
                        0.0f, 0.0f);
    for (uint32_t day = 0; day < CHART_REMEMBERED_DAYS; ++day) {
        mJrwCurrentLogDayTimeStamp[day] = dayStartOfWindow(start, day);
    }
    recalculateChartBounds(start, now);
    endChartCachePublication(owner);
    // The next full reload falls due at the following midnight.
    gNextFullReloadJrwTimeStamp = today + CHART_SECONDS_PER_DAY;
}

// Keeps the chart when the reopened store is the one the completed window was loaded from, and
// rebuilds it otherwise. Does nothing before the clock is set, because the window start comes from
// gSeconds2017.
void chartCacheStoreOpened(void) {
    if (gIsClockInitialized == 0) {
        return;
    }
    if (gIsInitialChartLoadComplete != 0 && gLoadChartLogsStatus == LOAD_COMPLETE && windowHoldsOpenStore()) {
        return;
    }
    powerOnInitChartRecords();
}
