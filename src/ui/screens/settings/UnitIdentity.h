// The unit's identity as the screens, the export and the evidence files show it: the model name
// and part ID tables by configured model number, the assembly number by hardware version, and the
// labels of the clock adjustment steps.
#pragma once

#include <stddef.h>
#include <stdint.h>

#define NUM_MODEL_STRINGS 17
// Room a caller gives PutModelIntoString: the longest model text and its end.
#define MODEL_STRING_MIN_CHARS 15
#define TIME_CALIBRATION_STRINGS 64

extern const char* const p2ModelStrings[NUM_MODEL_STRINGS];
// The part ID that belongs to each model (same index).
extern const char* const p2PartIdStrings[NUM_MODEL_STRINGS];
// Labels of the clock adjustment steps 0 to 63: "Disabled", then the step's seconds per day.
extern const char* const p2TimeCalibrationStrings[TIME_CALIBRATION_STRINGS];

// The configured model number, or 0 ("Not Configured") when it is outside the table.
uint32_t appSafeModelIndex(void);
// Copies the configured model's text into `buffer` (at least MODEL_STRING_MIN_CHARS bytes).
void PutModelIntoString(char* buffer);
// The board's assembly number by hardware version: "3920447", "3920518" or "Unknown".
const char* GetAssyNumberString(uint32_t hardware_version);
