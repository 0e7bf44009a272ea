// The home screen's values and its handler. Alarms, notices, status lines and the chart come with
// the rest of the home screen; for now its buttons open the settings menu only.
#include "ui/screens/home/HomeScreen.h"

#include <stdio.h>
#include <time.h>

#include "chamber/ChamberTemperature.h"
#include "chamber/HeaterControl.h"
#include "clock/RtcClock.h"
#include "core/AppVariables.h"
#include "ui/screens/settings/AlarmSettingsAndAbout.h"
#include "ui/screens/entry/DataEntryScreens.h"
#include "ui/frame/HMI_MainEventHandler.h"
#include "ui/screens/menus/MenuTree.h"
#include "ui/tables/TLQ_Gui_specifications.h"

uint32_t mCycleCount;
uint32_t mBlinkCount;
volatile uint32_t gIsShowMainScreenDiagnostics;
volatile uint32_t gIsShowUsbMountDiagnostics;

namespace {

char tempPad[16];
char tempSpPad[16];
char rtcDateTimeDisplayValStr[DATE_TIME_TEXT_CHARS];
const char mDegreeC[] = "\xC2\xB0"
                        "C";

// The chamber temperature while its measurement may be used, else "--.-".
void showTemperature() {
    const S_ChamberTemperature reading = ChamberTemperatureGet();
    if (reading.IsValid != 1u) {
        gx_prompt_text_id_set(&MainScreen.MainScreen_TempDisplayValPrompt, GX_STRING_ID_N_TEMP_INIT);
        return;
    }
    snprintf(tempPad, sizeof(tempPad), reading.Celsius > 99.0f ? "%3.0f" : "%3.1f", (double)reading.Celsius);
    gx_prompt_text_set(&MainScreen.MainScreen_TempDisplayValPrompt, tempPad);
}

void showSetPoint() {
    snprintf(tempSpPad, sizeof(tempSpPad), "%2.1f", (double)gRamConfig.MainTemp_SetPoint);
    gx_prompt_text_set(&MainScreen.MainScreen_TempSetPointPrompt, tempSpPad);
    gx_prompt_text_set(&MainScreen.MainScreen_MainScreenMainTempUnits, mDegreeC);
}

void showHeater() {
    const int32_t on_ticks = gMainHeaterOnTicks;
    gx_progress_bar_value_set(&MainScreen.MainScreen_HeatActivatedProgress, on_ticks);
    gx_progress_bar_value_set(&MainScreen.MainScreen_HeatActivatedProgress_1,
                              on_ticks > HEATER_BAR_ACTIVE_TICKS ? 1 : 0);
}

void oneSecondRefresh() {
    showHeater();
    ++mBlinkCount;
    showTemperature();
    buildDateTimeDisplayVal(rtcDateTimeDisplayValStr, sizeof(rtcDateTimeDisplayValStr));
    gx_prompt_text_set(&MainScreen.MainScreen_DateTimeDisplayValPrompt, rtcDateTimeDisplayValStr);
}

void timerEvent() {
    ++mCycleCount;
    if (mCycleCount < MAIN_SCREEN_REFRESH_EVENTS) {
        return;
    }
    mCycleCount = 0;
    oneSecondRefresh();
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

void buildDateTimeDisplayVal(char* text, size_t size) {
    text[0] = '\0';
    const char* pattern = dateTimePattern(gRamConfig.Ui_MainScreenTimeDisplayed);
    if (pattern == nullptr) {
        return;
    }
    struct tm now = {};
    GetTimeDateFromRtc(&now);
    if (strftime(text, size, pattern, &now) == 0) {
        text[0] = '\0';
    }
}

UINT MainScreenEventHandler(GX_WIDGET* window, GX_EVENT* event_ptr) {
    S_DataEntry.Cache.isSetpoint = false;
    PutModelIntoString(S_CurrentHeader.charModel);
    appHeaderModelShow(&MainScreen.MainScreen_Header);
    switch (event_ptr->gx_event_type) {
    case GX_SIGNAL(IDB_SETUP_1_BUTTON, GX_EVENT_CLICKED):
        appMenuSettings();
        return GX_SUCCESS;
    case GX_EVENT_FOCUS_GAINED:
        showSetPoint();
        timerEvent();
        return GX_SUCCESS;
    case GX_EVENT_TIMER:
        timerEvent();
        return GX_SUCCESS;
    default:
        return gx_window_event_process(reinterpret_cast<GX_WINDOW*>(window), event_ptr);
    }
}

// The second home layout; nothing opens it in this release.
UINT MainTmpScreenEventHandler(GX_WIDGET* window, GX_EVENT* event_ptr) {
    return appScreenDefaultEventProcess(window, event_ptr, &MainTmpScreen.MainTmpScreen_Header);
}

UINT LoadGrphDataMsgEventHandler(GX_WIDGET* window, GX_EVENT* event_ptr) {
    return appScreenDefaultEventProcess(window, event_ptr, &LoadGrphDataMsg.LoadGrphDataMsg_Header);
}
