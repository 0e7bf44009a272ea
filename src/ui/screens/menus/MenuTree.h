// The menu tree below the home screen: the menu templates with four, six and eight buttons, the
// "Settings and Functions" menu, the "Temperature Control" menu and the two return screens.
//
// A menu is opened by its constructor, which fills the template's record and opens the screen
// through the access gate with the idle time-out; the template's handler fills the widgets from
// the record at its first event and calls the stored callbacks on clicks. A button with no label
// and no picture is empty and inert. Sub-screens name a return screen (MenuSettingsScreen,
// MenuTempCtrlScreen) whose handler rebuilds its menu whenever it is attached.
//
// GUI system thread only.
#pragma once

#include <stdint.h>

#include "gx_api.h"
#include "ui/access/AccessRules.h"
#include "ui/frame/HMI_MainEventHandler.h"

typedef struct S_MenuButton {
    T_ScreenFunc p2BtnFunc;
    GX_RESOURCE_ID gxStrIdLbl; // label string id, 0 for none
    GX_RESOURCE_ID gxPixIdBtn; // button picture, 0 for none
} S_MenuButton;

#define MENU_RECORD_HEAD                                                                                     \
    uint32_t screenInit; /* 0 after construction; the handler fills the widgets while it is 0 */             \
    E_ScreenAccess enumAccess;                                                                               \
    GX_RESOURCE_ID gxStrIdCrumb;                                                                             \
    GX_WIDGET* p2gxWidReturnScreen;                                                                          \
    T_ScreenFunc p2TaskBtn0Func;                                                                             \
    GX_RESOURCE_ID gxPixIdTaskBtn0Bg;                                                                        \
    T_ScreenFunc p2TaskBtn9Func;                                                                             \
    GX_RESOURCE_ID gxPixIdTaskBtn9Bg;

typedef struct Struct_Menu2Screen {
    MENU_RECORD_HEAD
    S_MenuButton A01, A02;
} Struct_Menu2Screen;

typedef struct Struct_Menu4Screen {
    MENU_RECORD_HEAD
    S_MenuButton A01, A02, B01, B02;
} Struct_Menu4Screen;

typedef struct Struct_Menu6Screen {
    MENU_RECORD_HEAD
    S_MenuButton A01, A02, B01, B02, C01, C02;
} Struct_Menu6Screen;

typedef struct Struct_Menu8Screen {
    MENU_RECORD_HEAD
    S_MenuButton A01, A02, B01, B02, C01, C02, D01, D02;
} Struct_Menu8Screen;

extern Struct_Menu4Screen S_Menu4;
extern Struct_Menu6Screen S_Menu6;
extern Struct_Menu8Screen S_Menu8;

// Fill the record (screenInit 0) and open the menu at `enumAccess` with the idle time-out, not
// rescheduled.
void newMenu4Screen(E_ScreenAccess enumAccess, GX_RESOURCE_ID gxStrIdCrumb, GX_WIDGET* p2gxWidReturnScreen,
                    T_ScreenFunc p2TaskBtn0Func, GX_RESOURCE_ID gxPixIdTaskBtn0Bg,
                    T_ScreenFunc p2TaskBtn9Func, GX_RESOURCE_ID gxPixIdTaskBtn9Bg, S_MenuButton A01,
                    S_MenuButton A02, S_MenuButton B01, S_MenuButton B02);
void newMenu6Screen(E_ScreenAccess enumAccess, GX_RESOURCE_ID gxStrIdCrumb, GX_WIDGET* p2gxWidReturnScreen,
                    T_ScreenFunc p2TaskBtn0Func, GX_RESOURCE_ID gxPixIdTaskBtn0Bg,
                    T_ScreenFunc p2TaskBtn9Func, GX_RESOURCE_ID gxPixIdTaskBtn9Bg, S_MenuButton A01,
                    S_MenuButton A02, S_MenuButton B01, S_MenuButton B02, S_MenuButton C01, S_MenuButton C02);

// The Settings and Functions menu (the home screen's settings button; where many flows end).
void appMenuSettings(void);
// The Temperature Control menu (clears the data entry's set-point mode first).
void appMenuTempCtrl(void);
