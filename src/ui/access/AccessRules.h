// Access levels and codes of the operator interface as plain decisions: the level a session has
// from the codes entered so far, what a code prompt accepts, the daily code, the lockout after
// wrong codes and the end of a session. The screens' gate (ui/screens/entry/AccessPrompt.h) keeps
// the session state and shows the prompts; it calls these on the GUI system thread. Nothing here
// touches the screens.
//
// Times are kernel ticks (TX_TIMER_TICKS_PER_SECOND a second) as tx_time_get gives them; every
// comparison is made on differences, so the tick counter may wrap.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "core/KorvConfig.h"
#include "tx_api.h"

// The level a screen requires and the level a session has.
typedef enum E_ScreenAccess : uint8_t {
    ALL_ACCESS = 0,      // no code
    OPERATOR_ACCESS = 1, // the operator code (none when it is configured 0)
    SERVICE_ACCESS = 2,
    FACTORY_ACCESS = 3,
} E_ScreenAccess;

// The last code accepted at each level in this session; all 0 at power-up and after a session end.
typedef struct S_AccessCodeEntered {
    uint32_t Operator;
    uint32_t Service;
    uint32_t Factory;
} S_AccessCodeEntered;

// ----- session level -----
// The session level from the entered codes against the configured ones (equality only, so a
// configured code of 0 grants its level without an entry). A configured operator code of 0 clears
// the entered one first.
E_ScreenAccess accessSessionLevel(const S_AccessCodes* configured, S_AccessCodeEntered* entered);
// True for the four levels of E_ScreenAccess.
bool accessLevelValid(uint32_t level);
// True when a session of level `session` may open a screen that requires `required` (a valid level).
bool accessLevelGrants(E_ScreenAccess session, E_ScreenAccess required);

// ----- ending a session -----
// A session whose last use (a screen opened on its level, a code accepted) lies this long back has
// ended: as long as the idle time-out of a screen (240 s).
#define ACCESS_SESSION_IDLE_TICKS (240u * TX_TIMER_TICKS_PER_SECOND)
// Forgets every entered code: the session falls back to what the configured codes grant unasked.
void accessSessionEnd(S_AccessCodeEntered* entered);
// True when a session last used at `last_use` has ended by `now`.
bool accessSessionIdle(uint32_t last_use, uint32_t now);

// ----- code prompts -----
#define ACCESS_CODE_MAX_CHARS 5u // characters a prompt takes
#define ACCESS_CODE_MIN 0u
#define ACCESS_CODE_MAX 9999u

typedef enum E_AccessCodeVerdict {
    ACCESS_CODE_ACCEPTED = 0,
    ACCESS_CODE_MALFORMED = 1, // not a plain unsigned number, or outside 0..9999
    ACCESS_CODE_WRONG = 2,     // a number in range that opens nothing
} E_AccessCodeVerdict;

// The daily code of a calendar date (year, month 1..12, day 1..31): a number 0..9999 that differs
// from one day to the next.
uint32_t accessDailyCode(int year, int month, int day);
// Whether the daily code opens a prompt of `level`: the operator and service prompts only, never
// the factory prompt.
bool accessDailyCodeOpens(E_ScreenAccess level);
// Checks an entry at the prompt of `level`: leading zeros are ignored, an empty entry is 0, a
// minus sign, a decimal point or any other character makes it malformed. Accepted are the
// configured code of the level and, at the operator and service prompts, `daily`. `code` receives
// the number entered (0 when malformed).
E_AccessCodeVerdict accessCodeCheck(E_ScreenAccess level, const char* entry, uint32_t configured,
                                    uint32_t daily, uint32_t* code);

// ----- lockout after wrong codes -----
// Five refused entries in a row lock every prompt for one minute; each further lock lasts twice as
// long as the one before, up to a day. An accepted code ends the count and the doubling.
//
// A prompt's try counts from the moment the prompt opens (accessLockoutTryOpened), not from its
// verdict: the count is then kept (ui/access/AccessLockoutKeeper.h) before anyone can see whether
// the code was right, so that switching the unit off after a wrong code does not take the try
// back. A prompt left without an entry (cancel, its time-out, another screen) gives the try back.
#define ACCESS_LOCKOUT_REFUSALS 5u
#define ACCESS_LOCKOUT_FIRST_TICKS (60u * TX_TIMER_TICKS_PER_SECOND)
#define ACCESS_LOCKOUT_LONGEST_TICKS (24u * 3600u * TX_TIMER_TICKS_PER_SECOND)

typedef struct S_AccessLockout {
    uint32_t RefusedInRow; // refused entries since the last accepted code or the last lock, with
                           // the try of an open prompt
    uint32_t Locks;        // locks since the last accepted code
    uint32_t LockStart;    // tick the running lock began
    uint32_t LockTicks;    // length of the running lock; 0 while none runs
    uint32_t TryOpen;      // 1 while an open prompt's try is counted in RefusedInRow
} S_AccessLockout;

// Ticks the running lock still lasts at `now` (0: prompts are open). A lock that has run out is
// cleared here.
uint32_t accessLockoutRemaining(S_AccessLockout* lockout, uint32_t now);
// The same without clearing anything.
uint32_t accessLockoutRemainingAt(const S_AccessLockout* lockout, uint32_t now);
// A code prompt opened: its try counts from now (once, however often the prompt is shown).
void accessLockoutTryOpened(S_AccessLockout* lockout);
// The open prompt was left without an entry: its try is given back.
void accessLockoutTryWithdrawn(S_AccessLockout* lockout);
// Counts a refused entry at `now` (the open prompt's try, or one more); true when it starts a lock.
bool accessLockoutRefused(S_AccessLockout* lockout, uint32_t now);
// An accepted code: the count and the doubling start again.
void accessLockoutAccepted(S_AccessLockout* lockout);
