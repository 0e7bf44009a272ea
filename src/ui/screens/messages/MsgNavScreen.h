// The message screen (MsgNavScreen): a titled text with a left and a right task button, each bound
// to a callback; the common way to show a notice, a question or a result. The qualification
// dashboard also lives on it (it adds widgets of its own and registers its functions in
// gMsgNavDashboard). GUI system thread only.
#pragma once

#include <stdbool.h>

#include "gx_api.h"
#include "ui/access/AccessRules.h"
#include "ui/frame/HMI_MainEventHandler.h"

#define MSG_NAV_TEXT_CHARS 512u

typedef struct S_MsgNavScreenCache {
    char char512[MSG_NAV_TEXT_CHARS]; // text buffers that callers compose their content in
    char char512_1[MSG_NAV_TEXT_CHARS];
    const GX_CHAR* gxStr1; // string look-ups while composing
    const GX_CHAR* gxStr2;
} S_MsgNavScreenCache;

typedef struct S_MsgNavScreen {
    E_ScreenAccess enumAccess;
    GX_RESOURCE_ID gxStrIdCrumb;
    GX_WIDGET* p2gxWidReturnScreen;
    T_ScreenFunc p2TaskBtn0Func;
    GX_RESOURCE_ID gxPixIdTaskBtn0Bg;
    T_ScreenFunc p2TaskBtn9Func;
    GX_RESOURCE_ID gxPixIdTaskBtn9Bg;
    GX_RESOURCE_ID gxStrIdContentByGXID; // 0: none
    const char* p2ContentText;           // may be empty; copied into the screen when it is filled
    GX_RESOURCE_ID gxFontIdContent;      // font of both content views
    S_MsgNavScreenCache Cache;
} S_MsgNavScreen;

extern S_MsgNavScreen S_MsgNav;

// The qualification dashboard's functions on this screen (none until the dashboard registers them):
// show its widgets, hide them, refresh them.
typedef struct S_MsgNavDashboard {
    void (*show)(void);
    void (*hide)(void);
    void (*refresh)(void);
} S_MsgNavDashboard;
extern S_MsgNavDashboard gMsgNavDashboard;
// The screen shows the qualification dashboard (set by the dashboard's opener); the two others
// belong to retired test services and are never set.
extern bool mJrwSdqDashboardActive;
extern bool mSdContinuousDashboardActive;
extern bool mSdExportFixtureDashboardActive;

// Ends any dashboard, stores the arguments and opens the message screen through the access gate
// with `enumAccess` and the idle time-out. Returns the gate's result (0: opened).
UINT newMsgNavScreenWithFont(E_ScreenAccess enumAccess, GX_RESOURCE_ID gxStrIdCrumb,
                             GX_WIDGET* p2gxWidReturnScreen, T_ScreenFunc p2TaskBtn0Func,
                             GX_RESOURCE_ID gxPixIdTaskBtn0Bg, T_ScreenFunc p2TaskBtn9Func,
                             GX_RESOURCE_ID gxPixIdTaskBtn9Bg, GX_RESOURCE_ID gxStrIdContentByGXID,
                             const char* p2ContentText, GX_RESOURCE_ID gxFontIdContent);
// The same with the content font GX_FONT_ID_NS_BOLD_36.
UINT newMsgNavScreen(E_ScreenAccess enumAccess, GX_RESOURCE_ID gxStrIdCrumb, GX_WIDGET* p2gxWidReturnScreen,
                     T_ScreenFunc p2TaskBtn0Func, GX_RESOURCE_ID gxPixIdTaskBtn0Bg,
                     T_ScreenFunc p2TaskBtn9Func, GX_RESOURCE_ID gxPixIdTaskBtn9Bg,
                     GX_RESOURCE_ID gxStrIdContentByGXID, const char* p2ContentText);
// A task-button callback: back to the message screen's return screen (no gate).
void appOnMsgNavScreenDefaultFunction(void);
