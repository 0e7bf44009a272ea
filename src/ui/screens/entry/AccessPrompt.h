// The access gate: every template screen is opened through appAccessControl_ScreenWithTimeout with
// the level it requires. A session whose level is too low gets a code prompt on the ten-key screen
// instead, and the screen is held back until a code that reaches its level is entered. The rules
// (levels, codes, the daily code, the lockout, the session's end) are ui/access/AccessRules.h;
// this module keeps the session state and shows the prompts and messages. GUI system thread only.
//
// A session ends (every entered code is forgotten) when the home screen is opened and when no
// screen was opened on its level for ACCESS_SESSION_IDLE_TICKS. A held-back screen is released on
// every way out of its prompt (enter, cancel, the idle time-out, any other screen opened).
#pragma once

#include <stdint.h>

#include "gx_api.h"
#include "ui/access/AccessRules.h"

// The screen held back behind a code prompt.
typedef struct S_AclScreen {
    GX_WIDGET* p2NewScreen;
    uint32_t initial_ticks;
    uint32_t reschedule_ticks;
    uint32_t lockedArgs;       // 1 while a screen is held
    E_ScreenAccess enumAccess; // the level it requires
} S_AclScreen;

extern S_AccessCodeEntered S_AccessCodeEntrd;
extern E_ScreenAccess enumAuthorizedLevel; // the session level, recomputed at every gate call
extern S_AclScreen S_Acl;
// The lockout the gate runs (GUI thread): taken from the one the NV RAM kept at power-on, and
// handed over to it after every change (ui/access/AccessLockoutKeeper.h).
extern S_AccessLockout mAccessLockout;
extern uint32_t mAccessSessionLastUse; // tick of the session's last use

// Recomputes enumAuthorizedLevel (after ending a session that has been idle); returns `requested`.
E_ScreenAccess currentAuthorizedAccess(E_ScreenAccess requested);
// The gate: opens `p2NewScreen` with the timer values when the session reaches `enumAccess`, else
// holds it back and shows the code prompt of that level (or, while prompts are locked, the lockout
// message). An undefined level opens nothing and shows the "Invalid Code" message. Returns 0 when
// the screen was opened, else the result of the prompt or message constructor.
UINT appAccessControl_ScreenWithTimeout(E_ScreenAccess enumAccess, GX_WIDGET* p2NewScreen, UINT initial_ticks,
                                        UINT reschedule_ticks);
// Holds a screen back (the first one stays while one is held).
void appAccessControl_PreserveScreen(GX_WIDGET* p2NewScreen, UINT initial_ticks, UINT reschedule_ticks);
// Cancel on a prompt: releases the held screen and goes home.
void appAccessControl_OnCancel(void);
// Enter on the prompts of the three levels.
void appAccessControl_Validate_Operator(void);
void appAccessControl_Validate_Service(void);
void appAccessControl_Validate_Factory(void);
// Ends the session: every entered code is forgotten (the screen manager calls it on the way home).
void appAccessControl_EndSession(void);
// The screen manager, before it opens `p2NewScreen`: releases the held screen unless the screen
// opened is its code prompt, and ends the session when it is the home screen.
void appAccessControl_OnScreenSwitch(GX_WIDGET* p2NewScreen);

// The lockout message's text for `minutes` minutes (the screen shows it at run time).
#define ACCESS_LOCKOUT_TEXT_FORMAT "\rToo many wrong codes.\r\rCode entry is locked.\rTry again in %lu min."
#define ACCESS_LOCKOUT_TEXT_CHARS 96u
