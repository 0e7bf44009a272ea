// The screen manager: the one screen switch every screen opening goes through, with the single
// per-screen timer that drives refreshes and the idle return to the home screen; the go-home
// action, the splash screen, the screen header's model text, two millisecond stopwatch functions
// and the no-op button callback.
//
// Everything here runs on the GUI system thread (screen handlers, button callbacks and timer
// actions run there one event at a time), so the state below needs no lock. The one exception is
// the start-up on the HMI thread before the GUI system thread exists.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "gx_api.h"
#include "ui/tables/TLQ_Gui_specifications.h"

// Timer ids and lengths, in GUI timer ticks of GX_SYSTEM_TIMER_MS (20 ms).
#define TIME_EVENT_TIMER 100               // the per-screen timer, owned by the shown screen
#define SPLASH_TIMER 100                   // the splash screen's own start of that timer
#define IDLE_TIME_OUT_TICKS 12000          // 240 s: an untouched screen returns home
#define REAL_TIME_UPDATE_TICKS 10          // 200 ms: chart refresh
#define PROGRESS_REAL_TIME_UPDATE_TICKS 50 // 1 s: progress and dashboard refresh
#define MAIN_SCREEN_UPDATE_TICKS 5         // 100 ms: home screen timer
#define SPLASH_SCREEN_TIME_OUT_TICKS 200   // 4 s of splash screen

// The screen header's texts. Only the model text is used: the configured model name, copied into
// the header template's Model prompt by every screen handler.
#define HEADER_MODEL_CHARS 50
#define HEADER_CRUMB_CHARS 100
typedef struct S_CurrentHeaderInfo {
    GX_RESOURCE_ID gxStrIdLogo;
    char charModel[HEADER_MODEL_CHARS];
    GX_RESOURCE_ID gxStrIdCrumb;
    char charCrumb[HEADER_CRUMB_CHARS];
} S_CurrentHeaderInfo;

extern S_CurrentHeaderInfo S_CurrentHeader;
// The root window of the display, set up by the HMI thread's start.
extern GX_WINDOW_ROOT* p_window_root;
// The screen attached by the last newScreenWithTimeout; it owns the running TIME_EVENT_TIMER.
extern GX_WIDGET* p2AttachedWidget;
// Held-button counters of the value-entry screens; cleared on every screen switch.
extern uint32_t mAccelUpCount;
extern uint32_t mAccelDownCount;

// Replaces the shown screen by `p2NewScreen` and starts its timer TIME_EVENT_TIMER with
// `initial_ticks`, then every `reschedule_ticks` (0: once). Every other screen and every timer of
// the screens it removes is stopped, so exactly one screen is attached and one screen timer runs.
// A switch made by the new screen's own handler while it is being attached (a screen that opens
// another on SHOW) wins: the outer call then starts no timer.
void newScreenWithTimeout(GX_WIDGET* p2NewScreen, UINT initial_ticks, UINT reschedule_ticks);
// Back to the home screen (idle time-outs, back-to-home buttons, the splash screen).
void appMain(void);

// Stopwatch on the free-running millisecond counter gUserMsTicks: a mark now, and whether at
// least `waitTimeMilliSec` have passed since `markTime` (correct across the counter's wrap).
uint32_t setMarkForTimerExpired(void);
bool releaseTimerExpired(uint32_t markTime, uint32_t waitTimeMilliSec);

// The callback a template screen keeps for a button: no arguments, no result.
typedef void (*T_ScreenFunc)(void);
// Calls a kept callback; a missing one does nothing.
static inline void appScreenFuncCall(T_ScreenFunc function) {
    if (function != GX_NULL) {
        function();
    }
}
// The callback of a task button that must do nothing.
void doNothingFunction(void);

// Shows the model text of S_CurrentHeader in a screen's header.
void appHeaderModelShow(TPLHD_CONTROL_BLOCK* header);
// Shows the model text and the crumb string `crumb` in a screen's header.
void appHeaderShow(TPLHD_CONTROL_BLOCK* header, GX_RESOURCE_ID crumb);
// The handling every screen gets until its own screen logic takes over: the header's model text
// on every event, the idle return home on its timer, the window's default processing for the rest.
UINT appScreenDefaultEventProcess(GX_WIDGET* window, GX_EVENT* event_ptr, TPLHD_CONTROL_BLOCK* header);
