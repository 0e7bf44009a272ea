// The service screens' decisions as case tables: the code read from the service-code entry, the
// row of every code (level, screen, target) against a transcription of the code list, the stored
// value of a decimal entry, whether an entry keeps the configuration valid, the door calibration,
// the 4-20 mA marks, the offset steps and the clock report.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "core/AppVeeprom.h"
#include "ui/service/ServiceCodeTable.h"
#include "ui/service/ServiceRules.h"

namespace {

// The cases show how serviceCodeRead takes the code: it reads digits up to the first character
// that is not one, skipping leading zeros, so "47.5" and "47-1" both read 47, while text that
// starts with '.' or '-' reads 0. A value past 32 bits saturates instead of wrapping: "4294967296"
// is one above UINT32_MAX and reads as UINT32_MAX, not 0.
TEST(ServiceCodeEntry, TheLeadingDigitsAreTheCode) {
    const struct {
        const char* text;
        uint32_t code;
    } cases[] = {
        {"", 0},
        {"0", 0},
        {"47", 47},
        {"0047", 47},
        {"47.5", 47},
        {"47-1", 47},
        {".5", 0},
        {"-3", 0},
        {"999", 999},
        {"1000", 1000},
        {"99999", 99999},
        {"4294967295", 4294967295u},
        {"4294967296", UINT32_MAX},
        {"99999999999", UINT32_MAX},
    };
    for (const auto& c : cases) {
        // The text is printed between quotes so that a failing empty case still shows up readably
        // in the message.
        EXPECT_EQ(serviceCodeRead(c.text), c.code) << '"' << c.text << '"';
    }
    // Null text reads as 0, the same as the empty string.
    EXPECT_EQ(serviceCodeRead(nullptr), 0u);
}

// The code list as the service technicians' documentation gives it: code, level, screen, target.
struct Expected {
    uint32_t code;
    E_ServiceCodeLevel level;
    E_ServiceCodeScreen screen;
    E_ServiceCodeTarget target;
    // True only for codes 140, 147 and 150, the ones that load from or write to a drive; 148 only
    // stops a recording and needs no drive.
    bool usb;
};

// These shorten the enumerator names so each row fits on one line; they are undefined after the
// table so they reach no later code.
#define L(x) SERVICE_CODE_LEVEL_##x
#define S(x) SERVICE_SCREEN_##x
#define T(x) SERVICE_TARGET_##x

// Several codes share a target, such as 11 to 18, 48 to 53, 469 to 472 and 480 to 489. Listing the
// ends and a middle code, like 480, 485 and 489, checks that a table row with First and Last spans
// its whole range.
const Expected kCodes[] = {
    {0, L(NONE), S(NONE), T(SOUND_0), false},
    {1, L(NONE), S(NONE), T(SOUND_1), false},
    {10, L(OPERATOR), S(INFO), T(TIME_NONE), false},
    {11, L(OPERATOR), S(INFO), T(TIME_MMM_DD_HHMM_AM), false},
    {12, L(OPERATOR), S(INFO), T(TIME_MMM_DD_HHMMSS_AM), false},
    {13, L(OPERATOR), S(INFO), T(TIME_DDMMM_HHMM_AM), false},
    {14, L(OPERATOR), S(INFO), T(TIME_HHMM_AM), false},
    {15, L(OPERATOR), S(INFO), T(TIME_MMM_DD_HHMM_24), false},
    {16, L(OPERATOR), S(INFO), T(TIME_MMM_DD_HHMMSS_24), false},
    {17, L(OPERATOR), S(INFO), T(TIME_DDMMM_HHMM_24), false},
    {18, L(OPERATOR), S(INFO), T(TIME_HHMM_24), false},
    {40, L(FACTORY), S(TENKEY_FLOAT), T(PID_P), false},
    {41, L(FACTORY), S(TENKEY_FLOAT), T(PID_I), false},
    {42, L(FACTORY), S(TENKEY_FLOAT), T(PID_D), false},
    {47, L(FACTORY), S(TENKEY_UINT), T(LOOP_SECONDS), false},
    {48, L(FACTORY), S(TENKEY_FLOAT), T(ILIM_30C), false},
    {49, L(FACTORY), S(TENKEY_FLOAT), T(ILIM_40C), false},
    {50, L(FACTORY), S(TENKEY_FLOAT), T(ILIM_50C), false},
    {51, L(FACTORY), S(TENKEY_FLOAT), T(ILIM_60C), false},
    {52, L(FACTORY), S(TENKEY_FLOAT), T(ILIM_70C), false},
    {53, L(FACTORY), S(TENKEY_FLOAT), T(ILIM_FACTOR), false},
    {123, L(OWN), S(OWN), T(UPDATE_FIRMWARE), false},
    {140, L(FACTORY), S(CONFIRM), T(LOAD_WAVES), true},
    {147, L(FACTORY), S(CONFIRM), T(RECORD_TUNING), true},
    {148, L(FACTORY), S(CONFIRM), T(CANCEL_TUNING), false},
    {150, L(SERVICE), S(CONFIRM), T(BACKUP_FIRMWARE), true},
    {410, L(FACTORY), S(CONFIRM), T(MONITOR_PID), false},
    {411, L(FACTORY), S(CONFIRM), T(MONITOR_USB), false},
    {467, L(OWN), S(OWN), T(SD_IDENTITY), false},
    {468, L(OWN), S(OWN), T(MEDIA_DASHBOARD), false},
    {469, L(OPERATOR), S(RETIRED), T(RETIRED), false},
    {470, L(OPERATOR), S(RETIRED), T(RETIRED), false},
    {471, L(OPERATOR), S(RETIRED), T(RETIRED), false},
    {472, L(OPERATOR), S(RETIRED), T(RETIRED), false},
    {473, L(OWN), S(OWN), T(CONFIG_STATUS), false},
    {474, L(OPERATOR), S(RETIRED), T(RETIRED), false},
    {475, L(OPERATOR), S(MESSAGE), T(CLOCK_REPORT), false},
    {476, L(OPERATOR), S(LIST), T(CLOCK_STEP), false},
    {477, L(FACTORY), S(CONFIRM), T(CLOCK_CALIBRATION), false},
    {478, L(FACTORY), S(CONFIRM), T(CLOCK_ACCURACY), false},
    {480, L(OWN), S(OWN), T(QUALIFICATION), false},
    {485, L(OWN), S(OWN), T(QUALIFICATION), false},
    {489, L(OWN), S(OWN), T(QUALIFICATION), false},
    {501, L(OPERATOR), S(INFO), T(DOOR_1_CALIBRATION), false},
    {502, L(OPERATOR), S(MESSAGE), T(DOOR_COUNT), false},
    {503, L(OPERATOR), S(INFO), T(DOOR_2_CALIBRATION), false},
    {504, L(OPERATOR), S(CONFIRM), T(FACTORY_RESET), false},
    {505, L(OPERATOR), S(DATA_ENTRY), T(LOOP_4MA), false},
    {506, L(OPERATOR), S(DATA_ENTRY), T(LOOP_20MA), false},
    {507, L(OPERATOR), S(LIST), T(DOOR_SENSOR), false},
    {510, L(OPERATOR), S(LIST), T(MODEL), false},
    {511, L(OPERATOR), S(TENKEY_UINT), T(SERIAL_NUMBER), false},
    {512, L(OPERATOR), S(KEYBOARD), T(PART_ID), false},
    {513, L(OPERATOR), S(MESSAGE), T(DOOR_OVERRIDE), false},
    {514, L(OPERATOR), S(CONFIRM), T(TEMPERATURE_OFFSET), false},
    {524, L(OPERATOR), S(CONFIRM), T(SOFT_FACTORY_RESET), false},
    {750, L(OPERATOR), S(TENKEY_UINT), T(OPERATOR_CODE), false},
};

#undef L
#undef S
#undef T

TEST(ServiceCodeTable, EveryCodeHasItsLevelScreenAndTarget) {
    for (const Expected& e : kCodes) {
        // The row is dereferenced directly, so this relies on serviceCodeFind returning a row for
        // every code. The next test shows that unknown codes get gServiceCodeInvalid.
        const S_ServiceCode* row = serviceCodeFind(e.code);
        EXPECT_EQ(row->Level, e.level) << e.code;
        EXPECT_EQ(row->Screen, e.screen) << e.code;
        EXPECT_EQ(row->Target, e.target) << e.code;
        EXPECT_EQ(row->NeedsUsbDrive, e.usb) << e.code;
    }
}

TEST(ServiceCodeTable, EveryOtherCodeIsInvalidAndOpensWithoutACode) {
    // These are mostly the neighbours of each listed code or range, such as 9 and 19 around 10 to
    // 18, 43 and 46 inside the gap between 42 and 47, and 122 and 124 around 123. They also
    // include large values up to UINT32_MAX, the value serviceCodeRead saturates to.
    const uint32_t others[] = {2,   9,   19,  39,  43,   46,   54,    122,    124,       139, 149,
                               151, 409, 412, 466, 479,  490,  500,   508,    509,       515, 523,
                               525, 749, 751, 999, 1000, 4711, 99999, 100000, UINT32_MAX};
    for (const uint32_t code : others) {
        const S_ServiceCode* row = serviceCodeFind(code);
        EXPECT_EQ(row, &gServiceCodeInvalid) << code;
        // The invalid row's level maps to ALL_ACCESS, so an unknown code goes straight to its
        // message and never asks for an access code first.
        EXPECT_EQ(serviceCodeAccess(row->Level), ALL_ACCESS) << code;
    }
    // The table's rows are in order and never overlap, so each code has one row.
    for (uint32_t i = 0; i < SERVICE_CODE_TABLE_ROWS; ++i) {
        EXPECT_LE(gServiceCodeTable[i].First, gServiceCodeTable[i].Last) << i;
        if (i > 0) {
            EXPECT_LT(gServiceCodeTable[i - 1].Last, gServiceCodeTable[i].First) << i;
        }
    }
}

// Three levels, NONE, OWN and ALL, all open to everyone; the other three map one to one onto the
// gate's levels.
TEST(ServiceCodeTable, LevelsMapToTheGatesLevels) {
    EXPECT_EQ(serviceCodeAccess(SERVICE_CODE_LEVEL_NONE), ALL_ACCESS);
    EXPECT_EQ(serviceCodeAccess(SERVICE_CODE_LEVEL_OWN), ALL_ACCESS);
    EXPECT_EQ(serviceCodeAccess(SERVICE_CODE_LEVEL_ALL), ALL_ACCESS);
    EXPECT_EQ(serviceCodeAccess(SERVICE_CODE_LEVEL_OPERATOR), OPERATOR_ACCESS);
    EXPECT_EQ(serviceCodeAccess(SERVICE_CODE_LEVEL_SERVICE), SERVICE_ACCESS);
    EXPECT_EQ(serviceCodeAccess(SERVICE_CODE_LEVEL_FACTORY), FACTORY_ACCESS);
}

// The stored value is the entry plus 0.00005, capped at the maximum. For example, 999.99 under
// 1000 becomes 999.99005, while 1000 under 1000 stays 1000 instead of going past it.
// EXPECT_FLOAT_EQ allows a few ULPs for rounding in the addition.
TEST(ServiceEntries, ADecimalEntryIsStoredWithItsEpsilonButNeverBeyondItsMaximum) {
    const struct {
        float entry;
        float maximum;
        float stored;
    } cases[] = {
        {0.1f, 1000.0f, 0.10005f},     {2.5f, 5000.0f, 2.50005f},   {999.99f, 1000.0f, 999.99005f},
        {1000.0f, 1000.0f, 1000.0f},   {5000.0f, 5000.0f, 5000.0f}, {10000.0f, 10000.0f, 10000.0f},
        {0.00001f, 5000.0f, 0.00006f},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(serviceFloatSaveValue(c.entry, c.maximum), c.stored) << c.entry;
        // The cap is checked separately for every case, not only for the cases that sit at their
        // maximum.
        EXPECT_LE(serviceFloatSaveValue(c.entry, c.maximum), c.maximum) << c.entry;
    }
}

// A valid configuration as the unit holds it after its first start.
S_Config validRecord() {
    S_Config r;
    // Serial number 12345 is arbitrary. Starting every case from this record means each case
    // differs from a valid record in exactly one field.
    AppConfigBuildFactoryDefaults(&r, 12345);
    return r;
}

// Because the factory record is first asserted to have no findings, any rejection below comes only
// from the applied change. The cases show the rules: loop seconds must be at least 1; the limit
// factor may be 1000 but not the epsilon past it; and the current limits must not fall from 30 C
// up to 70 C.
TEST(ServiceEntries, AnEntryTheValidationWouldRejectIsRefused) {
    const S_Config base = validRecord();
    S_Config check = base;
    ASSERT_EQ(AppConfigCheckSemantics(&check).Findings, 0u) << "the factory record is valid";
    const struct {
        const char* what;
        void (*apply)(S_Config&);
        bool accepted;
    } cases[] = {
        {"loop seconds 600", [](S_Config& r) { r.MainTemp_LoopSeconds = 600; }, true},
        {"loop seconds 1", [](S_Config& r) { r.MainTemp_LoopSeconds = 1; }, true},
        {"loop seconds 0", [](S_Config& r) { r.MainTemp_LoopSeconds = 0; }, false},
        {"I limit factor 1000 (stored at the maximum)", [](S_Config& r) { r.MainTemp_Ilim_Factor = 1000.0f; },
         true},
        {"I limit factor above 1000 (the epsilon past the maximum)",
         [](S_Config& r) { r.MainTemp_Ilim_Factor = 1000.00005f; }, false},
        {"70 C limit 1000", [](S_Config& r) { r.MainTemp_Ilim_70C = 1000.0f; }, true},
        {"30 C limit above the 40 C one",
         [](S_Config& r) { r.MainTemp_Ilim_30C = r.MainTemp_Ilim_40C + 1.0f; }, false},
        {"70 C limit below the 60 C one",
         [](S_Config& r) { r.MainTemp_Ilim_70C = r.MainTemp_Ilim_60C - 1.0f; }, false},
        {"K_P 5000", [](S_Config& r) { r.MainTemp_K_P = 5000.0f; }, true},
        {"K_D 10000", [](S_Config& r) { r.MainTemp_K_D = 10000.0f; }, true},
        {"empty part ID", [](S_Config& r) { r.PartId[0] = '\0'; }, false},
        {"a part ID", [](S_Config& r) { std::strcpy(r.PartId, "WQT1447-E"); }, true},
        {"serial number", [](S_Config& r) { r.Sys_SerialNumber = 99999999; }, true},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh copy, so changes from earlier cases never pile up.
        S_Config candidate = base;
        c.apply(candidate);
        EXPECT_EQ(serviceEntryKeepsConfigurationValid(&base, &candidate), c.accepted) << c.what;
    }
}

// The check compares the candidate against its base rather than judging the candidate alone. With
// a base that already has a finding, removing that finding is accepted, and an unrelated change
// that leaves the same finding is also accepted. Only a change that adds a new finding, here an
// empty part ID, is refused.
TEST(ServiceEntries, ARecordRejectedForAnotherReasonCanStillBeMended) {
    S_Config broken = validRecord();
    broken.MainTemp_Ilim_30C = 900.0f; // above the 40 C limit: a finding already
    S_Config candidate = broken;
    candidate.MainTemp_Ilim_30C = 1.0f;
    EXPECT_TRUE(serviceEntryKeepsConfigurationValid(&broken, &candidate)) << "the mend itself";
    candidate = broken;
    candidate.Sys_SerialNumber = 4711;
    EXPECT_TRUE(serviceEntryKeepsConfigurationValid(&broken, &candidate)) << "an unrelated entry";
    candidate = broken;
    candidate.PartId[0] = '\0';
    EXPECT_FALSE(serviceEntryKeepsConfigurationValid(&broken, &candidate)) << "a new finding";
}

// The range is the absolute difference of the two counts, whichever order they come in, and it is
// accepted from 30 upward. The threshold is the smaller count plus half the range, rounded down.
// For example, 2000 and 1000 give 1000 + 500 = 1500, and 0 and 4294967295 give 2147483647 without
// overflowing.
TEST(DoorCalibration, TheRangeMustBeThirtyCountsAndTheThresholdLiesHalfway) {
    const struct {
        uint32_t closed;
        uint32_t open;
        bool accepted;
        uint32_t range;
        uint32_t threshold;
    } cases[] = {
        {1000, 1029, false, 29, 0},   {1000, 1030, true, 30, 1015},
        {1000, 1031, true, 31, 1015}, {2000, 1000, true, 1000, 1500},
        {1030, 1000, true, 30, 1015}, {1029, 1000, false, 29, 0},
        {500, 500, false, 0, 0},      {0, 4294967295u, true, 4294967295u, 2147483647u},
    };
    for (const auto& c : cases) {
        // The range is reset to 0 for each case, and the 29-count cases show it is written even
        // when the call refuses.
        uint32_t range = 0;
        EXPECT_EQ(areCalValuesInLimits(c.closed, c.open, &range), c.accepted) << c.closed << "/" << c.open;
        EXPECT_EQ(range, c.range) << c.closed << "/" << c.open;
        if (c.accepted) {
            EXPECT_EQ(doorCalibrationThreshold(c.closed, c.open), c.threshold) << c.closed << "/" << c.open;
        }
    }
}

// The result keeps only the two low bits of the old marks and sets the bit for the given point: 4
// mA sets the value 1 and 20 mA the value 2. For example, 0xFC keeps 0 and 4 mA adds 1, giving 1;
// 1 with 20 mA gives 3.
TEST(LoopCalibration, EachEndPointSetsItsMarkAndKeepsTheOthersOnly) {
    const struct {
        uint32_t marks;
        uint32_t point;
        uint32_t after;
    } cases[] = {
        {0, LOOP_CALIBRATED_4MA, 1},     {0, LOOP_CALIBRATED_20MA, 2}, {1, LOOP_CALIBRATED_20MA, 3},
        {2, LOOP_CALIBRATED_4MA, 3},     {3, LOOP_CALIBRATED_4MA, 3},  {0xFC, LOOP_CALIBRATED_4MA, 1},
        {0xFE, LOOP_CALIBRATED_20MA, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(loopCalibratedMarks(c.marks, c.point), c.after) << c.marks << " " << c.point;
    }
}

TEST(TemperatureOffset, StepsStayWithinTenDegrees) {
    const struct {
        float offset;
        bool up;
        float after;
    } cases[] = {
        {0.0f, true, 0.1f},      {9.95f, true, 10.0f},    {10.0f, true, 10.0f}, {9.9f, true, 10.0f},
        {-10.0f, false, -10.0f}, {-9.95f, false, -10.0f}, {0.0f, false, -0.1f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(temperatureOffsetStep(c.offset, c.up), c.after, 1e-5f)
            << c.offset << (c.up ? " +" : " -");
    }
    EXPECT_TRUE(std::isnan(temperatureOffsetStep(NAN, true)));
}

// Direction 0 reads "Disabled" whatever the step; 1 means add and 2 means subtract. For example,
// step 4 with direction 2 reads "Subtract 1.0 seconds per day." A step above 63 or a direction
// above 2 gives "Unknown Status".
TEST(ClockReport, TheThirdLineNamesTheDirectionAndStep) {
    const struct {
        uint32_t direction;
        uint32_t step;
        const char* line;
    } cases[] = {
        {0, 0, "Disabled"},
        {0, 17, "Disabled"},
        {1, 1, "Add 0.3 seconds per day."},
        {2, 4, "Subtract 1.0 seconds per day."},
        {2, 63, "Subtract 16.3 seconds per day."},
        {1, 64, "Unknown Status"},
        {3, 5, "Unknown Status"},
    };
    for (const auto& c : cases) {
        // The buffer is sized by CLOCK_REPORT_LINE_CHARS and its size is passed in, so the
        // function's write is bounded by it.
        char line[CLOCK_REPORT_LINE_CHARS];
        clockCalibrationReportLine(c.direction, c.step, line, sizeof(line));
        EXPECT_STREQ(line, c.line) << c.direction << " " << c.step;
    }
}

} // namespace
