#include "ui/frame/HMI_MainEventHandler.h"

#include "core/AppVariables.h"
#include "ui/screens/entry/AccessPrompt.h"
#include "ui/screens/entry/DataEntryScreens.h"

S_CurrentHeaderInfo S_CurrentHeader;
GX_WINDOW_ROOT* p_window_root;
GX_WIDGET* p2AttachedWidget;
uint32_t mAccelUpCount;
uint32_t mAccelDownCount;

void newScreenWithTimeout(GX_WIDGET* p2NewScreen, UINT initial_ticks, UINT reschedule_ticks) {
    // What must not outlive the screen being left: a code prompt's held-back screen, an access
    // session on the way home, a loop calibration of the data-entry screen.
    appAccessControl_OnScreenSwitch(p2NewScreen);
    appDataEntryOnScreenSwitch(p2AttachedWidget, p2NewScreen);
    mAccelDownCount = 0;
    mAccelUpCount = 0;
    if (p2AttachedWidget != GX_NULL) {
        gx_system_timer_stop(p2AttachedWidget, TIME_EVENT_TIMER);
        gx_widget_detach(p2AttachedWidget);
    }
    // Whatever else is attached (the splash screen at the first switch) goes too, with its timers.
    GX_WIDGET* root = gx_widget_of(p_window_root);
    GX_WIDGET* child = GX_NULL;
    while (gx_widget_first_child_get(root, &child) == GX_SUCCESS && child != GX_NULL) {
        gx_system_timer_stop(child, 0);
        gx_widget_detach(child);
    }
    gx_widget_attach(root, p2NewScreen);
    // The new screen's handler may have opened another screen while it was being attached (its
    // SHOW or focus event); that inner switch has started the timer of the screen now shown.
    if (p2NewScreen->gx_widget_parent != root) {
        return;
    }
    gx_system_timer_start(p2NewScreen, TIME_EVENT_TIMER, initial_ticks, reschedule_ticks);
    p2AttachedWidget = p2NewScreen;
}

void appMain(void) {
    S_DataEntry.Cache.isSetpoint = false;
    newScreenWithTimeout(gx_widget_of(&MainScreen), MAIN_SCREEN_UPDATE_TICKS, MAIN_SCREEN_UPDATE_TICKS);
}

UINT SplashScreenEventHandler(GX_WIDGET* window, GX_EVENT* event_ptr) {
    switch (event_ptr->gx_event_type) {
    case GX_EVENT_SHOW:
        gx_system_timer_start(window, SPLASH_TIMER, SPLASH_SCREEN_TIME_OUT_TICKS, 0);
        return gx_window_event_process(reinterpret_cast<GX_WINDOW*>(window), event_ptr);
    case GX_EVENT_TIMER:
        appMain();
        return GX_SUCCESS;
    default:
        return gx_window_event_process(reinterpret_cast<GX_WINDOW*>(window), event_ptr);
    }
}

uint32_t setMarkForTimerExpired(void) {
    return gUserMsTicks;
}

bool releaseTimerExpired(uint32_t markTime, uint32_t waitTimeMilliSec) {
    return (uint32_t)(gUserMsTicks - markTime) >= waitTimeMilliSec;
}

void doNothingFunction(void) {}

void appHeaderModelShow(TPLHD_CONTROL_BLOCK* header) {
    gx_prompt_text_set(&header->tplHd_Model, S_CurrentHeader.charModel);
}

void appHeaderShow(TPLHD_CONTROL_BLOCK* header, GX_RESOURCE_ID crumb) {
    appHeaderModelShow(header);
    gx_prompt_text_id_set(&header->tplHd_Crumbs, crumb);
}

UINT appScreenDefaultEventProcess(GX_WIDGET* window, GX_EVENT* event_ptr, TPLHD_CONTROL_BLOCK* header) {
    if (header != GX_NULL) {
        appHeaderModelShow(header);
    }
    if (event_ptr->gx_event_type == GX_EVENT_TIMER) {
        appMain();
        return GX_SUCCESS;
    }
    return gx_window_event_process(reinterpret_cast<GX_WINDOW*>(window), event_ptr);
}
