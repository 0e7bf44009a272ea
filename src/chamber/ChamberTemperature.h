// The chamber temperature as every reader takes it: the value and its validity together.
//
// The sensor thread publishes the measurement with ChamberTemperaturePublish; alarms, screens,
// log records, the control step and the 4-20 mA output read it with ChamberTemperatureGet. Both
// run under a short interrupt lock, so a reader never gets a temperature with the validity of
// another one (a reader on a higher-priority thread may preempt the sensor thread at any point).
//
// A reader uses Celsius only while IsValid is 1. While the measurement is invalid (no reading
// yet, a sensor or bus fault, a converter that does not answer) Celsius holds the last value the
// front end produced, for diagnostics only, and Faults tells why (MAIN_TEMP_FAULT_ bits of
// core/AppGlobalDefs.h). The storage is the shared words gCurrentMainTemp, gCurrentMainRawTemp,
// gIsMainTempValid and gMainTempFaults, which a debugger may read directly.
#pragma once

#include <stdint.h>

typedef struct S_ChamberTemperature {
    float Celsius;    // with the configured offset (gCurrentMainTemp)
    float RawCelsius; // before the offset (gCurrentMainRawTemp)
    uint32_t IsValid; // 1: the measurement may be used
    uint32_t Faults;  // MAIN_TEMP_FAULT_ bits while invalid, 0 while valid
} S_ChamberTemperature;

// Every reader of the chamber temperature.
S_ChamberTemperature ChamberTemperatureGet(void);

// Sensor thread only: the active front end's values and the faults that make them invalid
// (0: valid).
void ChamberTemperaturePublish(float raw_celsius, float celsius, uint32_t faults);
