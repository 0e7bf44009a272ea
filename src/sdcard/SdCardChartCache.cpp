#include "sdcard/SdCardChartCache.h"

volatile uint32_t gIsLoadNewChartLogs;
volatile uint32_t gIsInitialChartLoadComplete;
volatile uint32_t gNextFullReloadJrwTimeStamp = 0xFFFFFFFFu;

void powerOnInitChartRecords(void) {}

void publishIncrementalJrwChartRecord(const S_LogRecord* record) {
    (void)record;
}

bool jrwChartRetainedStartOutdated(const jrw_tc_store* store) {
    (void)store;
    return false;
}

void refreshJrwRetainedExportStart(void) {}

void loadAllChartLogs(void) {}

void rollChartWindowAtMidnight(void) {}
