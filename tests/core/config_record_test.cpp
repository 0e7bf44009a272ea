// The configuration record: its factory defaults, its fingerprint and the semantic validation
// that decides whether it may drive the heater.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "core/AppVeeprom.h"
#include "tests/support/config_images.h"

namespace {

// Non-finite inputs for the rows and the offset check that must reject NaN and infinity.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Reads the 4 bytes at a byte offset of the record through memcpy, so offsets need no alignment
// and no field name; offset plus 4 must stay inside S_Config.
std::uint32_t word_at(const S_Config& r, std::size_t offset) {
    std::uint32_t w;
    std::memcpy(&w, reinterpret_cast<const std::uint8_t*>(&r) + offset, 4);
    return w;
}

// Same as word_at, but reinterprets the 4 bytes as a float.
float float_at(const S_Config& r, std::size_t offset) {
    float f;
    std::memcpy(&f, reinterpret_cast<const std::uint8_t*>(&r) + offset, 4);
    return f;
}

// The defaults, read back by storage offset.
TEST(ConfigDefaults, MatchTheRecordTableByOffset) {
    S_Config d;
    // The 0xA5 fill makes any listed field that the builder leaves unwritten fail, including
    // fields expected to be zero.
    std::memset(&d, 0xA5, sizeof(d));
    // The builder returns its output pointer; its second argument lands at offset 8, as the 777
    // entry below checks.
    ASSERT_EQ(&d, AppConfigBuildFactoryDefaults(&d, 777));
    struct Word {
        std::size_t offset;
        std::uint32_t value;
    };
    // clang-format off
    const Word words[] = {
        {0, 0x544C5102}, {4, 1},      {8, 777},     {12, 1},      {16, 0},   {20, 0x544C5143}, {24, 1436}, {28, 1},
        {32, 0},         {96, 0},     {100, static_cast<std::uint32_t>(-28800)}, {104, 0},   {108, 0},   {112, 1},
        {116, 0},        {120, 7263}, {124, 8047},  {128, 0},     {208, 0},  {212, 0},   {216, 0},   {220, 0},
        {228, 0},        {232, 5000}, {236, 0},     {240, 5000},  {244, 0},  {248, 0},   {260, 0},   {264, 0},
        {324, 1},        {328, 1},    {336, 1},     {352, 1},     {388, 300}, {1396, 0}, {1400, 0},  {1404, 0},
        // Optional channels: off, alarm delay 1, loop 10 s.
        {532, 0}, {536, 0}, {544, 0}, {552, 1}, {588, 10}, {732, 0}, {744, 0}, {752, 1}, {788, 10},
        {932, 0}, {952, 1}, {988, 10}, {1132, 0}, {1152, 1}, {1188, 10}, {1204, 50}, {1208, 20},
    };
    // Each mismatch names its offset, so a shifted layout shows which fields moved.
    for (const Word& w : words) {
        EXPECT_EQ(w.value, word_at(d, w.offset)) << "offset " << w.offset;
    }
    struct Float {
        std::size_t offset;
        float value;
    };
    // Compared with ==, so each stored value must equal the float literal, e.g. 1.1f or 0.0001f.
    const Float floats[] = {
        {224, 2.0f},   {332, 37.0f},  {340, 1.0f},    {344, 1.0f},   {348, 1.0f},   {356, 1.0f},  {360, 0.0f},
        {384, 0.0f},   {392, 350.0f}, {396, 0.75f},   {400, 5000.0f}, {404, 125.0f}, {408, 250.0f}, {412, 400.0f},
        {416, 525.0f}, {420, 675.0f}, {424, 1.1f},
        {540, 38.4f},  {548, 1.0f},   {556, 1.0f},    {592, 1000.0f}, {596, 0.005f}, {600, 0.0f},  {604, 1.0f},
        {740, 10.0f},  {748, 5.0f},   {792, 0.7f},    {796, 0.0001f},
        {940, 20.0f},  {948, 5.0f},   {992, 0.5f},    {996, 0.005f},
        {1140, 90.0f}, {1148, 10.0f}, {1192, 0.5f},   {1196, 0.005f},
    };
    // clang-format on
    for (const Float& f : floats) {
        EXPECT_EQ(f.value, float_at(d, f.offset)) << "offset " << f.offset;
    }
    // The text must be followed by NUL bytes through index 63, replacing the 0xA5 fill.
    EXPECT_STREQ("Not Configured", d.PartId);
    for (std::size_t i = std::strlen("Not Configured"); i < 64; ++i) {
        EXPECT_EQ(0, d.PartId[i]);
    }
    // A null output pointer builds nothing and returns null.
    EXPECT_EQ(nullptr, AppConfigBuildFactoryDefaults(nullptr, 0));
}

TEST(ConfigDefaults, ValidateWithoutFindingsButAskForCommissioning) {
    S_Config d;
    // Defaults validate with no findings or repairs but still mark the unit as needing
    // commissioning, and validation must leave them byte for byte unchanged.
    AppConfigBuildFactoryDefaults(&d, 0);
    const S_Config before = d;
    S_ConfigSemanticStatus s;
    AppConfigValidateSemantics(&d, &s);
    EXPECT_EQ(0u, s.Findings);
    EXPECT_EQ(0u, s.Changed);
    EXPECT_EQ(0u, s.ControlsInhibited);
    EXPECT_EQ(1u, s.CommissioningRequired);
    EXPECT_EQ(0, std::memcmp(&before, &d, sizeof(d)));
    EXPECT_TRUE(AppConfigHasCurrentFingerprint(&d));
}

// Each change touches one word the fingerprint covers (version, machine type, one of the three
// spares, or the generation) and must make the check fail.
TEST(ConfigFingerprint, EveryWordCounts) {
    const S_Config good = tlq::test::configured_record(3);
    ASSERT_TRUE(AppConfigHasCurrentFingerprint(&good));
    const std::function<void(S_Config&)> breaks[] = {
        [](S_Config& r) { r.Sys_ConfigVersion = 1; },
        [](S_Config& r) { r.Sys_MachineType = MACHINE_TYPE_ZUH_5; },
        [](S_Config& r) { r.Sys_SystemSpares[0] = 0; },
        [](S_Config& r) { r.Sys_SystemSpares[1] = 1432; },
        [](S_Config& r) { r.Sys_SystemSpares[2] = 2; },
        [](S_Config& r) { r.Sys_UpdateCount = 0; },
    };
    for (const auto& b : breaks) {
        S_Config r = good;
        b(r);
        EXPECT_FALSE(AppConfigHasCurrentFingerprint(&r));
        // Re-stamping restores the check for every change except generation 0, so a zero
        // Sys_UpdateCount never carries a current fingerprint.
        applyCurrentFingerprint(&r);
        EXPECT_EQ(r.Sys_UpdateCount != 0, AppConfigHasCurrentFingerprint(&r));
    }
    // A null record has no fingerprint.
    EXPECT_FALSE(AppConfigHasCurrentFingerprint(nullptr));
}

// One validation row: change is applied to a configured generation-5 record, the four numbers are
// the expected status fields, and repaired turns a copy of the changed record into what validation
// must leave.
struct ValidationCase {
    const char* name;
    std::function<void(S_Config&)> change;
    std::uint32_t findings;
    // Changed is 0 or 1 in every row, even when several fields are repaired at once.
    std::uint32_t changed;
    // A count of controls switched off: the row that enables four optional controls on a bad model
    // expects 5.
    std::uint32_t inhibited;
    std::uint32_t commissioning;
    // What the checked record must look like afterwards (nothing else may change).
    std::function<void(S_Config&)> repaired;
};

// Finding bits, ORed together in rows that break more than one rule.
constexpr std::uint32_t MODEL = CONFIG_FINDING_MODEL_IDENTITY;
constexpr std::uint32_t BOOL = CONFIG_FINDING_INVALID_BOOLEAN;
constexpr std::uint32_t MAIN = CONFIG_FINDING_MAIN_TEMP_PROFILE;
constexpr std::uint32_t OPT = CONFIG_FINDING_OPTIONAL_PROFILE;
constexpr std::uint32_t CAL = CONFIG_FINDING_CALIBRATION;
constexpr std::uint32_t UI = CONFIG_FINDING_UI_VALUE;

// The repair most rows expect: only the main temperature control is switched off, and the channel
// and its values stay as they were.
void main_control_off(S_Config& r) {
    r.MainTemp_IsControlEnabled = 0;
}
// Used as a change, it leaves the record alone; used as a repair, it demands that validation
// change nothing.
void nothing(S_Config&) {}

// Boundaries are tested in pairs, the last accepted value and the first rejected one. For example,
// time zones -43200 and +50400 pass, while -43201 and +50401 reset to -28800, the default stored
// at offset 100.
const ValidationCase kValidation[] = {
    {"configured unit", nothing, 0, 0, 0, 0, nothing},
    {"model 0 asks for commissioning", [](S_Config& r) { r.Sys_ModelNumber = 0; }, 0, 0, 0, 1, nothing},
    {"part id Not Configured", [](S_Config& r) { std::strcpy(r.PartId, "Not Configured"); }, 0, 0, 0, 1,
     nothing},
    {"part id without NUL is terminated, identity then valid",
     [](S_Config& r) { std::memset(r.PartId, 'A', 64); }, MODEL, 1, 0, 0,
     [](S_Config& r) { r.PartId[63] = 0; }},
    {"empty part id", [](S_Config& r) { r.PartId[0] = 0; }, MODEL, 1, 1, 1, main_control_off},
    {"model 16 accepted", [](S_Config& r) { r.Sys_ModelNumber = 16; }, 0, 0, 0, 0, nothing},
    {"model 17 becomes 0, controls off", [](S_Config& r) { r.Sys_ModelNumber = 17; }, MODEL, 1, 1, 1,
     [](S_Config& r) {
         // Model 17 is out of range: it becomes 0, which also asks for commissioning, and the main
         // control goes off.
         r.Sys_ModelNumber = 0;
         main_control_off(r);
     }},
    {"other product", [](S_Config& r) { r.Sys_MachineType = MACHINE_TYPE_VUNE; }, MODEL, 1, 1, 1,
     main_control_off},
    {"generation 0", [](S_Config& r) { r.Sys_UpdateCount = 0; }, MODEL, 1, 1, 1, main_control_off},
    {"all five controls switched off and counted",
     [](S_Config& r) {
         // Model 99 is invalid, and each optional channel is switched on with its control, so all
         // five controls are inhibited together.
         r.Sys_ModelNumber = 99;
         r.DoorTemp_IsEnabled = r.DoorTemp_IsControlEnabled = 1;
         r.CO2_IsEnabled = r.CO2_IsControlEnabled = 1;
         r.O2_IsEnabled = r.O2_IsControlEnabled = 1;
         r.Rh_IsEnabled = r.Rh_IsControlEnabled = 1;
     },
     MODEL, 1, 5, 1,
     [](S_Config& r) {
         r.Sys_ModelNumber = 0;
         main_control_off(r);
         // The optional channels stay enabled; only their control flags are cleared.
         r.DoorTemp_IsControlEnabled = r.CO2_IsControlEnabled = r.O2_IsControlEnabled =
             r.Rh_IsControlEnabled = 0;
     }},
    {"boolean 2 becomes 0", [](S_Config& r) { r.Ui_IsMetric = 2; }, BOOL, 1, 0, 0,
     [](S_Config& r) { r.Ui_IsMetric = 0; }},
    {"negative alarm flag is not a boolean", [](S_Config& r) { r.MainTemp_IsAlarmEnabled = -1; }, BOOL, 1, 0,
     0, [](S_Config& r) { r.MainTemp_IsAlarmEnabled = 0; }},
    {"optional channel boolean", [](S_Config& r) { r.O2_IsAlarmEnabled = 7; }, BOOL, 1, 0, 0,
     [](S_Config& r) { r.O2_IsAlarmEnabled = 0; }},
    {"time zone -43200 accepted", [](S_Config& r) { r.Ui_TimeZoneSeconds = -43200; }, 0, 0, 0, 0, nothing},
    {"time zone +50400 accepted", [](S_Config& r) { r.Ui_TimeZoneSeconds = 50400; }, 0, 0, 0, 0, nothing},
    {"time zone -43201", [](S_Config& r) { r.Ui_TimeZoneSeconds = -43201; }, UI, 1, 0, 0,
     [](S_Config& r) { r.Ui_TimeZoneSeconds = -28800; }},
    {"time zone +50401", [](S_Config& r) { r.Ui_TimeZoneSeconds = 50401; }, UI, 1, 0, 0,
     [](S_Config& r) { r.Ui_TimeZoneSeconds = -28800; }},
    {"clock format 8 accepted", [](S_Config& r) { r.Ui_MainScreenTimeDisplayed = 8; }, 0, 0, 0, 0, nothing},
    {"clock format 9", [](S_Config& r) { r.Ui_MainScreenTimeDisplayed = 9; }, UI, 1, 0, 0,
     [](S_Config& r) { r.Ui_MainScreenTimeDisplayed = 0; }},
    {"door sensor type 2 keeps the field, control off", [](S_Config& r) { r.Door_SensorType = 2; }, CAL, 1, 1,
     0, main_control_off},
    {"4-20 mA state 3 accepted", [](S_Config& r) { r.Is_4_20_Calibrated = 3; }, 0, 0, 0, 0, nothing},
    {"4-20 mA state 4", [](S_Config& r) { r.Is_4_20_Calibrated = 4; }, CAL, 1, 0, 0,
     [](S_Config& r) { r.Is_4_20_Calibrated = 0; }},
    {"control of a disabled channel", [](S_Config& r) { r.MainTemp_IsEnabled = 0; }, 0, 1, 1, 0,
     main_control_off},
    {"set point 70.1 accepted", [](S_Config& r) { r.MainTemp_SetPoint = 70.1f; }, 0, 0, 0, 0, nothing},
    {"set point 0 accepted", [](S_Config& r) { r.MainTemp_SetPoint = 0.0f; }, 0, 0, 0, 0, nothing},
    {"set point 70.2", [](S_Config& r) { r.MainTemp_SetPoint = 70.2f; }, MAIN | CAL, 1, 1, 0,
     main_control_off},
    {"set point -0.1", [](S_Config& r) { r.MainTemp_SetPoint = -0.1f; }, MAIN | CAL, 1, 1, 0,
     main_control_off},
    {"set point NaN", [](S_Config& r) { r.MainTemp_SetPoint = kNaN; }, MAIN | CAL, 1, 1, 0, main_control_off},
    {"loop seconds 1 accepted", [](S_Config& r) { r.MainTemp_LoopSeconds = 1; }, 0, 0, 0, 0, nothing},
    {"loop seconds 600 accepted", [](S_Config& r) { r.MainTemp_LoopSeconds = 600; }, 0, 0, 0, 0, nothing},
    {"loop seconds 0", [](S_Config& r) { r.MainTemp_LoopSeconds = 0; }, MAIN | CAL, 1, 1, 0,
     main_control_off},
    {"loop seconds 601", [](S_Config& r) { r.MainTemp_LoopSeconds = 601; }, MAIN | CAL, 1, 1, 0,
     main_control_off},
    {"K_P 5000 accepted", [](S_Config& r) { r.MainTemp_K_P = 5000.0f; }, 0, 0, 0, 0, nothing},
    {"K_P 0", [](S_Config& r) { r.MainTemp_K_P = 0.0f; }, MAIN | CAL, 1, 1, 0, main_control_off},
    {"K_I above 5000", [](S_Config& r) { r.MainTemp_K_I = 5000.5f; }, MAIN | CAL, 1, 1, 0, main_control_off},
    {"K_D 10000 accepted", [](S_Config& r) { r.MainTemp_K_D = 10000.0f; }, 0, 0, 0, 0, nothing},
    {"K_D infinite", [](S_Config& r) { r.MainTemp_K_D = kInf; }, MAIN | CAL, 1, 1, 0, main_control_off},
    {"gain 1001", [](S_Config& r) { r.MainTemp_Gain = 1001.0f; }, MAIN | CAL, 1, 1, 0, main_control_off},
    {"offset +10 accepted", [](S_Config& r) { r.MainTemp_Offset = 10.0f; }, 0, 0, 0, 0, nothing},
    {"offset -10.01", [](S_Config& r) { r.MainTemp_Offset = -10.01f; }, MAIN | CAL, 1, 1, 0,
     main_control_off},
    {"user offset only needs to be finite", [](S_Config& r) { r.MainTemp_UserEnteredOffset = 1e30f; }, 0, 0,
     0, 0, nothing},
    {"user offset NaN", [](S_Config& r) { r.MainTemp_UserEnteredOffset = kNaN; }, MAIN | CAL, 1, 1, 0,
     main_control_off},
    {"probe calibration type 3 accepted", [](S_Config& r) { r.MainTemp_ProbeCalType = 3.0f; }, 0, 0, 0, 0,
     nothing},
    {"probe calibration type 3.5", [](S_Config& r) { r.MainTemp_ProbeCalType = 3.5f; }, MAIN | CAL, 1, 1, 0,
     main_control_off},
    {"calibration point infinite", [](S_Config& r) { r.MainTemp_HighA2d = -kInf; }, MAIN | CAL, 1, 1, 0,
     main_control_off},
    {"equal integral anchors accepted", [](S_Config& r) { r.MainTemp_Ilim_40C = r.MainTemp_Ilim_30C; }, 0, 0,
     0, 0, nothing},
    {"anchor below the previous one", [](S_Config& r) { r.MainTemp_Ilim_40C = r.MainTemp_Ilim_30C - 1.0f; },
     MAIN | CAL, 1, 1, 0, main_control_off},
    {"anchor 70 above 1000", [](S_Config& r) { r.MainTemp_Ilim_70C = 1000.5f; }, MAIN | CAL, 1, 1, 0,
     main_control_off},
    {"anchor 30 zero", [](S_Config& r) { r.MainTemp_Ilim_30C = 0.0f; }, MAIN | CAL, 1, 1, 0,
     main_control_off},
    {"integral factor zero", [](S_Config& r) { r.MainTemp_Ilim_Factor = 0.0f; }, MAIN | CAL, 1, 1, 0,
     main_control_off},
    {"alarm delay 20 accepted", [](S_Config& r) { r.MainTemp_AlarmDelayMin = 20; }, 0, 0, 0, 0, nothing},
    {"alarm delay 21 disables the alarm", [](S_Config& r) { r.MainTemp_AlarmDelayMin = 21; }, MAIN, 1, 0, 0,
     [](S_Config& r) { r.MainTemp_IsAlarmEnabled = 0; }},
    {"alarm delay 21 with the alarm off",
     [](S_Config& r) {
         // With the alarm already off, an out-of-range delay is neither reported nor repaired,
         // unlike the row before.
         r.MainTemp_AlarmDelayMin = 21;
         r.MainTemp_IsAlarmEnabled = 0;
     },
     0, 0, 0, 0, nothing},
    {"alarm band above 100", [](S_Config& r) { r.MainTemp_AlarmSetPointAbove = 100.5f; }, MAIN, 1, 0, 0,
     [](S_Config& r) { r.MainTemp_IsAlarmEnabled = 0; }},
    {"alarm band below NaN", [](S_Config& r) { r.MainTemp_AlarmSetPointBelow = kNaN; }, MAIN, 1, 0, 0,
     [](S_Config& r) { r.MainTemp_IsAlarmEnabled = 0; }},
    {"optional control of a disabled channel", [](S_Config& r) { r.DoorTemp_IsControlEnabled = 1; }, 0, 1, 1,
     0, [](S_Config& r) { r.DoorTemp_IsControlEnabled = 0; }},
    {"optional loop seconds 0",
     [](S_Config& r) {
         // Enabled CO2 control with loop seconds 0 inhibits the control, while the channel itself
         // stays enabled.
         r.CO2_IsEnabled = r.CO2_IsControlEnabled = 1;
         r.CO2_LoopSeconds = 0;
     },
     OPT | CAL, 1, 1, 0, [](S_Config& r) { r.CO2_IsControlEnabled = 0; }},
    {"optional K_P 0 accepted", [](S_Config& r) { r.O2_K_P = 0.0f; }, 0, 0, 0, 0, nothing},
    {"optional set point -100.5", [](S_Config& r) { r.O2_SetPoint = -100.5f; }, OPT | CAL, 0, 0, 0, nothing},
    {"optional gain 0", [](S_Config& r) { r.Rh_Gain = 0.0f; }, OPT | CAL, 0, 0, 0, nothing},
    {"optional calibration NaN", [](S_Config& r) { r.DoorTemp_LowRefValue = kNaN; }, OPT | CAL, 0, 0, 0,
     nothing},
    {"optional alarm above 100",
     [](S_Config& r) {
         // An out-of-range alarm set point turns only the alarm off, and the finding carries no
         // calibration bit.
         r.CO2_IsAlarmEnabled = 1;
         r.CO2_AlarmSetPoint = 101.0f;
     },
     OPT, 1, 0, 0, [](S_Config& r) { r.CO2_IsAlarmEnabled = 0; }},
    {"humidity cycle 0", [](S_Config& r) { r.Rh_TotalCycleSeconds = 0; }, OPT, 0, 0, 0, nothing},
    {"humidity cycle shorter than the piezo time",
     [](S_Config& r) {
         // 10 s is below the 20 s that the next row accepts, so humidity control is switched off;
         // with the channel disabled, the zero-cycle row above is reported without any change.
         r.Rh_IsEnabled = r.Rh_IsControlEnabled = 1;
         r.Rh_TotalCycleSeconds = 10;
     },
     OPT, 1, 1, 0, [](S_Config& r) { r.Rh_IsControlEnabled = 0; }},
    {"humidity cycle equal to the piezo time accepted", [](S_Config& r) { r.Rh_TotalCycleSeconds = 20; }, 0,
     0, 0, 0, nothing},
    {"findings accumulate",
     [](S_Config& r) {
         // Four separate problems in one record: the finding bits combine, Changed stays 1, and
         // only the main control counts as inhibited.
         r.Ui_IsDaylightSavingsOn = 3;
         r.Ui_TimeZoneSeconds = 99999;
         r.MainTemp_LoopSeconds = 0;
         r.MainTemp_AlarmDelayMin = 30;
     },
     BOOL | UI | MAIN | CAL, 1, 1, 0,
     [](S_Config& r) {
         r.Ui_IsDaylightSavingsOn = 0;
         r.Ui_TimeZoneSeconds = -28800;
         // Alarm delay 30 exceeds the accepted 20, so the alarm is disabled alongside the other
         // repairs.
         r.MainTemp_IsAlarmEnabled = 0;
         main_control_off(r);
     }},
};

// Each row starts from a fresh generation-5 record and runs validation once; the expected record
// is the changed record with the row's repair applied.
TEST(ConfigValidation, AcceptsRejectsAndRepairsAsTheRulesSay) {
    for (const ValidationCase& c : kValidation) {
        SCOPED_TRACE(c.name);
        S_Config record = tlq::test::configured_record(5);
        c.change(record);
        S_Config expected = record;
        c.repaired(expected);
        S_ConfigSemanticStatus s;
        // The 0xEE fill means every status field compared below must be written by the call, not
        // left over.
        std::memset(&s, 0xEE, sizeof(s));
        AppConfigValidateSemantics(&record, &s);
        EXPECT_EQ(c.findings, s.Findings);
        EXPECT_EQ(c.changed, s.Changed);
        EXPECT_EQ(c.inhibited, s.ControlsInhibited);
        EXPECT_EQ(c.commissioning, s.CommissioningRequired);
        // No row raises a start-up event from validation alone.
        EXPECT_EQ(0u, s.StartupEvents);
        // The caller's status must be an exact copy of the global semantic status.
        EXPECT_EQ(0, std::memcmp(&gConfigSemanticStatus, &s, sizeof(s)));
        // NaN fields compare unequal as floats; compare the bytes.
        EXPECT_TRUE(
            tlq::test::same_bytes(tlq::test::record_bytes(expected), tlq::test::record_bytes(record)));
    }
}

// A null record is reported to the caller as an identity finding that needs commissioning, without
// touching the global status.
TEST(ConfigValidation, MissingRecordReportsOnlyToTheCaller) {
    S_Config record = tlq::test::configured_record(5);
    // A null status pointer is accepted; the global status left by this call is the baseline that
    // the null-record call must not change.
    AppConfigValidateSemantics(&record, nullptr);
    const S_ConfigSemanticStatus before = gConfigSemanticStatus;
    S_ConfigSemanticStatus s;
    AppConfigValidateSemantics(nullptr, &s);
    EXPECT_EQ(CONFIG_FINDING_MODEL_IDENTITY, s.Findings);
    EXPECT_EQ(1u, s.CommissioningRequired);
    EXPECT_EQ(0, std::memcmp(&before, &gConfigSemanticStatus, sizeof(before)));
    // The getter hands out the address of the global status itself.
    EXPECT_EQ(&gConfigSemanticStatus, AppConfigGetSemanticStatus());
}

// The offset limit of 10 is inclusive on both sides; anything beyond it, NaN or infinity is
// invalid.
TEST(ConfigValidation, MainTemperatureOffsetCheck) {
    struct Case {
        float offset;
        bool valid;
    };
    // -10.001 and 10.001 sit just past the limit; the main-temperature table uses -10.01 for the
    // same rule.
    for (const Case c : {Case{0.0f, true}, Case{-10.0f, true}, Case{10.0f, true}, Case{-10.001f, false},
                         Case{10.001f, false}, Case{kNaN, false}, Case{kInf, false}}) {
        EXPECT_EQ(c.valid, AppConfigIsMainTempOffsetValid(c.offset)) << c.offset;
    }
}

} // namespace
