/*
 * Pure decisions of the access rules, kept in no state of their own: callers pass the configured
 * codes, the entered codes or the lockout and get a verdict or an updated struct. Session level
 * compares entered against configured codes from the highest level down. The daily code steps a
 * day count from 1970 through 0..9999. Each lock doubles the length of the one before from the
 * first length up to the longest, and refusals are counted whether the prompt's try was counted on
 * opening or only at its verdict.
 */
#include "ui/access/AccessRules.h"

namespace {

// Days from 1970-01-01 to the civil date (proleptic Gregorian calendar).
int64_t daysFromCivil(int64_t year, int64_t month, int64_t day) {
    // January and February count as months of the previous year, so the year ends with the leap
    // day; for 1970-01-01 the year becomes 1969, era 4, year_of_era 369, day_of_year 306, and the
    // result is 719468 - 719468 = 0.
    year -= month <= 2 ? 1 : 0;
    // Floors towards minus infinity for negative years, so every era spans exactly 400 years.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t year_of_era = year - era * 400;
    const int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

// The daily code walks through all 10000 numbers, one step a day: the step is prime to 10000.
constexpr int64_t kDailyStep = 7919;
constexpr int64_t kDailyOffset = 4721;

// Parses a plain unsigned decimal number (digits only; empty is 0) no larger than `max`.
bool parseCode(const char* text, uint32_t max, uint32_t* value) {
    uint32_t n = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') {
            return false;
        }
        // Checked after each digit, so n stays at most max before the next multiply: with max
        // 9999, "00042" gives 42 and "10000" fails at its fifth digit.
        n = n * 10u + static_cast<uint32_t>(*p - '0');
        if (n > max) {
            return false;
        }
    }
    *value = n;
    return true;
}

} // namespace

E_ScreenAccess accessSessionLevel(const S_AccessCodes* configured, S_AccessCodeEntered* entered) {
    // A configured operator code of 0 then always matches the entered 0 at the equality test
    // below.
    if (configured->Operator == 0u) {
        entered->Operator = 0u;
    }
    // Highest level first, so codes matching several levels give the highest.
    if (configured->Factory == entered->Factory) {
        return FACTORY_ACCESS;
    }
    if (configured->Service == entered->Service) {
        return SERVICE_ACCESS;
    }
    if (configured->Operator == entered->Operator) {
        return OPERATOR_ACCESS;
    }
    return ALL_ACCESS;
}

bool accessLevelValid(uint32_t level) {
    return level <= FACTORY_ACCESS;
}

bool accessLevelGrants(E_ScreenAccess session, E_ScreenAccess required) {
    return accessLevelValid(required) && session >= required;
}

void accessSessionEnd(S_AccessCodeEntered* entered) {
    entered->Operator = 0u;
    entered->Service = 0u;
    entered->Factory = 0u;
}

bool accessSessionIdle(uint32_t last_use, uint32_t now) {
    // Unsigned difference, so a tick counter wrap between last_use and now still gives the true
    // elapsed time.
    return static_cast<uint32_t>(now - last_use) >= ACCESS_SESSION_IDLE_TICKS;
}

uint32_t accessDailyCode(int year, int month, int day) {
    const int64_t days = daysFromCivil(year, month, day);
    // Days before 1970 are negative and % keeps the sign, hence the correction below.
    int64_t code = (days * kDailyStep + kDailyOffset) % 10000;
    if (code < 0) {
        code += 10000;
    }
    return static_cast<uint32_t>(code);
}

bool accessDailyCodeOpens(E_ScreenAccess level) {
    return level == OPERATOR_ACCESS || level == SERVICE_ACCESS;
}

E_AccessCodeVerdict accessCodeCheck(E_ScreenAccess level, const char* entry, uint32_t configured,
                                    uint32_t daily, uint32_t* code) {
    *code = 0u;
    uint32_t n = 0;
    if (entry == nullptr || !parseCode(entry, ACCESS_CODE_MAX, &n)) {
        return ACCESS_CODE_MALFORMED;
    }
    *code = n;
    // The daily code is accepted at the operator and service prompts only.
    if (n == configured || (accessDailyCodeOpens(level) && n == daily)) {
        return ACCESS_CODE_ACCEPTED;
    }
    return ACCESS_CODE_WRONG;
}

uint32_t accessLockoutRemainingAt(const S_AccessLockout* lockout, uint32_t now) {
    if (lockout->LockTicks == 0u) {
        return 0u;
    }
    const uint32_t elapsed = now - lockout->LockStart;
    return elapsed >= lockout->LockTicks ? 0u : lockout->LockTicks - elapsed;
}

uint32_t accessLockoutRemaining(S_AccessLockout* lockout, uint32_t now) {
    const uint32_t remaining = accessLockoutRemainingAt(lockout, now);
    if (remaining == 0u) {
        // Clearing here lets accessLockoutRefused and the keeper's record see that no lock runs.
        lockout->LockTicks = 0u;
    }
    return remaining;
}

void accessLockoutTryOpened(S_AccessLockout* lockout) {
    // Counting only while TryOpen is 0 keeps a prompt shown again from counting its try twice.
    if (lockout->TryOpen == 0u) {
        lockout->TryOpen = 1u;
        lockout->RefusedInRow++;
    }
}

void accessLockoutTryWithdrawn(S_AccessLockout* lockout) {
    if (lockout->TryOpen != 0u) {
        lockout->TryOpen = 0u;
        if (lockout->RefusedInRow > 0u) {
            lockout->RefusedInRow--;
        }
    }
}

bool accessLockoutRefused(S_AccessLockout* lockout, uint32_t now) {
    // A try counted when its prompt opened is not counted again at its verdict.
    if (lockout->TryOpen != 0u) {
        lockout->TryOpen = 0u; // counted when the prompt opened
    } else {
        lockout->RefusedInRow++;
    }
    if (lockout->RefusedInRow < ACCESS_LOCKOUT_REFUSALS) {
        return false;
    }
    uint32_t length = ACCESS_LOCKOUT_FIRST_TICKS;
    // Doubles once per earlier lock, stopping at the longest: Locks 0 gives one minute, Locks 2
    // four minutes.
    for (uint32_t i = 0; i < lockout->Locks && length < ACCESS_LOCKOUT_LONGEST_TICKS; ++i) {
        length *= 2u;
    }
    lockout->Locks++;
    lockout->RefusedInRow = 0u;
    lockout->LockStart = now;
    lockout->LockTicks = length < ACCESS_LOCKOUT_LONGEST_TICKS ? length : ACCESS_LOCKOUT_LONGEST_TICKS;
    return true;
}

void accessLockoutAccepted(S_AccessLockout* lockout) {
    // LockTicks is left alone, so a running lock is not ended here.
    lockout->RefusedInRow = 0u;
    lockout->Locks = 0u;
    lockout->TryOpen = 0u;
}
