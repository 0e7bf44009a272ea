// The earlier release's "SD Card Thread": it takes the FAT volume the platform's start opened,
// builds and loads the chart window, and then serves the first set request word of each pass.
#include <string.h>

#include "chamber/PeriodicLogRecord.h"
#include "clock/RtcClock.h"
#include "core/AppVariables.h"
#include "earlier/EarlierSdCard.h"
#include "legacy/LegacyFatLog.h"
#include "sdcard/SdCardChartCache.h"
#include "sdcard/SdCardDetection.h"
#include "sdcard/SdCardExport.h"
#include "sdcard/SdCardService.h"
#include "supervision/Supervision.h"
#include "synergy_gen/Thread_SdCard.h"
#include "synergy_gen/common_data.h"

volatile uint32_t gIsSdCardBusy;

namespace {

constexpr ULONG kPassSleepTicks = 10;

S_LogRecord mRecordToWrite;

void countCardError(void) {
    mSdErrorCount = mSdErrorCount + 1u;
    AppSystemErrorSet(SYS_ERR_BIT_SD_CARD_SYSTEM);
}

// Takes the record a request word stands for and clears the word in one step, so that a record
// built while this one is written waits for the next pass instead of being torn or lost. The
// staging record is another thread's, read byte by byte as it stands in memory.
bool takeRecord(S_LogRecord* out, const S_LogRecord& staged, volatile uint32_t& request) {
    const volatile unsigned char* from = reinterpret_cast<const volatile unsigned char*>(&staged);
    unsigned char* to = reinterpret_cast<unsigned char*>(out);
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    const bool taken = request == 1u;
    if (taken) {
        for (size_t i = 0; i < sizeof(S_LogRecord); ++i) {
            to[i] = from[i];
        }
        request = 0;
    }
    tx_interrupt_control(posture);
    return taken;
}

// True when an hour file took the record.
bool writeTakenRecord(void) {
    earlierClaimSdCard(EARLIER_CARD_CLAIM_TICKS);
    const bool written = saveEarlierLogRecord(&mRecordToWrite);
    earlierReleaseSdCard();
    gSdLogRecordsCompleted = gSdLogRecordsCompleted + 1u;
    return written;
}

} // namespace

bool earlierTakePeriodicRecord(S_LogRecord* out) {
    return takeRecord(out, gLogRecordToSave, gIsSavePeriodicLog);
}

bool earlierTakeEventRecord(S_LogRecord* out) {
    return takeRecord(out, gEventLogRecordToSave, gIsSaveEventLog);
}

void earlierClaimSdCard(uint32_t ticks) {
    for (uint32_t waited = 0; gIsSdCardBusy == 1u && gIsExportingData == 0 && waited < ticks; ++waited) {
        (void)tx_thread_sleep(1);
    }
    gIsSdCardBusy = 1;
}

void earlierReleaseSdCard(void) {
    gIsSdCardBusy = 0;
}

void earlierSdCardStartup(void) {
    gSdCardFormatStatus = FX_MEDIA_NOT_OPEN;
    if (gIsSdCardAvailable == 1u) {
        sdCard_ptr = &g_fx_media_sd;
        strncpy(sd_volume, g_fx_media_sd.fx_media_name != nullptr ? g_fx_media_sd.fx_media_name : "",
                sizeof(sd_volume) - 1u);
        sd_volume[sizeof(sd_volume) - 1u] = '\0';
        if (fx_directory_default_set(sdCard_ptr, "\\") != FX_SUCCESS) {
            countCardError();
        }
        UINT attributes = 0;
        gSdCardFormatStatus = fx_file_attributes_read(sdCard_ptr, EARLIER_FORMAT_MARKER_FILE, &attributes);
    } else {
        countCardError();
    }
    while (gIsClockInitialized == 0) {
        (void)tx_thread_sleep(1);
    }
    powerOnInitChartRecords();
    AppPowerOnStatusSet(POWER_ON_SD_CARD_OK);
}

void earlierSdCardPass(void) {
    if (gIsNewLoadLogRecords == 1u) {
        earlierClaimSdCard(EARLIER_CARD_CLAIM_TICKS);
        LoadLogRecords(0, 0.0f);
        earlierReleaseSdCard();
        gIsNewLoadLogRecords = 0;
    } else if (earlierTakePeriodicRecord(&mRecordToWrite)) {
        // The chart follows the log: once a minute record is in the hour files, a later pass loads
        // today's day of the window from them again (with the event records written meanwhile).
        if (writeTakenRecord()) {
            gIsLoadNewChartLogs = 1;
        }
    } else if (earlierTakeEventRecord(&mRecordToWrite)) {
        (void)writeTakenRecord();
    } else if (gIsLoadNewChartLogs == 1u) {
        loadAllChartLogs();
        gIsLoadNewChartLogs = 0;
    } else if (gIsNewUsbExportLogProcess == 1u) {
        gIsNewUsbExportLogProcess = 0;
        loadExportLogDataToSdram();
    } else if (gIsEraseAllLogRecords == 1u) {
        formatSDCard();
        gIsEraseAllLogRecords = 0;
    }
    // No midnight roll: the whole window is built and loaded again.
    if (gSeconds2017 > gNextFullReloadJrwTimeStamp) {
        powerOnInitChartRecords();
    }
    (void)tx_thread_sleep(kPassSleepTicks);
}

void Thread_SdCard_entry(void) {
    earlierSdCardStartup();
    for (;;) {
        earlierSdCardPass();
    }
}
