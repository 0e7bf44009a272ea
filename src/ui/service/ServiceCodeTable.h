// The service codes: every code a technician can type on the service-code screen, with the access
// level it asks for, the kind of screen it opens and what it serves, in one table
// (gServiceCodeTable), and the two decisions the service-code screen makes from the typed text:
// the code it reads and the table row that serves it. Nothing here touches the screens; the
// dispatcher (ui/service/ServiceCodes.h) opens what the row names.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "core/AppRelease.h"
#include "ui/access/AccessRules.h"

// Codes the service-code screen takes: at most 5 characters, 0 to 999 (larger codes are read and
// land on the invalid-code row).
#define SERVICE_CODE_MAX_CHARS 5u
#define SERVICE_CODE_MAX 999u

// The access level of a row.
typedef enum E_ServiceCodeLevel : uint8_t {
    SERVICE_CODE_LEVEL_NONE = 0, // no screen: the action runs at once
    SERVICE_CODE_LEVEL_OWN = 1,  // the function it calls opens its own screens at their own levels
    SERVICE_CODE_LEVEL_ALL = 2,
    SERVICE_CODE_LEVEL_OPERATOR = 3,
    SERVICE_CODE_LEVEL_SERVICE = 4,
    SERVICE_CODE_LEVEL_FACTORY = 5,
} E_ServiceCodeLevel;

// The screen a row opens.
typedef enum E_ServiceCodeScreen : uint8_t {
    SERVICE_SCREEN_NONE = 0,    // none: an action, then the settings menu again
    SERVICE_SCREEN_INFO = 1,    // message: cancel and forward arrow
    SERVICE_SCREEN_CONFIRM = 2, // message: cancel and check mark
    SERVICE_SCREEN_MESSAGE = 3, // message with buttons of its own
    SERVICE_SCREEN_TENKEY_UINT = 4,
    SERVICE_SCREEN_TENKEY_FLOAT = 5,
    SERVICE_SCREEN_DATA_ENTRY = 6, // integer data entry
    SERVICE_SCREEN_LIST = 7,
    SERVICE_SCREEN_KEYBOARD = 8,
    SERVICE_SCREEN_OWN = 9,      // the screens of the function it calls
    SERVICE_SCREEN_RETIRED = 10, // the retired-service message
    SERVICE_SCREEN_INVALID = 11, // "Invalid Code"
} E_ServiceCodeScreen;

// What a row serves.
typedef enum E_ServiceCodeTarget : uint8_t {
    SERVICE_TARGET_INVALID = 0,
    SERVICE_TARGET_SOUND_0,
    SERVICE_TARGET_SOUND_1,
    SERVICE_TARGET_TIME_NONE,
    SERVICE_TARGET_TIME_MMM_DD_HHMM_AM,
    SERVICE_TARGET_TIME_MMM_DD_HHMMSS_AM,
    SERVICE_TARGET_TIME_DDMMM_HHMM_AM,
    SERVICE_TARGET_TIME_HHMM_AM,
    SERVICE_TARGET_TIME_MMM_DD_HHMM_24,
    SERVICE_TARGET_TIME_MMM_DD_HHMMSS_24,
    SERVICE_TARGET_TIME_DDMMM_HHMM_24,
    SERVICE_TARGET_TIME_HHMM_24,
    SERVICE_TARGET_PID_P,
    SERVICE_TARGET_PID_I,
    SERVICE_TARGET_PID_D,
    SERVICE_TARGET_LOOP_SECONDS,
    SERVICE_TARGET_ILIM_30C,
    SERVICE_TARGET_ILIM_40C,
    SERVICE_TARGET_ILIM_50C,
    SERVICE_TARGET_ILIM_60C,
    SERVICE_TARGET_ILIM_70C,
    SERVICE_TARGET_ILIM_FACTOR,
    SERVICE_TARGET_UPDATE_FIRMWARE,
    SERVICE_TARGET_LOAD_WAVES,
    SERVICE_TARGET_RECORD_TUNING,
    SERVICE_TARGET_CANCEL_TUNING,
    SERVICE_TARGET_BACKUP_FIRMWARE,
    SERVICE_TARGET_MONITOR_PID,
    SERVICE_TARGET_MONITOR_USB,
    SERVICE_TARGET_SD_IDENTITY,
    SERVICE_TARGET_MEDIA_DASHBOARD,
    SERVICE_TARGET_RETIRED,
    SERVICE_TARGET_CONFIG_STATUS,
    SERVICE_TARGET_ERASE_LOG_RECORDS, // the earlier release's 471
    SERVICE_TARGET_CLOCK_REPORT,
    SERVICE_TARGET_CLOCK_STEP,
    SERVICE_TARGET_CLOCK_CALIBRATION,
    SERVICE_TARGET_CLOCK_ACCURACY,
    SERVICE_TARGET_QUALIFICATION,
    SERVICE_TARGET_DOOR_1_CALIBRATION,
    SERVICE_TARGET_DOOR_COUNT,
    SERVICE_TARGET_DOOR_2_CALIBRATION,
    SERVICE_TARGET_FACTORY_RESET,
    SERVICE_TARGET_LOOP_4MA,
    SERVICE_TARGET_LOOP_20MA,
    SERVICE_TARGET_DOOR_SENSOR,
    SERVICE_TARGET_MODEL,
    SERVICE_TARGET_SERIAL_NUMBER,
    SERVICE_TARGET_PART_ID,
    SERVICE_TARGET_DOOR_OVERRIDE,
    SERVICE_TARGET_TEMPERATURE_OFFSET,
    SERVICE_TARGET_SOFT_FACTORY_RESET,
    SERVICE_TARGET_OPERATOR_CODE,
    SERVICE_TARGET_COUNT,
} E_ServiceCodeTarget;

// One row: the codes first..last, their level, screen and target, and whether the screen asks
// for a USB drive first (without one the "No USB Drive Found !" message shows at the row's level).
typedef struct S_ServiceCode {
    uint16_t First;
    uint16_t Last;
    E_ServiceCodeLevel Level;
    E_ServiceCodeScreen Screen;
    E_ServiceCodeTarget Target;
    bool NeedsUsbDrive;
} S_ServiceCode;

// The earlier release has one row (471) in place of the six of the SD card and qualification
// services.
#define SERVICE_CODE_TABLE_ROWS (APP_EARLIER_RELEASE ? 47u : 52u)
extern const S_ServiceCode gServiceCodeTable[SERVICE_CODE_TABLE_ROWS];
// The row of every code the table does not name (codes above 999 included).
extern const S_ServiceCode gServiceCodeInvalid;

// The code in the service-code entry: its leading decimal digits (anything after them ignored, an
// empty entry or one without leading digits reads 0); a number too large for 32 bits reads as the
// largest, which no row names.
uint32_t serviceCodeRead(const char* text);
// The row serving `code`, or gServiceCodeInvalid.
const S_ServiceCode* serviceCodeFind(uint32_t code);
// The screen level of a row's level (ALL_ACCESS for NONE and OWN, which open nothing at it).
E_ScreenAccess serviceCodeAccess(E_ServiceCodeLevel level);
