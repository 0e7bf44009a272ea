// Scaling of the chamber temperature onto the 4-20 mA output converter (12 bits: 4095 counts is
// full scale). Uncalibrated, 0 degrees gives 655 counts (4 mA) and 70 degrees 3276 (20 mA); once
// both points are calibrated, the calibrated counts take their place.
#pragma once

#include <stdint.h>

#define CURRENT_LOOP_DAC_MAX_COUNTS 4095u
#define CURRENT_LOOP_UNCAL_4MA_COUNTS 655u
#define CURRENT_LOOP_UNCAL_SPAN_COUNTS 2621.0
#define CURRENT_LOOP_SPAN_DEGREES 70.0
// Is_4_20_Calibrated value once both end points are calibrated.
#define CURRENT_LOOP_BOTH_POINTS_CALIBRATED 3u

// Converter counts for the chamber temperature `temperature`. Calibrated
// (`isCalibrated` == 3): counts4 + (counts20 - counts4) x T / 70, held within the calibrated
// counts. Otherwise 655 + T x 2621 / 70, never below 655. Either way within the converter's
// range, and a temperature that is not a number gives the 4 mA counts.
uint16_t currentLoopCountsForTemperature(float temperature, uint32_t isCalibrated, uint32_t counts4,
                                         uint32_t counts20);

// Counts for a value being edited during a loop calibration (its low 16 bits), within the
// converter's range.
uint16_t currentLoopCountsForEditValue(uint32_t editValue);
