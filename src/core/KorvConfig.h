// The persistent configuration record: one fixed-layout record stored byte for byte in data
// flash (little-endian, 4-byte fields, IEEE-754 single floats), its enumerations, constants and
// factory defaults.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <bit>
#include <limits>

#include "core/AppRelease.h" // APP_CONFIG_VERSION

// Tag constant of the record format; this header only defines it.
#define TLQ_CONFIG_MAGIC 0x544C5143u
// 1436 bytes: Log_Spares starts at 1404 and its 8 words end at 1436, which the size assert below
// checks.
#define TLQ_CONFIG_RECORD_BYTES 1436u
// Revision of this byte layout, distinct from APP_CONFIG_VERSION, which is stored in
// Sys_ConfigVersion.
#define TLQ_CONFIG_LAYOUT_REVISION 1u
// Rows of the operator interface's model table; model numbers run 0..TLQ_MODEL_COUNT - 1.
#define TLQ_MODEL_COUNT 17u
// Equals the size of PartId, which is declared with the literal 64; change both together.
#define TLQ_CONFIG_PART_ID_BYTES 64u
// Placeholder part ID. Validation treats a record carrying it as needing commissioning without
// raising a finding.
#define TLQ_CONFIG_NOT_CONFIGURED "Not Configured"

// Default access codes; the codes are settings of the record.
#define CONFIG_DEFAULT_OPERATOR_ACCESS_CODE 0u // 0: no operator code
// Default service code, held in Ui_AccessCodes.Service at record offset 120.
#define CONFIG_DEFAULT_SERVICE_ACCESS_CODE 7263u
// Default factory code, held in Ui_AccessCodes.Factory at record offset 124.
#define CONFIG_DEFAULT_FACTORY_ACCESS_CODE 8047u

// Validation ranges of the main temperature channel.
#define MAIN_TEMP_OFFSET_MIN_C (-10.0f)
// Together with the minimum, these bound AppConfigIsMainTempOffsetValid with both ends inclusive:
// -10.0 and 10.0 pass, 10.01 fails.
#define MAIN_TEMP_OFFSET_MAX_C (10.0f)

// Values are stored in the uint32_t field Sys_MachineType, not as the enum type.
typedef enum S_MachineTypes {
    MACHINE_TYPE_VUNE = 0,
    MACHINE_TYPE_TLQ = 1,
    MACHINE_TYPE_ZUH_5 = 2,
    MACHINE_TYPE_ZUH_10 = 3,
} S_MachineTypes;

// Home-screen clock formats.
typedef enum S_MainScreenTimeDisplayed {
    // Codes 0 to 8 are stored in the uint32_t field Ui_MainScreenTimeDisplayed.
    MAIN_TIME_DISPLAY_NONE = 0,
    MAIN_TIME_DISPLAY_MMM_DD_HHMM_AM = 1,
    MAIN_TIME_DISPLAY_MMM_DD_HHMMSS_AM = 2,
    MAIN_TIME_DISPLAY_DDMMM_HHMM_AM = 3,
    MAIN_TIME_DISPLAY_HHMM_AM = 4,
    MAIN_TIME_DISPLAY_HHMM_24 = 5,
    MAIN_TIME_DISPLAY_MMM_DD_HHMM_24 = 6,
    MAIN_TIME_DISPLAY_MMM_DD_HHMMSS_24 = 7,
    // The validator resets any stored value above this one to MAIN_TIME_DISPLAY_NONE, so a format
    // added after it also needs that bound moved.
    MAIN_TIME_DISPLAY_DDMMM_HHMM_24 = 8,
} S_MainScreenTimeDisplayed;

// Validation treats any Door_SensorType above DOOR_SENSOR_TYPE_SWITCH as a calibration finding.
typedef enum E_DoorSensorType {
    DOOR_SENSOR_TYPE_MAGNETIC = 0, // serial door sensor
    DOOR_SENSOR_TYPE_SWITCH = 1,   // contact
} E_DoorSensorType;

// Three 4-byte codes, 12 bytes in all, at record offset 116.
typedef struct S_AccessCodes {
    uint32_t Operator;
    uint32_t Service;
    uint32_t Factory;
} S_AccessCodes;

// Optional channel blocks (door heater, CO2, O2, humidity; none fitted to this product) share the
// first 72 bytes of their layout. Offsets of the blocks in the record:
#define CONFIG_DOOR_TEMP_BLOCK_OFFSET 532u
// The blocks lie 200 bytes apart: 532 + 200 = 732.
#define CONFIG_CO2_BLOCK_OFFSET 732u
#define CONFIG_O2_BLOCK_OFFSET 932u
// The humidity block ends at 1132 + 200 = 1332, where PartId begins.
#define CONFIG_RH_BLOCK_OFFSET 1132u
// 200 bytes, or 50 words, per block. Only the first 72 bytes share a layout: the 18 words from
// IsEnabled through K_D.
#define CONFIG_CHANNEL_BLOCK_BYTES 200u

// Every field is 4 bytes or a whole array of them, so there is no padding and each offset is a
// plain sum; the asserts below pin each one.
typedef struct S_Config {
    uint32_t Sys_ConfigVersion; // APP_CONFIG_VERSION
    uint32_t Sys_UpdateCount;   // generation, raised on every commit; 0 is never valid
    uint32_t Sys_SerialNumber;
    uint32_t Sys_MachineType;      // S_MachineTypes
    uint32_t Sys_ModelNumber;      // row of the model table, 0 = not configured
    uint32_t Sys_SystemSpares[20]; // [0..2] fingerprint words; [3..12] qualification power checkpoint
    // Seconds from UTC, signed; validation accepts -43200 to 50400.
    int32_t Ui_TimeZoneSeconds;
    // A boolean in a 4-byte word; validation keeps only 0 or 1 and turns any other value into 0.
    uint32_t Ui_IsDaylightSavingsOn;
    uint32_t Ui_IsDisplayTimeMilitary;
    uint32_t Ui_IsMetric;
    S_AccessCodes Ui_AccessCodes;
    uint32_t Ui_MainScreenTimeDisplayed; // S_MainScreenTimeDisplayed
    uint32_t Ui_UiDefineSpares[19];
    uint32_t R_RTC__RADJ_b_PMADJ; // clock trim: adjustment sign, 0..2
    uint32_t R_RTC__RADJ_b_ADJ;   // clock trim: adjustment amount, 0..63
    uint32_t R_RTC__RCR2_b_AADJE; // clock trim: automatic adjustment enable
    uint32_t R_RTC__RCR2_b_AADJP; // clock trim: automatic adjustment period
    float RailTempOffsetFromMain;
    uint32_t Door_1_ClosedCounts;
    uint32_t Door_1_AjarCounts;
    uint32_t Door_2_ClosedCounts;
    uint32_t Door_2_AjarCounts;
    uint32_t IsTwoDoors;
    uint32_t Is_4_20_Calibrated; // bit 0: 4 mA point, bit 1: 20 mA point
    uint32_t Counts_4_ma_Out;
    uint32_t Counts_20_ma_Out;
    uint32_t IsOverRideDoorSw;
    uint32_t Door_SensorType; // E_DoorSensorType
    // 14 spare words, from 268 to 324.
    uint32_t Cntrl_ControllerSpares[14];
    // A value of 0 makes validation clear MainTemp_IsControlEnabled.
    uint32_t MainTemp_IsEnabled;
    // Validation clears this when the channel is disabled, the profile fails, the identity is
    // invalid or the door sensor type is out of range.
    uint32_t MainTemp_IsControlEnabled;
    float MainTemp_SetPoint; // degrees Celsius
    // The only signed flag. Validation reads it as unsigned, so a negative value is invalid and
    // becomes 0.
    int32_t MainTemp_IsAlarmEnabled;
    float MainTemp_AlarmSetPoint;
    // While the alarm is enabled, the above and below set points must lie between 0 and 100, or
    // validation turns the alarm off.
    float MainTemp_AlarmSetPointAbove;
    float MainTemp_AlarmSetPointBelow;
    // At most 20 minutes while the alarm is enabled.
    uint32_t MainTemp_AlarmDelayMin;
    // Must lie between 0.00001 and 1000.
    float MainTemp_Gain;
    float MainTemp_Offset;
    // Calibration type 0 to 3, stored as a float.
    float MainTemp_ProbeCalType;
    float MainTemp_LowRefValue;
    float MainTemp_LowA2d;
    float MainTemp_HighRefValue;
    float MainTemp_HighA2d;
    float MainTemp_UserEnteredOffset;
    // 1 to 600 seconds.
    uint32_t MainTemp_LoopSeconds;
    // K_P and K_I may be up to 5000 and K_D up to 10000, each at least 0.00001.
    float MainTemp_K_P;
    float MainTemp_K_I;
    float MainTemp_K_D;
    // The five anchors must not decrease from 30C to 70C. Each is at most 1000, and the first is
    // at least 0.00001.
    float MainTemp_Ilim_30C;
    float MainTemp_Ilim_40C;
    float MainTemp_Ilim_50C;
    float MainTemp_Ilim_60C;
    float MainTemp_Ilim_70C;
    float MainTemp_Ilim_Factor;
    // 26 words, from 428 to 532, where the door block starts.
    uint32_t MainTempSpares[26];
    // Start of the first optional block; its first 18 words match the layout of the CO2, O2 and
    // humidity blocks.
    uint32_t DoorTemp_IsEnabled;
    uint32_t DoorTemp_IsControlEnabled;
    float DoorTemp_SetPoint;
    uint32_t DoorTemp_IsAlarmEnabled;
    float DoorTemp_AlarmSetPoint;
    uint32_t DoorTemp_AlarmDelayMin;
    float DoorTemp_Gain;
    float DoorTemp_Offset;
    float DoorTemp_ProbeCalType;
    float DoorTemp_LowRefValue;
    float DoorTemp_LowA2d;
    float DoorTemp_HighRefValue;
    float DoorTemp_HighA2d;
    float DoorTemp_UserEnteredOffset;
    uint32_t DoorTemp_LoopSeconds;
    float DoorTemp_K_P;
    float DoorTemp_K_I;
    float DoorTemp_K_D;
    // At offset 604, past the shared 72 bytes, so the shared profile does not include it.
    float DoorTemp_OffsetFromMainTemp;
    // 31 words, from 608 to 732.
    uint32_t DoorTempSpares[31];
    uint32_t CO2_IsEnabled;
    uint32_t CO2_IsControlEnabled;
    float CO2_SetPoint;
    uint32_t CO2_IsAlarmEnabled;
    float CO2_AlarmSetPoint;
    uint32_t CO2_AlarmDelayMin;
    float CO2_Gain;
    float CO2_Offset;
    float CO2_ProbeCalType;
    float CO2_LowRefValue;
    float CO2_LowA2d;
    float CO2_HighRefValue;
    float CO2_HighA2d;
    float CO2_UserEnteredOffset;
    uint32_t CO2_LoopSeconds;
    float CO2_K_P;
    float CO2_K_I;
    float CO2_K_D;
    // 32 words, from 804 to 932.
    uint32_t CO2Spares[32];
    uint32_t O2_IsEnabled;
    uint32_t O2_IsControlEnabled;
    float O2_SetPoint;
    uint32_t O2_IsAlarmEnabled;
    float O2_AlarmSetPoint;
    uint32_t O2_AlarmDelayMin;
    float O2_Gain;
    float O2_Offset;
    float O2_ProbeCalType;
    float O2_LowRefValue;
    float O2_LowA2d;
    float O2_HighRefValue;
    float O2_HighA2d;
    float O2_UserEnteredOffset;
    uint32_t O2_LoopSeconds;
    float O2_K_P;
    float O2_K_I;
    float O2_K_D;
    // 32 words, from 1004 to 1132.
    uint32_t O2Spares[32];
    uint32_t Rh_IsEnabled;
    uint32_t Rh_IsControlEnabled;
    float Rh_SetPoint;
    uint32_t Rh_IsAlarmEnabled;
    float Rh_AlarmSetPoint;
    uint32_t Rh_AlarmDelayMin;
    float Rh_Gain;
    float Rh_Offset;
    float Rh_ProbeCalType;
    float Rh_LowRefValue;
    float Rh_LowA2d;
    float Rh_HighRefValue;
    float Rh_HighA2d;
    float Rh_UserEnteredOffset;
    uint32_t Rh_LoopSeconds;
    float Rh_K_P;
    float Rh_K_I;
    float Rh_K_D;
    // Past the shared 72 bytes, so it is read directly from the record. Validation requires a
    // nonzero total that is no shorter than Rh_PiezoOnSeconds.
    uint32_t Rh_TotalCycleSeconds;
    uint32_t Rh_PiezoOnSeconds;
    // 30 words, from 1212 to 1332.
    uint32_t RhSpares[30];
    // 64 bytes at 1332. Validation writes a NUL into the last byte when none is present, and it
    // requires the text to be nonempty.
    char PartId[64]; // part ID text, NUL-terminated
    uint32_t Log_LastFmtTimestamp;
    uint32_t Log_LastFmtStatus;
    uint32_t Log_Spares[8]; // SD qualification journal
} S_Config;

// The record is written to flash as it lies in memory, so a big-endian build would read stored
// records wrongly; these asserts stop such a build.
static_assert(std::endian::native == std::endian::little, "the record is stored as it lies in memory");
static_assert(std::numeric_limits<float>::is_iec559, "floats are IEEE-754 single precision");
// Any change to a field's size or an array's count moves the total away from 1436 and fails here.
static_assert(sizeof(float) == 4 && sizeof(S_Config) == TLQ_CONFIG_RECORD_BYTES,
              "the record is a storage format");
static_assert(sizeof(S_AccessCodes) == 12);
// Each offset is pinned, so reordering fields or resizing an array fails at compile time instead
// of shifting the stored bytes.
static_assert(offsetof(S_Config, Sys_ConfigVersion) == 0);
static_assert(offsetof(S_Config, Sys_UpdateCount) == 4);
static_assert(offsetof(S_Config, Sys_SerialNumber) == 8);
static_assert(offsetof(S_Config, Sys_MachineType) == 12);
static_assert(offsetof(S_Config, Sys_ModelNumber) == 16);
static_assert(offsetof(S_Config, Sys_SystemSpares) == 20);
static_assert(offsetof(S_Config, Ui_TimeZoneSeconds) == 100);
static_assert(offsetof(S_Config, Ui_IsDaylightSavingsOn) == 104);
static_assert(offsetof(S_Config, Ui_IsDisplayTimeMilitary) == 108);
static_assert(offsetof(S_Config, Ui_IsMetric) == 112);
static_assert(offsetof(S_Config, Ui_AccessCodes) == 116);
static_assert(offsetof(S_Config, Ui_MainScreenTimeDisplayed) == 128);
static_assert(offsetof(S_Config, Ui_UiDefineSpares) == 132);
static_assert(offsetof(S_Config, R_RTC__RADJ_b_PMADJ) == 208);
static_assert(offsetof(S_Config, R_RTC__RADJ_b_ADJ) == 212);
static_assert(offsetof(S_Config, R_RTC__RCR2_b_AADJE) == 216);
static_assert(offsetof(S_Config, R_RTC__RCR2_b_AADJP) == 220);
static_assert(offsetof(S_Config, RailTempOffsetFromMain) == 224);
static_assert(offsetof(S_Config, Door_1_ClosedCounts) == 228);
static_assert(offsetof(S_Config, Door_1_AjarCounts) == 232);
static_assert(offsetof(S_Config, Door_2_ClosedCounts) == 236);
static_assert(offsetof(S_Config, Door_2_AjarCounts) == 240);
static_assert(offsetof(S_Config, IsTwoDoors) == 244);
static_assert(offsetof(S_Config, Is_4_20_Calibrated) == 248);
static_assert(offsetof(S_Config, Counts_4_ma_Out) == 252);
static_assert(offsetof(S_Config, Counts_20_ma_Out) == 256);
static_assert(offsetof(S_Config, IsOverRideDoorSw) == 260);
static_assert(offsetof(S_Config, Door_SensorType) == 264);
static_assert(offsetof(S_Config, Cntrl_ControllerSpares) == 268);
static_assert(offsetof(S_Config, MainTemp_IsEnabled) == 324);
static_assert(offsetof(S_Config, MainTemp_IsControlEnabled) == 328);
static_assert(offsetof(S_Config, MainTemp_SetPoint) == 332);
static_assert(offsetof(S_Config, MainTemp_IsAlarmEnabled) == 336);
static_assert(offsetof(S_Config, MainTemp_AlarmSetPoint) == 340);
static_assert(offsetof(S_Config, MainTemp_AlarmSetPointAbove) == 344);
static_assert(offsetof(S_Config, MainTemp_AlarmSetPointBelow) == 348);
static_assert(offsetof(S_Config, MainTemp_AlarmDelayMin) == 352);
static_assert(offsetof(S_Config, MainTemp_Gain) == 356);
static_assert(offsetof(S_Config, MainTemp_Offset) == 360);
static_assert(offsetof(S_Config, MainTemp_ProbeCalType) == 364);
static_assert(offsetof(S_Config, MainTemp_LowRefValue) == 368);
static_assert(offsetof(S_Config, MainTemp_LowA2d) == 372);
static_assert(offsetof(S_Config, MainTemp_HighRefValue) == 376);
static_assert(offsetof(S_Config, MainTemp_HighA2d) == 380);
static_assert(offsetof(S_Config, MainTemp_UserEnteredOffset) == 384);
static_assert(offsetof(S_Config, MainTemp_LoopSeconds) == 388);
static_assert(offsetof(S_Config, MainTemp_K_P) == 392);
static_assert(offsetof(S_Config, MainTemp_K_I) == 396);
static_assert(offsetof(S_Config, MainTemp_K_D) == 400);
static_assert(offsetof(S_Config, MainTemp_Ilim_30C) == 404);
static_assert(offsetof(S_Config, MainTemp_Ilim_40C) == 408);
static_assert(offsetof(S_Config, MainTemp_Ilim_50C) == 412);
static_assert(offsetof(S_Config, MainTemp_Ilim_60C) == 416);
static_assert(offsetof(S_Config, MainTemp_Ilim_70C) == 420);
static_assert(offsetof(S_Config, MainTemp_Ilim_Factor) == 424);
static_assert(offsetof(S_Config, MainTempSpares) == 428);
static_assert(offsetof(S_Config, DoorTemp_IsEnabled) == 532);
static_assert(offsetof(S_Config, DoorTemp_IsControlEnabled) == 536);
static_assert(offsetof(S_Config, DoorTemp_SetPoint) == 540);
static_assert(offsetof(S_Config, DoorTemp_IsAlarmEnabled) == 544);
static_assert(offsetof(S_Config, DoorTemp_AlarmSetPoint) == 548);
static_assert(offsetof(S_Config, DoorTemp_AlarmDelayMin) == 552);
static_assert(offsetof(S_Config, DoorTemp_Gain) == 556);
static_assert(offsetof(S_Config, DoorTemp_Offset) == 560);
static_assert(offsetof(S_Config, DoorTemp_ProbeCalType) == 564);
static_assert(offsetof(S_Config, DoorTemp_LowRefValue) == 568);
static_assert(offsetof(S_Config, DoorTemp_LowA2d) == 572);
static_assert(offsetof(S_Config, DoorTemp_HighRefValue) == 576);
static_assert(offsetof(S_Config, DoorTemp_HighA2d) == 580);
static_assert(offsetof(S_Config, DoorTemp_UserEnteredOffset) == 584);
static_assert(offsetof(S_Config, DoorTemp_LoopSeconds) == 588);
static_assert(offsetof(S_Config, DoorTemp_K_P) == 592);
static_assert(offsetof(S_Config, DoorTemp_K_I) == 596);
static_assert(offsetof(S_Config, DoorTemp_K_D) == 600);
static_assert(offsetof(S_Config, DoorTemp_OffsetFromMainTemp) == 604);
static_assert(offsetof(S_Config, DoorTempSpares) == 608);
static_assert(offsetof(S_Config, CO2_IsEnabled) == 732);
static_assert(offsetof(S_Config, CO2_IsControlEnabled) == 736);
static_assert(offsetof(S_Config, CO2_SetPoint) == 740);
static_assert(offsetof(S_Config, CO2_IsAlarmEnabled) == 744);
static_assert(offsetof(S_Config, CO2_AlarmSetPoint) == 748);
static_assert(offsetof(S_Config, CO2_AlarmDelayMin) == 752);
static_assert(offsetof(S_Config, CO2_Gain) == 756);
static_assert(offsetof(S_Config, CO2_Offset) == 760);
static_assert(offsetof(S_Config, CO2_ProbeCalType) == 764);
static_assert(offsetof(S_Config, CO2_LowRefValue) == 768);
static_assert(offsetof(S_Config, CO2_LowA2d) == 772);
static_assert(offsetof(S_Config, CO2_HighRefValue) == 776);
static_assert(offsetof(S_Config, CO2_HighA2d) == 780);
static_assert(offsetof(S_Config, CO2_UserEnteredOffset) == 784);
static_assert(offsetof(S_Config, CO2_LoopSeconds) == 788);
static_assert(offsetof(S_Config, CO2_K_P) == 792);
static_assert(offsetof(S_Config, CO2_K_I) == 796);
static_assert(offsetof(S_Config, CO2_K_D) == 800);
static_assert(offsetof(S_Config, CO2Spares) == 804);
static_assert(offsetof(S_Config, O2_IsEnabled) == 932);
static_assert(offsetof(S_Config, O2_IsControlEnabled) == 936);
static_assert(offsetof(S_Config, O2_SetPoint) == 940);
static_assert(offsetof(S_Config, O2_IsAlarmEnabled) == 944);
static_assert(offsetof(S_Config, O2_AlarmSetPoint) == 948);
static_assert(offsetof(S_Config, O2_AlarmDelayMin) == 952);
static_assert(offsetof(S_Config, O2_Gain) == 956);
static_assert(offsetof(S_Config, O2_Offset) == 960);
static_assert(offsetof(S_Config, O2_ProbeCalType) == 964);
static_assert(offsetof(S_Config, O2_LowRefValue) == 968);
static_assert(offsetof(S_Config, O2_LowA2d) == 972);
static_assert(offsetof(S_Config, O2_HighRefValue) == 976);
static_assert(offsetof(S_Config, O2_HighA2d) == 980);
static_assert(offsetof(S_Config, O2_UserEnteredOffset) == 984);
static_assert(offsetof(S_Config, O2_LoopSeconds) == 988);
static_assert(offsetof(S_Config, O2_K_P) == 992);
static_assert(offsetof(S_Config, O2_K_I) == 996);
static_assert(offsetof(S_Config, O2_K_D) == 1000);
static_assert(offsetof(S_Config, O2Spares) == 1004);
static_assert(offsetof(S_Config, Rh_IsEnabled) == 1132);
static_assert(offsetof(S_Config, Rh_IsControlEnabled) == 1136);
static_assert(offsetof(S_Config, Rh_SetPoint) == 1140);
static_assert(offsetof(S_Config, Rh_IsAlarmEnabled) == 1144);
static_assert(offsetof(S_Config, Rh_AlarmSetPoint) == 1148);
static_assert(offsetof(S_Config, Rh_AlarmDelayMin) == 1152);
static_assert(offsetof(S_Config, Rh_Gain) == 1156);
static_assert(offsetof(S_Config, Rh_Offset) == 1160);
static_assert(offsetof(S_Config, Rh_ProbeCalType) == 1164);
static_assert(offsetof(S_Config, Rh_LowRefValue) == 1168);
static_assert(offsetof(S_Config, Rh_LowA2d) == 1172);
static_assert(offsetof(S_Config, Rh_HighRefValue) == 1176);
static_assert(offsetof(S_Config, Rh_HighA2d) == 1180);
static_assert(offsetof(S_Config, Rh_UserEnteredOffset) == 1184);
static_assert(offsetof(S_Config, Rh_LoopSeconds) == 1188);
static_assert(offsetof(S_Config, Rh_K_P) == 1192);
static_assert(offsetof(S_Config, Rh_K_I) == 1196);
static_assert(offsetof(S_Config, Rh_K_D) == 1200);
static_assert(offsetof(S_Config, Rh_TotalCycleSeconds) == 1204);
static_assert(offsetof(S_Config, Rh_PiezoOnSeconds) == 1208);
static_assert(offsetof(S_Config, RhSpares) == 1212);
static_assert(offsetof(S_Config, PartId) == 1332);
static_assert(offsetof(S_Config, Log_LastFmtTimestamp) == 1396);
static_assert(offsetof(S_Config, Log_LastFmtStatus) == 1400);
static_assert(offsetof(S_Config, Log_Spares) == 1404);
// The nested codes sit at 116, 120 and 124: Ui_AccessCodes starts at 116 and holds three 4-byte
// members.
static_assert(offsetof(S_Config, Ui_AccessCodes) + offsetof(S_AccessCodes, Service) == 120);
static_assert(offsetof(S_Config, Ui_AccessCodes) + offsetof(S_AccessCodes, Factory) == 124);
