// The temperature chart screen and its legend, on the GUIX system thread: the chart opens at the
// 12 hours ending at the newest data, redraws within a timer period (200 ms) of every change of
// the chart cache (following the newest data unless the operator panned away), zooms and pans by
// its buttons and its six plot areas, takes the review command word written by a debugger, and
// returns home five minutes after its last button.
//
// The one way in is appGraphTempOpen (the home screen's chart button, once the chart cache has
// loaded); appMainDatalogWait shows the waiting screen while it loads.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "gx_api.h"
#include "ui/access/AccessRules.h"

// ----- the chart review command word -----
// A debugger writes one of these into gGraphReviewCommand; the screen shown takes it and writes 0.
// Four ASCII letters each, the first in the most significant byte. OPEN is the home screen's.
#define GRAPH_REVIEW_COMMAND_OPEN 0x47524F50u      // "GROP"
#define GRAPH_REVIEW_COMMAND_ZOOM_OUT 0x47525A4Fu  // "GRZO"
#define GRAPH_REVIEW_COMMAND_ZOOM_IN 0x47525A49u   // "GRZI"
#define GRAPH_REVIEW_COMMAND_PAN_LEFT 0x4752504Cu  // "GRPL"
#define GRAPH_REVIEW_COMMAND_PAN_RIGHT 0x47525052u // "GRPR"
extern volatile uint32_t gGraphReviewCommand;

// Five minutes after the last chart button, review command or zoom area, the chart goes home.
#define GRAPH_RETURN_TO_MAIN_MS 300000u

// ----- the chart screen's parameter record -----
typedef void (*GraphTempButtonFunction)(void);

typedef struct S_GraphTempScreenCache {
    uint32_t screenInit;                // 0 until the first event has set the screen up
    uint32_t returnToMainMarkTime;      // millisecond mark of the last button
    uint32_t graphToExportMarkTime;     // (no export button on this chart)
    uint32_t lastRenderedChartSequence; // gChartDataSequence at the last refresh
    bool activateExportButton;          // (no export button on this chart)
    bool followNewest;                  // the window ends at the newest data and moves with it
} S_GraphTempScreenCache;

typedef struct S_GraphTempScreen {
    E_ScreenAccess enumAccess; // the access level the chart opens at
    GX_RESOURCE_ID gxStrIdCrumb;
    GX_WIDGET* p2gxWidReturnScreen;
    GraphTempButtonFunction fnTaskBtn0;
    GX_RESOURCE_ID gxPixIdTaskBtn0Bg;
    GraphTempButtonFunction fnTaskBtn2;
    GX_RESOURCE_ID gxPixIdTaskBtn2Bg;
    GraphTempButtonFunction fnTaskBtn3;
    GX_RESOURCE_ID gxPixIdTaskBtn3Bg;
    GraphTempButtonFunction fnTaskBtn5;
    GX_RESOURCE_ID gxPixIdTaskBtn5Bg;
    GraphTempButtonFunction fnTaskBtn6;
    GX_RESOURCE_ID gxPixIdTaskBtn6Bg;
    GraphTempButtonFunction fnTaskBtn8; // stored only (the export dialogue): no button 8 here
    GX_RESOURCE_ID gxPixIdTaskBtn8Bg;
    GraphTempButtonFunction fnTaskBtn9;
    GX_RESOURCE_ID gxPixIdTaskBtn9Bg;
    S_GraphTempScreenCache Cache;
} S_GraphTempScreen;

extern S_GraphTempScreen S_GraphTemp;

// ----- opening -----
// The chart's entry: opens the chart screen at the 12 hours ending at the newest data, following
// it, with the chart's buttons. Call it when the chart cache has loaded and is not being written.
void appGraphTempOpen(void);
// The waiting screen while the chart cache loads (its handler tries the chart again).
void appMainDatalogWait(void);
// Fills S_GraphTemp and shows the chart screen through the access gate, with its 200 ms timer
// (10 / 10 ticks).
void newGraphTempScreen(E_ScreenAccess enumAccess, GX_RESOURCE_ID gxStrIdCrumb,
                        GX_WIDGET* p2gxWidReturnScreen, GraphTempButtonFunction fn0, GX_RESOURCE_ID pix0,
                        GraphTempButtonFunction fn2, GX_RESOURCE_ID pix2, GraphTempButtonFunction fn3,
                        GX_RESOURCE_ID pix3, GraphTempButtonFunction fn5, GX_RESOURCE_ID pix5,
                        GraphTempButtonFunction fn6, GX_RESOURCE_ID pix6, GraphTempButtonFunction fn8,
                        GX_RESOURCE_ID pix8, GraphTempButtonFunction fn9, GX_RESOURCE_ID pix9);
// The chart's state as it opens (window, level, colours), its plan and its columns.
void initializeGraphTemp(void);

// ----- zoom and pan -----
// Plans the ten zoom and pan actions and shows the task buttons of the possible ones.
void planZoomPanActions(void);
// Applies a planned action (E_ZoomPanActions), re-plans and redraws; nothing when impossible.
void performZoomPanButtonAction(uint32_t action);

// ----- the buttons -----
void appGraphTemp_OnBtnReturn(void);
void appGraphTemp_OnBtnZoomOut(void);
void appGraphTemp_OnBtnZoomIn(void);
void appGraphTemp_OnBtnPanLeft(void);
void appGraphTemp_OnBtnPanRight(void);
void appGraphTemp_OnBtnLegend(void);
// A chart button, zoom area or review command was used now: the five minutes start again.
void refreshGraphInteractionMark(void);

// ----- drawing -----
// Rebuilds the columns from the chart cache; only when they came from one consistent publication
// it applies the vertical scale, sets the labels and marks the plot for redrawing.
void updateGraphTemp(void);
// The time and date labels under the plot.
void display_X_GridText(void);
// The plot window ChartWindow is drawn by DrawGraphTemp (bound by the screen's table).
