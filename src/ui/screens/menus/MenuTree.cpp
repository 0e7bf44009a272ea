/*
 * Builds the settings and temperature control menus on button-grid templates of four, six and
 * eight buttons. Each newMenuN call stores the access level, crumb, return screen, task buttons
 * and grid entries in that template's record with screenInit at 0, then opens the screen through
 * access control with the idle timeout. At the first event after that reset, the shared handler
 * fills the widgets from the record. It then sends clicks of task buttons 0 and 9 and of the grid
 * buttons to the stored callbacks, and a timer event calls appMain. The return screens open their
 * menu again on any event.
 */
#include "ui/screens/menus/MenuTree.h"

#include "ui/frame/HMI_MainEventHandler.h"
#include "ui/screens/entry/AccessPrompt.h"
#include "ui/screens/entry/DataEntryScreens.h"
#include "ui/screens/menus/DateTimeSetting.h"
#include "ui/screens/menus/SetPointSetting.h"
#include "ui/screens/settings/AboutScreen.h"
#include "ui/screens/settings/AlarmSettings.h"
#include "ui/export/ExportFlow.h"
#include "ui/service/CalibrationFlows.h"
#include "ui/service/ServiceActions.h"
#include "ui/service/ServiceCodes.h"
#include "ui/tables/TLQ_Gui_specifications.h"

// One record per template, so opening a menu overwrites what the last opening of the same template
// stored.
Struct_Menu4Screen S_Menu4;
Struct_Menu6Screen S_Menu6;
Struct_Menu8Screen S_Menu8;

namespace {

// Filler for an unused grid slot; its label and picture ids are 0.
constexpr S_MenuButton kEmpty = {doNothingFunction, 0, 0};

// One menu button of a template: its widgets, its click and its record entry.
struct MenuButtonWidgets {
    GX_PIXELMAP_BUTTON* button;
    GX_MULTI_LINE_TEXT_BUTTON* label;
    USHORT id;
    // Points into the record, so both the fill and the click read whatever the latest newMenuN
    // call stored there.
    const S_MenuButton* entry;
};

// Binds one template's widgets and ids to the shared fill and event code; count must equal the
// length of buttons, because both walk every entry.
struct MenuTemplate {
    TPLHD_CONTROL_BLOCK* header;
    GX_PIXELMAP_BUTTON* task0;
    USHORT task0_id;
    GX_PIXELMAP_BUTTON* task9;
    USHORT task9_id;
    const MenuButtonWidgets* buttons;
    unsigned count;
};

// The same pixelmap for normal, selected and disabled, so the button does not change look when
// pressed.
void setPicture(GX_PIXELMAP_BUTTON* button, GX_RESOURCE_ID id) {
    gx_pixelmap_button_pixelmap_set(button, id, id, id);
}

// Sets the header and crumb, each grid button's label and picture, and both task pictures from the
// record.
template <typename Record> void fillMenu(Record& record, const MenuTemplate& t) {
    appHeaderModelShow(t.header);
    gx_prompt_text_id_set(&t.header->tplHd_Crumbs, record.gxStrIdCrumb);
    for (unsigned i = 0; i < t.count; ++i) {
        gx_multi_line_text_button_text_id_set(t.buttons[i].label, t.buttons[i].entry->gxStrIdLbl);
        setPicture(t.buttons[i].button, t.buttons[i].entry->gxPixIdBtn);
    }
    setPicture(t.task0, record.gxPixIdTaskBtn0Bg);
    setPicture(t.task9, record.gxPixIdTaskBtn9Bg);
    // Set last so later events skip the fill until storeHead resets it at the next opening.
    record.screenInit = 1;
}

// A null callback is ignored, so a click on a slot with no function does nothing.
void call(T_ScreenFunc callback) {
    if (callback != nullptr) {
        callback();
    }
}

// The fill runs before any dispatch, so even the first event finds the widgets filled. Focus
// gained is taken without action.
template <typename Record>
UINT menuEventProcess(GX_WIDGET* window, GX_EVENT* event_ptr, Record& record, const MenuTemplate& t) {
    if (record.screenInit == 0u) {
        fillMenu(record, t);
    }
    const ULONG type = event_ptr->gx_event_type;
    if (type == GX_EVENT_FOCUS_GAINED) {
        return GX_SUCCESS;
    }
    // The menu's timer event hands control back to appMain.
    if (type == GX_EVENT_TIMER) {
        appMain();
        return GX_SUCCESS;
    }
    if (type == GX_SIGNAL(t.task0_id, GX_EVENT_CLICKED)) {
        call(record.p2TaskBtn0Func);
        return GX_SUCCESS;
    }
    if (type == GX_SIGNAL(t.task9_id, GX_EVENT_CLICKED)) {
        call(record.p2TaskBtn9Func);
        return GX_SUCCESS;
    }
    // Each grid id is checked in table order; the first match calls that slot's entry callback.
    for (unsigned i = 0; i < t.count; ++i) {
        if (type == GX_SIGNAL(t.buttons[i].id, GX_EVENT_CLICKED)) {
            call(t.buttons[i].entry->p2BtnFunc);
            return GX_SUCCESS;
        }
    }
    // Events not handled above, such as drawing and pen input, get the window's default
    // processing.
    return gx_window_event_process(reinterpret_cast<GX_WINDOW*>(window), event_ptr);
}

// Clearing screenInit here makes the next event refill the widgets, so a template reopened with
// other buttons shows the new ones and not the old.
template <typename Record>
void storeHead(Record& r, E_ScreenAccess enumAccess, GX_RESOURCE_ID crumb, GX_WIDGET* return_screen,
               T_ScreenFunc task0, GX_RESOURCE_ID task0_pixelmap, T_ScreenFunc task9,
               GX_RESOURCE_ID task9_pixelmap) {
    r.screenInit = 0;
    r.enumAccess = enumAccess;
    r.gxStrIdCrumb = crumb;
    r.p2gxWidReturnScreen = return_screen;
    r.p2TaskBtn0Func = task0;
    r.gxPixIdTaskBtn0Bg = task0_pixelmap;
    r.p2TaskBtn9Func = task9;
    r.gxPixIdTaskBtn9Bg = task9_pixelmap;
}

// Table order a01, a02, b01, b02 matches the A01, A02, B01, B02 arguments of newMenu4Screen.
const MenuButtonWidgets kMenu4Buttons[] = {
    {&Menu4Screen.Menu4Screen_a01Btn, &Menu4Screen.Menu4Screen_a01Lbl, IDB_MENU4_A01_BTNFUNC, &S_Menu4.A01},
    {&Menu4Screen.Menu4Screen_a02Btn, &Menu4Screen.Menu4Screen_a02Lbl, IDB_MENU4_A02_BTNFUNC, &S_Menu4.A02},
    {&Menu4Screen.Menu4Screen_b01Btn, &Menu4Screen.Menu4Screen_b01Lbl, IDB_MENU4_B01_BTNFUNC, &S_Menu4.B01},
    {&Menu4Screen.Menu4Screen_b02Btn, &Menu4Screen.Menu4Screen_b02Lbl, IDB_MENU4_B02_BTNFUNC, &S_Menu4.B02},
};
// Count 4 matches kMenu4Buttons; a larger count would read past the table.
const MenuTemplate kMenu4 = {&Menu4Screen.Menu4Screen_Header,
                             &Menu4Screen.Menu4Screen_TaskBtn0,
                             IDB_MENU4_TASK_BTN_0,
                             &Menu4Screen.Menu4Screen_TaskBtn9,
                             IDB_MENU4_TASK_BTN_9,
                             kMenu4Buttons,
                             4};

const MenuButtonWidgets kMenu6Buttons[] = {
    {&Menu6Screen.Menu6Screen_a01Btn, &Menu6Screen.Menu6Screen_a01Lbl, IDB_MENU6_A01_BTNFUNC, &S_Menu6.A01},
    {&Menu6Screen.Menu6Screen_a02Btn, &Menu6Screen.Menu6Screen_a02Lbl, IDB_MENU6_A02_BTNFUNC, &S_Menu6.A02},
    {&Menu6Screen.Menu6Screen_b01Btn, &Menu6Screen.Menu6Screen_b01Lbl, IDB_MENU6_B01_BTNFUNC, &S_Menu6.B01},
    {&Menu6Screen.Menu6Screen_b02Btn, &Menu6Screen.Menu6Screen_b02Lbl, IDB_MENU6_B02_BTNFUNC, &S_Menu6.B02},
    {&Menu6Screen.Menu6Screen_c01Btn, &Menu6Screen.Menu6Screen_c01Lbl, IDB_MENU6_C01_BTNFUNC, &S_Menu6.C01},
    {&Menu6Screen.Menu6Screen_c02Btn, &Menu6Screen.Menu6Screen_c02Lbl, IDB_MENU6_C02_BTNFUNC, &S_Menu6.C02},
};
const MenuTemplate kMenu6 = {&Menu6Screen.Menu6Screen_Header,
                             &Menu6Screen.Menu6Screen_TaskBtn0,
                             IDB_MENU6_TASK_BTN_0,
                             &Menu6Screen.Menu6Screen_TaskBtn9,
                             IDB_MENU6_TASK_BTN_9,
                             kMenu6Buttons,
                             6};

// Same layout extended to eight slots a01 through d02, mapped to S_Menu8.A01 through D02.
const MenuButtonWidgets kMenu8Buttons[] = {
    {&Menu8Screen.Menu8Screen_a01Btn, &Menu8Screen.Menu8Screen_a01Lbl, IDB_MENU8_A01_BTNFUNC, &S_Menu8.A01},
    {&Menu8Screen.Menu8Screen_a02Btn, &Menu8Screen.Menu8Screen_a02Lbl, IDB_MENU8_A02_BTNFUNC, &S_Menu8.A02},
    {&Menu8Screen.Menu8Screen_b01Btn, &Menu8Screen.Menu8Screen_b01Lbl, IDB_MENU8_B01_BTNFUNC, &S_Menu8.B01},
    {&Menu8Screen.Menu8Screen_b02Btn, &Menu8Screen.Menu8Screen_b02Lbl, IDB_MENU8_B02_BTNFUNC, &S_Menu8.B02},
    {&Menu8Screen.Menu8Screen_c01Btn, &Menu8Screen.Menu8Screen_c01Lbl, IDB_MENU8_C01_BTNFUNC, &S_Menu8.C01},
    {&Menu8Screen.Menu8Screen_c02Btn, &Menu8Screen.Menu8Screen_c02Lbl, IDB_MENU8_C02_BTNFUNC, &S_Menu8.C02},
    {&Menu8Screen.Menu8Screen_d01Btn, &Menu8Screen.Menu8Screen_d01Lbl, IDB_MENU8_D01_BTNFUNC, &S_Menu8.D01},
    {&Menu8Screen.Menu8Screen_d02Btn, &Menu8Screen.Menu8Screen_d02Lbl, IDB_MENU8_D02_BTNFUNC, &S_Menu8.D02},
};
const MenuTemplate kMenu8 = {&Menu8Screen.Menu8Screen_Header,
                             &Menu8Screen.Menu8Screen_TaskBtn0,
                             IDB_MENU8_TASK_BTN_0,
                             &Menu8Screen.Menu8Screen_TaskBtn9,
                             IDB_MENU8_TASK_BTN_9,
                             kMenu8Buttons,
                             8};

} // namespace

// Stores the head, then the four entries by value, and only then opens the screen, so the first
// event's fill sees the new values; access control's result is dropped.
void newMenu4Screen(E_ScreenAccess enumAccess, GX_RESOURCE_ID gxStrIdCrumb, GX_WIDGET* p2gxWidReturnScreen,
                    T_ScreenFunc p2TaskBtn0Func, GX_RESOURCE_ID gxPixIdTaskBtn0Bg,
                    T_ScreenFunc p2TaskBtn9Func, GX_RESOURCE_ID gxPixIdTaskBtn9Bg, S_MenuButton A01,
                    S_MenuButton A02, S_MenuButton B01, S_MenuButton B02) {
    storeHead(S_Menu4, enumAccess, gxStrIdCrumb, p2gxWidReturnScreen, p2TaskBtn0Func, gxPixIdTaskBtn0Bg,
              p2TaskBtn9Func, gxPixIdTaskBtn9Bg);
    S_Menu4.A01 = A01;
    S_Menu4.A02 = A02;
    S_Menu4.B01 = B01;
    S_Menu4.B02 = B02;
    (void)appAccessControl_ScreenWithTimeout(enumAccess, gx_widget_of(&Menu4Screen), IDLE_TIME_OUT_TICKS, 0);
}

void newMenu6Screen(E_ScreenAccess enumAccess, GX_RESOURCE_ID gxStrIdCrumb, GX_WIDGET* p2gxWidReturnScreen,
                    T_ScreenFunc p2TaskBtn0Func, GX_RESOURCE_ID gxPixIdTaskBtn0Bg,
                    T_ScreenFunc p2TaskBtn9Func, GX_RESOURCE_ID gxPixIdTaskBtn9Bg, S_MenuButton A01,
                    S_MenuButton A02, S_MenuButton B01, S_MenuButton B02, S_MenuButton C01,
                    S_MenuButton C02) {
    storeHead(S_Menu6, enumAccess, gxStrIdCrumb, p2gxWidReturnScreen, p2TaskBtn0Func, gxPixIdTaskBtn0Bg,
              p2TaskBtn9Func, gxPixIdTaskBtn9Bg);
    S_Menu6.A01 = A01;
    S_Menu6.A02 = A02;
    S_Menu6.B01 = B01;
    S_Menu6.B02 = B02;
    S_Menu6.C01 = C01;
    S_Menu6.C02 = C02;
    (void)appAccessControl_ScreenWithTimeout(enumAccess, gx_widget_of(&Menu6Screen), IDLE_TIME_OUT_TICKS, 0);
}

// Six buttons in order: temperature control, date and time, log export, firmware update, service
// functions, about. Task 0 goes home with the back arrow; task 9 is doNothingFunction with
// pixelmap 0.
void appMenuSettings(void) {
    newMenu6Screen(
        ALL_ACCESS, GX_STRING_ID_T_SETTINGSFUNCT, gx_widget_of(&MainScreen), appMain,
        GX_PIXELMAP_ID_T_BT_ARRREV, doNothingFunction, 0,
        {appMenuTempCtrl, GX_STRING_ID_T_TEMP_R_CTRL, GX_PIXELMAP_ID_S_NV_H_CTRL},
        {appMenuSettings_DateTime_Change, GX_STRING_ID_T_DATEANDTIME, GX_PIXELMAP_ID_S_NV_DT},
        {appMenuSettings_DataLog_StartTime, GX_STRING_ID_T_EXPORT_LOG, GX_PIXELMAP_ID_S_NV_XLOG},
        {appMenuSettings_UpdateFirmware_SelectFile, GX_STRING_ID_T_UPDATEFIRMWARE, GX_PIXELMAP_ID_S_NV_UPG},
        {appMenuSettings_SpecialFunction_EnterCode, GX_STRING_ID_T_SVCFUNCTIONS, GX_PIXELMAP_ID_S_NV_SRV},
        {appMenuSettings_About, GX_STRING_ID_T_ABOUT, GX_PIXELMAP_ID_S_NV_ABT});
}

// Clears the data-entry set-point mode that the set-point editor turns on. The return screen is
// MenuTempCtrlScreen, whose handler reopens this menu; task 0 goes back to the settings menu, and
// the fourth slot is empty.
void appMenuTempCtrl(void) {
    S_DataEntry.Cache.isSetpoint = false;
    newMenu4Screen(
        ALL_ACCESS, GX_STRING_ID_T_TEMP_CONTROL, gx_widget_of(&MenuTempCtrlScreen), appMenuSettings,
        GX_PIXELMAP_ID_T_BT_ARRREV, doNothingFunction, 0,
        {appMenuTempCtrl_Setpoint_Change, GX_STRING_ID_T_SETPOINT, GX_PIXELMAP_ID_C1_H_NV_SETSP},
        {appMenuTempCtrl_AlarmSettings_Temp_Change, GX_STRING_ID_T_ALARM, GX_PIXELMAP_ID_C1_H_NV_SETALM},
        {appMenuTempCtrl_Calibrate, GX_STRING_ID_T_CALIBRATE, GX_PIXELMAP_ID_C1_H_NV_SETCAL}, kEmpty);
}

UINT Menu4ScreenEventHandler(GX_WIDGET* window, GX_EVENT* event_ptr) {
    return menuEventProcess(window, event_ptr, S_Menu4, kMenu4);
}

UINT Menu8ScreenEventHandler(GX_WIDGET* window, GX_EVENT* event_ptr) {
    return menuEventProcess(window, event_ptr, S_Menu8, kMenu8);
}

// Also bound to Menu2Screen, which nothing opens (its buttons' ids are not the six-button menu's).
UINT Menu6ScreenEventHandler(GX_WIDGET* window, GX_EVENT* event_ptr) {
    // Menu2Screen shares this handler; for it the default screen processing runs without a header,
    // so the six-button ids are never matched against its buttons.
    if (window != gx_widget_of(&Menu6Screen)) {
        return appScreenDefaultEventProcess(window, event_ptr, GX_NULL);
    }
    return menuEventProcess(window, event_ptr, S_Menu6, kMenu6);
}

// The return screens rebuild their menu on every event (attaching one opens the menu at once).
UINT MenuSettingsScreenEventHandler(GX_WIDGET* window, GX_EVENT* event_ptr) {
    (void)window;
    (void)event_ptr;
    // Rebuilding resets S_Menu6.screenInit and opens Menu6Screen, so attaching this return screen
    // lands on a freshly filled settings menu.
    appMenuSettings();
    return GX_SUCCESS;
}

UINT MenuTempCtrlScreenEventHandler(GX_WIDGET* window, GX_EVENT* event_ptr) {
    (void)window;
    (void)event_ptr;
    // Likewise rebuilds the temperature control menu on Menu4Screen.
    appMenuTempCtrl();
    return GX_SUCCESS;
}
