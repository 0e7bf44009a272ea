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

// Sets avg->CurrentTemperature from avg->CurrentAvgCounts: LM73 counts / 128; converter counts
// through the PT100 table, interpolated linearly within the table interval, clamped to the
// table (below it reads 0.9998, above it 399.9998 degrees).
void getTemperatureFromCounts(uint8_t sensorType, S_RtdPlainAvgStruct* avg);

// True when a single converter sample lies inside the table (an open or shorted probe, a missing
// converter or a stuck bus read outside it).
bool isRtdCountInTable(uint32_t counts);
