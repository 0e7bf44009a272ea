// The chart's geometry on the screen and what is drawn around the traces: the plot's rows and
// columns, the axes, the dashed grid lines of the vertical scale and of the six time sections,
// and the time and date labels under the plot. GUI-free: the chart screen draws from these.
#pragma once

#include <stdint.h>

// The plot: column c of the chart at x = 80 + c, from row 51 down to row 299; the axes at x = 78
// and y = 300.
#define TLQ_GRAPH_V_LINE_TOP_ABS 51
#define TLQ_GRAPH_V_LINE_BOTTOM_ABS 299
#define TLQ_GRAPH_H_LINE_LEFT_ABS 80
#define TLQ_GRAPH_H_LINE_RIGHT_ABS 799
#define TLQ_GRAPH_BOTTOM 300
#define TLQ_GRAPH_LEFT 79
#define TLQ_GRAPH_WIDTH 720
#define TLQ_GRAPH_HEIGHT 250
#define TLQ_GRAPH_Y_AXIS_X 78
// Measured points are drawn only up to this row (a point on the bottom axis is off the scale).
#define TLQ_GRAPH_LOWEST_DRAWN_POINT_ROW 298

// The dashed vertical lines at the end of each of the first five 120-column sections.
#define X_GRID_LINE_120 199
#define X_GRID_LINE_240 319
#define X_GRID_LINE_360 439
#define X_GRID_LINE_480 559
#define X_GRID_LINE_600 679
#define GRAPH_X_GRID_LINES 5u

// The rows of the 13 label prompts of the vertical scale (E_GraphYTick order).
#define Y_GRID_LINE_0 51
#define Y_GRID_LINE_42 93
#define Y_GRID_LINE_50 101
#define Y_GRID_LINE_63 114
#define Y_GRID_LINE_83 134
#define Y_GRID_LINE_100 151
#define Y_GRID_LINE_125 176
#define Y_GRID_LINE_150 201
#define Y_GRID_LINE_167 218
#define Y_GRID_LINE_188 239
#define Y_GRID_LINE_200 251
#define Y_GRID_LINE_208 259
#define Y_GRID_LINE_250 300

// Dash patterns, in steps of 29 pixels from the axis: a major line has 8 pixels at 9..16 and 3 at
// 26..28 of each step, a minor line only the 3.
#define GRAPH_DASH_STEP 29
#define GRAPH_DASH_LONG_FIRST 9
#define GRAPH_DASH_LONG_LAST 16
#define GRAPH_DASH_SHORT_FIRST 26
#define GRAPH_DASH_SHORT_LAST 28
// The horizontal dashes start at the axis and end at the window's right edge; the vertical ones
// run up from the row above the axis to below the plot's top.
#define GRAPH_DASH_H_FIRST_X 78
#define GRAPH_DASH_H_LAST_X 798
#define GRAPH_DASH_V_FIRST_Y 298

// The distance in pixels between two labels of a scale of `labels` labels (0 for another count),
// and the dashed rows of its labels between the top and the axis; the count of rows.
uint32_t graphYLabelPitch(uint32_t labels);
uint32_t graphYMajorRows(uint32_t labels, const int16_t** rows);

// ----- time labels -----
#define GRAPH_X_TIME_CHARS 7u
#define GRAPH_X_DATE_CHARS 8u

// The time ("%2d:%02d") and date ("%2d Mon", empty when the day is that of the label before) of
// each label time tlqGr_X_GridLabelValues (ChartColumns.h), and the time of the window's right
// edge. The month names are the date picker's (monthStrings).
extern char tlqGr_X_GridLabelText[5][GRAPH_X_TIME_CHARS];
extern char tlqGr_X_GridLabelDateText[5][GRAPH_X_DATE_CHARS];
extern char tlqGr_X_NewestTimeText[GRAPH_X_TIME_CHARS];

// Formats the five label times and the right edge's time.
void fill_X_GridLabelTextArray(void);
