// Screen tables: the entry screens: list, ten-key, keyboard, date and time, file list and data entry.
#include <stddef.h>

#include "ui/tables/TLQ_Gui_specifications.h"
#include "ui/tables/TLQ_Gui_specifications_tables.h"

namespace {

// ----- SelectFromListScreen -----

const GX_PROMPT_PROPERTIES SelectFromListScreen_SelectFromList_Intstruction_GXPrompt_2_properties =
    tlqTextProperties(GX_STRING_ID_STRING_4, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE);
// Tail of this screen's widget list. The pointer after the rectangle links to the widget defined
// just before, and the nullptr after that is the child link. This first widget links to nothing,
// so the walk that starts at Title_Prompt ends here. Everything in the anonymous namespace has
// internal linkage and is reached only through the six extern screen tables at the end. The
// rectangle is inclusive: 0..799 by 360..399 is 800 by 40 pixels.
const GX_STUDIO_WIDGET SelectFromListScreen_SelectFromList_Intstruction_GXPrompt_2_define =
    tlqWidget<GX_PROMPT>("SelectFromList_Intstruction_GXPrompt_2", 0,
                         GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER, {0, 360, 799, 399},
                         nullptr, nullptr,
                         offsetof(SELECTFROMLISTSCREEN_CONTROL_BLOCK,
                                  SelectFromListScreen_SelectFromList_Intstruction_GXPrompt_2),
                         &SelectFromListScreen_SelectFromList_Intstruction_GXPrompt_2_properties);

// Same string, font and colour as GXPrompt_2 and the two Prompt_ widgets below. Each widget still
// gets its own properties object, so editing this one changes only GXPrompt_1.
const GX_PROMPT_PROPERTIES SelectFromListScreen_SelectFromList_Intstruction_GXPrompt_1_properties =
    tlqTextProperties(GX_STRING_ID_STRING_4, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE);
// Rows 320..359 end one row above GXPrompt_2's 360, so the two instruction lines stack with no
// gap, each 40 rows tall. This copy is left-aligned, while Prompt_1 at the same rectangle is
// centred.
const GX_STUDIO_WIDGET SelectFromListScreen_SelectFromList_Intstruction_GXPrompt_1_define =
    tlqWidget<GX_PROMPT>("SelectFromList_Intstruction_GXPrompt_1", 0,
                         GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT, {0, 320, 799, 359},
                         &SelectFromListScreen_SelectFromList_Intstruction_GXPrompt_2_define, nullptr,
                         offsetof(SELECTFROMLISTSCREEN_CONTROL_BLOCK,
                                  SelectFromListScreen_SelectFromList_Intstruction_GXPrompt_1),
                         &SelectFromListScreen_SelectFromList_Intstruction_GXPrompt_1_properties);

// The only text on this screen built with T_SLCT_MDL_NMBR. It is black at 36 points, where the
// instruction and value text is white.
const GX_PROMPT_PROPERTIES SelectFromListScreen_SelectFromList_Title_GXPrompt_properties =
    tlqTextProperties(GX_STRING_ID_T_SLCT_MDL_NMBR, GX_FONT_ID_NS_BOLD_36, GX_COLOR_ID_A_KRV_BLACK);
// Rectangle 214..586 by 126..165 is Title_Prompt's 213..585 by 125..164 moved one pixel right and
// one down. Both are 373 by 40 pixels, so a move of one title usually needs the same move of the
// other.
const GX_STUDIO_WIDGET SelectFromListScreen_SelectFromList_Title_GXPrompt_define = tlqWidget<GX_PROMPT>(
    "SelectFromList_Title_GXPrompt", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {214, 126, 586, 165}, &SelectFromListScreen_SelectFromList_Intstruction_GXPrompt_1_define, nullptr,
    offsetof(SELECTFROMLISTSCREEN_CONTROL_BLOCK, SelectFromListScreen_SelectFromList_Title_GXPrompt),
    &SelectFromListScreen_SelectFromList_Title_GXPrompt_properties);

const GX_STUDIO_WIDGET SelectFromListScreen_Header_define = tlqWidget<TlqTemplateOf<TPLHD_CONTROL_BLOCK>>(
    "Header", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {0, 0, 799, 34},
    &SelectFromListScreen_SelectFromList_Title_GXPrompt_define, nullptr,
    offsetof(SELECTFROMLISTSCREEN_CONTROL_BLOCK, SelectFromListScreen_Header), &tplHd_template_properties);

// GUIX pixelmap button properties run normal, selected, disabled. With the arrow in all three
// slots, the button looks the same pressed, released or disabled.
const GX_PIXELMAP_BUTTON_PROPERTIES SelectFromListScreen_TaskBtn9_properties = {
    GX_PIXELMAP_ID_T_BT_ARRFWD, GX_PIXELMAP_ID_T_BT_ARRFWD, GX_PIXELMAP_ID_T_BT_ARRFWD};
// Bottom-right corner slot: 725..794 by 405..474 is 70 by 70 with a 5-pixel margin to the right
// edge 799 and the bottom edge 479. IDB_SELECT_FROM_LIST_TASK_BTN_9 is the id this button's click
// signals carry to the screen handler.
const GX_STUDIO_WIDGET SelectFromListScreen_TaskBtn9_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "TaskBtn9", IDB_SELECT_FROM_LIST_TASK_BTN_9, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT,
    {725, 405, 794, 474}, &SelectFromListScreen_Header_define, nullptr,
    offsetof(SELECTFROMLISTSCREEN_CONTROL_BLOCK, SelectFromListScreen_TaskBtn9),
    &SelectFromListScreen_TaskBtn9_properties);

// Only the normal pixelmap is set. The selected and disabled slots hold 0, that is, no pixelmap id
// for those states.
const GX_PIXELMAP_BUTTON_PROPERTIES SelectFromListScreen_TaskBtn0_properties = {GX_PIXELMAP_ID_T_BT_CANCEL, 0,
                                                                                0};
// Mirror of TaskBtn9 in the bottom-left corner. Left edge 5 matches TaskBtn9's 5-pixel gap to 799,
// and the rows 405..474 are identical.
const GX_STUDIO_WIDGET SelectFromListScreen_TaskBtn0_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "TaskBtn0", IDB_SELECT_FROM_LIST_TASK_BTN_0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {5, 405, 74, 474},
    &SelectFromListScreen_TaskBtn9_define, nullptr,
    offsetof(SELECTFROMLISTSCREEN_CONTROL_BLOCK, SelectFromListScreen_TaskBtn0),
    &SelectFromListScreen_TaskBtn0_properties);

// CLEAR_70X70 fills both the normal and selected slots, so pressing changes nothing visible. The
// disabled slot is 0. The 70X70 in the id matches the 70 by 70 rectangle below.
const GX_PIXELMAP_BUTTON_PROPERTIES SelectFromListScreen_SelectFromList_DecVal_Btn_properties = {
    GX_PIXELMAP_ID_CLEAR_70X70, GX_PIXELMAP_ID_CLEAR_70X70, 0};
// GX_STYLE_BUTTON_REPEAT makes GUIX keep sending clicks while the button is held. The trailing
// argument hooks ResetAccelCountersButtonEventHandler in as this widget's event function. Unlike
// the task buttons, this style has no GX_STYLE_TRANSPARENT. The rectangle is 213..282 by 250..319.
const GX_STUDIO_WIDGET SelectFromListScreen_SelectFromList_DecVal_Btn_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "SelectFromList_DecVal_Btn", IDB_SELECT_FROM_LIST_DECVAL_BTN, GX_STYLE_ENABLED | GX_STYLE_BUTTON_REPEAT,
    {213, 250, 282, 319}, &SelectFromListScreen_TaskBtn0_define, nullptr,
    offsetof(SELECTFROMLISTSCREEN_CONTROL_BLOCK, SelectFromListScreen_SelectFromList_DecVal_Btn),
    &SelectFromListScreen_SelectFromList_DecVal_Btn_properties, ResetAccelCountersButtonEventHandler);

// Identical to DecVal's properties; only the widget id and position differ between the pair.
const GX_PIXELMAP_BUTTON_PROPERTIES SelectFromListScreen_SelectFromList_IncVal_Btn_properties = {
    GX_PIXELMAP_ID_CLEAR_70X70, GX_PIXELMAP_ID_CLEAR_70X70, 0};
// Placed to mirror DecVal about the screen centre: DecVal starts 213 pixels from the left edge,
// and this one ends at 587, 212 pixels from 799. Both buttons share one event function, so only
// the widget ids INCVAL and DECVAL tell their events apart.
const GX_STUDIO_WIDGET SelectFromListScreen_SelectFromList_IncVal_Btn_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "SelectFromList_IncVal_Btn", IDB_SELECT_FROM_LIST_INCVAL_BTN, GX_STYLE_ENABLED | GX_STYLE_BUTTON_REPEAT,
    {518, 250, 587, 319}, &SelectFromListScreen_SelectFromList_DecVal_Btn_define, nullptr,
    offsetof(SELECTFROMLISTSCREEN_CONTROL_BLOCK, SelectFromListScreen_SelectFromList_IncVal_Btn),
    &SelectFromListScreen_SelectFromList_IncVal_Btn_properties, ResetAccelCountersButtonEventHandler);

// Same contents as GXPrompt_2's properties, held in a separate object.
const GX_PROMPT_PROPERTIES SelectFromListScreen_SelectFromList_Intstruction_Prompt_2_properties =
    tlqTextProperties(GX_STRING_ID_STRING_4, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE);
// Occupies exactly GXPrompt_2's rectangle and centred style. Two widgets cover rows 360..399, each
// stored in its own control-block member.
const GX_STUDIO_WIDGET SelectFromListScreen_SelectFromList_Intstruction_Prompt_2_define =
    tlqWidget<GX_PROMPT>("SelectFromList_Intstruction_Prompt_2", 0,
                         GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER, {0, 360, 799, 399},
                         &SelectFromListScreen_SelectFromList_IncVal_Btn_define, nullptr,
                         offsetof(SELECTFROMLISTSCREEN_CONTROL_BLOCK,
                                  SelectFromListScreen_SelectFromList_Intstruction_Prompt_2),
                         &SelectFromListScreen_SelectFromList_Intstruction_Prompt_2_properties);

// Same string, font and colour as the other three instruction prompts on this screen.
const GX_PROMPT_PROPERTIES SelectFromListScreen_SelectFromList_Intstruction_Prompt_1_properties =
    tlqTextProperties(GX_STRING_ID_STRING_4, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE);
// Centred counterpart of the left-aligned GXPrompt_1 at the same 0..799 by 320..359 rectangle.
const GX_STUDIO_WIDGET SelectFromListScreen_SelectFromList_Intstruction_Prompt_1_define =
    tlqWidget<GX_PROMPT>("SelectFromList_Intstruction_Prompt_1", 0,
                         GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER, {0, 320, 799, 359},
                         &SelectFromListScreen_SelectFromList_Intstruction_Prompt_2_define, nullptr,
                         offsetof(SELECTFROMLISTSCREEN_CONTROL_BLOCK,
                                  SelectFromListScreen_SelectFromList_Intstruction_Prompt_1),
                         &SelectFromListScreen_SelectFromList_Intstruction_Prompt_1_properties);

// The screen's white 36-point value text, starting from U_TLQ14_2 when the widget is built.
const GX_PROMPT_PROPERTIES SelectFromListScreen_SelectFromList_String_Prompt_properties =
    tlqTextProperties(GX_STRING_ID_U_TLQ14_2, GX_FONT_ID_NS_BOLD_36, GX_COLOR_ID_A_KRV_WHITE);
// Rectangle 215..584 by 182..248 is 370 by 67 pixels. It spans nearly the same columns as the
// Dec/Inc pair (213..587) and ends one row above their top edge of 250.
const GX_STUDIO_WIDGET SelectFromListScreen_SelectFromList_String_Prompt_define = tlqWidget<GX_PROMPT>(
    "SelectFromList_String_Prompt", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {215, 182, 584, 248}, &SelectFromListScreen_SelectFromList_Intstruction_Prompt_1_define, nullptr,
    offsetof(SELECTFROMLISTSCREEN_CONTROL_BLOCK, SelectFromListScreen_SelectFromList_String_Prompt),
    &SelectFromListScreen_SelectFromList_String_Prompt_properties);

// STRING_4 in black at 36 points, matching the colour of Title_GXPrompt but with a different
// string.
const GX_PROMPT_PROPERTIES SelectFromListScreen_SelectFromList_Title_Prompt_properties =
    tlqTextProperties(GX_STRING_ID_STRING_4, GX_FONT_ID_NS_BOLD_36, GX_COLOR_ID_A_KRV_BLACK);
// Last widget defined, and the head of the list: SelectFromListScreen_define passes this address
// as the screen's child. A new widget has to be linked into this chain, and if it becomes the new
// head, the screen table must point at it instead.
const GX_STUDIO_WIDGET SelectFromListScreen_SelectFromList_Title_Prompt_define = tlqWidget<GX_PROMPT>(
    "SelectFromList_Title_Prompt", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT,
    {213, 125, 585, 164}, &SelectFromListScreen_SelectFromList_String_Prompt_define, nullptr,
    offsetof(SELECTFROMLISTSCREEN_CONTROL_BLOCK, SelectFromListScreen_SelectFromList_Title_Prompt),
    &SelectFromListScreen_SelectFromList_Title_Prompt_properties);

// Single-field GUIX window properties holding the wallpaper pixelmap id. DataEntryScreen uses the
// same wallpaper.
const GX_WINDOW_PROPERTIES SelectFromListScreen_properties = {GX_PIXELMAP_ID_S_BG_SLUD_375};

// ----- TenKeyScreen -----

const GX_PROMPT_PROPERTIES TenKeyScreen_TenKeyTitleGXPrompt_properties =
    tlqTextProperties(GX_STRING_ID_S_REQ_OPER_ACC_CODE, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE);
// Tail of the ten-key list. Rows 30..64 overlap the 35-row header (0..34) in rows 30 through 34.
const GX_STUDIO_WIDGET TenKeyScreen_TenKeyTitleGXPrompt_define = tlqWidget<GX_PROMPT>(
    "TenKeyTitleGXPrompt", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {0, 30, 799, 64}, nullptr, nullptr,
    offsetof(TENKEYSCREEN_CONTROL_BLOCK, TenKeyScreen_TenKeyTitleGXPrompt),
    &TenKeyScreen_TenKeyTitleGXPrompt_properties);

// Nine arguments; the cancel and arrow variants differ only in the pixelmap passed fifth. String
// id 0 means the prompt carries no text.
const GX_PIXELMAP_PROMPT_PROPERTIES TenKeyScreen_TaskBtn9_properties = tlqPixelmapPromptProperties(
    0, GX_FONT_ID_PROMPT, GX_COLOR_ID_TEXT, 0, GX_PIXELMAP_ID_T_BT_ARRFWD, 0, 0, 0, 0);
// A GX_PIXELMAP_PROMPT here, where the list screen uses a GX_PIXELMAP_BUTTON. It keeps the same 70
// by 70 corner rectangle and carries the id IDC_TKS_TASK_BTN_9.
const GX_STUDIO_WIDGET TenKeyScreen_TaskBtn9_define = tlqWidget<GX_PIXELMAP_PROMPT>(
    "TaskBtn9", IDC_TKS_TASK_BTN_9, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {725, 405, 794, 474}, &TenKeyScreen_TenKeyTitleGXPrompt_define, nullptr,
    offsetof(TENKEYSCREEN_CONTROL_BLOCK, TenKeyScreen_TaskBtn9), &TenKeyScreen_TaskBtn9_properties);

// Same argument pattern as TaskBtn9's properties with the cancel pixelmap in fifth position.
const GX_PIXELMAP_PROMPT_PROPERTIES TenKeyScreen_TaskBtn0_properties = tlqPixelmapPromptProperties(
    0, GX_FONT_ID_PROMPT, GX_COLOR_ID_TEXT, 0, GX_PIXELMAP_ID_T_BT_CANCEL, 0, 0, 0, 0);
// Bottom-left corner slot 5..74 by 405..474, the same as on every other screen except
// DataEntryScreen.
const GX_STUDIO_WIDGET TenKeyScreen_TaskBtn0_define = tlqWidget<GX_PIXELMAP_PROMPT>(
    "TaskBtn0", IDC_TKS_TASK_BTN_0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {5, 405, 74, 474}, &TenKeyScreen_TaskBtn9_define, nullptr,
    offsetof(TENKEYSCREEN_CONTROL_BLOCK, TenKeyScreen_TaskBtn0), &TenKeyScreen_TaskBtn0_properties);

// All three pixelmap slots are 0. With transparent style the button draws no image from these
// properties, and only the wallpaper shows in its area.
const GX_PIXELMAP_BUTTON_PROPERTIES TenKeyScreen_TenKey_Right_Btn_properties = {0, 0, 0};
// Rectangle 552..621 by 143..202 is 70 wide by 60 tall, to the right of the 9 key (444..513).
// Repeat style lets a held press keep stepping.
const GX_STUDIO_WIDGET TenKeyScreen_TenKey_Right_Btn_define =
    tlqWidget<GX_PIXELMAP_BUTTON>("TenKey_Right_Btn", IDC_BTN_TEN_KEY_RIGHT,
                                  GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_BUTTON_REPEAT,
                                  {552, 143, 621, 202}, &TenKeyScreen_TaskBtn0_define, nullptr,
                                  offsetof(TENKEYSCREEN_CONTROL_BLOCK, TenKeyScreen_TenKey_Right_Btn),
                                  &TenKeyScreen_TenKey_Right_Btn_properties);

// Empty pixelmap set, as on the right-arrow key.
const GX_PIXELMAP_BUTTON_PROPERTIES TenKeyScreen_TenKey_Left_Btn_properties = {0, 0, 0};
// Rectangle 179..248 by 141..200 lies left of the 7 key (285) and sits two rows higher than the
// right key's 143..202.
const GX_STUDIO_WIDGET TenKeyScreen_TenKey_Left_Btn_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "TenKey_Left_Btn", IDC_BTN_TEN_KEY_LEFT, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_BUTTON_REPEAT,
    {179, 141, 248, 200}, &TenKeyScreen_TenKey_Right_Btn_define, nullptr,
    offsetof(TENKEYSCREEN_CONTROL_BLOCK, TenKeyScreen_TenKey_Left_Btn),
    &TenKeyScreen_TenKey_Left_Btn_properties);

// No pixelmaps in any state, like the arrow keys.
const GX_PIXELMAP_BUTTON_PROPERTIES TenKeyScreen_TenKey_Backspace_Btn_properties = {0, 0, 0};
// Rectangle 567..636 by 67..126 sits right of the input box, which ends at 543. It covers the
// box's rows 79..112 and extends beyond them.
const GX_STUDIO_WIDGET TenKeyScreen_TenKey_Backspace_Btn_define =
    tlqWidget<GX_PIXELMAP_BUTTON>("TenKey_Backspace_Btn", IDC_BTN_TEN_KEY_BACKSPACE,
                                  GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_BUTTON_REPEAT,
                                  {567, 67, 636, 126}, &TenKeyScreen_TenKey_Left_Btn_define, nullptr,
                                  offsetof(TENKEYSCREEN_CONTROL_BLOCK, TenKeyScreen_TenKey_Backspace_Btn),
                                  &TenKeyScreen_TenKey_Backspace_Btn_properties);

// String id 0, so the key carries no text. All twelve text keys on this pad share the 36-point
// light grey font and colour pair.
const GX_TEXT_BUTTON_PROPERTIES TenKeyScreen_TenKey_Minus_Btn_properties =
    tlqTextProperties(0, GX_FONT_ID_NS_BOLD_36, GX_COLOR_ID_A_KRV_LIGHT_GREY);
// Bottom row, right column: 445..514 by 317..366 is 70 by 50, directly under the 3 key at 445.
const GX_STUDIO_WIDGET TenKeyScreen_TenKey_Minus_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "TenKey_Minus_Btn", IDC_BTN_TEN_KEY_MINUS, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {445, 317, 514, 366}, &TenKeyScreen_TenKey_Backspace_Btn_define, nullptr,
    offsetof(TENKEYSCREEN_CONTROL_BLOCK, TenKeyScreen_TenKey_Minus_Btn),
    &TenKeyScreen_TenKey_Minus_Btn_properties);

// Same empty-text, light grey 36-point properties as the other pad keys.
const GX_TEXT_BUTTON_PROPERTIES TenKeyScreen_TenKey_DecimalPoint_Btn_properties =
    tlqTextProperties(0, GX_FONT_ID_NS_BOLD_36, GX_COLOR_ID_A_KRV_LIGHT_GREY);
// Bottom row, middle column 365..434, under the 2 key.
const GX_STUDIO_WIDGET TenKeyScreen_TenKey_DecimalPoint_Btn_define =
    tlqWidget<GX_TEXT_BUTTON>("TenKey_DecimalPoint_Btn", IDC_BTN_TEN_KEY_DECIMAL_POINT,
                              GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
                              {365, 317, 434, 366}, &TenKeyScreen_TenKey_Minus_Btn_define, nullptr,
                              offsetof(TENKEYSCREEN_CONTROL_BLOCK, TenKeyScreen_TenKey_DecimalPoint_Btn),
                              &TenKeyScreen_TenKey_DecimalPoint_Btn_properties);

// Same properties as the other digits.
const GX_TEXT_BUTTON_PROPERTIES TenKeyScreen_TenKey_0_Btn_properties =
    tlqTextProperties(0, GX_FONT_ID_NS_BOLD_36, GX_COLOR_ID_A_KRV_LIGHT_GREY);
// Bottom row, left column 285..354. The 1 key above starts one pixel further right, at 286.
const GX_STUDIO_WIDGET TenKeyScreen_TenKey_0_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "TenKey_0_Btn", IDC_BTN_TEN_KEY_0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {285, 317, 354, 366}, &TenKeyScreen_TenKey_DecimalPoint_Btn_define, nullptr,
    offsetof(TENKEYSCREEN_CONTROL_BLOCK, TenKeyScreen_TenKey_0_Btn), &TenKeyScreen_TenKey_0_Btn_properties);

// Same properties as the other digits.
const GX_TEXT_BUTTON_PROPERTIES TenKeyScreen_TenKey_9_Btn_properties =
    tlqTextProperties(0, GX_FONT_ID_NS_BOLD_36, GX_COLOR_ID_A_KRV_LIGHT_GREY);
// Top row, right column: 444..513 by 142..191. Rows step by about 58 pixels: 142, 200, 259, 317.
// The chain after the 0 key runs 9 down to 1, not in screen order.
const GX_STUDIO_WIDGET TenKeyScreen_TenKey_9_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "TenKey_9_Btn", IDC_BTN_TEN_KEY_9, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {444, 142, 513, 191}, &TenKeyScreen_TenKey_0_Btn_define, nullptr,
    offsetof(TENKEYSCREEN_CONTROL_BLOCK, TenKeyScreen_TenKey_9_Btn), &TenKeyScreen_TenKey_9_Btn_properties);

// Same properties as the other digits.
const GX_TEXT_BUTTON_PROPERTIES TenKeyScreen_TenKey_8_Btn_properties =
    tlqTextProperties(0, GX_FONT_ID_NS_BOLD_36, GX_COLOR_ID_A_KRV_LIGHT_GREY);
// Top row, middle column 365..434 by 142..191.
const GX_STUDIO_WIDGET TenKeyScreen_TenKey_8_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "TenKey_8_Btn", IDC_BTN_TEN_KEY_8, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {365, 142, 434, 191}, &TenKeyScreen_TenKey_9_Btn_define, nullptr,
    offsetof(TENKEYSCREEN_CONTROL_BLOCK, TenKeyScreen_TenKey_8_Btn), &TenKeyScreen_TenKey_8_Btn_properties);

// Same properties as the other digits.
const GX_TEXT_BUTTON_PROPERTIES TenKeyScreen_TenKey_7_Btn_properties =
    tlqTextProperties(0, GX_FONT_ID_NS_BOLD_36, GX_COLOR_ID_A_KRV_LIGHT_GREY);
// Top row, left column 285..354 by 142..191.
const GX_STUDIO_WIDGET TenKeyScreen_TenKey_7_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "TenKey_7_Btn", IDC_BTN_TEN_KEY_7, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {285, 142, 354, 191}, &TenKeyScreen_TenKey_8_Btn_define, nullptr,
    offsetof(TENKEYSCREEN_CONTROL_BLOCK, TenKeyScreen_TenKey_7_Btn), &TenKeyScreen_TenKey_7_Btn_properties);

// Same properties as the other digits.
const GX_TEXT_BUTTON_PROPERTIES TenKeyScreen_TenKey_6_Btn_properties =
    tlqTextProperties(0, GX_FONT_ID_NS_BOLD_36, GX_COLOR_ID_A_KRV_LIGHT_GREY);
// Middle row, right column 444..513 by 200..249.
const GX_STUDIO_WIDGET TenKeyScreen_TenKey_6_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "TenKey_6_Btn", IDC_BTN_TEN_KEY_6, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {444, 200, 513, 249}, &TenKeyScreen_TenKey_7_Btn_define, nullptr,
    offsetof(TENKEYSCREEN_CONTROL_BLOCK, TenKeyScreen_TenKey_6_Btn), &TenKeyScreen_TenKey_6_Btn_properties);

// Same properties as the other digits.
const GX_TEXT_BUTTON_PROPERTIES TenKeyScreen_TenKey_5_Btn_properties =
    tlqTextProperties(0, GX_FONT_ID_NS_BOLD_36, GX_COLOR_ID_A_KRV_LIGHT_GREY);
// Middle row, middle column 365..434, but rows 201..250: one row lower than its neighbours 4 and 6
// at 200..249.
const GX_STUDIO_WIDGET TenKeyScreen_TenKey_5_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "TenKey_5_Btn", IDC_BTN_TEN_KEY_5, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {365, 201, 434, 250}, &TenKeyScreen_TenKey_6_Btn_define, nullptr,
    offsetof(TENKEYSCREEN_CONTROL_BLOCK, TenKeyScreen_TenKey_5_Btn), &TenKeyScreen_TenKey_5_Btn_properties);

// Same properties as the other digits.
const GX_TEXT_BUTTON_PROPERTIES TenKeyScreen_TenKey_4_Btn_properties =
    tlqTextProperties(0, GX_FONT_ID_NS_BOLD_36, GX_COLOR_ID_A_KRV_LIGHT_GREY);
// Middle row, left column 286..355 by 200..249.
const GX_STUDIO_WIDGET TenKeyScreen_TenKey_4_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "TenKey_4_Btn", IDC_BTN_TEN_KEY_4, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {286, 200, 355, 249}, &TenKeyScreen_TenKey_5_Btn_define, nullptr,
    offsetof(TENKEYSCREEN_CONTROL_BLOCK, TenKeyScreen_TenKey_4_Btn), &TenKeyScreen_TenKey_4_Btn_properties);

// Same properties as the other digits.
const GX_TEXT_BUTTON_PROPERTIES TenKeyScreen_TenKey_3_Btn_properties =
    tlqTextProperties(0, GX_FONT_ID_NS_BOLD_36, GX_COLOR_ID_A_KRV_LIGHT_GREY);
// Third row, right column 445..514 by 259..308.
const GX_STUDIO_WIDGET TenKeyScreen_TenKey_3_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "TenKey_3_Btn", IDC_BTN_TEN_KEY_3, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {445, 259, 514, 308}, &TenKeyScreen_TenKey_4_Btn_define, nullptr,
    offsetof(TENKEYSCREEN_CONTROL_BLOCK, TenKeyScreen_TenKey_3_Btn), &TenKeyScreen_TenKey_3_Btn_properties);

// Same properties as the other digits.
const GX_TEXT_BUTTON_PROPERTIES TenKeyScreen_TenKey_2_Btn_properties =
    tlqTextProperties(0, GX_FONT_ID_NS_BOLD_36, GX_COLOR_ID_A_KRV_LIGHT_GREY);
// Third row, middle column 365..434 by 259..308.
const GX_STUDIO_WIDGET TenKeyScreen_TenKey_2_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "TenKey_2_Btn", IDC_BTN_TEN_KEY_2, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {365, 259, 434, 308}, &TenKeyScreen_TenKey_3_Btn_define, nullptr,
    offsetof(TENKEYSCREEN_CONTROL_BLOCK, TenKeyScreen_TenKey_2_Btn), &TenKeyScreen_TenKey_2_Btn_properties);

// Same properties as the other digits.
const GX_TEXT_BUTTON_PROPERTIES TenKeyScreen_TenKey_1_Btn_properties =
    tlqTextProperties(0, GX_FONT_ID_NS_BOLD_36, GX_COLOR_ID_A_KRV_LIGHT_GREY);
// Third row, left column 286..355 by 259..308.
const GX_STUDIO_WIDGET TenKeyScreen_TenKey_1_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "TenKey_1_Btn", IDC_BTN_TEN_KEY_1, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {286, 259, 355, 308}, &TenKeyScreen_TenKey_2_Btn_define, nullptr,
    offsetof(TENKEYSCREEN_CONTROL_BLOCK, TenKeyScreen_TenKey_1_Btn), &TenKeyScreen_TenKey_1_Btn_properties);

// sizeof yields the buffer's byte count only because the included header declares
// TenKeyScreen_TenKeyInputBox_buffer as an array. If it became a pointer, sizeof would give the
// pointer's size and the input limit would shrink to match.
const GX_SINGLE_LINE_TEXT_INPUT_PROPERTIES TenKeyScreen_TenKeyInputBox_properties =
    tlqTextInputProperties(0, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE,
                           TenKeyScreen_TenKeyInputBox_buffer, sizeof(TenKeyScreen_TenKeyInputBox_buffer));
// Rectangle 258..543 by 79..112 is 286 by 34 pixels, with left-aligned text. It sits between the
// title band (ending at row 64) and the top key row (starting at 142).
const GX_STUDIO_WIDGET TenKeyScreen_TenKeyInputBox_define = tlqWidget<GX_SINGLE_LINE_TEXT_INPUT>(
    "TenKeyInputBox", IDC_TEN_KEY_INPUT_BOX, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT,
    {258, 79, 543, 112}, &TenKeyScreen_TenKey_1_Btn_define, nullptr,
    offsetof(TENKEYSCREEN_CONTROL_BLOCK, TenKeyScreen_TenKeyInputBox),
    &TenKeyScreen_TenKeyInputBox_properties);

// String id 0 with the same font and colour as TenKeyTitleGXPrompt, so the prompt starts empty.
const GX_PROMPT_PROPERTIES TenKeyScreen_TenKeyTitlePrompt_properties =
    tlqTextProperties(0, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE);
// Same 0..799 by 30..64 rectangle and centred style as TenKeyTitleGXPrompt.
const GX_STUDIO_WIDGET TenKeyScreen_TenKeyTitlePrompt_define = tlqWidget<GX_PROMPT>(
    "TenKeyTitlePrompt", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER, {0, 30, 799, 64},
    &TenKeyScreen_TenKeyInputBox_define, nullptr,
    offsetof(TENKEYSCREEN_CONTROL_BLOCK, TenKeyScreen_TenKeyTitlePrompt),
    &TenKeyScreen_TenKeyTitlePrompt_properties);

// Shares tplHd_template_properties with the other five headers.
const GX_STUDIO_WIDGET TenKeyScreen_Header_define = tlqWidget<TlqTemplateOf<TPLHD_CONTROL_BLOCK>>(
    "Header", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {0, 0, 799, 34},
    &TenKeyScreen_TenKeyTitlePrompt_define, nullptr,
    offsetof(TENKEYSCREEN_CONTROL_BLOCK, TenKeyScreen_Header), &tplHd_template_properties);

// The code prompt's banner ends at x 664, 28 pixels left of the layout's 692: right-aligned, its
// run of spaces then lies across the three bottom keys (x 285 to 514) for each of the three banners
// ("SECURE", "SERVICE" and "FACTORY" end left of the 0 key, "ACCESS" begins right of the minus key)
// instead of putting the first word under the 0 key.
const GX_ML_TEXT_VIEW_PROPERTIES TenKeyScreen_AccessCodeMsg_properties = tlqTextViewProperties(
    GX_STRING_ID_U_ACCESS_OPERATOR, GX_FONT_ID_NS_BOLD_40, GX_COLOR_ID_A_KRV_LIGHT_GREY);
// Head of the ten-key list, passed to TenKeyScreen_define as its child. It is the only widget on
// this screen without GX_STYLE_ENABLED. Rows 323..382 overlap the bottom key row (317..366) in
// rows 323..366. Columns 43..664 give a 622-pixel-wide text view.
const GX_STUDIO_WIDGET TenKeyScreen_AccessCodeMsg_define = tlqWidget<GX_MULTI_LINE_TEXT_VIEW>(
    "AccessCodeMsg", 0, GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT, {43, 323, 664, 382},
    &TenKeyScreen_Header_define, nullptr, offsetof(TENKEYSCREEN_CONTROL_BLOCK, TenKeyScreen_AccessCodeMsg),
    &TenKeyScreen_AccessCodeMsg_properties);

// Wallpaper for the ten-key screen, a pixelmap no other screen here uses.
const GX_WINDOW_PROPERTIES TenKeyScreen_properties = {GX_PIXELMAP_ID_S_BG_10KB};

// ----- KeyboardScreen -----

const GX_PROMPT_PROPERTIES KeyboardScreen_KeyboardTitleGXPrompt_properties =
    tlqTextProperties(GX_STRING_ID_T_ENTER_PARTID, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Tail of the keyboard list. Rows 50..84 leave a 15-row gap below the header, which ends at row
// 34.
const GX_STUDIO_WIDGET KeyboardScreen_KeyboardTitleGXPrompt_define = tlqWidget<GX_PROMPT>(
    "KeyboardTitleGXPrompt", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {0, 50, 799, 84}, nullptr, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_KeyboardTitleGXPrompt),
    &KeyboardScreen_KeyboardTitleGXPrompt_properties);

// U_CLR string in white at 30 points, the same font and colour as the letter keys.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_Sym_ClearInput_properties =
    tlqTextProperties(GX_STRING_ID_U_CLR, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Rectangle 725..794 by 92..138 sits right of the input box (9..708) and above the symbol row,
// which starts at 148.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_Sym_ClearInput_define =
    tlqWidget<GX_TEXT_BUTTON>("Keyboard_Sym_ClearInput", IDC_BTN_KEY_CLEAR_INPUT,
                              GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
                              {725, 92, 794, 138}, &KeyboardScreen_KeyboardTitleGXPrompt_define, nullptr,
                              offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_Sym_ClearInput),
                              &KeyboardScreen_Keyboard_Sym_ClearInput_properties);

// Symbol keys take their glyphs from string ids, in the letter keys' font and colour.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_Sym_UnderScore_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C_UNDERSCORE, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Symbol row, second slot. The row spans rows 148..191 (44 tall) with an 80-pixel pitch, so slot n
// starts at 5 + 80n: this one starts at 85.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_Sym_UnderScore_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "Keyboard_Sym_UnderScore_Btn", IDC_BTN_KEY_UNDERSCORE,
    GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER, {85, 148, 154, 191},
    &KeyboardScreen_Keyboard_Sym_ClearInput_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_Sym_UnderScore_Btn),
    &KeyboardScreen_Keyboard_Sym_UnderScore_Btn_properties);

// Hash glyph via GX_STRING_ID_C_HASH.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_Sym_HashTag_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C_HASH, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Third slot: 5 + 80*2 = 165.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_Sym_HashTag_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "Keyboard_Sym_HashTag_Btn", IDC_BTN_KEY_HASHTAG,
    GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER, {165, 148, 234, 191},
    &KeyboardScreen_Keyboard_Sym_UnderScore_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_Sym_HashTag_Btn),
    &KeyboardScreen_Keyboard_Sym_HashTag_Btn_properties);

// Hyphen glyph via GX_STRING_ID_C_HYPHEN.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_Sym_Dash_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C_HYPHEN, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Fourth slot, starting at 245.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_Sym_Dash_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "Keyboard_Sym_Dash_Btn", IDC_BTN_KEY_DASH, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {245, 148, 314, 191}, &KeyboardScreen_Keyboard_Sym_HashTag_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_Sym_Dash_Btn),
    &KeyboardScreen_Keyboard_Sym_Dash_Btn_properties);

// Percent glyph via GX_STRING_ID_C_PERCENT.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_Sym_Percent_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C_PERCENT, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Fifth slot, starting at 325.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_Sym_Percent_Btn_define =
    tlqWidget<GX_TEXT_BUTTON>("Keyboard_Sym_Percent_Btn", IDC_BTN_KEY_PERCENT,
                              GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
                              {325, 148, 394, 191}, &KeyboardScreen_Keyboard_Sym_Dash_Btn_define, nullptr,
                              offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_Sym_Percent_Btn),
                              &KeyboardScreen_Keyboard_Sym_Percent_Btn_properties);

// Caret string id paired with the widget id IDC_BTN_KEY_CARROT; the two names differ but belong to
// the same key.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_Sym_Carrot_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C_CARET, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Sixth slot, starting at 405.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_Sym_Carrot_Btn_define =
    tlqWidget<GX_TEXT_BUTTON>("Keyboard_Sym_Carrot_Btn", IDC_BTN_KEY_CARROT,
                              GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
                              {405, 148, 474, 191}, &KeyboardScreen_Keyboard_Sym_Percent_Btn_define, nullptr,
                              offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_Sym_Carrot_Btn),
                              &KeyboardScreen_Keyboard_Sym_Carrot_Btn_properties);

// Ampersand glyph via GX_STRING_ID_C_AMPERSAND.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_Sym_Ampersand_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C_AMPERSAND, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Seventh slot, starting at 485.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_Sym_Ampersand_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "Keyboard_Sym_Ampersand_Btn", IDC_BTN_KEY_AMPERSAND,
    GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER, {485, 148, 554, 191},
    &KeyboardScreen_Keyboard_Sym_Carrot_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_Sym_Ampersand_Btn),
    &KeyboardScreen_Keyboard_Sym_Ampersand_Btn_properties);

// Tilde glyph via GX_STRING_ID_C_TILDE.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_Sym_Tilde_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C_TILDE, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Eighth slot, starting at 565.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_Sym_Tilde_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "Keyboard_Sym_Tilde_Btn", IDC_BTN_KEY_TILDE,
    GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER, {565, 148, 634, 191},
    &KeyboardScreen_Keyboard_Sym_Ampersand_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_Sym_Tilde_Btn),
    &KeyboardScreen_Keyboard_Sym_Tilde_Btn_properties);

// Left-parenthesis glyph via GX_STRING_ID_C_PAREN_L.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_Sym_ParenthesisOpen_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C_PAREN_L, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Ninth slot, starting at 645.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_Sym_ParenthesisOpen_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "Keyboard_Sym_ParenthesisOpen_Btn", IDC_BTN_KEY_PARENTHESISOPEN,
    GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER, {645, 148, 714, 191},
    &KeyboardScreen_Keyboard_Sym_Tilde_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_Sym_ParenthesisOpen_Btn),
    &KeyboardScreen_Keyboard_Sym_ParenthesisOpen_Btn_properties);

// Right-parenthesis glyph via GX_STRING_ID_C_PAREN_R.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_Sym_ParenthesisClose_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C_PAREN_R, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Tenth and last slot: 5 + 80*9 = 725, ending at 794.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_Sym_ParenthesisClose_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "Keyboard_Sym_ParenthesisClose_Btn", IDC_BTN_KEY_PARENTHESISCLOSE,
    GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER, {725, 148, 794, 191},
    &KeyboardScreen_Keyboard_Sym_ParenthesisOpen_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_Sym_ParenthesisClose_Btn),
    &KeyboardScreen_Keyboard_Sym_ParenthesisClose_Btn_properties);

// Bang glyph via GX_STRING_ID_C_BANG.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_Sym_Bang_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C_BANG, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// First slot at x 5, yet defined after the other nine symbols. Sibling order and screen order
// differ here, so do not read layout from the chain.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_Sym_Bang_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "Keyboard_Sym_Bang_Btn", IDC_BTN_KEY_BANG, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {5, 148, 74, 191}, &KeyboardScreen_Keyboard_Sym_ParenthesisClose_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_Sym_Bang_Btn),
    &KeyboardScreen_Keyboard_Sym_Bang_Btn_properties);

// No pixelmaps in any state.
const GX_PIXELMAP_BUTTON_PROPERTIES KeyboardScreen_Keyboard_Backspace_Btn_properties = {0, 0, 0};
// Bottom control row 406..463, columns 603..674 (72 wide). The HALIGN_LEFT and VALIGN_CENTER flags
// place a pixelmap inside the rectangle and have effect only once a pixelmap id is present.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_Backspace_Btn_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "Keyboard_Backspace_Btn", IDC_BTN_KEY_BACKSPACE,
    GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_HALIGN_LEFT | GX_STYLE_VALIGN_CENTER,
    {603, 406, 674, 463}, &KeyboardScreen_Keyboard_Sym_Bang_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_Backspace_Btn),
    &KeyboardScreen_Keyboard_Backspace_Btn_properties);

// Empty pixelmap set, like Backspace.
const GX_PIXELMAP_BUTTON_PROPERTIES KeyboardScreen_Keyboard_Right_Btn_properties = {0, 0, 0};
// Columns 521..594 (74 wide), between the space bar (ending at 515) and Backspace (starting at
// 603).
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_Right_Btn_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "Keyboard_Right_Btn", IDC_BTN_KEY_RIGHT,
    GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_HALIGN_LEFT | GX_STYLE_VALIGN_CENTER,
    {521, 406, 594, 463}, &KeyboardScreen_Keyboard_Backspace_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_Right_Btn),
    &KeyboardScreen_Keyboard_Right_Btn_properties);

// Empty pixelmap set.
const GX_PIXELMAP_BUTTON_PROPERTIES KeyboardScreen_Keyboard_Left_Btn_properties = {0, 0, 0};
// Columns 203..276 (74 wide), just left of the space bar at 283.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_Left_Btn_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "Keyboard_Left_Btn", IDC_BTN_KEY_LEFT,
    GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_HALIGN_LEFT | GX_STYLE_VALIGN_CENTER,
    {203, 406, 276, 463}, &KeyboardScreen_Keyboard_Right_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_Left_Btn),
    &KeyboardScreen_Keyboard_Left_Btn_properties);

// Empty pixelmap set.
const GX_PIXELMAP_BUTTON_PROPERTIES KeyboardScreen_Keyboard_Shift_Btn_properties = {0, 0, 0};
// Columns 124..195 (72 wide), the leftmost key of the bottom control row.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_Shift_Btn_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "Keyboard_Shift_Btn", IDC_BTN_KEY_SHIFT,
    GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_HALIGN_LEFT | GX_STYLE_VALIGN_CENTER,
    {124, 406, 195, 463}, &KeyboardScreen_Keyboard_Left_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_Shift_Btn),
    &KeyboardScreen_Keyboard_Shift_Btn_properties);

// String id 0 in a 24-point light grey font, unlike the 30-point white letter keys.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_Space_Btn_properties =
    tlqTextProperties(0, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_LIGHT_GREY);
// Widest key on the screen: 283..515 is 233 pixels, filling the gap between Left (ending at 276)
// and Right (starting at 521).
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_Space_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "Keyboard_Space_Btn", IDC_BTN_KEY_SPACE, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {283, 406, 515, 463}, &KeyboardScreen_Keyboard_Shift_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_Space_Btn),
    &KeyboardScreen_Keyboard_Space_Btn_properties);

// Letter glyph via GX_STRING_ID_C__M.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_M_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C__M, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Bottom letter row (353..396), columns 604..673. This row's widths vary from 70 to 73 pixels
// instead of a fixed pitch.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_M_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "Keyboard_M_Btn", IDC_BTN_KEY_M, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {604, 353, 673, 396}, &KeyboardScreen_Keyboard_Space_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_M_Btn),
    &KeyboardScreen_Keyboard_M_Btn_properties);

// Letter glyph via GX_STRING_ID_C__N.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_N_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C__N, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Columns 524..593, 70 wide.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_N_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "Keyboard_N_Btn", IDC_BTN_KEY_N, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {524, 353, 593, 396}, &KeyboardScreen_Keyboard_M_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_N_Btn),
    &KeyboardScreen_Keyboard_N_Btn_properties);

// Letter glyph via GX_STRING_ID_C__B.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_B_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C__B, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Columns 443..514, 72 wide.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_B_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "Keyboard_B_Btn", IDC_BTN_KEY_B, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {443, 353, 514, 396}, &KeyboardScreen_Keyboard_N_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_B_Btn),
    &KeyboardScreen_Keyboard_B_Btn_properties);

// Letter glyph via GX_STRING_ID_C__V.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_V_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C__V, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Columns 363..435, 73 wide.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_V_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "Keyboard_V_Btn", IDC_BTN_KEY_V, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {363, 353, 435, 396}, &KeyboardScreen_Keyboard_B_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_V_Btn),
    &KeyboardScreen_Keyboard_V_Btn_properties);

// Letter glyph via GX_STRING_ID_C__C.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_C_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C__C, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Columns 282..354, 73 wide.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_C_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "Keyboard_C_Btn", IDC_BTN_KEY_C, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {282, 353, 354, 396}, &KeyboardScreen_Keyboard_V_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_C_Btn),
    &KeyboardScreen_Keyboard_C_Btn_properties);

// Letter glyph via GX_STRING_ID_C__X.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_X_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C__X, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Columns 203..274, 72 wide.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_X_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "Keyboard_X_Btn", IDC_BTN_KEY_X, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {203, 353, 274, 396}, &KeyboardScreen_Keyboard_C_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_X_Btn),
    &KeyboardScreen_Keyboard_X_Btn_properties);

// Letter glyph via GX_STRING_ID_C__Z.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_Z_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C__Z, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Start of the bottom letter row at 125, 120 pixels right of the digit row's 1 key at 5.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_Z_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "Keyboard_Z_Btn", IDC_BTN_KEY_Z, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {125, 353, 194, 396}, &KeyboardScreen_Keyboard_X_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_Z_Btn),
    &KeyboardScreen_Keyboard_Z_Btn_properties);

// Letter glyph via GX_STRING_ID_C__L.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_L_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C__L, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Home row (302..345) runs on the 80-pixel pitch offset by 40: A at 45 through L at 45 + 80*8 =
// 685.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_L_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "Keyboard_L_Btn", IDC_BTN_KEY_L, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {685, 302, 754, 345}, &KeyboardScreen_Keyboard_Z_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_L_Btn),
    &KeyboardScreen_Keyboard_L_Btn_properties);

// Letter glyph via GX_STRING_ID_C__K.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_K_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C__K, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Home row, column 605.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_K_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "Keyboard_K_Btn", IDC_BTN_KEY_K, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {605, 302, 674, 345}, &KeyboardScreen_Keyboard_L_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_K_Btn),
    &KeyboardScreen_Keyboard_K_Btn_properties);

// Letter glyph via GX_STRING_ID_C__J.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_J_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C__J, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Home row, column 525.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_J_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "Keyboard_J_Btn", IDC_BTN_KEY_J, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {525, 302, 594, 345}, &KeyboardScreen_Keyboard_K_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_J_Btn),
    &KeyboardScreen_Keyboard_J_Btn_properties);

// Letter glyph via GX_STRING_ID_C__H.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_H_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C__H, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Home row, column 445.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_H_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "Keyboard_H_Btn", IDC_BTN_KEY_H, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {445, 302, 514, 345}, &KeyboardScreen_Keyboard_J_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_H_Btn),
    &KeyboardScreen_Keyboard_H_Btn_properties);

// Letter glyph via GX_STRING_ID_C__G.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_G_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C__G, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Home row, column 365.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_G_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "Keyboard_G_Btn", IDC_BTN_KEY_G, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {365, 302, 434, 345}, &KeyboardScreen_Keyboard_H_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_G_Btn),
    &KeyboardScreen_Keyboard_G_Btn_properties);

// Letter glyph via GX_STRING_ID_C__F.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_F_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C__F, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Home row, column 285.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_F_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "Keyboard_F_Btn", IDC_BTN_KEY_F, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {285, 302, 354, 345}, &KeyboardScreen_Keyboard_G_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_F_Btn),
    &KeyboardScreen_Keyboard_F_Btn_properties);

// Letter glyph via GX_STRING_ID_C__D.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_D_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C__D, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Home row, column 205.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_D_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "Keyboard_D_Btn", IDC_BTN_KEY_D, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {205, 302, 274, 345}, &KeyboardScreen_Keyboard_F_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_D_Btn),
    &KeyboardScreen_Keyboard_D_Btn_properties);

// Letter glyph via GX_STRING_ID_C__S.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_S_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C__S, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Home row, column 125.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_S_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "Keyboard_S_Btn", IDC_BTN_KEY_S, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {125, 302, 194, 345}, &KeyboardScreen_Keyboard_D_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_S_Btn),
    &KeyboardScreen_Keyboard_S_Btn_properties);

// Letter glyph via GX_STRING_ID_C__A.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_A_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C__A, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Home row's first key, 45..114, half a pitch right of Q.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_A_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "Keyboard_A_Btn", IDC_BTN_KEY_A, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {45, 302, 114, 345}, &KeyboardScreen_Keyboard_S_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_A_Btn),
    &KeyboardScreen_Keyboard_A_Btn_properties);

// Letter glyph via GX_STRING_ID_C__P.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_P_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C__P, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Top letter row (251..294), last slot 725 on the same 80-pixel pitch as the symbol and digit
// rows.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_P_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "Keyboard_P_Btn", IDC_BTN_KEY_P, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {725, 251, 794, 294}, &KeyboardScreen_Keyboard_A_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_P_Btn),
    &KeyboardScreen_Keyboard_P_Btn_properties);

// Letter glyph via GX_STRING_ID_C__O.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_O_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C__O, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Top letter row, slot at 645.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_O_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "Keyboard_O_Btn", IDC_BTN_KEY_O, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {645, 251, 714, 294}, &KeyboardScreen_Keyboard_P_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_O_Btn),
    &KeyboardScreen_Keyboard_O_Btn_properties);

// Letter glyph via GX_STRING_ID_C__I.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_I_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C__I, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Top letter row, slot at 565.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_I_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "Keyboard_I_Btn", IDC_BTN_KEY_I, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {565, 251, 634, 294}, &KeyboardScreen_Keyboard_O_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_I_Btn),
    &KeyboardScreen_Keyboard_I_Btn_properties);

// Letter glyph via GX_STRING_ID_C__U.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_U_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C__U, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Top letter row, slot at 485.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_U_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "Keyboard_U_Btn", IDC_BTN_KEY_U, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {485, 251, 554, 294}, &KeyboardScreen_Keyboard_I_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_U_Btn),
    &KeyboardScreen_Keyboard_U_Btn_properties);

// Letter glyph via GX_STRING_ID_C__Y.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_Y_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C__Y, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Top letter row, slot at 405.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_Y_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "Keyboard_Y_Btn", IDC_BTN_KEY_Y, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {405, 251, 474, 294}, &KeyboardScreen_Keyboard_U_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_Y_Btn),
    &KeyboardScreen_Keyboard_Y_Btn_properties);

// Letter glyph via GX_STRING_ID_C__T.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_T_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C__T, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Top letter row, slot at 325.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_T_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "Keyboard_T_Btn", IDC_BTN_KEY_T, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {325, 251, 394, 294}, &KeyboardScreen_Keyboard_Y_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_T_Btn),
    &KeyboardScreen_Keyboard_T_Btn_properties);

// Letter glyph via GX_STRING_ID_C__R.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_R_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C__R, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Top letter row, slot at 245.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_R_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "Keyboard_R_Btn", IDC_BTN_KEY_R, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {245, 251, 314, 294}, &KeyboardScreen_Keyboard_T_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_R_Btn),
    &KeyboardScreen_Keyboard_R_Btn_properties);

// Letter glyph via GX_STRING_ID_C__E.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_E_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C__E, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Top letter row, slot at 165.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_E_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "Keyboard_E_Btn", IDC_BTN_KEY_E, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {165, 251, 234, 294}, &KeyboardScreen_Keyboard_R_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_E_Btn),
    &KeyboardScreen_Keyboard_E_Btn_properties);

// Letter glyph via GX_STRING_ID_C__W.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_W_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C__W, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Top letter row, slot at 85. The chain continues to the digit row rather than to Q.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_W_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "Keyboard_W_Btn", IDC_BTN_KEY_W, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {85, 251, 154, 294}, &KeyboardScreen_Keyboard_E_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_W_Btn),
    &KeyboardScreen_Keyboard_W_Btn_properties);

// Digit glyph via GX_STRING_ID_C__0.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_0_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C__0, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Digit row (200..243), last slot 725. The digits run 1 to 0 left to right, so 0 sits at the far
// right.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_0_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "Keyboard_0_Btn", IDC_BTN_KEY_0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {725, 200, 794, 243}, &KeyboardScreen_Keyboard_W_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_0_Btn),
    &KeyboardScreen_Keyboard_0_Btn_properties);

// Digit glyph via GX_STRING_ID_C__9.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_9_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C__9, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Digit row, slot at 645.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_9_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "Keyboard_9_Btn", IDC_BTN_KEY_9, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {645, 200, 714, 243}, &KeyboardScreen_Keyboard_0_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_9_Btn),
    &KeyboardScreen_Keyboard_9_Btn_properties);

// Digit glyph via GX_STRING_ID_C__8.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_8_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C__8, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Digit row, slot at 565.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_8_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "Keyboard_8_Btn", IDC_BTN_KEY_8, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {565, 200, 634, 243}, &KeyboardScreen_Keyboard_9_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_8_Btn),
    &KeyboardScreen_Keyboard_8_Btn_properties);

// Digit glyph via GX_STRING_ID_C__7.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_7_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C__7, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Digit row, slot at 485.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_7_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "Keyboard_7_Btn", IDC_BTN_KEY_7, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {485, 200, 554, 243}, &KeyboardScreen_Keyboard_8_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_7_Btn),
    &KeyboardScreen_Keyboard_7_Btn_properties);

// Digit glyph via GX_STRING_ID_C__6.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_6_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C__6, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Digit row, slot at 405.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_6_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "Keyboard_6_Btn", IDC_BTN_KEY_6, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {405, 200, 474, 243}, &KeyboardScreen_Keyboard_7_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_6_Btn),
    &KeyboardScreen_Keyboard_6_Btn_properties);

// Digit glyph via GX_STRING_ID_C__5.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_5_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C__5, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Digit row, slot at 325.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_5_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "Keyboard_5_Btn", IDC_BTN_KEY_5, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {325, 200, 394, 243}, &KeyboardScreen_Keyboard_6_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_5_Btn),
    &KeyboardScreen_Keyboard_5_Btn_properties);

// Digit glyph via GX_STRING_ID_C__4.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_4_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C__4, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Digit row, slot at 245.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_4_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "Keyboard_4_Btn", IDC_BTN_KEY_4, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {245, 200, 314, 243}, &KeyboardScreen_Keyboard_5_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_4_Btn),
    &KeyboardScreen_Keyboard_4_Btn_properties);

// Digit glyph via GX_STRING_ID_C__3.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_3_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C__3, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Digit row, slot at 165.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_3_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "Keyboard_3_Btn", IDC_BTN_KEY_3, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {165, 200, 234, 243}, &KeyboardScreen_Keyboard_4_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_3_Btn),
    &KeyboardScreen_Keyboard_3_Btn_properties);

// Digit glyph via GX_STRING_ID_C__2.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_2_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C__2, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Digit row, slot at 85.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_2_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "Keyboard_2_Btn", IDC_BTN_KEY_2, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {85, 200, 154, 243}, &KeyboardScreen_Keyboard_3_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_2_Btn),
    &KeyboardScreen_Keyboard_2_Btn_properties);

// Digit glyph via GX_STRING_ID_C__1.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_1_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C__1, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Digit row's first slot at 5, ending at 74.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_1_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "Keyboard_1_Btn", IDC_BTN_KEY_1, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {5, 200, 74, 243}, &KeyboardScreen_Keyboard_2_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_1_Btn),
    &KeyboardScreen_Keyboard_1_Btn_properties);

// String id 0 with the 30-point white pair of KeyboardTitleGXPrompt, so this copy starts with no
// text.
const GX_PROMPT_PROPERTIES KeyboardScreen_KeyboardTitlePrompt_properties =
    tlqTextProperties(0, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Same 0..799 by 50..84 rectangle as KeyboardTitleGXPrompt.
const GX_STUDIO_WIDGET KeyboardScreen_KeyboardTitlePrompt_define = tlqWidget<GX_PROMPT>(
    "KeyboardTitlePrompt", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {0, 50, 799, 84}, &KeyboardScreen_Keyboard_1_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_KeyboardTitlePrompt),
    &KeyboardScreen_KeyboardTitlePrompt_properties);

// As on the ten-key screen, the size comes from sizeof on an array declared in the included
// header. The limit stays correct only while KeyboardScreen_KeyboardInputBox_buffer remains an
// array.
const GX_SINGLE_LINE_TEXT_INPUT_PROPERTIES KeyboardScreen_KeyboardInputBox_properties =
    tlqTextInputProperties(0, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE,
                           KeyboardScreen_KeyboardInputBox_buffer,
                           sizeof(KeyboardScreen_KeyboardInputBox_buffer));
// Rectangle 9..708 by 95..135 is 700 by 41 pixels. Text is right-aligned, so the newest characters
// stay at the right edge next to the clear key.
const GX_STUDIO_WIDGET KeyboardScreen_KeyboardInputBox_define = tlqWidget<GX_SINGLE_LINE_TEXT_INPUT>(
    "KeyboardInputBox", IDC_KEYBOARD_INPUT_BOX, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT,
    {9, 95, 708, 135}, &KeyboardScreen_KeyboardTitlePrompt_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_KeyboardInputBox),
    &KeyboardScreen_KeyboardInputBox_properties);

// Letter glyph via GX_STRING_ID_C__Q.
const GX_TEXT_BUTTON_PROPERTIES KeyboardScreen_Keyboard_Q_Btn_properties =
    tlqTextProperties(GX_STRING_ID_C__Q, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Top letter row's first slot at 5, defined after the input box and so far from the rest of its
// row in the chain.
const GX_STUDIO_WIDGET KeyboardScreen_Keyboard_Q_Btn_define = tlqWidget<GX_TEXT_BUTTON>(
    "Keyboard_Q_Btn", IDC_BTN_KEY_Q, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {5, 251, 74, 294}, &KeyboardScreen_KeyboardInputBox_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Keyboard_Q_Btn),
    &KeyboardScreen_Keyboard_Q_Btn_properties);

// Cancel pixelmap in fifth position with no text, the same pattern as the ten-key cancel button.
const GX_PIXELMAP_PROMPT_PROPERTIES KeyboardScreen_TaskBtn0_properties = tlqPixelmapPromptProperties(
    0, GX_FONT_ID_PROMPT, GX_COLOR_ID_TEXT, 0, GX_PIXELMAP_ID_T_BT_CANCEL, 0, 0, 0, 0);
// The only task button in this file with GX_STYLE_BORDER_THIN; every other TaskBtn0 and TaskBtn9
// omits it.
const GX_STUDIO_WIDGET KeyboardScreen_TaskBtn0_define = tlqWidget<GX_PIXELMAP_PROMPT>(
    "TaskBtn0", IDC_KBS_TASK_BTN_0,
    GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER | GX_STYLE_BORDER_THIN, {5, 405, 74, 474},
    &KeyboardScreen_Keyboard_Q_Btn_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_TaskBtn0), &KeyboardScreen_TaskBtn0_properties);

// Unlike the other pixelmap-prompt task buttons, which pass the image only in fifth position, this
// one passes the arrow in the fourth, fifth and sixth positions.
const GX_PIXELMAP_PROMPT_PROPERTIES KeyboardScreen_TaskBtn9_properties =
    tlqPixelmapPromptProperties(0, GX_FONT_ID_PROMPT, GX_COLOR_ID_TEXT, GX_PIXELMAP_ID_T_BT_ARRFWD,
                                GX_PIXELMAP_ID_T_BT_ARRFWD, GX_PIXELMAP_ID_T_BT_ARRFWD, 0, 0, 0);
// The corner slot 725..794 by 405..474 is clear of the bottom control row, which ends at column
// 674.
const GX_STUDIO_WIDGET KeyboardScreen_TaskBtn9_define = tlqWidget<GX_PIXELMAP_PROMPT>(
    "TaskBtn9", IDC_KBS_TASK_BTN_9, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {725, 405, 794, 474}, &KeyboardScreen_TaskBtn0_define, nullptr,
    offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_TaskBtn9), &KeyboardScreen_TaskBtn9_properties);

// Head of the keyboard list, passed to KeyboardScreen_define as its child.
const GX_STUDIO_WIDGET KeyboardScreen_Header_define = tlqWidget<TlqTemplateOf<TPLHD_CONTROL_BLOCK>>(
    "Header", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {0, 0, 799, 34}, &KeyboardScreen_TaskBtn9_define,
    nullptr, offsetof(KEYBOARDSCREEN_CONTROL_BLOCK, KeyboardScreen_Header), &tplHd_template_properties);

// Keyboard wallpaper, used only by this screen.
const GX_WINDOW_PROPERTIES KeyboardScreen_properties = {GX_PIXELMAP_ID_S_BG_KB};

// ----- DateTimePickerScreen -----

const GX_PROMPT_PROPERTIES DateTimePickerScreen_TimePickerTitleGXPrompt_properties =
    tlqTextProperties(GX_STRING_ID_T_SETDATE_TIME, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Tail of the picker list. Columns -2..797 still make 800 pixels, shifted two to the left of the
// screen edge.
const GX_STUDIO_WIDGET DateTimePickerScreen_TimePickerTitleGXPrompt_define = tlqWidget<GX_PROMPT>(
    "TimePickerTitleGXPrompt", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {-2, 50, 797, 84}, nullptr, nullptr,
    offsetof(DATETIMEPICKERSCREEN_CONTROL_BLOCK, DateTimePickerScreen_TimePickerTitleGXPrompt),
    &DateTimePickerScreen_TimePickerTitleGXPrompt_properties);

// Checkmark pixelmap here, where the other screens' TaskBtn9 uses the forward arrow.
const GX_PIXELMAP_PROMPT_PROPERTIES DateTimePickerScreen_TaskBtn9_properties = tlqPixelmapPromptProperties(
    0, GX_FONT_ID_PROMPT, GX_COLOR_ID_TEXT, 0, GX_PIXELMAP_ID_T_BT_CHECKMARK, 0, 0, 0, 0);
// Bottom-right corner slot, id IDC_DTPS_TASK_BTN_9.
const GX_STUDIO_WIDGET DateTimePickerScreen_TaskBtn9_define = tlqWidget<GX_PIXELMAP_PROMPT>(
    "TaskBtn9", IDC_DTPS_TASK_BTN_9, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {725, 405, 794, 474}, &DateTimePickerScreen_TimePickerTitleGXPrompt_define, nullptr,
    offsetof(DATETIMEPICKERSCREEN_CONTROL_BLOCK, DateTimePickerScreen_TaskBtn9),
    &DateTimePickerScreen_TaskBtn9_properties);

// This second title copy carries the real title string, where the ten-key and keyboard screens
// leave theirs at string id 0.
const GX_PROMPT_PROPERTIES DateTimePickerScreen_TimePickerTitlePrompt_properties =
    tlqTextProperties(GX_STRING_ID_T_SETDATE_TIME, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Same -2..797 by 50..84 rectangle as TimePickerTitleGXPrompt.
const GX_STUDIO_WIDGET DateTimePickerScreen_TimePickerTitlePrompt_define = tlqWidget<GX_PROMPT>(
    "TimePickerTitlePrompt", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {-2, 50, 797, 84}, &DateTimePickerScreen_TaskBtn9_define, nullptr,
    offsetof(DATETIMEPICKERSCREEN_CONTROL_BLOCK, DateTimePickerScreen_TimePickerTitlePrompt),
    &DateTimePickerScreen_TimePickerTitlePrompt_properties);

// Black 24-point column heading, built as multi-line text button properties.
const GX_ML_TEXT_BUTTON_PROPERTIES DateTimePickerScreen_TitleMinutePrompt_properties =
    tlqTextProperties(GX_STRING_ID_T_MINUTE, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_BLACK);
// Without GX_STYLE_ENABLED these headings act as labels. Each column is 140 wide; they start at
// 21, 173, 325, 486 and 638, a 152-pixel step except the 161-pixel step from year to hour.
const GX_STUDIO_WIDGET DateTimePickerScreen_TitleMinutePrompt_define = tlqWidget<GX_MULTI_LINE_TEXT_BUTTON>(
    "TitleMinutePrompt", 0, GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER, {638, 110, 777, 179},
    &DateTimePickerScreen_TimePickerTitlePrompt_define, nullptr,
    offsetof(DATETIMEPICKERSCREEN_CONTROL_BLOCK, DateTimePickerScreen_TitleMinutePrompt),
    &DateTimePickerScreen_TitleMinutePrompt_properties);

// Heading text from GX_STRING_ID_T_HOUR.
const GX_ML_TEXT_BUTTON_PROPERTIES DateTimePickerScreen_TitleHourPrompt_properties =
    tlqTextProperties(GX_STRING_ID_T_HOUR, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_BLACK);
// Hour column 486..625. Its gap to the year column ends nine pixels later than the regular step
// would place it.
const GX_STUDIO_WIDGET DateTimePickerScreen_TitleHourPrompt_define = tlqWidget<GX_MULTI_LINE_TEXT_BUTTON>(
    "TitleHourPrompt", 0, GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER, {486, 110, 625, 179},
    &DateTimePickerScreen_TitleMinutePrompt_define, nullptr,
    offsetof(DATETIMEPICKERSCREEN_CONTROL_BLOCK, DateTimePickerScreen_TitleHourPrompt),
    &DateTimePickerScreen_TitleHourPrompt_properties);

// Heading text from GX_STRING_ID_T_YEAR.
const GX_ML_TEXT_BUTTON_PROPERTIES DateTimePickerScreen_TitleYearPrompt_properties =
    tlqTextProperties(GX_STRING_ID_T_YEAR, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_BLACK);
// Year column 325..464.
const GX_STUDIO_WIDGET DateTimePickerScreen_TitleYearPrompt_define = tlqWidget<GX_MULTI_LINE_TEXT_BUTTON>(
    "TitleYearPrompt", 0, GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER, {325, 110, 464, 179},
    &DateTimePickerScreen_TitleHourPrompt_define, nullptr,
    offsetof(DATETIMEPICKERSCREEN_CONTROL_BLOCK, DateTimePickerScreen_TitleYearPrompt),
    &DateTimePickerScreen_TitleYearPrompt_properties);

// Heading text from GX_STRING_ID_T_DAY.
const GX_ML_TEXT_BUTTON_PROPERTIES DateTimePickerScreen_TitleDayPrompt_properties =
    tlqTextProperties(GX_STRING_ID_T_DAY, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_BLACK);
// Day column 173..312. The heading chain runs minute, hour, year, day, month, the exact reverse of
// the left-to-right screen order.
const GX_STUDIO_WIDGET DateTimePickerScreen_TitleDayPrompt_define = tlqWidget<GX_MULTI_LINE_TEXT_BUTTON>(
    "TitleDayPrompt", 0, GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER, {173, 110, 312, 179},
    &DateTimePickerScreen_TitleYearPrompt_define, nullptr,
    offsetof(DATETIMEPICKERSCREEN_CONTROL_BLOCK, DateTimePickerScreen_TitleDayPrompt),
    &DateTimePickerScreen_TitleDayPrompt_properties);

// Heading text from GX_STRING_ID_T_MONTH.
const GX_ML_TEXT_BUTTON_PROPERTIES DateTimePickerScreen_TitleMonthPrompt_properties =
    tlqTextProperties(GX_STRING_ID_T_MONTH, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_BLACK);
// Month column 21..160, the leftmost heading.
const GX_STUDIO_WIDGET DateTimePickerScreen_TitleMonthPrompt_define = tlqWidget<GX_MULTI_LINE_TEXT_BUTTON>(
    "TitleMonthPrompt", 0, GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER, {21, 110, 160, 179},
    &DateTimePickerScreen_TitleDayPrompt_define, nullptr,
    offsetof(DATETIMEPICKERSCREEN_CONTROL_BLOCK, DateTimePickerScreen_TitleMonthPrompt),
    &DateTimePickerScreen_TitleMonthPrompt_properties);

// String id 0 with the large NS_REG_120 font. All ten step buttons share this font and colour and
// start with no text.
const GX_TEXT_BUTTON_PROPERTIES DateTimePickerScreen_SetMinuteMinusBtn_properties =
    tlqTextProperties(0, GX_FONT_ID_NS_REG_120, GX_COLOR_ID_A_KRV_BLACK);
// Left half of the minute column: 638..707 by 250..319 is 70 by 70. Its plus partner starts at
// 710, leaving a two-pixel gap in columns 708 and 709.
const GX_STUDIO_WIDGET DateTimePickerScreen_SetMinuteMinusBtn_define = tlqWidget<GX_TEXT_BUTTON>(
    "SetMinuteMinusBtn", IDC_BTN_SET_MINUTE_MINUS,
    GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER | GX_STYLE_BUTTON_REPEAT,
    {638, 250, 707, 319}, &DateTimePickerScreen_TitleMonthPrompt_define, nullptr,
    offsetof(DATETIMEPICKERSCREEN_CONTROL_BLOCK, DateTimePickerScreen_SetMinuteMinusBtn),
    &DateTimePickerScreen_SetMinuteMinusBtn_properties);

// Same empty-text, NS_REG_120 black properties as the other step buttons.
const GX_TEXT_BUTTON_PROPERTIES DateTimePickerScreen_SetHourMinusBtn_properties =
    tlqTextProperties(0, GX_FONT_ID_NS_REG_120, GX_COLOR_ID_A_KRV_BLACK);
// Hour column pair: minus 486..555, plus 558..627.
const GX_STUDIO_WIDGET DateTimePickerScreen_SetHourMinusBtn_define = tlqWidget<GX_TEXT_BUTTON>(
    "SetHourMinusBtn", IDC_BTN_SET_HOUR_MINUS,
    GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER | GX_STYLE_BUTTON_REPEAT,
    {486, 250, 555, 319}, &DateTimePickerScreen_SetMinuteMinusBtn_define, nullptr,
    offsetof(DATETIMEPICKERSCREEN_CONTROL_BLOCK, DateTimePickerScreen_SetHourMinusBtn),
    &DateTimePickerScreen_SetHourMinusBtn_properties);

// Same properties as the other step buttons.
const GX_TEXT_BUTTON_PROPERTIES DateTimePickerScreen_SetYearMinusBtn_properties =
    tlqTextProperties(0, GX_FONT_ID_NS_REG_120, GX_COLOR_ID_A_KRV_BLACK);
// Starts at 324, one column left of the year heading's 325.
const GX_STUDIO_WIDGET DateTimePickerScreen_SetYearMinusBtn_define = tlqWidget<GX_TEXT_BUTTON>(
    "SetYearMinusBtn", IDC_BTN_SET_YEAR_MINUS,
    GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER | GX_STYLE_BUTTON_REPEAT,
    {324, 250, 393, 319}, &DateTimePickerScreen_SetHourMinusBtn_define, nullptr,
    offsetof(DATETIMEPICKERSCREEN_CONTROL_BLOCK, DateTimePickerScreen_SetYearMinusBtn),
    &DateTimePickerScreen_SetYearMinusBtn_properties);

// Same properties as the other step buttons.
const GX_TEXT_BUTTON_PROPERTIES DateTimePickerScreen_SetDayMinusBtn_properties =
    tlqTextProperties(0, GX_FONT_ID_NS_REG_120, GX_COLOR_ID_A_KRV_BLACK);
// Starts at 172, one column left of the day heading's 173.
const GX_STUDIO_WIDGET DateTimePickerScreen_SetDayMinusBtn_define = tlqWidget<GX_TEXT_BUTTON>(
    "SetDayMinusBtn", IDC_BTN_SET_DAY_MINUS,
    GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER | GX_STYLE_BUTTON_REPEAT,
    {172, 250, 241, 319}, &DateTimePickerScreen_SetYearMinusBtn_define, nullptr,
    offsetof(DATETIMEPICKERSCREEN_CONTROL_BLOCK, DateTimePickerScreen_SetDayMinusBtn),
    &DateTimePickerScreen_SetDayMinusBtn_properties);

// Same properties as the other step buttons.
const GX_TEXT_BUTTON_PROPERTIES DateTimePickerScreen_SetMonthMinusBtn_properties =
    tlqTextProperties(0, GX_FONT_ID_NS_REG_120, GX_COLOR_ID_A_KRV_BLACK);
// Starts at 20, one column left of the month heading's 21.
const GX_STUDIO_WIDGET DateTimePickerScreen_SetMonthMinusBtn_define = tlqWidget<GX_TEXT_BUTTON>(
    "SetMonthMinusBtn", IDC_BTN_SET_MONTH_MINUS,
    GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER | GX_STYLE_BUTTON_REPEAT,
    {20, 250, 89, 319}, &DateTimePickerScreen_SetDayMinusBtn_define, nullptr,
    offsetof(DATETIMEPICKERSCREEN_CONTROL_BLOCK, DateTimePickerScreen_SetMonthMinusBtn),
    &DateTimePickerScreen_SetMonthMinusBtn_properties);

// Same properties as the other step buttons.
const GX_TEXT_BUTTON_PROPERTIES DateTimePickerScreen_SetMinutePlusBtn_properties =
    tlqTextProperties(0, GX_FONT_ID_NS_REG_120, GX_COLOR_ID_A_KRV_BLACK);
// Columns 710..779 run two pixels past the minute heading's right edge of 777.
const GX_STUDIO_WIDGET DateTimePickerScreen_SetMinutePlusBtn_define = tlqWidget<GX_TEXT_BUTTON>(
    "SetMinutePlusBtn", IDC_BTN_SET_MINUTE_PLUS,
    GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER | GX_STYLE_BUTTON_REPEAT,
    {710, 250, 779, 319}, &DateTimePickerScreen_SetMonthMinusBtn_define, nullptr,
    offsetof(DATETIMEPICKERSCREEN_CONTROL_BLOCK, DateTimePickerScreen_SetMinutePlusBtn),
    &DateTimePickerScreen_SetMinutePlusBtn_properties);

// Same properties as the other step buttons.
const GX_TEXT_BUTTON_PROPERTIES DateTimePickerScreen_SetHourPlusBtn_properties =
    tlqTextProperties(0, GX_FONT_ID_NS_REG_120, GX_COLOR_ID_A_KRV_BLACK);
// Columns 558..627 run two pixels past the hour heading's 625.
const GX_STUDIO_WIDGET DateTimePickerScreen_SetHourPlusBtn_define = tlqWidget<GX_TEXT_BUTTON>(
    "SetHourPlusBtn", IDC_BTN_SET_HOUR_PLUS,
    GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER | GX_STYLE_BUTTON_REPEAT,
    {558, 250, 627, 319}, &DateTimePickerScreen_SetMinutePlusBtn_define, nullptr,
    offsetof(DATETIMEPICKERSCREEN_CONTROL_BLOCK, DateTimePickerScreen_SetHourPlusBtn),
    &DateTimePickerScreen_SetHourPlusBtn_properties);

// Same properties as the other step buttons.
const GX_TEXT_BUTTON_PROPERTIES DateTimePickerScreen_SetYearPlusBtn_properties =
    tlqTextProperties(0, GX_FONT_ID_NS_REG_120, GX_COLOR_ID_A_KRV_BLACK);
// Columns 396..465 run one pixel past the year heading's 464.
const GX_STUDIO_WIDGET DateTimePickerScreen_SetYearPlusBtn_define = tlqWidget<GX_TEXT_BUTTON>(
    "SetYearPlusBtn", IDC_BTN_SET_YEAR_PLUS,
    GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER | GX_STYLE_BUTTON_REPEAT,
    {396, 250, 465, 319}, &DateTimePickerScreen_SetHourPlusBtn_define, nullptr,
    offsetof(DATETIMEPICKERSCREEN_CONTROL_BLOCK, DateTimePickerScreen_SetYearPlusBtn),
    &DateTimePickerScreen_SetYearPlusBtn_properties);

// Same properties as the other step buttons.
const GX_TEXT_BUTTON_PROPERTIES DateTimePickerScreen_SetDayPlusBtn_properties =
    tlqTextProperties(0, GX_FONT_ID_NS_REG_120, GX_COLOR_ID_A_KRV_BLACK);
// Columns 244..313 run one pixel past the day heading's 312.
const GX_STUDIO_WIDGET DateTimePickerScreen_SetDayPlusBtn_define = tlqWidget<GX_TEXT_BUTTON>(
    "SetDayPlusBtn", IDC_BTN_SET_DAY_PLUS,
    GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER | GX_STYLE_BUTTON_REPEAT,
    {244, 250, 313, 319}, &DateTimePickerScreen_SetYearPlusBtn_define, nullptr,
    offsetof(DATETIMEPICKERSCREEN_CONTROL_BLOCK, DateTimePickerScreen_SetDayPlusBtn),
    &DateTimePickerScreen_SetDayPlusBtn_properties);

// Same properties as the other step buttons.
const GX_TEXT_BUTTON_PROPERTIES DateTimePickerScreen_SetMonthPlusBtn_properties =
    tlqTextProperties(0, GX_FONT_ID_NS_REG_120, GX_COLOR_ID_A_KRV_BLACK);
// Columns 92..161 run one pixel past the month heading's 160.
const GX_STUDIO_WIDGET DateTimePickerScreen_SetMonthPlusBtn_define = tlqWidget<GX_TEXT_BUTTON>(
    "SetMonthPlusBtn", IDC_BTN_SET_MONTH_PLUS,
    GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER | GX_STYLE_BUTTON_REPEAT,
    {92, 250, 161, 319}, &DateTimePickerScreen_SetDayPlusBtn_define, nullptr,
    offsetof(DATETIMEPICKERSCREEN_CONTROL_BLOCK, DateTimePickerScreen_SetMonthPlusBtn),
    &DateTimePickerScreen_SetMonthPlusBtn_properties);

// The string id given here is the text the minute value shows when the widget is built.
const GX_PROMPT_PROPERTIES DateTimePickerScreen_EditMinutePrompt_properties =
    tlqTextProperties(GX_STRING_ID_STRING_74, GX_FONT_ID_NS_BOLD_36, GX_COLOR_ID_A_KRV_WHITE);
// Rows 192..236 fall between the headings (ending at 179) and the step buttons (starting at 250).
// Columns match the minute heading's 638..777 exactly.
const GX_STUDIO_WIDGET DateTimePickerScreen_EditMinutePrompt_define = tlqWidget<GX_PROMPT>(
    "EditMinutePrompt", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {638, 192, 777, 236}, &DateTimePickerScreen_SetMonthPlusBtn_define, nullptr,
    offsetof(DATETIMEPICKERSCREEN_CONTROL_BLOCK, DateTimePickerScreen_EditMinutePrompt),
    &DateTimePickerScreen_EditMinutePrompt_properties);

// Initial hour text from GX_STRING_ID_STRING_70.
const GX_PROMPT_PROPERTIES DateTimePickerScreen_EditHourPrompt_properties =
    tlqTextProperties(GX_STRING_ID_STRING_70, GX_FONT_ID_NS_BOLD_36, GX_COLOR_ID_A_KRV_WHITE);
// Hour value under the hour heading, 486..625.
const GX_STUDIO_WIDGET DateTimePickerScreen_EditHourPrompt_define =
    tlqWidget<GX_PROMPT>("EditHourPrompt", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
                         {486, 192, 625, 236}, &DateTimePickerScreen_EditMinutePrompt_define, nullptr,
                         offsetof(DATETIMEPICKERSCREEN_CONTROL_BLOCK, DateTimePickerScreen_EditHourPrompt),
                         &DateTimePickerScreen_EditHourPrompt_properties);

// Initial year text comes from the string id named here, in the same white 36-point style as the
// other values.
const GX_PROMPT_PROPERTIES DateTimePickerScreen_EditYearPrompt_properties =
    tlqTextProperties(GX_STRING_ID_N_2021, GX_FONT_ID_NS_BOLD_36, GX_COLOR_ID_A_KRV_WHITE);
// Year value under the year heading, 325..464.
const GX_STUDIO_WIDGET DateTimePickerScreen_EditYearPrompt_define =
    tlqWidget<GX_PROMPT>("EditYearPrompt", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
                         {325, 192, 464, 236}, &DateTimePickerScreen_EditHourPrompt_define, nullptr,
                         offsetof(DATETIMEPICKERSCREEN_CONTROL_BLOCK, DateTimePickerScreen_EditYearPrompt),
                         &DateTimePickerScreen_EditYearPrompt_properties);

// Initial day text from GX_STRING_ID_STRING_71.
const GX_PROMPT_PROPERTIES DateTimePickerScreen_EditDayPrompt_properties =
    tlqTextProperties(GX_STRING_ID_STRING_71, GX_FONT_ID_NS_BOLD_36, GX_COLOR_ID_A_KRV_WHITE);
// Day value under the day heading, 173..312.
const GX_STUDIO_WIDGET DateTimePickerScreen_EditDayPrompt_define =
    tlqWidget<GX_PROMPT>("EditDayPrompt", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
                         {173, 192, 312, 236}, &DateTimePickerScreen_EditYearPrompt_define, nullptr,
                         offsetof(DATETIMEPICKERSCREEN_CONTROL_BLOCK, DateTimePickerScreen_EditDayPrompt),
                         &DateTimePickerScreen_EditDayPrompt_properties);

// Initial month text from GX_STRING_ID_M_FEB.
const GX_PROMPT_PROPERTIES DateTimePickerScreen_EditMonthPrompt_properties =
    tlqTextProperties(GX_STRING_ID_M_FEB, GX_FONT_ID_NS_BOLD_36, GX_COLOR_ID_A_KRV_WHITE);
// Month value under the month heading, 21..160. The value prompts carry GX_STYLE_ENABLED; the
// headings above them do not.
const GX_STUDIO_WIDGET DateTimePickerScreen_EditMonthPrompt_define =
    tlqWidget<GX_PROMPT>("EditMonthPrompt", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
                         {21, 192, 160, 236}, &DateTimePickerScreen_EditDayPrompt_define, nullptr,
                         offsetof(DATETIMEPICKERSCREEN_CONTROL_BLOCK, DateTimePickerScreen_EditMonthPrompt),
                         &DateTimePickerScreen_EditMonthPrompt_properties);

// Not the head of this list: TaskBtn0 is defined after the header and links to it.
const GX_STUDIO_WIDGET DateTimePickerScreen_Header_define = tlqWidget<TlqTemplateOf<TPLHD_CONTROL_BLOCK>>(
    "Header", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {0, 0, 799, 34},
    &DateTimePickerScreen_EditMonthPrompt_define, nullptr,
    offsetof(DATETIMEPICKERSCREEN_CONTROL_BLOCK, DateTimePickerScreen_Header), &tplHd_template_properties);

// Cancel pixelmap in fifth position, as on the ten-key screen.
const GX_PIXELMAP_PROMPT_PROPERTIES DateTimePickerScreen_TaskBtn0_properties = tlqPixelmapPromptProperties(
    0, GX_FONT_ID_PROMPT, GX_COLOR_ID_TEXT, 0, GX_PIXELMAP_ID_T_BT_CANCEL, 0, 0, 0, 0);
// Head of the picker list, passed to DateTimePickerScreen_define as its child.
const GX_STUDIO_WIDGET DateTimePickerScreen_TaskBtn0_define = tlqWidget<GX_PIXELMAP_PROMPT>(
    "TaskBtn0", IDC_DTPS_TASK_BTN_0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {5, 405, 74, 474}, &DateTimePickerScreen_Header_define, nullptr,
    offsetof(DATETIMEPICKERSCREEN_CONTROL_BLOCK, DateTimePickerScreen_TaskBtn0),
    &DateTimePickerScreen_TaskBtn0_properties);

// Picker wallpaper, used only by this screen.
const GX_WINDOW_PROPERTIES DateTimePickerScreen_properties = {GX_PIXELMAP_ID_S_BG_SL5UD_142};

// ----- SelectFileScreen -----

const GX_ML_TEXT_BUTTON_PROPERTIES SelectFileScreen_SelectFile_Title_GXPrompt_properties =
    tlqTextProperties(GX_STRING_ID_T_SELECTUPDATEFIL, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_BTN_TEXT);
// Tail of the file-list chain. A multi-line text button (with GX_STYLE_ENABLED) serves as the
// title: 20..779 by 110..179 is 760 by 70, in GX_COLOR_ID_BTN_TEXT.
const GX_STUDIO_WIDGET SelectFileScreen_SelectFile_Title_GXPrompt_define =
    tlqWidget<GX_MULTI_LINE_TEXT_BUTTON>(
        "SelectFile_Title_GXPrompt", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
        {20, 110, 779, 179}, nullptr, nullptr,
        offsetof(SELECTFILESCREEN_CONTROL_BLOCK, SelectFileScreen_SelectFile_Title_GXPrompt),
        &SelectFileScreen_SelectFile_Title_GXPrompt_properties);

// Same STRING_4 white 24-point set as the list screen's instruction lines.
const GX_PROMPT_PROPERTIES SelectFileScreen_SelectFile_Intstruction_GXPrompt_2_properties =
    tlqTextProperties(GX_STRING_ID_STRING_4, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE);
// Rows 355..389 (35 tall) with left-aligned text.
const GX_STUDIO_WIDGET SelectFileScreen_SelectFile_Intstruction_GXPrompt_2_define = tlqWidget<GX_PROMPT>(
    "SelectFile_Intstruction_GXPrompt_2", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT,
    {0, 355, 799, 389}, &SelectFileScreen_SelectFile_Title_GXPrompt_define, nullptr,
    offsetof(SELECTFILESCREEN_CONTROL_BLOCK, SelectFileScreen_SelectFile_Intstruction_GXPrompt_2),
    &SelectFileScreen_SelectFile_Intstruction_GXPrompt_2_properties);

// Same properties as the other instruction prompts here.
const GX_PROMPT_PROPERTIES SelectFileScreen_SelectFile_Intstruction_GXPrompt_1_properties =
    tlqTextProperties(GX_STRING_ID_STRING_4, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE);
// Rows 320..354 end one row above GXPrompt_2's 355.
const GX_STUDIO_WIDGET SelectFileScreen_SelectFile_Intstruction_GXPrompt_1_define = tlqWidget<GX_PROMPT>(
    "SelectFile_Intstruction_GXPrompt_1", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {0, 320, 799, 354}, &SelectFileScreen_SelectFile_Intstruction_GXPrompt_2_define, nullptr,
    offsetof(SELECTFILESCREEN_CONTROL_BLOCK, SelectFileScreen_SelectFile_Intstruction_GXPrompt_1),
    &SelectFileScreen_SelectFile_Intstruction_GXPrompt_1_properties);

// Same string, font and colour as SelectFile_Title_GXPrompt.
const GX_ML_TEXT_BUTTON_PROPERTIES SelectFileScreen_SelectFile_Title_Prompt_properties =
    tlqTextProperties(GX_STRING_ID_T_SELECTUPDATEFIL, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_BTN_TEXT);
// Same 20..779 by 110..179 rectangle and style as the GX title copy.
const GX_STUDIO_WIDGET SelectFileScreen_SelectFile_Title_Prompt_define = tlqWidget<GX_MULTI_LINE_TEXT_BUTTON>(
    "SelectFile_Title_Prompt", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {20, 110, 779, 179}, &SelectFileScreen_SelectFile_Intstruction_GXPrompt_1_define, nullptr,
    offsetof(SELECTFILESCREEN_CONTROL_BLOCK, SelectFileScreen_SelectFile_Title_Prompt),
    &SelectFileScreen_SelectFile_Title_Prompt_properties);

// Cancel image in the normal slot only; selected and disabled are 0.
const GX_PIXELMAP_BUTTON_PROPERTIES SelectFileScreen_TaskBtn0_properties = {GX_PIXELMAP_ID_T_BT_CANCEL, 0, 0};
// Style is GX_STYLE_ENABLED alone, without the GX_STYLE_TRANSPARENT the list screen's task buttons
// carry.
const GX_STUDIO_WIDGET SelectFileScreen_TaskBtn0_define =
    tlqWidget<GX_PIXELMAP_BUTTON>("TaskBtn0", IDB_SELECT_FILE_TASK_BTN_0, GX_STYLE_ENABLED, {5, 405, 74, 474},
                                  &SelectFileScreen_SelectFile_Title_Prompt_define, nullptr,
                                  offsetof(SELECTFILESCREEN_CONTROL_BLOCK, SelectFileScreen_TaskBtn0),
                                  &SelectFileScreen_TaskBtn0_properties);

// Arrow when released and CLEAR_70X70 in the selected slot, so a press swaps the image.
const GX_PIXELMAP_BUTTON_PROPERTIES SelectFileScreen_TaskBtn9_properties = {GX_PIXELMAP_ID_T_BT_ARRFWD,
                                                                            GX_PIXELMAP_ID_CLEAR_70X70, 0};
// Bottom-right corner slot, also without transparent style.
const GX_STUDIO_WIDGET SelectFileScreen_TaskBtn9_define =
    tlqWidget<GX_PIXELMAP_BUTTON>("TaskBtn9", IDB_SELECT_FILE_TASK_BTN_9, GX_STYLE_ENABLED,
                                  {725, 405, 794, 474}, &SelectFileScreen_TaskBtn0_define, nullptr,
                                  offsetof(SELECTFILESCREEN_CONTROL_BLOCK, SelectFileScreen_TaskBtn9),
                                  &SelectFileScreen_TaskBtn9_properties);

// CLEAR_70X70 in both normal and selected slots, as on the other Dec/Inc buttons.
const GX_PIXELMAP_BUTTON_PROPERTIES SelectFileScreen_SelectFile_DecVal_Btn_properties = {
    GX_PIXELMAP_ID_CLEAR_70X70, GX_PIXELMAP_ID_CLEAR_70X70, 0};
// Rectangle 21..90 by 249..318 sits one row higher than IncVal's 250..319. It repeats while held
// and uses ResetAccelCountersButtonEventHandler.
const GX_STUDIO_WIDGET SelectFileScreen_SelectFile_DecVal_Btn_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "SelectFile_DecVal_Btn", IDB_SELECT_FILE_DECVAL_BTN, GX_STYLE_ENABLED | GX_STYLE_BUTTON_REPEAT,
    {21, 249, 90, 318}, &SelectFileScreen_TaskBtn9_define, nullptr,
    offsetof(SELECTFILESCREEN_CONTROL_BLOCK, SelectFileScreen_SelectFile_DecVal_Btn),
    &SelectFileScreen_SelectFile_DecVal_Btn_properties, ResetAccelCountersButtonEventHandler);

// Same properties as DecVal.
const GX_PIXELMAP_BUTTON_PROPERTIES SelectFileScreen_SelectFile_IncVal_Btn_properties = {
    GX_PIXELMAP_ID_CLEAR_70X70, GX_PIXELMAP_ID_CLEAR_70X70, 0};
// Columns 709..778 mirror DecVal: 21 pixels to the left edge and 21 (799 - 778) to the right edge.
const GX_STUDIO_WIDGET SelectFileScreen_SelectFile_IncVal_Btn_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "SelectFile_IncVal_Btn", IDB_SELECT_FILE_INCVAL_BTN, GX_STYLE_ENABLED | GX_STYLE_BUTTON_REPEAT,
    {709, 250, 778, 319}, &SelectFileScreen_SelectFile_DecVal_Btn_define, nullptr,
    offsetof(SELECTFILESCREEN_CONTROL_BLOCK, SelectFileScreen_SelectFile_IncVal_Btn),
    &SelectFileScreen_SelectFile_IncVal_Btn_properties, ResetAccelCountersButtonEventHandler);

// Same properties as the other instruction prompts here.
const GX_PROMPT_PROPERTIES SelectFileScreen_SelectFile_Intstruction_Prompt_2_properties =
    tlqTextProperties(GX_STRING_ID_STRING_4, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE);
// Same left-aligned 0..799 by 355..389 rectangle as GXPrompt_2.
const GX_STUDIO_WIDGET SelectFileScreen_SelectFile_Intstruction_Prompt_2_define = tlqWidget<GX_PROMPT>(
    "SelectFile_Intstruction_Prompt_2", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT,
    {0, 355, 799, 389}, &SelectFileScreen_SelectFile_IncVal_Btn_define, nullptr,
    offsetof(SELECTFILESCREEN_CONTROL_BLOCK, SelectFileScreen_SelectFile_Intstruction_Prompt_2),
    &SelectFileScreen_SelectFile_Intstruction_Prompt_2_properties);

// Same properties as the other instruction prompts here.
const GX_PROMPT_PROPERTIES SelectFileScreen_SelectFile_Intstruction_Prompt_1_properties =
    tlqTextProperties(GX_STRING_ID_STRING_4, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE);
// Same centred 0..799 by 320..354 rectangle as GXPrompt_1.
const GX_STUDIO_WIDGET SelectFileScreen_SelectFile_Intstruction_Prompt_1_define = tlqWidget<GX_PROMPT>(
    "SelectFile_Intstruction_Prompt_1", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {0, 320, 799, 354}, &SelectFileScreen_SelectFile_Intstruction_Prompt_2_define, nullptr,
    offsetof(SELECTFILESCREEN_CONTROL_BLOCK, SelectFileScreen_SelectFile_Intstruction_Prompt_1),
    &SelectFileScreen_SelectFile_Intstruction_Prompt_1_properties);

// The file name starts as GX_STRING_ID_IMAGEFILE in white at 36 points.
const GX_PROMPT_PROPERTIES SelectFileScreen_SelectFile_Name_Prompt_properties =
    tlqTextProperties(GX_STRING_ID_IMAGEFILE, GX_FONT_ID_NS_BOLD_36, GX_COLOR_ID_A_KRV_WHITE);
// Rectangle 25..772 by 178..251 is 748 by 74 pixels, with text anchored to the right edge at 772.
// Its bottom rows 249..251 overlap the Dec/Inc buttons' top rows.
const GX_STUDIO_WIDGET SelectFileScreen_SelectFile_Name_Prompt_define = tlqWidget<GX_PROMPT>(
    "SelectFile_Name_Prompt", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT,
    {25, 178, 772, 251}, &SelectFileScreen_SelectFile_Intstruction_Prompt_1_define, nullptr,
    offsetof(SELECTFILESCREEN_CONTROL_BLOCK, SelectFileScreen_SelectFile_Name_Prompt),
    &SelectFileScreen_SelectFile_Name_Prompt_properties);

// Head of the file-list chain, passed to SelectFileScreen_define.
const GX_STUDIO_WIDGET SelectFileScreen_Header_define = tlqWidget<TlqTemplateOf<TPLHD_CONTROL_BLOCK>>(
    "Header", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {0, 0, 799, 34},
    &SelectFileScreen_SelectFile_Name_Prompt_define, nullptr,
    offsetof(SELECTFILESCREEN_CONTROL_BLOCK, SelectFileScreen_Header), &tplHd_template_properties);

// File-list wallpaper, used only by this screen.
const GX_WINDOW_PROPERTIES SelectFileScreen_properties = {GX_PIXELMAP_ID_S_BG_SLUD_760};

// ----- DataEntryScreen -----

const GX_PROMPT_PROPERTIES DataEntryScreen_Unit_GXPrompt_properties =
    tlqTextProperties(GX_STRING_ID_U_DEGC, GX_FONT_ID_NS_BOLD_50, GX_COLOR_ID_A_KRV_WHITE);
// Tail of the data-entry chain. Starts with GX_STRING_ID_U_DEGC, right-aligned in 490..579 by
// 192..237 (90 by 46), inside the area of ValuePrompt.
const GX_STUDIO_WIDGET DataEntryScreen_Unit_GXPrompt_define = tlqWidget<GX_PROMPT>(
    "Unit_GXPrompt", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT, {490, 192, 579, 237},
    nullptr, nullptr, offsetof(DATAENTRYSCREEN_CONTROL_BLOCK, DataEntryScreen_Unit_GXPrompt),
    &DataEntryScreen_Unit_GXPrompt_properties);

// String id 0, so this line starts empty.
const GX_PROMPT_PROPERTIES DataEntryScreen_Instruction_GXPrompt_2_properties =
    tlqTextProperties(0, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE);
// Rows 361..400 (40 tall). They end four rows above the task buttons, which start at 405.
const GX_STUDIO_WIDGET DataEntryScreen_Instruction_GXPrompt_2_define = tlqWidget<GX_PROMPT>(
    "Instruction_GXPrompt_2", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {0, 361, 799, 400}, &DataEntryScreen_Unit_GXPrompt_define, nullptr,
    offsetof(DATAENTRYSCREEN_CONTROL_BLOCK, DataEntryScreen_Instruction_GXPrompt_2),
    &DataEntryScreen_Instruction_GXPrompt_2_properties);

// Same empty-text white 24-point properties.
const GX_PROMPT_PROPERTIES DataEntryScreen_Instruction_GXPrompt_1_properties =
    tlqTextProperties(0, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE);
// Rows 324..363 overlap GXPrompt_2's 361..400 in rows 361 through 363.
const GX_STUDIO_WIDGET DataEntryScreen_Instruction_GXPrompt_1_define = tlqWidget<GX_PROMPT>(
    "Instruction_GXPrompt_1", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {0, 324, 799, 363}, &DataEntryScreen_Instruction_GXPrompt_2_define, nullptr,
    offsetof(DATAENTRYSCREEN_CONTROL_BLOCK, DataEntryScreen_Instruction_GXPrompt_1),
    &DataEntryScreen_Instruction_GXPrompt_1_properties);

// Black 30-point title from GX_STRING_ID_T_CHANGE_SETPOINT.
const GX_PROMPT_PROPERTIES DataEntryScreen_Title_GXPrompt_properties =
    tlqTextProperties(GX_STRING_ID_T_CHANGE_SETPOINT, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_BLACK);
// Title band 213..585 by 130..164, 373 by 35 pixels.
const GX_STUDIO_WIDGET DataEntryScreen_Title_GXPrompt_define =
    tlqWidget<GX_PROMPT>("Title_GXPrompt", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
                         {213, 130, 585, 164}, &DataEntryScreen_Instruction_GXPrompt_1_define, nullptr,
                         offsetof(DATAENTRYSCREEN_CONTROL_BLOCK, DataEntryScreen_Title_GXPrompt),
                         &DataEntryScreen_Title_GXPrompt_properties);

// Same font and colour as Unit_GXPrompt but string id 0.
const GX_PROMPT_PROPERTIES DataEntryScreen_Unit_Prompt_properties =
    tlqTextProperties(0, GX_FONT_ID_NS_BOLD_50, GX_COLOR_ID_A_KRV_WHITE);
// Same 490..579 by 192..237 rectangle and right alignment as Unit_GXPrompt.
const GX_STUDIO_WIDGET DataEntryScreen_Unit_Prompt_define =
    tlqWidget<GX_PROMPT>("Unit_Prompt", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT,
                         {490, 192, 579, 237}, &DataEntryScreen_Title_GXPrompt_define, nullptr,
                         offsetof(DATAENTRYSCREEN_CONTROL_BLOCK, DataEntryScreen_Unit_Prompt),
                         &DataEntryScreen_Unit_Prompt_properties);

// Cancel when released and CLEAR_70X70 when selected.
const GX_PIXELMAP_BUTTON_PROPERTIES DataEntryScreen_TaskBtn0_properties = {GX_PIXELMAP_ID_T_BT_CANCEL,
                                                                           GX_PIXELMAP_ID_CLEAR_70X70, 0};
// Columns 6..75, one pixel right of the 5..74 used for TaskBtn0 on every other screen.
const GX_STUDIO_WIDGET DataEntryScreen_TaskBtn0_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "TaskBtn0", IDB_DATAENTRY_TASK_BTN_0, GX_STYLE_ENABLED, {6, 405, 75, 474},
    &DataEntryScreen_Unit_Prompt_define, nullptr,
    offsetof(DATAENTRYSCREEN_CONTROL_BLOCK, DataEntryScreen_TaskBtn0), &DataEntryScreen_TaskBtn0_properties);

// Arrow when released and CLEAR_70X70 when selected, as on the file-list screen.
const GX_PIXELMAP_BUTTON_PROPERTIES DataEntryScreen_TaskBtn9_properties = {GX_PIXELMAP_ID_T_BT_ARRFWD,
                                                                           GX_PIXELMAP_ID_CLEAR_70X70, 0};
// Standard bottom-right slot 725..794 by 405..474.
const GX_STUDIO_WIDGET DataEntryScreen_TaskBtn9_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "TaskBtn9", IDB_DATAENTRY_TASK_BTN_9, GX_STYLE_ENABLED, {725, 405, 794, 474},
    &DataEntryScreen_TaskBtn0_define, nullptr,
    offsetof(DATAENTRYSCREEN_CONTROL_BLOCK, DataEntryScreen_TaskBtn9), &DataEntryScreen_TaskBtn9_properties);

// CLEAR_70X70 in the normal and selected slots.
const GX_PIXELMAP_BUTTON_PROPERTIES DataEntryScreen_DecVal_Btn_properties = {GX_PIXELMAP_ID_CLEAR_70X70,
                                                                             GX_PIXELMAP_ID_CLEAR_70X70, 0};
// Rectangle 214..283 by 250..319, repeating while held, with ResetAccelCountersButtonEventHandler
// as its event function.
const GX_STUDIO_WIDGET DataEntryScreen_DecVal_Btn_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "DecVal_Btn", IDB_DATAENTRY_DECVAL_BTN, GX_STYLE_ENABLED | GX_STYLE_BUTTON_REPEAT, {214, 250, 283, 319},
    &DataEntryScreen_TaskBtn9_define, nullptr,
    offsetof(DATAENTRYSCREEN_CONTROL_BLOCK, DataEntryScreen_DecVal_Btn),
    &DataEntryScreen_DecVal_Btn_properties, ResetAccelCountersButtonEventHandler);

// Same properties as DecVal_Btn.
const GX_PIXELMAP_BUTTON_PROPERTIES DataEntryScreen_IncVal_Btn_properties = {GX_PIXELMAP_ID_CLEAR_70X70,
                                                                             GX_PIXELMAP_ID_CLEAR_70X70, 0};
// Rows 252..321 sit two rows lower than DecVal's 250..319. Columns 516..585 mirror DecVal's
// 214..283 to within one pixel.
const GX_STUDIO_WIDGET DataEntryScreen_IncVal_Btn_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "IncVal_Btn", IDB_DATAENTRY_INCVAL_BTN, GX_STYLE_ENABLED | GX_STYLE_BUTTON_REPEAT, {516, 252, 585, 321},
    &DataEntryScreen_DecVal_Btn_define, nullptr,
    offsetof(DATAENTRYSCREEN_CONTROL_BLOCK, DataEntryScreen_IncVal_Btn),
    &DataEntryScreen_IncVal_Btn_properties, ResetAccelCountersButtonEventHandler);

// Same empty-text properties as the GX instruction prompts.
const GX_PROMPT_PROPERTIES DataEntryScreen_Instruction_Prompt_2_properties =
    tlqTextProperties(0, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE);
// Same 0..799 by 361..400 rectangle as Instruction_GXPrompt_2.
const GX_STUDIO_WIDGET DataEntryScreen_Instruction_Prompt_2_define = tlqWidget<GX_PROMPT>(
    "Instruction_Prompt_2", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {0, 361, 799, 400}, &DataEntryScreen_IncVal_Btn_define, nullptr,
    offsetof(DATAENTRYSCREEN_CONTROL_BLOCK, DataEntryScreen_Instruction_Prompt_2),
    &DataEntryScreen_Instruction_Prompt_2_properties);

// Same empty-text properties as the GX instruction prompts.
const GX_PROMPT_PROPERTIES DataEntryScreen_Instruction_Prompt_1_properties =
    tlqTextProperties(0, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE);
const GX_STUDIO_WIDGET DataEntryScreen_Instruction_Prompt_1_define = tlqWidget<GX_PROMPT>(
    "Instruction_Prompt_1", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {0, 324, 799, 363}, &DataEntryScreen_Instruction_Prompt_2_define, nullptr,
    offsetof(DATAENTRYSCREEN_CONTROL_BLOCK, DataEntryScreen_Instruction_Prompt_1),
    &DataEntryScreen_Instruction_Prompt_1_properties);

// White 50-point value text, starting from GX_STRING_ID_N_37_0.
const GX_PROMPT_PROPERTIES DataEntryScreen_ValuePrompt_properties =
    tlqTextProperties(GX_STRING_ID_N_37_0, GX_FONT_ID_NS_BOLD_50, GX_COLOR_ID_A_KRV_WHITE);
// Centred in 216..582 by 184..247, which is 367 by 64 pixels. Both unit prompts lie inside its
// right part, so wide values centred here can reach under the unit text.
const GX_STUDIO_WIDGET DataEntryScreen_ValuePrompt_define =
    tlqWidget<GX_PROMPT>("ValuePrompt", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
                         {216, 184, 582, 247}, &DataEntryScreen_Instruction_Prompt_1_define, nullptr,
                         offsetof(DATAENTRYSCREEN_CONTROL_BLOCK, DataEntryScreen_ValuePrompt),
                         &DataEntryScreen_ValuePrompt_properties);

// Same title string, font and colour as Title_GXPrompt.
const GX_PROMPT_PROPERTIES DataEntryScreen_Title_Prompt_properties =
    tlqTextProperties(GX_STRING_ID_T_CHANGE_SETPOINT, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_BLACK);
// Same 213..585 by 130..164 rectangle as Title_GXPrompt.
const GX_STUDIO_WIDGET DataEntryScreen_Title_Prompt_define =
    tlqWidget<GX_PROMPT>("Title_Prompt", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
                         {213, 130, 585, 164}, &DataEntryScreen_ValuePrompt_define, nullptr,
                         offsetof(DATAENTRYSCREEN_CONTROL_BLOCK, DataEntryScreen_Title_Prompt),
                         &DataEntryScreen_Title_Prompt_properties);

// Head of the data-entry chain, passed to DataEntryScreen_define.
const GX_STUDIO_WIDGET DataEntryScreen_Header_define = tlqWidget<TlqTemplateOf<TPLHD_CONTROL_BLOCK>>(
    "Header", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {0, 0, 799, 34},
    &DataEntryScreen_Title_Prompt_define, nullptr,
    offsetof(DATAENTRYSCREEN_CONTROL_BLOCK, DataEntryScreen_Header), &tplHd_template_properties);

// Same wallpaper id as SelectFromListScreen.
const GX_WINDOW_PROPERTIES DataEntryScreen_properties = {GX_PIXELMAP_ID_S_BG_SLUD_375};

} // namespace

// extern is required because a const object at namespace scope otherwise has internal linkage in
// C++, and other files must reach these tables. The child argument is the head of the chain above.
// If tlqScreen is not constexpr, these objects are initialised dynamically, and code in other
// files that reads them during static initialisation may see them still zeroed.
extern const GX_STUDIO_WIDGET SelectFromListScreen_define = tlqScreen<SELECTFROMLISTSCREEN_CONTROL_BLOCK>(
    "SelectFromListScreen", GX_STYLE_ENABLED, GX_STATUS_ACCEPTS_FOCUS, GX_COLOR_ID_WINDOW_FILL,
    {0, 0, 799, 479}, &SelectFromListScreen_SelectFromList_Title_Prompt_define,
    &SelectFromListScreen_properties, SelectFromListScreenEventHandler);

// Style is GX_STYLE_TRANSPARENT without GX_STYLE_ENABLED, unlike the list, file and data-entry
// screens. The fill colour is the blue background id, and the child is AccessCodeMsg, the last
// widget defined for this screen.
extern const GX_STUDIO_WIDGET TenKeyScreen_define = tlqScreen<TENKEYSCREEN_CONTROL_BLOCK>(
    "TenKeyScreen", GX_STYLE_TRANSPARENT, GX_STATUS_ACCEPTS_FOCUS, GX_COLOR_ID_A_KRV_BACKGROUND_BLUE,
    {0, 0, 799, 479}, &TenKeyScreen_AccessCodeMsg_define, &TenKeyScreen_properties, TenKeyScreenEventHandler);

// Style 0 carries neither GX_STYLE_ENABLED nor transparency. The fill is black, and the child is
// the keyboard header, the last keyboard widget defined.
extern const GX_STUDIO_WIDGET KeyboardScreen_define = tlqScreen<KEYBOARDSCREEN_CONTROL_BLOCK>(
    "KeyboardScreen", 0, GX_STATUS_ACCEPTS_FOCUS, GX_COLOR_ID_A_KRV_BLACK, {0, 0, 799, 479},
    &KeyboardScreen_Header_define, &KeyboardScreen_properties, KeyboardScreenEventHandler);

// Style 0 like the keyboard screen, the blue fill like the ten-key screen. The event function is
// DateTimePickerScreenHandler, and the child is TaskBtn0, the last widget defined for this screen.
extern const GX_STUDIO_WIDGET DateTimePickerScreen_define = tlqScreen<DATETIMEPICKERSCREEN_CONTROL_BLOCK>(
    "DateTimePickerScreen", 0, GX_STATUS_ACCEPTS_FOCUS, GX_COLOR_ID_A_KRV_BACKGROUND_BLUE, {0, 0, 799, 479},
    &DateTimePickerScreen_TaskBtn0_define, &DateTimePickerScreen_properties, DateTimePickerScreenHandler);

// Enabled screen with the window fill colour; the child is the file-list header.
extern const GX_STUDIO_WIDGET SelectFileScreen_define = tlqScreen<SELECTFILESCREEN_CONTROL_BLOCK>(
    "SelectFileScreen", GX_STYLE_ENABLED, GX_STATUS_ACCEPTS_FOCUS, GX_COLOR_ID_WINDOW_FILL, {0, 0, 799, 479},
    &SelectFileScreen_Header_define, &SelectFileScreen_properties, SelectFileScreenEventHandler);

// Enabled screen with the window fill colour; the child is the data-entry header, the last widget
// defined for it.
extern const GX_STUDIO_WIDGET DataEntryScreen_define = tlqScreen<DATAENTRYSCREEN_CONTROL_BLOCK>(
    "DataEntryScreen", GX_STYLE_ENABLED, GX_STATUS_ACCEPTS_FOCUS, GX_COLOR_ID_WINDOW_FILL, {0, 0, 799, 479},
    &DataEntryScreen_Header_define, &DataEntryScreen_properties, DataEntryScreenEventHandler);
