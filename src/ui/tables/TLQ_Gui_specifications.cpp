// Screen tables: the header and task-bar templates, the display and the screen table.
#include <stddef.h>

#include "ui/tables/TLQ_Gui_resources.h"
#include "ui/tables/TLQ_Gui_specifications.h"
#include "ui/tables/TLQ_Gui_specifications_tables.h"

namespace {

// String id 0 gives Crumbs no text from the string table, while Model below names a fixed string
// id; both use the same bold font and colour.
const GX_PROMPT_PROPERTIES tplHd_Crumbs_properties =
    tlqTextProperties(0, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
const GX_STUDIO_WIDGET tplHd_Crumbs_define = tlqWidget<GX_PROMPT>(
    "Crumbs", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT, {320, 0, 794, 34}, nullptr,
    nullptr, offsetof(TPLHD_CONTROL_BLOCK, tplHd_Crumbs), &tplHd_Crumbs_properties);

const GX_PIXELMAP_PROMPT_PROPERTIES tplHd_Logo_properties = tlqPixelmapPromptProperties(
    0, GX_FONT_ID_PROMPT, GX_COLOR_ID_TEXT, 0, GX_PIXELMAP_ID_S_LO_RIZODOZ, 0, 0, 0, 0);
// Logo is linked ahead of Crumbs and is the only header widget built without GX_STYLE_ENABLED. Its
// box, x 5..174, ends 5 px before Model's starts at x 180.
const GX_STUDIO_WIDGET tplHd_Logo_define = tlqWidget<GX_PIXELMAP_PROMPT>(
    "Logo", 0, GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER, {5, 5, 174, 39}, &tplHd_Crumbs_define, nullptr,
    offsetof(TPLHD_CONTROL_BLOCK, tplHd_Logo), &tplHd_Logo_properties);

const GX_PROMPT_PROPERTIES tplHd_Model_properties =
    tlqTextProperties(GX_STRING_ID_U_TLQ14_2, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Model heads the chain that the header window takes as its child: Model, then Logo, then Crumbs,
// the same order as TPLHD_CONTROL_BLOCK's members. Its box, x 180..715, overlaps Crumbs' 320..794.
// Model's text is left-aligned from x 180 and Crumbs' is right-aligned to x 794.
const GX_STUDIO_WIDGET tplHd_Model_define = tlqWidget<GX_PROMPT>(
    "Model", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT, {180, 0, 715, 34},
    &tplHd_Logo_define, nullptr, offsetof(TPLHD_CONTROL_BLOCK, tplHd_Model), &tplHd_Model_properties);

// Wallpaper id 0, so no pixelmap is set as the header window's background.
const GX_WINDOW_PROPERTIES tplHd_properties = {0};
// The header window covers 800 x 35 px (x 0..799, y 0..34) and takes Model as its first child.
// tplHd_template_properties below repeats this rectangle.
const GX_STUDIO_WIDGET tplHd_define =
    tlqScreen<TPLHD_CONTROL_BLOCK>("tplHd", GX_STYLE_ENABLED, 0, GX_COLOR_ID_WINDOW_FILL, {0, 0, 799, 34},
                                   &tplHd_Model_define, &tplHd_properties, nullptr);

// All three pixelmap ids (normal, selected, disabled) are 0 for buttons 1 to 8, so the table gives
// them no image.
const GX_PIXELMAP_BUTTON_PROPERTIES tplTask_TaskBtn1_properties = {0, 0, 0};
// Task buttons are 70 x 70 px (x 85..154, y 5..74) on an 80 px pitch, so button n starts at x 5 +
// 80n. Button 1 is at 85, button 8 at 645 and button 9 at 725, which leaves 5 px at each end of
// the 800 px bar. TaskBtn1 ends the chain.
const GX_STUDIO_WIDGET tplTask_TaskBtn1_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "TaskBtn1", IDB_TASK_BTN_1,
    GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_HALIGN_CENTER | GX_STYLE_VALIGN_CENTER,
    {85, 5, 154, 74}, nullptr, nullptr, offsetof(TPLTASK_CONTROL_BLOCK, tplTask_TaskBtn1),
    &tplTask_TaskBtn1_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES tplTask_TaskBtn8_properties = {0, 0, 0};
// Each define links to the one written before it, so the chain from the task bar runs 9, 0, 2, 3 …
// 8, 1. That is also the member order of TPLTASK_CONTROL_BLOCK and the order of the ids, from
// IDB_TASK_BTN_9 = 1 to IDB_TASK_BTN_1 = 10.
const GX_STUDIO_WIDGET tplTask_TaskBtn8_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "TaskBtn8", IDB_TASK_BTN_8,
    GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_HALIGN_CENTER | GX_STYLE_VALIGN_CENTER,
    {645, 5, 714, 74}, &tplTask_TaskBtn1_define, nullptr, offsetof(TPLTASK_CONTROL_BLOCK, tplTask_TaskBtn8),
    &tplTask_TaskBtn8_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES tplTask_TaskBtn7_properties = {0, 0, 0};
const GX_STUDIO_WIDGET tplTask_TaskBtn7_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "TaskBtn7", IDB_TASK_BTN_7,
    GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_HALIGN_CENTER | GX_STYLE_VALIGN_CENTER,
    {565, 5, 634, 74}, &tplTask_TaskBtn8_define, nullptr, offsetof(TPLTASK_CONTROL_BLOCK, tplTask_TaskBtn7),
    &tplTask_TaskBtn7_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES tplTask_TaskBtn6_properties = {0, 0, 0};
const GX_STUDIO_WIDGET tplTask_TaskBtn6_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "TaskBtn6", IDB_TASK_BTN_6,
    GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_HALIGN_CENTER | GX_STYLE_VALIGN_CENTER,
    {485, 5, 554, 74}, &tplTask_TaskBtn7_define, nullptr, offsetof(TPLTASK_CONTROL_BLOCK, tplTask_TaskBtn6),
    &tplTask_TaskBtn6_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES tplTask_TaskBtn5_properties = {0, 0, 0};
const GX_STUDIO_WIDGET tplTask_TaskBtn5_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "TaskBtn5", IDB_TASK_BTN_5,
    GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_HALIGN_CENTER | GX_STYLE_VALIGN_CENTER,
    {405, 5, 474, 74}, &tplTask_TaskBtn6_define, nullptr, offsetof(TPLTASK_CONTROL_BLOCK, tplTask_TaskBtn5),
    &tplTask_TaskBtn5_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES tplTask_TaskBtn4_properties = {0, 0, 0};
const GX_STUDIO_WIDGET tplTask_TaskBtn4_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "TaskBtn4", IDB_TASK_BTN_4,
    GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_HALIGN_CENTER | GX_STYLE_VALIGN_CENTER,
    {325, 5, 394, 74}, &tplTask_TaskBtn5_define, nullptr, offsetof(TPLTASK_CONTROL_BLOCK, tplTask_TaskBtn4),
    &tplTask_TaskBtn4_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES tplTask_TaskBtn3_properties = {0, 0, 0};
const GX_STUDIO_WIDGET tplTask_TaskBtn3_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "TaskBtn3", IDB_TASK_BTN_3,
    GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_HALIGN_CENTER | GX_STYLE_VALIGN_CENTER,
    {245, 5, 314, 74}, &tplTask_TaskBtn4_define, nullptr, offsetof(TPLTASK_CONTROL_BLOCK, tplTask_TaskBtn3),
    &tplTask_TaskBtn3_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES tplTask_TaskBtn2_properties = {0, 0, 0};
const GX_STUDIO_WIDGET tplTask_TaskBtn2_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "TaskBtn2", IDB_TASK_BTN_2,
    GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_HALIGN_CENTER | GX_STYLE_VALIGN_CENTER,
    {165, 5, 234, 74}, &tplTask_TaskBtn3_define, nullptr, offsetof(TPLTASK_CONTROL_BLOCK, tplTask_TaskBtn2),
    &tplTask_TaskBtn2_properties);

// Button 0 alone among buttons 0..8 gets a normal pixelmap, GX_PIXELMAP_ID_T_BT_ARRREV; its
// selected and disabled ids stay 0.
const GX_PIXELMAP_BUTTON_PROPERTIES tplTask_TaskBtn0_properties = {GX_PIXELMAP_ID_T_BT_ARRREV, 0, 0};
const GX_STUDIO_WIDGET tplTask_TaskBtn0_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "TaskBtn0", IDB_TASK_BTN_0,
    GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_HALIGN_CENTER | GX_STYLE_VALIGN_CENTER, {5, 5, 74, 74},
    &tplTask_TaskBtn2_define, nullptr, offsetof(TPLTASK_CONTROL_BLOCK, tplTask_TaskBtn0),
    &tplTask_TaskBtn0_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES tplTask_TaskBtn9_properties = {GX_PIXELMAP_ID_T_BT_ARRFWD, 0, 0};
// Button 9 heads the chain, shows GX_PIXELMAP_ID_T_BT_ARRFWD, and is the only task button built
// without GX_STYLE_TRANSPARENT.
const GX_STUDIO_WIDGET tplTask_TaskBtn9_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "TaskBtn9", IDB_TASK_BTN_9, GX_STYLE_ENABLED | GX_STYLE_HALIGN_CENTER | GX_STYLE_VALIGN_CENTER,
    {725, 5, 794, 74}, &tplTask_TaskBtn0_define, nullptr, offsetof(TPLTASK_CONTROL_BLOCK, tplTask_TaskBtn9),
    &tplTask_TaskBtn9_properties);

const GX_WINDOW_PROPERTIES tplTask_properties = {0};
// The task bar covers 800 x 80 px (y 0..79) and its first child is TaskBtn9.
// tplTask_template_properties below must carry the same rectangle.
const GX_STUDIO_WIDGET tplTask_define =
    tlqScreen<TPLTASK_CONTROL_BLOCK>("tplTask", GX_STYLE_ENABLED, 0, GX_COLOR_ID_WINDOW_FILL, {0, 0, 799, 79},
                                     &tplTask_TaskBtn9_define, &tplTask_properties, nullptr);

} // namespace

// In C++ a const at namespace scope has internal linkage, and extern gives these objects external
// linkage so other translation units can name the templates. gx_studio_window_create builds the
// header from tplHd_define within the 0..799 by 0..34 rectangle.
extern const GX_TEMPLATE_PROPERTIES tplHd_template_properties = {
    &tplHd_define, gx_studio_window_create, {0, 0, 799, 34}};

// This follows the same pattern for the task bar, with its 80 px tall rectangle (y 0..79).
extern const GX_TEMPLATE_PROPERTIES tplTask_template_properties = {
    &tplTask_define, gx_studio_window_create, {0, 0, 799, 79}};

// ----- the screens' control blocks and the text inputs' buffers -----
LOADGRPHDATAMSG_CONTROL_BLOCK LoadGrphDataMsg;
// These control blocks are globals of static storage, so they start zeroed until their screens are
// created from TLQ_Gui_widget_table.
MAINTMPCO2SCREEN_CONTROL_BLOCK MainTmpCO2Screen;
MAINTMPCO2RHSCREEN_CONTROL_BLOCK MainTmpCO2RhScreen;
MAINTMPSCREEN_CONTROL_BLOCK MainTmpScreen;
SELECTWARNINGMSGSCREEN_CONTROL_BLOCK SelectWarningMsgScreen;
MENU2SCREEN_CONTROL_BLOCK Menu2Screen;
MENU4SCREEN_CONTROL_BLOCK Menu4Screen;
MENU8SCREEN_CONTROL_BLOCK Menu8Screen;
MENU6SCREEN_CONTROL_BLOCK Menu6Screen;
ALARMSETTINGSCREEN_CONTROL_BLOCK AlarmSettingScreen;
ABOUTSCREEN_CONTROL_BLOCK AboutScreen;
MENUTEMPCTRLSCREEN_CONTROL_BLOCK MenuTempCtrlScreen;
PROGRESSSCREEN_CONTROL_BLOCK ProgressScreen;
MSGNAVSCREEN_CONTROL_BLOCK MsgNavScreen;
SELECTFROMLISTSCREEN_CONTROL_BLOCK SelectFromListScreen;
GRAPHTEMPLEGENDSCREEN_CONTROL_BLOCK GraphTempLegendScreen;
GRAPHTEMPSCREEN_CONTROL_BLOCK GraphTempScreen;
MENUSETTINGSSCREEN_CONTROL_BLOCK MenuSettingsScreen;
TENKEYSCREEN_CONTROL_BLOCK TenKeyScreen;
KEYBOARDSCREEN_CONTROL_BLOCK KeyboardScreen;
DATETIMEPICKERSCREEN_CONTROL_BLOCK DateTimePickerScreen;
SELECTFILESCREEN_CONTROL_BLOCK SelectFileScreen;
DATAENTRYSCREEN_CONTROL_BLOCK DataEntryScreen;
MAINSCREEN_CONTROL_BLOCK MainScreen;
SPLASHSCREEN_CONTROL_BLOCK SplashScreen;
// This is the edit buffer of the ten-key input box, 50 bytes. The extern in the header declares
// the same bound.
GX_CHAR TenKeyScreen_TenKeyInputBox_buffer[50];
// This is the keyboard input box's buffer, 100 bytes, twice the ten-key one.
GX_CHAR KeyboardScreen_KeyboardInputBox_buffer[100];

// ----- the display -----
namespace {
// The unnamed namespace hides these names, so the display, canvas and root window are reached only
// through the pointers in TLQ_Gui_display_table.
GX_DISPLAY disp_1_display;
GX_CANVAS disp_1_canvas;
GX_WINDOW_ROOT disp_1_root_window;
} // namespace

// One RGB565 frame; the display adaptation binds the canvas to its frame buffers.
GX_STUDIO_DISPLAY_INFO TLQ_Gui_display_table[TLQ_GUI_DISPLAY_TABLE_SIZE] = {
    {"disp_1", "disp_1_canvas", disp_1_theme_table, disp_1_language_table, DISP_1_THEME_TABLE_SIZE,
     DISP_1_LANGUAGE_TABLE_SIZE, DISP_1_STRING_TABLE_SIZE, DISP_1_X_RESOLUTION, DISP_1_Y_RESOLUTION,
     &disp_1_display, &disp_1_canvas, &disp_1_root_window, nullptr, DISP_1_CANVAS_MEMORY_BYTES,
     GX_COLOR_FORMAT_565RGB, 0}};

// ----- the screen table, in creation order -----
GX_STUDIO_WIDGET_ENTRY TLQ_Gui_widget_table[TLQ_GUI_SCREEN_COUNT + 1] = {
    {&LoadGrphDataMsg_define, &LoadGrphDataMsg.base.base},
    {&MainTmpCO2Screen_define, &MainTmpCO2Screen.base.base},
    {&MainTmpCO2RhScreen_define, &MainTmpCO2RhScreen.base.base},
    {&MainTmpScreen_define, &MainTmpScreen.base.base},
    {&SelectWarningMsgScreen_define, &SelectWarningMsgScreen.base.base},
    {&Menu2Screen_define, &Menu2Screen.base.base},
    {&Menu4Screen_define, &Menu4Screen.base.base},
    {&Menu8Screen_define, &Menu8Screen.base.base},
    {&Menu6Screen_define, &Menu6Screen.base.base},
    {&AlarmSettingScreen_define, &AlarmSettingScreen.base.base},
    {&AboutScreen_define, &AboutScreen.base.base},
    {&MenuTempCtrlScreen_define, &MenuTempCtrlScreen.base.base},
    {&ProgressScreen_define, &ProgressScreen.base.base},
    {&MsgNavScreen_define, &MsgNavScreen.base.base},
    {&SelectFromListScreen_define, &SelectFromListScreen.base.base},
    {&GraphTempLegendScreen_define, &GraphTempLegendScreen.base.base},
    {&GraphTempScreen_define, &GraphTempScreen.base.base},
    {&MenuSettingsScreen_define, &MenuSettingsScreen.base.base},
    {&TenKeyScreen_define, &TenKeyScreen.base.base},
    {&KeyboardScreen_define, &KeyboardScreen.base.base},
    {&DateTimePickerScreen_define, &DateTimePickerScreen.base.base},
    {&SelectFileScreen_define, &SelectFileScreen.base.base},
    {&DataEntryScreen_define, &DataEntryScreen.base.base},
    {&MainScreen_define, &MainScreen.base.base},
    {&SplashScreen_define, &SplashScreen.base.base},
    {nullptr, nullptr}};

// The project macro is handed both tables. Each screen entry pairs a define with &X.base.base, the
// GX_WIDGET at the head of the block's GX_WINDOW, and the null pair ends the list. Adding a screen
// takes a new entry before that pair and a larger TLQ_GUI_SCREEN_COUNT, or the initializer
// overflows the array.
GX_STUDIO_PROJECT_FUNCTIONS(TLQ_Gui_widget_table, TLQ_Gui_display_table)
