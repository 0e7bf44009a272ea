// The calibration flows: the chamber temperature offset (stepwise from the temperature control
// menu, or typed through service 514), the 4-20 mA output's end points (services 505, 506), the
// door switch thresholds in three screens (services 501, 503) and the clock: its report (475),
// adjustment step (476) with its direction, and the starts of the reference-clock calibration
// (477) and of the accuracy display (478). They collect values into the live configuration and
// ask for a save, or set the request words of the sensor and door threads. GUI system thread only.
#pragma once

#include <stdint.h>

#include "ui/service/ServiceRules.h"

// ----- temperature offset -----
// Stepwise: the temperature control menu's "Calibrate" (edits a working copy; save checks it).
void appMenuTempCtrl_Calibrate(void);
void appMenuTempCtrl_Calibrate_onSlctBtnIncFunc(void);
void appMenuTempCtrl_Calibrate_onSlctBtnDecFunc(void);
void appMenuTempCtrl_Calibrate_onTaskBtn9Func(void);
// Typed: service 514's confirmation opens the entry; its save button checks and stores it.
void appTwoBtnEnterNewOffset(void);
void appDataEntry_ManualAdjustTemperature(void);

// ----- 4-20 mA end points -----
// The save buttons of the two data-entry screens.
void appDataEntryCounts4maSave(void);
void appDataEntryCounts20maSave(void);

// ----- door switch -----
// The door being calibrated (1 or 2, set by the service code) and the counts taken.
extern uint32_t mCurrentDoorBeingCalibrated;
extern uint32_t mProposedDoorClosedCounts;
extern uint32_t mProposedDoorAjarCounts;
extern uint32_t mDoorMeasuredRange;
void appTwoBtnStartDoorCalibration(void);
void appOnOkButtonCalDoorClosed(void);
void appOnOkButtonCalDoorAjar(void);

// ----- clock -----
// The three lines of the clock report (filled by appReportClockCalibration).
extern char strGenericLine1[CLOCK_REPORT_LINE_CHARS];
extern char strGenericLine2[CLOCK_REPORT_LINE_CHARS];
extern char strGenericLine3[CLOCK_REPORT_LINE_CHARS];
void appReportClockCalibration(void);
void appOnSelectFromListEepromFunctionTimeCalibration(void);
void addRtcRadjPmadj(void);
void subtractRtcRadjPmadj(void);
void appStartClockCalibration(void);
void appStartDisplayAccuracyTestMain(void);
