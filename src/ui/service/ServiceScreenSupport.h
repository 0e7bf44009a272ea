// What the service screens and the export dialogue share: the settings menu they return to and
// the text of a string id. GUI system thread only.
#pragma once

#include "gx_api.h"

// The settings menu's return screen (MenuSettingsScreen).
GX_WIDGET* serviceSettingsReturn(void);
// The text of string `id` in the active language; "" when it has none.
const GX_CHAR* serviceStringOf(GX_RESOURCE_ID id);
