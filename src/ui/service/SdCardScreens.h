// The SD card and configuration status screens and the guarded whole-card initialization: service
// 467 (card status and identity), 468 (media commissioning dashboard, the way into the
// initialization), 473 (configuration status), and the two warnings before an initialization,
// entered from the dashboard or from the home screen's SD card notice. Each screen shows one copy
// of the status taken when it opens. GUI system thread only.
//
// The whole-card initialization erases the card. It asks for the factory level on both ways in:
// from the dashboard (which needs it to open) and from the home notice, whose warnings ask for the
// code themselves. A refused request is shown at every level, so that whoever reached it sees why.
#pragma once

#include <stdbool.h>

// The initialization dialogue was entered from the home notice (its way back is the home screen).
extern bool mJrwFormatFromHome;

void appSdCardIdentity(void);
void appJrwMediaDashboard(void);
void appConfigSemanticStatus(void);

// The dialogue: entered from the dashboard or from the home notice.
void appJrwMediaServiceFirstWarning(void);
void appJrwMediaHomeFirstWarning(void);
void appJrwMediaFirstWarning(void);
void appJrwMediaFinalWarning(void);
void appJrwMediaInitialize(void);
void appJrwMediaReturn(void);
