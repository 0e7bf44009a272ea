// Screen tables: the menus, their return screens, the alarm settings and the about screen.
#include <stddef.h>

#include "ui/tables/TLQ_Gui_specifications.h"
#include "ui/tables/TLQ_Gui_specifications_tables.h"

namespace {

// ----- Menu2Screen -----

const GX_ML_TEXT_BUTTON_PROPERTIES Menu2Screen_a01Lbl_properties =
    tlqTextProperties(GX_STRING_ID_T_TEMP_R_CTRL, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Each item label is a multi-line text button with id 0, hung under its pixelmap button as that
// button's child, so only the parent's id (here IDB_MENU2_A01_BTNFUNC) tells the menu items apart.
// The label box {221,113,490,182} is 270 by 70 pixels. It shares the button's right edge at 490
// but starts 90 pixels in from the button's left edge at 131, which leaves that left strip of the
// button showing its own pixelmap.
const GX_STUDIO_WIDGET Menu2Screen_a01Lbl_define = tlqWidget<GX_MULTI_LINE_TEXT_BUTTON>(
    "a01Lbl", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT, {221, 113, 490, 182}, nullptr,
    nullptr, offsetof(MENU2SCREEN_CONTROL_BLOCK, Menu2Screen_a01Lbl), &Menu2Screen_a01Lbl_properties);

// The three ids are the normal, selected and disabled pixelmaps, in that order. Giving one id to
// all three means the button looks the same when pressed, released or disabled.
const GX_PIXELMAP_BUTTON_PROPERTIES Menu2Screen_a01Btn_properties = {
    GX_PIXELMAP_ID_S_NV_H_CTRL, GX_PIXELMAP_ID_S_NV_H_CTRL, GX_PIXELMAP_ID_S_NV_H_CTRL};
// The two pointers after the rectangle are the next sibling definition and the first child
// definition. A nullptr sibling ends the chain, so a01Btn is the last item in Menu2Screen's chain,
// and a01Lbl is its only child. Every a01Btn in this file uses this style set: it has
// GX_STYLE_BORDER_THICK and no GX_STYLE_TRANSPARENT, unlike the other item buttons.
const GX_STUDIO_WIDGET Menu2Screen_a01Btn_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "a01Btn", IDB_MENU2_A01_BTNFUNC,
    GX_STYLE_ENABLED | GX_STYLE_HALIGN_LEFT | GX_STYLE_VALIGN_CENTER | GX_STYLE_BORDER_THICK,
    {131, 113, 490, 182}, nullptr, &Menu2Screen_a01Lbl_define,
    offsetof(MENU2SCREEN_CONTROL_BLOCK, Menu2Screen_a01Btn), &Menu2Screen_a01Btn_properties);

const GX_ML_TEXT_BUTTON_PROPERTIES Menu2Screen_a02Lbl_properties =
    tlqTextProperties(GX_STRING_ID_T_DATEANDTIME, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// offsetof records where the created widget sits inside the screen's control block, so this table
// and the MENU2SCREEN_CONTROL_BLOCK member must stay in step. If the member is renamed or removed,
// every offsetof that names it stops compiling.
const GX_STUDIO_WIDGET Menu2Screen_a02Lbl_define = tlqWidget<GX_MULTI_LINE_TEXT_BUTTON>(
    "a02Lbl", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT, {221, 230, 490, 299}, nullptr,
    nullptr, offsetof(MENU2SCREEN_CONTROL_BLOCK, Menu2Screen_a02Lbl), &Menu2Screen_a02Lbl_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES Menu2Screen_a02Btn_properties = {
    GX_PIXELMAP_ID_S_NV_DT, GX_PIXELMAP_ID_S_NV_DT, GX_PIXELMAP_ID_S_NV_DT};
// A sibling pointer must name an object that is already declared, so each definition comes after
// the one it links to and the chain runs backwards through the file. Menu2Screen's chain is
// TaskBtn0, Header, TaskBtn9, a02Btn, a01Btn. The rows start at y 113 and 230, a step of 117; each
// row is 70 pixels tall, so 47 pixels separate them.
const GX_STUDIO_WIDGET Menu2Screen_a02Btn_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "a02Btn", IDB_MENU2_A02_BTNFUNC, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {131, 230, 490, 299},
    &Menu2Screen_a01Btn_define, &Menu2Screen_a02Lbl_define,
    offsetof(MENU2SCREEN_CONTROL_BLOCK, Menu2Screen_a02Btn), &Menu2Screen_a02Btn_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES Menu2Screen_TaskBtn9_properties = {
    GX_PIXELMAP_ID_T_BT_ARRFWD, GX_PIXELMAP_ID_T_BT_ARRFWD, GX_PIXELMAP_ID_T_BT_ARRFWD};
// The forward task button is a 70 by 70 square, {725,405,794,474}. That leaves 5 pixels to the
// right edge (799 − 794) and 5 to the bottom (479 − 474) of the 800 by 480 screen. All six
// TaskBtn9 definitions in this file use this rectangle.
const GX_STUDIO_WIDGET Menu2Screen_TaskBtn9_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "TaskBtn9", IDB_MENU2_TASK_BTN_9, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {725, 405, 794, 474},
    &Menu2Screen_a02Btn_define, nullptr, offsetof(MENU2SCREEN_CONTROL_BLOCK, Menu2Screen_TaskBtn9),
    &Menu2Screen_TaskBtn9_properties);

// The header is built from the TPLHD_CONTROL_BLOCK template type and uses the shared
// tplHd_template_properties object. That object is passed to every screen's Header here, so
// changing it changes all of their headers at once. The strip {0,0,799,34} is 800 by 35 pixels
// across the top.
const GX_STUDIO_WIDGET Menu2Screen_Header_define = tlqWidget<TlqTemplateOf<TPLHD_CONTROL_BLOCK>>(
    "Header", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {0, 0, 799, 34}, &Menu2Screen_TaskBtn9_define,
    nullptr, offsetof(MENU2SCREEN_CONTROL_BLOCK, Menu2Screen_Header), &tplHd_template_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES Menu2Screen_TaskBtn0_properties = {
    GX_PIXELMAP_ID_T_BT_ARRREV, GX_PIXELMAP_ID_T_BT_ARRREV, GX_PIXELMAP_ID_T_BT_ARRREV};
// TaskBtn0 is the head of Menu2Screen's chain because the screen definition names it as its child.
// Any part that is not reachable from here by sibling links is never part of the screen. The back
// button sits at {6,405,75,474}, 6 pixels from the left edge.
const GX_STUDIO_WIDGET Menu2Screen_TaskBtn0_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "TaskBtn0", IDB_MENU2_TASK_BTN_0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {6, 405, 75, 474},
    &Menu2Screen_Header_define, nullptr, offsetof(MENU2SCREEN_CONTROL_BLOCK, Menu2Screen_TaskBtn0),
    &Menu2Screen_TaskBtn0_properties);

// The single field is the window's wallpaper pixelmap. All four menu screens, MenuTempCtrlScreen
// and MenuSettingsScreen use the same background id.
const GX_WINDOW_PROPERTIES Menu2Screen_properties = {GX_PIXELMAP_ID_S_BG_FDN};

// ----- Menu4Screen -----

const GX_PIXELMAP_BUTTON_PROPERTIES Menu4Screen_TaskBtn9_properties = {
    GX_PIXELMAP_ID_T_BT_ARRFWD, GX_PIXELMAP_ID_T_BT_ARRFWD, GX_PIXELMAP_ID_T_BT_ARRFWD};
// In Menu4Screen, TaskBtn9 has a nullptr sibling, so it ends the chain. The full order from the
// screen's child is b01Btn, a02Btn, b02Btn, TaskBtn0, a01Btn, Header, TaskBtn9. This is not the
// on-screen reading order, so a new part must be linked into this chain, not just placed nearby in
// the file.
const GX_STUDIO_WIDGET Menu4Screen_TaskBtn9_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "TaskBtn9", IDB_MENU4_TASK_BTN_9, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {725, 405, 794, 474}, nullptr,
    nullptr, offsetof(MENU4SCREEN_CONTROL_BLOCK, Menu4Screen_TaskBtn9), &Menu4Screen_TaskBtn9_properties);

const GX_STUDIO_WIDGET Menu4Screen_Header_define = tlqWidget<TlqTemplateOf<TPLHD_CONTROL_BLOCK>>(
    "Header", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {0, 0, 799, 34}, &Menu4Screen_TaskBtn9_define,
    nullptr, offsetof(MENU4SCREEN_CONTROL_BLOCK, Menu4Screen_Header), &tplHd_template_properties);

const GX_ML_TEXT_BUTTON_PROPERTIES Menu4Screen_a01Lbl_properties =
    tlqTextProperties(GX_STRING_ID_T_TEMP_R_CTRL, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Menu4Screen lays out four items in two columns. The left column runs from 41 to 400 and the
// right from 431 to 790; each is 360 wide with a 30-pixel gap. As in the other menus, each label
// starts 90 pixels in from its button's left edge (41 + 90 = 131).
const GX_STUDIO_WIDGET Menu4Screen_a01Lbl_define = tlqWidget<GX_MULTI_LINE_TEXT_BUTTON>(
    "a01Lbl", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT, {131, 105, 400, 174}, nullptr,
    nullptr, offsetof(MENU4SCREEN_CONTROL_BLOCK, Menu4Screen_a01Lbl), &Menu4Screen_a01Lbl_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES Menu4Screen_a01Btn_properties = {
    GX_PIXELMAP_ID_S_NV_H_CTRL, GX_PIXELMAP_ID_S_NV_H_CTRL, GX_PIXELMAP_ID_S_NV_H_CTRL};
// The a01Btn sibling link points at the Header, which puts the header and TaskBtn9 after this
// button in the creation chain.
const GX_STUDIO_WIDGET Menu4Screen_a01Btn_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "a01Btn", IDB_MENU4_A01_BTNFUNC,
    GX_STYLE_ENABLED | GX_STYLE_HALIGN_LEFT | GX_STYLE_VALIGN_CENTER | GX_STYLE_BORDER_THICK,
    {41, 105, 400, 174}, &Menu4Screen_Header_define, &Menu4Screen_a01Lbl_define,
    offsetof(MENU4SCREEN_CONTROL_BLOCK, Menu4Screen_a01Btn), &Menu4Screen_a01Btn_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES Menu4Screen_TaskBtn0_properties = {
    GX_PIXELMAP_ID_T_BT_ARRREV, GX_PIXELMAP_ID_T_BT_ARRREV, GX_PIXELMAP_ID_T_BT_ARRREV};
// The rows of Menu4Screen start at y 105 and 247, a step of 142. The lower row ends at 316, which
// leaves 89 pixels before the task buttons at 405.
const GX_STUDIO_WIDGET Menu4Screen_TaskBtn0_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "TaskBtn0", IDB_MENU4_TASK_BTN_0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {6, 405, 75, 474},
    &Menu4Screen_a01Btn_define, nullptr, offsetof(MENU4SCREEN_CONTROL_BLOCK, Menu4Screen_TaskBtn0),
    &Menu4Screen_TaskBtn0_properties);

const GX_ML_TEXT_BUTTON_PROPERTIES Menu4Screen_b02Lbl_properties =
    tlqTextProperties(GX_STRING_ID_T_UPDATEFIRMWARE, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// The b02 item shares its row with b01 (y 247 to 316) and sits in the right column, with its label
// starting at 521 = 431 + 90.
const GX_STUDIO_WIDGET Menu4Screen_b02Lbl_define = tlqWidget<GX_MULTI_LINE_TEXT_BUTTON>(
    "b02Lbl", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT, {521, 247, 790, 316}, nullptr,
    nullptr, offsetof(MENU4SCREEN_CONTROL_BLOCK, Menu4Screen_b02Lbl), &Menu4Screen_b02Lbl_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES Menu4Screen_b02Btn_properties = {
    GX_PIXELMAP_ID_S_NV_UPG, GX_PIXELMAP_ID_S_NV_UPG, GX_PIXELMAP_ID_S_NV_UPG};
// GX_STYLE_HALIGN_LEFT and GX_STYLE_VALIGN_CENTER are set on this item button but not on a02Btn or
// b01Btn, so pixelmap alignment differs between buttons of the same menu.
const GX_STUDIO_WIDGET Menu4Screen_b02Btn_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "b02Btn", IDB_MENU4_B02_BTNFUNC,
    GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_HALIGN_LEFT | GX_STYLE_VALIGN_CENTER,
    {431, 247, 790, 316}, &Menu4Screen_TaskBtn0_define, &Menu4Screen_b02Lbl_define,
    offsetof(MENU4SCREEN_CONTROL_BLOCK, Menu4Screen_b02Btn), &Menu4Screen_b02Btn_properties);

const GX_ML_TEXT_BUTTON_PROPERTIES Menu4Screen_a02Lbl_properties =
    tlqTextProperties(GX_STRING_ID_T_DATEANDTIME, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
const GX_STUDIO_WIDGET Menu4Screen_a02Lbl_define = tlqWidget<GX_MULTI_LINE_TEXT_BUTTON>(
    "a02Lbl", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT, {521, 105, 790, 174}, nullptr,
    nullptr, offsetof(MENU4SCREEN_CONTROL_BLOCK, Menu4Screen_a02Lbl), &Menu4Screen_a02Lbl_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES Menu4Screen_a02Btn_properties = {
    GX_PIXELMAP_ID_S_NV_DT, GX_PIXELMAP_ID_S_NV_DT, GX_PIXELMAP_ID_S_NV_DT};
// a02Btn links on to b02Btn, so the right column items sit next to each other in the chain while
// the left column items are spread apart.
const GX_STUDIO_WIDGET Menu4Screen_a02Btn_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "a02Btn", IDB_MENU4_A02_BTNFUNC, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {431, 105, 790, 174},
    &Menu4Screen_b02Btn_define, &Menu4Screen_a02Lbl_define,
    offsetof(MENU4SCREEN_CONTROL_BLOCK, Menu4Screen_a02Btn), &Menu4Screen_a02Btn_properties);

const GX_ML_TEXT_BUTTON_PROPERTIES Menu4Screen_b01Lbl_properties =
    tlqTextProperties(GX_STRING_ID_T_EXPORT_LOG, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
const GX_STUDIO_WIDGET Menu4Screen_b01Lbl_define = tlqWidget<GX_MULTI_LINE_TEXT_BUTTON>(
    "b01Lbl", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT, {131, 247, 400, 316}, nullptr,
    nullptr, offsetof(MENU4SCREEN_CONTROL_BLOCK, Menu4Screen_b01Lbl), &Menu4Screen_b01Lbl_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES Menu4Screen_b01Btn_properties = {
    GX_PIXELMAP_ID_S_NV_XLOG, GX_PIXELMAP_ID_S_NV_XLOG, GX_PIXELMAP_ID_S_NV_XLOG};
// b01Btn is the head of Menu4Screen's chain, named by Menu4Screen_define as its child. This is why
// it is defined last among the Menu4 parts.
const GX_STUDIO_WIDGET Menu4Screen_b01Btn_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "b01Btn", IDB_MENU4_B01_BTNFUNC, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {41, 247, 400, 316},
    &Menu4Screen_a02Btn_define, &Menu4Screen_b01Lbl_define,
    offsetof(MENU4SCREEN_CONTROL_BLOCK, Menu4Screen_b01Btn), &Menu4Screen_b01Btn_properties);

const GX_WINDOW_PROPERTIES Menu4Screen_properties = {GX_PIXELMAP_ID_S_BG_FDN};

// ----- Menu8Screen -----

const GX_ML_TEXT_BUTTON_PROPERTIES Menu8Screen_d02Lbl_properties =
    tlqTextProperties(GX_STRING_ID_T_ABOUT, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Menu8Screen starts with d02, whose sibling is nullptr, so d02Btn ends a chain of eleven parts:
// b01Btn, a02Btn, c02Btn, b02Btn, c01Btn, TaskBtn0, a01Btn, Header, TaskBtn9, d01Btn, d02Btn. The
// eight items form four rows in two columns. The left column runs from 40 to 399 and the right
// from 430 to 789, so each label starts 90 pixels into its button.
const GX_STUDIO_WIDGET Menu8Screen_d02Lbl_define = tlqWidget<GX_MULTI_LINE_TEXT_BUTTON>(
    "d02Lbl", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT, {520, 310, 789, 379}, nullptr,
    nullptr, offsetof(MENU8SCREEN_CONTROL_BLOCK, Menu8Screen_d02Lbl), &Menu8Screen_d02Lbl_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES Menu8Screen_d02Btn_properties = {
    GX_PIXELMAP_ID_S_NV_ABT, GX_PIXELMAP_ID_S_NV_ABT, GX_PIXELMAP_ID_S_NV_ABT};
// d02Btn is the right-hand item of the bottom row, {430,310,789,379}. That row ends 26 pixels
// above the task buttons at y 405.
const GX_STUDIO_WIDGET Menu8Screen_d02Btn_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "d02Btn", IDB_MENU8_D02_BTNFUNC, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {430, 310, 789, 379}, nullptr,
    &Menu8Screen_d02Lbl_define, offsetof(MENU8SCREEN_CONTROL_BLOCK, Menu8Screen_d02Btn),
    &Menu8Screen_d02Btn_properties);

const GX_ML_TEXT_BUTTON_PROPERTIES Menu8Screen_d01Lbl_properties =
    tlqTextProperties(GX_STRING_ID_T_SVCFUNCTIONS, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
const GX_STUDIO_WIDGET Menu8Screen_d01Lbl_define = tlqWidget<GX_MULTI_LINE_TEXT_BUTTON>(
    "d01Lbl", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT, {129, 310, 398, 379}, nullptr,
    nullptr, offsetof(MENU8SCREEN_CONTROL_BLOCK, Menu8Screen_d01Lbl), &Menu8Screen_d01Lbl_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES Menu8Screen_d01Btn_properties = {
    GX_PIXELMAP_ID_S_NV_SRV, GX_PIXELMAP_ID_S_NV_SRV, GX_PIXELMAP_ID_S_NV_SRV};
// d01Btn links to d02Btn as its sibling, so the two bottom-row items are the last two parts
// created in Menu8Screen's chain.
const GX_STUDIO_WIDGET Menu8Screen_d01Btn_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "d01Btn", IDB_MENU8_D01_BTNFUNC,
    GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_HALIGN_LEFT | GX_STYLE_VALIGN_CENTER,
    {40, 310, 399, 379}, &Menu8Screen_d02Btn_define, &Menu8Screen_d01Lbl_define,
    offsetof(MENU8SCREEN_CONTROL_BLOCK, Menu8Screen_d01Btn), &Menu8Screen_d01Btn_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES Menu8Screen_TaskBtn9_properties = {
    GX_PIXELMAP_ID_T_BT_ARRFWD, GX_PIXELMAP_ID_T_BT_ARRFWD, GX_PIXELMAP_ID_T_BT_ARRFWD};
const GX_STUDIO_WIDGET Menu8Screen_TaskBtn9_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "TaskBtn9", IDB_MENU8_TASK_BTN_9, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {725, 405, 794, 474},
    &Menu8Screen_d01Btn_define, nullptr, offsetof(MENU8SCREEN_CONTROL_BLOCK, Menu8Screen_TaskBtn9),
    &Menu8Screen_TaskBtn9_properties);

const GX_STUDIO_WIDGET Menu8Screen_Header_define = tlqWidget<TlqTemplateOf<TPLHD_CONTROL_BLOCK>>(
    "Header", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {0, 0, 799, 34}, &Menu8Screen_TaskBtn9_define,
    nullptr, offsetof(MENU8SCREEN_CONTROL_BLOCK, Menu8Screen_Header), &tplHd_template_properties);

const GX_ML_TEXT_BUTTON_PROPERTIES Menu8Screen_a01Lbl_properties =
    tlqTextProperties(GX_STRING_ID_T_TEMP_R_CTRL, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// The top row of Menu8Screen starts at y 49, 14 pixels below the 35-pixel header. The four rows
// start at 49, 136, 222 or 223, and 310, a step of about 87; with 70-pixel rows, that leaves gaps
// of about 17 pixels.
const GX_STUDIO_WIDGET Menu8Screen_a01Lbl_define = tlqWidget<GX_MULTI_LINE_TEXT_BUTTON>(
    "a01Lbl", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT, {130, 49, 399, 118}, nullptr,
    nullptr, offsetof(MENU8SCREEN_CONTROL_BLOCK, Menu8Screen_a01Lbl), &Menu8Screen_a01Lbl_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES Menu8Screen_a01Btn_properties = {
    GX_PIXELMAP_ID_S_NV_H_CTRL, GX_PIXELMAP_ID_S_NV_H_CTRL, GX_PIXELMAP_ID_S_NV_H_CTRL};
// As in every menu here, a01Btn has a thick border and no transparency, and it links on to the
// Header.
const GX_STUDIO_WIDGET Menu8Screen_a01Btn_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "a01Btn", IDB_MENU8_A01_BTNFUNC,
    GX_STYLE_ENABLED | GX_STYLE_HALIGN_LEFT | GX_STYLE_VALIGN_CENTER | GX_STYLE_BORDER_THICK,
    {40, 49, 399, 118}, &Menu8Screen_Header_define, &Menu8Screen_a01Lbl_define,
    offsetof(MENU8SCREEN_CONTROL_BLOCK, Menu8Screen_a01Btn), &Menu8Screen_a01Btn_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES Menu8Screen_TaskBtn0_properties = {
    GX_PIXELMAP_ID_T_BT_ARRREV, GX_PIXELMAP_ID_T_BT_ARRREV, GX_PIXELMAP_ID_T_BT_ARRREV};
const GX_STUDIO_WIDGET Menu8Screen_TaskBtn0_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "TaskBtn0", IDB_MENU8_TASK_BTN_0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {6, 405, 75, 474},
    &Menu8Screen_a01Btn_define, nullptr, offsetof(MENU8SCREEN_CONTROL_BLOCK, Menu8Screen_TaskBtn0),
    &Menu8Screen_TaskBtn0_properties);

const GX_ML_TEXT_BUTTON_PROPERTIES Menu8Screen_c01Lbl_properties =
    tlqTextProperties(GX_STRING_ID_T_SVCFUNCTIONS, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
const GX_STUDIO_WIDGET Menu8Screen_c01Lbl_define = tlqWidget<GX_MULTI_LINE_TEXT_BUTTON>(
    "c01Lbl", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT, {129, 223, 398, 292}, nullptr,
    nullptr, offsetof(MENU8SCREEN_CONTROL_BLOCK, Menu8Screen_c01Lbl), &Menu8Screen_c01Lbl_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES Menu8Screen_c01Btn_properties = {
    GX_PIXELMAP_ID_S_NV_SRV, GX_PIXELMAP_ID_S_NV_SRV, GX_PIXELMAP_ID_S_NV_SRV};
// c01Btn's sibling is TaskBtn0, which puts the back button in the middle of Menu8Screen's chain
// rather than at either end.
const GX_STUDIO_WIDGET Menu8Screen_c01Btn_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "c01Btn", IDB_MENU8_C01_BTNFUNC,
    GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_HALIGN_LEFT | GX_STYLE_VALIGN_CENTER,
    {40, 223, 399, 292}, &Menu8Screen_TaskBtn0_define, &Menu8Screen_c01Lbl_define,
    offsetof(MENU8SCREEN_CONTROL_BLOCK, Menu8Screen_c01Btn), &Menu8Screen_c01Btn_properties);

const GX_ML_TEXT_BUTTON_PROPERTIES Menu8Screen_b02Lbl_properties =
    tlqTextProperties(GX_STRING_ID_T_UPDATEFIRMWARE, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
const GX_STUDIO_WIDGET Menu8Screen_b02Lbl_define = tlqWidget<GX_MULTI_LINE_TEXT_BUTTON>(
    "b02Lbl", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT, {520, 136, 789, 205}, nullptr,
    nullptr, offsetof(MENU8SCREEN_CONTROL_BLOCK, Menu8Screen_b02Lbl), &Menu8Screen_b02Lbl_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES Menu8Screen_b02Btn_properties = {
    GX_PIXELMAP_ID_S_NV_UPG, GX_PIXELMAP_ID_S_NV_UPG, GX_PIXELMAP_ID_S_NV_UPG};
const GX_STUDIO_WIDGET Menu8Screen_b02Btn_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "b02Btn", IDB_MENU8_B02_BTNFUNC,
    GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_HALIGN_LEFT | GX_STYLE_VALIGN_CENTER,
    {430, 136, 789, 205}, &Menu8Screen_c01Btn_define, &Menu8Screen_b02Lbl_define,
    offsetof(MENU8SCREEN_CONTROL_BLOCK, Menu8Screen_b02Btn), &Menu8Screen_b02Btn_properties);

const GX_ML_TEXT_BUTTON_PROPERTIES Menu8Screen_c02Lbl_properties =
    tlqTextProperties(GX_STRING_ID_T_ABOUT, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
const GX_STUDIO_WIDGET Menu8Screen_c02Lbl_define = tlqWidget<GX_MULTI_LINE_TEXT_BUTTON>(
    "c02Lbl", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT, {520, 222, 789, 291}, nullptr,
    nullptr, offsetof(MENU8SCREEN_CONTROL_BLOCK, Menu8Screen_c02Lbl), &Menu8Screen_c02Lbl_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES Menu8Screen_c02Btn_properties = {
    GX_PIXELMAP_ID_S_NV_ABT, GX_PIXELMAP_ID_S_NV_ABT, GX_PIXELMAP_ID_S_NV_ABT};
// c02Btn links on to b02Btn, which continues the chain through the right-hand column.
const GX_STUDIO_WIDGET Menu8Screen_c02Btn_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "c02Btn", IDB_MENU8_C02_BTNFUNC, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {430, 222, 789, 291},
    &Menu8Screen_b02Btn_define, &Menu8Screen_c02Lbl_define,
    offsetof(MENU8SCREEN_CONTROL_BLOCK, Menu8Screen_c02Btn), &Menu8Screen_c02Btn_properties);

const GX_ML_TEXT_BUTTON_PROPERTIES Menu8Screen_a02Lbl_properties =
    tlqTextProperties(GX_STRING_ID_T_DATEANDTIME, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
const GX_STUDIO_WIDGET Menu8Screen_a02Lbl_define = tlqWidget<GX_MULTI_LINE_TEXT_BUTTON>(
    "a02Lbl", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT, {520, 49, 789, 118}, nullptr,
    nullptr, offsetof(MENU8SCREEN_CONTROL_BLOCK, Menu8Screen_a02Lbl), &Menu8Screen_a02Lbl_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES Menu8Screen_a02Btn_properties = {
    GX_PIXELMAP_ID_S_NV_DT, GX_PIXELMAP_ID_S_NV_DT, GX_PIXELMAP_ID_S_NV_DT};
const GX_STUDIO_WIDGET Menu8Screen_a02Btn_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "a02Btn", IDB_MENU8_A02_BTNFUNC, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {430, 49, 789, 118},
    &Menu8Screen_c02Btn_define, &Menu8Screen_a02Lbl_define,
    offsetof(MENU8SCREEN_CONTROL_BLOCK, Menu8Screen_a02Btn), &Menu8Screen_a02Btn_properties);

const GX_ML_TEXT_BUTTON_PROPERTIES Menu8Screen_b01Lbl_properties =
    tlqTextProperties(GX_STRING_ID_T_EXPORT_LOG, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
const GX_STUDIO_WIDGET Menu8Screen_b01Lbl_define = tlqWidget<GX_MULTI_LINE_TEXT_BUTTON>(
    "b01Lbl", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT, {130, 136, 399, 205}, nullptr,
    nullptr, offsetof(MENU8SCREEN_CONTROL_BLOCK, Menu8Screen_b01Lbl), &Menu8Screen_b01Lbl_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES Menu8Screen_b01Btn_properties = {
    GX_PIXELMAP_ID_S_NV_XLOG, GX_PIXELMAP_ID_S_NV_XLOG, GX_PIXELMAP_ID_S_NV_XLOG};
// b01Btn is the head of Menu8Screen's chain and must stay defined after every Menu8 part it can
// reach.
const GX_STUDIO_WIDGET Menu8Screen_b01Btn_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "b01Btn", IDB_MENU8_B01_BTNFUNC, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {40, 136, 399, 205},
    &Menu8Screen_a02Btn_define, &Menu8Screen_b01Lbl_define,
    offsetof(MENU8SCREEN_CONTROL_BLOCK, Menu8Screen_b01Btn), &Menu8Screen_b01Btn_properties);

const GX_WINDOW_PROPERTIES Menu8Screen_properties = {GX_PIXELMAP_ID_S_BG_FDN};

// ----- Menu6Screen -----

const GX_PIXELMAP_BUTTON_PROPERTIES Menu6Screen_TaskBtn9_properties = {0, 0, 0};
// This forward button's properties give all three pixelmap ids as 0, unlike the other menus'
// TaskBtn9, which use the forward-arrow pixelmap. The table therefore gives this button no image
// of its own.
const GX_STUDIO_WIDGET Menu6Screen_TaskBtn9_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "TaskBtn9", IDB_MENU6_TASK_BTN_9, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {725, 405, 794, 474}, nullptr,
    nullptr, offsetof(MENU6SCREEN_CONTROL_BLOCK, Menu6Screen_TaskBtn9), &Menu6Screen_TaskBtn9_properties);

const GX_STUDIO_WIDGET Menu6Screen_Header_define = tlqWidget<TlqTemplateOf<TPLHD_CONTROL_BLOCK>>(
    "Header", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {0, 0, 799, 34}, &Menu6Screen_TaskBtn9_define,
    nullptr, offsetof(MENU6SCREEN_CONTROL_BLOCK, Menu6Screen_Header), &tplHd_template_properties);

const GX_ML_TEXT_BUTTON_PROPERTIES Menu6Screen_a01Lbl_properties =
    tlqTextProperties(GX_STRING_ID_T_TEMP_R_CTRL, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// Menu6Screen places six items in three rows starting at y 78, 174 and 270, a step of 96. With
// 70-pixel rows, the gaps are 26 pixels. The left column labels start at 131, 90 pixels into
// buttons that start at 41.
const GX_STUDIO_WIDGET Menu6Screen_a01Lbl_define = tlqWidget<GX_MULTI_LINE_TEXT_BUTTON>(
    "a01Lbl", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT, {131, 78, 400, 147}, nullptr,
    nullptr, offsetof(MENU6SCREEN_CONTROL_BLOCK, Menu6Screen_a01Lbl), &Menu6Screen_a01Lbl_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES Menu6Screen_a01Btn_properties = {
    GX_PIXELMAP_ID_S_NV_H_CTRL, GX_PIXELMAP_ID_S_NV_H_CTRL, GX_PIXELMAP_ID_S_NV_H_CTRL};
// a01Btn links on to the Header, and the Header links on to TaskBtn9, which ends Menu6Screen's
// chain.
const GX_STUDIO_WIDGET Menu6Screen_a01Btn_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "a01Btn", IDB_MENU6_A01_BTNFUNC,
    GX_STYLE_ENABLED | GX_STYLE_HALIGN_LEFT | GX_STYLE_VALIGN_CENTER | GX_STYLE_BORDER_THICK,
    {41, 78, 400, 147}, &Menu6Screen_Header_define, &Menu6Screen_a01Lbl_define,
    offsetof(MENU6SCREEN_CONTROL_BLOCK, Menu6Screen_a01Btn), &Menu6Screen_a01Btn_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES Menu6Screen_TaskBtn0_properties = {
    GX_PIXELMAP_ID_T_BT_ARRREV, GX_PIXELMAP_ID_T_BT_ARRREV, GX_PIXELMAP_ID_T_BT_ARRREV};
const GX_STUDIO_WIDGET Menu6Screen_TaskBtn0_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "TaskBtn0", IDB_MENU6_TASK_BTN_0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {6, 405, 75, 474},
    &Menu6Screen_a01Btn_define, nullptr, offsetof(MENU6SCREEN_CONTROL_BLOCK, Menu6Screen_TaskBtn0),
    &Menu6Screen_TaskBtn0_properties);

const GX_ML_TEXT_BUTTON_PROPERTIES Menu6Screen_c01Lbl_properties =
    tlqTextProperties(GX_STRING_ID_T_SVCFUNCTIONS, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
const GX_STUDIO_WIDGET Menu6Screen_c01Lbl_define = tlqWidget<GX_MULTI_LINE_TEXT_BUTTON>(
    "c01Lbl", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT, {131, 270, 400, 339}, nullptr,
    nullptr, offsetof(MENU6SCREEN_CONTROL_BLOCK, Menu6Screen_c01Lbl), &Menu6Screen_c01Lbl_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES Menu6Screen_c01Btn_properties = {
    GX_PIXELMAP_ID_S_NV_SRV, GX_PIXELMAP_ID_S_NV_SRV, GX_PIXELMAP_ID_S_NV_SRV};
// The full Menu6Screen chain, from the screen's child, is b01Btn, a02Btn, c02Btn, b02Btn, c01Btn,
// TaskBtn0, a01Btn, Header, TaskBtn9.
const GX_STUDIO_WIDGET Menu6Screen_c01Btn_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "c01Btn", IDB_MENU6_C01_BTNFUNC,
    GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_HALIGN_LEFT | GX_STYLE_VALIGN_CENTER,
    {42, 270, 401, 339}, &Menu6Screen_TaskBtn0_define, &Menu6Screen_c01Lbl_define,
    offsetof(MENU6SCREEN_CONTROL_BLOCK, Menu6Screen_c01Btn), &Menu6Screen_c01Btn_properties);

const GX_ML_TEXT_BUTTON_PROPERTIES Menu6Screen_b02Lbl_properties =
    tlqTextProperties(GX_STRING_ID_T_UPDATEFIRMWARE, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
const GX_STUDIO_WIDGET Menu6Screen_b02Lbl_define = tlqWidget<GX_MULTI_LINE_TEXT_BUTTON>(
    "b02Lbl", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT, {521, 174, 790, 243}, nullptr,
    nullptr, offsetof(MENU6SCREEN_CONTROL_BLOCK, Menu6Screen_b02Lbl), &Menu6Screen_b02Lbl_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES Menu6Screen_b02Btn_properties = {
    GX_PIXELMAP_ID_S_NV_UPG, GX_PIXELMAP_ID_S_NV_UPG, GX_PIXELMAP_ID_S_NV_UPG};
const GX_STUDIO_WIDGET Menu6Screen_b02Btn_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "b02Btn", IDB_MENU6_B02_BTNFUNC,
    GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_HALIGN_LEFT | GX_STYLE_VALIGN_CENTER,
    {431, 174, 790, 243}, &Menu6Screen_c01Btn_define, &Menu6Screen_b02Lbl_define,
    offsetof(MENU6SCREEN_CONTROL_BLOCK, Menu6Screen_b02Btn), &Menu6Screen_b02Btn_properties);

const GX_ML_TEXT_BUTTON_PROPERTIES Menu6Screen_c02Lbl_properties =
    tlqTextProperties(GX_STRING_ID_T_ABOUT, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
const GX_STUDIO_WIDGET Menu6Screen_c02Lbl_define = tlqWidget<GX_MULTI_LINE_TEXT_BUTTON>(
    "c02Lbl", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT, {521, 270, 790, 339}, nullptr,
    nullptr, offsetof(MENU6SCREEN_CONTROL_BLOCK, Menu6Screen_c02Lbl), &Menu6Screen_c02Lbl_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES Menu6Screen_c02Btn_properties = {
    GX_PIXELMAP_ID_S_NV_ABT, GX_PIXELMAP_ID_S_NV_ABT, GX_PIXELMAP_ID_S_NV_ABT};
const GX_STUDIO_WIDGET Menu6Screen_c02Btn_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "c02Btn", IDB_MENU6_C02_BTNFUNC, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {431, 270, 790, 339},
    &Menu6Screen_b02Btn_define, &Menu6Screen_c02Lbl_define,
    offsetof(MENU6SCREEN_CONTROL_BLOCK, Menu6Screen_c02Btn), &Menu6Screen_c02Btn_properties);

const GX_ML_TEXT_BUTTON_PROPERTIES Menu6Screen_a02Lbl_properties =
    tlqTextProperties(GX_STRING_ID_T_DATEANDTIME, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
const GX_STUDIO_WIDGET Menu6Screen_a02Lbl_define = tlqWidget<GX_MULTI_LINE_TEXT_BUTTON>(
    "a02Lbl", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT, {521, 78, 790, 147}, nullptr,
    nullptr, offsetof(MENU6SCREEN_CONTROL_BLOCK, Menu6Screen_a02Lbl), &Menu6Screen_a02Lbl_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES Menu6Screen_a02Btn_properties = {
    GX_PIXELMAP_ID_S_NV_DT, GX_PIXELMAP_ID_S_NV_DT, GX_PIXELMAP_ID_S_NV_DT};
const GX_STUDIO_WIDGET Menu6Screen_a02Btn_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "a02Btn", IDB_MENU6_A02_BTNFUNC, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {431, 78, 790, 147},
    &Menu6Screen_c02Btn_define, &Menu6Screen_a02Lbl_define,
    offsetof(MENU6SCREEN_CONTROL_BLOCK, Menu6Screen_a02Btn), &Menu6Screen_a02Btn_properties);

const GX_ML_TEXT_BUTTON_PROPERTIES Menu6Screen_b01Lbl_properties =
    tlqTextProperties(GX_STRING_ID_T_EXPORT_LOG, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
const GX_STUDIO_WIDGET Menu6Screen_b01Lbl_define = tlqWidget<GX_MULTI_LINE_TEXT_BUTTON>(
    "b01Lbl", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT, {131, 174, 400, 243}, nullptr,
    nullptr, offsetof(MENU6SCREEN_CONTROL_BLOCK, Menu6Screen_b01Lbl), &Menu6Screen_b01Lbl_properties);

// This is the only pixelmap button in the file whose disabled pixelmap differs from its normal
// one. Disabling b01Btn therefore changes how it looks, while the other buttons look the same
// whether or not they are enabled.
const GX_PIXELMAP_BUTTON_PROPERTIES Menu6Screen_b01Btn_properties = {
    GX_PIXELMAP_ID_S_NV_XLOG, GX_PIXELMAP_ID_S_NV_XLOG, GX_PIXELMAP_ID_S_NV_XLOG_DISABLED};
const GX_STUDIO_WIDGET Menu6Screen_b01Btn_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "b01Btn", IDB_MENU6_B01_BTNFUNC, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {41, 174, 400, 243},
    &Menu6Screen_a02Btn_define, &Menu6Screen_b01Lbl_define,
    offsetof(MENU6SCREEN_CONTROL_BLOCK, Menu6Screen_b01Btn), &Menu6Screen_b01Btn_properties);

// Menu6Screen uses the same wallpaper as the other menu screens.
const GX_WINDOW_PROPERTIES Menu6Screen_properties = {GX_PIXELMAP_ID_S_BG_FDN};

// ----- AlarmSettingScreen -----

const GX_PROMPT_PROPERTIES AlarmSettingScreen_TitleStr_properties =
    tlqTextProperties(0, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// TitleStr has string id 0 and exactly the same rectangle as TitleGX, {0,50,799,84}, so the two
// prompts draw in the same 800 by 35 band just below the header. Neither title prompt sets
// GX_STYLE_ENABLED.
const GX_STUDIO_WIDGET AlarmSettingScreen_TitleStr_define = tlqWidget<GX_PROMPT>(
    "TitleStr", 0, GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER, {0, 50, 799, 84}, nullptr, nullptr,
    offsetof(ALARMSETTINGSCREEN_CONTROL_BLOCK, AlarmSettingScreen_TitleStr),
    &AlarmSettingScreen_TitleStr_properties);

const GX_PROMPT_PROPERTIES AlarmSettingScreen_TitleGX_properties =
    tlqTextProperties(GX_STRING_ID_T_SET_TEMP_ALARM_PARAMS, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_WHITE);
// TitleGX links to TitleStr, so TitleStr ends AlarmSettingScreen's chain and is the last part
// created in it.
const GX_STUDIO_WIDGET AlarmSettingScreen_TitleGX_define =
    tlqWidget<GX_PROMPT>("TitleGX", 0, GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER, {0, 50, 799, 84},
                         &AlarmSettingScreen_TitleStr_define, nullptr,
                         offsetof(ALARMSETTINGSCREEN_CONTROL_BLOCK, AlarmSettingScreen_TitleGX),
                         &AlarmSettingScreen_TitleGX_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES AlarmSettingScreen_TaskBtn9_properties = {
    GX_PIXELMAP_ID_T_BT_ARRFWD, GX_PIXELMAP_ID_T_BT_ARRFWD, GX_PIXELMAP_ID_T_BT_ARRFWD};
// TaskBtn9 links on to the two title prompts, which places them after the task buttons in the
// chain.
const GX_STUDIO_WIDGET AlarmSettingScreen_TaskBtn9_define =
    tlqWidget<GX_PIXELMAP_BUTTON>("TaskBtn9", IDB_ALARM_TASK_BTN_9, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT,
                                  {725, 405, 794, 474}, &AlarmSettingScreen_TitleGX_define, nullptr,
                                  offsetof(ALARMSETTINGSCREEN_CONTROL_BLOCK, AlarmSettingScreen_TaskBtn9),
                                  &AlarmSettingScreen_TaskBtn9_properties);

// Only the normal pixelmap is set here; the selected and disabled ids are 0. The alarm and about
// back buttons sit at {5,405,74,474}, one pixel further left than the menu back buttons.
const GX_PIXELMAP_BUTTON_PROPERTIES AlarmSettingScreen_TaskBtn0_properties = {GX_PIXELMAP_ID_T_BT_CANCEL, 0,
                                                                              0};
const GX_STUDIO_WIDGET AlarmSettingScreen_TaskBtn0_define =
    tlqWidget<GX_PIXELMAP_BUTTON>("TaskBtn0", IDB_ALARM_TASK_BTN_0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT,
                                  {5, 405, 74, 474}, &AlarmSettingScreen_TaskBtn9_define, nullptr,
                                  offsetof(ALARMSETTINGSCREEN_CONTROL_BLOCK, AlarmSettingScreen_TaskBtn0),
                                  &AlarmSettingScreen_TaskBtn0_properties);

const GX_PROMPT_PROPERTIES AlarmSettingScreen_MaxUOM_properties =
    tlqTextProperties(GX_STRING_ID_U_DEGC, GX_FONT_ID_NS_BOLD_40, GX_COLOR_ID_A_KRV_WHITE);
// The unit prompt is left-aligned so its text sits against the value to its left. Each threshold
// group shows its reading as three prompts side by side: sign, value and unit.
const GX_STUDIO_WIDGET AlarmSettingScreen_MaxUOM_define = tlqWidget<GX_PROMPT>(
    "MaxUOM", 0, GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT, {537, 180, 586, 249}, nullptr, nullptr,
    offsetof(ALARMSETTINGSCREEN_CONTROL_BLOCK, AlarmSettingScreen_MaxUOM),
    &AlarmSettingScreen_MaxUOM_properties);

const GX_PROMPT_PROPERTIES AlarmSettingScreen_MaxSign_properties =
    tlqTextProperties(GX_STRING_ID_C_PLUS, GX_FONT_ID_NS_BOLD_40, GX_COLOR_ID_A_KRV_WHITE);
// In the maximum group, the sign box runs from 422 to 451, the value from 452 to 536 and the unit
// from 537 to 586. The boxes touch, and the sign is right-aligned, so sign, value and unit read as
// one line centred on the value.
const GX_STUDIO_WIDGET AlarmSettingScreen_MaxSign_define =
    tlqWidget<GX_PROMPT>("MaxSign", 0, GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT, {422, 180, 451, 249},
                         &AlarmSettingScreen_MaxUOM_define, nullptr,
                         offsetof(ALARMSETTINGSCREEN_CONTROL_BLOCK, AlarmSettingScreen_MaxSign),
                         &AlarmSettingScreen_MaxSign_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES AlarmSettingScreen_MaxBtnRgt_properties = {0, 0, 0};
// GX_STYLE_BUTTON_REPEAT makes the button keep sending clicks while it is held down, so a held
// arrow steps the value repeatedly. All four repeat buttons here have 0 for every pixelmap id in
// this table.
const GX_STUDIO_WIDGET AlarmSettingScreen_MaxBtnRgt_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "MaxBtnRgt", IDB_ALARM_MAX_BTN_RGT, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_BUTTON_REPEAT,
    {520, 251, 589, 320}, &AlarmSettingScreen_MaxSign_define, nullptr,
    offsetof(ALARMSETTINGSCREEN_CONTROL_BLOCK, AlarmSettingScreen_MaxBtnRgt),
    &AlarmSettingScreen_MaxBtnRgt_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES AlarmSettingScreen_MaxBtnLft_properties = {0, 0, 0};
const GX_STUDIO_WIDGET AlarmSettingScreen_MaxBtnLft_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "MaxBtnLft", IDB_ALARM_MAX_BTN_LFT, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_BUTTON_REPEAT,
    {406, 250, 475, 319}, &AlarmSettingScreen_MaxBtnRgt_define, nullptr,
    offsetof(ALARMSETTINGSCREEN_CONTROL_BLOCK, AlarmSettingScreen_MaxBtnLft),
    &AlarmSettingScreen_MaxBtnLft_properties);

const GX_PROMPT_PROPERTIES AlarmSettingScreen_MaxValue_properties =
    tlqTextProperties(GX_STRING_ID_N_1_0, GX_FONT_ID_NS_BOLD_40, GX_COLOR_ID_A_KRV_WHITE);
// The value prompt starts with a string resource in the table. It uses the same 40-point bold
// white font as the sign and unit so the three match in height.
const GX_STUDIO_WIDGET AlarmSettingScreen_MaxValue_define =
    tlqWidget<GX_PROMPT>("MaxValue", 0, GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER, {452, 180, 536, 249},
                         &AlarmSettingScreen_MaxBtnLft_define, nullptr,
                         offsetof(ALARMSETTINGSCREEN_CONTROL_BLOCK, AlarmSettingScreen_MaxValue),
                         &AlarmSettingScreen_MaxValue_properties);

const GX_ML_TEXT_VIEW_PROPERTIES AlarmSettingScreen_MaxTitle_properties =
    tlqTextViewProperties(GX_STRING_ID_T_MAXIMUM_THRESH, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_BLACK);
// The group titles are multi-line text views in black 24-point bold, above the 40-point white
// value row. Each title box is 65 pixels tall, from y 116 to 180.
const GX_STUDIO_WIDGET AlarmSettingScreen_MaxTitle_define = tlqWidget<GX_MULTI_LINE_TEXT_VIEW>(
    "MaxTitle", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER, {405, 116, 586, 180},
    &AlarmSettingScreen_MaxValue_define, nullptr,
    offsetof(ALARMSETTINGSCREEN_CONTROL_BLOCK, AlarmSettingScreen_MaxTitle),
    &AlarmSettingScreen_MaxTitle_properties);

const GX_WINDOW_PROPERTIES AlarmSettingScreen_Maximum_properties = {0};
// Maximum is a plain window used as a group. Its wallpaper id is 0, it uses the transparent style,
// and its child chain is MaxTitle, MaxValue, MaxBtnLft, MaxBtnRgt, MaxSign, MaxUOM. The group's
// sibling is TaskBtn0, which puts the task buttons and titles after the four groups in the screen
// chain.
const GX_STUDIO_WIDGET AlarmSettingScreen_Maximum_define =
    tlqWidget<GX_WINDOW>("Maximum", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {405, 110, 586, 319},
                         &AlarmSettingScreen_TaskBtn0_define, &AlarmSettingScreen_MaxTitle_define,
                         offsetof(ALARMSETTINGSCREEN_CONTROL_BLOCK, AlarmSettingScreen_Maximum),
                         &AlarmSettingScreen_Maximum_properties);

const GX_PROMPT_PROPERTIES AlarmSettingScreen_MinUOM_properties =
    tlqTextProperties(GX_STRING_ID_U_DEGC, GX_FONT_ID_NS_BOLD_40, GX_COLOR_ID_A_KRV_WHITE);
const GX_STUDIO_WIDGET AlarmSettingScreen_MinUOM_define = tlqWidget<GX_PROMPT>(
    "MinUOM", 0, GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT, {345, 180, 394, 249}, nullptr, nullptr,
    offsetof(ALARMSETTINGSCREEN_CONTROL_BLOCK, AlarmSettingScreen_MinUOM),
    &AlarmSettingScreen_MinUOM_properties);

const GX_PROMPT_PROPERTIES AlarmSettingScreen_MinSign_properties =
    tlqTextProperties(GX_STRING_ID_C_HYPHEN, GX_FONT_ID_NS_BOLD_40, GX_COLOR_ID_A_KRV_WHITE);
// In the minimum group, the sign box runs from 228 to 257, the value from 259 to 343 and the unit
// from 345 to 394, with a one-pixel gap between neighbours. The minimum sign prompt uses the
// hyphen string where the maximum uses the plus string.
const GX_STUDIO_WIDGET AlarmSettingScreen_MinSign_define =
    tlqWidget<GX_PROMPT>("MinSign", 0, GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT, {228, 180, 257, 249},
                         &AlarmSettingScreen_MinUOM_define, nullptr,
                         offsetof(ALARMSETTINGSCREEN_CONTROL_BLOCK, AlarmSettingScreen_MinSign),
                         &AlarmSettingScreen_MinSign_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES AlarmSettingScreen_MinBtnRgt_properties = {0, 0, 0};
const GX_STUDIO_WIDGET AlarmSettingScreen_MinBtnRgt_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "MinBtnRgt", IDB_ALARM_MIN_BTN_LFT, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_BUTTON_REPEAT,
    {325, 250, 394, 319}, &AlarmSettingScreen_MinSign_define, nullptr,
    offsetof(ALARMSETTINGSCREEN_CONTROL_BLOCK, AlarmSettingScreen_MinBtnRgt),
    &AlarmSettingScreen_MinBtnRgt_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES AlarmSettingScreen_MinBtnLft_properties = {0, 0, 0};
// The two minimum step buttons sit at the group's edges, 215 to 284 and 325 to 394, each 70 pixels
// square on the row from y 250 to 319.
const GX_STUDIO_WIDGET AlarmSettingScreen_MinBtnLft_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "MinBtnLft", IDB_ALARM_MIN_BTN_RGT, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_BUTTON_REPEAT,
    {215, 250, 284, 319}, &AlarmSettingScreen_MinBtnRgt_define, nullptr,
    offsetof(ALARMSETTINGSCREEN_CONTROL_BLOCK, AlarmSettingScreen_MinBtnLft),
    &AlarmSettingScreen_MinBtnLft_properties);

const GX_PROMPT_PROPERTIES AlarmSettingScreen_MinValue_properties =
    tlqTextProperties(GX_STRING_ID_N_1_0, GX_FONT_ID_NS_BOLD_40, GX_COLOR_ID_A_KRV_WHITE);
const GX_STUDIO_WIDGET AlarmSettingScreen_MinValue_define =
    tlqWidget<GX_PROMPT>("MinValue", 0, GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER, {259, 180, 343, 249},
                         &AlarmSettingScreen_MinBtnLft_define, nullptr,
                         offsetof(ALARMSETTINGSCREEN_CONTROL_BLOCK, AlarmSettingScreen_MinValue),
                         &AlarmSettingScreen_MinValue_properties);

const GX_ML_TEXT_VIEW_PROPERTIES AlarmSettingScreen_MinTitle_properties =
    tlqTextViewProperties(GX_STRING_ID_T_MINIMUM_THRESH, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_BLACK);
const GX_STUDIO_WIDGET AlarmSettingScreen_MinTitle_define = tlqWidget<GX_MULTI_LINE_TEXT_VIEW>(
    "MinTitle", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER, {213, 116, 394, 180},
    &AlarmSettingScreen_MinValue_define, nullptr,
    offsetof(ALARMSETTINGSCREEN_CONTROL_BLOCK, AlarmSettingScreen_MinTitle),
    &AlarmSettingScreen_MinTitle_properties);

const GX_WINDOW_PROPERTIES AlarmSettingScreen_Minimum_properties = {0};
// Minimum is laid out like Maximum, one column to its left. Its sibling link points to Maximum.
const GX_STUDIO_WIDGET AlarmSettingScreen_Minimum_define =
    tlqWidget<GX_WINDOW>("Minimum", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {213, 110, 394, 319},
                         &AlarmSettingScreen_Maximum_define, &AlarmSettingScreen_MinTitle_define,
                         offsetof(ALARMSETTINGSCREEN_CONTROL_BLOCK, AlarmSettingScreen_Minimum),
                         &AlarmSettingScreen_Minimum_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES AlarmSettingScreen_DelayBtnRgt_properties = {0, 0, 0};
// The delay group has no sign or unit prompts. Its right step button ends the group's child chain,
// which is why its sibling is nullptr.
const GX_STUDIO_WIDGET AlarmSettingScreen_DelayBtnRgt_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "DelayBtnRgt", IDB_ALARM_DELAY_BTN_RGT, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_BUTTON_REPEAT,
    {709, 250, 778, 319}, nullptr, nullptr,
    offsetof(ALARMSETTINGSCREEN_CONTROL_BLOCK, AlarmSettingScreen_DelayBtnRgt),
    &AlarmSettingScreen_DelayBtnRgt_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES AlarmSettingScreen_DelayBtnLft_properties = {0, 0, 0};
const GX_STUDIO_WIDGET AlarmSettingScreen_DelayBtnLft_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "DelayBtnLft", IDB_ALARM_DELAY_BTN_LFT, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_BUTTON_REPEAT,
    {597, 250, 666, 319}, &AlarmSettingScreen_DelayBtnRgt_define, nullptr,
    offsetof(ALARMSETTINGSCREEN_CONTROL_BLOCK, AlarmSettingScreen_DelayBtnLft),
    &AlarmSettingScreen_DelayBtnLft_properties);

const GX_PROMPT_PROPERTIES AlarmSettingScreen_DelayValue_properties =
    tlqTextProperties(GX_STRING_ID_C__1, GX_FONT_ID_NS_BOLD_40, GX_COLOR_ID_A_KRV_WHITE);
// DelayValue spans the whole group width, 597 to 778, because no sign or unit shares its row.
const GX_STUDIO_WIDGET AlarmSettingScreen_DelayValue_define =
    tlqWidget<GX_PROMPT>("DelayValue", 0, GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER, {597, 180, 778, 249},
                         &AlarmSettingScreen_DelayBtnLft_define, nullptr,
                         offsetof(ALARMSETTINGSCREEN_CONTROL_BLOCK, AlarmSettingScreen_DelayValue),
                         &AlarmSettingScreen_DelayValue_properties);

const GX_ML_TEXT_VIEW_PROPERTIES AlarmSettingScreen_DelayTitle_properties =
    tlqTextViewProperties(GX_STRING_ID_T_DELAY_IN_MIN, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_BLACK);
const GX_STUDIO_WIDGET AlarmSettingScreen_DelayTitle_define = tlqWidget<GX_MULTI_LINE_TEXT_VIEW>(
    "DelayTitle", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER, {597, 116, 778, 180},
    &AlarmSettingScreen_DelayValue_define, nullptr,
    offsetof(ALARMSETTINGSCREEN_CONTROL_BLOCK, AlarmSettingScreen_DelayTitle),
    &AlarmSettingScreen_DelayTitle_properties);

const GX_WINDOW_PROPERTIES AlarmSettingScreen_Delay_properties = {0};
// Delay is created before Minimum and Maximum even though it is the rightmost group on screen. The
// chain order is Status, Delay, Minimum, Maximum, not left to right.
const GX_STUDIO_WIDGET AlarmSettingScreen_Delay_define =
    tlqWidget<GX_WINDOW>("Delay", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {597, 110, 778, 319},
                         &AlarmSettingScreen_Minimum_define, &AlarmSettingScreen_DelayTitle_define,
                         offsetof(ALARMSETTINGSCREEN_CONTROL_BLOCK, AlarmSettingScreen_Delay),
                         &AlarmSettingScreen_Delay_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES AlarmSettingScreen_StatusBtn_properties = {0, 0, 0};
// StatusBtn has no repeat style, so holding it sends a single click. Its box, 77 to 146, is
// centred in the Status group: both have their midpoint at x 111.5, since (21 + 202) / 2 = (77 +
// 146) / 2.
const GX_STUDIO_WIDGET AlarmSettingScreen_StatusBtn_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "StatusBtn", IDB_ALARM_STATUS_BTN, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {77, 250, 146, 319}, nullptr,
    nullptr, offsetof(ALARMSETTINGSCREEN_CONTROL_BLOCK, AlarmSettingScreen_StatusBtn),
    &AlarmSettingScreen_StatusBtn_properties);

const GX_PROMPT_PROPERTIES AlarmSettingScreen_StatusValue_properties =
    tlqTextProperties(GX_STRING_ID_T_ENABLED, GX_FONT_ID_NS_BOLD_40, GX_COLOR_ID_A_KRV_WHITE);
const GX_STUDIO_WIDGET AlarmSettingScreen_StatusValue_define =
    tlqWidget<GX_PROMPT>("StatusValue", 0, GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER, {21, 180, 202, 249},
                         &AlarmSettingScreen_StatusBtn_define, nullptr,
                         offsetof(ALARMSETTINGSCREEN_CONTROL_BLOCK, AlarmSettingScreen_StatusValue),
                         &AlarmSettingScreen_StatusValue_properties);

const GX_ML_TEXT_VIEW_PROPERTIES AlarmSettingScreen_StatusTitle_properties =
    tlqTextViewProperties(GX_STRING_ID_T_STATUS_R, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_BLACK);
const GX_STUDIO_WIDGET AlarmSettingScreen_StatusTitle_define = tlqWidget<GX_MULTI_LINE_TEXT_VIEW>(
    "StatusTitle", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER, {22, 116, 203, 180},
    &AlarmSettingScreen_StatusValue_define, nullptr,
    offsetof(ALARMSETTINGSCREEN_CONTROL_BLOCK, AlarmSettingScreen_StatusTitle),
    &AlarmSettingScreen_StatusTitle_properties);

const GX_WINDOW_PROPERTIES AlarmSettingScreen_Status_properties = {0};
// The four groups are each 182 wide and 210 tall (y 110 to 319). They start at x 21, 213, 405 and
// 597, a step of 192, so 10 pixels separate neighbours. Inside each group, the title row runs from
// y 116 to 180, the value row from 180 to 249, and the button row from 250 to 319.
const GX_STUDIO_WIDGET AlarmSettingScreen_Status_define =
    tlqWidget<GX_WINDOW>("Status", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {21, 110, 202, 319},
                         &AlarmSettingScreen_Delay_define, &AlarmSettingScreen_StatusTitle_define,
                         offsetof(ALARMSETTINGSCREEN_CONTROL_BLOCK, AlarmSettingScreen_Status),
                         &AlarmSettingScreen_Status_properties);

// The Header is the head of AlarmSettingScreen's chain, named by the screen definition as its
// child. From it the chain runs through Status, Delay, Minimum, Maximum, TaskBtn0, TaskBtn9,
// TitleGX and TitleStr.
const GX_STUDIO_WIDGET AlarmSettingScreen_Header_define = tlqWidget<TlqTemplateOf<TPLHD_CONTROL_BLOCK>>(
    "Header", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {0, 0, 799, 34}, &AlarmSettingScreen_Status_define,
    nullptr, offsetof(ALARMSETTINGSCREEN_CONTROL_BLOCK, AlarmSettingScreen_Header),
    &tplHd_template_properties);

// The alarm screen uses its own wallpaper id rather than the menu background.
const GX_WINDOW_PROPERTIES AlarmSettingScreen_properties = {GX_PIXELMAP_ID_S_BG_SLCUUU_182};

// ----- AboutScreen -----

const GX_ML_TEXT_VIEW_PROPERTIES AboutScreen_AboutModPartData_properties =
    tlqTextViewProperties(GX_STRING_ID_S_MOD_PART_DATA, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_BLACK);
// The data text view is left-aligned from x 353. The label view to its left is right-aligned up to
// 346, so labels and data meet across a 6-pixel gutter. Both views span y 67 to 281.
const GX_STUDIO_WIDGET AboutScreen_AboutModPartData_define = tlqWidget<GX_MULTI_LINE_TEXT_VIEW>(
    "AboutModPartData", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT, {353, 67, 752, 281},
    nullptr, nullptr, offsetof(ABOUTSCREEN_CONTROL_BLOCK, AboutScreen_AboutModPartData),
    &AboutScreen_AboutModPartData_properties);

const GX_ML_TEXT_VIEW_PROPERTIES AboutScreen_AboutModPartLbls_properties =
    tlqTextViewProperties(GX_STRING_ID_S_MOD_PART_LBL, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_A_KRV_BLACK);
// AboutModPartLbls links to AboutModPartData, which ends the AboutScreen chain.
const GX_STUDIO_WIDGET AboutScreen_AboutModPartLbls_define = tlqWidget<GX_MULTI_LINE_TEXT_VIEW>(
    "AboutModPartLbls", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT, {22, 67, 346, 281},
    &AboutScreen_AboutModPartData_define, nullptr,
    offsetof(ABOUTSCREEN_CONTROL_BLOCK, AboutScreen_AboutModPartLbls),
    &AboutScreen_AboutModPartLbls_properties);

// TaskBtn9 on this screen is a pixelmap prompt, not a pixelmap button, yet it still carries the id
// IDB_ABOUT_TASK_BTN_9. Its string id is 0, and only one of its six pixelmap slots is non-zero.
const GX_PIXELMAP_PROMPT_PROPERTIES AboutScreen_TaskBtn9_properties = tlqPixelmapPromptProperties(
    0, GX_FONT_ID_PROMPT, GX_COLOR_ID_TEXT, 0, GX_PIXELMAP_ID_ICON_ZOOM_IN, 0, 0, 0, 0);
const GX_STUDIO_WIDGET AboutScreen_TaskBtn9_define = tlqWidget<GX_PIXELMAP_PROMPT>(
    "TaskBtn9", IDB_ABOUT_TASK_BTN_9, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {725, 405, 794, 474}, &AboutScreen_AboutModPartLbls_define, nullptr,
    offsetof(ABOUTSCREEN_CONTROL_BLOCK, AboutScreen_TaskBtn9), &AboutScreen_TaskBtn9_properties);

const GX_ML_TEXT_BUTTON_PROPERTIES AboutScreen_AboutMfgButton_properties =
    tlqTextProperties(GX_STRING_ID_S_MFG_BY, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE);
// The manufacturer text spans the full width, 0 to 799, from y 280 to 401, directly above the task
// row. Its id is 0, so it cannot be told apart by id.
const GX_STUDIO_WIDGET AboutScreen_AboutMfgButton_define = tlqWidget<GX_MULTI_LINE_TEXT_BUTTON>(
    "AboutMfgButton", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER, {0, 280, 799, 401},
    &AboutScreen_TaskBtn9_define, nullptr, offsetof(ABOUTSCREEN_CONTROL_BLOCK, AboutScreen_AboutMfgButton),
    &AboutScreen_AboutMfgButton_properties);

// The six pixelmap ids after the colour form two groups of three: the first group uses the
// back-arrow pixelmap and the second the settings pixelmap.
const GX_PIXELMAP_PROMPT_PROPERTIES AboutScreen_TaskBtn0_properties = tlqPixelmapPromptProperties(
    0, GX_FONT_ID_PROMPT, GX_COLOR_ID_TEXT, GX_PIXELMAP_ID_T_BT_ARRREV, GX_PIXELMAP_ID_T_BT_ARRREV,
    GX_PIXELMAP_ID_T_BT_ARRREV, GX_PIXELMAP_ID_T_NV_SETTINGS, GX_PIXELMAP_ID_T_NV_SETTINGS,
    GX_PIXELMAP_ID_T_NV_SETTINGS);
const GX_STUDIO_WIDGET AboutScreen_TaskBtn0_define = tlqWidget<GX_PIXELMAP_PROMPT>(
    "TaskBtn0", IDB_ABOUT_TASK_BTN_0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {5, 405, 74, 474}, &AboutScreen_AboutMfgButton_define, nullptr,
    offsetof(ABOUTSCREEN_CONTROL_BLOCK, AboutScreen_TaskBtn0), &AboutScreen_TaskBtn0_properties);

// AboutScreen's chain runs Header, TaskBtn0, AboutMfgButton, TaskBtn9, AboutModPartLbls,
// AboutModPartData.
const GX_STUDIO_WIDGET AboutScreen_Header_define = tlqWidget<TlqTemplateOf<TPLHD_CONTROL_BLOCK>>(
    "Header", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {0, 0, 799, 34}, &AboutScreen_TaskBtn0_define,
    nullptr, offsetof(ABOUTSCREEN_CONTROL_BLOCK, AboutScreen_Header), &tplHd_template_properties);

const GX_WINDOW_PROPERTIES AboutScreen_properties = {GX_PIXELMAP_ID_S_BG_ABOUT};

// ----- MenuTempCtrlScreen -----

const GX_WINDOW_PROPERTIES MenuTempCtrlScreen_properties = {GX_PIXELMAP_ID_S_BG_FDN};

// ----- MenuSettingsScreen -----

const GX_WINDOW_PROPERTIES MenuSettingsScreen_properties = {GX_PIXELMAP_ID_S_BG_FDN};

} // namespace

// extern is required because a const object at namespace scope otherwise has internal linkage in
// C++, and other files could not link to the screen definitions. The parts above stay in the
// unnamed namespace and so remain private to this file. Each screen is 800 by 480, {0,0,799,479}.
// The menu screens pass 0 for both style and status. The child pointer must name the head of the
// screen's sibling chain.
extern const GX_STUDIO_WIDGET Menu2Screen_define = tlqScreen<MENU2SCREEN_CONTROL_BLOCK>(
    "Menu2Screen", 0, 0, GX_COLOR_ID_WINDOW_FILL, {0, 0, 799, 479}, &Menu2Screen_TaskBtn0_define,
    &Menu2Screen_properties, Menu6ScreenEventHandler);

// Menu4Screen's child is b01Btn, the head of its chain. Naming any later part, such as TaskBtn0,
// would drop every part before it (here b01Btn, a02Btn and b02Btn) from the screen.
extern const GX_STUDIO_WIDGET Menu4Screen_define = tlqScreen<MENU4SCREEN_CONTROL_BLOCK>(
    "Menu4Screen", 0, 0, GX_COLOR_ID_WINDOW_FILL, {0, 0, 799, 479}, &Menu4Screen_b01Btn_define,
    &Menu4Screen_properties, Menu4ScreenEventHandler);

// Menu8Screen's child b01Btn reaches all eleven Menu8 parts through the sibling links.
extern const GX_STUDIO_WIDGET Menu8Screen_define = tlqScreen<MENU8SCREEN_CONTROL_BLOCK>(
    "Menu8Screen", 0, 0, GX_COLOR_ID_WINDOW_FILL, {0, 0, 799, 479}, &Menu8Screen_b01Btn_define,
    &Menu8Screen_properties, Menu8ScreenEventHandler);

// Menu6Screen's child b01Btn reaches all nine Menu6 parts through the sibling links.
extern const GX_STUDIO_WIDGET Menu6Screen_define = tlqScreen<MENU6SCREEN_CONTROL_BLOCK>(
    "Menu6Screen", 0, 0, GX_COLOR_ID_WINDOW_FILL, {0, 0, 799, 479}, &Menu6Screen_b01Btn_define,
    &Menu6Screen_properties, Menu6ScreenEventHandler);

// Unlike the menu screens, the alarm screen sets the enabled and transparent styles and the
// GX_STATUS_ACCEPTS_FOCUS status. Its chain starts at the Header.
extern const GX_STUDIO_WIDGET AlarmSettingScreen_define = tlqScreen<ALARMSETTINGSCREEN_CONTROL_BLOCK>(
    "AlarmSettingScreen", GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, GX_STATUS_ACCEPTS_FOCUS,
    GX_COLOR_ID_WINDOW_FILL, {0, 0, 799, 479}, &AlarmSettingScreen_Header_define,
    &AlarmSettingScreen_properties, AlarmSettingScreenEventHandler);

// The about screen is enabled and accepts focus like the alarm screen, but it is not transparent.
extern const GX_STUDIO_WIDGET AboutScreen_define = tlqScreen<ABOUTSCREEN_CONTROL_BLOCK>(
    "AboutScreen", GX_STYLE_ENABLED, GX_STATUS_ACCEPTS_FOCUS, GX_COLOR_ID_WINDOW_FILL, {0, 0, 799, 479},
    &AboutScreen_Header_define, &AboutScreen_properties, AboutScreenEventHandler);

// With a nullptr child, this table gives MenuTempCtrlScreen no child widgets, only its wallpaper
// and event handler.
extern const GX_STUDIO_WIDGET MenuTempCtrlScreen_define = tlqScreen<MENUTEMPCTRLSCREEN_CONTROL_BLOCK>(
    "MenuTempCtrlScreen", 0, 0, GX_COLOR_ID_WINDOW_FILL, {0, 0, 799, 479}, nullptr,
    &MenuTempCtrlScreen_properties, MenuTempCtrlScreenEventHandler);

// MenuSettingsScreen is likewise given no child widgets by this table, only the shared menu
// wallpaper and its event handler.
extern const GX_STUDIO_WIDGET MenuSettingsScreen_define = tlqScreen<MENUSETTINGSSCREEN_CONTROL_BLOCK>(
    "MenuSettingsScreen", 0, 0, GX_COLOR_ID_WINDOW_FILL, {0, 0, 799, 479}, nullptr,
    &MenuSettingsScreen_properties, MenuSettingsScreenEventHandler);
