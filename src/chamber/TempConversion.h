// From converter or LM73 samples to degrees: the sample average and the table interpolation.
#pragma once

#include <stdint.h>

#include "chamber/TempSensorTypes.h"

// Number of samples averaged for a sensor type: 20 for the MAX31865 and the LM73, 10 for the
// ADS1248, 1 for any other.
uint32_t tempAverageWindow(uint8_t sensorType);

// Puts avg->CurrentCounts into the sample ring, sets avg->CurrentAvgCounts to the truncated mean
// of the window (signed for the LM73, unsigned for the converters) and converts it into
// avg->CurrentTemperature. The first call after IsInitialized was cleared fills the whole window
// with the sample.
void getPlainAverageTemp(uint8_t sensorType, S_RtdPlainAvgStruct* avg);

// A converter sample below this count is a shorted probe (or a converter that reads nothing):
// 60 ohm (60 x 33619.915 counts per ohm), a PT100 at about -100 degrees. That is far below the
// table (100 ohm at 0 degrees) and below any chamber the unit is switched on in, yet far above a
// short with its leads (a few ohms).
#define RTD_SHORTED_BELOW_COUNTS 2017195u

// Sets avg->CurrentTemperature from avg->CurrentAvgCounts: LM73 counts / 128; converter counts
// through the PT100 table, interpolated linearly within the table interval. Below the table (a
// chamber colder than 0 degrees on the table) the first interval is extended down to
// RTD_SHORTED_BELOW_COUNTS (its error is 0.1 degree at -20 degrees); at or above the table's end
// it reads 399.9998 degrees.
void getTemperatureFromCounts(uint8_t sensorType, S_RtdPlainAvgStruct* avg);

// True when a single converter sample can be a probe reading: from RTD_SHORTED_BELOW_COUNTS up to
// the end of the table. A shorted or open probe, a missing converter or a stuck bus reads outside;
// a cold chamber does not.
bool isRtdCountPlausible(uint32_t counts);
