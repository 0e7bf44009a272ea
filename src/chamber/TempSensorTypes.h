// Types of the chamber-temperature front end: which sensor chip is in use, and the sample ring
// with the table position of the last conversion.
#pragma once

#include <stddef.h>
#include <stdint.h>

typedef enum E_TempSensorType {
    TEMP_SENSOR_UNKNOWN = 0,
    TEMP_SENSOR_MAX31865 = 147,
    TEMP_SENSOR_LM73 = 148,
    TEMP_SENSOR_ADS1248 = 165,
} E_TempSensorType;

typedef struct S_TempSensor {
    uint8_t Type; // E_TempSensorType
} S_TempSensor;

#define TEMP_AVG_RING_SIZE 62u
#define TEMP_AVG_WINDOW_MAX31865 20u
#define TEMP_AVG_WINDOW_LM73 20u
#define TEMP_AVG_WINDOW_ADS1248 10u

typedef struct S_RtdPlainAvgStruct {
    float CurrentTemperature;    // degrees Celsius, before offsets
    uint32_t CurrentAvgCounts;   // mean of the window (LM73: a signed value)
    uint32_t CurrentCounts;      // newest sample (LM73: the signed raw value, sign-extended)
    uint32_t LastRtdIndex;       // table interval of the last conversion
    uint32_t LastRtdIndexCounts; // table entry at that interval
    uint32_t IsInitialized;
    uint32_t Index; // ring position of the newest sample
    uint32_t CountSamples[TEMP_AVG_RING_SIZE];
} S_RtdPlainAvgStruct;

static_assert(sizeof(S_RtdPlainAvgStruct) == 276, "sample record layout");
static_assert(offsetof(S_RtdPlainAvgStruct, CountSamples) == 28, "sample record layout");
