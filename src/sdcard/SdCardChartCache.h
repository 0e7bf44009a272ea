// The 31-day chart cache in SDRAM, its history load from the store and its midnight roll, all on
// the SD Card Thread. Not built yet: the hooks are in place in the SD Card Thread's start-up,
// pass and intake.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "chamber/AppLogRecord.h"
#include "store/JrwTripleCircular.h"

// Request of a chart history load (set by the chart rebuild, cleared by the SD Card Thread).
extern volatile uint32_t gIsLoadNewChartLogs;
// 1 once the first load after a rebuild has completed.
extern volatile uint32_t gIsInitialChartLoadComplete;
// The next midnight roll is due when gSeconds2017 is above this.
extern volatile uint32_t gNextFullReloadJrwTimeStamp;

// Blank window and a request of the first load.
void powerOnInitChartRecords(void);
// Places one stored record in the window.
void publishIncrementalJrwChartRecord(const S_LogRecord* record);
// True when the retained bounds are not valid or records older than them have aged out of the
// store.
bool jrwChartRetainedStartOutdated(const jrw_tc_store* store);
// Finds the oldest retained record again.
void refreshJrwRetainedExportStart(void);
void loadAllChartLogs(void);
void rollChartWindowAtMidnight(void);
