// The alarm settings and about screens, and the unit's identity as the screens show it: the
// model name table and the model text of the configured model.
#pragma once

#include <stdint.h>

#define NUM_MODEL_STRINGS 17
// Room a caller gives PutModelIntoString: the longest model text and its end.
#define MODEL_STRING_MIN_CHARS 15

extern const char* const p2ModelStrings[NUM_MODEL_STRINGS];

// The configured model number, or 0 ("Not Configured") when it is outside the table.
uint32_t appSafeModelIndex(void);
// Copies the configured model's text into `buffer` (at least MODEL_STRING_MIN_CHARS bytes).
void PutModelIntoString(char* buffer);
