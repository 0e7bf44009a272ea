// The export of a time range from hour files: day by day from the start of the range, each day
// loaded, sorted and its records of the range staged in SDRAM for the USB Thread, which writes
// the CSV file from them (the plain path of the export writer).
#include "clock/RtcCalendar.h"
#include "core/AppVariables.h"
#include "legacy/LegacyFatLog.h"
#include "sdcard/SdCardExport.h"
#include "usb/UsbExportWriter.h"

volatile int64_t mxCurrentLogUtcSeconds;
volatile uint32_t mxCurrentJrw2017Seconds;

namespace {

constexpr int64_t kSecondsPerMinute = 60;
constexpr int64_t kSecondsPerHour = 3600;
constexpr int64_t kSecondsPerDay = 86400;
constexpr float kProgressStart = 1.005f;
constexpr float kProgressSpan = 88.0f;
constexpr uint32_t kProgressFailed = 900;

uint32_t mStagingLimit = MAX_EXPORT_LOG_RECORDS;

int64_t floorToMinute(int64_t utc) {
    const int64_t rest = utc % kSecondsPerMinute;
    return utc - (rest < 0 ? rest + kSecondsPerMinute : rest);
}

void setCursor(int64_t utc) {
    mxCurrentLogUtcSeconds = utc;
    mxCurrentJrw2017Seconds = static_cast<uint32_t>(utc - RTC_UNIX_SECONDS_AT_2017);
}

// Stages the records of the range from the sorted day in the buffer. Returns false when the range
// holds more records than the staging area takes; sets `done` at the first record at or after the
// end of the range.
bool stageLoadedDay(bool& done) {
    const uint32_t first = gStartTimeJrwSeconds;
    const uint32_t last = gEndTimeJrwSeconds;
    for (uint32_t i = 0; i < gNumberOfLogRecordsInBuffer; ++i) {
        const S_LogRecord& record = gLogBuf[i];
        const uint32_t t = record.JrwTimeStamp;
        if (t >= first && t <= last) {
            if (gNumLogRecordsInSdram >= mStagingLimit) {
                return false;
            }
            gExportDataSdram[gNumLogRecordsInSdram] = record;
            gNumLogRecordsInSdram = gNumLogRecordsInSdram + 1u;
        }
        if (t >= last) {
            done = true;
            break;
        }
    }
    return true;
}

} // namespace

void legacyExportSetStagingLimit(uint32_t records) {
    mStagingLimit = records < MAX_EXPORT_LOG_RECORDS ? records : MAX_EXPORT_LOG_RECORDS;
}

void loadExportLogDataToSdram(void) {
    gIsExportingData = 1;
    gNumLogRecordsInSdram = 0;
    gHourLogRecordsRetrieved = 0;
    const int64_t start = floorToMinute(gStartTimeUtcSeconds);
    setCursor(start);
    const int64_t end = gEndTimeUtcSeconds;
    const int64_t hours = end > start ? (end - start) / kSecondsPerHour : 0;
    mfCurrentProgress = kProgressStart;
    const float per_hour = kProgressSpan / static_cast<float>(hours + 23);
    // The range is handed over only when the walk reached its end: a day the buffer could not take
    // whole, a card that failed or left service on the way, or a range larger than the staging
    // area would otherwise give a file without some of the records, reported as a success.
    bool done = false;
    bool whole = true;
    while (!done && whole && legacyFatLogCardReady()) {
        PopulateTimeDateFromUtc(&gCurrentLogTimeStruct, mxCurrentLogUtcSeconds);
        LoadLogRecords(1, per_hour);
        if (gLoadLogStatus != LOGS_LOADED_OK) {
            whole = false;
        } else if (gNumberOfLogRecordsInBuffer > 0) {
            SortLogRecords();
            whole = stageLoadedDay(done);
        } else if (mxCurrentLogUtcSeconds > end) {
            done = true;
        }
        setCursor(mxCurrentLogUtcSeconds + kSecondsPerDay);
    }
    if (!done || !whole) {
        gGenericProgressPercent = kProgressFailed;
        gIsExportingData = 0;
        return;
    }
    gIsNewSaveLogRecordsFromSdToUsb = 1;
}
