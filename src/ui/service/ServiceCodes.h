// The service-code screen and its dispatcher: "Service Functions" in the settings menu opens a
// ten-key entry for a code; its forward button reads the code and opens what the code's row of
// the table (ui/service/ServiceCodeTable.h) names, at the row's access level, through the access
// gate. GUI system thread only.
#pragma once

#include <stdint.h>

#include "gx_api.h"
#include "ui/service/ServiceCodeTable.h"

// The service-code entry (settings menu, "Service Functions").
void appMenuSettings_SpecialFunction_EnterCode(void);
// Its forward button: reads the code from the entry and dispatches it.
void appMenuSettings_SpecialFunction_ExecCode(void);
// Opens what `row` names for `code` (the code matters only for rows of several codes).
void serviceCodeOpen(const S_ServiceCode* row, uint32_t code);

// The message shown instead of a screen that needs a USB drive when none is mounted: "No USB
// Drive Found !" with a cancel button back to the settings menu, at `access` with crumb `crumb`.
void appServiceNoUsbDrive(E_ScreenAccess access, GX_RESOURCE_ID crumb);
