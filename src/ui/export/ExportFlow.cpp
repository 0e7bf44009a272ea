#include "ui/export/ExportFlow.h"

#include <stdio.h>
#include <string.h>

#include "clock/RtcCalendar.h"
#include "clock/RtcClock.h"
#include "core/AppRelease.h"
#include "core/AppVariables.h"
#include "sdcard/SdCardChartCache.h"
#include "sdcard/SdCardExport.h"
#include "ui/frame/HMI_MainEventHandler.h"
#include "ui/screens/entry/DateTimePickerScreen.h"
#include "ui/screens/entry/KeyboardScreen.h"
#include "ui/screens/home/HomeScreen.h"
#include "ui/screens/menus/MenuTree.h"
#include "ui/screens/messages/MsgNavScreen.h"
#include "ui/screens/messages/ProgressScreen.h"
#include "ui/screens/settings/UnitIdentity.h"
#include "ui/tables/TLQ_Gui_resources.h"
#include "ui/tables/TLQ_Gui_specifications.h"
#include "usb/UsbExportWriter.h"
#include "usb/UsbService.h"
#include "ui/service/ServiceScreenSupport.h"

struct tm gStartTime;
struct tm gEndTime;

static_assert(DATA_LOG_EXPORT_NAME_BYTES == USB_EXPORT_FILE_NAME_BYTES, "the name fits the USB job's buffer");

namespace {

char startTimeJrwFileNameStr[64] = "Not Set";
char endTimeJrwFileNameStr[64] = "Not Set";
struct tm currentTimeToCompare;
int64_t currentTimeUtcSeconds;
uint32_t currentTimeJrwSeconds;
// Room for the longest model text of the table, so that no model overruns it.
char modelNameStr[MODEL_STRING_MIN_CHARS];
char mExportStartAdjustedMessage[DATA_LOG_EXPORT_ADJUSTED_MESSAGE_BYTES];

uint32_t jrwSeconds(int64_t utc) {
    return static_cast<uint32_t>(utc - RTC_UNIX_SECONDS_AT_2017);
}

void readClock() {
    GetTimeDateFromRtc(&currentTimeToCompare);
    currentTimeUtcSeconds = RtcCalendarToUtc(&currentTimeToCompare);
    currentTimeJrwSeconds = jrwSeconds(currentTimeUtcSeconds);
}

bool driveMounted() {
    return gIsUsbStickMounted != 0u;
}

// The chart cache knows the oldest retained record (read field by field: a stale value only
// changes whether the start moves). The earlier release keeps hour files, not a store: it knows no
// retained bounds and neither moves the start nor refuses a range for them.
bool retainedBoundsKnown() {
    if constexpr (kAppEarlierRelease) {
        return false;
    } else {
        return gJrwChartCacheStatus.State == JRW_CHART_CACHE_COMPLETE &&
               gJrwChartCacheStatus.RetainedBoundsValid != 0u;
    }
}

uint32_t retainedOldestTimestamp() {
    if constexpr (kAppEarlierRelease) {
        return 0;
    } else {
        return gJrwChartCacheStatus.RetainedOldestTimestamp;
    }
}

// Hands the written range and name to the SD Card Thread: the store's export request, or the
// earlier release's request flag (its SD Card Thread stages the records from the hour files and
// the progress screen follows the USB job's percentage).
void requestExport() {
    if constexpr (kAppEarlierRelease) {
        mProgressUsesJrwExportStatus = false;
        gIsNewUsbExportLogProcess = 1;
    } else {
        mProgressJrwExportRequestId = SdCardRequestJrwCustomerExport();
        mProgressUsesJrwExportStatus = true;
    }
}

// What sets the dialogue's two ways in apart. The settings menu's dialogue returns to the settings
// menu and waits for the first chart load before it starts; the chart's returns to the chart and
// starts at once (the chart is only shown once that load has ended). Each way has its own steps,
// so that its screens' buttons lead on within the same way.
struct S_DataLogExportWay {
    GX_WIDGET* (*returnScreen)(void); // the return screen of every screen of the dialogue
    T_ScreenFunc leave;               // cancel, the refusals' way out, the progress result's button
    T_ScreenFunc startTime;           // the way's steps, for its screens' buttons
    T_ScreenFunc endTime;
    T_ScreenFunc fileName;
    T_ScreenFunc startExport;
    bool waitsForFirstChartLoad; // the start refuses while the first chart load has not ended
};

GX_WIDGET* chartReturn(void) {
    return gx_widget_of(&GraphTempScreen);
}

constexpr S_DataLogExportWay kSettingsMenuExport = {
    .returnScreen = serviceSettingsReturn,
    .leave = appMenuSettings,
    .startTime = appMenuSettings_DataLog_StartTime,
    .endTime = appMenuSettings_DataLog_EndTime,
    .fileName = appMenuSettings_DataLog_FileName,
    .startExport = appMenuSettings_DataLog_StartExport,
    .waitsForFirstChartLoad = true,
};

constexpr S_DataLogExportWay kChartExport = {
    .returnScreen = chartReturn,
    .leave = appGraphTemp_DataLog_Progress_Cancel,
    .startTime = appGraphTemp_DataLog_StartTime,
    .endTime = appGraphTemp_DataLog_EndTime,
    .fileName = appGraphTemp_DataLog_FileName,
    .startExport = appGraphTemp_DataLog_StartExport,
    .waitsForFirstChartLoad = false,
};

void noUsbDrive(const S_DataLogExportWay& way) {
    newMsgNavScreen(OPERATOR_ACCESS, GX_STRING_ID_T_EXPORT_LOG, way.returnScreen(), way.leave,
                    GX_PIXELMAP_ID_T_BT_CANCEL, doNothingFunction, 0, GX_STRING_ID_T_NO_USB_FOUND, "");
}

// The range message with Back to the start picker.
void showExportRangeError(const S_DataLogExportWay& way, E_DataLogExportRangeStatus status) {
    newMsgNavScreen(OPERATOR_ACCESS, GX_STRING_ID_T_EXPORT_LOG, way.returnScreen(), way.startTime,
                    GX_PIXELMAP_ID_T_BT_ARRREV, doNothingFunction, 0, GX_STRING_ID_U_BLANK,
                    dataLogExportRangeMessage(status));
}

// The start-changed message with Back to the start picker and Next to the end picker.
void showExportStartAdjusted(const S_DataLogExportWay& way, E_DataLogExportStartAdjustment adjustment) {
    dataLogExportStartAdjustedMessage(adjustment, gStartTimeUtcSeconds, mExportStartAdjustedMessage,
                                      sizeof(mExportStartAdjustedMessage));
    newMsgNavScreen(OPERATOR_ACCESS, GX_STRING_ID_T_EXPORT_LOG, way.returnScreen(), way.startTime,
                    GX_PIXELMAP_ID_T_BT_ARRREV, way.endTime, GX_PIXELMAP_ID_T_BT_ARRFWD, GX_STRING_ID_U_BLANK,
                    mExportStartAdjustedMessage);
}

// Step 1: the start picker at the clock's date and time.
void exportStartTime(const S_DataLogExportWay& way) {
    if (way.waitsForFirstChartLoad && gIsInitialChartLoadComplete == 0u) {
        newMsgNavScreen(OPERATOR_ACCESS, GX_STRING_ID_T_EXPORT_LOG, way.returnScreen(), way.leave,
                        GX_PIXELMAP_ID_T_BT_CANCEL, doNothingFunction, 0, GX_STRING_ID_DATALOG_WAIT_MSG, "");
        return;
    }
    if (!driveMounted()) {
        noUsbDrive(way);
        return;
    }
    gEnteredStartTimeJrwSeconds = 0;
    GetTimeDateFromRtc(&gStartTime);
    newDateTimePickerScreen(OPERATOR_ACCESS, GX_STRING_ID_T_EXPORT_LOG, way.returnScreen(), way.leave,
                            GX_PIXELMAP_ID_T_BT_CANCEL, way.endTime, GX_PIXELMAP_ID_T_BT_ARRFWD,
                            GX_STRING_ID_S_START_DATE_RNG, nullptr, &gStartTime);
}

// Step 2: the start picked; checked, moved to the oldest exportable data if need be, then the end
// picker at the clock's date and time.
void exportEndTime(const S_DataLogExportWay& way) {
    if (!driveMounted()) {
        noUsbDrive(way);
        return;
    }
    const E_DataLogExportRangeStatus start = UpdateSaveDataLogStartDateTimeChecker();
    if (start != DATA_LOG_EXPORT_RANGE_VALID) {
        showExportRangeError(way, start);
        return;
    }
    if (!kAppEarlierRelease && !retainedBoundsKnown()) {
        showExportRangeError(way, DATA_LOG_EXPORT_NO_RETAINED_DATA);
        return;
    }
    if (gEnteredStartTimeJrwSeconds == 0u) {
        gEnteredStartTimeJrwSeconds = gStartTimeJrwSeconds;
    }
    const E_DataLogExportStartAdjustment adjustment = adjustDataLogExportStartSelection();
    if (adjustment != DATA_LOG_EXPORT_START_UNCHANGED) {
        showExportStartAdjusted(way, adjustment);
        return;
    }
    GetTimeDateFromRtc(&gEndTime);
    newDateTimePickerScreen(OPERATOR_ACCESS, GX_STRING_ID_T_EXPORT_LOG, way.returnScreen(), way.leave,
                            GX_PIXELMAP_ID_T_BT_CANCEL, way.fileName, GX_PIXELMAP_ID_T_BT_ARRFWD,
                            GX_STRING_ID_S_ENDING_DATE_RNG, nullptr, &gEndTime);
}

// Step 3: the end picked; the range checked, then the proposed file name on the keyboard.
void exportFileName(const S_DataLogExportWay& way) {
    if (!driveMounted()) {
        noUsbDrive(way);
        return;
    }
    const E_DataLogExportRangeStatus range = UpdateSaveDataLogEndDateTimeChecker();
    if (range != DATA_LOG_EXPORT_RANGE_VALID) {
        showExportRangeError(way, range);
        return;
    }
    snprintf(modelNameStr, sizeof(modelNameStr), "%s", p2ModelStrings[appSafeModelIndex()]);
    dataLogExportProposedName(modelNameStr, gRamConfig.Sys_SerialNumber, startTimeJrwFileNameStr,
                              endTimeJrwFileNameStr, gExportToUsbFileName, sizeof(gExportToUsbFileName));
    newKeyboardScreen(OPERATOR_ACCESS, GX_STRING_ID_T_EXPORT_LOG, way.returnScreen(), way.leave,
                      GX_PIXELMAP_ID_T_BT_CANCEL, way.startExport, GX_PIXELMAP_ID_T_BT_ARRFWD,
                      GX_STRING_ID_T_XLOG_FILENAME, nullptr, gExportToUsbFileName,
                      DATA_LOG_EXPORT_NAME_CHARS);
}

// Step 5: the range checked once more, then the progress screen and the export request.
void exportProgress(const S_DataLogExportWay& way) {
    const E_DataLogExportRangeStatus range = UpdateSaveDataLogEndDateTimeChecker();
    if (range != DATA_LOG_EXPORT_RANGE_VALID) {
        showExportRangeError(way, range);
        return;
    }
    dataLogExportAppendExtension(gExportToUsbFileName, sizeof(gExportToUsbFileName));
    S_ProgressScreenCache& cache = S_Progress.Cache;
    const GX_CHAR* copying = nullptr;
    gx_system_string_get(GX_STRING_ID_T_COPY_LG_DATA_NO_OFF, &copying);
    snprintf(cache.char512, sizeof(cache.char512), "\r%s\r%s", copying != nullptr ? copying : "",
             gExportToUsbFileName);
    newProgressScreen(GX_STRING_ID_T_EXPORT_LOG, way.returnScreen(), way.leave, way.leave, 0, cache.char512,
                      GX_STRING_ID_T_CP_LG_DATA, GX_STRING_ID_T_SD_901, GX_STRING_ID_T_USB_902,
                      GX_STRING_ID_T_CP_LG_DATA);
    // The range and the name are written; the request is the last word.
    requestExport();
}

// Step 4: the file name confirmed on the keyboard; taken from its input box, then step 5.
void exportStartExport(const S_DataLogExportWay& way) {
    if (!driveMounted()) {
        noUsbDrive(way);
        return;
    }
    GX_CHAR* text = nullptr;
    UINT length = 0;
    gx_single_line_text_input_buffer_get(&KeyboardScreen.KeyboardScreen_KeyboardInputBox, &text, &length,
                                         GX_NULL);
    if (text == nullptr || length == 0u) {
        newMsgNavScreen(OPERATOR_ACCESS, GX_STRING_ID_T_EXPORT_LOG, S_KeyboardEntry.p2gxWidReturnScreen,
                        way.leave, GX_PIXELMAP_ID_T_BT_ARRREV, doNothingFunction, 0,
                        GX_STRING_ID_T_INVALID_FILE_NAME, "");
        return;
    }
    const size_t copied = length < DATA_LOG_EXPORT_NAME_CHARS ? length : DATA_LOG_EXPORT_NAME_CHARS;
    memcpy(gExportToUsbFileName, text, copied);
    gExportToUsbFileName[copied] = '\0';
    exportProgress(way);
}

} // namespace

void UpdateSaveDataLogStartDateTimeVars(void) {
    gStartTimeUtcSeconds = RtcCalendarToUtc(&gStartTime);
    gStartTimeJrwSeconds = jrwSeconds(gStartTimeUtcSeconds);
    dataLogExportFileNameTime(gStartTimeUtcSeconds, startTimeJrwFileNameStr, sizeof(startTimeJrwFileNameStr));
    readClock();
}

void UpdateSaveDataLogEndDateTimeVars(void) {
    gEndTimeUtcSeconds = RtcCalendarToUtc(&gEndTime);
    gEndTimeJrwSeconds = jrwSeconds(gEndTimeUtcSeconds);
    dataLogExportFileNameTime(gEndTimeUtcSeconds, endTimeJrwFileNameStr, sizeof(endTimeJrwFileNameStr));
    readClock();
}

E_DataLogExportRangeStatus UpdateSaveDataLogStartDateTimeChecker(void) {
    UpdateSaveDataLogStartDateTimeVars();
    return validateDataLogExportStartAt(gStartTimeUtcSeconds, currentTimeUtcSeconds);
}

E_DataLogExportRangeStatus UpdateSaveDataLogEndDateTimeChecker(void) {
    UpdateSaveDataLogStartDateTimeVars();
    UpdateSaveDataLogEndDateTimeVars();
    return validateDataLogExportRangeAt(gStartTimeUtcSeconds, gEndTimeUtcSeconds, currentTimeUtcSeconds);
}

E_DataLogExportStartAdjustment adjustDataLogExportStartSelection(void) {
    int64_t start = gStartTimeUtcSeconds;
    const E_DataLogExportStartAdjustment adjustment = dataLogExportStartBoundary(
        &start, currentTimeUtcSeconds, retainedBoundsKnown(), retainedOldestTimestamp());
    if (adjustment != DATA_LOG_EXPORT_START_UNCHANGED) {
        PopulateTimeDateFromUtc(&gStartTime, start);
        UpdateSaveDataLogStartDateTimeVars();
    }
    return adjustment;
}

// ----- the settings menu's dialogue -----

void appMenuSettings_DataLog_StartTime(void) {
    exportStartTime(kSettingsMenuExport);
}

void appMenuSettings_DataLog_EndTime(void) {
    exportEndTime(kSettingsMenuExport);
}

void appMenuSettings_DataLog_FileName(void) {
    exportFileName(kSettingsMenuExport);
}

void appMenuSettings_DataLog_StartExport(void) {
    exportStartExport(kSettingsMenuExport);
}

void appMenuSettings_DataLog_Progress(void) {
    exportProgress(kSettingsMenuExport);
}

void showMenuSettingsExportRangeError(E_DataLogExportRangeStatus status) {
    showExportRangeError(kSettingsMenuExport, status);
}

void showMenuSettingsExportStartAdjusted(E_DataLogExportStartAdjustment adjustment) {
    showExportStartAdjusted(kSettingsMenuExport, adjustment);
}

// ----- the chart's dialogue -----

void appGraphTemp_OnBtnExportToUSB(void) {
    appGraphTemp_DataLog_StartTime();
}

void appGraphTemp_DataLog_StartTime(void) {
    exportStartTime(kChartExport);
}

void appGraphTemp_DataLog_EndTime(void) {
    exportEndTime(kChartExport);
}

void appGraphTemp_DataLog_FileName(void) {
    exportFileName(kChartExport);
}

void appGraphTemp_DataLog_StartExport(void) {
    exportStartExport(kChartExport);
}

void appGraphTemp_DataLog_Progress(void) {
    exportProgress(kChartExport);
}

void appGraphTemp_DataLog_Progress_Cancel(void) {
    appGraphTemp();
}

void showGraphExportRangeError(E_DataLogExportRangeStatus status) {
    showExportRangeError(kChartExport, status);
}

void showGraphExportStartAdjusted(E_DataLogExportStartAdjustment adjustment) {
    showExportStartAdjusted(kChartExport, adjustment);
}
