// The select/warning message screen (SelectWarningMsgScreen): a message beside a value with its
// unit and two repeat buttons (minus, plus) that call back. It fills its widgets once per
// constructor call; a callback that changes the value shows it itself (or opens the screen again).
// GUI system thread only.
#pragma once

#include <stdint.h>

#include "gx_api.h"
#include "ui/access/AccessRules.h"
#include "ui/frame/HMI_MainEventHandler.h"

#define SELECT_WARNING_VALUE_CHARS 10u

typedef struct S_SelectWarningMsgScreenCache {
    uint32_t screenInit;                              // 0 until the widgets have been filled
    char charTempDisplay[SELECT_WARNING_VALUE_CHARS]; // a value buffer callers may use
} S_SelectWarningMsgScreenCache;

typedef struct S_SelectWarningMsgScreen {
    E_ScreenAccess enumAccess;
    GX_RESOURCE_ID gxStrIdCrumb;
    GX_WIDGET* p2gxWidReturnScreen;
    T_ScreenFunc p2TaskBtn0Func;
    GX_RESOURCE_ID gxPixIdTaskBtn0Bg;
    T_ScreenFunc p2TaskBtn9Func;
    GX_RESOURCE_ID gxPixIdTaskBtn9Bg;
    T_ScreenFunc p2SlctBtnDecFunc;
    GX_RESOURCE_ID gxPixIdSlctBtnDecBg;
    T_ScreenFunc p2SlctBtnIncFunc;
    GX_RESOURCE_ID gxPixIdSlctBtnIncBg;
    GX_RESOURCE_ID gxStrIdMsg;  // the message by id ...
    const char* p2Msg;          // ... or as text
    GX_RESOURCE_ID gxStrIdDesc; // label above the value
    const char* p2Value;        // the value as text
    GX_RESOURCE_ID gxStrIdUom;  // its unit
    S_SelectWarningMsgScreenCache Cache;
} S_SelectWarningMsgScreen;

extern S_SelectWarningMsgScreen S_SelectMsg;

// Stores the arguments and opens the screen through the access gate with the idle time-out.
// Returns the gate's result (0: opened).
UINT newSelectWarningMsgScreen(E_ScreenAccess enumAccess, GX_RESOURCE_ID gxStrIdCrumb,
                               GX_WIDGET* p2gxWidReturnScreen, T_ScreenFunc p2TaskBtn0Func,
                               GX_RESOURCE_ID gxPixIdTaskBtn0Bg, T_ScreenFunc p2TaskBtn9Func,
                               GX_RESOURCE_ID gxPixIdTaskBtn9Bg, T_ScreenFunc p2SlctBtnDecFunc,
                               GX_RESOURCE_ID gxPixIdSlctBtnDecBg, T_ScreenFunc p2SlctBtnIncFunc,
                               GX_RESOURCE_ID gxPixIdSlctBtnIncBg, GX_RESOURCE_ID gxStrIdMsg,
                               const char* p2Msg, GX_RESOURCE_ID gxStrIdDesc, const char* p2Value,
                               GX_RESOURCE_ID gxStrIdUom);
