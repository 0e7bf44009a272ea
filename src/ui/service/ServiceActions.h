// The actions behind the service codes and the firmware update entry of the settings menu: the
// firmware update's file choice and confirmation, the starts of the USB jobs (image backup, sound
// clip loading) and of a PID tuning recording, the factory resets, the ten-key entries' save
// callbacks, the home screen's clock format and monitors, the door settings, and the model with
// its part ID. Each is a button callback on the GUI system thread; a request to another thread is
// a word written last, after everything the serving thread reads with it.
#pragma once

#include <stdint.h>

// ----- firmware update (settings menu "Update Firmware", service 123) -----
// Every screen of the update asks for the service level: the unit installs any image that passes
// its checks, and images carry no signature.
void appMenuSettings_UpdateFirmware_SelectFile(void);
void appMenuSettings_UpdateFirmware_Confirm(void);
void appMenuSettings_UpdateFirmware_StartUpdate(void);
void appMenuSettings_UpdateFirmware_Progress(void);

// ----- USB jobs and the tuning recording (services 150, 140, 147, 148) -----
void startSaveImageFunction(void);
void startLoadWaveFunction(void);
void startRecordTuningFunction(void);
// Stops the recording; the control thread hands over what it recorded (a hand-over still waiting
// for the USB thread is never overwritten).
void cancelRecordTuningFunction(void);

// ----- factory resets (services 504, 524) -----
void appResetToFactoryDefaults(void);
void appResetToSoftFactoryDefaults(void);

// ----- ten-key entries' save callbacks -----
// Read the entry whole, check it against the ten-key record's limits and against the
// configuration's validation, then store it through the record's target and request a save; a
// refused entry shows "Value Is Out Of Range ! Or Input Error !". The decimal one refuses an exact
// 0 and stores the entry plus 0.00005, never beyond the maximum.
void appOnTenKeyEnterSaveEepromFunctionUint(void);
void appOnTenKeyEnterSaveEepromFunctionFloat(void);

// ----- home screen clock format (services 10 to 18) -----
void appMain_ShowTime_NONE(void);
void appMain_ShowTime_MMM_DD_HH_MM_AM(void);
void appMain_ShowTime_MMM_DD_HH_MM_SS(void);
void appMain_ShowTime_DD_MMM_HH_MM_AM(void);
void appMain_ShowTime_MAIN_TIME_DISPLAY_HHMM_AM(void);
void appMain_ShowTime_MAIN_TIME_DISPLAY_MMM_DD_HHMM_24(void);
void appMain_ShowTime_MAIN_TIME_DISPLAY_MMM_DD_HHMMSS_24(void);
void appMain_ShowTime_MAIN_TIME_DISPLAY_DDMMM_HHMM_24(void);
void appMain_ShowTime_MAIN_TIME_DISPLAY_HHMM_24(void);

// ----- home screen monitors (services 410, 411; until restart, not saved) -----
void appMain_Daiagnostics_ShowPid(void);
void appMain_Daiagnostics_ShowUSB(void);

// ----- door settings (services 502, 513, 507) -----
void appTwoBtnOneDoorSelected(void);
void appTwoBtnTwoDoorsSelected(void);
void appTwoBtnOverRideDoorSw(void);
void appTwoBtnDoNotOverRideDoorSw(void);
void appOnSelectFromListEepromFunctionDoorSensor(void);

// ----- model and part ID (services 510, 512) -----
void appOnSelectFromListEepromFunctionModel(void);
void updatePartIDAfterModelIsSaved(void);
// Refuses an empty part ID (the configuration would stop the heating without one).
void appOnEnterPartIdFunction(void);
