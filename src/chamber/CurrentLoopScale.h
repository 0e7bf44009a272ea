// Scaling of the chamber temperature onto the 4-20 mA output converter (12 bits: 4095 counts is
// 25 mA). Uncalibrated, 0 degrees gives 655 counts (4 mA) and 70 degrees 3276 (20 mA); once both
// points are calibrated, the calibrated counts take their place.
//
// The output follows the NAMUR NE 43 convention: a valid reading stays within the 4 and 20 mA
// points (0 to 70 degrees, on both scales), and an invalid measurement drives a fault current of
// 3.5 mA, below the 3.6 mA that a receiver takes as a failure.
#pragma once

#include <stdint.h>

#define CURRENT_LOOP_DAC_MAX_COUNTS 4095u
#define CURRENT_LOOP_UNCAL_4MA_COUNTS 655u
#define CURRENT_LOOP_UNCAL_20MA_COUNTS 3276u
#define CURRENT_LOOP_UNCAL_SPAN_COUNTS 2621.0
#define CURRENT_LOOP_SPAN_DEGREES 70.0
// Fault current below the 4 mA point, in mA, and its counts on the uncalibrated scale
// (655 - 0.5 / 16 x 2621, 3.498 mA).
#define CURRENT_LOOP_FAULT_BELOW_4MA 0.5
#define CURRENT_LOOP_UNCAL_FAULT_COUNTS 573u
// Is_4_20_Calibrated value once both end points are calibrated.
#define CURRENT_LOOP_BOTH_POINTS_CALIBRATED 3u

// Converter counts for the valid chamber temperature `temperature`. Calibrated
// (`isCalibrated` == 3): counts4 + (counts20 - counts4) x T / 70; otherwise 655 + T x 2621 / 70.
// Either way held within the 4 and 20 mA points and the converter's range; a temperature that is
// not a number gives the 4 mA point.
uint16_t currentLoopCountsForTemperature(float temperature, uint32_t isCalibrated, uint32_t counts4,
                                         uint32_t counts20);

// Counts of the fault current (3.5 mA) on the scale in use: half a milliampere of the scale below
// its 4 mA point. A calibration whose 20 mA point is not above its 4 mA point gives the
// uncalibrated fault counts.
uint16_t currentLoopFaultCounts(uint32_t isCalibrated, uint32_t counts4, uint32_t counts20);

// Counts for a value being edited during a loop calibration (its low 16 bits), within the
// converter's range.
uint16_t currentLoopCountsForEditValue(uint32_t editValue);
