// The chart cache: a window of 5-second slots over 31 days in SDRAM, from which the chart draws the
// chamber history without touching the card (docs/chart-cache.md).
//
// Only the SD Card Thread writes the window and its globals: it blanks the window when it is
// rebuilt, fills it from the store (the history load), places every newly stored record into it,
// fills short gaps and power-off spans, and moves it by one day at midnight. Each change is one
// publication of gChartDataSequence, which is odd while the window is being written and even when
// it is consistent. A reader on another thread (the chart, the home screen) reads the counter,
// refuses an odd value, copies what it needs and keeps the copy only when the counter is
// unchanged afterwards (ChartCacheReadBegin / ChartCacheReadValid).
#pragma once

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "bsp_sdram_section.h"
#include "chamber/AppLogRecord.h"
#include "store/JrwTripleCircular.h"

// ----- the window -----
#define CHART_RECORDS_SECONDS_PER_PIXEL 5u
#define CHART_RECORDS_PIXELS_PER_DAY 17280u
#define CHART_WINDOW_DAYS 31u
#define CHART_SECONDS_PER_DAY 86400u
// Slots of the 31 days; slot MAX_CHART_LOG_RECORDS is the end slot (the start of the day after).
#define MAX_CHART_LOG_RECORDS 535680u
#define CHART_END_SLOT MAX_CHART_LOG_RECORDS
// Entries of the array; the last 9 are never written.
#define CHART_DATA_ARRAY_RECORDS 535690u
// Slot 0 is midnight this many seconds (29 days) before today.
#define CHART_WINDOW_BACK_SECONDS 2505600u
// Day 29 of the window is today.
#define CHART_TODAY_DAY 29u
#define CHART_TODAY_FIRST_SLOT (CHART_TODAY_DAY * CHART_RECORDS_PIXELS_PER_DAY)
// Days whose start times are remembered after a roll.
#define CHART_REMEMBERED_DAYS 30u
// Gaps of at most this many seconds between two plain readings are interpolated.
#define CHART_MAX_INTERPOLATION_SECONDS 90u
// Readings at or below this value are no chamber temperature (the chart neither interpolates
// towards them nor draws them).
#define CHART_MIN_INTERPOLATION_VALUE 5.0f

// Slot tags: a blank slot or one written from a record, and one written by gap filling. BLNK
// marks a chart column without data; the window never stores it.
#define FILL 0x75678922u
#define INTR 0x75678901u
#define BLNK 0x45678901u

// ActualVal of a slot whose record carried no chamber temperature (a quiet NaN): the chart draws
// no point for it and never interpolates across it.
#define CHART_NO_TEMPERATURE_BITS 0x7FC00000u

// One slot.
typedef struct S_ChartRecord {
    uint32_t JrwTimeStamp; // the record's own time, or the slot's nominal time
    float TargetVal;       // set point, rounded to a tenth
    float ActualVal;       // chamber temperature, rounded to a tenth (NaN: none)
    uint32_t EventFlags;   // the record's LOG_SYSTEM_ bits; LOG_SYSTEM_FUTURE_DATA alone: no data
    uint32_t EventType;    // FILL or INTR
} S_ChartRecord;

static_assert(sizeof(S_ChartRecord) == 20, "chart slot size");
static_assert(offsetof(S_ChartRecord, JrwTimeStamp) == 0, "chart slot layout");
static_assert(offsetof(S_ChartRecord, TargetVal) == 4, "chart slot layout");
static_assert(offsetof(S_ChartRecord, ActualVal) == 8, "chart slot layout");
static_assert(offsetof(S_ChartRecord, EventFlags) == 12, "chart slot layout");
static_assert(offsetof(S_ChartRecord, EventType) == 16, "chart slot layout");

// The window, in the SDRAM section .tlq_chart.
TLQ_SDRAM_ARRAY_EXTERN(S_ChartRecord, tlqGr_Data, CHART_DATA_ARRAY_RECORDS);

// States of the window's load.
typedef enum E_LoadChartLogsStatus : uint8_t {
    LOAD_CHART_LOGS_IDLE = 0,
    LOADING_INITIAL = 1,
    FIRST_LOGS_LOADED = 2,
    LOAD_COMPLETE = 3,
    LOAD_ERROR = 4,
} E_LoadChartLogsStatus;

// The window's globals: written by the SD Card Thread inside a publication; readers take them
// under gChartDataSequence like the slots.
extern volatile uint32_t gChartWindowStartJrwTimeStamp; // time of slot 0; 0: no window yet
extern volatile uint32_t gChartHasRealData;             // 1 when any slot holds data
extern volatile uint32_t gChartLogIdx_Lo;               // first slot with data, and its time
extern volatile uint32_t gChartLogJrwTimeStamp_Lo;
extern volatile uint32_t gChartLogIdx_Hi; // last slot with data, and its time
extern volatile uint32_t gChartLogJrwTimeStamp_Hi;
extern volatile uint32_t gChartNewestRealIdx; // the newest placed slot, and its time
extern volatile uint32_t gChartNewestRealJrwTimeStamp;
// Publication counter of the window: odd while it is written; it only grows (wrapping).
extern volatile uint32_t gChartDataSequence;
// Single words, read directly by the screens.
extern volatile uint32_t gNextFullReloadJrwTimeStamp; // the next midnight: then the window rolls
extern volatile E_LoadChartLogsStatus gLoadChartLogsStatus;
extern volatile uint32_t gIsInitialChartLoadComplete; // 1 once the first load after a rebuild ended
extern volatile uint32_t gIsLoadNewChartLogs;         // request of a load (SD Card Thread)
// Start time of each of the first 30 days after a load or a midnight roll; cleared by a rebuild.
extern uint32_t mJrwCurrentLogDayTimeStamp[CHART_REMEMBERED_DAYS];

// ----- readers (any thread) -----
// Start of a read: the counter, or false when the window is being written.
bool ChartCacheReadBegin(uint32_t* sequence);
// End of a read: true when nothing was written since ChartCacheReadBegin gave `sequence`.
bool ChartCacheReadValid(uint32_t sequence);
// True when a slot's ActualVal holds a chamber temperature.
bool ChartSlotHasTemperature(const S_ChartRecord* slot);

// ----- the window (SD Card Thread) -----
// Rounds to a tenth, half away from zero; NaN and infinities pass through.
float roundToTenth(float value);
// Rebuild: the whole window blank for today, then a load is requested when a store is usable.
void powerOnInitChartRecords(void);
// Places one newly stored record and fills the gap behind it.
void publishIncrementalJrwChartRecord(const S_LogRecord* record);
// The slot rule: places `record` in the window starting at `window_start`; true with the slot in
// `slot` when placed.
bool placeJrwChartRecord(const S_LogRecord* record, uint32_t window_start, uint32_t* slot);
// Writes one slot (up to the end slot) from a record, tag FILL.
void saveJrwChartRecord(const S_LogRecord* record, uint32_t slot);
// Writes one slot (up to the end slot) from values, rounded to a tenth.
void saveFullChartRecord(uint32_t slot, uint32_t time, uint32_t flags, uint32_t tag, float target,
                         float actual);
// Writes every slot of the window blank, 5 seconds apart from `window_start`.
void blankChartWindow(uint32_t window_start);
// Writes day `day` (0 to 30) as blank slots 5 seconds apart from `day_start`.
void makeDayRecordsBlank(uint32_t day, uint32_t day_start);
// Fills the gaps between slot `first` and slot `last`.
void fillChartGaps(uint32_t first, uint32_t last);
// Calls `fill(a, e)` for every stretch of blank slots a to e - 1 between slot `first` and slot
// `last` that has a slot before it.
void forEachBlankChartStretch(uint32_t first, uint32_t last, void (*fill)(uint32_t a, uint32_t e));
// Recomputes the bound globals by scanning the window.
void recalculateChartBounds(uint32_t window_start, uint32_t load_time);
// Opens a publication; true when this call opened it (false: one is open already, this call is
// nested in it and changes nothing).
bool beginChartCachePublication(void);
// Closes the publication opened by the call that returned `owner` true.
void endChartCachePublication(bool owner);
// Opens the publication of a history load, which owns it to its end: an open publication (the
// load runs inside another one) stays odd but changes.
void beginChartCacheLoadPublication(void);

// ----- the history load and the midnight roll (SD Card Thread) -----
typedef enum E_LoadLogStatus : uint8_t {
    LOAD_LOGS_IDLE = 0,
    SD_LOADING_LOGS = 1,
    LOGS_LOADED_OK = 2,
    ERROR_LOADING_LOGS = 3,
} E_LoadLogStatus;

typedef enum E_JrwChartCacheState : uint8_t {
    JRW_CHART_CACHE_IDLE = 0,
    JRW_CHART_CACHE_LOADING = 1,
    JRW_CHART_CACHE_COMPLETE = 2,
    JRW_CHART_CACHE_FAILED = 3,
    JRW_CHART_CACHE_CANCELLED = 4,
} E_JrwChartCacheState;

// What the last load found and cost.
typedef struct S_JrwChartCacheStatus {
    E_JrwChartCacheState State;
    uint32_t LoadStatus; // E_LoadLogStatus of the store load
    uint32_t StartTick;
    uint32_t TraversalStartTick;
    uint32_t TraversalEndTick;
    uint32_t TraversalTicks;
    uint32_t EndTick;
    uint32_t ElapsedTicks;
    uint32_t RecordsScanned;  // records read
    uint32_t RecordsSelected; // records placed
    uint32_t ChartStatus;     // gLoadChartLogsStatus at the end
    uint32_t ChartSequence;   // gChartDataSequence at the end
    uint32_t ChartHasRealData;
    uint32_t ChartInitialLoadComplete;
    uint32_t ChartRecordsRetrieved; // 720 after a successful store load
    uint64_t FirstSequence;         // the sequence span read
    uint64_t EndSequence;
    uint64_t LaneOldestSequence[JRW_TC_LANES]; // the store's lanes at the start of the load
    uint64_t LaneActiveSequence[JRW_TC_LANES];
    uint32_t LaneActiveRecords[JRW_TC_LANES];
    uint32_t ReadCommands; // the card adapter's reads during the load
    uint32_t ReadBlocks;
    uint32_t MaxReadBlocks; // the adapter's largest read so far
    uint32_t BulkRefills;   // the store's bulk reads during the load
    uint32_t BulkBlocks;
    uint32_t BulkFallbacks;
    uint32_t RetainedBoundsValid; // the oldest retained periodic or event record
    uint32_t RetainedOldestTimestamp;
    uint64_t RetainedOldestSequence;
    uint32_t RecordsRejected; // periodic and event records that failed the acceptance test
} S_JrwChartCacheStatus;

// The chart cache status: written by the SD Card Thread, copied by others with
// SdCardGetJrwChartCacheStatus (sequence counter gJrwChartCacheStatusSequence).
extern S_JrwChartCacheStatus gJrwChartCacheStatus;
extern volatile uint32_t gJrwChartCacheStatusSequence;
void SdCardGetJrwChartCacheStatus(S_JrwChartCacheStatus* out);
// The same within the caller's event, for the GUI system thread: a few tries without waiting; false
// (and `out` not to be used) while the block stays in the middle of a change.
bool SdCardTryGetJrwChartCacheStatus(S_JrwChartCacheStatus* out);

// Result of the last store load, its count and the failed loads.
extern volatile E_LoadLogStatus gLoadLogStatus;
extern volatile uint32_t gHourLogRecordsRetrieved;
extern volatile uint32_t mLoadErrors;
// Cancel request of the load (nothing sets it in this release).
extern volatile bool gJrwChartCancelRequested;
// The load reads at most this many of the newest records (the store's visible window).
#define JRW_CHART_MAX_SCAN_RECORDS JRW_TC_MIN_RECORDS_PER_LANE
// The load takes one queued log record after every this many records it reads.
#define JRW_CHART_RECORDS_PER_INTAKE 8u

// The load: run by the loop when requested.
void loadAllChartLogs(void);
// The store traversal of the load (a LOAD_LOGS status: 2 loaded, 3 error).
E_LoadLogStatus loadJrwChartRecords(uint32_t window_start, uint32_t load_time);
// The search of the oldest retained record (0 success; 1 no usable store; else the store's
// status).
uint32_t refreshJrwRetainedExportStart(void);
// True when the retained bounds are not valid or records older than them have aged out of the
// store.
bool jrwChartRetainedStartOutdated(const jrw_tc_store* store);
// The midnight roll: run by the loop once gSeconds2017 is past gNextFullReloadJrwTimeStamp.
void rollChartWindowAtMidnight(void);
// A store was opened and the card taken into service: the window is rebuilt and loaded unless it
// already holds this store's history.
void chartCacheStoreOpened(void);
// The window holds no store's history any more (a rebuild).
void chartCacheForgetLoadedStore(void);
// Tests and benchmarks: the load reads the whole visible window of the store instead of the part
// the range index plans for the 31 days (the placed slots are the same).
void chartCacheLoadReadsWholeWindow(bool whole);
