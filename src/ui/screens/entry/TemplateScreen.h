// What the template screens' handlers share: filling widgets from a parameter record (texts that may
// be missing, pixelmaps of every state) and the events every template handles alike. GUI system
// thread only.
#pragma once

#include "gx_api.h"
#include "ui/frame/HMI_MainEventHandler.h"

// A record's text, or an empty one when the caller gave none.
static inline const char* appTextOrEmpty(const char* text) {
    return text != GX_NULL ? text : "";
}

// A pixelmap button showing `pixelmap` in all three states.
static inline void appPixelmapButtonSet(GX_PIXELMAP_BUTTON* button, GX_RESOURCE_ID pixelmap) {
    gx_pixelmap_button_pixelmap_set(button, pixelmap, pixelmap, pixelmap);
}

// A task-bar pixelmap prompt showing `fill` as its fill, normal and selected.
static inline void appTaskPromptSet(GX_PIXELMAP_PROMPT* prompt, GX_RESOURCE_ID fill) {
    gx_pixelmap_prompt_pixelmap_set(prompt, 0, fill, 0, 0, fill, 0);
}

// The events every template handles alike: a click of its left (`task0`) or right (`task9`) task
// button calls the button's callback, the timer (its idle time-out) goes home, anything else gets
// the window's default processing.
static inline UINT appTemplateEvent(GX_WIDGET* window, GX_EVENT* event_ptr, USHORT task0,
                                    T_ScreenFunc task0_func, USHORT task9, T_ScreenFunc task9_func) {
    const ULONG type = event_ptr->gx_event_type;
    if (type == GX_SIGNAL(task0, GX_EVENT_CLICKED)) {
        appScreenFuncCall(task0_func);
        return GX_SUCCESS;
    }
    if (type == GX_SIGNAL(task9, GX_EVENT_CLICKED)) {
        appScreenFuncCall(task9_func);
        return GX_SUCCESS;
    }
    if (type == GX_EVENT_TIMER) {
        appMain();
        return GX_SUCCESS;
    }
    return gx_window_event_process(reinterpret_cast<GX_WINDOW*>(window), event_ptr);
}
