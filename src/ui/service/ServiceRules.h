// What the service screens decide, as plain functions: whether an entry may be stored in the
// configuration, the stored value of a decimal entry, the door calibration's range check and
// threshold, the 4-20 mA calibration marks, the temperature offset's steps and the clock report.
// The screens (ui/service/) read the entries and the live values and pass them in; nothing here
// touches the GUI layer.
#pragma once

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "core/KorvConfig.h"

// ----- configuration entries -----
// True when `candidate` (the live record `current` with one entry applied) brings no validation
// finding that `current` does not have: an entry the configuration's validation would reject (it
// would switch the heating off) is refused before it is stored, while an entry on a record that
// is already rejected for another reason can still be made. `candidate` may be repaired in place
// by the validation and is only to be looked at. One caller at a time (GUI system thread).
bool serviceEntryKeepsConfigurationValid(const S_Config* current, S_Config* candidate);

// The value a decimal ten-key entry stores: the entry plus SERVICE_FLOAT_SAVE_EPSILON (so that a
// value typed with four decimals is not stored just below them), but never beyond the entry's
// maximum.
#define SERVICE_FLOAT_SAVE_EPSILON 0.00005f
float serviceFloatSaveValue(float entry, float maximum);

// ----- door calibration -----
// Door counts closer than this are no calibration (the door was not moved, or the sensor is dead).
#define DOOR_CALIBRATION_MIN_RANGE 30u
// The range of the two counts (their absolute difference) in `range`; true when it is at least
// DOOR_CALIBRATION_MIN_RANGE.
bool areCalValuesInLimits(uint32_t closed, uint32_t open, uint32_t* range);
// The switching threshold halfway from the closed towards the open counts (half the range, rounded
// down).
uint32_t doorCalibrationThreshold(uint32_t closed, uint32_t open);

// ----- 4-20 mA output -----
#define LOOP_CALIBRATED_4MA 1u
#define LOOP_CALIBRATED_20MA 2u
// The calibration marks after one end point (LOOP_CALIBRATED_4MA or _20MA) was saved: that point's
// bit and the other point's bit as it was; any other bit is cleared.
uint32_t loopCalibratedMarks(uint32_t marks, uint32_t point);

// ----- temperature offset -----
#define TEMPERATURE_OFFSET_STEP 0.1f
// One step of the stepwise offset, up or down, within the offset's limits (-10.0 to 10.0).
float temperatureOffsetStep(float offset, bool up);

// ----- clock adjustment -----
#define CLOCK_REPORT_LINE_CHARS 64u
#define CLOCK_ADJUST_NONE 0u
#define CLOCK_ADJUST_ADD 1u
#define CLOCK_ADJUST_SUBTRACT 2u
// The third line of the clock report: "Disabled", "Add <step label>.", "Subtract <step label>." or
// "Unknown Status", for the stored direction and step (also for a step beyond the label table).
void clockCalibrationReportLine(uint32_t direction, uint32_t step, char* text, size_t size);
