/*
 * Opens the float data-entry screen on the live set point in set-point mode, either from the
 * temperature control menu or from the home screen, each with its own cancel and save route. Both
 * saves share one step: write the edited value back, flag the configuration for EEPROM, recompute
 * the control points and restart the temperature alarm delay; then each reopens where its editor
 * was opened from.
 */
#include "ui/screens/menus/SetPointSetting.h"

#include "chamber/HeaterControl.h"
#include "core/AppVariables.h"
#include "supervision/AppAlarms.h"
#include "ui/frame/HMI_MainEventHandler.h"
#include "ui/screens/entry/DataEntryScreens.h"
#include "ui/screens/menus/MenuTree.h"
#include "ui/tables/TLQ_Gui_specifications.h"

namespace {

void openEditor(GX_WIDGET* return_screen, T_ScreenFunc cancel, T_ScreenFunc save) {
    // Set before the editor opens and cleared by save(); the menu route's cancel, appMenuTempCtrl,
    // also clears it.
    S_DataEntry.Cache.isSetpoint = true;
    (void)newDataEntryScreen_Float(
        OPERATOR_ACCESS, GX_STRING_ID_T_CHANGE_SETPOINT, return_screen, cancel, gRamConfig.MainTemp_SetPoint,
        MIN_TEMP_SET_POINT, MAX_TEMP_SET_POINT, TEMP_DEFAULT_SET_POINT, GX_PIXELMAP_ID_T_BT_CANCEL, save,
        GX_PIXELMAP_ID_T_BT_ARRFWD, GX_STRING_ID_S_TEMPERATURESETP, "", GX_STRING_ID_U_BLANK, "",
        GX_STRING_ID_U_BLANK, "", GX_STRING_ID_U_DEGC, "", &gRamConfig.MainTemp_SetPoint);
}

void save() {
    S_DataEntry.Cache.isSetpoint = false;
    // Writes through the pointer the editor keeps, here gRamConfig.MainTemp_SetPoint. If that
    // pointer is null the write is skipped, but the save flag, control points and alarm delay
    // still run.
    if (S_DataEntry.p2FloatSaveValue != nullptr) {
        *S_DataEntry.p2FloatSaveValue = S_DataEntry.floatCurrentEditValue;
    }
    gIsSaveConfigToEeprom = 1;
    calculateTemperatureControlPoints();
    SetNewTempAlarmDelay(SECONDS_ALLOWED_TO_REACH_TEMPERATURE);
}

} // namespace

void appMenuTempCtrl_Setpoint_Change(void) {
    openEditor(gx_widget_of(&MenuTempCtrlScreen), appMenuTempCtrl, appMenuTempCtrl_Setpoint_Save);
}

void appMain_TemperatureSetpoint_Change(void) {
    openEditor(gx_widget_of(&MainScreen), appMain, appDataEntrySaveFloatMainTempSetPoint);
}

void appMenuTempCtrl_Setpoint_Save(void) {
    save();
    appMenuTempCtrl();
}

void appDataEntrySaveFloatMainTempSetPoint(void) {
    save();
    appMain();
}
