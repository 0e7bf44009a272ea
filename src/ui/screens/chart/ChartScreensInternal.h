// What the chart screen's modules share beyond ChartScreens.h: the newest-time label made at run
// time, the canvas and status of the draw function, and the drawing steps of DrawGraphTemp.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "gx_api.h"

// The label of the window's right-edge time, made once per power-up when the chart first opens.
extern GX_PROMPT tlqGr_X_NewestTimePrompt;
extern bool tlqGr_X_NewestTimePromptCreated;

// The canvas of the plot window while it is drawn, and the status of the last drawing call (kept,
// not acted on).
extern GX_CANVAS* myCanvas;
extern UINT tlqGr_Status;

// Drawing steps of DrawGraphTemp.
void display_Y_Gridlines(void);
void display_X_Gridlines(void);
void drawDashedGridLineHorizontal(int row);
void drawDashedMinorGridLineHorizontal(int row);
void drawMinorGridLines(int start_row, uint32_t count, uint32_t pitch);
void drawDashedGridLineVertical(int column);
void fillGraphBackground(uint32_t color_id);
void fillFutureDataWithBackground(void);
