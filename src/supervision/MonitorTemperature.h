// The chamber temperature as the System Monitor reads it (alarms, event records): the value and
// its validity taken together.
#pragma once

#include <stdbool.h>

// True with the chamber temperature in `celsius` while the measurement is valid (and a number).
bool monitorChamberTemperature(float* celsius);
// The temperature an event record carries.
float monitorRecordTemperature(void);
