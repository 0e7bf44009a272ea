/*
 * Edits the chamber temperature alarm settings on a private copy. Each opening copies the four
 * live values into S_AlarmSetting.Edit, formats them into Cache, and passes the Cache texts and
 * the button callbacks to newAlarmSettingScreen. The handler fills the widgets once per opening
 * and sends each side-button click to its stored callback. That callback steps Edit within fixed
 * limits and redraws its row from Cache. Save writes Edit back to gRamConfig and raises
 * gIsSaveConfigToEeprom; cancel just returns, so the live values stay unchanged.
 */
#include "ui/screens/settings/AlarmSettings.h"

#include <stdio.h>
#include <string.h>

#include "core/AppVariables.h"
#include "ui/frame/HMI_MainEventHandler.h"
#include "ui/screens/entry/AccessPrompt.h"
#include "ui/screens/entry/TemplateScreen.h"
#include "ui/screens/home/HomeAlarms.h"
#include "ui/screens/menus/MenuTree.h"
#include "ui/tables/TLQ_Gui_specifications.h"

// Global, so the Edit values and the Cache texts the prompts show last across events after the
// opening returns.
S_AlarmSettingScreen S_AlarmSetting;

namespace {

// Always one decimal place, so 0.2f shows as "0.2" and 3.0f as "3.0".
void formatThreshold(char* text, float value) {
    snprintf(text, ALARM_SETTING_TEXT_CHARS, "%2.1f", (double)value);
}

// The delay is shown as whole minutes with no padding.
void formatDelay(char* text, uint32_t value) {
    snprintf(text, ALARM_SETTING_TEXT_CHARS, "%lu", (unsigned long)value);
}

// Any positive value counts as enabled; zero or a negative value counts as disabled.
GX_RESOURCE_ID statusText(int32_t enabled) {
    return enabled > 0 ? GX_STRING_ID_T_ENABLED : GX_STRING_ID_T_DISABLED;
}

// DisplayMsg is copied into a terminated buffer before strstr, because the copy takes exactly
// ALARM_DISPLAY_MSG_BYTES bytes. Either phrase anywhere in the message counts.
bool showsTemperatureAlarm(const S_Alarms* shown) {
    char text[ALARM_DISPLAY_MSG_BYTES + 1u];
    memcpy(text, shown->DisplayMsg, ALARM_DISPLAY_MSG_BYTES);
    text[ALARM_DISPLAY_MSG_BYTES] = '\0';
    return strstr(text, "Under Temperature") != nullptr || strstr(text, "Over Temperature") != nullptr;
}

// The screen with the edit copy's values; from the menu or from home.
void openAlarmSettings(GX_WIDGET* return_screen, T_ScreenFunc cancel, T_ScreenFunc save) {
    // Formats Cache from Edit, so takeEditCopy must run first. The lower threshold row gets MinDec
    // as its left callback and MinInc as its right one, and every side button is given picture 0.
    S_AlarmSettingCache& c = S_AlarmSetting.Cache;
    const S_AlarmSettingEdit& e = S_AlarmSetting.Edit;
    formatThreshold(c.Below, e.Below);
    formatThreshold(c.Above, e.Above);
    formatDelay(c.Delay, e.DelayMin);
    newAlarmSettingScreen(
        OPERATOR_ACCESS, GX_STRING_ID_T_TEMP_ALARM, return_screen, GX_STRING_ID_T_SET_TEMP_ALARM_PARAMS, "",
        cancel, GX_PIXELMAP_ID_T_BT_CANCEL, save, GX_PIXELMAP_ID_T_BT_ARRFWD, GX_STRING_ID_T_STATUS_R,
        statusText(e.IsAlarmEnabled), appAlarmSettings_Temp_StatusCycle, 0, GX_STRING_ID_T_MINIMUM_THRESH,
        c.Below, GX_STRING_ID_U_DEGC, appAlarmSettings_Temp_MinDec, 0, appAlarmSettings_Temp_MinInc, 0,
        GX_STRING_ID_T_MAXIMUM_THRESH, c.Above, GX_STRING_ID_U_DEGC, appAlarmSettings_Temp_MaxDec, 0,
        appAlarmSettings_Temp_MaxInc, 0, GX_STRING_ID_T_DELAY_IN_MIN, c.Delay, appAlarmSettings_Temp_DelayDec,
        0, appAlarmSettings_Temp_DelayInc, 0);
}

// Copies the four live values; nothing goes back into gRamConfig until save.
void takeEditCopy() {
    S_AlarmSettingEdit& e = S_AlarmSetting.Edit;
    e.IsAlarmEnabled = gRamConfig.MainTemp_IsAlarmEnabled;
    e.Below = gRamConfig.MainTemp_AlarmSetPointBelow;
    e.Above = gRamConfig.MainTemp_AlarmSetPointAbove;
    e.DelayMin = gRamConfig.MainTemp_AlarmDelayMin;
}

// Writes all four values back, then sets the flag that asks for them to be stored.
void save() {
    const S_AlarmSettingEdit& e = S_AlarmSetting.Edit;
    gRamConfig.MainTemp_IsAlarmEnabled = e.IsAlarmEnabled;
    gRamConfig.MainTemp_AlarmSetPointBelow = e.Below;
    gRamConfig.MainTemp_AlarmSetPointAbove = e.Above;
    gRamConfig.MainTemp_AlarmDelayMin = e.DelayMin;
    gIsSaveConfigToEeprom = 1;
}

// The same picture is used for the button's normal, selected and disabled looks.
void setButtonPicture(GX_PIXELMAP_BUTTON* button, GX_RESOURCE_ID id) {
    gx_pixelmap_button_pixelmap_set(button, id, id, id);
}

// The three value prompts are given the Cache texts, the same buffers the step functions rewrite
// later.
void fillScreen() {
    const S_AlarmSettingScreen& s = S_AlarmSetting;
    ALARMSETTINGSCREEN_CONTROL_BLOCK& w = AlarmSettingScreen;
    setButtonPicture(&w.AlarmSettingScreen_TaskBtn0, s.gxPixIdSlctBtnDecBg);
    setButtonPicture(&w.AlarmSettingScreen_TaskBtn9, s.gxPixIdTaskBtn9Bg);
    setButtonPicture(&w.AlarmSettingScreen_StatusBtn, s.gxPixIdStatusBtn);
    setButtonPicture(&w.AlarmSettingScreen_MinBtnLft, s.gxPixIdMinBtnLft);
    setButtonPicture(&w.AlarmSettingScreen_MinBtnRgt, s.gxPixIdMinBtnRgt);
    setButtonPicture(&w.AlarmSettingScreen_MaxBtnLft, s.gxPixIdMaxBtnLft);
    setButtonPicture(&w.AlarmSettingScreen_MaxBtnRgt, s.gxPixIdMaxBtnRgt);
    setButtonPicture(&w.AlarmSettingScreen_DelayBtnLft, s.gxPixIdDelayBtnLft);
    setButtonPicture(&w.AlarmSettingScreen_DelayBtnRgt, s.gxPixIdDelayBtnRgt);
    gx_prompt_text_id_set(&w.AlarmSettingScreen_Header.tplHd_Crumbs, s.gxStrIdCrumb);
    gx_prompt_text_id_set(&w.AlarmSettingScreen_TitleGX, s.gxStrIdTitle);
    gx_prompt_text_set(&w.AlarmSettingScreen_TitleStr, s.p2Title);
    gx_multi_line_text_view_text_id_set(&w.AlarmSettingScreen_StatusTitle, s.gxStrIdStatusTitle);
    gx_prompt_text_id_set(&w.AlarmSettingScreen_StatusValue, s.gxStrIdStatusValue);
    gx_multi_line_text_view_text_id_set(&w.AlarmSettingScreen_MinTitle, s.gxStrIdMinTitle);
    gx_prompt_text_id_set(&w.AlarmSettingScreen_MinUOM, s.gxStrIdMinUOM);
    gx_multi_line_text_view_text_id_set(&w.AlarmSettingScreen_MaxTitle, s.gxStrIdMaxTitle);
    gx_prompt_text_id_set(&w.AlarmSettingScreen_MaxUOM, s.gxStrIdMaxUOM);
    gx_multi_line_text_view_text_id_set(&w.AlarmSettingScreen_DelayTitle, s.gxStrIdDelayTitle);
    appHeaderModelShow(&w.AlarmSettingScreen_Header);
    gx_prompt_text_set(&w.AlarmSettingScreen_MinValue, s.p2MinValue);
    gx_prompt_text_set(&w.AlarmSettingScreen_MaxValue, s.p2MaxValue);
    gx_prompt_text_set(&w.AlarmSettingScreen_DelayValue, s.p2DelayValue);
}

// A button of a threshold row: one step of the edit copy's value, shown in the row.
void stepThreshold(float* value, char* text, GX_PROMPT* prompt, bool up) {
    *value = appAlarmThresholdStep(*value, up);
    // The shared Cache text is rewritten and set on the prompt again, so the row shows the new
    // value.
    formatThreshold(text, *value);
    gx_prompt_text_set(prompt, text);
}

// Same as stepThreshold, for the delay row.
void stepDelay(bool up) {
    S_AlarmSetting.Edit.DelayMin = appAlarmDelayStep(S_AlarmSetting.Edit.DelayMin, up);
    formatDelay(S_AlarmSetting.Cache.Delay, S_AlarmSetting.Edit.DelayMin);
    gx_prompt_text_set(&AlarmSettingScreen.AlarmSettingScreen_DelayValue, S_AlarmSetting.Cache.Delay);
}

} // namespace

// Steps by 0.1 and clamps at the limit crossed. For example, 2.95 stepped up gives 3.05, which
// becomes 3.0; 0.25 stepped down gives 0.15, which becomes 0.2. Float steps can land slightly off
// a tenth, and the one-decimal text hides that.
float appAlarmThresholdStep(float value, bool up) {
    if (up) {
        const float next = value + TEMP_ALARM_SET_POINT_STEP;
        return next > TEMP_MAX_ALARM_SET_POINT ? TEMP_MAX_ALARM_SET_POINT : next;
    }
    const float next = value - TEMP_ALARM_SET_POINT_STEP;
    return next < TEMP_MIN_ALARM_SET_POINT ? TEMP_MIN_ALARM_SET_POINT : next;
}

// Stepping down stops at the minimum, so 0 stays 0 and never wraps below zero. Stepping up stops
// at 20.
uint32_t appAlarmDelayStep(uint32_t value, bool up) {
    if (up) {
        return value + 1u > MAX_MINUTES_BEFORE_ALARM ? MAX_MINUTES_BEFORE_ALARM : value + 1u;
    }
    return value > MIN_MINUTES_BEFORE_ALARM ? value - 1u : value;
}

// Cancel returns to the Temperature Control menu; save stores and then returns there.
void appMenuTempCtrl_AlarmSettings_Temp_Change(void) {
    takeEditCopy();
    openAlarmSettings(gx_widget_of(&MenuTempCtrlScreen), appMenuTempCtrl,
                      appMenuTempCtrl_AlarmSettings_Temp_Save);
}

// From the home screen only while a temperature alarm is shown and alarms are enabled; otherwise
// the button does nothing.
void appMain_AlarmSettings_Temp_Change(void) {
    // The edit copy is taken before the checks, so the enabled test uses the live value.
    takeEditCopy();
    S_Alarms alarms[ALARM_NUM_OF_ALARM_TYPES];
    AlarmsCopy(alarms);
    // The modulo keeps the alarm index inside the copied array. Only an enabled value of exactly 1
    // passes here.
    if (!showsTemperatureAlarm(&alarms[mCurrentAlarmType % ALARM_NUM_OF_ALARM_TYPES]) ||
        S_AlarmSetting.Edit.IsAlarmEnabled != 1) {
        return;
    }
    openAlarmSettings(gx_widget_of(&MainScreen), appMain, appMain_AlarmSettings_Temp_Save);
}

void appMenuTempCtrl_AlarmSettings_Temp_Save(void) {
    save();
    appMenuTempCtrl();
}

void appMain_AlarmSettings_Temp_Save(void) {
    save();
    appMain();
}

// 1 - x swaps 0 and 1. The prompt is reset right away, but nothing is stored until save.
void appAlarmSettings_Temp_StatusCycle(void) {
    S_AlarmSettingEdit& e = S_AlarmSetting.Edit;
    e.IsAlarmEnabled = 1 - e.IsAlarmEnabled;
    gx_prompt_text_id_set(&AlarmSettingScreen.AlarmSettingScreen_StatusValue, statusText(e.IsAlarmEnabled));
}

// The four threshold callbacks all route through stepThreshold, each with its own value, Cache
// text and prompt.
void appAlarmSettings_Temp_MinDec(void) {
    stepThreshold(&S_AlarmSetting.Edit.Below, S_AlarmSetting.Cache.Below,
                  &AlarmSettingScreen.AlarmSettingScreen_MinValue, false);
}

void appAlarmSettings_Temp_MinInc(void) {
    stepThreshold(&S_AlarmSetting.Edit.Below, S_AlarmSetting.Cache.Below,
                  &AlarmSettingScreen.AlarmSettingScreen_MinValue, true);
}

void appAlarmSettings_Temp_MaxDec(void) {
    stepThreshold(&S_AlarmSetting.Edit.Above, S_AlarmSetting.Cache.Above,
                  &AlarmSettingScreen.AlarmSettingScreen_MaxValue, false);
}

void appAlarmSettings_Temp_MaxInc(void) {
    stepThreshold(&S_AlarmSetting.Edit.Above, S_AlarmSetting.Cache.Above,
                  &AlarmSettingScreen.AlarmSettingScreen_MaxValue, true);
}

void appAlarmSettings_Temp_DelayDec(void) {
    stepDelay(false);
}

void appAlarmSettings_Temp_DelayInc(void) {
    stepDelay(true);
}

void newAlarmSettingScreen(
    E_ScreenAccess enumAccess, GX_RESOURCE_ID gxStrIdCrumb, GX_WIDGET* p2gxWidReturnScreen,
    GX_RESOURCE_ID gxStrIdTitle, const char* p2Title, T_ScreenFunc p2TaskBtn0Func,
    GX_RESOURCE_ID gxPixIdSlctBtnDecBg, T_ScreenFunc p2TaskBtn9Func, GX_RESOURCE_ID gxPixIdTaskBtn9Bg,
    GX_RESOURCE_ID gxStrIdStatusTitle, GX_RESOURCE_ID gxStrIdStatusValue, T_ScreenFunc p2StatusBtnFunc,
    GX_RESOURCE_ID gxPixIdStatusBtn, GX_RESOURCE_ID gxStrIdMinTitle, const char* p2MinValue,
    GX_RESOURCE_ID gxStrIdMinUOM, T_ScreenFunc p2MinBtnLftFunc, GX_RESOURCE_ID gxPixIdMinBtnLft,
    T_ScreenFunc p2MinBtnRgtFunc, GX_RESOURCE_ID gxPixIdMinBtnRgt, GX_RESOURCE_ID gxStrIdMaxTitle,
    const char* p2MaxValue, GX_RESOURCE_ID gxStrIdMaxUOM, T_ScreenFunc p2MaxBtnLftFunc,
    GX_RESOURCE_ID gxPixIdMaxBtnLft, T_ScreenFunc p2MaxBtnRgtFunc, GX_RESOURCE_ID gxPixIdMaxBtnRgt,
    GX_RESOURCE_ID gxStrIdDelayTitle, const char* p2DelayValue, T_ScreenFunc p2DelayBtnLftFunc,
    GX_RESOURCE_ID gxPixIdDelayBtnLft, T_ScreenFunc p2DelayBtnRgtFunc, GX_RESOURCE_ID gxPixIdDelayBtnRgt) {
    S_AlarmSettingScreen& s = S_AlarmSetting;
    // Resetting screenInit makes the next event redraw the widgets with these arguments.
    s.screenInit = 0;
    s.enumAccess = enumAccess;
    s.gxStrIdCrumb = gxStrIdCrumb;
    s.p2gxWidReturnScreen = p2gxWidReturnScreen;
    s.gxStrIdTitle = gxStrIdTitle;
    s.p2Title = p2Title;
    s.p2TaskBtn0Func = p2TaskBtn0Func;
    s.gxPixIdSlctBtnDecBg = gxPixIdSlctBtnDecBg;
    s.p2TaskBtn9Func = p2TaskBtn9Func;
    s.gxPixIdTaskBtn9Bg = gxPixIdTaskBtn9Bg;
    s.gxStrIdStatusTitle = gxStrIdStatusTitle;
    s.gxStrIdStatusValue = gxStrIdStatusValue;
    s.p2StatusBtnFunc = p2StatusBtnFunc;
    s.gxPixIdStatusBtn = gxPixIdStatusBtn;
    s.gxStrIdMinTitle = gxStrIdMinTitle;
    s.p2MinValue = p2MinValue;
    s.gxStrIdMinUOM = gxStrIdMinUOM;
    s.p2MinBtnLftFunc = p2MinBtnLftFunc;
    s.gxPixIdMinBtnLft = gxPixIdMinBtnLft;
    s.p2MinBtnRgtFunc = p2MinBtnRgtFunc;
    s.gxPixIdMinBtnRgt = gxPixIdMinBtnRgt;
    s.gxStrIdMaxTitle = gxStrIdMaxTitle;
    s.p2MaxValue = p2MaxValue;
    s.gxStrIdMaxUOM = gxStrIdMaxUOM;
    s.p2MaxBtnLftFunc = p2MaxBtnLftFunc;
    s.gxPixIdMaxBtnLft = gxPixIdMaxBtnLft;
    s.p2MaxBtnRgtFunc = p2MaxBtnRgtFunc;
    s.gxPixIdMaxBtnRgt = gxPixIdMaxBtnRgt;
    s.gxStrIdDelayTitle = gxStrIdDelayTitle;
    s.p2DelayValue = p2DelayValue;
    s.p2DelayBtnLftFunc = p2DelayBtnLftFunc;
    s.gxPixIdDelayBtnLft = gxPixIdDelayBtnLft;
    s.p2DelayBtnRgtFunc = p2DelayBtnRgtFunc;
    s.gxPixIdDelayBtnRgt = gxPixIdDelayBtnRgt;
    (void)appAccessControl_ScreenWithTimeout(enumAccess, gx_widget_of(&AlarmSettingScreen),
                                             IDLE_TIME_OUT_TICKS, 0);
}

UINT AlarmSettingScreenEventHandler(GX_WIDGET* window, GX_EVENT* event_ptr) {
    S_AlarmSettingScreen& s = S_AlarmSetting;
    // Fills the widgets on the first event after each opening, before that event is handled.
    if (s.screenInit == 0u) {
        fillScreen();
        s.screenInit = 1;
    }
    // Side-button clicks run their stored callbacks and stop here. The task buttons and all other
    // events go to appTemplateEvent.
    switch (event_ptr->gx_event_type) {
    case GX_SIGNAL(IDB_ALARM_STATUS_BTN, GX_EVENT_CLICKED):
        appScreenFuncCall(s.p2StatusBtnFunc);
        return GX_SUCCESS;
    case GX_SIGNAL(IDB_ALARM_DELAY_BTN_LFT, GX_EVENT_CLICKED):
        appScreenFuncCall(s.p2DelayBtnLftFunc);
        return GX_SUCCESS;
    case GX_SIGNAL(IDB_ALARM_DELAY_BTN_RGT, GX_EVENT_CLICKED):
        appScreenFuncCall(s.p2DelayBtnRgtFunc);
        return GX_SUCCESS;
    // The lower threshold's buttons carry each other's ids: the left button (53) calls the
    // increase callback and the right one (54) the decrease. The value is shown as "- n", so the
    // left button moves the limit further down.
    case GX_SIGNAL(IDB_ALARM_MIN_BTN_RGT, GX_EVENT_CLICKED):
        appScreenFuncCall(s.p2MinBtnRgtFunc);
        return GX_SUCCESS;
    case GX_SIGNAL(IDB_ALARM_MIN_BTN_LFT, GX_EVENT_CLICKED):
        appScreenFuncCall(s.p2MinBtnLftFunc);
        return GX_SUCCESS;
    case GX_SIGNAL(IDB_ALARM_MAX_BTN_LFT, GX_EVENT_CLICKED):
        appScreenFuncCall(s.p2MaxBtnLftFunc);
        return GX_SUCCESS;
    case GX_SIGNAL(IDB_ALARM_MAX_BTN_RGT, GX_EVENT_CLICKED):
        appScreenFuncCall(s.p2MaxBtnRgtFunc);
        return GX_SUCCESS;
    // Focus gain is accepted without the template's handling.
    case GX_EVENT_FOCUS_GAINED:
        return GX_SUCCESS;
    default:
        return appTemplateEvent(window, event_ptr, IDB_ALARM_TASK_BTN_0, s.p2TaskBtn0Func,
                                IDB_ALARM_TASK_BTN_9, s.p2TaskBtn9Func);
    }
}
