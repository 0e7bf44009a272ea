// The chart's vertical scale: chosen from the values the 720 columns are about to show (degrees
// per label, number of labels and of minor grid lines, value of the bottom label), the label
// texts, and every column's set point and temperature turned into pixel rows of the plot (row 300
// at the bottom, 250 pixels high). Runs on the GUIX system thread inside the chart update.
//
// A value of 5.0 degrees or less is no value everywhere here (a column without a slot, a power
// off or on column); so is a value that is not a finite number (a reading without a chamber
// temperature carries NaN).
#pragma once

#include <stdbool.h>
#include <stdint.h>

typedef enum E_NumberOfLegends : uint32_t {
    THREE_LEGENDS = 3,
    FOUR_LEGENDS = 4,
    FIVE_LEGENDS = 5,
    SIX_LEGENDS = 6,
    SEVEN_LEGENDS = 7,
} E_NumberOfLegends;

typedef enum E_NumberOfMinorGrids : uint32_t {
    ONE_MINOR_GRID = 1,
    THREE_MINOR_GRIDS = 3,
    FOUR_MINOR_GRIDS = 4,
} E_NumberOfMinorGrids;

// The plot's rows: the bottom axis, the top, and its height in pixels.
#define GRAPH_PLOT_BOTTOM_ROW 300
#define GRAPH_PLOT_HEIGHT 250
// Values at or below this are no value.
#define GRAPH_NO_VALUE_LIMIT 5.0f
// Highest pixel heights of the set-point mark and of the temperature point.
#define GRAPH_TARGET_PIXEL_MAX 248u
#define GRAPH_ACTUAL_PIXEL_MAX 249u
// Lowest pixel height of a temperature on the scale (at or above the bottom label): its
// three-pixel point then lies on the rows just above the axis, the lowest a point is drawn.
#define GRAPH_ACTUAL_PIXEL_MIN 2u

// The 13 label prompts at the left of the plot, top to bottom; the number in the name is the
// label's distance in pixels below the plot's top row.
typedef enum E_GraphYTick : uint32_t {
    Y_TICK_0,
    Y_TICK_42,
    Y_TICK_50,
    Y_TICK_63,
    Y_TICK_83,
    Y_TICK_100,
    Y_TICK_125,
    Y_TICK_150,
    Y_TICK_167,
    Y_TICK_188,
    Y_TICK_200,
    Y_TICK_208,
    Y_TICK_250,
    Y_TICK_COUNT,
} E_GraphYTick;

#define GRAPH_Y_LABELS_MAX 7u
#define GRAPH_Y_LABEL_CHARS 7u // 6 characters and the terminator

// The current scale.
extern uint32_t tlqGr_Y_NumberOfGridLabels; // 3 to 7
extern uint32_t tlqGr_Y_NumberOfMinorGrids; // 1, 3 or 4
// Label texts, 0 the top one.
extern char tlqGr_Y_GridLabelText[GRAPH_Y_LABELS_MAX][GRAPH_Y_LABEL_CHARS];
// What each of the 13 label prompts shows (empty for the prompts the scale does not use).
extern char tlqGr_Y_TickText[Y_TICK_COUNT][GRAPH_Y_LABEL_CHARS];

// The largest multiple of `gradation` not above `value` (0 when that is at most one gradation),
// and the smallest one above it; `value` is taken as a whole number (plus 0.0005, truncated).
float findGradBelowValue(int gradation, float value);
float findGradAboveValue(int gradation, float value);
// One label: the value with one decimal ("37.5", "100.0").
void fill_Y_LegendText(char* text, float value);
// The prompts that show the labels of a scale of `labels` labels, top to bottom; the count.
uint32_t graphYTicksForLabels(uint32_t labels, const E_GraphYTick** ticks);

// Chooses the scale from the values of the columns that are drawn (not the clipped last one) and
// applies it (populateAxisValues_Y).
void calculateGraphTempRange(void);
// Applies a scale: the counts, the label texts and the pixel rows of all 720 columns.
void populateAxisValues_Y(E_NumberOfLegends labels, E_NumberOfMinorGrids minor_grids, float degrees_per_label,
                          float bottom_value);
