// Screen tables: the home screen layouts, the splash screen and the chart loading message.
#include <stddef.h>

#include "ui/tables/TLQ_Gui_specifications.h"
#include "ui/tables/TLQ_Gui_specifications_tables.h"

namespace {

// ----- LoadGrphDataMsg -----

const GX_ML_TEXT_VIEW_PROPERTIES LoadGrphDataMsg_ContentByGXID_properties =
    tlqTextViewProperties(GX_STRING_ID_LOADING_DATA, GX_FONT_ID_NS_BOLD_50, GX_COLOR_ID_A_KRV_WHITE);
// The loading message is the last record in the screen's list: nullptr as the fifth argument ends
// the sibling chain, and nullptr as the sixth means it has no children. Its inclusive rectangle
// spans 769 - 30 + 1 = 740 by 364 - 65 + 1 = 300 pixels of the 800 by 480 screen, with the text
// centred in it.
const GX_STUDIO_WIDGET LoadGrphDataMsg_ContentByGXID_define = tlqWidget<GX_MULTI_LINE_TEXT_VIEW>(
    "ContentByGXID", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER, {30, 65, 769, 364},
    nullptr, nullptr, offsetof(LOADGRPHDATAMSG_CONTROL_BLOCK, LoadGrphDataMsg_ContentByGXID),
    &LoadGrphDataMsg_ContentByGXID_properties);

// Head of this screen's widget list, handed to tlqScreen at the end of the file. Its fifth
// argument points on to the text view, so the text view must be defined first: a record can only
// take the address of one declared above it. The Header uses tplHd_template_properties, as every
// Header record in this file does.
const GX_STUDIO_WIDGET LoadGrphDataMsg_Header_define = tlqWidget<TlqTemplateOf<TPLHD_CONTROL_BLOCK>>(
    "Header", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {0, 0, 799, 34},
    &LoadGrphDataMsg_ContentByGXID_define, nullptr,
    offsetof(LOADGRPHDATAMSG_CONTROL_BLOCK, LoadGrphDataMsg_Header), &tplHd_template_properties);

// The window properties carry only the background pixelmap id. The screen's fill colour and style
// are passed separately to tlqScreen.
const GX_WINDOW_PROPERTIES LoadGrphDataMsg_properties = {GX_PIXELMAP_ID_S_BG_FDN};

// ----- MainTmpCO2Screen -----

const GX_PIXELMAP_BUTTON_PROPERTIES MainTmpCO2Screen_TempAlarmIcon_properties = {
    GX_PIXELMAP_ID_U_CLR_70X70, GX_PIXELMAP_ID_U_CLR_70X70, GX_PIXELMAP_ID_U_CLR_70X70};
// This button is nested inside IndicatorTempAlarm, as that record's sixth argument, and has the
// same 651..720 by 129..198 box: 720 - 651 + 1 = 70 pixels square. Only this inner button of the
// pair carries a widget id, so a lookup for IDB_TEMP_ALARM_ICON finds it rather than the indicator
// around it.
const GX_STUDIO_WIDGET MainTmpCO2Screen_TempAlarmIcon_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "TempAlarmIcon", IDB_TEMP_ALARM_ICON, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {651, 129, 720, 198},
    nullptr, nullptr, offsetof(MAINTMPCO2SCREEN_CONTROL_BLOCK, MainTmpCO2Screen_TempAlarmIcon),
    &MainTmpCO2Screen_TempAlarmIcon_properties);

// GUIX reads the three pixelmap slots as the normal, selected and disabled images. All three hold
// the same id here, so the indicator looks the same in every state.
const GX_PIXELMAP_BUTTON_PROPERTIES MainTmpCO2Screen_IndicatorTempAlarm_properties = {
    GX_PIXELMAP_ID_U_CLR_70X70, GX_PIXELMAP_ID_U_CLR_70X70, GX_PIXELMAP_ID_U_CLR_70X70};
// Last link of this screen's top-level chain: the fifth argument is nullptr. The chain starts at
// MainScnSetpoint near the end of this section and runs back up through each earlier record to
// here. Its only child is TempAlarmIcon.
const GX_STUDIO_WIDGET MainTmpCO2Screen_IndicatorTempAlarm_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "IndicatorTempAlarm", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {651, 129, 720, 198}, nullptr,
    &MainTmpCO2Screen_TempAlarmIcon_define,
    offsetof(MAINTMPCO2SCREEN_CONTROL_BLOCK, MainTmpCO2Screen_IndicatorTempAlarm),
    &MainTmpCO2Screen_IndicatorTempAlarm_properties);

// The door icon shares the 80..149 by 405..474 box with IndicatorDoorAlarm, in the bottom strip.
// Unlike the temperature pair, neither door widget has an id.
const GX_PIXELMAP_BUTTON_PROPERTIES MainTmpCO2Screen_DoorAlarmIcon_properties = {
    GX_PIXELMAP_ID_U_CLR_70X70, GX_PIXELMAP_ID_U_CLR_70X70, GX_PIXELMAP_ID_U_CLR_70X70};
const GX_STUDIO_WIDGET MainTmpCO2Screen_DoorAlarmIcon_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "DoorAlarmIcon", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {80, 405, 149, 474}, nullptr, nullptr,
    offsetof(MAINTMPCO2SCREEN_CONTROL_BLOCK, MainTmpCO2Screen_DoorAlarmIcon),
    &MainTmpCO2Screen_DoorAlarmIcon_properties);

// Same single repeated image in all three states as the temperature indicator.
const GX_PIXELMAP_BUTTON_PROPERTIES MainTmpCO2Screen_IndicatorDoorAlarm_properties = {
    GX_PIXELMAP_ID_U_CLR_70X70, GX_PIXELMAP_ID_U_CLR_70X70, GX_PIXELMAP_ID_U_CLR_70X70};
// Links on to IndicatorTempAlarm as its sibling and down to DoorAlarmIcon as its child. The two
// alarm indicators therefore sit side by side in the list, each holding one icon.
const GX_STUDIO_WIDGET MainTmpCO2Screen_IndicatorDoorAlarm_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "IndicatorDoorAlarm", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {80, 405, 149, 474},
    &MainTmpCO2Screen_IndicatorTempAlarm_define, &MainTmpCO2Screen_DoorAlarmIcon_define,
    offsetof(MAINTMPCO2SCREEN_CONTROL_BLOCK, MainTmpCO2Screen_IndicatorDoorAlarm),
    &MainTmpCO2Screen_IndicatorDoorAlarm_properties);

// String id 0 gives the prompt no text from the table. Any text it shows must be assigned to the
// widget later.
const GX_PROMPT_PROPERTIES MainTmpCO2Screen_GenericLine1_properties =
    tlqTextProperties(0, GX_FONT_ID_DEFAULT, GX_COLOR_ID_A_KRV_WHITE);
const GX_STUDIO_WIDGET MainTmpCO2Screen_GenericLine1_define =
    tlqWidget<GX_PROMPT>("GenericLine1", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT,
                         {10, 55, 789, 74}, &MainTmpCO2Screen_IndicatorDoorAlarm_define, nullptr,
                         offsetof(MAINTMPCO2SCREEN_CONTROL_BLOCK, MainTmpCO2Screen_GenericLine1),
                         &MainTmpCO2Screen_GenericLine1_properties);

// Same empty string and default font as the other generic lines.
const GX_PROMPT_PROPERTIES MainTmpCO2Screen_GenericLine3_properties =
    tlqTextProperties(0, GX_FONT_ID_DEFAULT, GX_COLOR_ID_A_KRV_WHITE);
const GX_STUDIO_WIDGET MainTmpCO2Screen_GenericLine3_define =
    tlqWidget<GX_PROMPT>("GenericLine3", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT,
                         {10, 105, 789, 124}, &MainTmpCO2Screen_GenericLine1_define, nullptr,
                         offsetof(MAINTMPCO2SCREEN_CONTROL_BLOCK, MainTmpCO2Screen_GenericLine3),
                         &MainTmpCO2Screen_GenericLine3_properties);

// Same empty string and default font as the other generic lines.
const GX_PROMPT_PROPERTIES MainTmpCO2Screen_GenericLine2_properties =
    tlqTextProperties(0, GX_FONT_ID_DEFAULT, GX_COLOR_ID_A_KRV_WHITE);
const GX_STUDIO_WIDGET MainTmpCO2Screen_GenericLine2_define =
    tlqWidget<GX_PROMPT>("GenericLine2", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT,
                         {11, 80, 790, 99}, &MainTmpCO2Screen_GenericLine3_define, nullptr,
                         offsetof(MAINTMPCO2SCREEN_CONTROL_BLOCK, MainTmpCO2Screen_GenericLine2),
                         &MainTmpCO2Screen_GenericLine2_properties);

// Starts with string id 0, so it shows no date or time until its text is set.
const GX_PROMPT_PROPERTIES MainTmpCO2Screen_DateTimeDisplayValPrompt_properties =
    tlqTextProperties(0, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Right aligned in x 320..794 of the top 35 rows. It overlaps the Header's 0..799 by 0..34 box,
// but the two are siblings in the screen's list, not parent and child.
const GX_STUDIO_WIDGET MainTmpCO2Screen_DateTimeDisplayValPrompt_define = tlqWidget<GX_PROMPT>(
    "DateTimeDisplayValPrompt", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT,
    {320, 0, 794, 34}, &MainTmpCO2Screen_GenericLine2_define, nullptr,
    offsetof(MAINTMPCO2SCREEN_CONTROL_BLOCK, MainTmpCO2Screen_DateTimeDisplayValPrompt),
    &MainTmpCO2Screen_DateTimeDisplayValPrompt_properties);

// Each Main_* prompt starts with the same string id, font and colour. They differ only in position
// and alignment.
const GX_PROMPT_PROPERTIES MainTmpCO2Screen_Main_DecMainTempPrompt_properties =
    tlqTextProperties(GX_STRING_ID_STRING_4, GX_FONT_ID_NS_BOLD_36, GX_COLOR_ID_A_KRV_WHITE);
// Placed at 16..195 by 279..318, left of the setpoint group that starts at x 260.
const GX_STUDIO_WIDGET MainTmpCO2Screen_Main_DecMainTempPrompt_define = tlqWidget<GX_PROMPT>(
    "Main_DecMainTempPrompt", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT,
    {16, 279, 195, 318}, &MainTmpCO2Screen_DateTimeDisplayValPrompt_define, nullptr,
    offsetof(MAINTMPCO2SCREEN_CONTROL_BLOCK, MainTmpCO2Screen_Main_DecMainTempPrompt),
    &MainTmpCO2Screen_Main_DecMainTempPrompt_properties);

// Same starting string and font as the other Main_* prompts.
const GX_PROMPT_PROPERTIES MainTmpCO2Screen_Main_TotalTicksPrompt_properties =
    tlqTextProperties(GX_STRING_ID_STRING_4, GX_FONT_ID_NS_BOLD_36, GX_COLOR_ID_A_KRV_WHITE);
// One of five prompts in the row y 350..389: DoorTemp 9..128, RailTemp 179..298, RhSensorTemp
// 309..428, this one 479..598, and Recording 744..793. The first four are each 120 pixels wide.
const GX_STUDIO_WIDGET MainTmpCO2Screen_Main_TotalTicksPrompt_define = tlqWidget<GX_PROMPT>(
    "Main_TotalTicksPrompt", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT,
    {479, 350, 598, 389}, &MainTmpCO2Screen_Main_DecMainTempPrompt_define, nullptr,
    offsetof(MAINTMPCO2SCREEN_CONTROL_BLOCK, MainTmpCO2Screen_Main_TotalTicksPrompt),
    &MainTmpCO2Screen_Main_TotalTicksPrompt_properties);

// The normal slot holds the plain image. The selected and disabled slots hold the two mute images,
// so the picture changes with the button's state.
const GX_PIXELMAP_BUTTON_PROPERTIES MainTmpCO2Screen_MainMuteButton_properties = {
    GX_PIXELMAP_ID_U_CLR_70X70, GX_PIXELMAP_ID_T_BT_MUTE, GX_PIXELMAP_ID_T_BT_MUTED};
// IDB_MAIN_MUTE_BTN lets the screen's event handler tell this button apart. It fills the leftmost
// 70-pixel slot of the bottom strip, 5..74 by 405..474.
const GX_STUDIO_WIDGET MainTmpCO2Screen_MainMuteButton_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "MainMuteButton", IDB_MAIN_MUTE_BTN, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {5, 405, 74, 474},
    &MainTmpCO2Screen_Main_TotalTicksPrompt_define, nullptr,
    offsetof(MAINTMPCO2SCREEN_CONTROL_BLOCK, MainTmpCO2Screen_MainMuteButton),
    &MainTmpCO2Screen_MainMuteButton_properties);

// The same graph image is used in all three states on this screen.
const GX_PIXELMAP_BUTTON_PROPERTIES MainTmpCO2Screen_MainGraphButton_properties = {
    GX_PIXELMAP_ID_T_NV_GRF, GX_PIXELMAP_ID_T_NV_GRF, GX_PIXELMAP_ID_T_NV_GRF};
// This button, like Setup_1_Button, is given GX_STYLE_ENABLED without GX_STYLE_TRANSPARENT, unlike
// most widgets in this section.
const GX_STUDIO_WIDGET MainTmpCO2Screen_MainGraphButton_define =
    tlqWidget<GX_PIXELMAP_BUTTON>("MainGraphButton", IDB_MAIN_GRAPH_BUTTON, GX_STYLE_ENABLED,
                                  {650, 405, 719, 474}, &MainTmpCO2Screen_MainMuteButton_define, nullptr,
                                  offsetof(MAINTMPCO2SCREEN_CONTROL_BLOCK, MainTmpCO2Screen_MainGraphButton),
                                  &MainTmpCO2Screen_MainGraphButton_properties);

// Starts with no string and uses a smaller font than the Main_* prompts.
const GX_PROMPT_PROPERTIES MainTmpCO2Screen_MainErrorPrompt_properties =
    tlqTextProperties(0, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE);
// Centred in 201..524 by 416..451, in the bottom strip between the door indicator (ends at x 149)
// and the graph button (starts at x 650).
const GX_STUDIO_WIDGET MainTmpCO2Screen_MainErrorPrompt_define =
    tlqWidget<GX_PROMPT>("MainErrorPrompt", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
                         {201, 416, 524, 451}, &MainTmpCO2Screen_MainGraphButton_define, nullptr,
                         offsetof(MAINTMPCO2SCREEN_CONTROL_BLOCK, MainTmpCO2Screen_MainErrorPrompt),
                         &MainTmpCO2Screen_MainErrorPrompt_properties);

// Same starting string and font as the other Main_* prompts.
const GX_PROMPT_PROPERTIES MainTmpCO2Screen_Main_RecordingPrompt_properties =
    tlqTextProperties(GX_STRING_ID_STRING_4, GX_FONT_ID_NS_BOLD_36, GX_COLOR_ID_A_KRV_WHITE);
// The narrowest prompt in the row: 793 - 744 + 1 = 50 pixels, at the right edge.
const GX_STUDIO_WIDGET MainTmpCO2Screen_Main_RecordingPrompt_define = tlqWidget<GX_PROMPT>(
    "Main_RecordingPrompt", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT,
    {744, 350, 793, 389}, &MainTmpCO2Screen_MainErrorPrompt_define, nullptr,
    offsetof(MAINTMPCO2SCREEN_CONTROL_BLOCK, MainTmpCO2Screen_Main_RecordingPrompt),
    &MainTmpCO2Screen_Main_RecordingPrompt_properties);

// Same starting string and font as the other Main_* prompts.
const GX_PROMPT_PROPERTIES MainTmpCO2Screen_Main_RhSensorTempPrompt_properties =
    tlqTextProperties(GX_STRING_ID_STRING_4, GX_FONT_ID_NS_BOLD_36, GX_COLOR_ID_A_KRV_WHITE);
// Third slot of the bottom row, x 309..428.
const GX_STUDIO_WIDGET MainTmpCO2Screen_Main_RhSensorTempPrompt_define = tlqWidget<GX_PROMPT>(
    "Main_RhSensorTempPrompt", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT,
    {309, 350, 428, 389}, &MainTmpCO2Screen_Main_RecordingPrompt_define, nullptr,
    offsetof(MAINTMPCO2SCREEN_CONTROL_BLOCK, MainTmpCO2Screen_Main_RhSensorTempPrompt),
    &MainTmpCO2Screen_Main_RhSensorTempPrompt_properties);

// Same starting string and font as the other Main_* prompts.
const GX_PROMPT_PROPERTIES MainTmpCO2Screen_Main_RailTempPrompt_properties =
    tlqTextProperties(GX_STRING_ID_STRING_4, GX_FONT_ID_NS_BOLD_36, GX_COLOR_ID_A_KRV_WHITE);
// Second slot of the bottom row, x 179..298. It leaves a 50-pixel gap after DoorTemp (129..178).
const GX_STUDIO_WIDGET MainTmpCO2Screen_Main_RailTempPrompt_define = tlqWidget<GX_PROMPT>(
    "Main_RailTempPrompt", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT,
    {179, 350, 298, 389}, &MainTmpCO2Screen_Main_RhSensorTempPrompt_define, nullptr,
    offsetof(MAINTMPCO2SCREEN_CONTROL_BLOCK, MainTmpCO2Screen_Main_RailTempPrompt),
    &MainTmpCO2Screen_Main_RailTempPrompt_properties);

// Same starting string and font as the other Main_* prompts.
const GX_PROMPT_PROPERTIES MainTmpCO2Screen_Main_DoorTempPrompt_properties =
    tlqTextProperties(GX_STRING_ID_STRING_4, GX_FONT_ID_NS_BOLD_36, GX_COLOR_ID_A_KRV_WHITE);
// First slot of the bottom row, x 9..128.
const GX_STUDIO_WIDGET MainTmpCO2Screen_Main_DoorTempPrompt_define = tlqWidget<GX_PROMPT>(
    "Main_DoorTempPrompt", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT,
    {9, 350, 128, 389}, &MainTmpCO2Screen_Main_RailTempPrompt_define, nullptr,
    offsetof(MAINTMPCO2SCREEN_CONTROL_BLOCK, MainTmpCO2Screen_Main_DoorTempPrompt),
    &MainTmpCO2Screen_Main_DoorTempPrompt_properties);

// One settings image fills all three states.
const GX_PIXELMAP_BUTTON_PROPERTIES MainTmpCO2Screen_Setup_1_Button_properties = {
    GX_PIXELMAP_ID_T_NV_SETTINGS, GX_PIXELMAP_ID_T_NV_SETTINGS, GX_PIXELMAP_ID_T_NV_SETTINGS};
// The rightmost bottom button, 725..794 by 405..474, identified by IDB_SETUP_1_BUTTON.
const GX_STUDIO_WIDGET MainTmpCO2Screen_Setup_1_Button_define =
    tlqWidget<GX_PIXELMAP_BUTTON>("Setup_1_Button", IDB_SETUP_1_BUTTON, GX_STYLE_ENABLED,
                                  {725, 405, 794, 474}, &MainTmpCO2Screen_Main_DoorTempPrompt_define, nullptr,
                                  offsetof(MAINTMPCO2SCREEN_CONTROL_BLOCK, MainTmpCO2Screen_Setup_1_Button),
                                  &MainTmpCO2Screen_Setup_1_Button_properties);

// Here the Header sits in the middle of the chain, between TempDisplayValAndUOM and
// Setup_1_Button. In LoadGrphDataMsg it heads the list. Its position in the list does not change
// its box, which is the same 0..799 by 0..34 band.
const GX_STUDIO_WIDGET MainTmpCO2Screen_Header_define = tlqWidget<TlqTemplateOf<TPLHD_CONTROL_BLOCK>>(
    "Header", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {0, 0, 799, 34},
    &MainTmpCO2Screen_Setup_1_Button_define, nullptr,
    offsetof(MAINTMPCO2SCREEN_CONTROL_BLOCK, MainTmpCO2Screen_Header), &tplHd_template_properties);

// Starts by showing the degree-unit string in the large font used for the main reading.
const GX_PROMPT_PROPERTIES MainTmpCO2Screen_MainScreenMainTempUnits_properties =
    tlqTextProperties(GX_STRING_ID_U_DEGC, GX_FONT_ID_NS_REG_120, GX_COLOR_ID_A_KRV_WHITE);
// Last child of TempDisplayValAndUOM: nullptr in both link arguments. Left aligned from x 463.
const GX_STUDIO_WIDGET MainTmpCO2Screen_MainScreenMainTempUnits_define = tlqWidget<GX_PROMPT>(
    "MainScreenMainTempUnits", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT,
    {463, 71, 587, 256}, nullptr, nullptr,
    offsetof(MAINTMPCO2SCREEN_CONTROL_BLOCK, MainTmpCO2Screen_MainScreenMainTempUnits),
    &MainTmpCO2Screen_MainScreenMainTempUnits_properties);

// Starts with the initial temperature string, in the same large font as the unit beside it.
const GX_PROMPT_PROPERTIES MainTmpCO2Screen_TempDisplayValPrompt_properties =
    tlqTextProperties(GX_STRING_ID_N_TEMP_INIT, GX_FONT_ID_NS_REG_120, GX_COLOR_ID_A_KRV_WHITE);
// Right aligned so its text ends at x 457, while the unit starts at x 463. The number and unit
// therefore meet with a 5-pixel gap (458..462) however wide the number is. It links on to the unit
// prompt as its sibling.
const GX_STUDIO_WIDGET MainTmpCO2Screen_TempDisplayValPrompt_define = tlqWidget<GX_PROMPT>(
    "TempDisplayValPrompt", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT,
    {202, 68, 457, 256}, &MainTmpCO2Screen_MainScreenMainTempUnits_define, nullptr,
    offsetof(MAINTMPCO2SCREEN_CONTROL_BLOCK, MainTmpCO2Screen_TempDisplayValPrompt),
    &MainTmpCO2Screen_TempDisplayValPrompt_properties);

// Zero in all three slots: the button has no images and serves only to group its children.
const GX_PIXELMAP_BUTTON_PROPERTIES MainTmpCO2Screen_TempDisplayValAndUOM_properties = {0, 0, 0};
// This container has no id and no GX_STYLE_ENABLED. Its box, 179..631 by 68..256, wraps both child
// prompts (202..457 and 463..587). It comes second in the screen's list, right after
// MainScnSetpoint.
const GX_STUDIO_WIDGET MainTmpCO2Screen_TempDisplayValAndUOM_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "TempDisplayValAndUOM", 0, GX_STYLE_TRANSPARENT, {179, 68, 631, 256}, &MainTmpCO2Screen_Header_define,
    &MainTmpCO2Screen_TempDisplayValPrompt_define,
    offsetof(MAINTMPCO2SCREEN_CONTROL_BLOCK, MainTmpCO2Screen_TempDisplayValAndUOM),
    &MainTmpCO2Screen_TempDisplayValAndUOM_properties);

// The mask holds the same pixelmap in its three image slots. The remaining text and colour values
// are zero.
const GX_PIXELMAP_PROMPT_PROPERTIES MainTmpCO2Screen_HeatActivatedMask_properties =
    tlqPixelmapPromptProperties(0, GX_FONT_ID_PROMPT, GX_COLOR_ID_TEXT, GX_PIXELMAP_ID_C1_H_IN_ACT_MAS_3,
                                GX_PIXELMAP_ID_C1_H_IN_ACT_MAS_3, GX_PIXELMAP_ID_C1_H_IN_ACT_MAS_3, 0, 0, 0);
// Covers the same 70 by 70 box, 470..539 by 270..339, as HeatActivated, its parent. It is the last
// child (nullptr links) and has a thin border.
const GX_STUDIO_WIDGET MainTmpCO2Screen_HeatActivatedMask_define = tlqWidget<GX_PIXELMAP_PROMPT>(
    "HeatActivatedMask", 0, GX_STYLE_ENABLED | GX_STYLE_TEXT_CENTER | GX_STYLE_BORDER_THIN,
    {470, 270, 539, 339}, nullptr, nullptr,
    offsetof(MAINTMPCO2SCREEN_CONTROL_BLOCK, MainTmpCO2Screen_HeatActivatedMask),
    &MainTmpCO2Screen_HeatActivatedMask_properties);

// The three leading values of the upper bar are 0, 999 and 0. The lower bar below uses 0, 1 and 0.
const GX_PROGRESS_BAR_PROPERTIES MainTmpCO2Screen_HeatActivatedProgress_properties =
    tlqProgressBarProperties(0, 999, 0, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_BLACK);
// Vertical bar 322 - 277 + 1 = 46 pixels tall. It is inset 7 pixels on each side of the 70-pixel
// box (477 - 470 and 539 - 532). It links on to the mask.
const GX_STUDIO_WIDGET MainTmpCO2Screen_HeatActivatedProgress_define = tlqWidget<GX_PROGRESS_BAR>(
    "HeatActivatedProgress", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_PROGRESS_VERTICAL,
    {477, 277, 532, 322}, &MainTmpCO2Screen_HeatActivatedMask_define, nullptr,
    offsetof(MAINTMPCO2SCREEN_CONTROL_BLOCK, MainTmpCO2Screen_HeatActivatedProgress),
    &MainTmpCO2Screen_HeatActivatedProgress_properties);

// Only its second value, 1, differs from the upper bar's 999.
const GX_PROGRESS_BAR_PROPERTIES MainTmpCO2Screen_HeatActivatedProgress_1_properties =
    tlqProgressBarProperties(0, 1, 0, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_BLACK);
// The lower bar is 8 pixels tall (326..333), with a 3-pixel gap (323..325) below the upper bar. It
// heads HeatActivated's child list: lower bar, upper bar, mask.
const GX_STUDIO_WIDGET MainTmpCO2Screen_HeatActivatedProgress_1_define = tlqWidget<GX_PROGRESS_BAR>(
    "HeatActivatedProgress_1", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_PROGRESS_VERTICAL,
    {477, 326, 532, 333}, &MainTmpCO2Screen_HeatActivatedProgress_define, nullptr,
    offsetof(MAINTMPCO2SCREEN_CONTROL_BLOCK, MainTmpCO2Screen_HeatActivatedProgress_1),
    &MainTmpCO2Screen_HeatActivatedProgress_1_properties);

// Only the second image slot is set. The other pixelmap and text slots are zero.
const GX_PIXELMAP_PROMPT_PROPERTIES MainTmpCO2Screen_HeatActivated_properties = tlqPixelmapPromptProperties(
    0, GX_FONT_ID_PROMPT, GX_COLOR_ID_TEXT, 0, GX_PIXELMAP_ID_C1_BT_BG_BLK, 0, 0, 0, 0);
// Last in the setpoint group's child list, with three children of its own. Its right edge at x 539
// matches the mask's.
const GX_STUDIO_WIDGET MainTmpCO2Screen_HeatActivated_define = tlqWidget<GX_PIXELMAP_PROMPT>(
    "HeatActivated", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER, {470, 270, 539, 339},
    nullptr, &MainTmpCO2Screen_HeatActivatedProgress_1_define,
    offsetof(MAINTMPCO2SCREEN_CONTROL_BLOCK, MainTmpCO2Screen_HeatActivated),
    &MainTmpCO2Screen_HeatActivated_properties);

// Starts with the degree-unit string in the 36-point set of prompts.
const GX_PROMPT_PROPERTIES MainTmpCO2Screen_TempSetPointUOMPrompt_properties =
    tlqTextProperties(GX_STRING_ID_U_DEGC, GX_FONT_ID_NS_BOLD_36, GX_COLOR_ID_A_KRV_WHITE);
// This unit prompt is the only widget in the setpoint group without GX_STYLE_ENABLED. It sits at x
// 419..468, right after the value that ends at 418.
const GX_STUDIO_WIDGET MainTmpCO2Screen_TempSetPointUOMPrompt_define =
    tlqWidget<GX_PROMPT>("TempSetPointUOMPrompt", 0, GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT,
                         {419, 270, 468, 339}, &MainTmpCO2Screen_HeatActivated_define, nullptr,
                         offsetof(MAINTMPCO2SCREEN_CONTROL_BLOCK, MainTmpCO2Screen_TempSetPointUOMPrompt),
                         &MainTmpCO2Screen_TempSetPointUOMPrompt_properties);

// Starts with the initial temperature string, like the large reading above.
const GX_PROMPT_PROPERTIES MainTmpCO2Screen_TempSetPointPrompt_properties =
    tlqTextProperties(GX_STRING_ID_N_TEMP_INIT, GX_FONT_ID_NS_BOLD_36, GX_COLOR_ID_A_KRV_WHITE);
// Right aligned in x 329..418, so the setpoint number ends against its unit just as the main
// reading does.
const GX_STUDIO_WIDGET MainTmpCO2Screen_TempSetPointPrompt_define = tlqWidget<GX_PROMPT>(
    "TempSetPointPrompt", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT,
    {329, 270, 418, 339}, &MainTmpCO2Screen_TempSetPointUOMPrompt_define, nullptr,
    offsetof(MAINTMPCO2SCREEN_CONTROL_BLOCK, MainTmpCO2Screen_TempSetPointPrompt),
    &MainTmpCO2Screen_TempSetPointPrompt_properties);

// No images: the setpoint button is drawn only through its children.
const GX_PIXELMAP_BUTTON_PROPERTIES MainTmpCO2Screen_MainScnSetpoint_properties = {0, 0, 0};
// Head of MainTmpCO2Screen's list, and of MainTmpCO2RhScreen's too. Its box, 260..538 by 270..339,
// groups the setpoint value, its unit and the heat indicator. IDB_SETPOINT_BUTTON identifies it to
// MainScreenEventHandler.
const GX_STUDIO_WIDGET MainTmpCO2Screen_MainScnSetpoint_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "MainScnSetpoint", IDB_SETPOINT_BUTTON, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {260, 270, 538, 339},
    &MainTmpCO2Screen_TempDisplayValAndUOM_define, &MainTmpCO2Screen_TempSetPointPrompt_define,
    offsetof(MAINTMPCO2SCREEN_CONTROL_BLOCK, MainTmpCO2Screen_MainScnSetpoint),
    &MainTmpCO2Screen_MainScnSetpoint_properties);

// Background image for this screen. The same id is used by the Rh and temperature-only screens.
const GX_WINDOW_PROPERTIES MainTmpCO2Screen_properties = {GX_PIXELMAP_ID_S_BG_MAIN_SCN_EVAL};

// ----- MainTmpCO2RhScreen -----

// The same widget tree, ids, rectangles and contents as MainTmpCO2Screen: its records serve both
// screens, whose control blocks have the same layout.
static_assert(sizeof(MAINTMPCO2RHSCREEN_CONTROL_BLOCK) == sizeof(MAINTMPCO2SCREEN_CONTROL_BLOCK));
// Every record above stores offsets computed in MAINTMPCO2SCREEN_CONTROL_BLOCK. Building the same
// tree into the Rh block is correct only while those offsets agree. These checks cover the total
// size, the list head, the Header and TempAlarmIcon, the most deeply nested record.
static_assert(offsetof(MAINTMPCO2RHSCREEN_CONTROL_BLOCK, MainTmpCO2RhScreen_MainScnSetpoint) ==
              offsetof(MAINTMPCO2SCREEN_CONTROL_BLOCK, MainTmpCO2Screen_MainScnSetpoint));
// The Header sits in the middle of the chain, so this check covers a record away from both ends.
static_assert(offsetof(MAINTMPCO2RHSCREEN_CONTROL_BLOCK, MainTmpCO2RhScreen_Header) ==
              offsetof(MAINTMPCO2SCREEN_CONTROL_BLOCK, MainTmpCO2Screen_Header));
// TempAlarmIcon is reached only through IndicatorTempAlarm's child link, at the far end of the
// list.
static_assert(offsetof(MAINTMPCO2RHSCREEN_CONTROL_BLOCK, MainTmpCO2RhScreen_TempAlarmIcon) ==
              offsetof(MAINTMPCO2SCREEN_CONTROL_BLOCK, MainTmpCO2Screen_TempAlarmIcon));

// Same background as MainTmpCO2Screen. The window properties are the one table this screen does
// not share.
const GX_WINDOW_PROPERTIES MainTmpCO2RhScreen_properties = {GX_PIXELMAP_ID_S_BG_MAIN_SCN_EVAL};

// ----- MainTmpScreen -----

const GX_PIXELMAP_BUTTON_PROPERTIES MainTmpScreen_TempAlarmIcon_properties = {
    GX_PIXELMAP_ID_U_CLR_70X70, GX_PIXELMAP_ID_U_CLR_70X70, GX_PIXELMAP_ID_U_CLR_70X70};
// Here TempAlarmIcon has id 0. The id sits on its parent, AlarmSettingsTmpBtn, instead, unlike the
// other screens.
const GX_STUDIO_WIDGET MainTmpScreen_TempAlarmIcon_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "TempAlarmIcon", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {651, 129, 720, 198}, nullptr, nullptr,
    offsetof(MAINTMPSCREEN_CONTROL_BLOCK, MainTmpScreen_TempAlarmIcon),
    &MainTmpScreen_TempAlarmIcon_properties);

// Same repeated image in all three states as the indicator buttons on the other screens.
const GX_PIXELMAP_BUTTON_PROPERTIES MainTmpScreen_AlarmSettingsTmpBtn_properties = {
    GX_PIXELMAP_ID_U_CLR_70X70, GX_PIXELMAP_ID_U_CLR_70X70, GX_PIXELMAP_ID_U_CLR_70X70};
// Last of CtrlTmp's children (nullptr next). It shares the 651..720 by 129..198 box with its child
// icon and carries IDB_ALARMSETTINGS_TMP_BTN.
const GX_STUDIO_WIDGET MainTmpScreen_AlarmSettingsTmpBtn_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "AlarmSettingsTmpBtn", IDB_ALARMSETTINGS_TMP_BTN, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT,
    {651, 129, 720, 198}, nullptr, &MainTmpScreen_TempAlarmIcon_define,
    offsetof(MAINTMPSCREEN_CONTROL_BLOCK, MainTmpScreen_AlarmSettingsTmpBtn),
    &MainTmpScreen_AlarmSettingsTmpBtn_properties);

// Same mask images as HeatActivatedMask on the CO2 screen.
const GX_PIXELMAP_PROMPT_PROPERTIES MainTmpScreen_ActivatedMaskTmp_properties =
    tlqPixelmapPromptProperties(0, GX_FONT_ID_PROMPT, GX_COLOR_ID_TEXT, GX_PIXELMAP_ID_C1_H_IN_ACT_MAS_3,
                                GX_PIXELMAP_ID_C1_H_IN_ACT_MAS_3, GX_PIXELMAP_ID_C1_H_IN_ACT_MAS_3, 0, 0, 0);
// Last child of ActivatedTmp, filling the same 470..539 by 270..339 box.
const GX_STUDIO_WIDGET MainTmpScreen_ActivatedMaskTmp_define = tlqWidget<GX_PIXELMAP_PROMPT>(
    "ActivatedMaskTmp", 0, GX_STYLE_ENABLED | GX_STYLE_TEXT_CENTER | GX_STYLE_BORDER_THIN,
    {470, 270, 539, 339}, nullptr, nullptr,
    offsetof(MAINTMPSCREEN_CONTROL_BLOCK, MainTmpScreen_ActivatedMaskTmp),
    &MainTmpScreen_ActivatedMaskTmp_properties);

// Same leading values, 0, 999 and 0, as the CO2 screen's upper bar.
const GX_PROGRESS_BAR_PROPERTIES MainTmpScreen_ActivatedProgressTopTmp_properties =
    tlqProgressBarProperties(0, 999, 0, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_BLACK);
// Upper bar, 46 pixels tall at y 277..322. It links on to the mask.
const GX_STUDIO_WIDGET MainTmpScreen_ActivatedProgressTopTmp_define = tlqWidget<GX_PROGRESS_BAR>(
    "ActivatedProgressTopTmp", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_PROGRESS_VERTICAL,
    {477, 277, 532, 322}, &MainTmpScreen_ActivatedMaskTmp_define, nullptr,
    offsetof(MAINTMPSCREEN_CONTROL_BLOCK, MainTmpScreen_ActivatedProgressTopTmp),
    &MainTmpScreen_ActivatedProgressTopTmp_properties);

// Same leading values, 0, 1 and 0, as the CO2 screen's lower bar.
const GX_PROGRESS_BAR_PROPERTIES MainTmpScreen_ActivatedProgressBtmTmp_properties =
    tlqProgressBarProperties(0, 1, 0, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_BLACK);
// Lower bar, 8 pixels tall at y 326..333. It heads ActivatedTmp's child list.
const GX_STUDIO_WIDGET MainTmpScreen_ActivatedProgressBtmTmp_define = tlqWidget<GX_PROGRESS_BAR>(
    "ActivatedProgressBtmTmp", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_PROGRESS_VERTICAL,
    {477, 326, 532, 333}, &MainTmpScreen_ActivatedProgressTopTmp_define, nullptr,
    offsetof(MAINTMPSCREEN_CONTROL_BLOCK, MainTmpScreen_ActivatedProgressBtmTmp),
    &MainTmpScreen_ActivatedProgressBtmTmp_properties);

// Only the second image slot is set, as in HeatActivated.
const GX_PIXELMAP_PROMPT_PROPERTIES MainTmpScreen_ActivatedTmp_properties = tlqPixelmapPromptProperties(
    0, GX_FONT_ID_PROMPT, GX_COLOR_ID_TEXT, 0, GX_PIXELMAP_ID_C1_BT_BG_BLK, 0, 0, 0, 0);
// Last child of SetpointTmpBtn, with the two bars and the mask inside it.
const GX_STUDIO_WIDGET MainTmpScreen_ActivatedTmp_define = tlqWidget<GX_PIXELMAP_PROMPT>(
    "ActivatedTmp", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER, {470, 270, 539, 339},
    nullptr, &MainTmpScreen_ActivatedProgressBtmTmp_define,
    offsetof(MAINTMPSCREEN_CONTROL_BLOCK, MainTmpScreen_ActivatedTmp),
    &MainTmpScreen_ActivatedTmp_properties);

// Unit string for the setpoint, in the 36-point set.
const GX_PROMPT_PROPERTIES MainTmpScreen_SetPointUomTmp_properties =
    tlqTextProperties(GX_STRING_ID_U_DEGC, GX_FONT_ID_NS_BOLD_36, GX_COLOR_ID_A_KRV_WHITE);
// Left aligned at x 419..468 and, like its CO2 counterpart, not given GX_STYLE_ENABLED.
const GX_STUDIO_WIDGET MainTmpScreen_SetPointUomTmp_define =
    tlqWidget<GX_PROMPT>("SetPointUomTmp", 0, GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT, {419, 270, 468, 339},
                         &MainTmpScreen_ActivatedTmp_define, nullptr,
                         offsetof(MAINTMPSCREEN_CONTROL_BLOCK, MainTmpScreen_SetPointUomTmp),
                         &MainTmpScreen_SetPointUomTmp_properties);

// Starts with the initial temperature string.
const GX_PROMPT_PROPERTIES MainTmpScreen_SetpointValueTmp_properties =
    tlqTextProperties(GX_STRING_ID_N_TEMP_INIT, GX_FONT_ID_NS_BOLD_36, GX_COLOR_ID_A_KRV_WHITE);
// Right aligned, ending at x 418 against the unit prompt.
const GX_STUDIO_WIDGET MainTmpScreen_SetpointValueTmp_define =
    tlqWidget<GX_PROMPT>("SetpointValueTmp", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT,
                         {329, 270, 418, 339}, &MainTmpScreen_SetPointUomTmp_define, nullptr,
                         offsetof(MAINTMPSCREEN_CONTROL_BLOCK, MainTmpScreen_SetpointValueTmp),
                         &MainTmpScreen_SetpointValueTmp_properties);

// No images: the button is a grouping area for the setpoint widgets.
const GX_PIXELMAP_BUTTON_PROPERTIES MainTmpScreen_SetpointTmpBtn_properties = {0, 0, 0};
// Links on to AlarmSettingsTmpBtn. That puts the alarm button among CtrlTmp's children, not among
// the screen's top-level widgets. IDB_SETPOINT_BTN_TMP is distinct from the id used by the other
// screens' setpoint button.
const GX_STUDIO_WIDGET MainTmpScreen_SetpointTmpBtn_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "SetpointTmpBtn", IDB_SETPOINT_BTN_TMP, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {260, 270, 538, 339},
    &MainTmpScreen_AlarmSettingsTmpBtn_define, &MainTmpScreen_SetpointValueTmp_define,
    offsetof(MAINTMPSCREEN_CONTROL_BLOCK, MainTmpScreen_SetpointTmpBtn),
    &MainTmpScreen_SetpointTmpBtn_properties);

// Despite the name, this prompt starts with the degree-unit string, like MainScreenMainTempUnits.
const GX_PROMPT_PROPERTIES MainTmpScreen_ValueTmp_properties =
    tlqTextProperties(GX_STRING_ID_U_DEGC, GX_FONT_ID_NS_REG_120, GX_COLOR_ID_A_KRV_WHITE);
// Last child of ValueUomTmp, left aligned from x 463.
const GX_STUDIO_WIDGET MainTmpScreen_ValueTmp_define = tlqWidget<GX_PROMPT>(
    "ValueTmp", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT, {463, 71, 587, 256}, nullptr,
    nullptr, offsetof(MAINTMPSCREEN_CONTROL_BLOCK, MainTmpScreen_ValueTmp),
    &MainTmpScreen_ValueTmp_properties);

// Starts with the initial temperature string in the large font.
const GX_PROMPT_PROPERTIES MainTmpScreen_TempDisplayValPrompt_properties =
    tlqTextProperties(GX_STRING_ID_N_TEMP_INIT, GX_FONT_ID_NS_REG_120, GX_COLOR_ID_A_KRV_WHITE);
// Right aligned, ending at x 457 with a 5-pixel gap before the unit at 463.
const GX_STUDIO_WIDGET MainTmpScreen_TempDisplayValPrompt_define = tlqWidget<GX_PROMPT>(
    "TempDisplayValPrompt", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT,
    {202, 68, 457, 256}, &MainTmpScreen_ValueTmp_define, nullptr,
    offsetof(MAINTMPSCREEN_CONTROL_BLOCK, MainTmpScreen_TempDisplayValPrompt),
    &MainTmpScreen_TempDisplayValPrompt_properties);

// No images: a container for the reading and its unit.
const GX_PIXELMAP_BUTTON_PROPERTIES MainTmpScreen_ValueUomTmp_properties = {0, 0, 0};
// Head of CtrlTmp's child list. It links on to SetpointTmpBtn and down to the reading prompts.
const GX_STUDIO_WIDGET MainTmpScreen_ValueUomTmp_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "ValueUomTmp", 0, GX_STYLE_TRANSPARENT, {179, 68, 631, 256}, &MainTmpScreen_SetpointTmpBtn_define,
    &MainTmpScreen_TempDisplayValPrompt_define,
    offsetof(MAINTMPSCREEN_CONTROL_BLOCK, MainTmpScreen_ValueUomTmp), &MainTmpScreen_ValueUomTmp_properties);

// Window properties with pixelmap 0: no wallpaper of its own, so the screen background is what
// shows through.
const GX_WINDOW_PROPERTIES MainTmpScreen_CtrlTmp_properties = {0};
// A plain window spanning 0..799 by 40..399 (360 rows). It holds every widget except the header,
// the date/time prompt and the taskbar. Its next link is nullptr, making it the last top-level
// widget of this screen.
const GX_STUDIO_WIDGET MainTmpScreen_CtrlTmp_define = tlqWidget<GX_WINDOW>(
    "CtrlTmp", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {0, 40, 799, 399}, nullptr,
    &MainTmpScreen_ValueUomTmp_define, offsetof(MAINTMPSCREEN_CONTROL_BLOCK, MainTmpScreen_CtrlTmp),
    &MainTmpScreen_CtrlTmp_properties);

// The taskbar template takes the bottom 80 rows (400..479). That is the band where the other home
// screens place their own mute, graph and setup buttons.
const GX_STUDIO_WIDGET MainTmpScreen_Taskbar_define = tlqWidget<TlqTemplateOf<TPLTASK_CONTROL_BLOCK>>(
    "Taskbar", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {0, 400, 799, 479}, &MainTmpScreen_CtrlTmp_define,
    nullptr, offsetof(MAINTMPSCREEN_CONTROL_BLOCK, MainTmpScreen_Taskbar), &tplTask_template_properties);

// Starts with no string, like the date/time prompts on the other screens.
const GX_PROMPT_PROPERTIES MainTmpScreen_DateTimeDisplayValPrompt_properties =
    tlqTextProperties(0, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Same right-aligned box, 320..794 by 0..34, as on MainTmpCO2Screen. It links on to the Taskbar.
const GX_STUDIO_WIDGET MainTmpScreen_DateTimeDisplayValPrompt_define = tlqWidget<GX_PROMPT>(
    "DateTimeDisplayValPrompt", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT,
    {320, 0, 794, 34}, &MainTmpScreen_Taskbar_define, nullptr,
    offsetof(MAINTMPSCREEN_CONTROL_BLOCK, MainTmpScreen_DateTimeDisplayValPrompt),
    &MainTmpScreen_DateTimeDisplayValPrompt_properties);

// Head of this screen's list. The top level is Header, date/time, Taskbar, CtrlTmp; everything
// else is nested inside CtrlTmp.
const GX_STUDIO_WIDGET MainTmpScreen_Header_define = tlqWidget<TlqTemplateOf<TPLHD_CONTROL_BLOCK>>(
    "Header", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {0, 0, 799, 34},
    &MainTmpScreen_DateTimeDisplayValPrompt_define, nullptr,
    offsetof(MAINTMPSCREEN_CONTROL_BLOCK, MainTmpScreen_Header), &tplHd_template_properties);

// Same background as the two CO2 screens.
const GX_WINDOW_PROPERTIES MainTmpScreen_properties = {GX_PIXELMAP_ID_S_BG_MAIN_SCN_EVAL};

// ----- MainScreen -----

const GX_PIXELMAP_BUTTON_PROPERTIES MainScreen_TempAlarmIcon_properties = {0, 0, 0};
// MainScreen's boxes sit 2 pixels lower than MainTmpCO2Screen's (y 131..200 here against
// 129..198), matching its screen rectangle 0..799 by 2..481. All image slots are 0.
const GX_STUDIO_WIDGET MainScreen_TempAlarmIcon_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "TempAlarmIcon", IDB_TEMP_ALARM_ICON, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {651, 131, 720, 200},
    nullptr, nullptr, offsetof(MAINSCREEN_CONTROL_BLOCK, MainScreen_TempAlarmIcon),
    &MainScreen_TempAlarmIcon_properties);

// The indicator keeps the repeated image that the icon inside it lacks here.
const GX_PIXELMAP_BUTTON_PROPERTIES MainScreen_IndicatorTempAlarm_properties = {
    GX_PIXELMAP_ID_U_CLR_70X70, GX_PIXELMAP_ID_U_CLR_70X70, GX_PIXELMAP_ID_U_CLR_70X70};
// End of MainScreen's top-level chain, with TempAlarmIcon as its child.
const GX_STUDIO_WIDGET MainScreen_IndicatorTempAlarm_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "IndicatorTempAlarm", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {651, 131, 720, 200}, nullptr,
    &MainScreen_TempAlarmIcon_define, offsetof(MAINSCREEN_CONTROL_BLOCK, MainScreen_IndicatorTempAlarm),
    &MainScreen_IndicatorTempAlarm_properties);

// No images, as with this screen's temperature icon.
const GX_PIXELMAP_BUTTON_PROPERTIES MainScreen_DoorAlarmIcon_properties = {0, 0, 0};
// Lower bottom-strip box, 80..149 by 407..476.
const GX_STUDIO_WIDGET MainScreen_DoorAlarmIcon_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "DoorAlarmIcon", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {80, 407, 149, 476}, nullptr, nullptr,
    offsetof(MAINSCREEN_CONTROL_BLOCK, MainScreen_DoorAlarmIcon), &MainScreen_DoorAlarmIcon_properties);

// Same repeated image as the temperature indicator.
const GX_PIXELMAP_BUTTON_PROPERTIES MainScreen_IndicatorDoorAlarm_properties = {
    GX_PIXELMAP_ID_U_CLR_70X70, GX_PIXELMAP_ID_U_CLR_70X70, GX_PIXELMAP_ID_U_CLR_70X70};
// Sibling of IndicatorTempAlarm and parent of DoorAlarmIcon, the same pairing as on the CO2
// screen.
const GX_STUDIO_WIDGET MainScreen_IndicatorDoorAlarm_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "IndicatorDoorAlarm", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {80, 407, 149, 476},
    &MainScreen_IndicatorTempAlarm_define, &MainScreen_DoorAlarmIcon_define,
    offsetof(MAINSCREEN_CONTROL_BLOCK, MainScreen_IndicatorDoorAlarm),
    &MainScreen_IndicatorDoorAlarm_properties);

// Empty starting string and default font, as on the CO2 screen.
const GX_PROMPT_PROPERTIES MainScreen_GenericLine1_properties =
    tlqTextProperties(0, GX_FONT_ID_DEFAULT, GX_COLOR_ID_A_KRV_WHITE);
const GX_STUDIO_WIDGET MainScreen_GenericLine1_define = tlqWidget<GX_PROMPT>(
    "GenericLine1", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT, {10, 57, 789, 76},
    &MainScreen_IndicatorDoorAlarm_define, nullptr,
    offsetof(MAINSCREEN_CONTROL_BLOCK, MainScreen_GenericLine1), &MainScreen_GenericLine1_properties);

// Empty starting string and default font, as on the CO2 screen.
const GX_PROMPT_PROPERTIES MainScreen_GenericLine3_properties =
    tlqTextProperties(0, GX_FONT_ID_DEFAULT, GX_COLOR_ID_A_KRV_WHITE);
// Declared before GenericLine2, which links to it. Placed at y 107..126.
const GX_STUDIO_WIDGET MainScreen_GenericLine3_define = tlqWidget<GX_PROMPT>(
    "GenericLine3", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT, {10, 107, 789, 126},
    &MainScreen_GenericLine1_define, nullptr, offsetof(MAINSCREEN_CONTROL_BLOCK, MainScreen_GenericLine3),
    &MainScreen_GenericLine3_properties);

// Empty starting string and default font, as on the CO2 screen.
const GX_PROMPT_PROPERTIES MainScreen_GenericLine2_properties =
    tlqTextProperties(0, GX_FONT_ID_DEFAULT, GX_COLOR_ID_A_KRV_WHITE);
// Again one pixel right of the other two lines, at y 82..101.
const GX_STUDIO_WIDGET MainScreen_GenericLine2_define = tlqWidget<GX_PROMPT>(
    "GenericLine2", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT, {11, 82, 790, 101},
    &MainScreen_GenericLine3_define, nullptr, offsetof(MAINSCREEN_CONTROL_BLOCK, MainScreen_GenericLine2),
    &MainScreen_GenericLine2_properties);

// Starts with no string, in the 30-point font.
const GX_PROMPT_PROPERTIES MainScreen_DateTimeDisplayValPrompt_properties =
    tlqTextProperties(0, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Box 320..794 by 2..36, overlapping this screen's Header at 0..799 by 2..36.
const GX_STUDIO_WIDGET MainScreen_DateTimeDisplayValPrompt_define = tlqWidget<GX_PROMPT>(
    "DateTimeDisplayValPrompt", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT,
    {320, 2, 794, 36}, &MainScreen_GenericLine2_define, nullptr,
    offsetof(MAINSCREEN_CONTROL_BLOCK, MainScreen_DateTimeDisplayValPrompt),
    &MainScreen_DateTimeDisplayValPrompt_properties);

// Same starting string and font as the CO2 screen's prompt.
const GX_PROMPT_PROPERTIES MainScreen_Main_DecMainTempPrompt_properties =
    tlqTextProperties(GX_STRING_ID_STRING_4, GX_FONT_ID_NS_BOLD_36, GX_COLOR_ID_A_KRV_WHITE);
// Wider and higher than on the CO2 screen: 8..257 by 222..261, that is 250 pixels wide, against
// 16..195 by 279..318.
const GX_STUDIO_WIDGET MainScreen_Main_DecMainTempPrompt_define = tlqWidget<GX_PROMPT>(
    "Main_DecMainTempPrompt", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT,
    {8, 222, 257, 261}, &MainScreen_DateTimeDisplayValPrompt_define, nullptr,
    offsetof(MAINSCREEN_CONTROL_BLOCK, MainScreen_Main_DecMainTempPrompt),
    &MainScreen_Main_DecMainTempPrompt_properties);

// Same starting string and font as the other Main_* prompts.
const GX_PROMPT_PROPERTIES MainScreen_Main_TotalTicksPrompt_properties =
    tlqTextProperties(GX_STRING_ID_STRING_4, GX_FONT_ID_NS_BOLD_36, GX_COLOR_ID_A_KRV_WHITE);
// Unlike its CO2 counterpart, this prompt has no GX_STYLE_ENABLED. Its box, 462..611, is 150
// pixels wide.
const GX_STUDIO_WIDGET MainScreen_Main_TotalTicksPrompt_define =
    tlqWidget<GX_PROMPT>("Main_TotalTicksPrompt", 0, GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT,
                         {462, 352, 611, 391}, &MainScreen_Main_DecMainTempPrompt_define, nullptr,
                         offsetof(MAINSCREEN_CONTROL_BLOCK, MainScreen_Main_TotalTicksPrompt),
                         &MainScreen_Main_TotalTicksPrompt_properties);

// The normal slot is 0 here, so the button has no normal image. Only the selected and disabled
// states draw the mute images.
const GX_PIXELMAP_BUTTON_PROPERTIES MainScreen_MainMuteButton_properties = {0, GX_PIXELMAP_ID_T_BT_MUTE,
                                                                            GX_PIXELMAP_ID_T_BT_MUTED};
// Leftmost bottom slot, 5..74 by 407..476.
const GX_STUDIO_WIDGET MainScreen_MainMuteButton_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "MainMuteButton", IDB_MAIN_MUTE_BTN, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {5, 407, 74, 476},
    &MainScreen_Main_TotalTicksPrompt_define, nullptr,
    offsetof(MAINSCREEN_CONTROL_BLOCK, MainScreen_MainMuteButton), &MainScreen_MainMuteButton_properties);

// The third slot has its own disabled image, so a disabled graph button looks different from its
// normal and selected states.
const GX_PIXELMAP_BUTTON_PROPERTIES MainScreen_MainGraphButton_properties = {
    GX_PIXELMAP_ID_T_NV_GRF, GX_PIXELMAP_ID_T_NV_GRF, GX_PIXELMAP_ID_T_NV_GRF_DISABLED};
// Placed at 647..716 by 408..477: 3 pixels left of and 3 pixels lower than the CO2 screen's
// 650..719 by 405..474.
const GX_STUDIO_WIDGET MainScreen_MainGraphButton_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "MainGraphButton", IDB_MAIN_GRAPH_BUTTON, GX_STYLE_ENABLED, {647, 408, 716, 477},
    &MainScreen_MainMuteButton_define, nullptr,
    offsetof(MAINSCREEN_CONTROL_BLOCK, MainScreen_MainGraphButton), &MainScreen_MainGraphButton_properties);

// Starts with no string, in the 24-point font.
const GX_PROMPT_PROPERTIES MainScreen_MainErrorPrompt_properties =
    tlqTextProperties(0, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE);
// Centred in 201..524 by 418..453.
const GX_STUDIO_WIDGET MainScreen_MainErrorPrompt_define = tlqWidget<GX_PROMPT>(
    "MainErrorPrompt", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {201, 418, 524, 453}, &MainScreen_MainGraphButton_define, nullptr,
    offsetof(MAINSCREEN_CONTROL_BLOCK, MainScreen_MainErrorPrompt), &MainScreen_MainErrorPrompt_properties);

// Same starting string and font as the other Main_* prompts.
const GX_PROMPT_PROPERTIES MainScreen_Main_RecordingPrompt_properties =
    tlqTextProperties(GX_STRING_ID_STRING_4, GX_FONT_ID_NS_BOLD_36, GX_COLOR_ID_A_KRV_WHITE);
// Right-edge 50-pixel slot at 744..793 by 352..391.
const GX_STUDIO_WIDGET MainScreen_Main_RecordingPrompt_define = tlqWidget<GX_PROMPT>(
    "Main_RecordingPrompt", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT,
    {744, 352, 793, 391}, &MainScreen_MainErrorPrompt_define, nullptr,
    offsetof(MAINSCREEN_CONTROL_BLOCK, MainScreen_Main_RecordingPrompt),
    &MainScreen_Main_RecordingPrompt_properties);

// Same starting string and font as the other Main_* prompts.
const GX_PROMPT_PROPERTIES MainScreen_Main_RhSensorTempPrompt_properties =
    tlqTextProperties(GX_STRING_ID_STRING_4, GX_FONT_ID_NS_BOLD_36, GX_COLOR_ID_A_KRV_WHITE);
// Bottom-row slots on this screen are 150 pixels wide: DoorTemp 8..157, RailTemp 160..309, this
// one 311..460, TotalTicks 462..611.
const GX_STUDIO_WIDGET MainScreen_Main_RhSensorTempPrompt_define = tlqWidget<GX_PROMPT>(
    "Main_RhSensorTempPrompt", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT,
    {311, 352, 460, 391}, &MainScreen_Main_RecordingPrompt_define, nullptr,
    offsetof(MAINSCREEN_CONTROL_BLOCK, MainScreen_Main_RhSensorTempPrompt),
    &MainScreen_Main_RhSensorTempPrompt_properties);

// Same starting string and font as the other Main_* prompts.
const GX_PROMPT_PROPERTIES MainScreen_Main_RailTempPrompt_properties =
    tlqTextProperties(GX_STRING_ID_STRING_4, GX_FONT_ID_NS_BOLD_36, GX_COLOR_ID_A_KRV_WHITE);
// Second bottom-row slot, x 160..309.
const GX_STUDIO_WIDGET MainScreen_Main_RailTempPrompt_define = tlqWidget<GX_PROMPT>(
    "Main_RailTempPrompt", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT,
    {160, 352, 309, 391}, &MainScreen_Main_RhSensorTempPrompt_define, nullptr,
    offsetof(MAINSCREEN_CONTROL_BLOCK, MainScreen_Main_RailTempPrompt),
    &MainScreen_Main_RailTempPrompt_properties);

// Same starting string and font as the other Main_* prompts.
const GX_PROMPT_PROPERTIES MainScreen_Main_DoorTempPrompt_properties =
    tlqTextProperties(GX_STRING_ID_STRING_4, GX_FONT_ID_NS_BOLD_36, GX_COLOR_ID_A_KRV_WHITE);
// First bottom-row slot, x 8..157.
const GX_STUDIO_WIDGET MainScreen_Main_DoorTempPrompt_define = tlqWidget<GX_PROMPT>(
    "Main_DoorTempPrompt", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT,
    {8, 352, 157, 391}, &MainScreen_Main_RailTempPrompt_define, nullptr,
    offsetof(MAINSCREEN_CONTROL_BLOCK, MainScreen_Main_DoorTempPrompt),
    &MainScreen_Main_DoorTempPrompt_properties);

// One settings image for every state.
const GX_PIXELMAP_BUTTON_PROPERTIES MainScreen_Setup_1_Button_properties = {
    GX_PIXELMAP_ID_T_NV_SETTINGS, GX_PIXELMAP_ID_T_NV_SETTINGS, GX_PIXELMAP_ID_T_NV_SETTINGS};
// Bottom-right slot, 725..794 by 407..476. Like the graph button, it is not transparent.
const GX_STUDIO_WIDGET MainScreen_Setup_1_Button_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "Setup_1_Button", IDB_SETUP_1_BUTTON, GX_STYLE_ENABLED, {725, 407, 794, 476},
    &MainScreen_Main_DoorTempPrompt_define, nullptr,
    offsetof(MAINSCREEN_CONTROL_BLOCK, MainScreen_Setup_1_Button), &MainScreen_Setup_1_Button_properties);

// The Header band is 0..799 by 2..36, following the screen's 2-pixel offset.
const GX_STUDIO_WIDGET MainScreen_Header_define = tlqWidget<TlqTemplateOf<TPLHD_CONTROL_BLOCK>>(
    "Header", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {0, 2, 799, 36}, &MainScreen_Setup_1_Button_define,
    nullptr, offsetof(MAINSCREEN_CONTROL_BLOCK, MainScreen_Header), &tplHd_template_properties);

// Degree-unit string in the large font.
const GX_PROMPT_PROPERTIES MainScreen_MainScreenMainTempUnits_properties =
    tlqTextProperties(GX_STRING_ID_U_DEGC, GX_FONT_ID_NS_REG_120, GX_COLOR_ID_A_KRV_WHITE);
// Last child of TempDisplayValAndUOM, from x 463 at y 73..258.
const GX_STUDIO_WIDGET MainScreen_MainScreenMainTempUnits_define = tlqWidget<GX_PROMPT>(
    "MainScreenMainTempUnits", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT,
    {463, 73, 587, 258}, nullptr, nullptr,
    offsetof(MAINSCREEN_CONTROL_BLOCK, MainScreen_MainScreenMainTempUnits),
    &MainScreen_MainScreenMainTempUnits_properties);

// Initial temperature string in the large font.
const GX_PROMPT_PROPERTIES MainScreen_TempDisplayValPrompt_properties =
    tlqTextProperties(GX_STRING_ID_N_TEMP_INIT, GX_FONT_ID_NS_REG_120, GX_COLOR_ID_A_KRV_WHITE);
// Ends at x 457, 5 pixels before the unit, as on the other screens.
const GX_STUDIO_WIDGET MainScreen_TempDisplayValPrompt_define = tlqWidget<GX_PROMPT>(
    "TempDisplayValPrompt", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT,
    {202, 70, 457, 258}, &MainScreen_MainScreenMainTempUnits_define, nullptr,
    offsetof(MAINSCREEN_CONTROL_BLOCK, MainScreen_TempDisplayValPrompt),
    &MainScreen_TempDisplayValPrompt_properties);

// No images: a grouping container.
const GX_PIXELMAP_BUTTON_PROPERTIES MainScreen_TempDisplayValAndUOM_properties = {0, 0, 0};
// Wraps 179..631 by 70..258 and links on to this screen's Header. It is not enabled.
const GX_STUDIO_WIDGET MainScreen_TempDisplayValAndUOM_define =
    tlqWidget<GX_PIXELMAP_BUTTON>("TempDisplayValAndUOM", 0, GX_STYLE_TRANSPARENT, {179, 70, 631, 258},
                                  &MainScreen_Header_define, &MainScreen_TempDisplayValPrompt_define,
                                  offsetof(MAINSCREEN_CONTROL_BLOCK, MainScreen_TempDisplayValAndUOM),
                                  &MainScreen_TempDisplayValAndUOM_properties);

// Same mask images as on the other screens.
const GX_PIXELMAP_PROMPT_PROPERTIES MainScreen_HeatActivatedMask_properties =
    tlqPixelmapPromptProperties(0, GX_FONT_ID_PROMPT, GX_COLOR_ID_TEXT, GX_PIXELMAP_ID_C1_H_IN_ACT_MAS_3,
                                GX_PIXELMAP_ID_C1_H_IN_ACT_MAS_3, GX_PIXELMAP_ID_C1_H_IN_ACT_MAS_3, 0, 0, 0);
// Last child of HeatActivated, in the box 470..539 by 272..341.
const GX_STUDIO_WIDGET MainScreen_HeatActivatedMask_define = tlqWidget<GX_PIXELMAP_PROMPT>(
    "HeatActivatedMask", 0, GX_STYLE_ENABLED | GX_STYLE_TEXT_CENTER | GX_STYLE_BORDER_THIN,
    {470, 272, 539, 341}, nullptr, nullptr, offsetof(MAINSCREEN_CONTROL_BLOCK, MainScreen_HeatActivatedMask),
    &MainScreen_HeatActivatedMask_properties);

// The third leading value is 250 here, where the other screens' upper bars pass 0.
const GX_PROGRESS_BAR_PROPERTIES MainScreen_HeatActivatedProgress_properties =
    tlqProgressBarProperties(0, 999, 250, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_BLACK);
// Upper bar at y 279..324, 46 pixels tall.
const GX_STUDIO_WIDGET MainScreen_HeatActivatedProgress_define = tlqWidget<GX_PROGRESS_BAR>(
    "HeatActivatedProgress", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_PROGRESS_VERTICAL,
    {477, 279, 532, 324}, &MainScreen_HeatActivatedMask_define, nullptr,
    offsetof(MAINSCREEN_CONTROL_BLOCK, MainScreen_HeatActivatedProgress),
    &MainScreen_HeatActivatedProgress_properties);

// The third value is 1, where the other screens' lower bars pass 0.
const GX_PROGRESS_BAR_PROPERTIES MainScreen_HeatActivatedProgress_1_properties =
    tlqProgressBarProperties(0, 1, 1, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_BLACK);
// Lower bar at y 328..335, 8 pixels tall. It heads HeatActivated's child list.
const GX_STUDIO_WIDGET MainScreen_HeatActivatedProgress_1_define = tlqWidget<GX_PROGRESS_BAR>(
    "HeatActivatedProgress_1", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_PROGRESS_VERTICAL,
    {477, 328, 532, 335}, &MainScreen_HeatActivatedProgress_define, nullptr,
    offsetof(MAINSCREEN_CONTROL_BLOCK, MainScreen_HeatActivatedProgress_1),
    &MainScreen_HeatActivatedProgress_1_properties);

// Only the second image slot is set.
const GX_PIXELMAP_PROMPT_PROPERTIES MainScreen_HeatActivated_properties = tlqPixelmapPromptProperties(
    0, GX_FONT_ID_PROMPT, GX_COLOR_ID_TEXT, 0, GX_PIXELMAP_ID_C1_BT_BG_BLK, 0, 0, 0, 0);
// Holds the two bars and the mask, in the box 470..539 by 272..341.
const GX_STUDIO_WIDGET MainScreen_HeatActivated_define = tlqWidget<GX_PIXELMAP_PROMPT>(
    "HeatActivated", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER, {470, 272, 539, 341},
    nullptr, &MainScreen_HeatActivatedProgress_1_define,
    offsetof(MAINSCREEN_CONTROL_BLOCK, MainScreen_HeatActivated), &MainScreen_HeatActivated_properties);

// Unit string for the setpoint.
const GX_PROMPT_PROPERTIES MainScreen_TempSetPointUOMPrompt_properties =
    tlqTextProperties(GX_STRING_ID_U_DEGC, GX_FONT_ID_NS_BOLD_36, GX_COLOR_ID_A_KRV_WHITE);
// Not enabled, as on the other screens. Box 419..468 by 272..341.
const GX_STUDIO_WIDGET MainScreen_TempSetPointUOMPrompt_define =
    tlqWidget<GX_PROMPT>("TempSetPointUOMPrompt", 0, GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT,
                         {419, 272, 468, 341}, &MainScreen_HeatActivated_define, nullptr,
                         offsetof(MAINSCREEN_CONTROL_BLOCK, MainScreen_TempSetPointUOMPrompt),
                         &MainScreen_TempSetPointUOMPrompt_properties);

// Initial temperature string for the setpoint.
const GX_PROMPT_PROPERTIES MainScreen_TempSetPointPrompt_properties =
    tlqTextProperties(GX_STRING_ID_N_TEMP_INIT, GX_FONT_ID_NS_BOLD_36, GX_COLOR_ID_A_KRV_WHITE);
// Right aligned, ending at x 418.
const GX_STUDIO_WIDGET MainScreen_TempSetPointPrompt_define = tlqWidget<GX_PROMPT>(
    "TempSetPointPrompt", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT,
    {329, 272, 418, 341}, &MainScreen_TempSetPointUOMPrompt_define, nullptr,
    offsetof(MAINSCREEN_CONTROL_BLOCK, MainScreen_TempSetPointPrompt),
    &MainScreen_TempSetPointPrompt_properties);

// No images: a grouping area.
const GX_PIXELMAP_BUTTON_PROPERTIES MainScreen_MainScnSetpoint_properties = {0, 0, 0};
// Head of MainScreen's list. It uses the same IDB_SETPOINT_BUTTON as MainTmpCO2Screen, and both
// screens use MainScreenEventHandler.
const GX_STUDIO_WIDGET MainScreen_MainScnSetpoint_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "MainScnSetpoint", IDB_SETPOINT_BUTTON, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {260, 272, 538, 341},
    &MainScreen_TempDisplayValAndUOM_define, &MainScreen_TempSetPointPrompt_define,
    offsetof(MAINSCREEN_CONTROL_BLOCK, MainScreen_MainScnSetpoint), &MainScreen_MainScnSetpoint_properties);

// MainScreen is the one home screen with a background different from the other three.
const GX_WINDOW_PROPERTIES MainScreen_properties = {GX_PIXELMAP_ID_S_BG_MAIN_SCN};

// ----- SplashScreen -----

const GX_WINDOW_PROPERTIES SplashScreen_properties = {GX_PIXELMAP_ID_S_BG_SPLASH};

} // namespace

// These screen records need extern: a const object at namespace scope otherwise has internal
// linkage in C++, and the records in the unnamed namespace above stay local to this file.
// LoadGrphDataMsg alone is transparent with a light grey fill, and its list starts at the Header.
extern const GX_STUDIO_WIDGET LoadGrphDataMsg_define = tlqScreen<LOADGRPHDATAMSG_CONTROL_BLOCK>(
    "LoadGrphDataMsg", GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, GX_STATUS_ACCEPTS_FOCUS,
    GX_COLOR_ID_A_KRV_LIGHT_GREY, {0, 0, 799, 479}, &LoadGrphDataMsg_Header_define,
    &LoadGrphDataMsg_properties, LoadGrphDataMsgEventHandler);

// The template argument fixes the control block type that the records' offsetof values were
// computed against.
extern const GX_STUDIO_WIDGET MainTmpCO2Screen_define = tlqScreen<MAINTMPCO2SCREEN_CONTROL_BLOCK>(
    "MainTmpCO2Screen", GX_STYLE_ENABLED, GX_STATUS_ACCEPTS_FOCUS, GX_COLOR_ID_WINDOW_FILL, {0, 0, 799, 479},
    &MainTmpCO2Screen_MainScnSetpoint_define, &MainTmpCO2Screen_properties, MainScreenEventHandler);

// Reuses MainTmpCO2Screen's list head, so both screens build the same widget tree. Only the
// control block type, whose layout the static_asserts tie to the CO2 block, and the window
// properties differ.
extern const GX_STUDIO_WIDGET MainTmpCO2RhScreen_define = tlqScreen<MAINTMPCO2RHSCREEN_CONTROL_BLOCK>(
    "MainTmpCO2RhScreen", GX_STYLE_ENABLED, GX_STATUS_ACCEPTS_FOCUS, GX_COLOR_ID_WINDOW_FILL,
    {0, 0, 799, 479}, &MainTmpCO2Screen_MainScnSetpoint_define, &MainTmpCO2RhScreen_properties,
    MainScreenEventHandler);

// The temperature-only screen has its own tree, headed by the Header, and its own event handler.
extern const GX_STUDIO_WIDGET MainTmpScreen_define = tlqScreen<MAINTMPSCREEN_CONTROL_BLOCK>(
    "MainTmpScreen", GX_STYLE_ENABLED, GX_STATUS_ACCEPTS_FOCUS, GX_COLOR_ID_WINDOW_FILL, {0, 0, 799, 479},
    &MainTmpScreen_Header_define, &MainTmpScreen_properties, MainTmpScreenEventHandler);

// The only screen whose rectangle starts 2 pixels down: y 2..481, still 480 rows. It shares
// MainScreenEventHandler with the two CO2 screens.
extern const GX_STUDIO_WIDGET MainScreen_define = tlqScreen<MAINSCREEN_CONTROL_BLOCK>(
    "MainScreen", GX_STYLE_ENABLED, GX_STATUS_ACCEPTS_FOCUS, GX_COLOR_ID_WINDOW_FILL, {0, 2, 799, 481},
    &MainScreen_MainScnSetpoint_define, &MainScreen_properties, MainScreenEventHandler);

// No children: the splash screen is only its background image and its event handler.
extern const GX_STUDIO_WIDGET SplashScreen_define = tlqScreen<SPLASHSCREEN_CONTROL_BLOCK>(
    "SplashScreen", GX_STYLE_ENABLED, GX_STATUS_ACCEPTS_FOCUS, GX_COLOR_ID_WINDOW_FILL, {0, 0, 799, 479},
    nullptr, &SplashScreen_properties, SplashScreenEventHandler);
