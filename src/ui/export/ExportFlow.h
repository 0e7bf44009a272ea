// The data-log export dialogue ("Export Log Data" in the settings menu): start picker, end picker,
// file name on the keyboard, then the SD card service's export request with the progress screen
// following it. Each step is the forward button of the screen before it and checks again what it
// relies on (drive, start, range) against a fresh clock reading; the decisions are in
// ui/export/ExportRules.h. Every screen opens at the operator level with the crumb "Export Log
// Data". GUI system thread only; the range and the name are written before the request word.
//
// The chart has a way into the same dialogue (appGraphTemp_OnBtnExportToUSB), kept as the chart
// screen's button-8 callback; the chart screen has no button 8, so nothing enters it in this
// release. It runs the same steps with these differences: every screen returns to the chart
// screen, cancel and the progress result's button go back to the chart
// (appGraphTemp_DataLog_Progress_Cancel), and the start does not wait for the first chart load.
#pragma once

#include <stdint.h>
#include <time.h>

#include "ui/export/ExportRules.h"

// The start and end as edited on the pickers (UTC calendar fields).
extern struct tm gStartTime;
extern struct tm gEndTime;

// The settings menu's steps, in order.
void appMenuSettings_DataLog_StartTime(void);
void appMenuSettings_DataLog_EndTime(void);
void appMenuSettings_DataLog_FileName(void);
void appMenuSettings_DataLog_StartExport(void);
void appMenuSettings_DataLog_Progress(void);

// Recompute the derived start (or start and end) variables from the pickers' records and the
// clock; the checkers also return the start check or the range check.
void UpdateSaveDataLogStartDateTimeVars(void);
void UpdateSaveDataLogEndDateTimeVars(void);
E_DataLogExportRangeStatus UpdateSaveDataLogStartDateTimeChecker(void);
E_DataLogExportRangeStatus UpdateSaveDataLogEndDateTimeChecker(void);
// Moves the start forward to the oldest data that can be exported (see dataLogExportStartBoundary)
// when the chart cache knows the retained bounds.
E_DataLogExportStartAdjustment adjustDataLogExportStartSelection(void);

// The range message with Back to the start picker.
void showMenuSettingsExportRangeError(E_DataLogExportRangeStatus status);
// The start-changed message with Back to the start picker and Next to the end picker.
void showMenuSettingsExportStartAdjusted(E_DataLogExportStartAdjustment adjustment);

// The chart's way in and its steps, in order; then its way out, which reopens the chart.
void appGraphTemp_OnBtnExportToUSB(void);
void appGraphTemp_DataLog_StartTime(void);
void appGraphTemp_DataLog_EndTime(void);
void appGraphTemp_DataLog_FileName(void);
void appGraphTemp_DataLog_StartExport(void);
void appGraphTemp_DataLog_Progress(void);
void appGraphTemp_DataLog_Progress_Cancel(void);
// The chart's range message and start-changed message, as the settings menu's above.
void showGraphExportRangeError(E_DataLogExportRangeStatus status);
void showGraphExportStartAdjusted(E_DataLogExportStartAdjustment adjustment);
