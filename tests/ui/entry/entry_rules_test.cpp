// The entry screens' value rules as case tables: ten-key texts and start texts, steps and limits
// of the data-entry screen, list bounds and the date/time picker's fields.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "ui/screens/entry/EntryRules.h"

namespace {

// Formats with %2.1f so that float results compare as one-decimal text. This hides float error,
// such as 69.9f + 0.1f landing just off 70.0.
std::string oneDecimal(float value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%2.1f", static_cast<double>(value));
    return text;
}

// Unsigned text accepts digits only, and the empty text is good. Decimal text also allows one
// leading minus and one point. A lone "." counts as good text here, even though the next tests
// refuse to parse it.
TEST(TenKeyRules, UnsignedAndDecimalTextsAreGoodOrNot) {
    const struct {
        const char* text;
        bool uint_good;
        bool float_good;
    } cases[] = {
        {"", true, true},     {"123", true, true},    {"-12", false, true},  {"12-", false, false},
        {"1.5", false, true}, {"1.5.", false, false}, {"-1.5", false, true}, {"--1", false, false},
        {".", false, true},   {"0042", true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tenKeyUintTextGood(c.text), c.uint_good) << c.text;
        EXPECT_EQ(tenKeyFloatTextGood(c.text), c.float_good) << c.text;
    }
}

// A decimal start text keeps the stored value: confirming an untouched entry gives the value back.
TEST(TenKeyRules, StartTextsShowTheStartValueWithItsPrecision) {
    // Decimal start texts show four decimals, or more when needed to keep a small value nonzero,
    // as with 0.00001 and 0.000025. 1234.5678f is shown as 1234.5677, and the loop checks that
    // parsing gives back the same float.
    const struct {
        float value;
        const char* text;
    } decimals[] = {
        {37.4f, " 37.4000"},    {0.0f, "  0.0000"},      {5000.0f, "5000.0000"}, {0.0001f, "  0.0001"},
        {0.00001f, " 0.00001"}, {0.000025f, "0.000025"}, {-2.5f, "-2.5000"},     {1234.5678f, "1234.5677"},
    };
    // The buffer is TEN_KEY_START_TEXT_CHARS long and its size is passed with it. The longest
    // case, "4294967295", must fit.
    char text[TEN_KEY_START_TEXT_CHARS];
    for (const auto& c : decimals) {
        tenKeyFloatStartText(c.value, text, sizeof(text));
        EXPECT_STREQ(text, c.text) << c.value;
        float back = 0;
        EXPECT_TRUE(tenKeyParseFloat(text, &back)) << text;
        // The floats are compared exactly, because confirming an untouched entry has to return the
        // stored value bit for bit.
        EXPECT_EQ(back, c.value) << text;
    }
    const struct {
        uint32_t value;
        const char* text;
    } unsigneds[] = {{0, ""}, {25, "25"}, {4294967295u, "4294967295"}};
    for (const auto& c : unsigneds) {
        tenKeyUintStartText(c.value, text, sizeof(text));
        EXPECT_STREQ(text, c.text) << c.value;
    }
}

// Unsigned parsing takes the empty text as 0 and refuses anything past 4294967295. Decimal parsing
// refuses the empty text, exponents and stray signs or points. It accepts a leading space, as in
// the start text " 37.4000", and accepts values far beyond 32 bits.
TEST(TenKeyRules, EntriesAreReadWholeOrRefused) {
    const struct {
        const char* text;
        bool uint_ok;
        uint32_t uint_value;
        bool float_ok;
        float float_value;
    } cases[] = {
        {"", true, 0, false, 0},
        {"25", true, 25, true, 25.0f},
        {"00042", true, 42, true, 42.0f},
        {"4294967295", true, 4294967295u, true, 4294967295.0f},
        {"4294967296", false, 0, true, 4294967296.0f}, // beyond 32 bits
        {"99999999999999999999", false, 0, true, 1e20f},
        {" 37.4000", false, 0, true, 37.4f},
        {"-2.5", false, 0, true, -2.5f},
        {"5.", false, 0, true, 5.0f},
        {".5", false, 0, true, 0.5f},
        {".", false, 0, false, 0},
        {"-", false, 0, false, 0},
        {"1.2.3", false, 0, false, 0},
        {"2-1", false, 0, false, 0},
        {"1e5", false, 0, false, 0},
        {"12a", false, 0, false, 0},
    };
    for (const auto& c : cases) {
        // Both outputs start at 7, and the value is only checked when the parse reports success.
        uint32_t u = 7;
        EXPECT_EQ(tenKeyParseUint(c.text, &u), c.uint_ok) << c.text;
        if (c.uint_ok) {
            EXPECT_EQ(u, c.uint_value) << c.text;
        }
        float f = 7;
        EXPECT_EQ(tenKeyParseFloat(c.text, &f), c.float_ok) << c.text;
        if (c.float_ok) {
            EXPECT_EQ(f, c.float_value) << c.text;
        }
    }
}

// The tables give the step for a held button from its repeat counts: 1 up to 50 repeats, 2 at 51
// to 99, 3 at 100 and 4 at 150. With both counts nonzero, 51 up and 150 down gives 2.
TEST(DataEntryRules, AHeldButtonsStepGrowsEveryFiftyRepeats) {
    const struct {
        uint32_t up, down;
        float float_step;
        int32_t int_step;
    } cases[] = {
        {0, 0, 0.1f, 1},   {1, 0, 0.1f, 1},  {50, 0, 0.1f, 1},  {51, 0, 0.2f, 2},   {99, 0, 0.2f, 2},
        {100, 0, 0.3f, 3}, {0, 51, 0.2f, 2}, {0, 150, 0.4f, 4}, {51, 150, 0.2f, 2},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(dataEntryFloatStep(c.up, c.down), c.float_step) << c.up << " " << c.down;
        EXPECT_EQ(dataEntryIntStep(c.up, c.down), c.int_step) << c.up << " " << c.down;
    }
}

TEST(DataEntryRules, DecimalStepsStopAtTheLimitsAndTheSetPointStopsBelowItsMaximum) {
    const struct {
        uint32_t direction;
        float old, min, max, step;
        bool setpoint;
        const char* result;
    } cases[] = {
        {PLUS_BUTTON_PUSHED, 69.9f, 0.0f, 70.1f, 0.1f, true, "70.0"},
        {PLUS_BUTTON_PUSHED, 70.0f, 0.0f, 70.1f, 0.1f, true, "70.0"},
        {PLUS_BUTTON_PUSHED, 69.9f, 0.0f, 70.1f, 0.1f, false, "70.0"},
        {PLUS_BUTTON_PUSHED, 70.0f, 0.0f, 70.1f, 0.1f, false, "70.1"},
        {PLUS_BUTTON_PUSHED, 70.1f, 0.0f, 70.1f, 0.1f, false, "70.1"},
        {PLUS_BUTTON_PUSHED, 69.0f, 0.0f, 70.1f, 3.0f, false, "70.1"}, // clamped to the maximum
        {MINUS_BUTTON_PUSHED, 0.1f, 0.0f, 70.1f, 0.1f, false, "0.0"},
        {MINUS_BUTTON_PUSHED, 0.0f, 0.0f, 70.1f, 0.1f, false, "0.0"},
        {MINUS_BUTTON_PUSHED, 1.0f, 0.0f, 70.1f, 3.0f, false, "0.0"}, // clamped to the minimum
        {MINUS_BUTTON_PUSHED, -4.9f, -5.0f, 5.0f, 0.2f, false, "-5.0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(oneDecimal(dataEntryFloatAdjust(c.direction, c.old, c.min, c.max, c.step, c.setpoint)),
                  c.result)
            << c.old << (c.direction == PLUS_BUTTON_PUSHED ? " plus" : " minus")
            << (c.setpoint ? " set point" : "");
    }
}

// Integer steps are not clamped: 18 + 3 with a maximum of 20 stays 18. Downward, 2 with step 3
// gives 1 against a minimum of 0, while 401 with step 2 stays 401 against a minimum of 400.
// INT32_MAX + 2 stays at INT32_MAX.
TEST(DataEntryRules, IntegerStepsStayWhenTheyWouldLeaveTheLimits) {
    const struct {
        uint32_t direction;
        int32_t old, min, max, step, result;
    } cases[] = {
        {PLUS_BUTTON_PUSHED, 18, 0, 20, 3, 18}, // no clamping to the maximum
        {PLUS_BUTTON_PUSHED, 17, 0, 20, 3, 20},
        {PLUS_BUTTON_PUSHED, 20, 0, 20, 1, 20},
        {MINUS_BUTTON_PUSHED, 2, 0, 20, 3, 1}, // a step larger than the value: one down
        {MINUS_BUTTON_PUSHED, 1, 0, 20, 3, 0},
        {MINUS_BUTTON_PUSHED, 0, 0, 20, 1, 0},
        {MINUS_BUTTON_PUSHED, 655, 400, 900, 2, 653},
        {MINUS_BUTTON_PUSHED, 401, 400, 900, 2, 401},
        {PLUS_BUTTON_PUSHED, 2147483647, 0, 2147483647, 2, 2147483647}, // no overflow
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dataEntryIntAdjust(c.direction, c.old, c.min, c.max, c.step), c.result)
            << c.old << (c.direction == PLUS_BUTTON_PUSHED ? " plus " : " minus ") << c.step;
    }
}

// Both limits are inclusive: 70.1 and 20 are kept. Values just outside them, such as 70.2, -0.1,
// 21 and -1, are replaced by the default.
TEST(DataEntryRules, AStartValueOutsideTheLimitsBecomesTheDefault) {
    EXPECT_FLOAT_EQ(rangeCheckFloatOneDpVal(37.0f, 0.0f, 70.1f, 37.4f), 37.0f);
    EXPECT_FLOAT_EQ(rangeCheckFloatOneDpVal(70.1f, 0.0f, 70.1f, 37.4f), 70.1f);
    EXPECT_FLOAT_EQ(rangeCheckFloatOneDpVal(70.2f, 0.0f, 70.1f, 37.4f), 37.4f);
    EXPECT_FLOAT_EQ(rangeCheckFloatOneDpVal(-0.1f, 0.0f, 70.1f, 37.4f), 37.4f);
    EXPECT_EQ(rangeCheckIntVal(20, 0, 20, 5), 20);
    EXPECT_EQ(rangeCheckIntVal(21, 0, 20, 5), 5);
    EXPECT_EQ(rangeCheckIntVal(-1, 0, 20, 5), 5);
}

TEST(DataEntryRules, ValuesNearZeroBecomeExactlyZero) {
    const struct {
        float value;
        const char* shown;
    } cases[] = {{-0.04f, "0.0"}, {-0.0f, "0.0"}, {0.09f, "0.0"},
                 {-0.1f, "-0.1"}, {0.1f, "0.1"},  {-2.0f, "-2.0"}};
    for (const auto& c : cases) {
        EXPECT_EQ(oneDecimal(dataEntryWithoutMinusZero(c.value)), c.shown) << c.value;
    }
}

TEST(ListRules, IndexesStayInsideTheListAndCopiesInsideTheirBuffers) {
    // An index may equal the count itself: 17 and 0xFFFFFFFF clamp to 16, moving up stops at 16
    // and moving down stops at 0.
    EXPECT_EQ(listIndexClamp(5, 16), 5u);
    EXPECT_EQ(listIndexClamp(17, 16), 16u);
    EXPECT_EQ(listIndexClamp(0xFFFFFFFFu, 16), 16u);
    EXPECT_EQ(listIndexUp(15, 16), 16u);
    EXPECT_EQ(listIndexUp(16, 16), 16u);
    EXPECT_EQ(listIndexDown(1), 0u);
    EXPECT_EQ(listIndexDown(0), 0u);

    char name[50];
    // The 50-byte slot has no terminator, so the copy is bounded by the source size. It must give
    // exactly 50 'A's, terminated, in the 75-byte text.
    std::memset(name, 'A', sizeof(name)); // a full slot without its end
    char text[75];
    listEntryCopy(text, sizeof(text), name, sizeof(name));
    EXPECT_EQ(std::string(text), std::string(50, 'A'));
    char small[8];
    listEntryCopy(small, sizeof(small), "a long entry", 75);
    // An 8-byte destination keeps 7 characters and the terminator.
    EXPECT_STREQ(small, "a long ");
    // A null source gives an empty text.
    listEntryCopy(text, sizeof(text), nullptr, 75);
    EXPECT_STREQ(text, "");
}

struct Date {
    int year, mon, mday, hour, min;
};

// Converts to tm offsets, with the year less 1900 and the month less 1. Seconds are set to 42 as a
// marker that clamping and stepping must leave alone.
tm toTm(const Date& d) {
    tm t = {};
    t.tm_year = d.year - 1900;
    t.tm_mon = d.mon - 1;
    t.tm_mday = d.mday;
    t.tm_hour = d.hour;
    t.tm_min = d.min;
    t.tm_sec = 42;
    return t;
}

void expectDate(const tm& t, const Date& d, const std::string& what) {
    EXPECT_EQ(t.tm_year + 1900, d.year) << what;
    EXPECT_EQ(t.tm_mon + 1, d.mon) << what;
    EXPECT_EQ(t.tm_mday, d.mday) << what;
    EXPECT_EQ(t.tm_hour, d.hour) << what;
    EXPECT_EQ(t.tm_min, d.min) << what;
    EXPECT_EQ(t.tm_sec, 42) << what << ": seconds untouched";
}

// Clamping keeps the year within 2017 to 2098, the month within 1 to 12, the hour within 0 to 23
// and the minute within 0 to 59. The day goes from 1 to the month's length, so 31 February becomes
// 28 in 2026 and 29 in 2028.
TEST(PickerRules, TheFieldsStayInsideWhatTheClockAccepts) {
    const struct {
        Date in, out;
    } cases[] = {
        {{2026, 2, 31, 12, 0}, {2026, 2, 28, 12, 0}},     {{2028, 2, 31, 12, 0}, {2028, 2, 29, 12, 0}},
        {{2026, 4, 31, 0, 0}, {2026, 4, 30, 0, 0}},       {{2015, 6, 15, 8, 30}, {2017, 6, 15, 8, 30}},
        {{2016, 12, 31, 23, 59}, {2017, 12, 31, 23, 59}}, {{2099, 1, 1, 0, 0}, {2098, 1, 1, 0, 0}},
        {{2026, 13, 0, 24, 60}, {2026, 12, 1, 23, 59}},   {{2026, 0, 5, -1, -1}, {2026, 1, 5, 0, 0}},
    };
    for (const auto& c : cases) {
        tm t = toTm(c.in);
        pickerClamp(&t);
        expectDate(t, c.out, "clamp");
    }
}

// Each button moves its field by one and stops at the limit rather than wrapping. A change of
// month or year pulls the day into the new month, so 31 January plus a month gives 28 February,
// and 29 February 2028 plus a year gives 28 February 2029.
TEST(PickerRules, EachButtonStepsItsFieldByOneAndStopsAtItsLimits) {
    const struct {
        Date in;
        E_PickerField field;
        uint32_t direction;
        Date out;
    } cases[] = {
        {{2026, 12, 15, 8, 30}, PICKER_MONTH, PLUS_BUTTON_PUSHED, {2026, 12, 15, 8, 30}},
        {{2026, 1, 15, 8, 30}, PICKER_MONTH, MINUS_BUTTON_PUSHED, {2026, 1, 15, 8, 30}},
        {{2026, 1, 31, 8, 30}, PICKER_MONTH, PLUS_BUTTON_PUSHED, {2026, 2, 28, 8, 30}},
        {{2026, 4, 30, 8, 30}, PICKER_DAY, PLUS_BUTTON_PUSHED, {2026, 4, 30, 8, 30}},
        {{2026, 5, 30, 8, 30}, PICKER_DAY, PLUS_BUTTON_PUSHED, {2026, 5, 31, 8, 30}},
        {{2026, 5, 1, 8, 30}, PICKER_DAY, MINUS_BUTTON_PUSHED, {2026, 5, 1, 8, 30}},
        {{2098, 5, 1, 8, 30}, PICKER_YEAR, PLUS_BUTTON_PUSHED, {2098, 5, 1, 8, 30}},
        {{2017, 5, 1, 8, 30}, PICKER_YEAR, MINUS_BUTTON_PUSHED, {2017, 5, 1, 8, 30}},
        {{2028, 2, 29, 8, 30}, PICKER_YEAR, PLUS_BUTTON_PUSHED, {2029, 2, 28, 8, 30}},
        {{2026, 5, 1, 23, 30}, PICKER_HOUR, PLUS_BUTTON_PUSHED, {2026, 5, 1, 23, 30}},
        {{2026, 5, 1, 0, 30}, PICKER_HOUR, MINUS_BUTTON_PUSHED, {2026, 5, 1, 0, 30}},
        {{2026, 5, 1, 8, 59}, PICKER_MINUTE, PLUS_BUTTON_PUSHED, {2026, 5, 1, 8, 59}},
        {{2026, 5, 1, 8, 0}, PICKER_MINUTE, MINUS_BUTTON_PUSHED, {2026, 5, 1, 8, 0}},
        {{2026, 5, 1, 8, 9}, PICKER_MINUTE, PLUS_BUTTON_PUSHED, {2026, 5, 1, 8, 10}},
    };
    for (const auto& c : cases) {
        tm t = toTm(c.in);
        pickerStep(&t, c.field, c.direction);
        expectDate(t, c.out, "field " + std::to_string(c.field) + (c.direction ? " plus" : " minus"));
    }
}

} // namespace
