/*
 * Drives the home screen (MainScreen) and the chart-loading screen. MainScreenEventHandler starts
 * a periodic GUIX timer on show. refreshTimerEvent counts its events, and every
 * MAIN_SCREEN_REFRESH_EVENTS of them it runs oneSecondRefresh. That refresh first lets the
 * qualification dashboard and the home notices take over, then redraws the heater, temperature,
 * clock, status lines, side prompts, alarm pictures and recording marker from shared globals. The
 * chart button and appGraphTemp open the chart only when its cache is loaded and not being
 * changed; otherwise they open an error screen or the loading screen, whose one-shot timer calls
 * appGraphTemp again.
 */
#include "ui/screens/home/HomeScreen.h"

#include <stdio.h>
#include <string.h>
#include <time.h>

#include "chamber/ChamberTemperature.h"
#include "chamber/HeaterControl.h"
#include "chamber/PidTuneRecording.h"
#include "clock/RtcCalibration.h"
#include "clock/RtcClock.h"
#include "core/AppRelease.h"
#include "core/AppVariables.h"
#include "core/AppVeeprom.h"
#include "sdcard/SdCardChartCache.h"
#include "ui/frame/HMI_MainEventHandler.h"
#include "ui/screens/chart/ChartScreens.h"
#include "ui/screens/entry/AccessPrompt.h"
#include "ui/screens/entry/DataEntryScreens.h"
#include "ui/screens/home/HomeAlarms.h"
#include "ui/screens/home/HomeNotices.h"
#include "ui/screens/menus/DateTimeSetting.h"
#include "ui/screens/menus/MenuTree.h"
#include "ui/screens/menus/SetPointSetting.h"
#include "ui/screens/messages/MsgNavScreen.h"
#include "ui/screens/settings/AlarmSettings.h"
#include "ui/screens/settings/UnitIdentity.h"
#include "ui/service/QualificationService.h"
#include "ui/tables/TLQ_Gui_specifications.h"
#include "usb/UsbService.h"

// Timer events since the last refresh; reset to 0 when it reaches MAIN_SCREEN_REFRESH_EVENTS.
uint32_t mCycleCount;
// Refreshes so far; its low bit drives the recording marker's blink.
uint32_t mBlinkCount;
// Acts only when exactly 1, and takes precedence over gIsShowUsbMountDiagnostics in
// showSidePrompts.
volatile uint32_t gIsShowMainScreenDiagnostics;
// Checked only while the main-screen diagnostics are off.
volatile uint32_t gIsShowUsbMountDiagnostics;

namespace {

// The prompt texts live in file-scope buffers, so the pointer each gx_prompt_text_set receives
// stays valid after the function returns.
char tempPad[16];
char tempSpPad[16];
char rtcDateTimeDisplayValStr[DATE_TIME_TEXT_CHARS];
char recordingPad[8];
char msDoorPad[HOME_DIAGNOSTIC_TEXT_CHARS];
char msRailPad[HOME_DIAGNOSTIC_TEXT_CHARS];
char msRhTempPad[HOME_DIAGNOSTIC_TEXT_CHARS];
char tempTotalPad[HOME_DIAGNOSTIC_TEXT_CHARS];
char tempMainDetailPad[HOME_DIAGNOSTIC_TEXT_CHARS];
char strGenericLine2[GX_PROMPT_TEXT_SIZE];
char strGenericLine3[GX_PROMPT_TEXT_SIZE];
// The literal is split because a hex escape takes every following hex digit, and C is a hex digit.
const char mDegreeC[] = "\xC2\xB0"
                        "C";

// The chamber temperature while its measurement may be used, else "--.-".
void showTemperature() {
    const S_ChamberTemperature reading = ChamberTemperatureGet();
    // Any value other than exactly 1 counts as unusable and shows the string resource instead of a
    // number.
    if (reading.IsValid != 1u) {
        gx_prompt_text_id_set(&MainScreen.MainScreen_TempDisplayValPrompt, GX_STRING_ID_N_TEMP_INIT);
        return;
    }
    homeTemperatureText(tempPad, sizeof(tempPad), reading.Celsius);
    gx_prompt_text_set(&MainScreen.MainScreen_TempDisplayValPrompt, tempPad);
}

void showSetPoint() {
    // Runs only on focus gained, not on the refresh, so a set point changed elsewhere appears when
    // the screen regains focus; 37.0 gives "37.0".
    snprintf(tempSpPad, sizeof(tempSpPad), "%2.1f", (double)gRamConfig.MainTemp_SetPoint);
    gx_prompt_text_set(&MainScreen.MainScreen_TempSetPointPrompt, tempSpPad);
    gx_prompt_text_set(&MainScreen.MainScreen_MainScreenMainTempUnits, mDegreeC);
}

void showHeater() {
    // Read once so both bars use the same value. The second bar works as an on/off flag: 1 only
    // when the ticks exceed HEATER_BAR_ACTIVE_TICKS.
    const int32_t on_ticks = gMainHeaterOnTicks;
    gx_progress_bar_value_set(&MainScreen.MainScreen_HeatActivatedProgress, on_ticks);
    gx_progress_bar_value_set(&MainScreen.MainScreen_HeatActivatedProgress_1,
                              on_ticks > HEATER_BAR_ACTIVE_TICKS ? 1 : 0);
}

// The clock calibration's lines: the accuracy test's three results, the running calibration's
// count, or nothing.
void showStatusLines() {
    if (gIsClkDisplayAccuracyTestMain == 1u) {
        gx_prompt_text_set(&MainScreen.MainScreen_GenericLine1, gClkCommentOne);
        gx_prompt_text_set(&MainScreen.MainScreen_GenericLine2, gClkCommentTwo);
        gx_prompt_text_set(&MainScreen.MainScreen_GenericLine3, gClkCommentThree);
        return;
    }
    // Both lines are emptied first, so they go blank once calibration stops.
    strGenericLine2[0] = '\0';
    strGenericLine3[0] = '\0';
    if (gIsCalibratingClock == 1u) {
        snprintf(strGenericLine2, sizeof(strGenericLine2),
                 "Set time after calibrating to activate new settings.");
        snprintf(strGenericLine3, sizeof(strGenericLine3), "Calibrating time.  %lu elapsed seconds",
                 (unsigned long)gCalibrationSeconds);
    }
    gx_prompt_text_set(&MainScreen.MainScreen_GenericLine1, "");
    gx_prompt_text_set(&MainScreen.MainScreen_GenericLine2, strGenericLine2);
    gx_prompt_text_set(&MainScreen.MainScreen_GenericLine3, strGenericLine3);
}

// The side prompts by machine type: the three sensor labels of the other machine, or the
// diagnostics a service code switched on.
void showSidePrompts() {
    const uint32_t machine = gRamConfig.Sys_MachineType;
    // Any machine type other than these two leaves the side prompts untouched.
    if (machine == MACHINE_TYPE_VUNE) {
        gx_prompt_text_set(&MainScreen.MainScreen_Main_DoorTempPrompt, "Dr ");
        gx_prompt_text_set(&MainScreen.MainScreen_Main_RailTempPrompt, "Rl ");
        gx_prompt_text_set(&MainScreen.MainScreen_Main_RhSensorTempPrompt, "Rh ");
        return;
    }
    if (machine != MACHINE_TYPE_TLQ) {
        return;
    }
    if (gIsShowMainScreenDiagnostics == 1u) {
        // %+5ld forces a sign and pads to five characters, so a term of 12 shows as "P  +12".
        snprintf(msDoorPad, sizeof(msDoorPad), "P%+5ld", (long)gTlqKpTicks);
        snprintf(msRailPad, sizeof(msRailPad), "I%+5ld", (long)gTlqKiTicks);
        snprintf(msRhTempPad, sizeof(msRhTempPad), "D%+5ld", (long)gTlqKdTicks);
        snprintf(tempTotalPad, sizeof(tempTotalPad), "T%+5ld", (long)gTlqTotalTicks);
        // Counts of more than seven digits are cut at the line's 19 characters.
        char counts[32];
        snprintf(counts, sizeof(counts), "AD %7lu %7lu", (unsigned long)gMainAdCts_RTD,
                 (unsigned long)gMainAdCts_LM73);
        // Copying sizeof - 1 bytes and forcing the terminator keeps at most that many characters;
        // two seven-digit counts make 18.
        memcpy(tempMainDetailPad, counts, sizeof(tempMainDetailPad) - 1u);
        tempMainDetailPad[sizeof(tempMainDetailPad) - 1u] = '\0';
        // Two seven-digit counts need the smaller font to stay inside the prompt.
        gx_prompt_font_set(&MainScreen.MainScreen_Main_DecMainTempPrompt, HOME_COUNTS_FONT);
    } else if (gIsShowUsbMountDiagnostics == 1u) {
        snprintf(msDoorPad, sizeof(msDoorPad), "USB %1lu", (unsigned long)gIsUsbStickMounted);
        snprintf(msRailPad, sizeof(msRailPad), "P %3lu", (unsigned long)gPlugEventCount);
        snprintf(msRhTempPad, sizeof(msRhTempPad), "U %4lu", (unsigned long)gUnPlugEventCount);
        // A single space clears the last two prompts, which the USB view does not use.
        snprintf(tempTotalPad, sizeof(tempTotalPad), " ");
        snprintf(tempMainDetailPad, sizeof(tempMainDetailPad), " ");
    } else {
        // With neither diagnostic on, the prompts keep whatever they last showed.
        return;
    }
    gx_prompt_text_set(&MainScreen.MainScreen_Main_DoorTempPrompt, msDoorPad);
    gx_prompt_text_set(&MainScreen.MainScreen_Main_RailTempPrompt, msRailPad);
    gx_prompt_text_set(&MainScreen.MainScreen_Main_RhSensorTempPrompt, msRhTempPad);
    gx_prompt_text_set(&MainScreen.MainScreen_Main_TotalTicksPrompt, tempTotalPad);
    gx_prompt_text_set(&MainScreen.MainScreen_Main_DecMainTempPrompt, tempMainDetailPad);
}

void setPicture(GX_PIXELMAP_BUTTON* button, GX_RESOURCE_ID id) {
    // HOME_PICTURE_KEEP skips the call; any other id becomes the normal, selected and disabled
    // picture alike.
    if (id != HOME_PICTURE_KEEP) {
        gx_pixelmap_button_pixelmap_set(button, id, id, id);
    }
}

// The alarm indicators and the mute button for the alarm the announcements show.
void showAlarms() {
    S_Alarms alarms[ALARM_NUM_OF_ALARM_TYPES];
    AlarmsCopy(alarms);
    // The modulo keeps the index inside the copied slots whatever mCurrentAlarmType holds.
    const S_HomeAlarmPictures p = homeAlarmPictures(&alarms[mCurrentAlarmType % ALARM_NUM_OF_ALARM_TYPES],
                                                    mAlarmBlinkCount, mAreAlarmsMuted != 0u);
    setPicture(&MainScreen.MainScreen_IndicatorDoorAlarm, p.IndicatorDoor);
    setPicture(&MainScreen.MainScreen_DoorAlarmIcon, p.DoorIcon);
    setPicture(&MainScreen.MainScreen_IndicatorTempAlarm, p.IndicatorTemp);
    setPicture(&MainScreen.MainScreen_TempAlarmIcon, p.TempIcon);
    setPicture(&MainScreen.MainScreen_MainMuteButton, p.Mute);
    // Clearing sets white text on a black fill; the text itself changes only when ErrorText is not
    // null.
    if (p.ClearErrorPrompt) {
        gx_prompt_text_color_set(&MainScreen.MainScreen_MainErrorPrompt, GX_COLOR_ID_A_KRV_WHITE,
                                 GX_COLOR_ID_A_KRV_WHITE, GX_COLOR_ID_A_KRV_WHITE);
        gx_widget_fill_color_set(gx_widget_of(&MainScreen.MainScreen_MainErrorPrompt),
                                 GX_COLOR_ID_A_KRV_BLACK, GX_COLOR_ID_A_KRV_BLACK, GX_COLOR_ID_A_KRV_BLACK);
    }
    if (p.ErrorText != nullptr) {
        gx_prompt_text_set(&MainScreen.MainScreen_MainErrorPrompt, p.ErrorText);
    }
}

// "-R-" blinking at 0.5 Hz while PID tuning values are recorded.
void showRecordingMarker() {
    // Odd counts always blank the marker. Even counts draw "-R-" only while recording and
    // otherwise return, so after recording stops, the blank from the last odd count stays.
    if ((mBlinkCount & 1u) != 0u) {
        snprintf(recordingPad, sizeof(recordingPad), " ");
    } else if (gIsRecordingPidTuneValues == 1u) {
        snprintf(recordingPad, sizeof(recordingPad), "-R-");
    } else {
        return;
    }
    gx_prompt_text_set(&MainScreen.MainScreen_Main_RecordingPrompt, recordingPad);
}

void oneSecondRefresh() {
    // After a reboot during a full qualification run the refresh hands over to its dashboard (the
    // earlier release has no qualification).
    if constexpr (!kAppEarlierRelease) {
        // When the dashboard takes over, nothing else in this refresh runs.
        if (serviceJrwSdqBootDashboardReturn()) {
            return;
        }
    }
    // A notice replaces the home screen; the refresh still completes.
    if (AppConfigIsOperational()) {
        serviceSdMissingHomeNotice();
    } else {
        serviceConfigRecoveryHomeNotice();
    }
    showHeater();
    // Counted before the marker is drawn, so the marker sees this refresh's parity.
    mBlinkCount = mBlinkCount + 1u;
    showTemperature();
    buildDateTimeDisplayVal(rtcDateTimeDisplayValStr, sizeof(rtcDateTimeDisplayValStr));
    gx_prompt_text_set(&MainScreen.MainScreen_DateTimeDisplayValPrompt, rtcDateTimeDisplayValStr);
    showStatusLines();
    showSidePrompts();
    showAlarms();
    showRecordingMarker();
}

// Every timer event: the review command word's "open the chart" first (the screen is then
// replaced), else the count towards the one-second refresh.
void refreshTimerEvent() {
    // Checked on every timer event, not only at the refresh. It is cleared before the chart opens,
    // so one command opens the chart once.
    if (gGraphReviewCommand == GRAPH_REVIEW_COMMAND_OPEN) {
        gGraphReviewCommand = 0;
        appGraphTemp();
        return;
    }
    mCycleCount = mCycleCount + 1u;
    // With N set by MAIN_SCREEN_REFRESH_EVENTS, events 1 to N-1 return here, and the Nth resets
    // the count and refreshes.
    if (mCycleCount < MAIN_SCREEN_REFRESH_EVENTS) {
        return;
    }
    mCycleCount = 0;
    oneSecondRefresh();
}

// The chart button works once the first chart load has completed; until then it shows its
// disabled picture (T_NV_GRF_DISABLED, from the screen's table) and takes no touch.
void showChartButton() {
    GX_WIDGET* button = gx_widget_of(&MainScreen.MainScreen_MainGraphButton);
    if (gIsInitialChartLoadComplete == 1u) {
        gx_widget_style_add(button, GX_STYLE_ENABLED);
    } else {
        gx_widget_style_remove(button, GX_STYLE_ENABLED);
    }
}

const char* dateTimePattern(uint32_t format) {
    switch (format) {
    case MAIN_TIME_DISPLAY_MMM_DD_HHMM_AM:
        return "%b %d %I:%M %p";
    case MAIN_TIME_DISPLAY_MMM_DD_HHMMSS_AM:
        return "%b %d %I:%M:%S %p";
    case MAIN_TIME_DISPLAY_DDMMM_HHMM_AM:
        return "%d %b %I:%M %p";
    case MAIN_TIME_DISPLAY_HHMM_AM:
        return "%I:%M %p";
    case MAIN_TIME_DISPLAY_HHMM_24:
        return "%H:%M";
    case MAIN_TIME_DISPLAY_MMM_DD_HHMM_24:
        return "%b %d %H:%M";
    case MAIN_TIME_DISPLAY_MMM_DD_HHMMSS_24:
        return "%b %d %H:%M:%S";
    case MAIN_TIME_DISPLAY_DDMMM_HHMM_24:
        return "%d %b %H:%M";
    default:
        return nullptr;
    }
}

} // namespace

void homeTemperatureText(char* text, size_t size, float celsius) {
    // Above 99.0 the decimal is dropped: 100.4 gives "100", 37.4 gives "37.4", and 99.0 itself
    // still gives "99.0".
    snprintf(text, size, celsius > 99.0f ? "%3.0f" : "%3.1f", (double)celsius);
}

void homeDateTimeText(char* text, size_t size, uint32_t format, const struct tm* time) {
    // Starts empty, so an unknown format leaves an empty string.
    text[0] = '\0';
    const char* pattern = dateTimePattern(format);
    // strftime returns 0 when the text does not fit in size, and the buffer's contents are then
    // unspecified, so it is emptied.
    if (pattern != nullptr && strftime(text, size, pattern, time) == 0) {
        text[0] = '\0';
    }
}

void buildDateTimeDisplayVal(char* text, size_t size) {
    // Zeroed, so any field the RTC read leaves unset is 0 for strftime.
    struct tm now = {};
    GetTimeDateFromRtc(&now);
    homeDateTimeText(text, size, gRamConfig.Ui_MainScreenTimeDisplayed, &now);
}

UINT MainScreenEventHandler(GX_WIDGET* window, GX_EVENT* event_ptr) {
    // These steps run on every event before the switch, so each event rewrites the header model
    // and the chart button's state.
    S_DataEntry.Cache.isSetpoint = false;
    PutModelIntoString(S_CurrentHeader.charModel);
    appHeaderModelShow(&MainScreen.MainScreen_Header);
    // An operator screen opened from here always asks for the operator code when one is set.
    S_AccessCodeEntrd.Operator = 0;
    showChartButton();
    switch (event_ptr->gx_event_type) {
    case GX_SIGNAL(IDB_SETPOINT_BUTTON, GX_EVENT_CLICKED):
        appMain_TemperatureSetpoint_Change();
        return GX_SUCCESS;
    case GX_SIGNAL(IDB_SETUP_1_BUTTON, GX_EVENT_CLICKED):
        appMenuSettings();
        return GX_SUCCESS;
    case GX_SIGNAL(IDB_MAIN_GRAPH_BUTTON, GX_EVENT_CLICKED):
        appGraphTemp();
        return GX_SUCCESS;
    case GX_SIGNAL(IDB_MAIN_MUTE_BTN, GX_EVENT_CLICKED):
        appAlarmMute();
        return GX_SUCCESS;
    case GX_SIGNAL(IDB_TEMP_ALARM_ICON, GX_EVENT_CLICKED):
        appMain_AlarmSettings_Temp_Change();
        return GX_SUCCESS;
    case GX_EVENT_SHOW:
        // Attached: the refresh runs from now on, whatever timer the opener started.
        gx_system_timer_start(window, MAIN_SCREEN_REFRESH_TIMER, MAIN_SCREEN_UPDATE_TICKS,
                              MAIN_SCREEN_UPDATE_TICKS);
        return gx_window_event_process(reinterpret_cast<GX_WINDOW*>(window), event_ptr);
    case GX_EVENT_FOCUS_GAINED:
        // Focus gained redraws the set point, which the refresh does not, and counts as one timer
        // event towards the refresh.
        showSetPoint();
        refreshTimerEvent();
        return GX_SUCCESS;
    case GX_EVENT_TIMER:
        // Timer events with other ids are consumed without any processing.
        if (event_ptr->gx_event_payload.gx_event_timer_id == MAIN_SCREEN_REFRESH_TIMER) {
            refreshTimerEvent();
        }
        return GX_SUCCESS;
    default:
        return gx_window_event_process(reinterpret_cast<GX_WINDOW*>(window), event_ptr);
    }
}

bool chartCacheReadyToShow(void) {
    // An odd gChartDataSequence is treated as the cache being changed, the same convention
    // appSdCardLook applies to gSdCardStatusSequence.
    return gIsInitialChartLoadComplete == 1u && gLoadChartLogsStatus == LOAD_COMPLETE &&
           (gChartDataSequence & 1u) == 0u;
}

void appGraphTemp(void) {
    // The RTC time is stored in mTimeSet before any branch, including when only the wait screen
    // opens.
    GetTimeDateFromRtc(&mTimeSet);
    if (chartCacheReadyToShow()) {
        appGraphTempOpen();
    } else if (gLoadChartLogsStatus == LOAD_ERROR) {
        (void)newMsgNavScreen(OPERATOR_ACCESS, GX_STRING_ID_T_DATA_LOGC, gx_widget_of(&MainScreen),
                              appOnMsgNavScreenDefaultFunction, GX_PIXELMAP_ID_T_BT_CANCEL, doNothingFunction,
                              0, GX_STRING_ID_T_ERR_XLOG_SD, GX_NULL);
    } else {
        // Still loading: the wait screen opens, and its timer calls back here.
        appMainDatalogWait();
    }
}

// The loading screen tries the chart again on each of its timer events (every 100 ms once its
// opener has restarted the timer) until the cache is ready or its load has failed.
UINT LoadGrphDataMsgEventHandler(GX_WIDGET* window, GX_EVENT* event_ptr) {
    appHeaderModelShow(&LoadGrphDataMsg.LoadGrphDataMsg_Header);
    switch (event_ptr->gx_event_type) {
    case GX_EVENT_SHOW:
        // A period of 0 makes this a single event; each further try needs the timer started again.
        gx_system_timer_start(window, TIME_EVENT_TIMER, LOAD_GRAPH_DATA_FIRST_TICKS, 0);
        return gx_window_event_process(reinterpret_cast<GX_WINDOW*>(window), event_ptr);
    case GX_EVENT_TIMER:
        // Each event repeats the whole choice: the chart, the error screen, or the wait screen
        // again.
        appGraphTemp();
        return GX_SUCCESS;
    default:
        return gx_window_event_process(reinterpret_cast<GX_WINDOW*>(window), event_ptr);
    }
}
