// What the settings screens share: their button callbacks and how they are opened.
#pragma once

#include <stdint.h>

#include "gx_api.h"

// A button callback of a screen record.
typedef void (*AppCallback)(void);

// Access levels the settings screens ask for.
#define SETTINGS_ALL_ACCESS 0u
#define SETTINGS_OPERATOR_ACCESS 1u

// Opens a settings screen at its access level with the idle time-out (returns home after 240 s).
void appSettingsScreenOpen(uint8_t level, GX_WIDGET* screen);
