// Zoom and pan of the chart's time window: the ten actions (zoom out, zoom in, zoom in on one of
// the six sections of the plot, pan left, pan right) planned in advance whenever the window
// changes (whether each is possible and which window it gives), applied on a press, and the
// window the chart opens with. GUI-free: the chart screen shows the buttons of the possible
// actions and redraws (ui/screens/chart/ChartScreens.h). Runs on the GUIX system thread.
//
// A window is possible when it starts at or after the oldest real point of the chart cache
// (gChartLogJrwTimeStamp_Lo) and ends at or before mGraphJrwTimeStamp_Hi, the newest time the
// chart may show. Times are system time (seconds since 2017) in unsigned 32 bits.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "chart/ChartColumns.h"

typedef enum E_ZoomPanActions : uint8_t {
    ZOOM_PAN_ACTION_ZOOM_OUT = 0,
    ZOOM_PAN_ACTION_ZOOM_IN_BUTTON = 1,
    ZOOM_PAN_ACTION_ZOOM_IN_AREA_0 = 2,
    ZOOM_PAN_ACTION_ZOOM_IN_AREA_1 = 3,
    ZOOM_PAN_ACTION_ZOOM_IN_AREA_2 = 4,
    ZOOM_PAN_ACTION_ZOOM_IN_AREA_3 = 5,
    ZOOM_PAN_ACTION_ZOOM_IN_AREA_4 = 6,
    ZOOM_PAN_ACTION_ZOOM_IN_AREA_5 = 7,
    ZOOM_PAN_ACTION_PAN_LEFT = 8,
    ZOOM_PAN_ACTION_PAN_RIGHT = 9,
    ZOOM_PAN_ACTION_MAX_ACTIONS = 10, // the count of actions
} E_ZoomPanActions;

#define ZP_NOT_POSSIBLE 0u
#define ZP_IS_POSSIBLE 1u
#define GRAPH_ZOOM_AREAS 6u

typedef struct S_ZoomPanFunctionStruct {
    uint8_t OurAction; // E_ZoomPanActions
    uint32_t IsPossible;
    uint32_t NewLoTime; // the window the action gives (unused while impossible)
    uint32_t NewCenterTime;
    uint32_t NewHiTime;
} S_ZoomPanFunctionStruct;

extern S_ZoomPanFunctionStruct tlqGr_ZoomPan[ZOOM_PAN_ACTION_MAX_ACTIONS + 1];

// The oldest time the chart may show (the oldest real point of the chart cache); with
// mGraphJrwTimeStamp_Hi (ChartColumns.h) the bounds every plan is checked against.
extern uint32_t mGraphJrwTimeStamp_Lo;
// Reads the data bounds of the chart cache under its publication counter into
// mGraphJrwTimeStamp_Hi (the newest real point, or the clock when the cache holds none) and
// mGraphJrwTimeStamp_Lo. False, with both unchanged, while the cache is being written.
bool graphReadDataBounds(void);

// Rounding down to a whole hour and to a half hour.
uint32_t makeEvenHour(uint32_t t);
uint32_t makeEvenHalfHour(uint32_t t);

// The chart's state as it opens: the column colours, the 12-hour level and the window of 12 hours
// ending at the newest real point of the chart cache (at the clock when it holds none).
void openGraphWindow(void);
// Plans all ten actions for the current window, level and data bounds.
void planZoomPanWindows(void);
// Applies a planned action: the window, the level and whether the chart keeps following the
// newest data (`follow_newest`, in and out). False, with nothing changed, when the action is not
// possible.
bool applyZoomPanAction(E_ZoomPanActions action, bool* follow_newest);
// The window of `span` seconds ending at mGraphJrwTimeStamp_Hi (unchanged when the span is 0 or
// longer than that time).
void anchorGraphToNewest(uint32_t span);

// Planning steps.
void populateAction(E_ZoomPanActions action, uint32_t is_possible, uint32_t lo, uint32_t centre, uint32_t hi);
void considerAndPopulateAnyNewTime(E_ZoomPanActions action, uint32_t lo, uint32_t centre, uint32_t hi);
void populateNewestAnchoredAction(E_ZoomPanActions action, uint32_t span);
