// The chamber-temperature measurement of the sensor thread: one step per tick of the LM73 or the
// converter state machine, publication of the chamber temperature with its validity, and the
// 4-20 mA output once per control second.
#pragma once

#include <stdint.h>

#include "chamber/MainTempHealth.h"
#include "chamber/TempSensorTypes.h"
#include "ssp_err.h"

typedef enum E_Lm73State {
    LM73_STATE_INIT = 0,
    LM73_STATE_READ = 1,
    LM73_STATE_WAIT_NEXT_READ = 2,
} E_Lm73State;

// Ticks between LM73 readings: a reading every 11 ticks.
#define LM73_WAIT_TICKS 10u
#define LM73_ERROR_NONE 0u
#define LM73_ERROR_INIT 1u
#define LM73_ERROR_READ 2u
// LM73 range, in counts of 1/128 degree.
#define LM73_MIN_RAW (-40 * 128)
#define LM73_MAX_RAW (150 * 128)

typedef enum E_RtdStates {
    RTD_RESET_CONVERTER = 0,
    RTD_WAIT_FOR_RESET = 1,
    RTD_START_CONVERSION = 2,
    RTD_WAIT_FOR_CONVERSION_COMPLETE = 3,
    RTD_WAIT_FOR_START_NEXT_CONVERSION = 4,
    RTD_TEST_DOOR_A2D = 5,
} E_RtdStates;

#define RTD_RESET_WAIT_TICKS 5u
#define RTD_CONVERSION_TIMEOUT_TICKS 25u
#define RTD_NEXT_CONVERSION_TICKS 8u

typedef struct S_RtdMeasureVariables {
    uint8_t State; // E_RtdStates
    S_TempSensor Converter;
    uint32_t A2dErrorCount; // bus errors of the converter path
    uint32_t IsNewA2dError;
    uint32_t IsTransferComplete;
    ssp_err_t CurrentSpiError; // last bus status
    uint32_t LoopCount;
} S_RtdMeasureVariables;

extern S_RtdMeasureVariables Rtd;
extern volatile uint8_t mLm73State;
extern volatile uint32_t mLm73LoopCount;
extern volatile uint32_t mLm73Error;
extern volatile uint32_t mPowerOnLm73Okay;
extern volatile uint32_t mPowerOnRtdOkay;
extern S_RtdPlainAvgStruct TempPlainAvg;
extern S_MainTempHealth mMainTempHealth;
// 1 from a conversion start until a bus error: only such a conversion's result is used.
extern volatile uint32_t mRtdConversionStartedCleanly;
// Validity of the measurement the 4-20 mA output last showed (CURRENT_LOOP_OUTPUT_NOT_WRITTEN
// before the first write): a change writes the output at once.
#define CURRENT_LOOP_OUTPUT_NOT_WRITTEN 2u
extern uint32_t mCurrentLoopOutputValid;

// Thread start: waits 10 ticks, then chooses the front end (the LM73 on hardware version 1 when
// it answers, else the converter path) and prepares its pins or bus.
void tempMeasurementStart(void);
// One tick of the thread: liveness, the stop acknowledgement, one front-end step, publication,
// and the 4-20 mA output when a control pass asked for it or the validity changed.
void tempMeasurementTick(void);
void serviceReadLm73(void);
void serviceReadRtd(void);
// The 4-20 mA output: the edited counts during a loop calibration, else the chamber temperature
// while it is valid and the fault current while it is not.
void outputTempOnCurrentLoop(void);
