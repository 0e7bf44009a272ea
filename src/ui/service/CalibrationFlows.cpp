/*
 * Collects calibration values from the service screens into the live configuration `gRamConfig`
 * and sets `gIsSaveConfigToEeprom` so the values get saved. The stepwise temperature offset edits
 * a working copy in `gRamConfigCache` and writes it back only after a validity check. The typed
 * offset goes through a float data-entry screen. The door calibration is a chain of three screens:
 * each forward button reads the counts of the door chosen by `mCurrentDoorBeingCalibrated`, and
 * the last one checks the pair before storing. The clock handlers set the adjustment fields, or
 * the flags that start the clock calibration or the accuracy display.
 */
#include "ui/service/CalibrationFlows.h"

#include <stdio.h>

#include "chamber/ChamberTemperature.h"
#include "chamber/CurrentLoopCalibration.h"
#include "clock/RtcCalibration.h"
#include "core/AppVariables.h"
#include "core/AppVeeprom.h"
#include "door/DoorSensing.h"
#include "ui/frame/HMI_MainEventHandler.h"
#include "ui/screens/entry/DataEntryScreens.h"
#include "ui/screens/entry/SelectFromListScreen.h"
#include "ui/screens/menus/MenuTree.h"
#include "ui/screens/messages/MsgNavScreen.h"
#include "ui/screens/messages/SelectWarningMsgScreen.h"
#include "ui/screens/settings/UnitIdentity.h"
#include "ui/tables/TLQ_Gui_resources.h"
#include "ui/tables/TLQ_Gui_specifications.h"
#include "ui/service/ServiceScreenSupport.h"

// Only the value 2 selects door 2; any other value reads and stores door 1.
uint32_t mCurrentDoorBeingCalibrated;
// Taken on the closed step and read on the ajar step, so the two screens must run in that order.
uint32_t mProposedDoorClosedCounts;
uint32_t mProposedDoorAjarCounts;
// Its address goes to `areCalValuesInLimits` with each checked pair.
uint32_t mDoorMeasuredRange;
// Filled by `appReportClockCalibration`, which always leaves the second line empty.
char strGenericLine1[CLOCK_REPORT_LINE_CHARS];
char strGenericLine2[CLOCK_REPORT_LINE_CHARS];
char strGenericLine3[CLOCK_REPORT_LINE_CHARS];

namespace {

// ----- stepwise offset -----

// The chamber temperature as it reads with the working offset, on the screen only: the published
// temperature stays the sensor thread's.
void showOffsetPreview() {
    // The same buffer is handed to the select-warning screen as its value text, so rewriting it
    // here updates that screen.
    char* text = S_SelectMsg.Cache.charTempDisplay;
    const S_ChamberTemperature reading = ChamberTemperatureGet();
    // A reading that is not valid shows dashes rather than a stale number. For example, raw 4.2
    // with offset -0.5 prints "3.7".
    if (reading.IsValid == 1u) {
        snprintf(text, SELECT_WARNING_VALUE_CHARS, "%3.1f",
                 static_cast<double>(reading.RawCelsius + gRamConfigCache.MainTemp_Offset));
    } else {
        snprintf(text, SELECT_WARNING_VALUE_CHARS, "--.-");
    }
    // Sets the prompt in place, so each step button refreshes the value without reopening the
    // screen.
    gx_prompt_text_set(&SelectWarningMsgScreen.SelectWarningMsgScreen_Value, text);
}

void stepOffset(bool up) {
    // Only the working copy moves; `gRamConfig` keeps the stored offset until the save button
    // accepts it.
    gRamConfigCache.MainTemp_Offset = temperatureOffsetStep(gRamConfigCache.MainTemp_Offset, up);
    showOffsetPreview();
}

// String 276 with a cancel button to `back`.
void offsetRefused(GX_WIDGET* return_screen, T_ScreenFunc back) {
    // The cancel button on the left goes to `back`; the right button does nothing and has no
    // picture.
    newMsgNavScreen(OPERATOR_ACCESS, GX_STRING_ID_T_CALIBRATE_TEMP, return_screen, back,
                    GX_PIXELMAP_ID_T_BT_CANCEL, doNothingFunction, 0, GX_STRING_ID_T_ERR_OOR_NOREC, "");
}

// ----- door calibration -----

uint32_t doorCounts() {
    uint32_t door_1 = 0;
    uint32_t door_2 = 0;
    DoorSensorReadingsGet(&door_1, &door_2);
    // Both sensors are read and one is picked.
    return mCurrentDoorBeingCalibrated == 2u ? door_2 : door_1;
}

// A step of the door calibration: message `text_id` (or `text`), left button inert, right button
// `right` with `right_pixelmap`.
void doorStep(GX_RESOURCE_ID text_id, const char* text, T_ScreenFunc right, GX_RESOURCE_ID right_pixelmap) {
    // Every step returns to the service settings screen.
    newMsgNavScreen(OPERATOR_ACCESS, GX_STRING_ID_T_CALIBRATE_DOOR, serviceSettingsReturn(),
                    doNothingFunction, 0, right, right_pixelmap, text_id, text);
}

// Clears the enable bit, the period bit, the direction and the step, so selecting step 0 leaves no
// adjustment at all.
void clearClockAdjustment() {
    gRamConfig.R_RTC__RCR2_b_AADJE = 0;
    gRamConfig.R_RTC__RCR2_b_AADJP = 0;
    gRamConfig.R_RTC__RADJ_b_PMADJ = CLOCK_ADJUST_NONE;
    gRamConfig.R_RTC__RADJ_b_ADJ = 0;
}

void setClockDirection(uint32_t direction) {
    // The direction is set before the save request, as in the step handler.
    gRamConfig.R_RTC__RADJ_b_PMADJ = direction;
    gIsSaveConfigToEeprom = 1;
    appMenuSettings();
}

void saveLoopPoint(uint32_t point) {
    // Writes the typed value through the pointer the entry screen was given, but only when one was
    // given. The calibrated mark is added in either case.
    if (S_DataEntry.p2IntSaveValue != nullptr) {
        *S_DataEntry.p2IntSaveValue = S_DataEntry.intCurrentEditValue;
    }
    gRamConfig.Is_4_20_Calibrated = loopCalibratedMarks(gRamConfig.Is_4_20_Calibrated, point);
    gIsSaveConfigToEeprom = 1;
    // Goes back to the entry's return screen with the idle timeout.
    newScreenWithTimeout(S_DataEntry.p2gxWidReturnScreen, IDLE_TIME_OUT_TICKS, 0);
}

} // namespace

// ----- temperature offset -----

void appMenuTempCtrl_Calibrate(void) {
    CurrentLoopCalibrationEnd();
    // Copies the whole configuration, so the step buttons edit only the copy; cancelling simply
    // leaves `gRamConfig` unchanged.
    gRamConfigCache = gRamConfig;
    // Fills the value text before the screen opens, so the first frame already shows a reading.
    showOffsetPreview();
    // The left button cancels to the temperature control menu, the forward arrow saves, and the
    // select buttons step the offset down and up.
    newSelectWarningMsgScreen(
        OPERATOR_ACCESS, GX_STRING_ID_T_CALIBRATE_TEMP, gx_widget_of(&MenuTempCtrlScreen), appMenuTempCtrl,
        GX_PIXELMAP_ID_T_BT_CANCEL, appMenuTempCtrl_Calibrate_onTaskBtn9Func, GX_PIXELMAP_ID_T_BT_ARRFWD,
        appMenuTempCtrl_Calibrate_onSlctBtnDecFunc, 0, appMenuTempCtrl_Calibrate_onSlctBtnIncFunc, 0,
        GX_STRING_ID_S_CAL_IMPORTANT, "", GX_STRING_ID_T_REF_R_VALUE, S_SelectMsg.Cache.charTempDisplay,
        GX_STRING_ID_U_DEGC);
}

void appMenuTempCtrl_Calibrate_onSlctBtnIncFunc(void) {
    stepOffset(true);
}

void appMenuTempCtrl_Calibrate_onSlctBtnDecFunc(void) {
    stepOffset(false);
}

void appMenuTempCtrl_Calibrate_onTaskBtn9Func(void) {
    const float offset = gRamConfigCache.MainTemp_Offset;
    // An invalid offset shows the refusal and keeps the stored offset.
    if (!AppConfigIsMainTempOffsetValid(offset)) {
        offsetRefused(gx_widget_of(&MenuTempCtrlScreen), appMenuTempCtrl);
        return;
    }
    gRamConfig.MainTemp_Offset = offset;
    gIsSaveConfigToEeprom = 1;
    appMenuTempCtrl();
}

void appTwoBtnEnterNewOffset(void) {
    S_DataEntry.Cache.isSetpoint = false;
    const float stored = gRamConfig.MainTemp_Offset;
    // An out-of-range stored offset starts the entry at 0.0 instead of being shown.
    const float start = AppConfigIsMainTempOffsetValid(stored) ? stored : 0.0f;
    newDataEntryScreen_Float(OPERATOR_ACCESS, GX_STRING_ID_T_CALIBRATE_TEMP, serviceSettingsReturn(),
                             appOnDataEntryScreenScreenDefaultFunction, start, MAIN_TEMP_OFFSET_MIN_C,
                             MAIN_TEMP_OFFSET_MAX_C, start, GX_PIXELMAP_ID_T_BT_CANCEL,
                             appDataEntry_ManualAdjustTemperature, GX_PIXELMAP_ID_T_BT_CHECKMARK,
                             GX_STRING_ID_T_TMPRTR_OFFST, "", GX_STRING_ID_T_ENT_NW_TEMP_OFFST, "", 0, "",
                             GX_STRING_ID_U_DEGC, "", &gRamConfig.MainTemp_Offset);
}

void appDataEntry_ManualAdjustTemperature(void) {
    removeMinusZero();
    // Read after `removeMinusZero` has run on the edit value.
    const float offset = S_DataEntry.floatCurrentEditValue;
    if (!AppConfigIsMainTempOffsetValid(offset)) {
        offsetRefused(S_DataEntry.p2gxWidReturnScreen, appOnMsgNavScreenDefaultFunction);
        return;
    }
    // The old offset is formatted before the store below overwrites it.
    snprintf(S_DataEntry.pad1, sizeof(S_DataEntry.pad1), "Old Offset %4.1f",
             static_cast<double>(gRamConfig.MainTemp_Offset));
    snprintf(S_DataEntry.pad2, sizeof(S_DataEntry.pad2), "New Offset %4.1f", static_cast<double>(offset));
    gRamConfig.MainTemp_Offset = offset;
    gIsSaveConfigToEeprom = 1;
    S_MsgNavScreenCache& cache = S_MsgNav.Cache;
    cache.gxStr1 = serviceStringOf(GX_STRING_ID_T_TEMP_OFFS_CHNGD);
    // Message, blank line, old offset, blank line, new offset; `\r` breaks the lines.
    snprintf(cache.char512, sizeof(cache.char512), "%s\r\r%s\r\r%s", cache.gxStr1, S_DataEntry.pad1,
             S_DataEntry.pad2);
    // The back arrow and the check mark both call the default handler.
    newMsgNavScreen(OPERATOR_ACCESS, GX_STRING_ID_T_CALIBRATE, S_DataEntry.p2gxWidReturnScreen,
                    appOnMsgNavScreenDefaultFunction, GX_PIXELMAP_ID_T_BT_ARRREV,
                    appOnMsgNavScreenDefaultFunction, GX_PIXELMAP_ID_T_BT_CHECKMARK, 0, cache.char512);
}

// ----- 4-20 mA end points -----

void appDataEntryCounts4maSave(void) {
    saveLoopPoint(LOOP_CALIBRATED_4MA);
}

void appDataEntryCounts20maSave(void) {
    saveLoopPoint(LOOP_CALIBRATED_20MA);
}

// ----- door switch -----

void appTwoBtnStartDoorCalibration(void) {
    // The forward button captures the closed counts, so the door must be closed before it is
    // pressed.
    doorStep(GX_STRING_ID_S_CLOSE_DOOR, "", appOnOkButtonCalDoorClosed, GX_PIXELMAP_ID_T_BT_ARRFWD);
}

void appOnOkButtonCalDoorClosed(void) {
    mProposedDoorClosedCounts = doorCounts();
    // Next, the door is held ajar for the second reading.
    doorStep(GX_STRING_ID_T_DOOR1_5_INCHES, "", appOnOkButtonCalDoorAjar, GX_PIXELMAP_ID_T_BT_ARRFWD);
}

void appOnOkButtonCalDoorAjar(void) {
    mProposedDoorAjarCounts = doorCounts();
    const uint32_t closed = mProposedDoorClosedCounts;
    const uint32_t open = mProposedDoorAjarCounts;
    const bool door_2 = mCurrentDoorBeingCalibrated == 2u;
    S_MsgNavScreenCache& cache = S_MsgNav.Cache;
    cache.gxStr1 = serviceStringOf(door_2 ? GX_STRING_ID_T_CAL_VAL_DOOR_2 : GX_STRING_ID_T_CAL_VAL_DOOR_1);
    // Only a pair within limits is stored, and the ajar field gets the computed threshold, not the
    // raw ajar count.
    if (areCalValuesInLimits(closed, open, &mDoorMeasuredRange)) {
        const uint32_t threshold = doorCalibrationThreshold(closed, open);
        if (door_2) {
            gRamConfig.Door_2_ClosedCounts = closed;
            gRamConfig.Door_2_AjarCounts = threshold;
        } else {
            gRamConfig.Door_1_ClosedCounts = closed;
            gRamConfig.Door_1_AjarCounts = threshold;
        }
        gIsSaveConfigToEeprom = 1;
        cache.gxStr2 = serviceStringOf(GX_STRING_ID_U_SAVED);
        // Door 2 uses a compact single line; door 1 puts each value on its own line.
        snprintf(cache.char512, sizeof(cache.char512),
                 door_2 ? "%s\r\r%s\r\rC = %lu, O = %lu, Tr = %lu"
                        : "%s\r%s\r\rClosed = %lu,\rOpened = %lu,\rMid-Point = %lu",
                 cache.gxStr1, cache.gxStr2, static_cast<unsigned long>(closed),
                 static_cast<unsigned long>(open), static_cast<unsigned long>(threshold));
    } else {
        // For an out-of-range pair nothing is stored and no save is requested; the counts are
        // still shown.
        cache.gxStr2 = serviceStringOf(GX_STRING_ID_U_RANGE_ERR);
        snprintf(cache.char512, sizeof(cache.char512),
                 door_2 ? "%s\r\r%s\r\rClosed = %lu, Open = %lu" : "%s\r\r%s\r\rClosed = %lu,\rOpen = %lu",
                 cache.gxStr1, cache.gxStr2, static_cast<unsigned long>(closed),
                 static_cast<unsigned long>(open));
    }
    // The message's only live button returns to the settings menu.
    doorStep(0, cache.char512, appMenuSettings, GX_PIXELMAP_ID_T_BT_CANCEL);
}

// ----- clock -----

void appReportClockCalibration(void) {
    snprintf(strGenericLine1, sizeof(strGenericLine1), "RTC Calibration Settings");
    strGenericLine2[0] = '\0';
    clockCalibrationReportLine(gRamConfig.R_RTC__RADJ_b_PMADJ, gRamConfig.R_RTC__RADJ_b_ADJ, strGenericLine3,
                               sizeof(strGenericLine3));
}

void appOnSelectFromListEepromFunctionTimeCalibration(void) {
    // The clock's fields first, the save request last: a save served in between takes them all.
    const uint32_t step = S_SelectFromList.startIndex;
    if (step == 0u) {
        clearClockAdjustment();
        gIsSaveConfigToEeprom = 1;
        appMenuSettings();
        return;
    }
    // The direction is left as it was until the next screen's minus or plus stores one. After a
    // previous clear, that means no adjustment.
    gRamConfig.R_RTC__RADJ_b_ADJ = step;
    gRamConfig.R_RTC__RCR2_b_AADJE = 1;
    gRamConfig.R_RTC__RCR2_b_AADJP = 1;
    gIsSaveConfigToEeprom = 1;
    newMsgNavScreen(OPERATOR_ACCESS, GX_STRING_ID_T_CALIBRATE_CLOCK, serviceSettingsReturn(),
                    subtractRtcRadjPmadj, GX_PIXELMAP_ID_T_BT_MINUS, addRtcRadjPmadj,
                    GX_PIXELMAP_ID_T_BT_PLUS, GX_STRING_ID_S_TM_OFFSET_CHICE, "");
}

void addRtcRadjPmadj(void) {
    setClockDirection(CLOCK_ADJUST_ADD);
}

void subtractRtcRadjPmadj(void) {
    setClockDirection(CLOCK_ADJUST_SUBTRACT);
}

void appStartClockCalibration(void) {
    // Zeroes the start, the cycle and the seconds counters before raising `gIsCalibratingClock`,
    // and turns the accuracy display off, so the calibration starts from zero.
    gIsClkDisplayAccuracyTestMain = 0;
    gClkRtcSecondsStart = 0;
    gTotalRtcCycles = 0;
    gCalibrationSeconds = 0;
    gIsCalibratingClock = 1;
    appMenuSettings();
}

void appStartDisplayAccuracyTestMain(void) {
    // The reverse: calibration off, accuracy display on, and only the start seconds reset.
    gIsCalibratingClock = 0;
    gIsClkDisplayAccuracyTestMain = 1;
    gClkRtcSecondsStart = 0;
    appMenuSettings();
}
