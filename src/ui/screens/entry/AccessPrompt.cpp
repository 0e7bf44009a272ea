/*
 * Runs the access gate and its code prompts on the GUI thread. appAccessControl_ScreenWithTimeout
 * recomputes the session level and opens the screen when that level grants the one asked for.
 * Otherwise it holds the screen in S_Acl and opens the ten-key prompt through showPrompt. Enter on
 * the prompt calls validate, which checks the typed code against the configured and daily codes,
 * then opens the held screen or shows a refusal, handing every change of mAccessLockout to the
 * keeper. appAccessControl_OnScreenSwitch releases the hold and gives an open try back whenever a
 * screen other than the prompt opens.
 */
#include "ui/screens/entry/AccessPrompt.h"

#include <stdio.h>
#include <time.h>

#include "clock/RtcClock.h"
#include "core/AppVariables.h"
#include "ui/access/AccessLockoutKeeper.h"
#include "ui/frame/HMI_MainEventHandler.h"
#include "ui/screens/entry/TenKeyScreen.h"
#include "ui/screens/menus/MenuTree.h"
#include "ui/screens/messages/MsgNavScreen.h"
#include "ui/tables/TLQ_Gui_resources.h"
#include "ui/tables/TLQ_Gui_specifications.h"

S_AccessCodeEntered S_AccessCodeEntrd;
E_ScreenAccess enumAuthorizedLevel;
S_AclScreen S_Acl;
S_AccessLockout mAccessLockout;
uint32_t mAccessSessionLastUse;

namespace {

// A file-scope buffer, so the text handed to the message screen outlives the call to showLockout.
char mAccessLockoutText[ACCESS_LOCKOUT_TEXT_CHARS];

// The texts and the validator of each prompt.
struct Prompt {
    GX_RESOURCE_ID crumb;
    GX_RESOURCE_ID title;
    GX_RESOURCE_ID banner;
    T_ScreenFunc validator;
};

// Any level other than service and factory, ALL_ACCESS included, gets the operator prompt;
// configuredCode and enteredCode below fall back to the operator in the same way.
Prompt promptOf(E_ScreenAccess level) {
    switch (level) {
    case SERVICE_ACCESS:
        return {GX_STRING_ID_T_SERV_ACCESS_CODE, GX_STRING_ID_S_REQ_SERV_ACC_CODE,
                GX_STRING_ID_U_ACCESS_SERVICE, appAccessControl_Validate_Service};
    case FACTORY_ACCESS:
        return {GX_STRING_ID_T_FAC_ACCESS_CODE, GX_STRING_ID_S_REQ_FAC_ACC_CODE,
                GX_STRING_ID_U_ACCESS_FACTORY, appAccessControl_Validate_Factory};
    default:
        return {GX_STRING_ID_T_OPER_ACCESS_CODE, GX_STRING_ID_S_REQ_OPER_ACC_CODE,
                GX_STRING_ID_U_ACCESS_OPERATOR, appAccessControl_Validate_Operator};
    }
}

uint32_t configuredCode(E_ScreenAccess level) {
    switch (level) {
    case SERVICE_ACCESS:
        return gRamConfig.Ui_AccessCodes.Service;
    case FACTORY_ACCESS:
        return gRamConfig.Ui_AccessCodes.Factory;
    default:
        return gRamConfig.Ui_AccessCodes.Operator;
    }
}

uint32_t* enteredCode(E_ScreenAccess level) {
    switch (level) {
    case SERVICE_ACCESS:
        return &S_AccessCodeEntrd.Service;
    case FACTORY_ACCESS:
        return &S_AccessCodeEntrd.Factory;
    default:
        return &S_AccessCodeEntrd.Operator;
    }
}

// The ThreadX tick count as 32 bits; every session and lockout time in this file is in these
// ticks.
uint32_t now() {
    return static_cast<uint32_t>(tx_time_get());
}

// A refusal message of a prompt: back home on its left button.
UINT showPromptMessage(E_ScreenAccess level, GX_RESOURCE_ID content, const char* text) {
    return newMsgNavScreen(ALL_ACCESS, promptOf(level).crumb, gx_widget_of(&MainScreen),
                           appOnMsgNavScreenDefaultFunction, GX_PIXELMAP_ID_T_BT_CANCEL, doNothingFunction, 0,
                           content, text);
}

// Ticks the lock still lasts now. Until the System Monitor has restored the lockout kept in the
// NV RAM (early at power-on, before the splash screen ends) the prompts count as locked for a
// second.
uint32_t lockRemaining() {
    if (!AccessLockoutTakeRestored(&mAccessLockout)) {
        // One second of ticks, which showLockout rounds up to a message of 1 min.
        return TX_TIMER_TICKS_PER_SECOND;
    }
    const uint32_t remaining = accessLockoutRemaining(&mAccessLockout, now());
    AccessLockoutHandOver(&mAccessLockout);
    return remaining;
}

UINT showLockout(E_ScreenAccess level, uint32_t remaining_ticks) {
    const uint32_t minute = 60u * TX_TIMER_TICKS_PER_SECOND;
    // Rounds the ticks up to whole minutes: one tick more than a minute shows 2 min, and exactly
    // one minute shows 1.
    snprintf(mAccessLockoutText, sizeof(mAccessLockoutText), ACCESS_LOCKOUT_TEXT_FORMAT,
             static_cast<unsigned long>((remaining_ticks + minute - 1u) / minute));
    return showPromptMessage(level, 0, mAccessLockoutText);
}

UINT showPrompt(E_ScreenAccess level, GX_WIDGET* screen, UINT initial_ticks, UINT reschedule_ticks) {
    const uint32_t locked = lockRemaining();
    if (locked != 0u) {
        return showLockout(level, locked);
    }
    // The try counts (and is kept) from now on: whoever sees the verdict cannot take it back by
    // switching the unit off.
    accessLockoutTryOpened(&mAccessLockout);
    AccessLockoutHandOver(&mAccessLockout);
    // Only the first prompt of a hold sets the required level, in step with
    // appAccessControl_PreserveScreen, which keeps the first held screen.
    if (S_Acl.lockedArgs == 0u) {
        S_Acl.enumAccess = level;
    }
    appAccessControl_PreserveScreen(screen, initial_ticks, reschedule_ticks);
    const Prompt prompt = promptOf(level);
    // isAuthScreen marks the coming ten-key screen as a prompt, so appAccessControl_OnScreenSwitch
    // keeps the hold and the open try when it opens.
    S_Tenkey.isAuthScreen = 1;
    S_Tenkey.Cache.AccessCodeMsg = prompt.banner;
    return newTenKeyScreen_Uint(ALL_ACCESS, prompt.crumb, gx_widget_of(&MainScreen),
                                appAccessControl_OnCancel, GX_PIXELMAP_ID_T_BT_CANCEL, prompt.validator,
                                GX_PIXELMAP_ID_T_BT_ARRFWD, prompt.title, "", ACCESS_CODE_MAX_CHARS,
                                ACCESS_CODE_MIN, ACCESS_CODE_MAX, 0u, &S_AccessCodeEntrd.Operator);
}

void validate(E_ScreenAccess level) {
    // The hold is copied before it is released, because the verdict below still needs the held
    // screen and its level.
    const S_AclScreen held = S_Acl;
    S_Acl.lockedArgs = 0;
    S_Tenkey.isAuthScreen = 0;
    const uint32_t locked = lockRemaining();
    if (locked != 0u) {
        // The lock came on after the prompt opened: its try is given back and only the lockout
        // message shows.
        accessLockoutTryWithdrawn(&mAccessLockout);
        AccessLockoutHandOver(&mAccessLockout);
        showLockout(level, locked);
        return;
    }
    struct tm date = {};
    GetTimeDateFromRtc(&date);
    // struct tm counts years from 1900 and months from 0, so the daily code gets the calendar year
    // and a month from 1 to 12.
    const uint32_t daily = accessDailyCode(date.tm_year + 1900, date.tm_mon + 1, date.tm_mday);
    uint32_t code = 0;
    const E_AccessCodeVerdict verdict =
        accessCodeCheck(level, TenKeyScreen_TenKeyInputBox_buffer, configuredCode(level), daily, &code);
    if (verdict == ACCESS_CODE_ACCEPTED) {
        accessLockoutAccepted(&mAccessLockout);
        AccessLockoutHandOver(&mAccessLockout);
        // An accepted code whose level is below the one the held screen needs, or an accepted code
        // with no screen held, only goes home.
        if (held.lockedArgs == 0u || !accessLevelGrants(level, held.enumAccess)) {
            // No screen of this level waits for the code: nothing opens.
            appMain();
            return;
        }
        *enteredCode(level) = code;
        mAccessSessionLastUse = now();
        // When the held screen is the ten-key screen itself, its record comes back from
        // S_TenkeyStore with the banner cleared, since the prompt wrote isAuthScreen and the
        // banner into S_Tenkey.
        if (held.p2NewScreen == gx_widget_of(&TenKeyScreen)) {
            S_Tenkey = S_TenkeyStore;
            S_Tenkey.Cache.AccessCodeMsg = 0;
        }
        newScreenWithTimeout(held.p2NewScreen, held.initial_ticks, held.reschedule_ticks);
        return;
    }
    // accessLockoutRefused counts the wrong code and tells whether this refusal starts the lock;
    // if it does, the lockout message shows the full remaining time.
    const bool locks = accessLockoutRefused(&mAccessLockout, now());
    AccessLockoutHandOver(&mAccessLockout);
    if (locks) {
        showLockout(level, accessLockoutRemaining(&mAccessLockout, now()));
        return;
    }
    // A malformed entry shows the input error and any other refusal the invalid passcode message;
    // both lead home.
    showPromptMessage(
        level, verdict == ACCESS_CODE_MALFORMED ? GX_STRING_ID_T_INPUT_ERROR : GX_STRING_ID_T_INVALID_PSSCDE,
        "");
}

} // namespace

E_ScreenAccess currentAuthorizedAccess(E_ScreenAccess requested) {
    // An idle session is ended first, so the level recomputed below counts only codes still in
    // force; the requested level passes through unchanged.
    if (accessSessionIdle(mAccessSessionLastUse, now())) {
        accessSessionEnd(&S_AccessCodeEntrd);
    }
    enumAuthorizedLevel = accessSessionLevel(&gRamConfig.Ui_AccessCodes, &S_AccessCodeEntrd);
    return requested;
}

UINT appAccessControl_ScreenWithTimeout(E_ScreenAccess enumAccess, GX_WIDGET* p2NewScreen, UINT initial_ticks,
                                        UINT reschedule_ticks) {
    currentAuthorizedAccess(enumAccess);
    if (!accessLevelValid(enumAccess)) {
        return newMsgNavScreen(ALL_ACCESS, GX_STRING_ID_T_SVC_FUNCTION, gx_widget_of(&MenuSettingsScreen),
                               appMenuSettings, GX_PIXELMAP_ID_T_BT_CANCEL, doNothingFunction, 0,
                               GX_STRING_ID_T_INVALID_CODE, "");
    }
    // When the session level is too low, the screen is held and the prompt shown is the one for
    // the level asked for, not the session's level.
    if (!accessLevelGrants(enumAuthorizedLevel, enumAccess)) {
        return showPrompt(enumAccess, p2NewScreen, initial_ticks, reschedule_ticks);
    }
    // Only screens that need a level keep the session alive; opening an ALL_ACCESS screen does not
    // move the idle mark.
    if (enumAccess != ALL_ACCESS) {
        mAccessSessionLastUse = now();
    }
    newScreenWithTimeout(p2NewScreen, initial_ticks, reschedule_ticks);
    return 0;
}

void appAccessControl_PreserveScreen(GX_WIDGET* p2NewScreen, UINT initial_ticks, UINT reschedule_ticks) {
    if (S_Acl.lockedArgs == 1u) {
        return;
    }
    S_Acl.p2NewScreen = p2NewScreen;
    S_Acl.initial_ticks = initial_ticks;
    S_Acl.reschedule_ticks = reschedule_ticks;
    S_Acl.lockedArgs = 1;
}

void appAccessControl_OnCancel(void) {
    S_Acl.lockedArgs = 0;
    appMain();
}

void appAccessControl_Validate_Operator(void) {
    validate(OPERATOR_ACCESS);
}

void appAccessControl_Validate_Service(void) {
    validate(SERVICE_ACCESS);
}

void appAccessControl_Validate_Factory(void) {
    validate(FACTORY_ACCESS);
}

void appAccessControl_EndSession(void) {
    accessSessionEnd(&S_AccessCodeEntrd);
}

void appAccessControl_OnScreenSwitch(GX_WIDGET* p2NewScreen) {
    // Only the ten-key screen with isAuthScreen set counts as the prompt; the same screen opened
    // for plain number entry releases the hold.
    const bool to_prompt = p2NewScreen == gx_widget_of(&TenKeyScreen) && S_Tenkey.isAuthScreen != 0u;
    if (!to_prompt) {
        S_Acl.lockedArgs = 0;
        // A prompt left without an entry gives its try back.
        if (mAccessLockout.TryOpen != 0u) {
            accessLockoutTryWithdrawn(&mAccessLockout);
            AccessLockoutHandOver(&mAccessLockout);
        }
    }
    if (p2NewScreen == gx_widget_of(&MainScreen)) {
        appAccessControl_EndSession();
    }
}
