// The temperature chart's 720 pixel columns, built from the SD card service's chart window
// (sdcard/SdCardChartCache.h), with the zoom levels and the time window the chart shows. All of it
// runs on the GUIX system thread; every build reads the chart window under its publication
// counter and says whether the columns came from one unchanged publication.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "gx_api.h"

// ----- zoom levels -----
typedef enum E_ZoomLevel : uint8_t {
    ZOOM_LEVEL_24_HR = 0,
    ZOOM_LEVEL_12_HR = 1,
    ZOOM_LEVEL_6_HR = 2,
    ZOOM_LEVEL_3_HR = 3,
    ZOOM_LEVEL_1_HR = 4,
    ZOOM_LEVEL_MAX_LEVEL = 5, // the count of levels, never a current level
} E_ZoomLevel;

// The current level (ZOOM_LEVEL_12_HR at start-up) and what setPixInfo derives from it: seconds per
// column and per section of 120 columns.
extern E_ZoomLevel mCurrentZoom;
extern uint32_t mSecPerPix;
extern uint32_t mSecPerXSection;
// Span of the window at a level, in seconds (0 for an unknown level).
uint32_t graphZoomSpanSeconds(E_ZoomLevel level);
// Sets mSecPerPix and mSecPerXSection from mCurrentZoom.
void setPixInfo(void);

// ----- the time window -----
// Times (system time, seconds since 2017) of column 0, of the middle and of the right edge; used
// through their low 32 bits.
extern int64_t tlqGr_LoTime;
extern int64_t tlqGr_CenterTime;
extern int64_t tlqGr_HiTime;
// The newest time the chart may show.
extern uint32_t mGraphJrwTimeStamp_Hi;

// ----- columns -----
#define GRAPH_COLUMNS 720u
// The columns drawn inside the plot window (x 80 to 798); the last one, at x 799, lies right of the
// window and is clipped.
#define GRAPH_DRAWN_COLUMNS 719u
#define GRAPH_COLUMN_ENTRIES 721u
#define GRAPH_FIRST_COLUMN_X 80
#define GRAPH_NO_VALUE_ROW 299
#define GRAPH_COLUMNS_PER_SECTION 120u
#define GRAPH_X_LABELS 5u

typedef struct S_GraphColumn {
    uint32_t Timestamp; // start time of the column
    GX_POINT TargetPointMinus;
    GX_POINT TargetPoint;
    GX_POINT TargetPointPlus;
    uint32_t TargetPixel;
    GX_POINT ActualPoint;
    uint32_t ActualPixel;
    uint32_t BackgroundColor; // colour id
    float TargetVal;          // degrees Celsius of the column's chosen slot
    float ActualVal;          // NaN when that slot carried no chamber temperature
    uint32_t EventFlags;      // LOG_SYSTEM_ bits of the column's most important slot
    uint32_t EventType;       // FILL or INTR of the chosen slot; BLNK while the column has none
} S_GraphColumn;

static_assert(sizeof(S_GraphColumn) == 48, "graph column size");

extern S_GraphColumn tlqGr_PixelCol[GRAPH_COLUMN_ENTRIES];

// Column colours by event (colour ids).
extern uint32_t tlqGr_ColorBackground;
extern uint32_t tlqGr_ColorDoorOpen;
extern uint32_t tlqGr_ColorWarning;
extern uint32_t tlqGr_ColorError;
extern uint32_t tlqGr_ColorPowerFail;

// X labels: their count and their times.
extern uint32_t tlqGr_X_NumberOfGridLabels;
extern uint32_t tlqGr_X_GridLabelValues[GRAPH_X_LABELS];

// Importance of the events of a flags word: 4 error, 3 warning, 2 power off or on, 1 door open,
// 0 none.
uint32_t graphEventPriority(uint32_t flags);
// True when chart window slot `index` holds a real point the chart may show.
bool chartDataIndexIsReal(uint32_t index);
// Rebuilds every column and the X label times from the chart window. True when the build came
// from one unchanged, consistent publication of the window; false leaves columns the caller must
// not show (and changes none when the window was being written when the build began).
bool populateNewGraphData(void);
