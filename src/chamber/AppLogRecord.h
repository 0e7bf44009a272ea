// The log record: 64 bytes, little-endian, the unit of the SD log queue, the payload of the log
// store, the source of the chart and the row of the export. The control thread builds a "Strt"
// record once a minute, the System Monitor an "Evnt" record on every change of the event bits and
// at start-up.
//
// A record made while the chamber temperature was not valid (a sensor fault, no reading yet)
// carries no temperature: its ActualTemp is a quiet NaN (bits 0x7FC00000), never a stale or
// made-up value. Builders take the field from AppLogRecordTempFor; every reader of records (the
// chart, the CSV export) takes it through AppLogRecordActualTemp and shows such a record as a gap
// (the chart) or an empty field (the export).
#pragma once

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "chamber/ChamberTemperature.h"

// Start and end markers; they read "Strt", "Evnt" and "EndR" from the most significant byte down.
#define STRT 0x53747274u
#define EVNT 0x45766E74u
#define ENDR 0x456E6452u

typedef struct S_LogRecord {
    uint32_t Start;        // STRT (periodic) or EVNT (event)
    uint32_t JrwTimeStamp; // seconds since 2017-01-01 00:00 UTC
    float TargetTemp;      // set point, degrees Celsius
    float ActualTemp;      // chamber temperature, degrees Celsius
    float TargetRh;        // humidity, CO2 and O2: always 0 in this product
    float ActualRh;
    float TargetCO2;
    float ActualCO2;
    float TargetO2;
    float ActualO2;
    uint32_t EventFlags;   // LOG_SYSTEM_ event bits
    uint32_t SystemConfig; // LOG_SYSTEM_INSTALLED_ bits
    uint32_t Spares[3];    // 1, 2, 3
    uint32_t End;          // ENDR
} S_LogRecord;

static_assert(sizeof(S_LogRecord) == 64, "log record size");
static_assert(offsetof(S_LogRecord, Start) == 0, "log record layout");
static_assert(offsetof(S_LogRecord, JrwTimeStamp) == 4, "log record layout");
static_assert(offsetof(S_LogRecord, TargetTemp) == 8, "log record layout");
static_assert(offsetof(S_LogRecord, ActualTemp) == 12, "log record layout");
static_assert(offsetof(S_LogRecord, TargetRh) == 16, "log record layout");
static_assert(offsetof(S_LogRecord, ActualRh) == 20, "log record layout");
static_assert(offsetof(S_LogRecord, TargetCO2) == 24, "log record layout");
static_assert(offsetof(S_LogRecord, ActualCO2) == 28, "log record layout");
static_assert(offsetof(S_LogRecord, TargetO2) == 32, "log record layout");
static_assert(offsetof(S_LogRecord, ActualO2) == 36, "log record layout");
static_assert(offsetof(S_LogRecord, EventFlags) == 40, "log record layout");
static_assert(offsetof(S_LogRecord, SystemConfig) == 44, "log record layout");
static_assert(offsetof(S_LogRecord, Spares) == 48, "log record layout");
static_assert(offsetof(S_LogRecord, End) == 60, "log record layout");

// Event bits of EventFlags. Only the temperature alarm, door, sensor-fault and power bits have
// writers in this product; the others keep their places in the record.
#define LOG_SYSTEM_NO_EVENTS 0x00000000u
#define LOG_SYSTEM_ERROR_UNDER_TEMP 0x00000001u
#define LOG_SYSTEM_WARNING_UNDER_TEMP 0x00000002u
#define LOG_SYSTEM_WARNING_OVER_TEMP 0x00000004u
#define LOG_SYSTEM_ERROR_OVER_TEMP 0x00000008u
#define LOG_SYSTEM_ERROR_UNDER_RH 0x00000010u
#define LOG_SYSTEM_WARNING_UNDER_RH 0x00000020u
#define LOG_SYSTEM_WARNING_OVER_RH 0x00000040u
#define LOG_SYSTEM_ERROR_OVER_RH 0x00000080u
#define LOG_SYSTEM_ERROR_UNDER_CO2 0x00000100u
#define LOG_SYSTEM_WARNING_UNDER_CO2 0x00000200u
#define LOG_SYSTEM_WARNING_OVER_CO2 0x00000400u
#define LOG_SYSTEM_ERROR_OVER_CO2 0x00000800u
#define LOG_SYSTEM_ERROR_UNDER_O2 0x00001000u
#define LOG_SYSTEM_WARNING_UNDER_O2 0x00002000u
#define LOG_SYSTEM_WARNING_OVER_O2 0x00004000u
#define LOG_SYSTEM_ERROR_OVER_O2 0x00008000u
#define LOG_SYSTEM_EVENT_DOOR_OPEN 0x00010000u
#define LOG_SYSTEM_WARNING_DOOR_OPEN 0x00020000u
#define LOG_SYSTEM_ERROR_DOOR_OPEN 0x00040000u
#define LOG_SYSTEM_ERROR_OUT_OF_CO2 0x00080000u
#define LOG_SYSTEM_ERROR_OUT_OF_N2 0x00100000u
#define LOG_SYSTEM_EVENT_HH_DECON_STARTED 0x00200000u
#define LOG_SYSTEM_EVENT_HH_DECON_COMPLETE 0x00400000u
#define LOG_SYSTEM_WARNING_HH_DECON_ABORTED 0x00800000u
#define LOG_SYSTEM_WARNING_CALIBRATION 0x01000000u
#define LOG_SYSTEM_POWER_OFF 0x02000000u
#define LOG_SYSTEM_POWER_TURNED_ON 0x04000000u
// Never in a log record: the chart cache marks slots in the future with it.
#define LOG_SYSTEM_FUTURE_DATA 0x08000000u
// The door sensor sends no good frames; the temperature alarm raised without a valid chamber
// measurement.
#define LOG_SYSTEM_ERROR_DOOR_SENSOR 0x10000000u
#define LOG_SYSTEM_ERROR_TEMP_SENSOR 0x20000000u

// Installed-equipment bits of SystemConfig (gCurrentSystemConfig, never written: always 0).
#define LOG_SYSTEM_INSTALLED_HEATER 0x00000001u
#define LOG_SYSTEM_INSTALLED_RH_SENSOR 0x00000002u
#define LOG_SYSTEM_INSTALLED_RH_EVAPORATIVE 0x00000004u
#define LOG_SYSTEM_INSTALLED_ACTIVE_RH 0x00000008u
#define LOG_SYSTEM_INSTALLED_CO2 0x00000010u
#define LOG_SYSTEM_INSTALLED_O2 0x00000020u

// ActualTemp of a record without a valid chamber temperature.
#define LOG_RECORD_NO_TEMPERATURE_BITS 0x7FC00000u

// Builders: what ActualTemp carries for the chamber temperature `t` (the temperature while it is
// valid, else the no-temperature NaN).
float AppLogRecordTempFor(const S_ChamberTemperature* t);

// Readers (chart, export): true with the record's chamber temperature in `celsius` when it carries
// one; false when it was made without a valid measurement (any NaN or infinity).
bool AppLogRecordActualTemp(const S_LogRecord* record, float* celsius);

// Fills `record` completely: `start` (STRT or EVNT), the time, the set point and the chamber
// temperature, zero humidity, CO2 and O2, the event and equipment bits, spares 1, 2, 3 and ENDR.
void AppLogRecordFill(S_LogRecord* record, uint32_t start, uint32_t seconds2017, float target_temp,
                      float actual_temp, uint32_t event_flags, uint32_t system_config);
