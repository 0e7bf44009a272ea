// The 4-20 mA loop calibration request, as the calibration screens and the sensor thread share it.
//
// A calibration screen writes the counts being edited to gCurrentEditValueInteger and then calls
// CurrentLoopCalibrationBegin with CURRENT_LOOP_CAL_4MA_REQUEST or CURRENT_LOOP_CAL_20MA_REQUEST,
// which sets gCalibratingCurrentLoopKey; while the request stands, the output follows the edited
// counts so that the technician can trim the output against a meter.
//
// The request ends
// - when the screen is left, by any way out (task buttons, idle time-out to the home screen, a
//   jump elsewhere): the screen calls CurrentLoopCalibrationEnd;
// - at the latest CURRENT_LOOP_CAL_LIMIT_SECONDS after the sensor thread first saw it, should a
//   way out miss the call: the sensor thread clears the word itself. The limit is longer than the
//   idle time-out of the data-entry screen (240 s), so it never cuts a live screen short; every
//   Begin starts a new limit, also when it writes the request that stood already.
// Either way the output returns to the measured temperature at the next output pass.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#define CURRENT_LOOP_CAL_LIMIT_SECONDS 300u

// Calls of CurrentLoopCalibrationBegin so far.
extern volatile uint32_t gCurrentLoopCalBegins;
// Sensor thread: the request and the count of Begin calls seen last, and the tick it saw them.
extern uint32_t mCurrentLoopCalSeenKey;
extern uint32_t mCurrentLoopCalSeenBegins;
extern uint32_t mCurrentLoopCalSeenTick;
// Requests the sensor thread ended at the time limit.
extern volatile uint32_t gCurrentLoopCalExpired;

// Calibration screens: starts (or starts again) the request `request`, one of the two request
// words; any other value ends the calibration.
void CurrentLoopCalibrationBegin(uint32_t request);
// Calibration screens: ends a calibration request (harmless when none stands).
void CurrentLoopCalibrationEnd(void);

// Sensor thread, at each output pass at tick `now`: true while a calibration request stands;
// ends one that has stood for the time limit.
bool currentLoopCalibrationInForce(uint32_t now);
