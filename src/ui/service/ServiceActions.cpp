/*
 * Service and settings button callbacks, run on the GUI thread: each either changes the live
 * configuration gRamConfig and raises gIsSaveConfigToEeprom, or sets one of the request flags for
 * the firmware update, image backup, sound loading or factory restore, then opens the next screen.
 * Ten-key and keyboard entries pass through entryAcceptable, which applies the entry to a copy of
 * the configuration in mCandidate and asks the service rules whether the copy stays valid before
 * the live field is written. The firmware update is a chain of screens, file list, confirmation,
 * warning, progress, sharing gUpdateFileNameIndex and the copied name mUpdateFileName.
 */
#include "ui/service/ServiceActions.h"

#include <stdio.h>
#include <string.h>

#include "chamber/PidTuneRecording.h"
#include "core/AppVariables.h"
#include "core/AppVeeprom.h"
#include "ui/frame/HMI_MainEventHandler.h"
#include "ui/screens/entry/EntryRules.h"
#include "ui/screens/entry/KeyboardScreen.h"
#include "ui/screens/entry/SelectFileScreen.h"
#include "ui/screens/entry/SelectFromListScreen.h"
#include "ui/screens/entry/TenKeyScreen.h"
#include "ui/screens/home/HomeScreen.h"
#include "ui/screens/menus/MenuTree.h"
#include "ui/screens/messages/MsgNavScreen.h"
#include "ui/screens/messages/ProgressScreen.h"
#include "ui/screens/settings/UnitIdentity.h"
#include "ui/service/ServiceCodes.h"
#include "ui/service/ServiceRules.h"
#include "ui/tables/TLQ_Gui_resources.h"
#include "ui/tables/TLQ_Gui_specifications.h"
#include "usb/ImageBackup.h"
#include "usb/UsbService.h"
#include "ui/service/ServiceScreenSupport.h"

namespace {

// A candidate of the live configuration with one entry applied (too large for the GUI thread's
// stack).
S_Config mCandidate;

// The byte offset of `field` in the live configuration, or false when it lies elsewhere.
bool configOffset(const void* field, size_t size, size_t* offset) {
    // Compares byte addresses against the whole configuration's range; the field must lie entirely
    // inside, so one starting inside but running past the end also returns false.
    const uint8_t* base = reinterpret_cast<const uint8_t*>(&gRamConfig);
    const uint8_t* at = static_cast<const uint8_t*>(field);
    if (at < base || at + size > base + sizeof(gRamConfig)) {
        return false;
    }
    *offset = static_cast<size_t>(at - base);
    return true;
}

// True when storing `size` bytes of `value` into `field` keeps the configuration valid (a field
// outside the configuration is not checked).
bool entryAcceptable(const void* field, const void* value, size_t size) {
    size_t offset = 0;
    if (!configOffset(field, size, &offset)) {
        // A field outside gRamConfig has no configuration rules to check, so it passes.
        return true;
    }
    // The candidate starts as a full copy so only the entered bytes differ; the rules then compare
    // the live configuration against it.
    mCandidate = gRamConfig;
    memcpy(reinterpret_cast<uint8_t*>(&mCandidate) + offset, value, size);
    return serviceEntryKeepsConfigurationValid(&gRamConfig, &mCandidate);
}

void requestSave() {
    // Only raises the flag; the write itself happens where the flag is served.
    gIsSaveConfigToEeprom = 1;
}

// "Value Is Out Of Range ! Or Input Error !" with the ten-key's crumb, back to its return screen.
void tenKeyRefused() {
    // The stored value stays untouched; the screen returns to where the ten-key came from.
    newMsgNavScreen(OPERATOR_ACCESS, S_Tenkey.gxStrIdCrumb, S_Tenkey.p2gxWidReturnScreen,
                    appOnMsgNavScreenDefaultFunction, GX_PIXELMAP_ID_T_BT_CANCEL, doNothingFunction, 0,
                    GX_STRING_ID_T_INPUT_ERROR, "");
}

void tenKeySaved() {
    requestSave();
    // The value is already stored; goes back to the ten-key's return screen with the idle timeout.
    newScreenWithTimeout(S_Tenkey.p2gxWidReturnScreen, IDLE_TIME_OUT_TICKS, 0);
}

void setTimeFormat(uint32_t format) {
    gRamConfig.Ui_MainScreenTimeDisplayed = format;
    requestSave();
    appMenuSettings();
}

// A setting of the configuration chosen on a two-button screen or a list.
void setAndSave(uint32_t* field, uint32_t value) {
    *field = value;
    // Used by the door callbacks below: write, request a save, back to the settings menu.
    requestSave();
    appMenuSettings();
}

// The update's name: the entry the operator chose, bounded.
char mUpdateFileName[USB_FILE_NAME_BYTES];

void takeUpdateFileName() {
    // An index past the slot count falls back to slot 0, so the name list is never indexed out of
    // range.
    const uint32_t index = gUpdateFileNameIndex < USB_UPDATE_FILE_SLOTS ? gUpdateFileNameIndex : 0u;
    listEntryCopy(mUpdateFileName, sizeof(mUpdateFileName),
                  reinterpret_cast<const char*>(gUpdateFileNameList[index]), USB_FILE_NAME_BYTES);
}

} // namespace

// ----- firmware update -----

void appMenuSettings_UpdateFirmware_SelectFile(void) {
    const uint32_t count = gNumberOfUpdateFileNames;
    // No mounted stick or no update files: the no-drive screen replaces an empty list.
    if (gIsUsbStickMounted == 0u || count == 0u) {
        appServiceNoUsbDrive(SERVICE_ACCESS, GX_STRING_ID_T_UPDATEFIRMWARE);
        return;
    }
    gUpdateFileNameIndex = 0;
    // count is nonzero here, so count - 1 cannot wrap to a huge index.
    newSelectFileScreen(SERVICE_ACCESS, GX_STRING_ID_T_UPDATEFIRMWARE, serviceSettingsReturn(),
                        appMenuSettings, GX_PIXELMAP_ID_T_BT_CANCEL, appMenuSettings_UpdateFirmware_Confirm,
                        GX_PIXELMAP_ID_T_BT_ARRFWD, GX_STRING_ID_T_SELECTUPDATEFIL, "", GX_STRING_ID_U_BLANK,
                        "", GX_STRING_ID_U_BLANK, "", count - 1u, count - 1u, FILE_NAME_TYPE_IMAGE);
}

void appMenuSettings_UpdateFirmware_Confirm(void) {
    // Keeps the file screen's chosen index in gUpdateFileNameIndex, so the progress screen can
    // take the same name again later.
    gUpdateFileNameIndex = S_SelectFile.uintCurrentIndex;
    takeUpdateFileName();
    snprintf(S_MsgNav.Cache.char512, sizeof(S_MsgNav.Cache.char512), "\r\r\r\r%s", mUpdateFileName);
    newMsgNavScreen(SERVICE_ACCESS, GX_STRING_ID_T_UPDATEFIRMWARE, serviceSettingsReturn(), appMenuSettings,
                    GX_PIXELMAP_ID_T_BT_CANCEL, appMenuSettings_UpdateFirmware_StartUpdate,
                    GX_PIXELMAP_ID_T_BT_ARRFWD, GX_STRING_ID_S_FW_UPDATE_MSG, S_MsgNav.Cache.char512);
}

void appMenuSettings_UpdateFirmware_StartUpdate(void) {
    // A second step before anything starts; only its forward button leads on to the progress
    // screen.
    newMsgNavScreen(SERVICE_ACCESS, GX_STRING_ID_T_UPDATEFIRMWARE, serviceSettingsReturn(), appMenuSettings,
                    GX_PIXELMAP_ID_T_BT_CANCEL, appMenuSettings_UpdateFirmware_Progress,
                    GX_PIXELMAP_ID_T_BT_ARRFWD, GX_STRING_ID_S_DO_FACT_RESET, "");
}

void appMenuSettings_UpdateFirmware_Progress(void) {
    // Takes the name again from gUpdateFileNameIndex as it stands now, so the progress text
    // matches the stored choice.
    takeUpdateFileName();
    S_ProgressScreenCache& cache = S_Progress.Cache;
    cache.gxStr1 = serviceStringOf(GX_STRING_ID_S_UPD_DONT_POW_OFF);
    cache.gxStr2 = serviceStringOf(GX_STRING_ID_S_FACRST_AFTER_UPD);
    snprintf(cache.char512, sizeof(cache.char512), "%s%s%s", cache.gxStr1, mUpdateFileName, cache.gxStr2);
    newProgressScreen(GX_STRING_ID_T_UPDATEFIRMWARE, serviceSettingsReturn(), appMenuSettings,
                      appMenuSettings, GX_STRING_ID_U_BLANK, cache.char512, GX_STRING_ID_T_UPD_FIRMWARE,
                      GX_STRING_ID_T_FE_901, GX_STRING_ID_T_OE_902, GX_STRING_ID_T_UPD_FIRMWARE);
    // The request flag is set last, after the progress screen and its text are in place.
    gIsUpdateCode = 1;
}

// ----- USB jobs and the tuning recording -----

void startSaveImageFunction(void) {
    // Only the TLQ machine type gets the progress screen; the backup is requested on every type.
    if (gRamConfig.Sys_MachineType == MACHINE_TYPE_TLQ) {
        S_ProgressScreenCache& cache = S_Progress.Cache;
        cache.gxStr1 = serviceStringOf(GX_STRING_ID_T_SAV_IMG_TO_USB);
        snprintf(cache.char512, sizeof(cache.char512), "\r%s\r%s\r%s", cache.gxStr1, USB_IMAGE_VERSION_TEXT,
                 USB_IMAGE_FINAL_FILE_NAME);
        newProgressScreen(GX_STRING_ID_T_BACKUP_FIRMWARE, serviceSettingsReturn(), appMenuSettings,
                          appMenuSettings, 0, cache.char512, GX_STRING_ID_T_SAV_IMG_TO_USB,
                          GX_STRING_ID_T_CO_901, GX_STRING_ID_T_OE_902, GX_STRING_ID_T_SAV_IMG_TO_USB);
    }
    gIsSaveCodeImage = 1;
}

void startLoadWaveFunction(void) {
    newProgressScreen(GX_STRING_ID_T_LOAD_WAVE, serviceSettingsReturn(), appMenuSettings, appMenuSettings,
                      GX_STRING_ID_T_WAV_FROM_USB, "", GX_STRING_ID_T_WAVE_FROM_USB, GX_STRING_ID_T_FE_901,
                      GX_STRING_ID_T_IE_902, GX_STRING_ID_T_WAVE_FROM_USB);
    // As with the other jobs, the flag follows the screen.
    gIsLoadAudioFiles = 1;
}

// The control thread owns the recording's counters and buffers: the screens only ask it to start
// or stop (the file is named by the USB thread at the recording's first save).
void startRecordTuningFunction(void) {
    // The screen only asks and returns to the menu at once, without waiting for the recording to
    // start.
    PidTuneRecordingStart();
    appMenuSettings();
}

void cancelRecordTuningFunction(void) {
    PidTuneRecordingStop();
    appMenuSettings();
}

// ----- factory resets -----

void appResetToFactoryDefaults(void) {
    // Picks the full restore here and the soft one below; the restore runs where the flag is
    // served.
    gIsRestoreFactoryDefaults = CONFIG_RESTORE_FULL_FACTORY_DEFAULTS;
    appMenuSettings();
}

void appResetToSoftFactoryDefaults(void) {
    gIsRestoreFactoryDefaults = CONFIG_RESTORE_SOFT_FACTORY_DEFAULTS;
    appMenuSettings();
}

// ----- ten-key entries -----

void appOnTenKeyEnterSaveEepromFunctionUint(void) {
    uint32_t value = 0;
    const S_TenkeyScreen& t = S_Tenkey;
    // Checks stop at the first failure, in order: a missing target, a malformed string, a failed
    // parse, the ten-key's limits, then the configuration rules, which run only on a value already
    // inside the limits. E.g. with limits 1 to 60, an entry of 75 fails the range check and the
    // field keeps its old value.
    if (t.p2uintFinalVal == nullptr || !isGoodTenKeyUintString() ||
        !tenKeyParseUint(TenKeyScreen_TenKeyInputBox_buffer, &value) || value < t.uintMinVal ||
        value > t.uintMaxVal || !entryAcceptable(t.p2uintFinalVal, &value, sizeof(value))) {
        tenKeyRefused();
        return;
    }
    *t.p2uintFinalVal = value;
    tenKeySaved();
}

void appOnTenKeyEnterSaveEepromFunctionFloat(void) {
    float value = 0.0f;
    const S_TenkeyScreen& t = S_Tenkey;
    // The range test written as !(a && b) also refuses NaN, since every comparison with NaN is
    // false.
    if (t.p2floatFinalVal == nullptr || !isGoodTenKeyFloatString() ||
        !tenKeyParseFloat(TenKeyScreen_TenKeyInputBox_buffer, &value) || value == 0.0f ||
        !(value >= t.floatMinVal && value <= t.floatMaxVal)) {
        tenKeyRefused();
        return;
    }
    // The limits are checked on the typed value, the configuration rules on the adjusted value
    // that will actually be stored.
    const float stored = serviceFloatSaveValue(value, t.floatMaxVal);
    if (!entryAcceptable(t.p2floatFinalVal, &stored, sizeof(stored))) {
        tenKeyRefused();
        return;
    }
    *t.p2floatFinalVal = stored;
    tenKeySaved();
}

// ----- home screen clock format -----

void appMain_ShowTime_NONE(void) {
    setTimeFormat(MAIN_TIME_DISPLAY_NONE);
}
void appMain_ShowTime_MMM_DD_HH_MM_AM(void) {
    setTimeFormat(MAIN_TIME_DISPLAY_MMM_DD_HHMM_AM);
}
void appMain_ShowTime_MMM_DD_HH_MM_SS(void) {
    setTimeFormat(MAIN_TIME_DISPLAY_MMM_DD_HHMMSS_AM);
}
void appMain_ShowTime_DD_MMM_HH_MM_AM(void) {
    setTimeFormat(MAIN_TIME_DISPLAY_DDMMM_HHMM_AM);
}
void appMain_ShowTime_MAIN_TIME_DISPLAY_HHMM_AM(void) {
    setTimeFormat(MAIN_TIME_DISPLAY_HHMM_AM);
}
void appMain_ShowTime_MAIN_TIME_DISPLAY_MMM_DD_HHMM_24(void) {
    setTimeFormat(MAIN_TIME_DISPLAY_MMM_DD_HHMM_24);
}
void appMain_ShowTime_MAIN_TIME_DISPLAY_MMM_DD_HHMMSS_24(void) {
    setTimeFormat(MAIN_TIME_DISPLAY_MMM_DD_HHMMSS_24);
}
void appMain_ShowTime_MAIN_TIME_DISPLAY_DDMMM_HHMM_24(void) {
    setTimeFormat(MAIN_TIME_DISPLAY_DDMMM_HHMM_24);
}
void appMain_ShowTime_MAIN_TIME_DISPLAY_HHMM_24(void) {
    setTimeFormat(MAIN_TIME_DISPLAY_HHMM_24);
}

// ----- home screen monitors -----

void appMain_Daiagnostics_ShowPid(void) {
    // Each monitor action clears the other flag, so only one monitor is on after either.
    gIsShowUsbMountDiagnostics = 0;
    gIsShowMainScreenDiagnostics = 1;
    appMenuSettings();
}

void appMain_Daiagnostics_ShowUSB(void) {
    gIsShowMainScreenDiagnostics = 0;
    gIsShowUsbMountDiagnostics = 1;
    appMenuSettings();
}

// ----- door settings -----

void appTwoBtnOneDoorSelected(void) {
    setAndSave(&gRamConfig.IsTwoDoors, 0);
}
void appTwoBtnTwoDoorsSelected(void) {
    setAndSave(&gRamConfig.IsTwoDoors, 1);
}
void appTwoBtnOverRideDoorSw(void) {
    setAndSave(&gRamConfig.IsOverRideDoorSw, 1);
}
void appTwoBtnDoNotOverRideDoorSw(void) {
    setAndSave(&gRamConfig.IsOverRideDoorSw, 0);
}
void appOnSelectFromListEepromFunctionDoorSensor(void) {
    // The list writes its chosen startIndex through the target pointer it was opened with; unlike
    // the model list, no bound is applied here.
    setAndSave(S_SelectFromList.p2EepromIndex, S_SelectFromList.startIndex);
}

// ----- model and part ID -----

void appOnSelectFromListEepromFunctionModel(void) {
    // An index past the model strings falls back to 0, so p2PartIdStrings is indexed in range.
    const uint32_t model = S_SelectFromList.startIndex < NUM_MODEL_STRINGS ? S_SelectFromList.startIndex : 0u;
    *S_SelectFromList.p2EepromIndex = model;
    requestSave();
    PutModelIntoString(S_CurrentHeader.charModel);
    S_MsgNavScreenCache& cache = S_MsgNav.Cache;
    // char512 keeps the model's part ID for updatePartIDAfterModelIsSaved; char512_1 is the shown
    // text, offering the new ID against the current one, the latter cut to 63 characters.
    snprintf(cache.char512, sizeof(cache.char512), "%s", p2PartIdStrings[model]);
    snprintf(cache.char512_1, sizeof(cache.char512_1), "\r\r\r\r%s%s\r%s%.63s",
             "Continue = ", p2PartIdStrings[model], "Cancel = ", gRamConfig.PartId);
    requestSave();
    newMsgNavScreen(OPERATOR_ACCESS, GX_STRING_ID_T_CONFIGURE_UNIT, serviceSettingsReturn(), appMenuSettings,
                    GX_PIXELMAP_ID_T_BT_CANCEL, updatePartIDAfterModelIsSaved, GX_PIXELMAP_ID_T_BT_ARRFWD,
                    GX_STRING_ID_U_UPD_PRTID_TOO, cache.char512_1);
}

void updatePartIDAfterModelIsSaved(void) {
    // Takes the part ID the model screen left in char512, so that cache must not be rewritten
    // between the two screens.
    listEntryCopy(gRamConfig.PartId, sizeof(gRamConfig.PartId), S_MsgNav.Cache.char512,
                  sizeof(S_MsgNav.Cache.char512));
    requestSave();
    appMenuSettings();
}

void appOnEnterPartIdFunction(void) {
    GX_CHAR* text = nullptr;
    UINT length = 0;
    // Gets the keyboard buffer's pointer and length; the text is copied by length, not by a
    // terminator.
    gx_single_line_text_input_buffer_get(&KeyboardScreen.KeyboardScreen_KeyboardInputBox, &text, &length,
                                         GX_NULL);
    static char entry[TLQ_CONFIG_PART_ID_BYTES];
    // At most size - 1 bytes go into a zeroed buffer, so the entry always ends in a zero and
    // longer input is cut off: a buffer of N bytes keeps at most N - 1 characters.
    const size_t copied = length < sizeof(entry) - 1u ? length : sizeof(entry) - 1u;
    memset(entry, 0, sizeof(entry));
    if (text != nullptr) {
        memcpy(entry, text, copied);
    }
    // The whole buffer, zero tail included, is checked and stored, so no bytes of the previous
    // part ID remain.
    if (!entryAcceptable(gRamConfig.PartId, entry, sizeof(entry))) {
        newMsgNavScreen(OPERATOR_ACCESS, S_KeyboardEntry.gxStrIdCrumb, S_KeyboardEntry.p2gxWidReturnScreen,
                        appOnMsgNavScreenDefaultFunction, GX_PIXELMAP_ID_T_BT_CANCEL, doNothingFunction, 0,
                        GX_STRING_ID_T_INPUT_ERROR, "");
        return;
    }
    memcpy(gRamConfig.PartId, entry, sizeof(entry));
    requestSave();
    S_MsgNavScreenCache& cache = S_MsgNav.Cache;
    cache.gxStr1 = serviceStringOf(GX_STRING_ID_T_NEW_PARTID_ENTERED);
    snprintf(cache.char512, sizeof(cache.char512), "%s\r\r%s", cache.gxStr1, gRamConfig.PartId);
    newMsgNavScreen(OPERATOR_ACCESS, GX_STRING_ID_T_PART_ID, S_KeyboardEntry.p2gxWidReturnScreen,
                    doNothingFunction, 0, appOnMsgNavScreenDefaultFunction, GX_PIXELMAP_ID_T_BT_ARRFWD, 0,
                    cache.char512);
}
