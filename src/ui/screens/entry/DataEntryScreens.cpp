/*
 * Runs the data-entry screen from the S_DataEntry record. A constructor stores its parameters
 * through prepDataEntryCommon, fixes the numeric type, brings the start value within the limits
 * and opens the screen through the access gate. On focus gain, fill copies the record into the
 * widgets. Each plus or minus click steps the value by a size taken from mAccelUpCount and
 * mAccelDownCount and formats it again. The two task buttons end a loop calibration and then reach
 * their callbacks through appTemplateEvent, while appDataEntryOnScreenSwitch ends it on every
 * other way out.
 */
#include "ui/screens/entry/DataEntryScreens.h"

#include <stdio.h>

#include "chamber/CurrentLoopCalibration.h"
#include "core/AppVariables.h"
#include "ui/screens/entry/AccessPrompt.h"
#include "ui/screens/entry/TemplateScreen.h"
#include "ui/tables/TLQ_Gui_specifications.h"

S_DataEntryScreen S_DataEntry;

namespace {

void fill() {
    // Sets both forms of each text, the string resource ID and the run-time text, for the title,
    // the two info lines and the units.
    DATAENTRYSCREEN_CONTROL_BLOCK& s = DataEntryScreen;
    // Publishes the integer value as soon as the screen takes focus; step publishes it again after
    // each change of an unsigned value.
    gCurrentEditValueInteger = static_cast<uint32_t>(S_DataEntry.intCurrentEditValue);
    gx_prompt_text_id_set(&s.DataEntryScreen_Title_GXPrompt, S_DataEntry.gxStrIdTitle);
    gx_prompt_text_id_set(&s.DataEntryScreen_Instruction_GXPrompt_1, S_DataEntry.gxStrIdInfo_1);
    gx_prompt_text_id_set(&s.DataEntryScreen_Instruction_GXPrompt_2, S_DataEntry.gxStrIdInfo_2);
    gx_prompt_text_id_set(&s.DataEntryScreen_Unit_GXPrompt, S_DataEntry.gxStrIdUnits);
    gx_prompt_text_set(&s.DataEntryScreen_Title_Prompt, appTextOrEmpty(S_DataEntry.p2Title));
    gx_prompt_text_set(&s.DataEntryScreen_Instruction_Prompt_1, appTextOrEmpty(S_DataEntry.p2Info_1));
    gx_prompt_text_set(&s.DataEntryScreen_Instruction_Prompt_2, appTextOrEmpty(S_DataEntry.p2Info_2));
    gx_prompt_text_set(&s.DataEntryScreen_Unit_Prompt, appTextOrEmpty(S_DataEntry.p2Units));
    appPixelmapButtonSet(&s.DataEntryScreen_TaskBtn0, S_DataEntry.gxPixIdTaskBtn0Bg);
    appPixelmapButtonSet(&s.DataEntryScreen_TaskBtn9, S_DataEntry.gxPixIdTaskBtn9Bg);
    populateNumericValPrompt();
}

void step(uint32_t direction) {
    S_DataEntryScreen& e = S_DataEntry;
    // Both decimal types step the same way; the plus-minus type differs only in how
    // populateNumericValPrompt shows it.
    switch (e.enumNumericType) {
    case NUM_TYPE_FLOAT_1_DP:
    case NUM_TYPE_FLOAT_PLUS_MINUS_1_DP:
        e.floatCurrentEditValue =
            adjustFloatOneDpVal(direction, e.floatCurrentEditValue, e.floatMinEditValue, e.floatMaxEditValue);
        break;
    case NUM_TYPE_UINT:
        e.intCurrentEditValue =
            adjustIntVal(direction, e.intCurrentEditValue, e.intMinEditValue, e.intMaxEditValue);
        // Only the unsigned type publishes gCurrentEditValueInteger again on each step, so the
        // loop output of a running calibration follows every press.
        gCurrentEditValueInteger = static_cast<uint32_t>(e.intCurrentEditValue);
        break;
    case NUM_TYPE_BOOL:
        // A yes/no value passes 0 and 1 as its limits in place of the stored ones.
        e.intCurrentEditValue = adjustIntVal(direction, e.intCurrentEditValue, 0, 1);
        break;
    }
    populateNumericValPrompt();
}

} // namespace

void prepDataEntryCommon(GX_RESOURCE_ID gxStrIdCrumb, GX_WIDGET* p2gxWidReturnScreen,
                         T_ScreenFunc p2TaskBtn0Func, GX_RESOURCE_ID gxPixIdTaskBtn0Bg,
                         T_ScreenFunc p2TaskBtn9Func, GX_RESOURCE_ID gxPixIdTaskBtn9Bg,
                         GX_RESOURCE_ID gxStrIdTitle, const char* p2Title, GX_RESOURCE_ID gxStrIdInfo_1,
                         const char* p2Info_1, GX_RESOURCE_ID gxStrIdInfo_2, const char* p2Info_2,
                         GX_RESOURCE_ID gxStrIdUnits, const char* p2Units) {
    // Stores only the texts, buttons and return screen; each constructor sets the access level,
    // numeric type, limits and save target after this call.
    S_DataEntry.gxStrIdCrumb = gxStrIdCrumb;
    S_DataEntry.p2gxWidReturnScreen = p2gxWidReturnScreen;
    S_DataEntry.p2TaskBtn0Func = p2TaskBtn0Func;
    S_DataEntry.gxPixIdTaskBtn0Bg = gxPixIdTaskBtn0Bg;
    S_DataEntry.p2TaskBtn9Func = p2TaskBtn9Func;
    S_DataEntry.gxPixIdTaskBtn9Bg = gxPixIdTaskBtn9Bg;
    S_DataEntry.gxStrIdTitle = gxStrIdTitle;
    S_DataEntry.p2Title = p2Title;
    S_DataEntry.gxStrIdInfo_1 = gxStrIdInfo_1;
    S_DataEntry.p2Info_1 = p2Info_1;
    S_DataEntry.gxStrIdInfo_2 = gxStrIdInfo_2;
    S_DataEntry.p2Info_2 = p2Info_2;
    S_DataEntry.gxStrIdUnits = gxStrIdUnits;
    S_DataEntry.p2Units = p2Units;
}

UINT newDataEntryScreen_Float(E_ScreenAccess enumAccess, GX_RESOURCE_ID gxStrIdCrumb,
                              GX_WIDGET* p2gxWidReturnScreen, T_ScreenFunc p2TaskBtn0Func,
                              float floatCurrentEditValue, float floatMinEditValue, float floatMaxEditValue,
                              float floatDefaultVal, GX_RESOURCE_ID gxPixIdTaskBtn0Bg,
                              T_ScreenFunc p2TaskBtn9Func, GX_RESOURCE_ID gxPixIdTaskBtn9Bg,
                              GX_RESOURCE_ID gxStrIdTitle, const char* p2Title, GX_RESOURCE_ID gxStrIdInfo_1,
                              const char* p2Info_1, GX_RESOURCE_ID gxStrIdInfo_2, const char* p2Info_2,
                              GX_RESOURCE_ID gxStrIdUnits, const char* p2Units, float* p2FloatSaveValue) {
    prepDataEntryCommon(gxStrIdCrumb, p2gxWidReturnScreen, p2TaskBtn0Func, gxPixIdTaskBtn0Bg, p2TaskBtn9Func,
                        gxPixIdTaskBtn9Bg, gxStrIdTitle, p2Title, gxStrIdInfo_1, p2Info_1, gxStrIdInfo_2,
                        p2Info_2, gxStrIdUnits, p2Units);
    S_DataEntry.enumAccess = enumAccess;
    S_DataEntry.enumNumericType = NUM_TYPE_FLOAT_1_DP;
    S_DataEntry.floatCurrentEditValue =
        rangeCheckFloatOneDpVal(floatCurrentEditValue, floatMinEditValue, floatMaxEditValue, floatDefaultVal);
    S_DataEntry.floatMinEditValue = floatMinEditValue;
    S_DataEntry.floatMaxEditValue = floatMaxEditValue;
    S_DataEntry.floatDefaultVal = floatDefaultVal;
    S_DataEntry.p2FloatSaveValue = p2FloatSaveValue;
    // Opens with the idle time-out and no reschedule. When the session lacks the level, the gate
    // shows the code prompt and holds this screen, and the record is already filled for when it
    // opens.
    return appAccessControl_ScreenWithTimeout(enumAccess, gx_widget_of(&DataEntryScreen), IDLE_TIME_OUT_TICKS,
                                              0);
}

UINT newDataEntryScreen_Int(E_ScreenAccess enumAccess, GX_RESOURCE_ID gxStrIdCrumb,
                            GX_WIDGET* p2gxWidReturnScreen, T_ScreenFunc p2TaskBtn0Func,
                            GX_RESOURCE_ID gxPixIdTaskBtn0Bg, T_ScreenFunc p2TaskBtn9Func,
                            GX_RESOURCE_ID gxPixIdTaskBtn9Bg, GX_RESOURCE_ID gxStrIdTitle,
                            const char* p2Title, GX_RESOURCE_ID gxStrIdInfo_1, const char* p2Info_1,
                            GX_RESOURCE_ID gxStrIdInfo_2, const char* p2Info_2, GX_RESOURCE_ID gxStrIdUnits,
                            const char* p2Units, int32_t intCurrentEditValue, int32_t intMinEditValue,
                            int32_t intMaxEditValue, int32_t intDefaultVal, int32_t* p2IntSaveValue) {
    prepDataEntryCommon(gxStrIdCrumb, p2gxWidReturnScreen, p2TaskBtn0Func, gxPixIdTaskBtn0Bg, p2TaskBtn9Func,
                        gxPixIdTaskBtn9Bg, gxStrIdTitle, p2Title, gxStrIdInfo_1, p2Info_1, gxStrIdInfo_2,
                        p2Info_2, gxStrIdUnits, p2Units);
    S_DataEntry.enumAccess = enumAccess;
    // The integer constructor always sets the unsigned type; neither constructor here sets
    // NUM_TYPE_BOOL or enumBoolType.
    S_DataEntry.enumNumericType = NUM_TYPE_UINT;
    S_DataEntry.intCurrentEditValue =
        rangeCheckIntVal(intCurrentEditValue, intMinEditValue, intMaxEditValue, intDefaultVal);
    S_DataEntry.intMinEditValue = intMinEditValue;
    S_DataEntry.intMaxEditValue = intMaxEditValue;
    S_DataEntry.intDefaultVal = intDefaultVal;
    S_DataEntry.p2IntSaveValue = p2IntSaveValue;
    return appAccessControl_ScreenWithTimeout(enumAccess, gx_widget_of(&DataEntryScreen), IDLE_TIME_OUT_TICKS,
                                              0);
}

float adjustFloatOneDpVal(uint32_t direction, float old, float min, float max) {
    // The step size comes from the counts of consecutive clicks in one direction; isSetpoint is
    // passed on so the adjustment can tell the set point apart.
    return dataEntryFloatAdjust(direction, old, min, max, dataEntryFloatStep(mAccelUpCount, mAccelDownCount),
                                S_DataEntry.Cache.isSetpoint);
}

int32_t adjustIntVal(uint32_t direction, int32_t old, int32_t min, int32_t max) {
    return dataEntryIntAdjust(direction, old, min, max, dataEntryIntStep(mAccelUpCount, mAccelDownCount));
}

void removeMinusZero(void) {
    // Only floatCurrentEditValue changes; the shown text is not formatted again here.
    S_DataEntry.floatCurrentEditValue = dataEntryWithoutMinusZero(S_DataEntry.floatCurrentEditValue);
}

void populateNumericValPrompt(void) {
    S_DataEntryScreen& e = S_DataEntry;
    // Converted to double for the variadic formatting; %2.1f shows 5 as 5.0 and -12.34 as -12.3.
    const double value = static_cast<double>(e.floatCurrentEditValue);
    switch (e.enumNumericType) {
    case NUM_TYPE_FLOAT_1_DP:
        snprintf(e.valuePrompt, sizeof(e.valuePrompt), "%2.1f", value);
        break;
    case NUM_TYPE_UINT:
        snprintf(e.valuePrompt, sizeof(e.valuePrompt), "%d", static_cast<int>(e.intCurrentEditValue));
        break;
    case NUM_TYPE_BOOL:
        // Any value other than 1 reads Off or No.
        if (e.enumBoolType == BOOL_TYPE_ON_OFF) {
            snprintf(e.valuePrompt, sizeof(e.valuePrompt), "%s", e.intCurrentEditValue == 1 ? "On" : "Off");
        } else {
            snprintf(e.valuePrompt, sizeof(e.valuePrompt), "%s", e.intCurrentEditValue == 1 ? "Yes" : "No");
        }
        break;
    case NUM_TYPE_FLOAT_PLUS_MINUS_1_DP:
        // The plus-minus type shows the magnitude behind a sign pair, so 2.5 reads "+/- 2.5".
        snprintf(e.valuePrompt, sizeof(e.valuePrompt), "+/- %2.1f", value);
        break;
    }
    gx_prompt_text_set(&DataEntryScreen.DataEntryScreen_ValuePrompt, e.valuePrompt);
}

void appOnDataEntryScreenScreenDefaultFunction(void) {
    newScreenWithTimeout(S_DataEntry.p2gxWidReturnScreen, IDLE_TIME_OUT_TICKS, 0);
}

void appDataEntryOnScreenSwitch(GX_WIDGET* leaving, GX_WIDGET* next) {
    GX_WIDGET* screen = gx_widget_of(&DataEntryScreen);
    // Reopening the data-entry screen in place of itself keeps the calibration running; only a
    // switch to another screen ends it.
    if (leaving == screen && next != screen) {
        CurrentLoopCalibrationEnd();
    }
}

UINT ResetAccelCountersButtonEventHandler(GX_WIDGET* widget, GX_EVENT* event_ptr) {
    // Pen up clears both counts, so the step size starts again from the smallest after a release;
    // the event still goes on to the button's own processing.
    if (event_ptr->gx_event_type == GX_EVENT_PEN_UP) {
        mAccelUpCount = 0;
        mAccelDownCount = 0;
    }
    return gx_pixelmap_button_event_process(reinterpret_cast<GX_PIXELMAP_BUTTON*>(widget), event_ptr);
}

UINT DataEntryScreenEventHandler(GX_WIDGET* window, GX_EVENT* event_ptr) {
    // The header is shown with the crumb on every event, before the event type is looked at.
    appHeaderShow(&DataEntryScreen.DataEntryScreen_Header, S_DataEntry.gxStrIdCrumb);
    switch (event_ptr->gx_event_type) {
    case GX_EVENT_FOCUS_GAINED:
        // Focus gain fills the widgets and returns without the template's default handling.
        fill();
        return GX_SUCCESS;
    case GX_SIGNAL(IDB_DATAENTRY_INCVAL_BTN, GX_EVENT_CLICKED):
        // A plus click lengthens the run of plus clicks and ends any run of minus clicks, so a
        // change of direction starts the step size over.
        mAccelUpCount++;
        mAccelDownCount = 0;
        step(PLUS_BUTTON_PUSHED);
        return GX_SUCCESS;
    case GX_SIGNAL(IDB_DATAENTRY_DECVAL_BTN, GX_EVENT_CLICKED):
        mAccelDownCount++;
        mAccelUpCount = 0;
        step(MINUS_BUTTON_PUSHED);
        return GX_SUCCESS;
    case GX_SIGNAL(IDB_DATAENTRY_TASK_BTN_9, GX_EVENT_CLICKED):
    case GX_SIGNAL(IDB_DATAENTRY_TASK_BTN_0, GX_EVENT_CLICKED):
        // A task button ends a loop calibration before its callback runs (the idle time-out and
        // any other way out end it in the screen switch).
        CurrentLoopCalibrationEnd();
        // Falls through, so both task buttons still reach their callbacks and every other event
        // gets the template's handling.
        [[fallthrough]];
    default:
        return appTemplateEvent(window, event_ptr, IDB_DATAENTRY_TASK_BTN_0, S_DataEntry.p2TaskBtn0Func,
                                IDB_DATAENTRY_TASK_BTN_9, S_DataEntry.p2TaskBtn9Func);
    }
}
