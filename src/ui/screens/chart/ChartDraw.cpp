// The chart's update (columns, scale, labels) and the draw function of its plot window: column
// backgrounds by event, axes, the dashed grid, the red set-point marks and the green temperature
// points. Every pixel outside the window is clipped by the drawing context (column 719 at x = 799
// and the dashes past x = 798).
#include <math.h>

#include "chart/ChartColumns.h"
#include "chart/ChartGrid.h"
#include "chart/ChartScale.h"
#include "ui/screens/chart/ChartScreens.h"
#include "ui/screens/chart/ChartScreensInternal.h"
#include "ui/tables/TLQ_Gui_resources.h"
#include "ui/tables/TLQ_Gui_specifications.h"

// The canvas of the plot window, fetched again on each DrawGraphTemp.
GX_CANVAS* myCanvas;
// Holds the status of the latest GUIX call only; each drawing call overwrites it.
UINT tlqGr_Status;

// Ties the drawn columns to the dash range: the last drawn column lands on GRAPH_DASH_H_LAST_X.
static_assert(GRAPH_FIRST_COLUMN_X + static_cast<int>(GRAPH_DRAWN_COLUMNS) - 1 == GRAPH_DASH_H_LAST_X,
              "the drawn columns end at the plot window's right edge");

namespace {

// Maps a tick index to its Y label prompt, in the order of the array; the index must be below
// Y_TICK_COUNT.
GX_PROMPT* yTickPrompt(uint32_t tick) {
    GX_PROMPT* const prompts[Y_TICK_COUNT] = {
        &GraphTempScreen.GraphTempScreen_Y_Tick_0,   &GraphTempScreen.GraphTempScreen_Y_Tick_42,
        &GraphTempScreen.GraphTempScreen_Y_Tick_50,  &GraphTempScreen.GraphTempScreen_Y_Tick_63,
        &GraphTempScreen.GraphTempScreen_Y_Tick_83,  &GraphTempScreen.GraphTempScreen_Y_Tick_100,
        &GraphTempScreen.GraphTempScreen_Y_Tick_125, &GraphTempScreen.GraphTempScreen_Y_Tick_150,
        &GraphTempScreen.GraphTempScreen_Y_Tick_167, &GraphTempScreen.GraphTempScreen_Y_Tick_188,
        &GraphTempScreen.GraphTempScreen_Y_Tick_200, &GraphTempScreen.GraphTempScreen_Y_Tick_208,
        &GraphTempScreen.GraphTempScreen_Y_Tick_250};
    return prompts[tick];
}

// Sets each Y label's text from tlqGr_Y_TickText, index for index.
void showYLabels(void) {
    for (uint32_t tick = 0; tick < Y_TICK_COUNT; ++tick) {
        gx_prompt_text_set(yTickPrompt(tick), tlqGr_Y_TickText[tick]);
    }
}

// One pixel in the current line colour; the coordinates are narrowed to GX_VALUE.
void pixel(int x, int y) {
    tlqGr_Status = gx_canvas_pixel_draw(GX_POINT{static_cast<GX_VALUE>(x), static_cast<GX_VALUE>(y)});
}

// A column is drawn as a one-pixel vertical line at its target point's x, from the plot's top line
// to its bottom line, in the current line colour.
void columnLine(const S_GraphColumn& col) {
    const GX_VALUE x = col.TargetPoint.gx_point_x;
    tlqGr_Status = gx_canvas_line_draw(x, TLQ_GRAPH_V_LINE_TOP_ABS, x, TLQ_GRAPH_V_LINE_BOTTOM_ABS);
}

void defineBrush(void) {
    tlqGr_Status =
        gx_context_brush_define(GX_COLOR_ID_SELECTED_FILL, GX_COLOR_ID_SELECTED_FILL, GX_BRUSH_SOLID_FILL);
}

} // namespace

// Each GRAPH_DASH_STEP period starting at x0 gets a long dash and then a short dash, both measured
// from x0; a period starting at GRAPH_DASH_H_LAST_X still draws its full dashes, which the context
// clips.
void drawDashedGridLineHorizontal(int row) {
    for (int x0 = GRAPH_DASH_H_FIRST_X; x0 <= GRAPH_DASH_H_LAST_X; x0 += GRAPH_DASH_STEP) {
        for (int x = x0 + GRAPH_DASH_LONG_FIRST; x <= x0 + GRAPH_DASH_LONG_LAST; ++x) {
            pixel(x, row);
        }
        for (int x = x0 + GRAPH_DASH_SHORT_FIRST; x <= x0 + GRAPH_DASH_SHORT_LAST; ++x) {
            pixel(x, row);
        }
    }
}

// The same periods as the major line, but only the short dash of each.
void drawDashedMinorGridLineHorizontal(int row) {
    for (int x0 = GRAPH_DASH_H_FIRST_X; x0 <= GRAPH_DASH_H_LAST_X; x0 += GRAPH_DASH_STEP) {
        for (int x = x0 + GRAPH_DASH_SHORT_FIRST; x <= x0 + GRAPH_DASH_SHORT_LAST; ++x) {
            pixel(x, row);
        }
    }
}

// Draws count minor lines below start_row, the first one pitch below it; start_row itself is not
// drawn. Example: start 40, count 3, pitch 10 gives rows 50, 60 and 70.
void drawMinorGridLines(int start_row, uint32_t count, uint32_t pitch) {
    for (uint32_t i = 1; i <= count; ++i) {
        drawDashedMinorGridLineHorizontal(start_row + static_cast<int>(i * pitch));
    }
}

// Runs upward from GRAPH_DASH_V_FIRST_Y while the period start is below the plot's top line; each
// dash is measured upward from the period start, so y shrinks.
void drawDashedGridLineVertical(int column) {
    for (int y0 = GRAPH_DASH_V_FIRST_Y; y0 > TLQ_GRAPH_V_LINE_TOP_ABS; y0 -= GRAPH_DASH_STEP) {
        for (int y = y0 - GRAPH_DASH_LONG_FIRST; y >= y0 - GRAPH_DASH_LONG_LAST; --y) {
            pixel(column, y);
        }
        for (int y = y0 - GRAPH_DASH_SHORT_FIRST; y >= y0 - GRAPH_DASH_SHORT_LAST; --y) {
            pixel(column, y);
        }
    }
}

// Draws the Y axis and the bottom axis in light grey, then the minor lines under the top line,
// then for each major row its dashed line followed by the minor lines below it.
void display_Y_Gridlines(void) {
    tlqGr_Status = gx_context_line_color_set(GX_COLOR_ID_A_KRV_LIGHT_GREY);
    tlqGr_Status = gx_canvas_line_draw(TLQ_GRAPH_Y_AXIS_X, TLQ_GRAPH_V_LINE_TOP_ABS, TLQ_GRAPH_Y_AXIS_X,
                                       TLQ_GRAPH_BOTTOM);
    tlqGr_Status =
        gx_canvas_line_draw(TLQ_GRAPH_LEFT, TLQ_GRAPH_BOTTOM, TLQ_GRAPH_H_LINE_RIGHT_ABS, TLQ_GRAPH_BOTTOM);
    const int16_t* rows = nullptr;
    // Returns how many major rows there are and points rows at their y values.
    const uint32_t majors = graphYMajorRows(tlqGr_Y_NumberOfGridLabels, &rows);
    const uint32_t minors = tlqGr_Y_NumberOfMinorGrids;
    // The label pitch split into minors + 1 parts, truncated: a pitch of 40 with 3 minors gives
    // 10, with 2 minors gives 13.
    const uint32_t pitch = graphYLabelPitch(tlqGr_Y_NumberOfGridLabels) / (minors + 1u);
    drawMinorGridLines(TLQ_GRAPH_V_LINE_TOP_ABS, minors, pitch);
    for (uint32_t i = 0; i < majors; ++i) {
        drawDashedGridLineHorizontal(rows[i]);
        drawMinorGridLines(rows[i], minors, pitch);
    }
}

// Five fixed vertical grid lines; also sets the X label count used elsewhere.
void display_X_Gridlines(void) {
    static const int columns[GRAPH_X_GRID_LINES] = {X_GRID_LINE_120, X_GRID_LINE_240, X_GRID_LINE_360,
                                                    X_GRID_LINE_480, X_GRID_LINE_600};
    tlqGr_X_NumberOfGridLabels = GRAPH_X_LABELS;
    tlqGr_Status = gx_context_line_color_set(GX_COLOR_ID_A_KRV_LIGHT_GREY);
    for (const int x : columns) {
        drawDashedGridLineVertical(x);
    }
}

// Draws every column whose background colour id equals color_id, in that colour.
void fillGraphBackground(uint32_t color_id) {
    tlqGr_Status = gx_context_line_color_set(static_cast<GX_RESOURCE_ID>(color_id));
    for (uint32_t c = 0; c < GRAPH_COLUMNS; ++c) {
        if (tlqGr_PixelCol[c].BackgroundColor == color_id) {
            columnLine(tlqGr_PixelCol[c]);
        }
    }
}

// Drawn last in pass 2, so in columns with plain background and no temperature it covers the grid
// and set-point marks drawn before, from top line to bottom line.
void fillFutureDataWithBackground(void) {
    tlqGr_Status = gx_context_line_color_set(static_cast<GX_RESOURCE_ID>(tlqGr_ColorBackground));
    for (uint32_t c = 0; c < GRAPH_COLUMNS; ++c) {
        const S_GraphColumn& col = tlqGr_PixelCol[c];
        // No temperature (below 5.0, or none at all) and no event: plain background.
        const bool no_temperature = col.ActualVal < GRAPH_NO_VALUE_LIMIT || isnan(col.ActualVal);
        if (col.BackgroundColor == tlqGr_ColorBackground && no_temperature) {
            columnLine(col);
        }
    }
}

// Draws in two passes, each with its own initiate, complete and show: first the column
// backgrounds, then everything on top of them.
VOID DrawGraphTemp(GX_WIDGET* window) {
    tlqGr_Status = gx_widget_canvas_get(window, &myCanvas);
    GX_RECTANGLE area = window->gx_widget_size;

    // Pass 1: the column backgrounds, one colour after the other.
    tlqGr_Status = gx_canvas_drawing_initiate(myCanvas, window, &area);
    defineBrush();
    fillGraphBackground(tlqGr_ColorBackground);
    fillGraphBackground(tlqGr_ColorDoorOpen);
    fillGraphBackground(tlqGr_ColorWarning);
    fillGraphBackground(tlqGr_ColorError);
    fillGraphBackground(tlqGr_ColorPowerFail);
    tlqGr_Status = gx_canvas_drawing_complete(myCanvas, GX_TRUE);
    tlqGr_Status = gx_canvas_show(myCanvas);

    // Pass 2: axes and grid, the set point, the temperature, then the columns without data.
    tlqGr_Status = gx_canvas_drawing_initiate(myCanvas, window, &area);
    defineBrush();
    display_Y_Gridlines();
    display_X_Gridlines();
    tlqGr_Status = gx_context_line_color_set(GX_COLOR_ID_A_KRV_RED);
    for (uint32_t c = 0; c < GRAPH_COLUMNS; ++c) {
        const S_GraphColumn& col = tlqGr_PixelCol[c];
        tlqGr_Status = gx_canvas_pixel_draw(col.TargetPointMinus);
        tlqGr_Status = gx_canvas_pixel_draw(col.TargetPoint);
        tlqGr_Status = gx_canvas_pixel_draw(col.TargetPointPlus);
    }
    tlqGr_Status = gx_context_line_color_set(GX_COLOR_ID_A_KRV_GREEN);
    for (uint32_t c = 0; c < GRAPH_COLUMNS; ++c) {
        const GX_POINT p = tlqGr_PixelCol[c].ActualPoint;
        // Points with y beyond TLQ_GRAPH_LOWEST_DRAWN_POINT_ROW are skipped; each drawn point is
        // three pixels high, centred on its row.
        if (p.gx_point_y <= TLQ_GRAPH_LOWEST_DRAWN_POINT_ROW) {
            pixel(p.gx_point_x, p.gx_point_y - 1);
            pixel(p.gx_point_x, p.gx_point_y);
            pixel(p.gx_point_x, p.gx_point_y + 1);
        }
    }
    fillFutureDataWithBackground();
    tlqGr_Status = gx_canvas_drawing_complete(myCanvas, GX_TRUE);
    tlqGr_Status = gx_canvas_show(myCanvas);
}

// Fills the X label text arrays first, then sets the five time and five date prompts; the
// newest-time prompt is set only once it has been created.
void display_X_GridText(void) {
    fill_X_GridLabelTextArray();
    GX_PROMPT* const times[GRAPH_X_LABELS] = {
        &GraphTempScreen.GraphTempScreen_X_Tick_120, &GraphTempScreen.GraphTempScreen_X_Tick_240,
        &GraphTempScreen.GraphTempScreen_X_Tick_360, &GraphTempScreen.GraphTempScreen_X_Tick_480,
        &GraphTempScreen.GraphTempScreen_X_Tick_600};
    GX_PROMPT* const dates[GRAPH_X_LABELS] = {
        &GraphTempScreen.GraphTempScreen_X_Date_120, &GraphTempScreen.GraphTempScreen_X_Date_240,
        &GraphTempScreen.GraphTempScreen_X_Date_360, &GraphTempScreen.GraphTempScreen_X_Date_480,
        &GraphTempScreen.GraphTempScreen_X_Date_600};
    for (uint32_t k = 0; k < GRAPH_X_LABELS; ++k) {
        gx_prompt_text_set(times[k], tlqGr_X_GridLabelText[k]);
        gx_prompt_text_set(dates[k], tlqGr_X_GridLabelDateText[k]);
    }
    if (tlqGr_X_NewestTimePromptCreated) {
        gx_prompt_text_set(&tlqGr_X_NewestTimePrompt, tlqGr_X_NewestTimeText);
    }
}

// Order matters: the pixel information comes first, then the data; only data that came in
// rescales, relabels and marks the plot window dirty, which makes the GUI redraw it.
void updateGraphTemp(void) {
    setPixInfo();
    if (!populateNewGraphData()) {
        return; // the cache was being written: scale, labels and picture stay
    }
    calculateGraphTempRange();
    showYLabels();
    display_X_GridText();
    gx_system_dirty_mark(gx_widget_of(&GraphTempScreen.GraphTempScreen_ChartWindow));
}
