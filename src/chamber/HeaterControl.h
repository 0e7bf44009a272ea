// The heater's PID step, run once a second by the control thread: proportional, integral and
// derivative terms in milliseconds of heater on-time for the next second. The integral is limited
// by a set-point-dependent limit and held while the door is open and for MainTemp_LoopSeconds
// after it closed. While the door is open the on-time is at most a multiple of the held integral, so
// that the heat given against the open door does not carry the chamber over the set point after it
// closes. The heater stays off while the configuration is not operational, control is
// disabled or the chamber temperature is not valid.
#pragma once

#include <stdint.h>

#include "tx_api.h"

// Steps of temperature history behind the derivative.
#define MAIN_TEMP_HISTORY_STEPS 5u
// Longest on-time of a second: the heater is never on for the whole second.
#define HEATER_MAX_ON_TICKS 999
// While the door is open the on-time is at most this multiple of the (held) integral.
#define HEATER_DOOR_OPEN_INTEGRAL_MULTIPLE 3.0f
// The integral starts this far below its limit after a set-point or gain change.
#define MAIN_TEMP_ITERM_PRESET_BELOW_LIMIT 90.0f
// Control-timer interrupts per control second.
#define CONTROL_TIMER_TICKS_PER_SECOND 100u

// Status bits of a control step (tuning samples).
#define PID_STATUS_DOOR_OPEN 0x1u
#define PID_STATUS_I_ACCUM_FREEZE 0x2u

// Why the last step left the heater off (0: the PID step ran).
#define HEATER_INHIBIT_NONE 0u
#define HEATER_INHIBIT_CONFIGURATION 1u // not operational, or control disabled
#define HEATER_INHIBIT_MEASUREMENT 2u   // the chamber temperature is not valid

// "ProcessPidSemaphore": put once a second by the control timer.
extern TX_SEMAPHORE g_process_pid_semaphore;

// Controller state.
extern float main_PidErrValue; // set point minus temperature of the last step
extern float main_pTerm;
extern float main_iTerm; // the integral accumulator, kept between steps
extern float main_dTerm;
extern float main_Ilim;                                 // integral limit, whole milliseconds
extern float mMainTempHistory[MAIN_TEMP_HISTORY_STEPS]; // oldest first
extern float mCurrentSlope;                             // fall of the temperature over the last five steps
extern int32_t calculatedTicks;                         // unclamped sum of the terms
extern uint32_t mPidFreezeDoorOpenSeconds;              // steps since the door was last seen open
extern volatile uint8_t gControlTicks;                  // 10 ms ticks of the control timer
extern uint32_t mHeaterInhibit;                         // HEATER_INHIBIT_ reason of the last step
extern uint32_t mLastPidStatusFlags;                    // PID_STATUS_ bits of the last step
extern uint32_t mMainTempHistoryStale;                  // 1 after a step without a valid measurement
extern uint32_t mControlTimerErr;                       // status of the control timer's open and start

// Published terms, truncated toward zero, and on-times.
extern volatile int32_t gTlqKpTicks;
extern volatile int32_t gTlqKiTicks;
extern volatile int32_t gTlqKdTicks;
extern volatile int32_t gTlqTotalTicks;
extern volatile int32_t gMainHeaterOnTicks; // on-time of the current second, for the screens

// Recomputes the integral limit from the set point and the configured limits, and presets the
// integral below it. Called at thread start and from the operator interface after a change of the
// set point or the gains; a step running at that moment does not overwrite the preset.
void calculateTemperatureControlPoints(void);
// The integral limit for set point `set_point` with the configured limits.
float mainTempIntegralLimit(float set_point);
// One control second: the PID step and the heater on-time.
void heaterControlStep(void);
