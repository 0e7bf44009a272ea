// Screen tables: the chart and its legend.
#include <stddef.h>

#include "ui/tables/TLQ_Gui_specifications.h"
#include "ui/tables/TLQ_Gui_specifications_tables.h"

namespace {

// ----- GraphTempLegendScreen -----

const GX_STUDIO_WIDGET GraphTempLegendScreen_Header_define = tlqWidget<TlqTemplateOf<TPLHD_CONTROL_BLOCK>>(
    "Header", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {0, 0, 799, 34}, nullptr, nullptr,
    offsetof(GRAPHTEMPLEGENDSCREEN_CONTROL_BLOCK, GraphTempLegendScreen_Header), &tplHd_template_properties);

// The legend prompt pairs a pixelmap with centred text; it takes string, font and colour ids as
// well as the pixelmap id, and the remaining arguments are left at 0.
const GX_PIXELMAP_PROMPT_PROPERTIES GraphTempLegendScreen_LegendPixelmap_properties =
    tlqPixelmapPromptProperties(GX_STRING_ID_STRING_4, GX_FONT_ID_PROMPT, GX_COLOR_ID_TEXT, 0,
                                GX_PIXELMAP_ID_S_BG_GRF_LEG3, 0, 0, 0, 0);
// Box {154,121,646,302} uses inclusive edges, so it is 493 by 182 pixels, and it is centred across
// the 800-pixel screen: (154+646)/2 = 400. It links to the header define, whose nullptr in the
// same slot ends the legend screen's chain.
const GX_STUDIO_WIDGET GraphTempLegendScreen_LegendPixelmap_define = tlqWidget<GX_PIXELMAP_PROMPT>(
    "LegendPixelmap", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER, {154, 121, 646, 302},
    &GraphTempLegendScreen_Header_define, nullptr,
    offsetof(GRAPHTEMPLEGENDSCREEN_CONTROL_BLOCK, GraphTempLegendScreen_LegendPixelmap),
    &GraphTempLegendScreen_LegendPixelmap_properties);

// Only the first pixelmap id is set. The two zeros leave the button's other states with no
// pixelmap id of their own.
const GX_PIXELMAP_BUTTON_PROPERTIES GraphTempLegendScreen_TaskBtn0_properties = {GX_PIXELMAP_ID_T_BT_ARRREV,
                                                                                 0, 0};
// This button uses the same task-bar slot as TaskBtn0 on the chart screen, {5,405,74,474}. It
// heads the legend screen's chain: the screen define points at it, it points at the legend
// pixelmap, and that points at the header.
const GX_STUDIO_WIDGET GraphTempLegendScreen_TaskBtn0_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "TaskBtn0", IDB_GRAPH_TEMP_LEGEND_TASK_BTN_0, GX_STYLE_ENABLED, {5, 405, 74, 474},
    &GraphTempLegendScreen_LegendPixelmap_define, nullptr,
    offsetof(GRAPHTEMPLEGENDSCREEN_CONTROL_BLOCK, GraphTempLegendScreen_TaskBtn0),
    &GraphTempLegendScreen_TaskBtn0_properties);

// The window property is the background pixelmap id. The chart screen's properties at the end name
// the same id, so both screens draw the same backdrop.
const GX_WINDOW_PROPERTIES GraphTempLegendScreen_properties = {GX_PIXELMAP_ID_S_BG_FDN};

// ----- GraphTempScreen -----

const GX_PIXELMAP_BUTTON_PROPERTIES GraphTempScreen_TaskBtn9_properties = {
    GX_PIXELMAP_ID_T_NV_LEGEND, GX_PIXELMAP_ID_T_NV_LEGEND, GX_PIXELMAP_ID_T_NV_LEGEND};
// TaskBtn9 is the last link of the chart screen's chain, with nullptr after its rectangle.
// Task-bar buttons here sit at x = 5 + 80 × the number in their name: 9 gives 725, matching
// {725,405,794,474}, and 0, 2, 3, 5 and 6 give 5, 165, 245, 405 and 485.
const GX_STUDIO_WIDGET GraphTempScreen_TaskBtn9_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "TaskBtn9", IDB_GRAPH_TEMP_TASK_BTN_9, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {725, 405, 794, 474},
    nullptr, nullptr, offsetof(GRAPHTEMPSCREEN_CONTROL_BLOCK, GraphTempScreen_TaskBtn9),
    &GraphTempScreen_TaskBtn9_properties);

// All three state ids name the same pixelmap, so pressing or disabling a zoom area does not change
// what is drawn for it.
const GX_PIXELMAP_BUTTON_PROPERTIES GraphTempScreen_ZoomArea_5_Button_properties = {
    GX_PIXELMAP_ID_CLEAR_119X249, GX_PIXELMAP_ID_CLEAR_119X249, GX_PIXELMAP_ID_CLEAR_119X249};
// Six zoom areas, numbered 0 to 5, lie across the plot at left x = 80 + 120 × index. Each is 119
// wide (680..798 inclusive) and 249 high (50..298), so the one-pixel column between neighbours,
// for example x 199, belongs to none of them. Area 5 ends at x 798, the chart window's right edge.
const GX_STUDIO_WIDGET GraphTempScreen_ZoomArea_5_Button_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "ZoomArea_5_Button", IDB_GRAPH_TEMP_ZOOM_AREA_5_BTN, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT,
    {680, 50, 798, 298}, &GraphTempScreen_TaskBtn9_define, nullptr,
    offsetof(GRAPHTEMPSCREEN_CONTROL_BLOCK, GraphTempScreen_ZoomArea_5_Button),
    &GraphTempScreen_ZoomArea_5_Button_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES GraphTempScreen_ZoomArea_4_Button_properties = {
    GX_PIXELMAP_ID_CLEAR_119X249, GX_PIXELMAP_ID_CLEAR_119X249, GX_PIXELMAP_ID_CLEAR_119X249};
// Each zoom area links to the one numbered above it, so the chain runs 0 → 1 → … → 5 → TaskBtn9.
// Every initializer takes the address of a define declared earlier, so these definitions must stay
// in this order to compile.
const GX_STUDIO_WIDGET GraphTempScreen_ZoomArea_4_Button_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "ZoomArea_4_Button", IDB_GRAPH_TEMP_ZOOM_AREA_4_BTN, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT,
    {560, 50, 678, 298}, &GraphTempScreen_ZoomArea_5_Button_define, nullptr,
    offsetof(GRAPHTEMPSCREEN_CONTROL_BLOCK, GraphTempScreen_ZoomArea_4_Button),
    &GraphTempScreen_ZoomArea_4_Button_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES GraphTempScreen_ZoomArea_3_Button_properties = {
    GX_PIXELMAP_ID_CLEAR_119X249, GX_PIXELMAP_ID_CLEAR_119X249, GX_PIXELMAP_ID_CLEAR_119X249};
// Area 3 covers x 440..558, that is 80 + 120 × 3 to that value plus 118.
const GX_STUDIO_WIDGET GraphTempScreen_ZoomArea_3_Button_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "ZoomArea_3_Button", IDB_GRAPH_TEMP_ZOOM_AREA_3_BTN, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT,
    {440, 50, 558, 298}, &GraphTempScreen_ZoomArea_4_Button_define, nullptr,
    offsetof(GRAPHTEMPSCREEN_CONTROL_BLOCK, GraphTempScreen_ZoomArea_3_Button),
    &GraphTempScreen_ZoomArea_3_Button_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES GraphTempScreen_ZoomArea_2_Button_properties = {
    GX_PIXELMAP_ID_CLEAR_119X249, GX_PIXELMAP_ID_CLEAR_119X249, GX_PIXELMAP_ID_CLEAR_119X249};
const GX_STUDIO_WIDGET GraphTempScreen_ZoomArea_2_Button_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "ZoomArea_2_Button", IDB_GRAPH_TEMP_ZOOM_AREA_2_BTN, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT,
    {320, 50, 438, 298}, &GraphTempScreen_ZoomArea_3_Button_define, nullptr,
    offsetof(GRAPHTEMPSCREEN_CONTROL_BLOCK, GraphTempScreen_ZoomArea_2_Button),
    &GraphTempScreen_ZoomArea_2_Button_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES GraphTempScreen_ZoomArea_1_Button_properties = {
    GX_PIXELMAP_ID_CLEAR_119X249, GX_PIXELMAP_ID_CLEAR_119X249, GX_PIXELMAP_ID_CLEAR_119X249};
// Area 1 covers x 200..318, directly after the gap column at 199.
const GX_STUDIO_WIDGET GraphTempScreen_ZoomArea_1_Button_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "ZoomArea_1_Button", IDB_GRAPH_TEMP_ZOOM_AREA_1_BTN, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT,
    {200, 50, 318, 298}, &GraphTempScreen_ZoomArea_2_Button_define, nullptr,
    offsetof(GRAPHTEMPSCREEN_CONTROL_BLOCK, GraphTempScreen_ZoomArea_1_Button),
    &GraphTempScreen_ZoomArea_1_Button_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES GraphTempScreen_ZoomArea_0_Button_properties = {
    GX_PIXELMAP_ID_CLEAR_119X249, GX_PIXELMAP_ID_CLEAR_119X249, GX_PIXELMAP_ID_CLEAR_119X249};
// Area 0 starts at x 80, two pixels right of the chart window's left edge at 78. Its top at y 50
// matches the chart window's top.
const GX_STUDIO_WIDGET GraphTempScreen_ZoomArea_0_Button_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "ZoomArea_0_Button", IDB_GRAPH_TEMP_ZOOM_AREA_0_BTN, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT,
    {80, 50, 198, 298}, &GraphTempScreen_ZoomArea_1_Button_define, nullptr,
    offsetof(GRAPHTEMPSCREEN_CONTROL_BLOCK, GraphTempScreen_ZoomArea_0_Button),
    &GraphTempScreen_ZoomArea_0_Button_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES GraphTempScreen_TaskBtn6_properties = {
    GX_PIXELMAP_ID_T_BT_PAN_RIGHT, GX_PIXELMAP_ID_T_BT_PAN_RIGHT, GX_PIXELMAP_ID_T_BT_PAN_RIGHT};
// TaskBtn6 sits at 5 + 80 × 6 = 485. Its link to zoom area 0 joins the task buttons to the run of
// zoom areas in the chain.
const GX_STUDIO_WIDGET GraphTempScreen_TaskBtn6_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "TaskBtn6", IDB_GRAPH_TEMP_TASK_BTN_6, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {485, 405, 554, 474},
    &GraphTempScreen_ZoomArea_0_Button_define, nullptr,
    offsetof(GRAPHTEMPSCREEN_CONTROL_BLOCK, GraphTempScreen_TaskBtn6), &GraphTempScreen_TaskBtn6_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES GraphTempScreen_TaskBtn5_properties = {
    GX_PIXELMAP_ID_T_BT_PAN_LEFT, GX_PIXELMAP_ID_T_BT_PAN_LEFT, GX_PIXELMAP_ID_T_BT_PAN_LEFT};
// TaskBtn5 sits at 5 + 80 × 5 = 405 and links to TaskBtn6.
const GX_STUDIO_WIDGET GraphTempScreen_TaskBtn5_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "TaskBtn5", IDB_GRAPH_TEMP_TASK_BTN_5, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {405, 405, 474, 474},
    &GraphTempScreen_TaskBtn6_define, nullptr,
    offsetof(GRAPHTEMPSCREEN_CONTROL_BLOCK, GraphTempScreen_TaskBtn5), &GraphTempScreen_TaskBtn5_properties);

// ZoomLocationBtn is a plain GX_BUTTON with no properties. Its box {81,52,798,298} lies over all
// six zoom areas and also over their gap columns, so a press in that region falls inside more than
// one widget's rectangle. Keep that in mind before changing the chain order or these rectangles.
const GX_STUDIO_WIDGET GraphTempScreen_ZoomLocationBtn_define = tlqWidget<GX_BUTTON>(
    "ZoomLocationBtn", IDB_GRAPH_TEMP_ZOOM_LOCATION_BUTTON, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT,
    {81, 52, 798, 298}, &GraphTempScreen_TaskBtn5_define, nullptr,
    offsetof(GRAPHTEMPSCREEN_CONTROL_BLOCK, GraphTempScreen_ZoomLocationBtn), nullptr);

// The date labels use the same string id, font and colour as the tick labels. Their row, y
// 350..379, sits below the tick row at y 310..339.
const GX_PROMPT_PROPERTIES GraphTempScreen_X_Date_600_properties =
    tlqTextProperties(GX_STRING_ID_STRING_4, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE);
// Each date label is 90 wide and right-aligned. Its centre matches the tick label with the same
// number: (634+723)/2 = (644+713)/2 = 678.5.
const GX_STUDIO_WIDGET GraphTempScreen_X_Date_600_define =
    tlqWidget<GX_PROMPT>("X_Date_600", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT,
                         {634, 350, 723, 379}, &GraphTempScreen_ZoomLocationBtn_define, nullptr,
                         offsetof(GRAPHTEMPSCREEN_CONTROL_BLOCK, GraphTempScreen_X_Date_600),
                         &GraphTempScreen_X_Date_600_properties);

const GX_PROMPT_PROPERTIES GraphTempScreen_X_Date_480_properties =
    tlqTextProperties(GX_STRING_ID_STRING_4, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE);
// Date label 480 spans x 514..603. That is the 600 box moved 120 to the left, the same step the
// zoom areas and tick labels use.
const GX_STUDIO_WIDGET GraphTempScreen_X_Date_480_define =
    tlqWidget<GX_PROMPT>("X_Date_480", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT,
                         {514, 350, 603, 379}, &GraphTempScreen_X_Date_600_define, nullptr,
                         offsetof(GRAPHTEMPSCREEN_CONTROL_BLOCK, GraphTempScreen_X_Date_480),
                         &GraphTempScreen_X_Date_480_properties);

const GX_PROMPT_PROPERTIES GraphTempScreen_X_Date_360_properties =
    tlqTextProperties(GX_STRING_ID_STRING_4, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE);
const GX_STUDIO_WIDGET GraphTempScreen_X_Date_360_define =
    tlqWidget<GX_PROMPT>("X_Date_360", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT,
                         {394, 350, 483, 379}, &GraphTempScreen_X_Date_480_define, nullptr,
                         offsetof(GRAPHTEMPSCREEN_CONTROL_BLOCK, GraphTempScreen_X_Date_360),
                         &GraphTempScreen_X_Date_360_properties);

const GX_PROMPT_PROPERTIES GraphTempScreen_X_Date_240_properties =
    tlqTextProperties(GX_STRING_ID_STRING_4, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE);
const GX_STUDIO_WIDGET GraphTempScreen_X_Date_240_define =
    tlqWidget<GX_PROMPT>("X_Date_240", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT,
                         {274, 350, 363, 379}, &GraphTempScreen_X_Date_360_define, nullptr,
                         offsetof(GRAPHTEMPSCREEN_CONTROL_BLOCK, GraphTempScreen_X_Date_240),
                         &GraphTempScreen_X_Date_240_properties);

const GX_PROMPT_PROPERTIES GraphTempScreen_X_Date_120_properties =
    tlqTextProperties(GX_STRING_ID_STRING_4, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE);
// The centre of X_Date_120 is (154+243)/2 = 198.5, which is the chart window's left x of 78 plus
// 120. Every horizontal label follows this rule, so moving the chart window means moving these
// boxes with it.
const GX_STUDIO_WIDGET GraphTempScreen_X_Date_120_define =
    tlqWidget<GX_PROMPT>("X_Date_120", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT,
                         {154, 350, 243, 379}, &GraphTempScreen_X_Date_240_define, nullptr,
                         offsetof(GRAPHTEMPSCREEN_CONTROL_BLOCK, GraphTempScreen_X_Date_120),
                         &GraphTempScreen_X_Date_120_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES GraphTempScreen_TaskBtn3_properties = {
    GX_PIXELMAP_ID_T_BT_MAG_PLUS, GX_PIXELMAP_ID_T_BT_MAG_PLUS, GX_PIXELMAP_ID_T_BT_MAG_PLUS};
// TaskBtn3 sits at 5 + 80 × 3 = 245. It links to X_Date_120, which begins the run of date labels.
const GX_STUDIO_WIDGET GraphTempScreen_TaskBtn3_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "TaskBtn3", IDB_GRAPH_TEMP_TASK_BTN_3, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {245, 405, 314, 474},
    &GraphTempScreen_X_Date_120_define, nullptr,
    offsetof(GRAPHTEMPSCREEN_CONTROL_BLOCK, GraphTempScreen_TaskBtn3), &GraphTempScreen_TaskBtn3_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES GraphTempScreen_TaskBtn2_properties = {
    GX_PIXELMAP_ID_T_BT_MAG_MINUS, GX_PIXELMAP_ID_T_BT_MAG_MINUS, GX_PIXELMAP_ID_T_BT_MAG_MINUS};
// TaskBtn2 sits at 5 + 80 × 2 = 165. Slots 1, 4, 7 and 8 of that spacing (x 85, 325, 565 and 645)
// hold no button on this screen.
const GX_STUDIO_WIDGET GraphTempScreen_TaskBtn2_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "TaskBtn2", IDB_GRAPH_TEMP_TASK_BTN_2, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {165, 405, 234, 474},
    &GraphTempScreen_TaskBtn3_define, nullptr,
    offsetof(GRAPHTEMPSCREEN_CONTROL_BLOCK, GraphTempScreen_TaskBtn2), &GraphTempScreen_TaskBtn2_properties);

const GX_PROMPT_PROPERTIES GraphTempScreen_X_Tick_600_properties =
    tlqTextProperties(GX_STRING_ID_STRING_4, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE);
// Tick labels are 70 wide and right-aligned. Label N spans x from N+44 to N+113, so 600 gives
// 644..713, centred 78 + 600 past the screen's left edge.
const GX_STUDIO_WIDGET GraphTempScreen_X_Tick_600_define =
    tlqWidget<GX_PROMPT>("X_Tick_600", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT,
                         {644, 310, 713, 339}, &GraphTempScreen_TaskBtn2_define, nullptr,
                         offsetof(GRAPHTEMPSCREEN_CONTROL_BLOCK, GraphTempScreen_X_Tick_600),
                         &GraphTempScreen_X_Tick_600_properties);

const GX_PROMPT_PROPERTIES GraphTempScreen_X_Tick_480_properties =
    tlqTextProperties(GX_STRING_ID_STRING_4, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE);
const GX_STUDIO_WIDGET GraphTempScreen_X_Tick_480_define =
    tlqWidget<GX_PROMPT>("X_Tick_480", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT,
                         {524, 310, 593, 339}, &GraphTempScreen_X_Tick_600_define, nullptr,
                         offsetof(GRAPHTEMPSCREEN_CONTROL_BLOCK, GraphTempScreen_X_Tick_480),
                         &GraphTempScreen_X_Tick_480_properties);

const GX_PROMPT_PROPERTIES GraphTempScreen_X_Tick_360_properties =
    tlqTextProperties(GX_STRING_ID_STRING_4, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE);
// Tick label 360 spans x 404..473, centred at 438.5 = 78 + 360. This puts it beneath the zoom area
// that starts at 440.
const GX_STUDIO_WIDGET GraphTempScreen_X_Tick_360_define =
    tlqWidget<GX_PROMPT>("X_Tick_360", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT,
                         {404, 310, 473, 339}, &GraphTempScreen_X_Tick_480_define, nullptr,
                         offsetof(GRAPHTEMPSCREEN_CONTROL_BLOCK, GraphTempScreen_X_Tick_360),
                         &GraphTempScreen_X_Tick_360_properties);

const GX_PROMPT_PROPERTIES GraphTempScreen_X_Tick_240_properties =
    tlqTextProperties(GX_STRING_ID_STRING_4, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE);
const GX_STUDIO_WIDGET GraphTempScreen_X_Tick_240_define =
    tlqWidget<GX_PROMPT>("X_Tick_240", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT,
                         {284, 310, 353, 339}, &GraphTempScreen_X_Tick_360_define, nullptr,
                         offsetof(GRAPHTEMPSCREEN_CONTROL_BLOCK, GraphTempScreen_X_Tick_240),
                         &GraphTempScreen_X_Tick_240_properties);

const GX_PROMPT_PROPERTIES GraphTempScreen_X_Tick_120_properties =
    tlqTextProperties(GX_STRING_ID_STRING_4, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE);
// X_Tick_120 links to X_Tick_240 and is the target of Y_Tick_250. It joins the vertical and
// horizontal label runs of the chain.
const GX_STUDIO_WIDGET GraphTempScreen_X_Tick_120_define =
    tlqWidget<GX_PROMPT>("X_Tick_120", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT,
                         {164, 310, 233, 339}, &GraphTempScreen_X_Tick_240_define, nullptr,
                         offsetof(GRAPHTEMPSCREEN_CONTROL_BLOCK, GraphTempScreen_X_Tick_120),
                         &GraphTempScreen_X_Tick_120_properties);

// The labels of the vertical scale start at x 4 (66 pixels wide): room for the value of a label of
// 100 and above ("100.0").
const GX_PROMPT_PROPERTIES GraphTempScreen_Y_Tick_250_properties =
    tlqTextProperties(GX_STRING_ID_STRING_4, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE);
// Each vertical label's top is 36 plus the number in its name, and each box is 30 high. Its centre
// is therefore the chart window's top y of 50 plus that number: 250 gives 286..315, centred at
// 300.5, next to the chart's bottom edge at 300. Right alignment ends every value at x 69, just
// left of the chart at 78.
const GX_STUDIO_WIDGET GraphTempScreen_Y_Tick_250_define =
    tlqWidget<GX_PROMPT>("Y_Tick_250", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT,
                         {4, 286, 69, 315}, &GraphTempScreen_X_Tick_120_define, nullptr,
                         offsetof(GRAPHTEMPSCREEN_CONTROL_BLOCK, GraphTempScreen_Y_Tick_250),
                         &GraphTempScreen_Y_Tick_250_properties);

const GX_PROMPT_PROPERTIES GraphTempScreen_Y_Tick_208_properties =
    tlqTextProperties(GX_STRING_ID_STRING_4, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE);
const GX_STUDIO_WIDGET GraphTempScreen_Y_Tick_208_define =
    tlqWidget<GX_PROMPT>("Y_Tick_208", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT,
                         {4, 244, 69, 273}, &GraphTempScreen_Y_Tick_250_define, nullptr,
                         offsetof(GRAPHTEMPSCREEN_CONTROL_BLOCK, GraphTempScreen_Y_Tick_208),
                         &GraphTempScreen_Y_Tick_208_properties);

const GX_PROMPT_PROPERTIES GraphTempScreen_Y_Tick_200_properties =
    tlqTextProperties(GX_STRING_ID_STRING_4, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE);
// Because the boxes are 30 high and these numbers are closer than that, some boxes share rows. Box
// 200 (236..265) shares rows 244..265 with box 208, and rows 236..253 with box 188 (224..253).
const GX_STUDIO_WIDGET GraphTempScreen_Y_Tick_200_define =
    tlqWidget<GX_PROMPT>("Y_Tick_200", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT,
                         {4, 236, 69, 265}, &GraphTempScreen_Y_Tick_208_define, nullptr,
                         offsetof(GRAPHTEMPSCREEN_CONTROL_BLOCK, GraphTempScreen_Y_Tick_200),
                         &GraphTempScreen_Y_Tick_200_properties);

const GX_PROMPT_PROPERTIES GraphTempScreen_Y_Tick_188_properties =
    tlqTextProperties(GX_STRING_ID_STRING_4, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE);
const GX_STUDIO_WIDGET GraphTempScreen_Y_Tick_188_define =
    tlqWidget<GX_PROMPT>("Y_Tick_188", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT,
                         {4, 224, 69, 253}, &GraphTempScreen_Y_Tick_200_define, nullptr,
                         offsetof(GRAPHTEMPSCREEN_CONTROL_BLOCK, GraphTempScreen_Y_Tick_188),
                         &GraphTempScreen_Y_Tick_188_properties);

const GX_PROMPT_PROPERTIES GraphTempScreen_Y_Tick_167_properties =
    tlqTextProperties(GX_STRING_ID_STRING_4, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE);
// Label 167 spans y 203..232, which is 36 + 167 to that value plus 29.
const GX_STUDIO_WIDGET GraphTempScreen_Y_Tick_167_define =
    tlqWidget<GX_PROMPT>("Y_Tick_167", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT,
                         {4, 203, 69, 232}, &GraphTempScreen_Y_Tick_188_define, nullptr,
                         offsetof(GRAPHTEMPSCREEN_CONTROL_BLOCK, GraphTempScreen_Y_Tick_167),
                         &GraphTempScreen_Y_Tick_167_properties);

const GX_PROMPT_PROPERTIES GraphTempScreen_Y_Tick_150_properties =
    tlqTextProperties(GX_STRING_ID_STRING_4, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE);
const GX_STUDIO_WIDGET GraphTempScreen_Y_Tick_150_define =
    tlqWidget<GX_PROMPT>("Y_Tick_150", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT,
                         {4, 186, 69, 215}, &GraphTempScreen_Y_Tick_167_define, nullptr,
                         offsetof(GRAPHTEMPSCREEN_CONTROL_BLOCK, GraphTempScreen_Y_Tick_150),
                         &GraphTempScreen_Y_Tick_150_properties);

const GX_PROMPT_PROPERTIES GraphTempScreen_Y_Tick_125_properties =
    tlqTextProperties(GX_STRING_ID_STRING_4, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE);
const GX_STUDIO_WIDGET GraphTempScreen_Y_Tick_125_define =
    tlqWidget<GX_PROMPT>("Y_Tick_125", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT,
                         {4, 161, 69, 190}, &GraphTempScreen_Y_Tick_150_define, nullptr,
                         offsetof(GRAPHTEMPSCREEN_CONTROL_BLOCK, GraphTempScreen_Y_Tick_125),
                         &GraphTempScreen_Y_Tick_125_properties);

const GX_PROMPT_PROPERTIES GraphTempScreen_Y_Tick_100_properties =
    tlqTextProperties(GX_STRING_ID_STRING_4, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE);
const GX_STUDIO_WIDGET GraphTempScreen_Y_Tick_100_define =
    tlqWidget<GX_PROMPT>("Y_Tick_100", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT,
                         {4, 136, 69, 165}, &GraphTempScreen_Y_Tick_125_define, nullptr,
                         offsetof(GRAPHTEMPSCREEN_CONTROL_BLOCK, GraphTempScreen_Y_Tick_100),
                         &GraphTempScreen_Y_Tick_100_properties);

const GX_PROMPT_PROPERTIES GraphTempScreen_Y_Tick_83_properties =
    tlqTextProperties(GX_STRING_ID_STRING_4, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE);
// Label 83 spans y 119..148, and label 63 below it in the chain starts at 99. They are 20 apart,
// so their boxes share rows 119..128.
const GX_STUDIO_WIDGET GraphTempScreen_Y_Tick_83_define =
    tlqWidget<GX_PROMPT>("Y_Tick_83", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT,
                         {4, 119, 69, 148}, &GraphTempScreen_Y_Tick_100_define, nullptr,
                         offsetof(GRAPHTEMPSCREEN_CONTROL_BLOCK, GraphTempScreen_Y_Tick_83),
                         &GraphTempScreen_Y_Tick_83_properties);

const GX_PROMPT_PROPERTIES GraphTempScreen_Y_Tick_63_properties =
    tlqTextProperties(GX_STRING_ID_STRING_4, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE);
const GX_STUDIO_WIDGET GraphTempScreen_Y_Tick_63_define =
    tlqWidget<GX_PROMPT>("Y_Tick_63", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT,
                         {4, 99, 69, 128}, &GraphTempScreen_Y_Tick_83_define, nullptr,
                         offsetof(GRAPHTEMPSCREEN_CONTROL_BLOCK, GraphTempScreen_Y_Tick_63),
                         &GraphTempScreen_Y_Tick_63_properties);

const GX_PROMPT_PROPERTIES GraphTempScreen_Y_Tick_50_properties =
    tlqTextProperties(GX_STRING_ID_STRING_4, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE);
const GX_STUDIO_WIDGET GraphTempScreen_Y_Tick_50_define =
    tlqWidget<GX_PROMPT>("Y_Tick_50", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT,
                         {4, 86, 69, 115}, &GraphTempScreen_Y_Tick_63_define, nullptr,
                         offsetof(GRAPHTEMPSCREEN_CONTROL_BLOCK, GraphTempScreen_Y_Tick_50),
                         &GraphTempScreen_Y_Tick_50_properties);

const GX_PROMPT_PROPERTIES GraphTempScreen_Y_Tick_42_properties =
    tlqTextProperties(GX_STRING_ID_STRING_4, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE);
const GX_STUDIO_WIDGET GraphTempScreen_Y_Tick_42_define =
    tlqWidget<GX_PROMPT>("Y_Tick_42", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT,
                         {4, 78, 69, 107}, &GraphTempScreen_Y_Tick_50_define, nullptr,
                         offsetof(GRAPHTEMPSCREEN_CONTROL_BLOCK, GraphTempScreen_Y_Tick_42),
                         &GraphTempScreen_Y_Tick_42_properties);

const GX_PROMPT_PROPERTIES GraphTempScreen_Y_Tick_0_properties =
    tlqTextProperties(GX_STRING_ID_STRING_4, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE);
// Y_Tick_0 spans y 36..65 and is centred on y 50.5, level with the chart window's top edge. It
// links to Y_Tick_42.
const GX_STUDIO_WIDGET GraphTempScreen_Y_Tick_0_define = tlqWidget<GX_PROMPT>(
    "Y_Tick_0", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT, {4, 36, 69, 65},
    &GraphTempScreen_Y_Tick_42_define, nullptr,
    offsetof(GRAPHTEMPSCREEN_CONTROL_BLOCK, GraphTempScreen_Y_Tick_0), &GraphTempScreen_Y_Tick_0_properties);

// These ids follow GUIX's normal, selected, disabled order. The normal id differs from the other
// two, so this TaskBtn0 changes its pixelmap when pressed or disabled, unlike the legend screen's
// TaskBtn0, whose other ids are 0.
const GX_PIXELMAP_BUTTON_PROPERTIES GraphTempScreen_TaskBtn0_properties = {
    GX_PIXELMAP_ID_T_BT_ARRREV, GX_PIXELMAP_ID_T_NV_HOME, GX_PIXELMAP_ID_T_NV_HOME};
// TaskBtn0 sits at 5 + 80 × 0 = 5 and links to Y_Tick_0, which begins the vertical labels.
const GX_STUDIO_WIDGET GraphTempScreen_TaskBtn0_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "TaskBtn0", IDB_GRAPH_TEMP_TASK_BTN_0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {5, 405, 74, 474},
    &GraphTempScreen_Y_Tick_0_define, nullptr,
    offsetof(GRAPHTEMPSCREEN_CONTROL_BLOCK, GraphTempScreen_TaskBtn0), &GraphTempScreen_TaskBtn0_properties);

// This header has the same template type, box {0,0,799,34} and shared tplHd_template_properties as
// the legend screen's header. Each one is placed at its own offset within its own screen's control
// block.
const GX_STUDIO_WIDGET GraphTempScreen_Header_define = tlqWidget<TlqTemplateOf<TPLHD_CONTROL_BLOCK>>(
    "Header", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {0, 0, 799, 34}, &GraphTempScreen_TaskBtn0_define,
    nullptr, offsetof(GRAPHTEMPSCREEN_CONTROL_BLOCK, GraphTempScreen_Header), &tplHd_template_properties);

// The string id argument is 0, so this prompt is given only the task-bar pixelmap, with no string
// id.
const GX_PIXELMAP_PROMPT_PROPERTIES GraphTempScreen_zAltTaskBar_properties = tlqPixelmapPromptProperties(
    0, GX_FONT_ID_PROMPT, GX_COLOR_ID_TEXT, 0, GX_PIXELMAP_ID_T_BG_TASKBAR, 0, 0, 0, 0);
// The bar {0,400,799,479} is 800 by 80 pixels. It lies behind the task buttons at y 405..474,
// leaving 5 pixels above and below them.
const GX_STUDIO_WIDGET GraphTempScreen_zAltTaskBar_define = tlqWidget<GX_PIXELMAP_PROMPT>(
    "zAltTaskBar", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER, {0, 400, 799, 479},
    &GraphTempScreen_Header_define, nullptr,
    offsetof(GRAPHTEMPSCREEN_CONTROL_BLOCK, GraphTempScreen_zAltTaskBar),
    &GraphTempScreen_zAltTaskBar_properties);

// The plot: drawn by the chart's own draw function.
constexpr GX_STUDIO_WIDGET withDrawFunction(GX_STUDIO_WIDGET widget, GX_DRAW_FUNCTION draw) {
    // The widget is taken by value, so only the returned copy carries DrawGraphTemp. Whatever draw
    // function tlqWidget put there is overwritten in that copy alone.
    widget.draw_function = draw;
    return widget;
}
// Zero leaves the chart window with no wallpaper pixelmap id. Together with GX_STYLE_TRANSPARENT,
// it has no background of its own to fill.
const GX_WINDOW_PROPERTIES GraphTempScreen_ChartWindow_properties = {0};
// The chart window is the only widget in this file without GX_STYLE_ENABLED. Its box
// {78,50,798,300}, 721 by 251 pixels, encloses the zoom areas and ZoomLocationBtn. As the head of
// the chain, it is what the screen define points at, followed by the task bar and the header.
const GX_STUDIO_WIDGET GraphTempScreen_ChartWindow_define = withDrawFunction(
    tlqWidget<GX_WINDOW>("ChartWindow", 0, GX_STYLE_TRANSPARENT, {78, 50, 798, 300},
                         &GraphTempScreen_zAltTaskBar_define, nullptr,
                         offsetof(GRAPHTEMPSCREEN_CONTROL_BLOCK, GraphTempScreen_ChartWindow),
                         &GraphTempScreen_ChartWindow_properties),
    DrawGraphTemp);

// The chart screen uses the same wallpaper id as the legend screen.
const GX_WINDOW_PROPERTIES GraphTempScreen_properties = {GX_PIXELMAP_ID_S_BG_FDN};

} // namespace

// A const at namespace scope has internal linkage in C++, so extern is what lets other files reach
// these two screen defines, while everything in the anonymous namespace stays private to this
// file. The legend screen enters its chain at TaskBtn0 and sends its events to
// GraphTempLegendScreenEventHandler.
extern const GX_STUDIO_WIDGET GraphTempLegendScreen_define = tlqScreen<GRAPHTEMPLEGENDSCREEN_CONTROL_BLOCK>(
    "GraphTempLegendScreen", GX_STYLE_ENABLED, GX_STATUS_ACCEPTS_FOCUS, GX_COLOR_ID_WINDOW_FILL,
    {0, 0, 799, 479}, &GraphTempLegendScreen_TaskBtn0_define, &GraphTempLegendScreen_properties,
    GraphTempLegendScreenEventHandler);

// The chart screen covers 800 by 480 pixels and enters its chain at ChartWindow. Every child
// offset refers to GRAPHTEMPSCREEN_CONTROL_BLOCK, the type argument here, so any widget added to
// the chain needs a matching member in that block.
extern const GX_STUDIO_WIDGET GraphTempScreen_define = tlqScreen<GRAPHTEMPSCREEN_CONTROL_BLOCK>(
    "GraphTempScreen", GX_STYLE_ENABLED, GX_STATUS_ACCEPTS_FOCUS, GX_COLOR_ID_WINDOW_FILL, {0, 0, 799, 479},
    &GraphTempScreen_ChartWindow_define, &GraphTempScreen_properties, GraphTempScreenEventHandler);
