// Calibration of the sub-clock crystal and the clock-accuracy test, both against a
// one-pulse-per-second reference fed into the door sensor's serial line. The line's receive
// callback hands each line error to RtcReferencePulse while one of them runs.
#pragma once

#include <stdbool.h>
#include <stdint.h>

// Sub-clock cycles in 60 reference seconds of an exact crystal.
#define RTC_CALIBRATION_NOMINAL_CYCLES 1966080u
#define RTC_CALIBRATION_SECONDS 60u
// A reference second is accepted when it lasts this long by the millisecond counter.
#define RTC_CALIBRATION_PULSE_MIN_MS 900u
#define RTC_CALIBRATION_PULSE_MAX_MS 1100u

// A count further than this from the nominal one (about 1000 parts per million, far beyond any
// crystal's tolerance) is not a crystal's error but a wrong reference or count: it is refused.
#define RTC_CALIBRATION_PLAUSIBLE_CYCLES 1966u

// gClockCalibrationResult.
#define RTC_CALIBRATION_NONE 0u
#define RTC_CALIBRATION_SAVED 1u        // trim stored (at most the trim's 63) and a save requested
#define RTC_CALIBRATION_OUT_OF_RANGE 2u // the count is implausible: nothing stored

#define RTC_ACCURACY_NEXT_PULSE_MS 1500u
#define RTC_ACCURACY_CATCH_UP_LIMIT 86400u
#define RTC_ACCURACY_TEXT_LIMIT 109u
#define RTC_ACCURACY_TEXT_BYTES 128u

// Calibration (started by the calibration screen: counters cleared, then gIsCalibratingClock = 1).
extern volatile uint32_t gIsCalibratingClock;
extern volatile uint32_t gCalibrationSeconds; // reference pulses counted
extern volatile uint32_t gTotalRtcCycles;     // sub-clock cycles counted over 60 reference seconds
extern volatile uint32_t m_frame_error_count; // line errors taken as calibration pulses
extern uint32_t mAgtErr;                      // last failed status of the low-power timers
extern volatile uint32_t gClockCalibrationResult;
// Pulses that did not come a reference second after the previous one: counting started again.
extern volatile uint32_t gClockCalibrationRestarts;

// Accuracy test (started by the service screen: gIsClkDisplayAccuracyTestMain = 1).
extern volatile uint32_t gIsClkDisplayAccuracyTestMain;
extern volatile uint32_t gClkRtcSecondsStart;
extern volatile int32_t gClkRtcSeconds;
extern volatile uint32_t gClkRefSeconds;
// Clock seconds minus reference seconds.
extern volatile int32_t gClkRefSecondsMinusgClkRtcSeconds;
extern volatile int32_t gClkLastDiffVal;
extern volatile uint32_t gClkLastDiffRefSec;
extern volatile int32_t gClkLastDiffRtcSec;
extern char gClkCommentOne[RTC_ACCURACY_TEXT_BYTES];
extern char gClkCommentTwo[RTC_ACCURACY_TEXT_BYTES];
extern char gClkCommentThree[RTC_ACCURACY_TEXT_BYTES];

// One line error of the door line while calibration or the accuracy test runs; returns false
// (and does nothing) when neither runs, so that the line's receiver treats it as a line error.
bool RtcReferencePulse(void);
// One calibration pulse.
void RtcCalibrationPulse(void);
// One reference-second pulse of the accuracy test.
void RtcAccuracyTestPulse(void);

// Applies the calibration rule to the cycles counted over 60 reference seconds: stores the trim
// in gRamConfig, capped at the trim's range, and requests a save; a count that is implausible
// stores nothing (gClockCalibrationResult tells which).
void RtcCalibrationEvaluate(uint32_t cycles);

// Opens the two low-power timers: timer 0 counting the sub-clock, timer 1 its underflows.
void initAgtTimerForCountingRtcCrystal(void);
void startCountingRtcCycles(void);
// Stops both timers and returns (and stores in gTotalRtcCycles) the sub-clock cycles counted.
uint32_t stopCountingRtcCyclesAndGetTotal(void);
