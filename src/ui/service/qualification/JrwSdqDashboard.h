// The qualification dashboard on the message screen: eight widgets added to MsgNavScreen at run
// time (the banner, the phase, the progress bar, the instruction, the power-cycle alert and its
// three lines, the labels of the two task buttons), refreshed once a second from a consistent copy
// of the qualification status block while mJrwSdqDashboardActive is set. The decisions are
// JrwSdqDashboardRules.h; this puts them on the screen. GUI system thread only.
#pragma once

#include <stdbool.h>

#include "gx_api.h"
#include "ui/service/qualification/JrwSdqDashboardRules.h"

// The widgets exist (created once per power-up, never deleted).
extern bool mJrwSdqDashboardWidgetsCreated;
// The operator's stop was accepted; cleared once the stopped run has ended.
extern bool mJrwSdqAbortPending;
// What the last refresh composed (the summary line goes into the message screen's char512).
extern S_JrwSdqDashboardView mJrwSdqView;

// The dashboard's widgets (children of MsgNavScreen).
typedef struct S_JrwSdqDashboardWidgets {
    GX_PROMPT BannerPrompt;
    GX_PROMPT PhasePrompt;
    GX_PROGRESS_BAR ProgressBar;
    GX_MULTI_LINE_TEXT_VIEW ActionText;
    GX_PROMPT PowerAlertPrompt;
    GX_MULTI_LINE_TEXT_VIEW PowerInstructions;
    GX_PROMPT ExitLabel;
    GX_PROMPT ActionLabel;
} S_JrwSdqDashboardWidgets;
extern S_JrwSdqDashboardWidgets mJrwSdqWidgets;

// Creates the eight widgets once; the first failing creation's status is returned at once (the
// widgets then count as absent). GX_SUCCESS when they exist.
UINT appJrwSdqCreateDashboardWidgets(void);
// Creates the widgets if needed, moves the message screen's text below them and shows them (the
// power-cycle alert hidden).
void appJrwSdqShowDashboardWidgets(void);
// Hides the widgets and gives the message screen its text area and task button 9 back.
void appJrwSdqHideDashboardWidgets(void);
// One refresh from the status block.
void refreshJrwSdqDashboard(void);
// The qualification's status as the screens show it and decide on it: a fresh whole copy when one
// comes within a few tries, else the last whole copy the screens had (the GUI thread never waits
// for the SD Card Thread).
const S_JrwSdQualificationStatus* appJrwSdqStatusShown(void);
// The banner's fill and text colours.
void appJrwSdqSetBannerColors(GX_RESOURCE_ID fill, GX_RESOURCE_ID text);
// Fill colours with the disabled fill equal to the normal one.
void appJrwSdqWidgetFillColorSet(GX_WIDGET* widget, GX_RESOURCE_ID normal, GX_RESOURCE_ID selected,
                                 GX_RESOURCE_ID disabled);
// Registers show, hide and refresh with the message screen.
void appJrwSdqRegisterDashboard(void);
