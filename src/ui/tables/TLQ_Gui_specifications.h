// The display's screens as constant tables (the screen-design tool's output): the display, the
// screen table of the 25 screens in creation order, the header and task-bar templates, the widget
// ids, and one control block type per screen whose members are its widgets in table order, named
// <screen>_<widget>. A screen that uses a template embeds the template's control block (its
// members are tplHd_Model, tplHd_Logo and tplHd_Crumbs for the header).
//
// The tables live in TLQ_Gui_specifications*.cpp; the screens are built into their control blocks
// by gx_studio_named_widget_create at start-up and stay in memory.
#pragma once

#include "gx_api.h"
#include "gx_studio.h"
#include "ui/tables/TLQ_Gui_resources.h"

// ----- the display -----
#define DISP_1 0
// Width in pixels; the header and task-bar templates both span x 0..799, the full 800.
#define DISP_1_X_RESOLUTION 800
// Height in pixels; the header's 35 rows (y 0..34) and the task bar's 80 rows (y 0..79) are given
// relative to their own windows within these 480.
#define DISP_1_Y_RESOLUTION 480
// RGB565 takes 2 bytes a pixel, so 800 x 480 x 2 = 768000 bytes. Changing either resolution, or
// the colour format in the display table, changes the size the canvas needs.
#define DISP_1_CANVAS_MEMORY_BYTES (DISP_1_X_RESOLUTION * DISP_1_Y_RESOLUTION * 2) // one RGB565 frame
// There is one display, so TLQ_Gui_display_table has a single entry and DISP_1 (0) indexes it.
#define TLQ_GUI_DISPLAY_TABLE_SIZE 1
// This sizes TLQ_Gui_widget_table as the count plus the null terminator, 26 slots for the 25
// entries written there. A count lower than the entries listed fails to compile.
#define TLQ_GUI_SCREEN_COUNT 25

// Its only entry links the display, canvas and root window objects hidden in the .cpp. It names
// the theme and language tables with their sizes and gives a null canvas memory pointer with the
// byte count above.
extern GX_STUDIO_DISPLAY_INFO TLQ_Gui_display_table[TLQ_GUI_DISPLAY_TABLE_SIZE];
// The screens in creation order, ended by a null entry.
extern GX_STUDIO_WIDGET_ENTRY TLQ_Gui_widget_table[TLQ_GUI_SCREEN_COUNT + 1];

// ----- widget ids (a click of widget n is the signal n x 256 + 25) -----
#define IDB_TASK_BTN_9 1
// The template's task-button ids follow its chain, not the digit in the name: IDB_TASK_BTN_9 is 1,
// IDB_TASK_BTN_0 is 2 and IDB_TASK_BTN_1 is 10. A click on task button 0 therefore arrives as 2 x
// 256 + 25 = 537. The ids run 1..174 without a gap or a repeat.
#define IDB_TASK_BTN_0 2
#define IDB_TASK_BTN_2 3
#define IDB_TASK_BTN_3 4
#define IDB_TASK_BTN_4 5
#define IDB_TASK_BTN_5 6
#define IDB_TASK_BTN_6 7
#define IDB_TASK_BTN_7 8
#define IDB_TASK_BTN_8 9
#define IDB_TASK_BTN_1 10
// From 11 on, each screen's widgets have ids of their own. A handler can tell task buttons of
// different screens apart by id, for example IDB_SWM_TASK_BTN_0 (18) against IDB_MENU2_TASK_BTN_0
// (22).
#define IDB_SETPOINT_BUTTON 11
#define IDB_SETUP_1_BUTTON 12
#define IDB_MAIN_GRAPH_BUTTON 13
#define IDB_MAIN_MUTE_BTN 14
#define IDB_TEMP_ALARM_ICON 15
#define IDB_SETPOINT_BTN_TMP 16
#define IDB_ALARMSETTINGS_TMP_BTN 17
// SelectWarningMsgScreen's task and select buttons take 18..21 rather than the template's 1..10.
#define IDB_SWM_TASK_BTN_0 18
#define IDB_SWM_TASK_BTN_9 19
#define IDB_SWM_SLCT_BTN_DEC 20
#define IDB_SWM_SLCT_BTN_INC 21
#define IDB_MENU2_TASK_BTN_0 22
#define IDB_MENU2_TASK_BTN_9 23
// In Menu2 the a02 id (24) comes before a01 (25), following MENU2SCREEN_CONTROL_BLOCK, where
// a02Btn is listed before a01Btn.
#define IDB_MENU2_A02_BTNFUNC 24
#define IDB_MENU2_A01_BTNFUNC 25
// Menu4's ids 26..31 interleave entry and task buttons in the member order of its control block:
// b01, a02, b02, TaskBtn0, a01, TaskBtn9.
#define IDB_MENU4_B01_BTNFUNC 26
#define IDB_MENU4_A02_BTNFUNC 27
#define IDB_MENU4_B02_BTNFUNC 28
#define IDB_MENU4_TASK_BTN_0 29
#define IDB_MENU4_A01_BTNFUNC 30
#define IDB_MENU4_TASK_BTN_9 31
// Menu8 runs 32..41 in its member order, with its two task buttons at 37 and 39 among the entries.
#define IDB_MENU8_B01_BTNFUNC 32
#define IDB_MENU8_A02_BTNFUNC 33
#define IDB_MENU8_C02_BTNFUNC 34
#define IDB_MENU8_B02_BTNFUNC 35
#define IDB_MENU8_C01_BTNFUNC 36
#define IDB_MENU8_TASK_BTN_0 37
#define IDB_MENU8_A01_BTNFUNC 38
#define IDB_MENU8_TASK_BTN_9 39
#define IDB_MENU8_D01_BTNFUNC 40
#define IDB_MENU8_D02_BTNFUNC 41
// Menu6 repeats Menu8's order without the d row, using 42..49.
#define IDB_MENU6_B01_BTNFUNC 42
#define IDB_MENU6_A02_BTNFUNC 43
#define IDB_MENU6_C02_BTNFUNC 44
#define IDB_MENU6_B02_BTNFUNC 45
#define IDB_MENU6_C01_BTNFUNC 46
#define IDB_MENU6_TASK_BTN_0 47
#define IDB_MENU6_A01_BTNFUNC 48
#define IDB_MENU6_TASK_BTN_9 49
// Left and right do not keep one order here. Delay and Max put left first (51, 52 and 55, 56),
// while Min puts right at 53 before left at 54, so neither id can be found from the other by
// adding 1.
#define IDB_ALARM_STATUS_BTN 50
#define IDB_ALARM_DELAY_BTN_LFT 51
#define IDB_ALARM_DELAY_BTN_RGT 52
#define IDB_ALARM_MIN_BTN_RGT 53
#define IDB_ALARM_MIN_BTN_LFT 54
#define IDB_ALARM_MAX_BTN_LFT 55
#define IDB_ALARM_MAX_BTN_RGT 56
#define IDB_ALARM_TASK_BTN_0 57
#define IDB_ALARM_TASK_BTN_9 58
#define IDB_ABOUT_TASK_BTN_0 59
#define IDB_ABOUT_TASK_BTN_9 60
#define GenericProgressMultilineBar 61
// MsgNavScreen's pair gives the 9 button 62 before the 0 button 63, the reverse of the About pair
// (59, 60).
#define IDB_GMNS_TASK_BTN_9 62
#define IDB_GMNS_TASK_BTN_0 63
// The increment id (64) is one less than the decrement id (65), the same as the select-file (167,
// 168) and data-entry (171, 172) pairs.
#define IDB_SELECT_FROM_LIST_INCVAL_BTN 64
#define IDB_SELECT_FROM_LIST_DECVAL_BTN 65
#define IDB_SELECT_FROM_LIST_TASK_BTN_0 66
#define IDB_SELECT_FROM_LIST_TASK_BTN_9 67
#define IDB_GRAPH_TEMP_LEGEND_TASK_BTN_0 68
// GraphTempScreen's ids 69..81 follow its control block: task buttons 0, 2 and 3, the
// zoom-location button, task buttons 5 and 6, the six zoom areas, then task button 9.
#define IDB_GRAPH_TEMP_TASK_BTN_0 69
#define IDB_GRAPH_TEMP_TASK_BTN_2 70
#define IDB_GRAPH_TEMP_TASK_BTN_3 71
#define IDB_GRAPH_TEMP_ZOOM_LOCATION_BUTTON 72
#define IDB_GRAPH_TEMP_TASK_BTN_5 73
#define IDB_GRAPH_TEMP_TASK_BTN_6 74
// The zoom areas have consecutive ids 75..80, so an area index can be got as id -
// IDB_GRAPH_TEMP_ZOOM_AREA_0_BTN; for example 78 - 75 = 3.
#define IDB_GRAPH_TEMP_ZOOM_AREA_0_BTN 75
#define IDB_GRAPH_TEMP_ZOOM_AREA_1_BTN 76
#define IDB_GRAPH_TEMP_ZOOM_AREA_2_BTN 77
#define IDB_GRAPH_TEMP_ZOOM_AREA_3_BTN 78
#define IDB_GRAPH_TEMP_ZOOM_AREA_4_BTN 79
#define IDB_GRAPH_TEMP_ZOOM_AREA_5_BTN 80
#define IDB_GRAPH_TEMP_TASK_BTN_9 81
// The ten-key input box is 82 and digits 1..9 follow at 83..91, so id - 82 gives the digit only
// for 1..9. Key 0 is 92, which gives 10.
#define IDC_TEN_KEY_INPUT_BOX 82
#define IDC_BTN_TEN_KEY_1 83
#define IDC_BTN_TEN_KEY_2 84
#define IDC_BTN_TEN_KEY_3 85
#define IDC_BTN_TEN_KEY_4 86
#define IDC_BTN_TEN_KEY_5 87
#define IDC_BTN_TEN_KEY_6 88
#define IDC_BTN_TEN_KEY_7 89
#define IDC_BTN_TEN_KEY_8 90
#define IDC_BTN_TEN_KEY_9 91
#define IDC_BTN_TEN_KEY_0 92
#define IDC_BTN_TEN_KEY_DECIMAL_POINT 93
#define IDC_BTN_TEN_KEY_MINUS 94
#define IDC_BTN_TEN_KEY_BACKSPACE 95
#define IDC_BTN_TEN_KEY_LEFT 96
#define IDC_BTN_TEN_KEY_RIGHT 97
#define IDC_TKS_TASK_BTN_0 98
#define IDC_TKS_TASK_BTN_9 99
#define IDC_KBS_TASK_BTN_9 100
#define IDC_KBS_TASK_BTN_0 101
// The letters follow the keyboard rows Q..P, A..L and Z..M rather than the alphabet. Q (102) is
// split from W (114) by the input box (103) and the digit keys, the same as in
// KEYBOARDSCREEN_CONTROL_BLOCK.
#define IDC_BTN_KEY_Q 102
#define IDC_KEYBOARD_INPUT_BOX 103
// Digits 1..9 are 104..112 and 0 is 113, so id - 103 gives the digit only for 1..9.
#define IDC_BTN_KEY_1 104
#define IDC_BTN_KEY_2 105
#define IDC_BTN_KEY_3 106
#define IDC_BTN_KEY_4 107
#define IDC_BTN_KEY_5 108
#define IDC_BTN_KEY_6 109
#define IDC_BTN_KEY_7 110
#define IDC_BTN_KEY_8 111
#define IDC_BTN_KEY_9 112
#define IDC_BTN_KEY_0 113
#define IDC_BTN_KEY_W 114
#define IDC_BTN_KEY_E 115
#define IDC_BTN_KEY_R 116
#define IDC_BTN_KEY_T 117
#define IDC_BTN_KEY_Y 118
#define IDC_BTN_KEY_U 119
#define IDC_BTN_KEY_I 120
#define IDC_BTN_KEY_O 121
#define IDC_BTN_KEY_P 122
#define IDC_BTN_KEY_A 123
#define IDC_BTN_KEY_S 124
#define IDC_BTN_KEY_D 125
#define IDC_BTN_KEY_F 126
#define IDC_BTN_KEY_G 127
#define IDC_BTN_KEY_H 128
#define IDC_BTN_KEY_J 129
#define IDC_BTN_KEY_K 130
#define IDC_BTN_KEY_L 131
#define IDC_BTN_KEY_Z 132
#define IDC_BTN_KEY_X 133
#define IDC_BTN_KEY_C 134
#define IDC_BTN_KEY_V 135
#define IDC_BTN_KEY_B 136
#define IDC_BTN_KEY_N 137
#define IDC_BTN_KEY_M 138
// Space, shift, left, right and backspace take 139..143 in member order.
#define IDC_BTN_KEY_SPACE 139
#define IDC_BTN_KEY_SHIFT 140
#define IDC_BTN_KEY_LEFT 141
#define IDC_BTN_KEY_RIGHT 142
#define IDC_BTN_KEY_BACKSPACE 143
// The ten symbol keys take 144..153, and clear-input ends the keyboard at 154.
#define IDC_BTN_KEY_BANG 144
#define IDC_BTN_KEY_PARENTHESISCLOSE 145
#define IDC_BTN_KEY_PARENTHESISOPEN 146
#define IDC_BTN_KEY_TILDE 147
#define IDC_BTN_KEY_AMPERSAND 148
#define IDC_BTN_KEY_CARROT 149
#define IDC_BTN_KEY_PERCENT 150
#define IDC_BTN_KEY_DASH 151
#define IDC_BTN_KEY_HASHTAG 152
#define IDC_BTN_KEY_UNDERSCORE 153
#define IDC_BTN_KEY_CLEAR_INPUT 154
// The date-time picker has task button 0 at 155, the five plus buttons at 156..160 and the five
// minus buttons at 161..165, both in month, day, year, hour, minute order. A field's minus id is
// its plus id + 5, for example hour 159 + 5 = 164.
#define IDC_DTPS_TASK_BTN_0 155
#define IDC_BTN_SET_MONTH_PLUS 156
#define IDC_BTN_SET_DAY_PLUS 157
#define IDC_BTN_SET_YEAR_PLUS 158
#define IDC_BTN_SET_HOUR_PLUS 159
#define IDC_BTN_SET_MINUTE_PLUS 160
#define IDC_BTN_SET_MONTH_MINUS 161
#define IDC_BTN_SET_DAY_MINUS 162
#define IDC_BTN_SET_YEAR_MINUS 163
#define IDC_BTN_SET_HOUR_MINUS 164
#define IDC_BTN_SET_MINUTE_MINUS 165
#define IDC_DTPS_TASK_BTN_9 166
// SelectFileScreen's task button 9 (169) is numbered before its task button 0 (170), the same as
// in its control block.
#define IDB_SELECT_FILE_INCVAL_BTN 167
#define IDB_SELECT_FILE_DECVAL_BTN 168
#define IDB_SELECT_FILE_TASK_BTN_9 169
#define IDB_SELECT_FILE_TASK_BTN_0 170
#define IDB_DATAENTRY_INCVAL_BTN 171
#define IDB_DATAENTRY_DECVAL_BTN 172
#define IDB_DATAENTRY_TASK_BTN_9 173
// 174 is the highest id; a new id above it keeps every existing value and signal unchanged.
#define IDB_DATAENTRY_TASK_BTN_0 174

// ----- control blocks -----
typedef struct TPLHD_CONTROL_BLOCK_STRUCT {
    // base must stay first, so &block.base.base is both the block's address and the GX_WIDGET
    // stored in the tables.
    GX_WINDOW base;
    // Each member is found through offsetof in the .cpp, wherever it sits in the struct, but
    // renaming or retyping one breaks that offsetof.
    GX_PROMPT tplHd_Model;
    GX_PIXELMAP_PROMPT tplHd_Logo;
    GX_PROMPT tplHd_Crumbs;
} TPLHD_CONTROL_BLOCK;

// The ten task buttons are listed in chain order 9, 0, 2 … 8, 1, the same order as their ids
// 1..10.
typedef struct TPLTASK_CONTROL_BLOCK_STRUCT {
    GX_WINDOW base;
    GX_PIXELMAP_BUTTON tplTask_TaskBtn9;
    GX_PIXELMAP_BUTTON tplTask_TaskBtn0;
    GX_PIXELMAP_BUTTON tplTask_TaskBtn2;
    GX_PIXELMAP_BUTTON tplTask_TaskBtn3;
    GX_PIXELMAP_BUTTON tplTask_TaskBtn4;
    GX_PIXELMAP_BUTTON tplTask_TaskBtn5;
    GX_PIXELMAP_BUTTON tplTask_TaskBtn6;
    GX_PIXELMAP_BUTTON tplTask_TaskBtn7;
    GX_PIXELMAP_BUTTON tplTask_TaskBtn8;
    GX_PIXELMAP_BUTTON tplTask_TaskBtn1;
} TPLTASK_CONTROL_BLOCK;

// The header block is embedded by value, so every screen that uses it has its own Model, Logo and
// Crumbs widgets. Setting one screen's Crumbs leaves the other screens' headers unchanged.
typedef struct LOADGRPHDATAMSG_CONTROL_BLOCK_STRUCT {
    GX_WINDOW base;
    TPLHD_CONTROL_BLOCK LoadGrphDataMsg_Header;
    GX_MULTI_LINE_TEXT_VIEW LoadGrphDataMsg_ContentByGXID;
} LOADGRPHDATAMSG_CONTROL_BLOCK;

// The members match MAINTMPCO2RHSCREEN_CONTROL_BLOCK and MAINSCREEN_CONTROL_BLOCK one for one in
// the same order; only the prefix differs. Code reaching a member must use the prefix of the
// screen it means.
typedef struct MAINTMPCO2SCREEN_CONTROL_BLOCK_STRUCT {
    GX_WINDOW base;
    GX_PIXELMAP_BUTTON MainTmpCO2Screen_MainScnSetpoint;
    GX_PROMPT MainTmpCO2Screen_TempSetPointPrompt;
    GX_PROMPT MainTmpCO2Screen_TempSetPointUOMPrompt;
    GX_PIXELMAP_PROMPT MainTmpCO2Screen_HeatActivated;
    GX_PROGRESS_BAR MainTmpCO2Screen_HeatActivatedProgress_1;
    GX_PROGRESS_BAR MainTmpCO2Screen_HeatActivatedProgress;
    GX_PIXELMAP_PROMPT MainTmpCO2Screen_HeatActivatedMask;
    GX_PIXELMAP_BUTTON MainTmpCO2Screen_TempDisplayValAndUOM;
    GX_PROMPT MainTmpCO2Screen_TempDisplayValPrompt;
    GX_PROMPT MainTmpCO2Screen_MainScreenMainTempUnits;
    // The header sits in the middle of the members, between the temperature widgets and the setup
    // button, at its place in the table order.
    TPLHD_CONTROL_BLOCK MainTmpCO2Screen_Header;
    GX_PIXELMAP_BUTTON MainTmpCO2Screen_Setup_1_Button;
    GX_PROMPT MainTmpCO2Screen_Main_DoorTempPrompt;
    GX_PROMPT MainTmpCO2Screen_Main_RailTempPrompt;
    GX_PROMPT MainTmpCO2Screen_Main_RhSensorTempPrompt;
    GX_PROMPT MainTmpCO2Screen_Main_RecordingPrompt;
    GX_PROMPT MainTmpCO2Screen_MainErrorPrompt;
    GX_PIXELMAP_BUTTON MainTmpCO2Screen_MainGraphButton;
    GX_PIXELMAP_BUTTON MainTmpCO2Screen_MainMuteButton;
    GX_PROMPT MainTmpCO2Screen_Main_TotalTicksPrompt;
    GX_PROMPT MainTmpCO2Screen_Main_DecMainTempPrompt;
    GX_PROMPT MainTmpCO2Screen_DateTimeDisplayValPrompt;
    GX_PROMPT MainTmpCO2Screen_GenericLine2;
    GX_PROMPT MainTmpCO2Screen_GenericLine3;
    GX_PROMPT MainTmpCO2Screen_GenericLine1;
    GX_PIXELMAP_BUTTON MainTmpCO2Screen_IndicatorDoorAlarm;
    GX_PIXELMAP_BUTTON MainTmpCO2Screen_DoorAlarmIcon;
    GX_PIXELMAP_BUTTON MainTmpCO2Screen_IndicatorTempAlarm;
    GX_PIXELMAP_BUTTON MainTmpCO2Screen_TempAlarmIcon;
} MAINTMPCO2SCREEN_CONTROL_BLOCK;

// It has the same shape as MAINTMPCO2SCREEN_CONTROL_BLOCK; the Rh in the name adds no members.
typedef struct MAINTMPCO2RHSCREEN_CONTROL_BLOCK_STRUCT {
    GX_WINDOW base;
    GX_PIXELMAP_BUTTON MainTmpCO2RhScreen_MainScnSetpoint;
    GX_PROMPT MainTmpCO2RhScreen_TempSetPointPrompt;
    GX_PROMPT MainTmpCO2RhScreen_TempSetPointUOMPrompt;
    GX_PIXELMAP_PROMPT MainTmpCO2RhScreen_HeatActivated;
    GX_PROGRESS_BAR MainTmpCO2RhScreen_HeatActivatedProgress_1;
    GX_PROGRESS_BAR MainTmpCO2RhScreen_HeatActivatedProgress;
    GX_PIXELMAP_PROMPT MainTmpCO2RhScreen_HeatActivatedMask;
    GX_PIXELMAP_BUTTON MainTmpCO2RhScreen_TempDisplayValAndUOM;
    GX_PROMPT MainTmpCO2RhScreen_TempDisplayValPrompt;
    GX_PROMPT MainTmpCO2RhScreen_MainScreenMainTempUnits;
    TPLHD_CONTROL_BLOCK MainTmpCO2RhScreen_Header;
    GX_PIXELMAP_BUTTON MainTmpCO2RhScreen_Setup_1_Button;
    GX_PROMPT MainTmpCO2RhScreen_Main_DoorTempPrompt;
    GX_PROMPT MainTmpCO2RhScreen_Main_RailTempPrompt;
    GX_PROMPT MainTmpCO2RhScreen_Main_RhSensorTempPrompt;
    GX_PROMPT MainTmpCO2RhScreen_Main_RecordingPrompt;
    GX_PROMPT MainTmpCO2RhScreen_MainErrorPrompt;
    GX_PIXELMAP_BUTTON MainTmpCO2RhScreen_MainGraphButton;
    GX_PIXELMAP_BUTTON MainTmpCO2RhScreen_MainMuteButton;
    GX_PROMPT MainTmpCO2RhScreen_Main_TotalTicksPrompt;
    GX_PROMPT MainTmpCO2RhScreen_Main_DecMainTempPrompt;
    GX_PROMPT MainTmpCO2RhScreen_DateTimeDisplayValPrompt;
    GX_PROMPT MainTmpCO2RhScreen_GenericLine2;
    GX_PROMPT MainTmpCO2RhScreen_GenericLine3;
    GX_PROMPT MainTmpCO2RhScreen_GenericLine1;
    GX_PIXELMAP_BUTTON MainTmpCO2RhScreen_IndicatorDoorAlarm;
    GX_PIXELMAP_BUTTON MainTmpCO2RhScreen_DoorAlarmIcon;
    GX_PIXELMAP_BUTTON MainTmpCO2RhScreen_IndicatorTempAlarm;
    GX_PIXELMAP_BUTTON MainTmpCO2RhScreen_TempAlarmIcon;
} MAINTMPCO2RHSCREEN_CONTROL_BLOCK;

// This is the only screen here that embeds both templates. Its Taskbar member holds its own ten
// buttons with the template ids 1..10, next to its own header.
typedef struct MAINTMPSCREEN_CONTROL_BLOCK_STRUCT {
    GX_WINDOW base;
    TPLHD_CONTROL_BLOCK MainTmpScreen_Header;
    GX_PROMPT MainTmpScreen_DateTimeDisplayValPrompt;
    // The task bar is embedded by value like the header, so its buttons live inside MainTmpScreen
    // and are reached as MainTmpScreen.MainTmpScreen_Taskbar.tplTask_TaskBtn0.
    TPLTASK_CONTROL_BLOCK MainTmpScreen_Taskbar;
    GX_WINDOW MainTmpScreen_CtrlTmp;
    GX_PIXELMAP_BUTTON MainTmpScreen_ValueUomTmp;
    GX_PROMPT MainTmpScreen_TempDisplayValPrompt;
    GX_PROMPT MainTmpScreen_ValueTmp;
    GX_PIXELMAP_BUTTON MainTmpScreen_SetpointTmpBtn;
    GX_PROMPT MainTmpScreen_SetpointValueTmp;
    GX_PROMPT MainTmpScreen_SetPointUomTmp;
    GX_PIXELMAP_PROMPT MainTmpScreen_ActivatedTmp;
    GX_PROGRESS_BAR MainTmpScreen_ActivatedProgressBtmTmp;
    GX_PROGRESS_BAR MainTmpScreen_ActivatedProgressTopTmp;
    GX_PIXELMAP_PROMPT MainTmpScreen_ActivatedMaskTmp;
    GX_PIXELMAP_BUTTON MainTmpScreen_AlarmSettingsTmpBtn;
    GX_PIXELMAP_BUTTON MainTmpScreen_TempAlarmIcon;
} MAINTMPSCREEN_CONTROL_BLOCK;

// It has two multi-line text views, MsgGxID and MsgStr, beside a value and a unit prompt and two
// select buttons.
typedef struct SELECTWARNINGMSGSCREEN_CONTROL_BLOCK_STRUCT {
    GX_WINDOW base;
    TPLHD_CONTROL_BLOCK SelectWarningMsgScreen_Header;
    GX_MULTI_LINE_TEXT_VIEW SelectWarningMsgScreen_MsgGxID;
    GX_MULTI_LINE_TEXT_BUTTON SelectWarningMsgScreen_Desc;
    GX_PROMPT SelectWarningMsgScreen_Value;
    GX_PROMPT SelectWarningMsgScreen_Uom;
    GX_PIXELMAP_BUTTON SelectWarningMsgScreen_TaskBtn0;
    GX_PIXELMAP_BUTTON SelectWarningMsgScreen_TaskBtn9;
    GX_MULTI_LINE_TEXT_VIEW SelectWarningMsgScreen_MsgStr;
    GX_PIXELMAP_BUTTON SelectWarningMsgScreen_SlctBtnDec;
    GX_PIXELMAP_BUTTON SelectWarningMsgScreen_SlctBtnInc;
} SELECTWARNINGMSGSCREEN_CONTROL_BLOCK;

// Each menu entry is a pixelmap button paired with a multi-line text button label, named by row
// letter and column number. Menu2 has two entries, Menu4 four, Menu6 six and Menu8 eight.
typedef struct MENU2SCREEN_CONTROL_BLOCK_STRUCT {
    GX_WINDOW base;
    GX_PIXELMAP_BUTTON Menu2Screen_TaskBtn0;
    TPLHD_CONTROL_BLOCK Menu2Screen_Header;
    GX_PIXELMAP_BUTTON Menu2Screen_TaskBtn9;
    GX_PIXELMAP_BUTTON Menu2Screen_a02Btn;
    GX_MULTI_LINE_TEXT_BUTTON Menu2Screen_a02Lbl;
    GX_PIXELMAP_BUTTON Menu2Screen_a01Btn;
    GX_MULTI_LINE_TEXT_BUTTON Menu2Screen_a01Lbl;
} MENU2SCREEN_CONTROL_BLOCK;

// Its entries are a01, a02, b01 and b02. The task buttons sit among them, and the header comes
// between a01Lbl and TaskBtn9.
typedef struct MENU4SCREEN_CONTROL_BLOCK_STRUCT {
    GX_WINDOW base;
    GX_PIXELMAP_BUTTON Menu4Screen_b01Btn;
    GX_MULTI_LINE_TEXT_BUTTON Menu4Screen_b01Lbl;
    GX_PIXELMAP_BUTTON Menu4Screen_a02Btn;
    GX_MULTI_LINE_TEXT_BUTTON Menu4Screen_a02Lbl;
    GX_PIXELMAP_BUTTON Menu4Screen_b02Btn;
    GX_MULTI_LINE_TEXT_BUTTON Menu4Screen_b02Lbl;
    GX_PIXELMAP_BUTTON Menu4Screen_TaskBtn0;
    GX_PIXELMAP_BUTTON Menu4Screen_a01Btn;
    GX_MULTI_LINE_TEXT_BUTTON Menu4Screen_a01Lbl;
    TPLHD_CONTROL_BLOCK Menu4Screen_Header;
    GX_PIXELMAP_BUTTON Menu4Screen_TaskBtn9;
} MENU4SCREEN_CONTROL_BLOCK;

// Its entries run a01 to d02. The d row comes after the header and TaskBtn9, at the end of the
// block.
typedef struct MENU8SCREEN_CONTROL_BLOCK_STRUCT {
    GX_WINDOW base;
    GX_PIXELMAP_BUTTON Menu8Screen_b01Btn;
    GX_MULTI_LINE_TEXT_BUTTON Menu8Screen_b01Lbl;
    GX_PIXELMAP_BUTTON Menu8Screen_a02Btn;
    GX_MULTI_LINE_TEXT_BUTTON Menu8Screen_a02Lbl;
    GX_PIXELMAP_BUTTON Menu8Screen_c02Btn;
    GX_MULTI_LINE_TEXT_BUTTON Menu8Screen_c02Lbl;
    GX_PIXELMAP_BUTTON Menu8Screen_b02Btn;
    GX_MULTI_LINE_TEXT_BUTTON Menu8Screen_b02Lbl;
    GX_PIXELMAP_BUTTON Menu8Screen_c01Btn;
    GX_MULTI_LINE_TEXT_BUTTON Menu8Screen_c01Lbl;
    GX_PIXELMAP_BUTTON Menu8Screen_TaskBtn0;
    GX_PIXELMAP_BUTTON Menu8Screen_a01Btn;
    GX_MULTI_LINE_TEXT_BUTTON Menu8Screen_a01Lbl;
    TPLHD_CONTROL_BLOCK Menu8Screen_Header;
    GX_PIXELMAP_BUTTON Menu8Screen_TaskBtn9;
    GX_PIXELMAP_BUTTON Menu8Screen_d01Btn;
    GX_MULTI_LINE_TEXT_BUTTON Menu8Screen_d01Lbl;
    GX_PIXELMAP_BUTTON Menu8Screen_d02Btn;
    GX_MULTI_LINE_TEXT_BUTTON Menu8Screen_d02Lbl;
} MENU8SCREEN_CONTROL_BLOCK;

// It has the same layout as Menu8 up to TaskBtn9, without the d row.
typedef struct MENU6SCREEN_CONTROL_BLOCK_STRUCT {
    GX_WINDOW base;
    GX_PIXELMAP_BUTTON Menu6Screen_b01Btn;
    GX_MULTI_LINE_TEXT_BUTTON Menu6Screen_b01Lbl;
    GX_PIXELMAP_BUTTON Menu6Screen_a02Btn;
    GX_MULTI_LINE_TEXT_BUTTON Menu6Screen_a02Lbl;
    GX_PIXELMAP_BUTTON Menu6Screen_c02Btn;
    GX_MULTI_LINE_TEXT_BUTTON Menu6Screen_c02Lbl;
    GX_PIXELMAP_BUTTON Menu6Screen_b02Btn;
    GX_MULTI_LINE_TEXT_BUTTON Menu6Screen_b02Lbl;
    GX_PIXELMAP_BUTTON Menu6Screen_c01Btn;
    GX_MULTI_LINE_TEXT_BUTTON Menu6Screen_c01Lbl;
    GX_PIXELMAP_BUTTON Menu6Screen_TaskBtn0;
    GX_PIXELMAP_BUTTON Menu6Screen_a01Btn;
    GX_MULTI_LINE_TEXT_BUTTON Menu6Screen_a01Lbl;
    TPLHD_CONTROL_BLOCK Menu6Screen_Header;
    GX_PIXELMAP_BUTTON Menu6Screen_TaskBtn9;
} MENU6SCREEN_CONTROL_BLOCK;

// There are four GX_WINDOW groups, Status, Delay, Minimum and Maximum, each followed by its title,
// value and buttons. Minimum and Maximum also carry a sign and a unit prompt.
typedef struct ALARMSETTINGSCREEN_CONTROL_BLOCK_STRUCT {
    GX_WINDOW base;
    TPLHD_CONTROL_BLOCK AlarmSettingScreen_Header;
    GX_WINDOW AlarmSettingScreen_Status;
    GX_MULTI_LINE_TEXT_VIEW AlarmSettingScreen_StatusTitle;
    GX_PROMPT AlarmSettingScreen_StatusValue;
    GX_PIXELMAP_BUTTON AlarmSettingScreen_StatusBtn;
    GX_WINDOW AlarmSettingScreen_Delay;
    GX_MULTI_LINE_TEXT_VIEW AlarmSettingScreen_DelayTitle;
    GX_PROMPT AlarmSettingScreen_DelayValue;
    GX_PIXELMAP_BUTTON AlarmSettingScreen_DelayBtnLft;
    GX_PIXELMAP_BUTTON AlarmSettingScreen_DelayBtnRgt;
    GX_WINDOW AlarmSettingScreen_Minimum;
    GX_MULTI_LINE_TEXT_VIEW AlarmSettingScreen_MinTitle;
    GX_PROMPT AlarmSettingScreen_MinValue;
    GX_PIXELMAP_BUTTON AlarmSettingScreen_MinBtnLft;
    GX_PIXELMAP_BUTTON AlarmSettingScreen_MinBtnRgt;
    GX_PROMPT AlarmSettingScreen_MinSign;
    GX_PROMPT AlarmSettingScreen_MinUOM;
    GX_WINDOW AlarmSettingScreen_Maximum;
    GX_MULTI_LINE_TEXT_VIEW AlarmSettingScreen_MaxTitle;
    GX_PROMPT AlarmSettingScreen_MaxValue;
    GX_PIXELMAP_BUTTON AlarmSettingScreen_MaxBtnLft;
    GX_PIXELMAP_BUTTON AlarmSettingScreen_MaxBtnRgt;
    GX_PROMPT AlarmSettingScreen_MaxSign;
    GX_PROMPT AlarmSettingScreen_MaxUOM;
    GX_PIXELMAP_BUTTON AlarmSettingScreen_TaskBtn0;
    GX_PIXELMAP_BUTTON AlarmSettingScreen_TaskBtn9;
    GX_PROMPT AlarmSettingScreen_TitleGX;
    GX_PROMPT AlarmSettingScreen_TitleStr;
} ALARMSETTINGSCREEN_CONTROL_BLOCK;

// TaskBtn0 and TaskBtn9 are GX_PIXELMAP_PROMPT here, unlike the GX_PIXELMAP_BUTTON task buttons of
// most screens.
typedef struct ABOUTSCREEN_CONTROL_BLOCK_STRUCT {
    GX_WINDOW base;
    TPLHD_CONTROL_BLOCK AboutScreen_Header;
    GX_PIXELMAP_PROMPT AboutScreen_TaskBtn0;
    GX_MULTI_LINE_TEXT_BUTTON AboutScreen_AboutMfgButton;
    GX_PIXELMAP_PROMPT AboutScreen_TaskBtn9;
    GX_MULTI_LINE_TEXT_VIEW AboutScreen_AboutModPartLbls;
    GX_MULTI_LINE_TEXT_VIEW AboutScreen_AboutModPartData;
} ABOUTSCREEN_CONTROL_BLOCK;

// It holds only its window; the tables give this screen no child widgets.
typedef struct MENUTEMPCTRLSCREEN_CONTROL_BLOCK_STRUCT {
    GX_WINDOW base;
} MENUTEMPCTRLSCREEN_CONTROL_BLOCK;

// The step text comes as left, centre and right prompts, and the message as two multi-line views,
// PSMsgText and PSMsgTextGXID.
typedef struct PROGRESSSCREEN_CONTROL_BLOCK_STRUCT {
    GX_WINDOW base;
    GX_PROGRESS_BAR ProgressScreen_progress_bar;
    GX_PROMPT ProgressScreen_PSStepTextLeft;
    GX_MULTI_LINE_TEXT_VIEW ProgressScreen_PSMsgText;
    TPLHD_CONTROL_BLOCK ProgressScreen_Header;
    GX_PROMPT ProgressScreen_PSStepTextCenter;
    GX_PROMPT ProgressScreen_PSStepTextRight;
    GX_MULTI_LINE_TEXT_VIEW ProgressScreen_PSMsgTextGXID;
} PROGRESSSCREEN_CONTROL_BLOCK;

// The content comes as two multi-line views, ContentByGXID and ContentText, between two task
// buttons.
typedef struct MSGNAVSCREEN_CONTROL_BLOCK_STRUCT {
    GX_WINDOW base;
    GX_MULTI_LINE_TEXT_VIEW MsgNavScreen_ContentByGXID;
    TPLHD_CONTROL_BLOCK MsgNavScreen_Header;
    GX_PIXELMAP_BUTTON MsgNavScreen_TaskBtn9;
    GX_PIXELMAP_BUTTON MsgNavScreen_TaskBtn0;
    GX_MULTI_LINE_TEXT_VIEW MsgNavScreen_ContentText;
} MSGNAVSCREEN_CONTROL_BLOCK;

// The title and instruction prompts each appear twice, as _Prompt and _GXPrompt members. The
// spelling Intstruction belongs to the member names and must be written that way.
typedef struct SELECTFROMLISTSCREEN_CONTROL_BLOCK_STRUCT {
    GX_WINDOW base;
    GX_PROMPT SelectFromListScreen_SelectFromList_Title_Prompt;
    GX_PROMPT SelectFromListScreen_SelectFromList_String_Prompt;
    GX_PROMPT SelectFromListScreen_SelectFromList_Intstruction_Prompt_1;
    GX_PROMPT SelectFromListScreen_SelectFromList_Intstruction_Prompt_2;
    GX_PIXELMAP_BUTTON SelectFromListScreen_SelectFromList_IncVal_Btn;
    GX_PIXELMAP_BUTTON SelectFromListScreen_SelectFromList_DecVal_Btn;
    GX_PIXELMAP_BUTTON SelectFromListScreen_TaskBtn0;
    GX_PIXELMAP_BUTTON SelectFromListScreen_TaskBtn9;
    TPLHD_CONTROL_BLOCK SelectFromListScreen_Header;
    GX_PROMPT SelectFromListScreen_SelectFromList_Title_GXPrompt;
    GX_PROMPT SelectFromListScreen_SelectFromList_Intstruction_GXPrompt_1;
    GX_PROMPT SelectFromListScreen_SelectFromList_Intstruction_GXPrompt_2;
} SELECTFROMLISTSCREEN_CONTROL_BLOCK;

// This screen has only one task button, TaskBtn0 (id 68).
typedef struct GRAPHTEMPLEGENDSCREEN_CONTROL_BLOCK_STRUCT {
    GX_WINDOW base;
    GX_PIXELMAP_BUTTON GraphTempLegendScreen_TaskBtn0;
    GX_PIXELMAP_PROMPT GraphTempLegendScreen_LegendPixelmap;
    TPLHD_CONTROL_BLOCK GraphTempLegendScreen_Header;
} GRAPHTEMPLEGENDSCREEN_CONTROL_BLOCK;

// The tick prompts carry numbers in their names, Y 0..250 and X 120..600, and each X tick has an
// X_Date prompt with the same number. Use these names as written.
typedef struct GRAPHTEMPSCREEN_CONTROL_BLOCK_STRUCT {
    GX_WINDOW base;
    GX_WINDOW GraphTempScreen_ChartWindow;
    GX_PIXELMAP_PROMPT GraphTempScreen_zAltTaskBar;
    TPLHD_CONTROL_BLOCK GraphTempScreen_Header;
    GX_PIXELMAP_BUTTON GraphTempScreen_TaskBtn0;
    GX_PROMPT GraphTempScreen_Y_Tick_0;
    GX_PROMPT GraphTempScreen_Y_Tick_42;
    GX_PROMPT GraphTempScreen_Y_Tick_50;
    GX_PROMPT GraphTempScreen_Y_Tick_63;
    GX_PROMPT GraphTempScreen_Y_Tick_83;
    GX_PROMPT GraphTempScreen_Y_Tick_100;
    GX_PROMPT GraphTempScreen_Y_Tick_125;
    GX_PROMPT GraphTempScreen_Y_Tick_150;
    GX_PROMPT GraphTempScreen_Y_Tick_167;
    GX_PROMPT GraphTempScreen_Y_Tick_188;
    GX_PROMPT GraphTempScreen_Y_Tick_200;
    GX_PROMPT GraphTempScreen_Y_Tick_208;
    GX_PROMPT GraphTempScreen_Y_Tick_250;
    GX_PROMPT GraphTempScreen_X_Tick_120;
    GX_PROMPT GraphTempScreen_X_Tick_240;
    GX_PROMPT GraphTempScreen_X_Tick_360;
    GX_PROMPT GraphTempScreen_X_Tick_480;
    GX_PROMPT GraphTempScreen_X_Tick_600;
    GX_PIXELMAP_BUTTON GraphTempScreen_TaskBtn2;
    GX_PIXELMAP_BUTTON GraphTempScreen_TaskBtn3;
    GX_PROMPT GraphTempScreen_X_Date_120;
    GX_PROMPT GraphTempScreen_X_Date_240;
    GX_PROMPT GraphTempScreen_X_Date_360;
    GX_PROMPT GraphTempScreen_X_Date_480;
    GX_PROMPT GraphTempScreen_X_Date_600;
    // ZoomLocationBtn is a plain GX_BUTTON, the only one in these control blocks.
    GX_BUTTON GraphTempScreen_ZoomLocationBtn;
    GX_PIXELMAP_BUTTON GraphTempScreen_TaskBtn5;
    GX_PIXELMAP_BUTTON GraphTempScreen_TaskBtn6;
    // The six zoom-area buttons are consecutive members, in the same order as their ids 75..80.
    GX_PIXELMAP_BUTTON GraphTempScreen_ZoomArea_0_Button;
    GX_PIXELMAP_BUTTON GraphTempScreen_ZoomArea_1_Button;
    GX_PIXELMAP_BUTTON GraphTempScreen_ZoomArea_2_Button;
    GX_PIXELMAP_BUTTON GraphTempScreen_ZoomArea_3_Button;
    GX_PIXELMAP_BUTTON GraphTempScreen_ZoomArea_4_Button;
    GX_PIXELMAP_BUTTON GraphTempScreen_ZoomArea_5_Button;
    GX_PIXELMAP_BUTTON GraphTempScreen_TaskBtn9;
} GRAPHTEMPSCREEN_CONTROL_BLOCK;

// It holds only its window, with no child widgets from the tables.
typedef struct MENUSETTINGSSCREEN_CONTROL_BLOCK_STRUCT {
    GX_WINDOW base;
} MENUSETTINGSSCREEN_CONTROL_BLOCK;

// Its single-line input pairs with the 50-byte TenKeyScreen_TenKeyInputBox_buffer declared below.
typedef struct TENKEYSCREEN_CONTROL_BLOCK_STRUCT {
    GX_WINDOW base;
    GX_MULTI_LINE_TEXT_VIEW TenKeyScreen_AccessCodeMsg;
    TPLHD_CONTROL_BLOCK TenKeyScreen_Header;
    GX_PROMPT TenKeyScreen_TenKeyTitlePrompt;
    GX_SINGLE_LINE_TEXT_INPUT TenKeyScreen_TenKeyInputBox;
    GX_TEXT_BUTTON TenKeyScreen_TenKey_1_Btn;
    GX_TEXT_BUTTON TenKeyScreen_TenKey_2_Btn;
    GX_TEXT_BUTTON TenKeyScreen_TenKey_3_Btn;
    GX_TEXT_BUTTON TenKeyScreen_TenKey_4_Btn;
    GX_TEXT_BUTTON TenKeyScreen_TenKey_5_Btn;
    GX_TEXT_BUTTON TenKeyScreen_TenKey_6_Btn;
    GX_TEXT_BUTTON TenKeyScreen_TenKey_7_Btn;
    GX_TEXT_BUTTON TenKeyScreen_TenKey_8_Btn;
    GX_TEXT_BUTTON TenKeyScreen_TenKey_9_Btn;
    GX_TEXT_BUTTON TenKeyScreen_TenKey_0_Btn;
    GX_TEXT_BUTTON TenKeyScreen_TenKey_DecimalPoint_Btn;
    GX_TEXT_BUTTON TenKeyScreen_TenKey_Minus_Btn;
    // The digit, point and minus keys are text buttons, while backspace, left and right are
    // pixelmap buttons.
    GX_PIXELMAP_BUTTON TenKeyScreen_TenKey_Backspace_Btn;
    GX_PIXELMAP_BUTTON TenKeyScreen_TenKey_Left_Btn;
    GX_PIXELMAP_BUTTON TenKeyScreen_TenKey_Right_Btn;
    GX_PIXELMAP_PROMPT TenKeyScreen_TaskBtn0;
    GX_PIXELMAP_PROMPT TenKeyScreen_TaskBtn9;
    GX_PROMPT TenKeyScreen_TenKeyTitleGXPrompt;
} TENKEYSCREEN_CONTROL_BLOCK;

// Q_Btn comes before the input box and the other letters, matching Q's id 102 and the input box's
// 103.
typedef struct KEYBOARDSCREEN_CONTROL_BLOCK_STRUCT {
    GX_WINDOW base;
    TPLHD_CONTROL_BLOCK KeyboardScreen_Header;
    GX_PIXELMAP_PROMPT KeyboardScreen_TaskBtn9;
    GX_PIXELMAP_PROMPT KeyboardScreen_TaskBtn0;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_Q_Btn;
    // The keyboard's single-line input pairs with the 100-byte
    // KeyboardScreen_KeyboardInputBox_buffer.
    GX_SINGLE_LINE_TEXT_INPUT KeyboardScreen_KeyboardInputBox;
    GX_PROMPT KeyboardScreen_KeyboardTitlePrompt;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_1_Btn;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_2_Btn;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_3_Btn;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_4_Btn;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_5_Btn;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_6_Btn;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_7_Btn;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_8_Btn;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_9_Btn;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_0_Btn;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_W_Btn;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_E_Btn;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_R_Btn;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_T_Btn;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_Y_Btn;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_U_Btn;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_I_Btn;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_O_Btn;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_P_Btn;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_A_Btn;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_S_Btn;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_D_Btn;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_F_Btn;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_G_Btn;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_H_Btn;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_J_Btn;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_K_Btn;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_L_Btn;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_Z_Btn;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_X_Btn;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_C_Btn;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_V_Btn;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_B_Btn;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_N_Btn;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_M_Btn;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_Space_Btn;
    // Shift, left, right and backspace are pixelmap buttons; every other key is a text button.
    GX_PIXELMAP_BUTTON KeyboardScreen_Keyboard_Shift_Btn;
    GX_PIXELMAP_BUTTON KeyboardScreen_Keyboard_Left_Btn;
    GX_PIXELMAP_BUTTON KeyboardScreen_Keyboard_Right_Btn;
    GX_PIXELMAP_BUTTON KeyboardScreen_Keyboard_Backspace_Btn;
    // The symbol keys keep the same order as their ids 144..153, and ClearInput follows them.
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_Sym_Bang_Btn;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_Sym_ParenthesisClose_Btn;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_Sym_ParenthesisOpen_Btn;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_Sym_Tilde_Btn;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_Sym_Ampersand_Btn;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_Sym_Carrot_Btn;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_Sym_Percent_Btn;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_Sym_Dash_Btn;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_Sym_HashTag_Btn;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_Sym_UnderScore_Btn;
    GX_TEXT_BUTTON KeyboardScreen_Keyboard_Sym_ClearInput;
    GX_PROMPT KeyboardScreen_KeyboardTitleGXPrompt;
} KEYBOARDSCREEN_CONTROL_BLOCK;

// There are five fields (month, day, year, hour, minute), each with an edit prompt, a plus and a
// minus text button, and a multi-line title button. Each kind is grouped together in that field
// order.
typedef struct DATETIMEPICKERSCREEN_CONTROL_BLOCK_STRUCT {
    GX_WINDOW base;
    GX_PIXELMAP_PROMPT DateTimePickerScreen_TaskBtn0;
    TPLHD_CONTROL_BLOCK DateTimePickerScreen_Header;
    GX_PROMPT DateTimePickerScreen_EditMonthPrompt;
    GX_PROMPT DateTimePickerScreen_EditDayPrompt;
    GX_PROMPT DateTimePickerScreen_EditYearPrompt;
    GX_PROMPT DateTimePickerScreen_EditHourPrompt;
    GX_PROMPT DateTimePickerScreen_EditMinutePrompt;
    GX_TEXT_BUTTON DateTimePickerScreen_SetMonthPlusBtn;
    GX_TEXT_BUTTON DateTimePickerScreen_SetDayPlusBtn;
    GX_TEXT_BUTTON DateTimePickerScreen_SetYearPlusBtn;
    GX_TEXT_BUTTON DateTimePickerScreen_SetHourPlusBtn;
    GX_TEXT_BUTTON DateTimePickerScreen_SetMinutePlusBtn;
    GX_TEXT_BUTTON DateTimePickerScreen_SetMonthMinusBtn;
    GX_TEXT_BUTTON DateTimePickerScreen_SetDayMinusBtn;
    GX_TEXT_BUTTON DateTimePickerScreen_SetYearMinusBtn;
    GX_TEXT_BUTTON DateTimePickerScreen_SetHourMinusBtn;
    GX_TEXT_BUTTON DateTimePickerScreen_SetMinuteMinusBtn;
    GX_MULTI_LINE_TEXT_BUTTON DateTimePickerScreen_TitleMonthPrompt;
    GX_MULTI_LINE_TEXT_BUTTON DateTimePickerScreen_TitleDayPrompt;
    GX_MULTI_LINE_TEXT_BUTTON DateTimePickerScreen_TitleYearPrompt;
    GX_MULTI_LINE_TEXT_BUTTON DateTimePickerScreen_TitleHourPrompt;
    GX_MULTI_LINE_TEXT_BUTTON DateTimePickerScreen_TitleMinutePrompt;
    GX_PROMPT DateTimePickerScreen_TimePickerTitlePrompt;
    GX_PIXELMAP_PROMPT DateTimePickerScreen_TaskBtn9;
    GX_PROMPT DateTimePickerScreen_TimePickerTitleGXPrompt;
} DATETIMEPICKERSCREEN_CONTROL_BLOCK;

// It follows SelectFromListScreen's pattern with a name prompt, but its two title members are
// multi-line text buttons rather than prompts, and TaskBtn9 comes before TaskBtn0.
typedef struct SELECTFILESCREEN_CONTROL_BLOCK_STRUCT {
    GX_WINDOW base;
    TPLHD_CONTROL_BLOCK SelectFileScreen_Header;
    GX_PROMPT SelectFileScreen_SelectFile_Name_Prompt;
    GX_PROMPT SelectFileScreen_SelectFile_Intstruction_Prompt_1;
    GX_PROMPT SelectFileScreen_SelectFile_Intstruction_Prompt_2;
    GX_PIXELMAP_BUTTON SelectFileScreen_SelectFile_IncVal_Btn;
    GX_PIXELMAP_BUTTON SelectFileScreen_SelectFile_DecVal_Btn;
    GX_PIXELMAP_BUTTON SelectFileScreen_TaskBtn9;
    GX_PIXELMAP_BUTTON SelectFileScreen_TaskBtn0;
    GX_MULTI_LINE_TEXT_BUTTON SelectFileScreen_SelectFile_Title_Prompt;
    GX_PROMPT SelectFileScreen_SelectFile_Intstruction_GXPrompt_1;
    GX_PROMPT SelectFileScreen_SelectFile_Intstruction_GXPrompt_2;
    GX_MULTI_LINE_TEXT_BUTTON SelectFileScreen_SelectFile_Title_GXPrompt;
} SELECTFILESCREEN_CONTROL_BLOCK;

// The title, the two instructions and the unit each come as a _Prompt and a _GXPrompt member; the
// value has only ValuePrompt.
typedef struct DATAENTRYSCREEN_CONTROL_BLOCK_STRUCT {
    GX_WINDOW base;
    TPLHD_CONTROL_BLOCK DataEntryScreen_Header;
    GX_PROMPT DataEntryScreen_Title_Prompt;
    GX_PROMPT DataEntryScreen_ValuePrompt;
    GX_PROMPT DataEntryScreen_Instruction_Prompt_1;
    GX_PROMPT DataEntryScreen_Instruction_Prompt_2;
    GX_PIXELMAP_BUTTON DataEntryScreen_IncVal_Btn;
    GX_PIXELMAP_BUTTON DataEntryScreen_DecVal_Btn;
    GX_PIXELMAP_BUTTON DataEntryScreen_TaskBtn9;
    GX_PIXELMAP_BUTTON DataEntryScreen_TaskBtn0;
    GX_PROMPT DataEntryScreen_Unit_Prompt;
    GX_PROMPT DataEntryScreen_Title_GXPrompt;
    GX_PROMPT DataEntryScreen_Instruction_GXPrompt_1;
    GX_PROMPT DataEntryScreen_Instruction_GXPrompt_2;
    GX_PROMPT DataEntryScreen_Unit_GXPrompt;
} DATAENTRYSCREEN_CONTROL_BLOCK;

// It has the same member list as MAINTMPCO2SCREEN_CONTROL_BLOCK under the MainScreen_ prefix.
typedef struct MAINSCREEN_CONTROL_BLOCK_STRUCT {
    GX_WINDOW base;
    GX_PIXELMAP_BUTTON MainScreen_MainScnSetpoint;
    GX_PROMPT MainScreen_TempSetPointPrompt;
    GX_PROMPT MainScreen_TempSetPointUOMPrompt;
    GX_PIXELMAP_PROMPT MainScreen_HeatActivated;
    GX_PROGRESS_BAR MainScreen_HeatActivatedProgress_1;
    GX_PROGRESS_BAR MainScreen_HeatActivatedProgress;
    GX_PIXELMAP_PROMPT MainScreen_HeatActivatedMask;
    GX_PIXELMAP_BUTTON MainScreen_TempDisplayValAndUOM;
    GX_PROMPT MainScreen_TempDisplayValPrompt;
    GX_PROMPT MainScreen_MainScreenMainTempUnits;
    TPLHD_CONTROL_BLOCK MainScreen_Header;
    GX_PIXELMAP_BUTTON MainScreen_Setup_1_Button;
    GX_PROMPT MainScreen_Main_DoorTempPrompt;
    GX_PROMPT MainScreen_Main_RailTempPrompt;
    GX_PROMPT MainScreen_Main_RhSensorTempPrompt;
    GX_PROMPT MainScreen_Main_RecordingPrompt;
    GX_PROMPT MainScreen_MainErrorPrompt;
    GX_PIXELMAP_BUTTON MainScreen_MainGraphButton;
    GX_PIXELMAP_BUTTON MainScreen_MainMuteButton;
    GX_PROMPT MainScreen_Main_TotalTicksPrompt;
    GX_PROMPT MainScreen_Main_DecMainTempPrompt;
    GX_PROMPT MainScreen_DateTimeDisplayValPrompt;
    GX_PROMPT MainScreen_GenericLine2;
    GX_PROMPT MainScreen_GenericLine3;
    GX_PROMPT MainScreen_GenericLine1;
    GX_PIXELMAP_BUTTON MainScreen_IndicatorDoorAlarm;
    GX_PIXELMAP_BUTTON MainScreen_DoorAlarmIcon;
    GX_PIXELMAP_BUTTON MainScreen_IndicatorTempAlarm;
    GX_PIXELMAP_BUTTON MainScreen_TempAlarmIcon;
} MAINSCREEN_CONTROL_BLOCK;

// It holds only its window, with no child widgets from the tables.
typedef struct SPLASHSCREEN_CONTROL_BLOCK_STRUCT {
    GX_WINDOW base;
} SPLASHSCREEN_CONTROL_BLOCK;

// ----- the screens and the buffers of the text inputs -----
extern LOADGRPHDATAMSG_CONTROL_BLOCK LoadGrphDataMsg;
// These are defined in the .cpp with exactly these types. Widgets are reached through them by
// member name, for example MainScreen.MainScreen_Header.tplHd_Crumbs.
extern MAINTMPCO2SCREEN_CONTROL_BLOCK MainTmpCO2Screen;
extern MAINTMPCO2RHSCREEN_CONTROL_BLOCK MainTmpCO2RhScreen;
extern MAINTMPSCREEN_CONTROL_BLOCK MainTmpScreen;
extern SELECTWARNINGMSGSCREEN_CONTROL_BLOCK SelectWarningMsgScreen;
extern MENU2SCREEN_CONTROL_BLOCK Menu2Screen;
extern MENU4SCREEN_CONTROL_BLOCK Menu4Screen;
extern MENU8SCREEN_CONTROL_BLOCK Menu8Screen;
extern MENU6SCREEN_CONTROL_BLOCK Menu6Screen;
extern ALARMSETTINGSCREEN_CONTROL_BLOCK AlarmSettingScreen;
extern ABOUTSCREEN_CONTROL_BLOCK AboutScreen;
extern MENUTEMPCTRLSCREEN_CONTROL_BLOCK MenuTempCtrlScreen;
extern PROGRESSSCREEN_CONTROL_BLOCK ProgressScreen;
extern MSGNAVSCREEN_CONTROL_BLOCK MsgNavScreen;
extern SELECTFROMLISTSCREEN_CONTROL_BLOCK SelectFromListScreen;
extern GRAPHTEMPLEGENDSCREEN_CONTROL_BLOCK GraphTempLegendScreen;
extern GRAPHTEMPSCREEN_CONTROL_BLOCK GraphTempScreen;
extern MENUSETTINGSSCREEN_CONTROL_BLOCK MenuSettingsScreen;
extern TENKEYSCREEN_CONTROL_BLOCK TenKeyScreen;
extern KEYBOARDSCREEN_CONTROL_BLOCK KeyboardScreen;
extern DATETIMEPICKERSCREEN_CONTROL_BLOCK DateTimePickerScreen;
extern SELECTFILESCREEN_CONTROL_BLOCK SelectFileScreen;
extern DATAENTRYSCREEN_CONTROL_BLOCK DataEntryScreen;
extern MAINSCREEN_CONTROL_BLOCK MainScreen;
extern SPLASHSCREEN_CONTROL_BLOCK SplashScreen;
// These bounds must match the .cpp definitions, 50 and 100 bytes.
extern GX_CHAR TenKeyScreen_TenKeyInputBox_buffer[50];
extern GX_CHAR KeyboardScreen_KeyboardInputBox_buffer[100];

// ----- event handlers bound by the tables (each in the module of its screen) -----
UINT AboutScreenEventHandler(GX_WIDGET* widget, GX_EVENT* event_ptr);
UINT AlarmSettingScreenEventHandler(GX_WIDGET* widget, GX_EVENT* event_ptr);
UINT DataEntryScreenEventHandler(GX_WIDGET* widget, GX_EVENT* event_ptr);
// The date-time picker's handler is named DateTimePickerScreenHandler, without Event, and must
// keep that exact name.
UINT DateTimePickerScreenHandler(GX_WIDGET* widget, GX_EVENT* event_ptr);
UINT GraphTempLegendScreenEventHandler(GX_WIDGET* widget, GX_EVENT* event_ptr);
UINT GraphTempScreenEventHandler(GX_WIDGET* widget, GX_EVENT* event_ptr);
UINT KeyboardScreenEventHandler(GX_WIDGET* widget, GX_EVENT* event_ptr);
UINT LoadGrphDataMsgEventHandler(GX_WIDGET* widget, GX_EVENT* event_ptr);
UINT MainScreenEventHandler(GX_WIDGET* widget, GX_EVENT* event_ptr);
UINT MainTmpScreenEventHandler(GX_WIDGET* widget, GX_EVENT* event_ptr);
UINT Menu4ScreenEventHandler(GX_WIDGET* widget, GX_EVENT* event_ptr);
UINT Menu6ScreenEventHandler(GX_WIDGET* widget, GX_EVENT* event_ptr);
UINT Menu8ScreenEventHandler(GX_WIDGET* widget, GX_EVENT* event_ptr);
UINT MenuSettingsScreenEventHandler(GX_WIDGET* widget, GX_EVENT* event_ptr);
UINT MenuTempCtrlScreenEventHandler(GX_WIDGET* widget, GX_EVENT* event_ptr);
UINT MsgNavScreenEventHandler(GX_WIDGET* widget, GX_EVENT* event_ptr);
UINT ProgressScreenEventHandler(GX_WIDGET* widget, GX_EVENT* event_ptr);
// This is the one handler named after a button rather than a screen.
UINT ResetAccelCountersButtonEventHandler(GX_WIDGET* widget, GX_EVENT* event_ptr);
UINT SelectFileScreenEventHandler(GX_WIDGET* widget, GX_EVENT* event_ptr);
UINT SelectFromListScreenEventHandler(GX_WIDGET* widget, GX_EVENT* event_ptr);
UINT SelectWarningMsgScreenEventHandler(GX_WIDGET* widget, GX_EVENT* event_ptr);
UINT SplashScreenEventHandler(GX_WIDGET* widget, GX_EVENT* event_ptr);
UINT TenKeyScreenEventHandler(GX_WIDGET* widget, GX_EVENT* event_ptr);

// ----- draw functions bound by the tables -----
VOID DrawGraphTemp(GX_WIDGET* window); // the chart's plot window
