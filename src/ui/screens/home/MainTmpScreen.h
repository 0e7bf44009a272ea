// The spare home layout MainTmpScreen: the chamber temperature, the set-point button and the
// alarm-settings button over a task bar of ten generic buttons. Nothing in this release opens the
// screen or fills its record S_Main; the layout and its handler are kept so that a release that
// wants them has them.
//
// The handler fills the screen from S_Main at its first event after S_Main.Cache.screenInit is 0:
// the header's model text, the ten task buttons' and the set-point button's pixelmaps. A click of
// a task button (ids 1 to 10), the set-point button or the alarm-settings button calls the
// matching callback of S_Main; focus and timer events are taken without action (the layout keeps
// no idle return); everything else gets the window's default processing.
//
// GUI system thread only.
#pragma once

#include <stdint.h>

#include "gx_api.h"
#include "ui/access/AccessRules.h"
#include "ui/frame/HMI_MainEventHandler.h"

// Task buttons 0 to 9 of the task-bar template.
#define MAIN_TMP_TASK_BUTTONS 10u

typedef struct S_MainScreenCache {
    uint32_t screenInit; // 0 until the handler has filled the screen from the record
} S_MainScreenCache;

typedef struct S_MainScreen {
    E_ScreenAccess enumAccess;
    GX_RESOURCE_ID gxStrIdCrumb;
    T_ScreenFunc p2TaskBtnFunc[MAIN_TMP_TASK_BUTTONS];      // by task-button number
    GX_RESOURCE_ID gxPixIdTaskBtnBg[MAIN_TMP_TASK_BUTTONS]; // by task-button number
    T_ScreenFunc p2SetpointBtnFunc;
    GX_RESOURCE_ID gxPixIdSetpointBtnBg;
    T_ScreenFunc p2AlarmSettingsBtnFunc;
    S_MainScreenCache Cache;
} S_MainScreen;

extern S_MainScreen S_Main;
