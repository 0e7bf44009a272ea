// The alarm settings and about screens, and the unit's model text. Until their screen logic is
// built the two screens show their tables as drawn, keep the header's model text and return home
// after their idle time-out.
#include "ui/screens/settings/AlarmSettingsAndAbout.h"

#include <string.h>

#include "core/AppVariables.h"
#include "ui/frame/HMI_MainEventHandler.h"
#include "ui/tables/TLQ_Gui_specifications.h"

const char* const p2ModelStrings[NUM_MODEL_STRINGS] = {
    "Not Configured", "TLQ3", "TLQ3-2", "TLQ5", "TLQ5-2", "TLQ8", "TLQ8-2", "TLQ14", "TLQ14-2", "RV3",
    "RV3-2",          "RV5",  "RV5-2",  "RV8",  "RV8-2",  "RV14", "RV14-2",
};

uint32_t appSafeModelIndex(void) {
    const uint32_t model = gRamConfig.Sys_ModelNumber;
    return model < NUM_MODEL_STRINGS ? model : 0u;
}

void PutModelIntoString(char* buffer) {
    const char* text = p2ModelStrings[appSafeModelIndex()];
    const size_t length = strlen(text);
    memcpy(buffer, text, length + 1u);
}

UINT AlarmSettingScreenEventHandler(GX_WIDGET* window, GX_EVENT* event_ptr) {
    return appScreenDefaultEventProcess(window, event_ptr, &AlarmSettingScreen.AlarmSettingScreen_Header);
}

UINT AboutScreenEventHandler(GX_WIDGET* window, GX_EVENT* event_ptr) {
    return appScreenDefaultEventProcess(window, event_ptr, &AboutScreen.AboutScreen_Header);
}
