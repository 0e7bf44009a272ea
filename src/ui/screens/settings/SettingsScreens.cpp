/*
 * Opens a settings screen with the idle time-out; the access level is ignored.
 */
#include "ui/screens/settings/SettingsScreens.h"

#include "ui/frame/HMI_MainEventHandler.h"

void appSettingsScreenOpen(uint8_t level, GX_WIDGET* screen) {
    (void)level;
    newScreenWithTimeout(screen, IDLE_TIME_OUT_TICKS, 0);
}
