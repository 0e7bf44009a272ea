/*
 * Turns a typed service code into the screen or action its table row names.
 * appMenuSettings_SpecialFunction_EnterCode opens a ten-key whose forward arrow calls
 * appMenuSettings_SpecialFunction_ExecCode, which reads the typed text, finds the row and passes
 * it to serviceCodeOpen. serviceCodeOpen first checks for a USB drive when the row needs one, then
 * switches on the row's screen kind to an opener. Each opener switches on the target, takes
 * titles, limits and the gRamConfig field to edit from small parameter tables, and shows the
 * invalid-code message for any target it does not handle. Formatted message texts share the
 * S_MsgNav cache buffer.
 */
#include "ui/service/ServiceCodes.h"

#include <stdio.h>

#include "chamber/CurrentLoopCalibration.h"
#include "chamber/HeaterControl.h"
#include "core/AppGlobalDefs.h"
#include "core/AppVariables.h"
#include "door/DoorSensing.h"
#include "misc/MiscAudioPlayer.h"
#include "ui/frame/HMI_MainEventHandler.h"
#include "ui/screens/entry/DataEntryScreens.h"
#include "ui/screens/entry/KeyboardScreen.h"
#include "ui/screens/entry/SelectFromListScreen.h"
#include "ui/screens/entry/TenKeyScreen.h"
#include "ui/screens/menus/MenuTree.h"
#include "ui/screens/messages/MsgNavScreen.h"
#include "ui/screens/settings/UnitIdentity.h"
#include "ui/service/CalibrationFlows.h"
#include "earlier/EarlierScreens.h"
#include "ui/service/QualificationService.h"
#include "ui/service/SdCardScreens.h"
#include "ui/service/ServiceActions.h"
#include "ui/tables/TLQ_Gui_resources.h"
#include "ui/tables/TLQ_Gui_specifications.h"
#include "usb/ImageBackup.h"
#include "usb/UsbService.h"
#include "ui/service/ServiceScreenSupport.h"

namespace {

// Characters of a part ID typed on the keyboard.
constexpr uint32_t kPartIdMaxChars = 32;

// ----- message screens of the table -----

// Info: cancel back to the settings menu, forward arrow to `action`.
void info(E_ScreenAccess access, GX_RESOURCE_ID crumb, GX_WIDGET* return_screen, GX_RESOURCE_ID text_id,
          const char* text, T_ScreenFunc action) {
    // The first button (cancel pixelmap) returns to appMenuSettings, and the second (forward
    // arrow) runs action. The text comes from text_id, or from text when text_id is 0.
    newMsgNavScreen(access, crumb, return_screen, appMenuSettings, GX_PIXELMAP_ID_T_BT_CANCEL, action,
                    GX_PIXELMAP_ID_T_BT_ARRFWD, text_id, text);
}

// Confirm: cancel back to the settings menu, check mark to `action`.
void confirm(E_ScreenAccess access, GX_RESOURCE_ID crumb, GX_WIDGET* return_screen, GX_RESOURCE_ID text_id,
             const char* text, T_ScreenFunc action) {
    // Same layout as info, with a check mark on the button that runs action.
    newMsgNavScreen(access, crumb, return_screen, appMenuSettings, GX_PIXELMAP_ID_T_BT_CANCEL, action,
                    GX_PIXELMAP_ID_T_BT_CHECKMARK, text_id, text);
}

// Always opens at OPERATOR_ACCESS, whatever the row's level. The first button has no pixelmap and
// does nothing, and OK returns to the settings menu.
void retired() {
    newMsgNavScreen(
        OPERATOR_ACCESS, GX_STRING_ID_T_DIAGNOSTICS, serviceSettingsReturn(), doNothingFunction, 0,
        appMenuSettings, GX_PIXELMAP_ID_T_BT_OK, 0,
        "This service was retired in firmware 00.05.xx.\r\rInternal SD logging uses JRW media 2.0 "
        "only.\rUse service 467 for card status or 468 for initialization.");
}

// Opens at ALL_ACCESS so the message shows at any level. Cancel returns to the settings menu, the
// second button is blank and does nothing, and the text is the INVALID_CODE string.
void invalid() {
    newMsgNavScreen(ALL_ACCESS, GX_STRING_ID_T_SVC_FUNCTION, serviceSettingsReturn(), appMenuSettings,
                    GX_PIXELMAP_ID_T_BT_CANCEL, doNothingFunction, 0, GX_STRING_ID_T_INVALID_CODE, "");
}

// ----- the rows' parameters -----

struct TimeFormat {
    E_ServiceCodeTarget target;
    GX_RESOURCE_ID text;
    T_ScreenFunc action;
};

// Maps each TIME_ target to its home-screen format string and the function that applies it.
// openInfo searches this table linearly, and a TIME_ target missing from it gets the invalid-code
// message.
const TimeFormat kTimeFormats[] = {
    {SERVICE_TARGET_TIME_NONE, GX_STRING_ID_S_HOME_TIME_NONE, appMain_ShowTime_NONE},
    {SERVICE_TARGET_TIME_MMM_DD_HHMM_AM, GX_STRING_ID_S_HOME_TIME_MMDDHHMMAM,
     appMain_ShowTime_MMM_DD_HH_MM_AM},
    {SERVICE_TARGET_TIME_MMM_DD_HHMMSS_AM, GX_STRING_ID_S_HOME_TIME_MMDDHHMMSS,
     appMain_ShowTime_MMM_DD_HH_MM_SS},
    {SERVICE_TARGET_TIME_DDMMM_HHMM_AM, GX_STRING_ID_S_HOME_TIME_DDMMMHHMMAM,
     appMain_ShowTime_DD_MMM_HH_MM_AM},
    {SERVICE_TARGET_TIME_HHMM_AM, GX_STRING_ID_S_HOME_TIME_HHMM_AM,
     appMain_ShowTime_MAIN_TIME_DISPLAY_HHMM_AM},
    {SERVICE_TARGET_TIME_MMM_DD_HHMM_24, GX_STRING_ID_S_HOME_TIME_MMM_DD_HHMM_24,
     appMain_ShowTime_MAIN_TIME_DISPLAY_MMM_DD_HHMM_24},
    {SERVICE_TARGET_TIME_MMM_DD_HHMMSS_24, GX_STRING_ID_S_HOME_TIME_MMM_DD_HHMMSS_24,
     appMain_ShowTime_MAIN_TIME_DISPLAY_MMM_DD_HHMMSS_24},
    {SERVICE_TARGET_TIME_DDMMM_HHMM_24, GX_STRING_ID_S_HOME_TIME_DDMMM_HHMM_24,
     appMain_ShowTime_MAIN_TIME_DISPLAY_DDMMM_HHMM_24},
    {SERVICE_TARGET_TIME_HHMM_24, GX_STRING_ID_S_HOME_TIME_HHMM_24,
     appMain_ShowTime_MAIN_TIME_DISPLAY_HHMM_24},
};

// A decimal ten-key entry of a configuration field.
struct FloatEntry {
    E_ServiceCodeTarget target;
    GX_RESOURCE_ID title;
    float minimum;
    float maximum;
    // Read for the value shown when the entry opens, and passed on as the place the entry writes
    // to.
    float* field;
};

const FloatEntry kFloatEntries[] = {
    {SERVICE_TARGET_PID_P, GX_STRING_ID_T_MAIN_CHBR_P_VAL, 0.00001f, 5000.0f, &gRamConfig.MainTemp_K_P},
    {SERVICE_TARGET_PID_I, GX_STRING_ID_T_MAIN_CHBR_I_VAL, 0.00001f, 5000.0f, &gRamConfig.MainTemp_K_I},
    {SERVICE_TARGET_PID_D, GX_STRING_ID_T_MAIN_CHBR_D_VAL, 0.00001f, 10000.0f, &gRamConfig.MainTemp_K_D},
    {SERVICE_TARGET_ILIM_30C, GX_STRING_ID_T_I_LIMIT_30C, 0.0f, 1000.0f, &gRamConfig.MainTemp_Ilim_30C},
    {SERVICE_TARGET_ILIM_40C, GX_STRING_ID_T_I_LIMIT_40C, 0.0f, 1000.0f, &gRamConfig.MainTemp_Ilim_40C},
    {SERVICE_TARGET_ILIM_50C, GX_STRING_ID_T_I_LIMIT_50C, 0.0f, 1000.0f, &gRamConfig.MainTemp_Ilim_50C},
    {SERVICE_TARGET_ILIM_60C, GX_STRING_ID_T_I_LIMIT_60C, 0.0f, 1000.0f, &gRamConfig.MainTemp_Ilim_60C},
    {SERVICE_TARGET_ILIM_70C, GX_STRING_ID_T_I_LIMIT_70C, 0.0f, 1000.0f, &gRamConfig.MainTemp_Ilim_70C},
    {SERVICE_TARGET_ILIM_FACTOR, GX_STRING_ID_T_I_LIMIT_FACTOR, 0.0f, 1000.0f,
     &gRamConfig.MainTemp_Ilim_Factor},
};
// The character count given to every float ten-key entry.
constexpr uint32_t kFloatEntryChars = 20;

// An unsigned ten-key entry of a configuration field.
struct UintEntry {
    E_ServiceCodeTarget target;
    GX_RESOURCE_ID title;
    // The number of characters the ten-key takes. The operator code takes 4 with limits 0..9999,
    // and the serial number takes 10 with limits up to 99999999.
    uint32_t chars;
    uint32_t minimum;
    uint32_t maximum;
    uint32_t* field;
};

const UintEntry kUintEntries[] = {
    {SERVICE_TARGET_LOOP_SECONDS, GX_STRING_ID_T_I_SECDLYDRCLSED, 5, 0, 600,
     &gRamConfig.MainTemp_LoopSeconds},
    {SERVICE_TARGET_SERIAL_NUMBER, GX_STRING_ID_T_ENTER_SN, 10, 0, 99999999u, &gRamConfig.Sys_SerialNumber},
    {SERVICE_TARGET_OPERATOR_CODE, GX_STRING_ID_T_NEW_PASSCODE, 4, 0, 9999,
     &gRamConfig.Ui_AccessCodes.Operator},
};

// Returns the first entry with the target, or nullptr when none has it. N is deduced from the
// array, so a new table only needs the target, title and limits fields.
template <typename Entry, size_t N>
const Entry* entryOf(const Entry (&entries)[N], E_ServiceCodeTarget target) {
    for (const Entry& e : entries) {
        if (e.target == target) {
            return &e;
        }
    }
    return nullptr;
}

// ----- openers by screen -----

void openTenKeyFloat(E_ScreenAccess access, E_ServiceCodeTarget target) {
    const FloatEntry* e = entryOf(kFloatEntries, target);
    // A TENKEY_FLOAT row whose target has no entry here gets the invalid-code message.
    if (e == nullptr) {
        invalid();
        return;
    }
    // Cancel returns to the settings menu, and the forward arrow runs the float save function. The
    // entry starts at the stored value and is given the field's address.
    newTenKeyScreen_Float(access, GX_STRING_ID_T_SVC_FUNCTION, serviceSettingsReturn(), appMenuSettings,
                          GX_PIXELMAP_ID_T_BT_CANCEL, appOnTenKeyEnterSaveEepromFunctionFloat,
                          GX_PIXELMAP_ID_T_BT_ARRFWD, e->title, "", kFloatEntryChars, e->minimum, e->maximum,
                          *e->field, e->field);
}

void openTenKeyUint(E_ScreenAccess access, E_ServiceCodeTarget target) {
    const UintEntry* e = entryOf(kUintEntries, target);
    // A TENKEY_UINT row whose target has no entry here gets the invalid-code message.
    if (e == nullptr) {
        invalid();
        return;
    }
    newTenKeyScreen_Uint(access, GX_STRING_ID_T_SVC_FUNCTION, serviceSettingsReturn(), appMenuSettings,
                         GX_PIXELMAP_ID_T_BT_CANCEL, appOnTenKeyEnterSaveEepromFunctionUint,
                         GX_PIXELMAP_ID_T_BT_ARRFWD, e->title, "", e->chars, e->minimum, e->maximum,
                         *e->field, e->field);
    if (target == SERVICE_TARGET_LOOP_SECONDS) {
        // The control points follow the stored delay (the same whether the screen opened or a code
        // is asked for first).
        calculateTemperatureControlPoints();
    }
}

// The 4-20 mA end points: the output follows the counts being edited from the moment the entry is
// shown (not before its code is accepted) until it is left.
void openLoopCalibration(E_ScreenAccess access, E_ServiceCodeTarget target) {
    // Any target other than LOOP_4MA is treated as the 20 mA end point.
    const bool four = target == SERVICE_TARGET_LOOP_4MA;
    appDataEntryLoopCalibrationOnShow(four ? CURRENT_LOOP_CAL_4MA_REQUEST : CURRENT_LOOP_CAL_20MA_REQUEST);
    // The counts shown start at the stored end-point field. Each end point gets three numbers
    // after it, with the third lying between the first two: 400, 900, 655 for 4 mA and 2975, 3575,
    // 3276 for 20 mA. The check mark runs the matching counts save function.
    newDataEntryScreen_Int(
        access, four ? GX_STRING_ID_T_CAL_4MA_CRUMB : GX_STRING_ID_T_CRUMB_CAL_20MA, serviceSettingsReturn(),
        appOnDataEntryScreenScreenDefaultFunction, GX_PIXELMAP_ID_T_BT_CANCEL,
        four ? appDataEntryCounts4maSave : appDataEntryCounts20maSave, GX_PIXELMAP_ID_T_BT_CHECKMARK,
        four ? GX_STRING_ID_S_SET_4MA_OUTPUT : GX_STRING_ID_S_SET_20_MA_OUTPUT, "", 0, "", 0, "", 0, "cts",
        static_cast<int32_t>(four ? gRamConfig.Counts_4_ma_Out : gRamConfig.Counts_20_ma_Out),
        four ? 400 : 2975, four ? 900 : 3575, four ? 655 : 3276,
        reinterpret_cast<int32_t*>(four ? &gRamConfig.Counts_4_ma_Out : &gRamConfig.Counts_20_ma_Out));
}

// The entries of service 507's list, looked up in the string table.
const GX_RESOURCE_ID mDoorSensorStringIDs[2] = {GX_STRING_ID_T_DOOR_SENSOR_MAGNETIC,
                                                GX_STRING_ID_T_DOOR_SENSOR_SWITCH};
// Kept at file scope so the array outlives openList. It is filled each time service 507 opens.
const char* mDoorSensorStrings[2];

void openList(E_ScreenAccess access, E_ServiceCodeTarget target) {
    switch (target) {
    // The list offers indexes 0 to TIME_CALIBRATION_STRINGS - 1. It starts at the stored
    // R_RTC__RADJ_b_ADJ, and that field's address is passed along with it.
    case SERVICE_TARGET_CLOCK_STEP:
        newSelectFromListScreen(access, GX_STRING_ID_U_RTC, serviceSettingsReturn(), appMenuSettings,
                                GX_PIXELMAP_ID_T_BT_CANCEL, appOnSelectFromListEepromFunctionTimeCalibration,
                                GX_PIXELMAP_ID_T_BT_CHECKMARK, GX_STRING_ID_T_SET_OFFSET_DAY, "", 0, "",
                                GX_STRING_ID_S_SET_DT_AFTER, "", gRamConfig.R_RTC__RADJ_b_ADJ,
                                TIME_CALIBRATION_STRINGS - 1, p2TimeCalibrationStrings,
                                &gRamConfig.R_RTC__RADJ_b_ADJ);
        return;
    case SERVICE_TARGET_DOOR_SENSOR:
        // Two entries, so the list's last index is 1, which is the value passed below.
        for (uint32_t i = 0; i < 2; ++i) {
            mDoorSensorStrings[i] = serviceStringOf(mDoorSensorStringIDs[i]);
        }
        newSelectFromListScreen(
            access, GX_STRING_ID_T_SELECT_DOOR_SENSOR, serviceSettingsReturn(), appMenuSettings,
            GX_PIXELMAP_ID_T_BT_CANCEL, appOnSelectFromListEepromFunctionDoorSensor,
            GX_PIXELMAP_ID_T_BT_CHECKMARK, GX_STRING_ID_T_SELECT_DOOR_SENSOR, "", 0, "", 0, "",
            gRamConfig.Door_SensorType, 1, mDoorSensorStrings, &gRamConfig.Door_SensorType);
        return;
    case SERVICE_TARGET_MODEL:
        // Offers model indexes 0 to NUM_MODEL_STRINGS - 1, starting at and given the address of
        // Sys_ModelNumber.
        newSelectFromListScreen(access, GX_STRING_ID_T_CHNG_MDL, serviceSettingsReturn(), appMenuSettings,
                                GX_PIXELMAP_ID_T_BT_CANCEL, appOnSelectFromListEepromFunctionModel,
                                GX_PIXELMAP_ID_T_BT_CHECKMARK, GX_STRING_ID_T_SLCT_MDL_NMBR, "", 0, "", 0, "",
                                gRamConfig.Sys_ModelNumber, NUM_MODEL_STRINGS - 1, p2ModelStrings,
                                &gRamConfig.Sys_ModelNumber);
        return;
    default:
        invalid();
        return;
    }
}

void openConfirm(E_ScreenAccess access, E_ServiceCodeTarget target) {
    // Texts built here are written into the shared char512 buffer, with the looked-up string held
    // in gxStr1 first. snprintf truncates at the buffer size.
    S_MsgNavScreenCache& cache = S_MsgNav.Cache;
    switch (target) {
    case SERVICE_TARGET_LOAD_WAVES:
        // This opens in place of the confirm with ProgressScreen as its return screen. The row
        // needs a USB drive, so a missing one stops serviceCodeOpen earlier.
        confirm(access, GX_STRING_ID_T_LOAD_WAVE_FILES, gx_widget_of(&ProgressScreen),
                GX_STRING_ID_S_WAV_CONFIRM, "", startLoadWaveFunction);
        return;
    case SERVICE_TARGET_RECORD_TUNING:
        confirm(access, GX_STRING_ID_T_RECORD_TUNING, serviceSettingsReturn(), GX_STRING_ID_S_REC_TUNE_CNFRM,
                "", startRecordTuningFunction);
        return;
    case SERVICE_TARGET_CANCEL_TUNING:
        confirm(access, GX_STRING_ID_T_RECORD_TUNING, serviceSettingsReturn(), GX_STRING_ID_S_RC_TE_CNL_CNFRM,
                "", cancelRecordTuningFunction);
        return;
    case SERVICE_TARGET_BACKUP_FIRMWARE:
        // The text is the confirm string, then the image version and the final file name, each
        // after a blank line.
        cache.gxStr1 = serviceStringOf(GX_STRING_ID_S_FW_BACKUP_CNFRM);
        snprintf(cache.char512, sizeof(cache.char512), "\r%s\r\r%s\r\r%s", cache.gxStr1,
                 USB_IMAGE_VERSION_TEXT, USB_IMAGE_FINAL_FILE_NAME);
        confirm(access, GX_STRING_ID_T_BACKUP_FIRMWARE, gx_widget_of(&ProgressScreen), 0, cache.char512,
                startSaveImageFunction);
        return;
    case SERVICE_TARGET_MONITOR_PID:
        confirm(access, GX_STRING_ID_T_DIAGNOSTICS, serviceSettingsReturn(), 0,
                "\r\rActivate MainScreen\rPID Monitor.", appMain_Daiagnostics_ShowPid);
        return;
    case SERVICE_TARGET_MONITOR_USB:
        confirm(access, GX_STRING_ID_T_DIAGNOSTICS, serviceSettingsReturn(), 0,
                "\r\rActivate MainScreen\rUSB Diagnostic Monitor.", appMain_Daiagnostics_ShowUSB);
        return;
    case SERVICE_TARGET_CLOCK_CALIBRATION:
        confirm(access, GX_STRING_ID_T_CALIBRATE_CLOCK, serviceSettingsReturn(),
                GX_STRING_ID_S_TIME_CAL_CNFRM, "", appStartClockCalibration);
        return;
    case SERVICE_TARGET_CLOCK_ACCURACY:
        confirm(access, GX_STRING_ID_T_TIME_ACCURACY, serviceSettingsReturn(), GX_STRING_ID_S_RTC_ACCTSTCNFRM,
                "", appStartDisplayAccuracyTestMain);
        return;
    case SERVICE_TARGET_FACTORY_RESET:
        confirm(access, GX_STRING_ID_T_RSET_TO_FCTRY, serviceSettingsReturn(), GX_STRING_ID_S_FCTRY_CNFRM, "",
                appResetToFactoryDefaults);
        return;
    case SERVICE_TARGET_TEMPERATURE_OFFSET:
        cache.gxStr1 = serviceStringOf(GX_STRING_ID_S_CURRENT_OFFSET);
        // The %4.1f format pads to four characters with one decimal, so an offset of 2 shows as "
        // 2.0" after the label.
        snprintf(cache.char512, sizeof(cache.char512), "\r\r\r\r%s %4.1f", cache.gxStr1,
                 static_cast<double>(gRamConfig.MainTemp_Offset));
        confirm(access, GX_STRING_ID_T_CALIBRATE_TEMP, serviceSettingsReturn(),
                GX_STRING_ID_S_TEMP_OFFSET_ADJ, cache.char512, appTwoBtnEnterNewOffset);
        return;
    case SERVICE_TARGET_SOFT_FACTORY_RESET:
        confirm(access, GX_STRING_ID_T_RSET_TO_FCTRY, serviceSettingsReturn(), GX_STRING_ID_S_SOFT_FAC_CNFRM,
                "", appResetToSoftFactoryDefaults);
        return;
    default:
        invalid();
        return;
    }
}

void openInfo(E_ScreenAccess access, E_ServiceCodeTarget target) {
    S_MsgNavScreenCache& cache = S_MsgNav.Cache;
    if (target == SERVICE_TARGET_DOOR_1_CALIBRATION || target == SERVICE_TARGET_DOOR_2_CALIBRATION) {
        const bool first = target == SERVICE_TARGET_DOOR_1_CALIBRATION;
        // The door number is set before the message opens, whichever button is pressed afterwards.
        mCurrentDoorBeingCalibrated = first ? 1u : 2u;
        cache.gxStr1 = serviceStringOf(first ? GX_STRING_ID_S_DR_1_VAL_RES : GX_STRING_ID_S_DR_2_VAL_RES);
        cache.gxStr2 = serviceStringOf(GX_STRING_ID_T_DOOROPEN);
        // Door 1 gets two lines, "closed = 1200" and "open = 800" for closed counts 1200 and ajar
        // counts 800. Door 2 gets the same values on one line, separated by " : ".
        snprintf(
            cache.char512, sizeof(cache.char512), first ? "%s = %lu\r%s = %lu" : "%s %lu : %s %lu",
            cache.gxStr1,
            static_cast<unsigned long>(first ? gRamConfig.Door_1_ClosedCounts
                                             : gRamConfig.Door_2_ClosedCounts),
            cache.gxStr2,
            static_cast<unsigned long>(first ? gRamConfig.Door_1_AjarCounts : gRamConfig.Door_2_AjarCounts));
        // Door 1 returns to the ten-key's return screen; door 2 names none of its own either.
        info(access, GX_STRING_ID_T_CALIBRATE_DOOR, S_Tenkey.p2gxWidReturnScreen, 0, cache.char512,
             appTwoBtnStartDoorCalibration);
        return;
    }
    // The TIME_ rows take their crumb and return screen from the ten-key that took the code.
    for (const TimeFormat& f : kTimeFormats) {
        if (f.target == target) {
            info(access, S_Tenkey.gxStrIdCrumb, S_Tenkey.p2gxWidReturnScreen, f.text, "", f.action);
            return;
        }
    }
    invalid();
}

void openMessage(E_ScreenAccess access, E_ServiceCodeTarget target) {
    switch (target) {
    case SERVICE_TARGET_CLOCK_REPORT:
        // The report runs first, and then its three generic lines are formatted into the cache.
        appReportClockCalibration();
        snprintf(S_MsgNav.Cache.char512, sizeof(S_MsgNav.Cache.char512), "\r%s\r%s\r%s", strGenericLine1,
                 strGenericLine2, strGenericLine3);
        // The first button has no pixelmap and does nothing, and the forward arrow goes to the
        // settings menu.
        newMsgNavScreen(access, GX_STRING_ID_T_SETCLOCKCALIBRA, S_Tenkey.p2gxWidReturnScreen,
                        doNothingFunction, 0, appMenuSettings, GX_PIXELMAP_ID_T_BT_ARRFWD, 0,
                        S_MsgNav.Cache.char512);
        return;
    case SERVICE_TARGET_DOOR_COUNT:
        // The One and Two buttons run the one-door and two-door functions.
        newMsgNavScreen(access, GX_STRING_ID_T_DOOR_CNT, serviceSettingsReturn(), appTwoBtnOneDoorSelected,
                        GX_PIXELMAP_ID_T_BT_ONE, appTwoBtnTwoDoorsSelected, GX_PIXELMAP_ID_T_BT_TWO,
                        GX_STRING_ID_S_DOOR_CNT_QSTN, "");
        return;
    case SERVICE_TARGET_DOOR_OVERRIDE:
        // No runs the do-not-override function, and Yes runs the override function.
        newMsgNavScreen(access, GX_STRING_ID_T_DISABLE_DR_ALRM, serviceSettingsReturn(),
                        appTwoBtnDoNotOverRideDoorSw, GX_PIXELMAP_ID_T_BT_NO, appTwoBtnOverRideDoorSw,
                        GX_PIXELMAP_ID_T_BT_YES, GX_STRING_ID_S_DR_DSBLE_CNFRM, "");
        return;
    default:
        invalid();
        return;
    }
}

// Services 0 and 1: a sound, then the ten-key's return screen (which rebuilds the settings menu).
void playSound(E_Sounds sound) {
    MiscAudioRequestSound(sound);
    // The return screen is opened with the IDLE_TIME_OUT_TICKS timeout.
    newScreenWithTimeout(S_Tenkey.p2gxWidReturnScreen, IDLE_TIME_OUT_TICKS, 0);
}

// The USB-drive checks are made once, here; a drive pulled later is not noticed.
struct UsbCheck {
    E_ServiceCodeTarget target;
    GX_RESOURCE_ID crumb;
};
// Only the firmware backup has a crumb of its own here. Other rows needing a drive, such as 140
// and 147, show the SVC_FUNCTION crumb.
const UsbCheck kUsbCrumbs[] = {
    {SERVICE_TARGET_BACKUP_FIRMWARE, GX_STRING_ID_T_BACKUP_FIRMWARE},
};

GX_RESOURCE_ID noUsbCrumb(E_ServiceCodeTarget target) {
    for (const UsbCheck& c : kUsbCrumbs) {
        if (c.target == target) {
            return c.crumb;
        }
    }
    return GX_STRING_ID_T_SVC_FUNCTION;
}

// UPDATE_FIRMWARE is served in both releases. The typed code is passed only to the qualification
// service, so 483 reaches appJrwSdqService as 483 from the 480..489 row.
void openOwn(E_ServiceCodeTarget target, uint32_t code) {
    switch (target) {
    case SERVICE_TARGET_UPDATE_FIRMWARE:
        appMenuSettings_UpdateFirmware_SelectFile();
        return;
    default:
        break;
    }
    // Each release reaches only the services it has (their code is not in the other's image).
    if constexpr (kAppEarlierRelease) {
        if (target == SERVICE_TARGET_ERASE_LOG_RECORDS) {
            appEraseLogRecordsConfirm();
            return;
        }
    } else {
        switch (target) {
        case SERVICE_TARGET_SD_IDENTITY:
            appSdCardIdentity();
            return;
        case SERVICE_TARGET_MEDIA_DASHBOARD:
            appJrwMediaDashboard();
            return;
        case SERVICE_TARGET_CONFIG_STATUS:
            appConfigSemanticStatus();
            return;
        case SERVICE_TARGET_QUALIFICATION:
            appJrwSdqService(code);
            return;
        default:
            break;
        }
    }
    // Any target this release does not serve here gets the invalid-code message.
    invalid();
}

} // namespace

void appServiceNoUsbDrive(E_ScreenAccess access, GX_RESOURCE_ID crumb) {
    // Cancel returns to the settings menu. The second button is blank and does nothing.
    newMsgNavScreen(access, crumb, serviceSettingsReturn(), appMenuSettings, GX_PIXELMAP_ID_T_BT_CANCEL,
                    doNothingFunction, 0, GX_STRING_ID_T_NO_USB_FOUND, "");
}

void appMenuSettings_SpecialFunction_EnterCode(void) {
    // Opens at ALL_ACCESS, so anyone can type a code. The entry takes up to 5 characters with
    // limits 0..999, starts at 0 and is given S_Tenkey.Cache.SpecialFunctionCode.
    newTenKeyScreen_Uint(ALL_ACCESS, GX_STRING_ID_T_SVC_FUNCTION, serviceSettingsReturn(), appMenuSettings,
                         GX_PIXELMAP_ID_T_BT_CANCEL, appMenuSettings_SpecialFunction_ExecCode,
                         GX_PIXELMAP_ID_T_BT_ARRFWD, GX_STRING_ID_T_ENTER_CODE, "", SERVICE_CODE_MAX_CHARS, 0,
                         SERVICE_CODE_MAX, 0, &S_Tenkey.Cache.SpecialFunctionCode);
}

void appMenuSettings_SpecialFunction_ExecCode(void) {
    // Reads the raw input buffer rather than the bounded field, so a typed 1000 still reaches
    // serviceCodeFind and gets the invalid row.
    const uint32_t code = serviceCodeRead(TenKeyScreen_TenKeyInputBox_buffer);
    S_Tenkey.Cache.SpecialFunctionCode = code;
    serviceCodeOpen(serviceCodeFind(code), code);
}

void serviceCodeOpen(const S_ServiceCode* row, uint32_t code) {
    const E_ScreenAccess access = serviceCodeAccess(row->Level);
    // The drive check comes before any screen and uses the row's own level. Service 150 with no
    // drive shows the message at SERVICE_ACCESS with the backup crumb, and 140 shows it at
    // FACTORY_ACCESS.
    if (row->NeedsUsbDrive && gIsUsbStickMounted == 0u) {
        appServiceNoUsbDrive(access, noUsbCrumb(row->Target));
        return;
    }
    switch (row->Screen) {
    case SERVICE_SCREEN_NONE:
        // Any NONE row other than SOUND_1 plays SOUND_0, including code 0 read from an empty
        // entry.
        playSound(row->Target == SERVICE_TARGET_SOUND_1 ? SOUND_1 : SOUND_0);
        return;
    case SERVICE_SCREEN_INFO:
        openInfo(access, row->Target);
        return;
    case SERVICE_SCREEN_CONFIRM:
        openConfirm(access, row->Target);
        return;
    case SERVICE_SCREEN_MESSAGE:
        openMessage(access, row->Target);
        return;
    case SERVICE_SCREEN_TENKEY_UINT:
        openTenKeyUint(access, row->Target);
        return;
    case SERVICE_SCREEN_TENKEY_FLOAT:
        openTenKeyFloat(access, row->Target);
        return;
    case SERVICE_SCREEN_DATA_ENTRY:
        openLoopCalibration(access, row->Target);
        return;
    case SERVICE_SCREEN_LIST:
        openList(access, row->Target);
        return;
    case SERVICE_SCREEN_KEYBOARD:
        // The target is not checked here. Every KEYBOARD row edits gRamConfig.PartId, up to
        // kPartIdMaxChars characters.
        newKeyboardScreen(access, GX_STRING_ID_T_PART_ID, serviceSettingsReturn(), appMenuSettings,
                          GX_PIXELMAP_ID_T_BT_CANCEL, appOnEnterPartIdFunction, GX_PIXELMAP_ID_T_BT_CHECKMARK,
                          GX_STRING_ID_T_ENTER_PARTID, "", gRamConfig.PartId, kPartIdMaxChars);
        return;
    case SERVICE_SCREEN_OWN:
        openOwn(row->Target, code);
        return;
    case SERVICE_SCREEN_RETIRED:
        retired();
        return;
    case SERVICE_SCREEN_INVALID:
    // Screens outside the enum also end here.
    default:
        invalid();
        return;
    }
}
