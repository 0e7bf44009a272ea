// The menu tree. Until the menus are built the settings menu opens the six-button menu as its
// table draws it; every menu keeps the header's model text and returns home after its idle
// time-out.
#include "ui/screens/menus/MenuTree.h"

#include "ui/frame/HMI_MainEventHandler.h"
#include "ui/tables/TLQ_Gui_specifications.h"

void appMenuSettings(void) {
    newScreenWithTimeout(gx_widget_of(&Menu6Screen), IDLE_TIME_OUT_TICKS, 0);
}

void appMenuTempCtrl(void) {
    newScreenWithTimeout(gx_widget_of(&Menu4Screen), IDLE_TIME_OUT_TICKS, 0);
}

UINT Menu4ScreenEventHandler(GX_WIDGET* window, GX_EVENT* event_ptr) {
    return appScreenDefaultEventProcess(window, event_ptr, &Menu4Screen.Menu4Screen_Header);
}

UINT Menu8ScreenEventHandler(GX_WIDGET* window, GX_EVENT* event_ptr) {
    return appScreenDefaultEventProcess(window, event_ptr, &Menu8Screen.Menu8Screen_Header);
}

// Also bound to Menu2Screen, which nothing opens.
UINT Menu6ScreenEventHandler(GX_WIDGET* window, GX_EVENT* event_ptr) {
    return appScreenDefaultEventProcess(window, event_ptr, &Menu6Screen.Menu6Screen_Header);
}

UINT MenuSettingsScreenEventHandler(GX_WIDGET* window, GX_EVENT* event_ptr) {
    return appScreenDefaultEventProcess(window, event_ptr, GX_NULL);
}

UINT MenuTempCtrlScreenEventHandler(GX_WIDGET* window, GX_EVENT* event_ptr) {
    return appScreenDefaultEventProcess(window, event_ptr, GX_NULL);
}
