// The access rules as case tables: the session level from configured and entered codes, what a
// prompt accepts (the daily code never at the factory prompt), the daily code, the lockout after
// five refused entries with its doubling, and the end of an idle session.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ui/access/AccessRules.h"

namespace {

constexpr uint32_t kSecond = TX_TIMER_TICKS_PER_SECOND;

TEST(AccessLevels, TheSessionLevelFollowsTheEnteredCodesByEquality) {
    const struct {
        const char* what;
        S_AccessCodes configured;
        S_AccessCodeEntered entered;
        E_ScreenAccess level;
        uint32_t entered_operator_after;
    } cases[] = {
        {"operator code 0: operator level unasked", {0, 7263, 8047}, {55, 0, 0}, OPERATOR_ACCESS, 0},
        {"nothing entered", {1234, 7263, 8047}, {0, 0, 0}, ALL_ACCESS, 0},
        {"operator code entered", {1234, 7263, 8047}, {1234, 0, 0}, OPERATOR_ACCESS, 1234},
        {"a stale operator code", {1234, 7263, 8047}, {1111, 0, 0}, ALL_ACCESS, 1111},
        {"service code entered", {1234, 7263, 8047}, {0, 7263, 0}, SERVICE_ACCESS, 0},
        {"factory code entered", {1234, 7263, 8047}, {0, 0, 8047}, FACTORY_ACCESS, 0},
        {"service code 0: service level unasked", {1234, 0, 8047}, {0, 0, 0}, SERVICE_ACCESS, 0},
        {"a daily code entered as service code", {1234, 7263, 8047}, {0, 4321, 0}, ALL_ACCESS, 0},
    };
    for (const auto& c : cases) {
        S_AccessCodeEntered entered = c.entered;
        EXPECT_EQ(accessSessionLevel(&c.configured, &entered), c.level) << c.what;
        EXPECT_EQ(entered.Operator, c.entered_operator_after) << c.what;
    }
}

TEST(AccessLevels, ALevelOpensTheScreensAtOrBelowItAndUndefinedLevelsOpenNothing) {
    const struct {
        E_ScreenAccess session;
        uint32_t required;
        bool grants;
    } cases[] = {
        {ALL_ACCESS, ALL_ACCESS, true},
        {ALL_ACCESS, OPERATOR_ACCESS, false},
        {OPERATOR_ACCESS, OPERATOR_ACCESS, true},
        {OPERATOR_ACCESS, SERVICE_ACCESS, false},
        {SERVICE_ACCESS, OPERATOR_ACCESS, true},
        {SERVICE_ACCESS, FACTORY_ACCESS, false},
        {FACTORY_ACCESS, FACTORY_ACCESS, true},
        {FACTORY_ACCESS, 4u, false},
        {FACTORY_ACCESS, 255u, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(accessLevelValid(c.required), c.required <= 3u);
        EXPECT_EQ(accessLevelGrants(c.session, static_cast<E_ScreenAccess>(c.required)), c.grants)
            << int(c.session) << " " << c.required;
    }
}

TEST(AccessCodes, APromptAcceptsItsCodeOrTheDailyCodeAndRefusesMalformedEntries) {
    const uint32_t daily = 4321;
    const struct {
        E_ScreenAccess level;
        const char* entry;
        uint32_t configured;
        E_AccessCodeVerdict verdict;
        uint32_t code;
    } cases[] = {
        {OPERATOR_ACCESS, "1234", 1234, ACCESS_CODE_ACCEPTED, 1234},
        {OPERATOR_ACCESS, "00042", 42, ACCESS_CODE_ACCEPTED, 42}, // leading zeros are ignored
        {OPERATOR_ACCESS, "", 0, ACCESS_CODE_ACCEPTED, 0},        // empty is 0
        {FACTORY_ACCESS, "", 8047, ACCESS_CODE_WRONG, 0},
        {FACTORY_ACCESS, "8046", 8047, ACCESS_CODE_WRONG, 8046},
        {OPERATOR_ACCESS, "4321", 1234, ACCESS_CODE_ACCEPTED, 4321}, // the daily code
        {SERVICE_ACCESS, "4321", 7263, ACCESS_CODE_ACCEPTED, 4321},
        {FACTORY_ACCESS, "4321", 8047, ACCESS_CODE_WRONG, 4321}, // never at the factory prompt
        {FACTORY_ACCESS, "8047", 8047, ACCESS_CODE_ACCEPTED, 8047},
        {OPERATOR_ACCESS, "12.5", 1234, ACCESS_CODE_MALFORMED, 0},
        {OPERATOR_ACCESS, "-3", 1234, ACCESS_CODE_MALFORMED, 0},
        {OPERATOR_ACCESS, "12-3", 1234, ACCESS_CODE_MALFORMED, 0},
        {OPERATOR_ACCESS, "9999", 9999, ACCESS_CODE_ACCEPTED, 9999},
        {OPERATOR_ACCESS, "10000", 1234, ACCESS_CODE_MALFORMED, 0}, // beyond 9999
        {OPERATOR_ACCESS, "99999", 1234, ACCESS_CODE_MALFORMED, 0},
        {OPERATOR_ACCESS, "4294971530", 4234, ACCESS_CODE_MALFORMED, 0}, // wraps 32 bits to 4234
        {OPERATOR_ACCESS, "12a4", 1234, ACCESS_CODE_MALFORMED, 0},
        {OPERATOR_ACCESS, " 1234", 1234, ACCESS_CODE_MALFORMED, 0},
    };
    for (const auto& c : cases) {
        uint32_t code = 77;
        EXPECT_EQ(accessCodeCheck(c.level, c.entry, c.configured, daily, &code), c.verdict)
            << "level " << int(c.level) << " entry '" << c.entry << "'";
        EXPECT_EQ(code, c.code) << c.entry;
    }
}

TEST(AccessCodes, TheDailyCodeIsAFourDigitNumberThatChangesEveryDay) {
    const struct {
        int year, month, day;
        uint32_t code;
    } cases[] = {
        {2026, 7, 1, 3286},
        {2026, 7, 2, 1205},
        {2000, 1, 1, 3204},
        {2000, 3, 1, 8344},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(accessDailyCode(c.year, c.month, c.day), c.code)
            << c.year << "-" << c.month << "-" << c.day;
    }
    // Every day from 2017 to 2098 has a code of its own among the days around it.
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    uint32_t previous = 10000;
    for (int year = 2017; year <= 2098; ++year) {
        for (int month = 1; month <= 12; ++month) {
            const bool leap = year % 4 == 0;
            const int days = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
            for (int day = 1; day <= days; ++day) {
                const uint32_t code = accessDailyCode(year, month, day);
                ASSERT_LE(code, 9999u);
                ASSERT_NE(code, previous) << year << "-" << month << "-" << day;
                previous = code;
            }
        }
    }
    EXPECT_TRUE(accessDailyCodeOpens(OPERATOR_ACCESS));
    EXPECT_TRUE(accessDailyCodeOpens(SERVICE_ACCESS));
    EXPECT_FALSE(accessDailyCodeOpens(FACTORY_ACCESS));
    EXPECT_FALSE(accessDailyCodeOpens(ALL_ACCESS));
}

// Steps of a prompt's life: refused or accepted entries and looks at the lock, each at a time.
TEST(AccessLockout, FiveRefusalsInARowLockThePromptsForAMinuteDoublingWithEachFurtherLock) {
    enum Kind { Refuse, Accept, Look };
    const struct {
        Kind kind;
        uint32_t at_seconds;
        bool locks;         // a refusal that starts a lock
        uint32_t remaining; // seconds left after the step
    } steps[] = {
        {Refuse, 0, false, 0},   {Refuse, 1, false, 0},   {Refuse, 2, false, 0},   {Refuse, 3, false, 0},
        {Refuse, 4, true, 60},   {Look, 63, false, 1},    {Look, 64, false, 0}, // first lock: 60 s
        {Refuse, 70, false, 0},  {Refuse, 71, false, 0},  {Refuse, 72, false, 0},  {Refuse, 73, false, 0},
        {Refuse, 74, true, 120}, {Look, 193, false, 1},   {Look, 194, false, 0},   // second: 120 s
        {Refuse, 200, false, 0}, {Refuse, 201, false, 0}, {Accept, 202, false, 0}, // the count starts again
        {Refuse, 203, false, 0}, {Refuse, 204, false, 0}, {Refuse, 205, false, 0}, {Refuse, 206, false, 0},
        {Refuse, 207, true, 60}, // and so does the doubling
    };
    S_AccessLockout lockout = {};
    const uint32_t start = 0xFFFFFF00u; // the tick counter wraps during the steps
    for (const auto& s : steps) {
        const uint32_t now = start + s.at_seconds * kSecond;
        if (s.kind == Refuse) {
            EXPECT_EQ(accessLockoutRefused(&lockout, now), s.locks) << "at " << s.at_seconds;
        } else if (s.kind == Accept) {
            accessLockoutAccepted(&lockout);
        }
        EXPECT_EQ(accessLockoutRemaining(&lockout, now), s.remaining * kSecond) << "at " << s.at_seconds;
    }
}

TEST(AccessLockout, ALockLastsADayAtMost) {
    S_AccessLockout lockout = {};
    uint32_t now = 0;
    uint32_t longest = 0;
    for (int lock = 0; lock < 20; ++lock) {
        for (uint32_t i = 0; i < ACCESS_LOCKOUT_REFUSALS; ++i) {
            accessLockoutRefused(&lockout, now);
        }
        const uint32_t length = accessLockoutRemaining(&lockout, now);
        EXPECT_GE(length, longest);
        longest = length;
        now += length;
        EXPECT_EQ(accessLockoutRemaining(&lockout, now), 0u);
    }
    EXPECT_EQ(longest, 24u * 3600u * kSecond);
}

// A prompt's try counts from its opening: a prompt left without an entry gives it back, its
// verdict does not count it twice, and a prompt shown again while open counts it once.
TEST(AccessLockout, APromptsTryCountsFromItsOpeningAndIsGivenBackWhenLeftWithoutAnEntry) {
    enum Kind { Open, Withdraw, Refuse, Accept };
    const struct {
        Kind kind;
        uint32_t refused_in_row; // after the step
        bool locked;             // after the step
    } steps[] = {
        {Open, 1, false},     {Refuse, 1, false},  {Open, 2, false}, {Withdraw, 1, false},
        {Withdraw, 1, false}, {Open, 2, false},    {Open, 2, false}, {Refuse, 2, false},
        {Open, 3, false},     {Refuse, 3, false},  {Open, 4, false}, {Refuse, 4, false},
        {Open, 5, false},     {Refuse, 0, true},   // the fifth prompt's refusal locks
        {Open, 1, true},      {Accept, 0, true},   // (a prompt is not shown while locked)
        {Refuse, 1, true},    {Withdraw, 1, true}, // refused without a prompt counted: nothing to give back
    };
    S_AccessLockout lockout = {};
    for (std::size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i) {
        const auto& s = steps[i];
        switch (s.kind) {
        case Open:
            accessLockoutTryOpened(&lockout);
            break;
        case Withdraw:
            accessLockoutTryWithdrawn(&lockout);
            break;
        case Refuse:
            accessLockoutRefused(&lockout, 100u);
            break;
        case Accept:
            accessLockoutAccepted(&lockout);
            break;
        }
        EXPECT_EQ(lockout.RefusedInRow, s.refused_in_row) << "step " << i + 1;
        EXPECT_EQ(accessLockoutRemainingAt(&lockout, 100u) != 0u, s.locked) << "step " << i + 1;
    }
}

TEST(AccessSession, ASessionEndsAfterTheIdleTimeOutOfAScreen) {
    const struct {
        uint32_t last_use;
        uint32_t now;
        bool idle;
    } cases[] = {
        {1000, 1000 + 240 * kSecond - 1, false},
        {1000, 1000 + 240 * kSecond, true},
        {0xFFFFFFF0u, 0xFFFFFFF0u + 100 * kSecond, false},
        {0xFFFFFFF0u, 0xFFFFFFF0u + 300 * kSecond, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(accessSessionIdle(c.last_use, c.now), c.idle) << c.last_use << " " << c.now;
    }
    S_AccessCodeEntered entered = {1234, 7263, 8047};
    accessSessionEnd(&entered);
    EXPECT_EQ(entered.Operator + entered.Service + entered.Factory, 0u);
}

} // namespace
