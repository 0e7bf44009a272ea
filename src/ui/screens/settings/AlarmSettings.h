// The chamber temperature alarm settings screen: enable, the thresholds below and above the set
// point, and the delay. The screen edits a copy of its own, taken when it opens; only the save
// puts the four values into the live configuration and asks the Misc thread to store them.
//
// Opened from the Temperature Control menu, and from the home screen's temperature alarm button
// while a temperature alarm is shown and alarms are enabled. GUI system thread only.
#pragma once

#include <stdint.h>

#include "gx_api.h"
#include "ui/access/AccessRules.h"
#include "ui/frame/HMI_MainEventHandler.h"

#define TEMP_MIN_ALARM_SET_POINT 0.2f // each threshold, degrees from the set point
#define TEMP_MAX_ALARM_SET_POINT 3.0f
#define TEMP_ALARM_SET_POINT_STEP 0.1f
#define MIN_MINUTES_BEFORE_ALARM 0u
#define MAX_MINUTES_BEFORE_ALARM 20u
#define ALARM_SETTING_TEXT_CHARS 30

typedef struct S_AlarmSettingCache {
    char Below[ALARM_SETTING_TEXT_CHARS]; // the texts of the three rows
    char Above[ALARM_SETTING_TEXT_CHARS];
    char Delay[ALARM_SETTING_TEXT_CHARS];
} S_AlarmSettingCache;

// The four values being edited.
typedef struct S_AlarmSettingEdit {
    int32_t IsAlarmEnabled;
    float Below;
    float Above;
    uint32_t DelayMin;
} S_AlarmSettingEdit;

typedef struct S_AlarmSettingScreen {
    uint32_t screenInit; // 0 until the handler has filled the widgets
    E_ScreenAccess enumAccess;
    GX_RESOURCE_ID gxStrIdCrumb;
    GX_WIDGET* p2gxWidReturnScreen;
    GX_RESOURCE_ID gxStrIdTitle;
    const char* p2Title;
    T_ScreenFunc p2TaskBtn0Func;
    GX_RESOURCE_ID gxPixIdSlctBtnDecBg;
    T_ScreenFunc p2TaskBtn9Func;
    GX_RESOURCE_ID gxPixIdTaskBtn9Bg;
    GX_RESOURCE_ID gxStrIdStatusTitle;
    GX_RESOURCE_ID gxStrIdStatusValue;
    T_ScreenFunc p2StatusBtnFunc;
    GX_RESOURCE_ID gxPixIdStatusBtn;
    GX_RESOURCE_ID gxStrIdMinTitle;
    const char* p2MinValue;
    GX_RESOURCE_ID gxStrIdMinUOM;
    T_ScreenFunc p2MinBtnLftFunc;
    GX_RESOURCE_ID gxPixIdMinBtnLft;
    T_ScreenFunc p2MinBtnRgtFunc;
    GX_RESOURCE_ID gxPixIdMinBtnRgt;
    GX_RESOURCE_ID gxStrIdMaxTitle;
    const char* p2MaxValue;
    GX_RESOURCE_ID gxStrIdMaxUOM;
    T_ScreenFunc p2MaxBtnLftFunc;
    GX_RESOURCE_ID gxPixIdMaxBtnLft;
    T_ScreenFunc p2MaxBtnRgtFunc;
    GX_RESOURCE_ID gxPixIdMaxBtnRgt;
    GX_RESOURCE_ID gxStrIdDelayTitle;
    const char* p2DelayValue;
    T_ScreenFunc p2DelayBtnLftFunc;
    GX_RESOURCE_ID gxPixIdDelayBtnLft;
    T_ScreenFunc p2DelayBtnRgtFunc;
    GX_RESOURCE_ID gxPixIdDelayBtnRgt;
    S_AlarmSettingCache Cache;
    S_AlarmSettingEdit Edit;
} S_AlarmSettingScreen;

extern S_AlarmSettingScreen S_AlarmSetting;

// The steps of the buttons: a threshold by 0.1 within 0.2 to 3.0 (a stored value outside comes
// back inside at the first step towards it, or at the limit it crosses), the delay by 1 within 0
// to 20 minutes.
float appAlarmThresholdStep(float value, bool up);
uint32_t appAlarmDelayStep(uint32_t value, bool up);

// The two openings and their saves.
void appMenuTempCtrl_AlarmSettings_Temp_Change(void);
void appMain_AlarmSettings_Temp_Change(void);
void appMenuTempCtrl_AlarmSettings_Temp_Save(void);
void appMain_AlarmSettings_Temp_Save(void);
// The buttons.
void appAlarmSettings_Temp_StatusCycle(void);
void appAlarmSettings_Temp_MinDec(void);
void appAlarmSettings_Temp_MinInc(void);
void appAlarmSettings_Temp_MaxDec(void);
void appAlarmSettings_Temp_MaxInc(void);
void appAlarmSettings_Temp_DelayDec(void);
void appAlarmSettings_Temp_DelayInc(void);

// Stores the arguments (after screenInit = 0) and opens AlarmSettingScreen at `enumAccess` with
// the idle time-out.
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
    GX_RESOURCE_ID gxPixIdDelayBtnLft, T_ScreenFunc p2DelayBtnRgtFunc, GX_RESOURCE_ID gxPixIdDelayBtnRgt);
