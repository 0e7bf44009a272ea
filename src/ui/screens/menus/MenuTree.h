// The menu tree: the settings and temperature control menus and their return screens.
#pragma once

// Opens the settings menu.
void appMenuSettings(void);
// Opens the temperature control menu.
void appMenuTempCtrl(void);
