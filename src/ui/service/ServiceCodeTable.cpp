/*
 * Holds the service-code table and the lookups the service-code screen runs on it. serviceCodeRead
 * turns the typed text into a number. serviceCodeFind scans gServiceCodeTable in order for a row
 * whose First..Last range holds that number, and falls back to gServiceCodeInvalid when none does.
 * serviceCodeAccess maps the row's level to a screen access level. The rows depend on
 * APP_EARLIER_RELEASE, and their count must agree with SERVICE_CODE_TABLE_ROWS, which bounds the
 * scan.
 */
#include "ui/service/ServiceCodeTable.h"

// Pastes the enum prefixes onto the short names. ROW(10, 10, OPERATOR, INFO, TIME_NONE, false)
// fills First 10, Last 10, SERVICE_CODE_LEVEL_OPERATOR, SERVICE_SCREEN_INFO and
// SERVICE_TARGET_TIME_NONE, with no USB drive needed. A short name with no matching enumerator
// fails to compile.
#define ROW(first, last, level, screen, target, usb)                                                         \
    { first, last, SERVICE_CODE_LEVEL_##level, SERVICE_SCREEN_##screen, SERVICE_TARGET_##target, usb }

// Firmware update (123, its own screens) and image backup (150) ask for the service level: an
// update image carries no signature, so installing or copying the unit's firmware is a service
// technician's job.
const S_ServiceCode gServiceCodeTable[] = {
    ROW(0, 0, NONE, NONE, SOUND_0, false),
    ROW(1, 1, NONE, NONE, SOUND_1, false),
    ROW(10, 10, OPERATOR, INFO, TIME_NONE, false),
    ROW(11, 11, OPERATOR, INFO, TIME_MMM_DD_HHMM_AM, false),
    ROW(12, 12, OPERATOR, INFO, TIME_MMM_DD_HHMMSS_AM, false),
    ROW(13, 13, OPERATOR, INFO, TIME_DDMMM_HHMM_AM, false),
    ROW(14, 14, OPERATOR, INFO, TIME_HHMM_AM, false),
    ROW(15, 15, OPERATOR, INFO, TIME_MMM_DD_HHMM_24, false),
    ROW(16, 16, OPERATOR, INFO, TIME_MMM_DD_HHMMSS_24, false),
    ROW(17, 17, OPERATOR, INFO, TIME_DDMMM_HHMM_24, false),
    ROW(18, 18, OPERATOR, INFO, TIME_HHMM_24, false),
    ROW(40, 40, FACTORY, TENKEY_FLOAT, PID_P, false),
    ROW(41, 41, FACTORY, TENKEY_FLOAT, PID_I, false),
    ROW(42, 42, FACTORY, TENKEY_FLOAT, PID_D, false),
    ROW(47, 47, FACTORY, TENKEY_UINT, LOOP_SECONDS, false),
    ROW(48, 48, FACTORY, TENKEY_FLOAT, ILIM_30C, false),
    ROW(49, 49, FACTORY, TENKEY_FLOAT, ILIM_40C, false),
    ROW(50, 50, FACTORY, TENKEY_FLOAT, ILIM_50C, false),
    ROW(51, 51, FACTORY, TENKEY_FLOAT, ILIM_60C, false),
    ROW(52, 52, FACTORY, TENKEY_FLOAT, ILIM_70C, false),
    ROW(53, 53, FACTORY, TENKEY_FLOAT, ILIM_FACTOR, false),
    ROW(123, 123, OWN, OWN, UPDATE_FIRMWARE, false),
    ROW(140, 140, FACTORY, CONFIRM, LOAD_WAVES, true),
    ROW(147, 147, FACTORY, CONFIRM, RECORD_TUNING, true),
    ROW(148, 148, FACTORY, CONFIRM, CANCEL_TUNING, false),
    ROW(150, 150, SERVICE, CONFIRM, BACKUP_FIRMWARE, true),
    ROW(410, 410, FACTORY, CONFIRM, MONITOR_PID, false),
    ROW(411, 411, FACTORY, CONFIRM, MONITOR_USB, false),
#if APP_EARLIER_RELEASE
    // The earlier release has no SD card status, commissioning or qualification services; its 471
    // erases all log records (a FAT format of the card).
    ROW(471, 471, OWN, OWN, ERASE_LOG_RECORDS, false),
#else
    ROW(467, 467, OWN, OWN, SD_IDENTITY, false),
    ROW(468, 468, OWN, OWN, MEDIA_DASHBOARD, false),
    ROW(469, 472, OPERATOR, RETIRED, RETIRED, false),
    ROW(473, 473, OWN, OWN, CONFIG_STATUS, false),
    ROW(474, 474, OPERATOR, RETIRED, RETIRED, false),
#endif
    ROW(475, 475, OPERATOR, MESSAGE, CLOCK_REPORT, false),
    ROW(476, 476, OPERATOR, LIST, CLOCK_STEP, false),
    ROW(477, 477, FACTORY, CONFIRM, CLOCK_CALIBRATION, false),
    ROW(478, 478, FACTORY, CONFIRM, CLOCK_ACCURACY, false),
#if !APP_EARLIER_RELEASE
    ROW(480, 489, OWN, OWN, QUALIFICATION, false),
#endif
    ROW(501, 501, OPERATOR, INFO, DOOR_1_CALIBRATION, false),
    ROW(502, 502, OPERATOR, MESSAGE, DOOR_COUNT, false),
    ROW(503, 503, OPERATOR, INFO, DOOR_2_CALIBRATION, false),
    ROW(504, 504, OPERATOR, CONFIRM, FACTORY_RESET, false),
    ROW(505, 505, OPERATOR, DATA_ENTRY, LOOP_4MA, false),
    ROW(506, 506, OPERATOR, DATA_ENTRY, LOOP_20MA, false),
    ROW(507, 507, OPERATOR, LIST, DOOR_SENSOR, false),
    ROW(510, 510, OPERATOR, LIST, MODEL, false),
    ROW(511, 511, OPERATOR, TENKEY_UINT, SERIAL_NUMBER, false),
    ROW(512, 512, OPERATOR, KEYBOARD, PART_ID, false),
    ROW(513, 513, OPERATOR, MESSAGE, DOOR_OVERRIDE, false),
    ROW(514, 514, OPERATOR, CONFIRM, TEMPERATURE_OFFSET, false),
    ROW(524, 524, OPERATOR, CONFIRM, SOFT_FACTORY_RESET, false),
    ROW(750, 750, OPERATOR, TENKEY_UINT, OPERATOR_CODE, false),
};

#undef ROW

// This row is not in gServiceCodeTable, so its First and Last of 0 are never matched. Its ALL
// level and INVALID screen send serviceCodeOpen to the invalid-code message at ALL_ACCESS.
const S_ServiceCode gServiceCodeInvalid = {
    0, 0, SERVICE_CODE_LEVEL_ALL, SERVICE_SCREEN_INVALID, SERVICE_TARGET_INVALID, false};

// Reads digits until the first non-digit or the terminator, so "12a" reads 12. A null pointer
// reads 0, which serviceCodeFind maps to the SOUND_0 row.
uint32_t serviceCodeRead(const char* text) {
    uint32_t code = 0;
    for (const char* p = text; p != nullptr && *p >= '0' && *p <= '9'; ++p) {
        const uint32_t digit = static_cast<uint32_t>(*p - '0');
        // Checks before multiplying so the value cannot wrap. With code 429496729 and digit 5,
        // (4294967295 - 5) / 10 is 429496729, which is not exceeded, so the result is 4294967295.
        // With digit 6 the bound is 429496728, which is exceeded, so UINT32_MAX is returned at
        // once.
        if (code > (UINT32_MAX - digit) / 10u) {
            return UINT32_MAX;
        }
        code = code * 10u + digit;
    }
    return code;
}

const S_ServiceCode* serviceCodeFind(uint32_t code) {
    // Linear scan in table order, and the first row whose range holds the code wins. In the later
    // release 470 lands on the 469..472 retired row. In the earlier release 470 matches nothing
    // and gets gServiceCodeInvalid, as 1000 does in both.
    for (size_t i = 0; i < SERVICE_CODE_TABLE_ROWS; ++i) {
        const S_ServiceCode& row = gServiceCodeTable[i];
        if (code >= row.First && code <= row.Last) {
            return &row;
        }
    }
    return &gServiceCodeInvalid;
}

E_ScreenAccess serviceCodeAccess(E_ServiceCodeLevel level) {
    // NONE, OWN and ALL all fall to the default and get ALL_ACCESS.
    switch (level) {
    case SERVICE_CODE_LEVEL_OPERATOR:
        return OPERATOR_ACCESS;
    case SERVICE_CODE_LEVEL_SERVICE:
        return SERVICE_ACCESS;
    case SERVICE_CODE_LEVEL_FACTORY:
        return FACTORY_ACCESS;
    default:
        return ALL_ACCESS;
    }
}
