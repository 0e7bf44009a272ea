// The per-day loader of the hour files, with mirror B standing in for an hour mirror A does not
// deliver whole, and the sort of the loaded day.
#include <string.h>

#include "core/AppVariables.h"
#include "fx_api.h"
#include "legacy/LegacyFatLog.h"
#include "sdcard/SdCardDetection.h"
#include "tx_api.h"

TLQ_SDRAM_ARRAY(S_LogRecord, gLogBuf, LEGACY_LOG_BUFFER_RECORDS, ".tlq_legacy_log");
volatile uint32_t gNumberOfLogRecordsInBuffer;
volatile uint32_t gLogBufHoursNotKept;
volatile E_LoadLogStatus gLoadLogStatus;
volatile uint32_t gHourLogRecordsRetrieved;
volatile uint32_t mLoadErrors;
struct tm gCurrentLogTimeStruct;
float mfCurrentProgress;
volatile uint32_t gIsNewLoadLogRecords;

namespace {

constexpr uint32_t kProgressCap = 99;

FX_FILE mHourFile;

// How reading one mirror's file of an hour ended.
enum class HourRead {
    Missing,   // no such file (or its attributes could not be read)
    Delivered, // read to its end: its records are kept
    Failed,    // not opened, a short read, a read error or a failing close
    NoRoom,    // the buffer could not take the whole hour
};

struct LoadState {
    uint32_t kept;
    uint32_t last_status;
    bool failed; // a card error: the load ends in error and the card leaves service
};

// Reads one hour file into the buffer after the records kept so far; the kept count advances only
// when the file was read to its end.
HourRead readHourFile(const char* path, char mirror, LoadState& load) {
    FX_MEDIA* media = sdCard_ptr;
    UINT attributes = 0;
    if (fx_file_attributes_read(media, path, &attributes) != FX_SUCCESS) {
        return HourRead::Missing;
    }
    UINT status = fx_file_open(media, &mHourFile, path, FX_OPEN_FOR_READ);
    if (status != FX_SUCCESS) {
        if (status == FX_NOT_FOUND) {
            return HourRead::Missing;
        }
        if (mirror == LEGACY_LOG_MIRROR_A) {
            mYearCount_A = mYearCount_A + 1u;
        } else {
            mYearCount_B = mYearCount_B + 1u;
            mYearFails = mYearFails + 1u;
        }
        load.last_status = status;
        return HourRead::Failed;
    }
    uint32_t read = 0;
    HourRead result = HourRead::NoRoom;
    while (load.kept + read < LEGACY_LOG_LOAD_RECORDS) {
        ULONG actual = 0;
        status = fx_file_read(&mHourFile, &gLogBuf[load.kept + read], sizeof(S_LogRecord), &actual);
        if (status == FX_END_OF_FILE) {
            result = HourRead::Delivered;
            break;
        }
        if (status != FX_SUCCESS) {
            mSdErrorCount = mSdErrorCount + 1u;
            AppSystemErrorSet(SYS_ERR_BIT_SD_CARD_SYSTEM);
            gSdCardLastStatus = status;
            load.last_status = status;
            result = HourRead::Failed;
            break;
        }
        if (actual != sizeof(S_LogRecord)) {
            // A record cut short: the read ran into the end of the file inside it (the file
            // system answers such a read with success and fewer bytes). A load this fails ends
            // with that status, not with success's.
            load.last_status = FX_END_OF_FILE;
            result = HourRead::Failed;
            break;
        }
        ++read;
    }
    if (result == HourRead::NoRoom) {
        // The buffer is full: the file still has a record to give, or only its end.
        ULONG actual = 0;
        S_LogRecord probe;
        if (fx_file_read(&mHourFile, &probe, sizeof(probe), &actual) == FX_END_OF_FILE) {
            result = HourRead::Delivered;
        }
    }
    if (fx_file_close(&mHourFile) != FX_SUCCESS) {
        load.failed = true;
    }
    if (result == HourRead::Delivered) {
        load.kept += read;
    }
    return result;
}

} // namespace

void LoadLogRecords(uint32_t update_progress, float progress_per_hour) {
    if (!legacyFatLogCardReady()) {
        gNumberOfLogRecordsInBuffer = 0;
        gLoadLogStatus = ERROR_LOADING_LOGS;
        return;
    }
    gLoadLogStatus = SD_LOADING_LOGS;
    mYearCount_A = 0;
    mYearCount_B = 0;
    mYearFails = 0;
    mHourDebug = 0;
    gLogBufHoursNotKept = 0;
    LoadState load{0, 0, false};
    struct tm hour_time = gCurrentLogTimeStruct;
    for (uint32_t hour = 0; hour < 24u; ++hour) {
        mHourDebug = hour;
        hour_time.tm_hour = static_cast<int>(hour);
        char directory[LEGACY_LOG_DIRECTORY_CHARS];
        char path[LEGACY_LOG_PATH_CHARS];
        HourRead a = HourRead::Missing;
        if (buildLogFileName(directory, LEGACY_LOG_MIRROR_A, path, &hour_time)) {
            a = readHourFile(path, LEGACY_LOG_MIRROR_A, load);
        }
        if (a != HourRead::Delivered && buildLogFileName(directory, LEGACY_LOG_MIRROR_B, path, &hour_time)) {
            const HourRead b = readHourFile(path, LEGACY_LOG_MIRROR_B, load);
            if (b == HourRead::Failed) {
                load.failed = true;
            } else if (b == HourRead::NoRoom || (b == HourRead::Missing && a == HourRead::NoRoom)) {
                // Records of this hour exist but the day holds more than the buffer: the hour is
                // not in the buffer, and the load says so.
                gLogBufHoursNotKept = gLogBufHoursNotKept + 1u;
            }
        }
        if (update_progress == 1u) {
            mfCurrentProgress += progress_per_hour;
            const float capped = mfCurrentProgress < static_cast<float>(kProgressCap)
                                     ? mfCurrentProgress
                                     : static_cast<float>(kProgressCap);
            gGenericProgressPercent = static_cast<uint32_t>(capped);
            (void)tx_thread_sleep(1);
        }
        gHourLogRecordsRetrieved = gHourLogRecordsRetrieved + 1u;
    }
    gNumberOfLogRecordsInBuffer = load.kept;
    if (load.failed) {
        gLoadLogStatus = ERROR_LOADING_LOGS;
        legacyFatLogCardFailed(load.last_status);
    } else if (gLogBufHoursNotKept != 0) {
        gLoadLogStatus = ERROR_LOADING_LOGS; // no card error: the card stays in service
    } else {
        gLoadLogStatus = LOGS_LOADED_OK;
    }
}

void SortLogRecords(void) {
    const uint32_t count = gNumberOfLogRecordsInBuffer;
    if (count < 2u) {
        return;
    }
    bool swapped = true;
    for (uint32_t end = count - 1u; swapped && end > 0; --end) {
        swapped = false;
        for (uint32_t i = 0; i < end; ++i) {
            if (gLogBuf[i + 1u].JrwTimeStamp < gLogBuf[i].JrwTimeStamp) {
                const S_LogRecord held = gLogBuf[i];
                gLogBuf[i] = gLogBuf[i + 1u];
                gLogBuf[i + 1u] = held;
                swapped = true;
            }
        }
    }
}
