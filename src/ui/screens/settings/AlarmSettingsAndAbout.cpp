// The alarm settings and about screens. Until their screen logic is
// built the two screens show their tables as drawn, keep the header's model text and return home
// after their idle time-out.
#include "ui/screens/settings/AlarmSettingsAndAbout.h"

#include "core/AppVariables.h"
#include "ui/frame/HMI_MainEventHandler.h"
#include "ui/tables/TLQ_Gui_specifications.h"

UINT AlarmSettingScreenEventHandler(GX_WIDGET* window, GX_EVENT* event_ptr) {
    return appScreenDefaultEventProcess(window, event_ptr, &AlarmSettingScreen.AlarmSettingScreen_Header);
}

UINT AboutScreenEventHandler(GX_WIDGET* window, GX_EVENT* event_ptr) {
    return appScreenDefaultEventProcess(window, event_ptr, &AboutScreen.AboutScreen_Header);
}
