/*
 * Holds the display texts for the unit's identity and clock calibration. The model and part-ID
 * tables are both indexed by the configured model number, and appSafeModelIndex maps any
 * out-of-range number to entry 0 ("Not Configured"). The assembly text is picked by hardware
 * version, with "Unknown" for any version not listed.
 */
#include "ui/screens/settings/UnitIdentity.h"

#include <string.h>

#include "core/AppVariables.h"

// Indexed by gRamConfig.Sys_ModelNumber through appSafeModelIndex.
const char* const p2ModelStrings[NUM_MODEL_STRINGS] = {
    "Not Configured", "TLQ3", "TLQ3-2", "TLQ5", "TLQ5-2", "TLQ8", "TLQ8-2", "TLQ14", "TLQ14-2", "RV3",
    "RV3-2",          "RV5",  "RV5-2",  "RV8",  "RV8-2",  "RV14", "RV14-2",
};

// Same index as p2ModelStrings. Entries 9 to 16 repeat the part IDs of entries 1 to 8.
const char* const p2PartIdStrings[NUM_MODEL_STRINGS] = {
    "Not Configured", "WQT333",  "WQT333-E",  "WQT533",  "WQT533-E",  "WQT833",
    "WQT833-E",       "WQT1447", "WQT1447-E", "WQT333",  "WQT333-E",  "WQT533",
    "WQT533-E",       "WQT833",  "WQT833-E",  "WQT1447", "WQT1447-E",
};

// Step i adjusts the clock by i x 0.25818 seconds a day.
const char* const p2TimeCalibrationStrings[TIME_CALIBRATION_STRINGS] = {
    "Disabled",
    "0.3 seconds per day",
    "0.5 seconds per day",
    "0.8 seconds per day",
    "1.0 seconds per day",
    "1.3 seconds per day",
    "1.5 seconds per day",
    "1.8 seconds per day",
    "2.1 seconds per day",
    "2.3 seconds per day",
    "2.6 seconds per day",
    "2.8 seconds per day",
    "3.1 seconds per day",
    "3.4 seconds per day",
    "3.6 seconds per day",
    "3.9 seconds per day",
    "4.1 seconds per day",
    "4.4 seconds per day",
    "4.6 seconds per day",
    "4.9 seconds per day",
    "5.2 seconds per day",
    "5.4 seconds per day",
    "5.7 seconds per day",
    "5.9 seconds per day",
    "6.2 seconds per day",
    "6.5 seconds per day",
    "6.7 seconds per day",
    "7.0 seconds per day",
    "7.2 seconds per day",
    "7.5 seconds per day",
    "7.7 seconds per day",
    "8.0 seconds per day",
    "8.3 seconds per day",
    "8.5 seconds per day",
    "8.8 seconds per day",
    "9.0 seconds per day",
    "9.3 seconds per day",
    "9.6 seconds per day",
    "9.8 seconds per day",
    "10.1 seconds per day",
    "10.3 seconds per day",
    "10.6 seconds per day",
    "10.8 seconds per day",
    "11.1 seconds per day",
    "11.4 seconds per day",
    "11.6 seconds per day",
    "11.9 seconds per day",
    "12.1 seconds per day",
    "12.4 seconds per day",
    "12.7 seconds per day",
    "12.9 seconds per day",
    "13.2 seconds per day",
    "13.4 seconds per day",
    "13.7 seconds per day",
    "13.9 seconds per day",
    "14.2 seconds per day",
    "14.5 seconds per day",
    "14.7 seconds per day",
    "15.0 seconds per day",
    "15.2 seconds per day",
    "15.5 seconds per day",
    "15.7 seconds per day",
    "16.0 seconds per day",
    "16.3 seconds per day",
};

// Out-of-range model numbers fall back to 0, so the tables are never read past their end.
uint32_t appSafeModelIndex(void) {
    const uint32_t model = gRamConfig.Sys_ModelNumber;
    return model < NUM_MODEL_STRINGS ? model : 0u;
}

// Copies the text and its terminator. The buffer must hold the longest entry, "Not Configured",
// which needs 15 bytes.
void PutModelIntoString(char* buffer) {
    const char* text = p2ModelStrings[appSafeModelIndex()];
    const size_t length = strlen(text);
    memcpy(buffer, text, length + 1u);
}

// Only versions 0 and 1 have an assembly number; any other version gives "Unknown".
const char* GetAssyNumberString(uint32_t hardware_version) {
    switch (hardware_version) {
    case 0:
        return "3920447";
    case 1:
        return "3920518";
    default:
        return "Unknown";
    }
}
