// The chart screen, its legend and their openings (see ChartScreens.h).
#include "ui/screens/chart/ChartScreens.h"

#include "core/AppRelease.h"
#include "chart/ChartGrid.h"
#include "chart/ChartZoomPan.h"
#include "sdcard/SdCardChartCache.h"
#include "ui/export/ExportFlow.h"
#include "ui/frame/HMI_MainEventHandler.h"
#include "ui/screens/entry/AccessPrompt.h"
#include "ui/screens/chart/ChartScreensInternal.h"
#include "ui/tables/TLQ_Gui_resources.h"
#include "ui/tables/TLQ_Gui_specifications.h"

// A pending review command set from outside the GUI; the chart's timer takes it and clears it back
// to 0.
volatile uint32_t gGraphReviewCommand;
// The open chart's configuration and cache, shared by every function below.
S_GraphTempScreen S_GraphTemp;
GX_PROMPT tlqGr_X_NewestTimePrompt;
// Set only after the newest-time prompt was created, so the prompt is never created twice.
bool tlqGr_X_NewestTimePromptCreated;

namespace {

// The newest-time label: right of the last time label, under the right edge of the plot.
constexpr GX_RECTANGLE kNewestTimeRect = {724, 310, 793, 339};
constexpr ULONG kNewestTimeStyle = 0x50002000u; // enabled, transparent, right-aligned, no border
// Ties the literal style to the GUIX flags, so a change to either fails at compile time.
static_assert(kNewestTimeStyle == (GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT),
              "the newest-time label's style");
constexpr GX_RESOURCE_ID kNewestTimeColor = GX_COLOR_ID_A_KRV_WHITE;

// Every opening and return refers to the chart through this window.
GX_WINDOW* chartScreen(void) {
    return &GraphTempScreen.base;
}

void setButtonImage(GX_PIXELMAP_BUTTON* button, GX_RESOURCE_ID image) {
    gx_pixelmap_button_pixelmap_set(button, image, image, image);
}

// A creation failure leaves the flag clear, so the text is not set and creation runs again later.
void createNewestTimeLabel(void) {
    if (tlqGr_X_NewestTimePromptCreated) {
        return;
    }
    GX_RECTANGLE rect = kNewestTimeRect;
    if (gx_prompt_create(&tlqGr_X_NewestTimePrompt, "X_Tick_Newest", gx_widget_of(chartScreen()), 0,
                         kNewestTimeStyle, 0, &rect) != GX_SUCCESS) {
        return; // tried again the next time the chart opens
    }
    // In the white of the other time labels: it stands on the screen's dark background, where
    // black (meant for a light one) cannot be read, and it tells how recent the chart is.
    gx_prompt_font_set(&tlqGr_X_NewestTimePrompt, GX_FONT_ID_NS_BOLD_24);
    gx_prompt_text_color_set(&tlqGr_X_NewestTimePrompt, kNewestTimeColor, kNewestTimeColor, kNewestTimeColor);
    tlqGr_X_NewestTimePromptCreated = true;
}

// The set-up on the first event after the chart opened.
void setUpChartScreen(void) {
    createNewestTimeLabel();
    if (tlqGr_X_NewestTimePromptCreated) {
        gx_prompt_text_set(&tlqGr_X_NewestTimePrompt, tlqGr_X_NewestTimeText);
    }
    appHeaderModelShow(&GraphTempScreen.GraphTempScreen_Header);
    gx_prompt_text_id_set(&GraphTempScreen.GraphTempScreen_Header.tplHd_Crumbs, S_GraphTemp.gxStrIdCrumb);
    // Every button shows its image, also where the last plan found its action impossible; the
    // next plan blanks those again.
    setButtonImage(&GraphTempScreen.GraphTempScreen_TaskBtn0, S_GraphTemp.gxPixIdTaskBtn0Bg);
    setButtonImage(&GraphTempScreen.GraphTempScreen_TaskBtn2, S_GraphTemp.gxPixIdTaskBtn2Bg);
    setButtonImage(&GraphTempScreen.GraphTempScreen_TaskBtn3, S_GraphTemp.gxPixIdTaskBtn3Bg);
    setButtonImage(&GraphTempScreen.GraphTempScreen_TaskBtn5, S_GraphTemp.gxPixIdTaskBtn5Bg);
    setButtonImage(&GraphTempScreen.GraphTempScreen_TaskBtn6, S_GraphTemp.gxPixIdTaskBtn6Bg);
    setButtonImage(&GraphTempScreen.GraphTempScreen_TaskBtn9, S_GraphTemp.gxPixIdTaskBtn9Bg);
    // So the event handler runs this set-up only once per opening; newGraphTempScreen clears it.
    S_GraphTemp.Cache.screenInit = 1;
}

// Each task-button click restarts the return-home timer, even for a button with no function.
void callButton(GraphTempButtonFunction function) {
    refreshGraphInteractionMark();
    if (function != GX_NULL) {
        function();
    }
}

// The task button a review command clicks (0: none).
USHORT reviewCommandButton(uint32_t command) {
    switch (command) {
    case GRAPH_REVIEW_COMMAND_ZOOM_OUT:
        return IDB_GRAPH_TEMP_TASK_BTN_2;
    case GRAPH_REVIEW_COMMAND_ZOOM_IN:
        return IDB_GRAPH_TEMP_TASK_BTN_3;
    case GRAPH_REVIEW_COMMAND_PAN_LEFT:
        return IDB_GRAPH_TEMP_TASK_BTN_5;
    case GRAPH_REVIEW_COMMAND_PAN_RIGHT:
        return IDB_GRAPH_TEMP_TASK_BTN_6;
    default:
        return 0;
    }
}

// The chart screen's timer: review command, refresh after new chart data, return home.
void chartScreenTimer(GX_WIDGET* window) {
    // The volatile is read once; it is cleared before the click is handled, so a tick handles at
    // most one command.
    const uint32_t command = gGraphReviewCommand;
    if (command != 0) {
        gGraphReviewCommand = 0;
        const USHORT button = reviewCommandButton(command);
        if (button != 0) {
            // A synthetic click sent through the screen's own handler, so it takes the same path
            // as a touch, including the timer restart in callButton.
            GX_EVENT click = {};
            click.gx_event_type = GX_SIGNAL(button, GX_EVENT_CLICKED);
            click.gx_event_sender = button;
            GraphTempScreenEventHandler(window, &click);
            // The handler attached another screen: the rest of this tick is skipped.
            if (p2AttachedWidget != window) {
                return; // the click left the chart
            }
        }
    }

    // An odd sequence means the chart data is being written; redraw only on an even sequence that
    // differs from the last rendered one and when the data bounds can be read. Example: last
    // rendered 4, now 5 waits, now 6 redraws.
    const uint32_t sequence = gChartDataSequence;
    if ((sequence & 1u) == 0 && sequence != S_GraphTemp.Cache.lastRenderedChartSequence &&
        graphReadDataBounds()) {
        if (S_GraphTemp.Cache.followNewest) {
            // The window keeps its span, HiTime minus LoTime as unsigned, and moves to the newest
            // data.
            anchorGraphToNewest(static_cast<uint32_t>(tlqGr_HiTime) - static_cast<uint32_t>(tlqGr_LoTime));
        }
        planZoomPanActions();
        updateGraphTemp();
        // The sequence is read again here, after the redraw.
        S_GraphTemp.Cache.lastRenderedChartSequence = gChartDataSequence;
    }

    // No interaction for GRAPH_RETURN_TO_MAIN_MS: back to the main screen.
    if (releaseTimerExpired(S_GraphTemp.Cache.returnToMainMarkTime, GRAPH_RETURN_TO_MAIN_MS)) {
        appMain();
    }
}

} // namespace

// ----- opening -----

void newGraphTempScreen(E_ScreenAccess enumAccess, GX_RESOURCE_ID gxStrIdCrumb,
                        GX_WIDGET* p2gxWidReturnScreen, GraphTempButtonFunction fn0, GX_RESOURCE_ID pix0,
                        GraphTempButtonFunction fn2, GX_RESOURCE_ID pix2, GraphTempButtonFunction fn3,
                        GX_RESOURCE_ID pix3, GraphTempButtonFunction fn5, GX_RESOURCE_ID pix5,
                        GraphTempButtonFunction fn6, GX_RESOURCE_ID pix6, GraphTempButtonFunction fn8,
                        GX_RESOURCE_ID pix8, GraphTempButtonFunction fn9, GX_RESOURCE_ID pix9) {
    // Stores the access level, breadcrumb, return screen and each task button's function and
    // image; the handler reads the functions on click and the set-up shows the images.
    S_GraphTemp.enumAccess = enumAccess;
    S_GraphTemp.gxStrIdCrumb = gxStrIdCrumb;
    S_GraphTemp.p2gxWidReturnScreen = p2gxWidReturnScreen;
    S_GraphTemp.fnTaskBtn0 = fn0;
    S_GraphTemp.gxPixIdTaskBtn0Bg = pix0;
    S_GraphTemp.fnTaskBtn2 = fn2;
    S_GraphTemp.gxPixIdTaskBtn2Bg = pix2;
    S_GraphTemp.fnTaskBtn3 = fn3;
    S_GraphTemp.gxPixIdTaskBtn3Bg = pix3;
    S_GraphTemp.fnTaskBtn5 = fn5;
    S_GraphTemp.gxPixIdTaskBtn5Bg = pix5;
    S_GraphTemp.fnTaskBtn6 = fn6;
    S_GraphTemp.gxPixIdTaskBtn6Bg = pix6;
    S_GraphTemp.fnTaskBtn8 = fn8;
    S_GraphTemp.gxPixIdTaskBtn8Bg = pix8;
    S_GraphTemp.fnTaskBtn9 = fn9;
    S_GraphTemp.gxPixIdTaskBtn9Bg = pix9;
    // Cleared so the first event on the new screen runs setUpChartScreen.
    S_GraphTemp.Cache.screenInit = 0;
    // Both timers start at the same mark.
    S_GraphTemp.Cache.returnToMainMarkTime = setMarkForTimerExpired();
    S_GraphTemp.Cache.graphToExportMarkTime = S_GraphTemp.Cache.returnToMainMarkTime;
    // Counts the data already shown at opening as rendered, so the timer redraws only for data
    // that comes after it.
    S_GraphTemp.Cache.lastRenderedChartSequence = gChartDataSequence;
    S_GraphTemp.Cache.activateExportButton = false;
    // Following the newest data is on at opening except in the earlier release.
    S_GraphTemp.Cache.followNewest = !kAppEarlierRelease; // the earlier release's view stays put
    appAccessControl_ScreenWithTimeout(enumAccess, gx_widget_of(chartScreen()), REAL_TIME_UPDATE_TICKS,
                                       REAL_TIME_UPDATE_TICKS);
}

// Draws the chart first, then opens the screen with button 0 return, 2 zoom out, 3 zoom in, 5 and
// 6 pan, 8 export and 9 legend.
void appGraphTempOpen(void) {
    initializeGraphTemp();
    newGraphTempScreen(OPERATOR_ACCESS, GX_STRING_ID_T_DATA_LOGC, gx_widget_of(&MainScreen),
                       appGraphTemp_OnBtnReturn, GX_PIXELMAP_ID_T_BT_ARRREV, appGraphTemp_OnBtnZoomOut,
                       GX_PIXELMAP_ID_T_BT_MAG_MINUS, appGraphTemp_OnBtnZoomIn, GX_PIXELMAP_ID_T_BT_MAG_PLUS,
                       appGraphTemp_OnBtnPanLeft, GX_PIXELMAP_ID_T_BT_PAN_LEFT, appGraphTemp_OnBtnPanRight,
                       GX_PIXELMAP_ID_T_BT_PAN_RIGHT, appGraphTemp_OnBtnExportToUSB, GX_PIXELMAP_ID_T_NV_XLOG,
                       appGraphTemp_OnBtnLegend, GX_PIXELMAP_ID_T_NV_LEGEND);
}

void appMainDatalogWait(void) {
    newScreenWithTimeout(gx_widget_of(&LoadGrphDataMsg), MAIN_SCREEN_UPDATE_TICKS, MAIN_SCREEN_UPDATE_TICKS);
}

// Opens the graph window, then plans the zoom and pan actions before the chart is filled.
void initializeGraphTemp(void) {
    openGraphWindow();
    planZoomPanActions();
    updateGraphTemp();
}

// ----- zoom and pan -----

void planZoomPanActions(void) {
    planZoomPanWindows();
    const auto image = [](E_ZoomPanActions action, GX_RESOURCE_ID id) {
        return tlqGr_ZoomPan[action].IsPossible == ZP_IS_POSSIBLE ? id : GX_RESOURCE_ID(0);
    };
    setButtonImage(&GraphTempScreen.GraphTempScreen_TaskBtn2,
                   image(ZOOM_PAN_ACTION_ZOOM_OUT, S_GraphTemp.gxPixIdTaskBtn2Bg));
    setButtonImage(&GraphTempScreen.GraphTempScreen_TaskBtn3,
                   image(ZOOM_PAN_ACTION_ZOOM_IN_BUTTON, S_GraphTemp.gxPixIdTaskBtn3Bg));
    setButtonImage(&GraphTempScreen.GraphTempScreen_TaskBtn5,
                   image(ZOOM_PAN_ACTION_PAN_LEFT, S_GraphTemp.gxPixIdTaskBtn5Bg));
    setButtonImage(&GraphTempScreen.GraphTempScreen_TaskBtn6,
                   image(ZOOM_PAN_ACTION_PAN_RIGHT, S_GraphTemp.gxPixIdTaskBtn6Bg));
}

// Out-of-range actions and actions that applyZoomPanAction refuses change nothing; only an applied
// action replans the buttons and updates the chart.
void performZoomPanButtonAction(uint32_t action) {
    if (action >= ZOOM_PAN_ACTION_MAX_ACTIONS ||
        !applyZoomPanAction(static_cast<E_ZoomPanActions>(action), &S_GraphTemp.Cache.followNewest)) {
        return;
    }
    planZoomPanActions();
    updateGraphTemp();
}

// ----- the buttons -----

void refreshGraphInteractionMark(void) {
    // Restarts the return-home timer; every button and zoom area calls it.
    S_GraphTemp.Cache.returnToMainMarkTime = setMarkForTimerExpired();
}

void appGraphTemp_OnBtnReturn(void) {
    appMain();
}

void appGraphTemp_OnBtnZoomOut(void) {
    refreshGraphInteractionMark();
    performZoomPanButtonAction(ZOOM_PAN_ACTION_ZOOM_OUT);
}

void appGraphTemp_OnBtnZoomIn(void) {
    refreshGraphInteractionMark();
    performZoomPanButtonAction(ZOOM_PAN_ACTION_ZOOM_IN_BUTTON);
}

void appGraphTemp_OnBtnPanLeft(void) {
    refreshGraphInteractionMark();
    performZoomPanButtonAction(ZOOM_PAN_ACTION_PAN_LEFT);
}

void appGraphTemp_OnBtnPanRight(void) {
    refreshGraphInteractionMark();
    performZoomPanButtonAction(ZOOM_PAN_ACTION_PAN_RIGHT);
}

// The legend's timer ticks once after IDLE_TIME_OUT_TICKS with a reload of 0.
void appGraphTemp_OnBtnLegend(void) {
    newScreenWithTimeout(gx_widget_of(&GraphTempLegendScreen), IDLE_TIME_OUT_TICKS, 0);
}

// ----- handlers -----

UINT GraphTempScreenEventHandler(GX_WIDGET* window, GX_EVENT* event_ptr) {
    // The set-up runs on whatever event comes first after opening.
    if (S_GraphTemp.Cache.screenInit == 0) {
        setUpChartScreen();
    }
    switch (event_ptr->gx_event_type) {
    case GX_SIGNAL(IDB_GRAPH_TEMP_TASK_BTN_0, GX_EVENT_CLICKED):
        callButton(S_GraphTemp.fnTaskBtn0);
        return GX_SUCCESS;
    case GX_SIGNAL(IDB_GRAPH_TEMP_TASK_BTN_2, GX_EVENT_CLICKED):
        callButton(S_GraphTemp.fnTaskBtn2);
        return GX_SUCCESS;
    case GX_SIGNAL(IDB_GRAPH_TEMP_TASK_BTN_3, GX_EVENT_CLICKED):
        callButton(S_GraphTemp.fnTaskBtn3);
        return GX_SUCCESS;
    case GX_SIGNAL(IDB_GRAPH_TEMP_TASK_BTN_5, GX_EVENT_CLICKED):
        callButton(S_GraphTemp.fnTaskBtn5);
        return GX_SUCCESS;
    case GX_SIGNAL(IDB_GRAPH_TEMP_TASK_BTN_6, GX_EVENT_CLICKED):
        callButton(S_GraphTemp.fnTaskBtn6);
        return GX_SUCCESS;
    case GX_SIGNAL(IDB_GRAPH_TEMP_TASK_BTN_9, GX_EVENT_CLICKED):
        callButton(S_GraphTemp.fnTaskBtn9);
        return GX_SUCCESS;
    case GX_SIGNAL(IDB_GRAPH_TEMP_ZOOM_AREA_0_BTN, GX_EVENT_CLICKED):
    case GX_SIGNAL(IDB_GRAPH_TEMP_ZOOM_AREA_1_BTN, GX_EVENT_CLICKED):
    case GX_SIGNAL(IDB_GRAPH_TEMP_ZOOM_AREA_2_BTN, GX_EVENT_CLICKED):
    case GX_SIGNAL(IDB_GRAPH_TEMP_ZOOM_AREA_3_BTN, GX_EVENT_CLICKED):
    case GX_SIGNAL(IDB_GRAPH_TEMP_ZOOM_AREA_4_BTN, GX_EVENT_CLICKED):
    case GX_SIGNAL(IDB_GRAPH_TEMP_ZOOM_AREA_5_BTN, GX_EVENT_CLICKED): {
        refreshGraphInteractionMark();
        // GX_SIGNAL puts the widget id above the low eight bits, so the shift recovers it; this
        // relies on the six zoom-area ids being consecutive. Example: zoom area 2 gives action
        // ZOOM_IN_AREA_0 + 2.
        const uint32_t area = (event_ptr->gx_event_type >> 8) - IDB_GRAPH_TEMP_ZOOM_AREA_0_BTN;
        performZoomPanButtonAction(ZOOM_PAN_ACTION_ZOOM_IN_AREA_0 + area);
        return GX_SUCCESS;
    }
    case GX_EVENT_TIMER:
        chartScreenTimer(window);
        return GX_SUCCESS;
    default:
        // Everything else gets the GUI's default window handling.
        return gx_window_event_process(reinterpret_cast<GX_WINDOW*>(window), event_ptr);
    }
}

UINT GraphTempLegendScreenEventHandler(GX_WIDGET* window, GX_EVENT* event_ptr) {
    // The header and breadcrumb are set again on every event the legend gets.
    appHeaderModelShow(&GraphTempLegendScreen.GraphTempLegendScreen_Header);
    gx_prompt_text_id_set(&GraphTempLegendScreen.GraphTempLegendScreen_Header.tplHd_Crumbs,
                          GX_STRING_ID_T_GRAPHLEGEND);
    switch (event_ptr->gx_event_type) {
    // A timer event returns to the chart just like the back button, so the legend closes by itself
    // when its timer fires.
    case GX_EVENT_TIMER:
    case GX_SIGNAL(IDB_GRAPH_TEMP_LEGEND_TASK_BTN_0, GX_EVENT_CLICKED):
        // Back to the chart as it was: window, level, following and the five-minute mark.
        newScreenWithTimeout(gx_widget_of(chartScreen()), REAL_TIME_UPDATE_TICKS, REAL_TIME_UPDATE_TICKS);
        return GX_SUCCESS;
    default:
        return gx_window_event_process(reinterpret_cast<GX_WINDOW*>(window), event_ptr);
    }
}
