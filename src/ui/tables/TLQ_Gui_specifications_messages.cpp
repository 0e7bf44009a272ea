// Screen tables: the warning, progress and message screens.
#include <stddef.h>

#include "ui/tables/TLQ_Gui_specifications.h"
#include "ui/tables/TLQ_Gui_specifications_tables.h"

namespace {

// ----- SelectWarningMsgScreen -----

const GX_PIXELMAP_BUTTON_PROPERTIES SelectWarningMsgScreen_SlctBtnInc_properties = {0, 0, 0};
// Each screen's widgets form one sibling list through the next pointer. Every record names the one
// defined just before it, so the list runs in reverse order of definition from the record the
// screen passes as its child. SlctBtnInc ends the list with a null next. A record can only point
// to one already defined above it, so a new widget goes below its successor. With
// GX_STYLE_BUTTON_REPEAT the button keeps sending clicks while held, and its pixelmap properties
// are all zero.
const GX_STUDIO_WIDGET SelectWarningMsgScreen_SlctBtnInc_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "SlctBtnInc", IDB_SWM_SLCT_BTN_INC, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_BUTTON_REPEAT,
    {696, 251, 765, 320}, nullptr, nullptr,
    offsetof(SELECTWARNINGMSGSCREEN_CONTROL_BLOCK, SelectWarningMsgScreen_SlctBtnInc),
    &SelectWarningMsgScreen_SlctBtnInc_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES SelectWarningMsgScreen_SlctBtnDec_properties = {0, 0, 0};
// Rectangles give left, top, right and bottom, all inclusive: {520, 251, 589, 320} is 70 by 70
// pixels. Dec sits under the left end of the value row and Inc near its right end, both on rows
// 251 to 320, just below Value and Uom.
const GX_STUDIO_WIDGET SelectWarningMsgScreen_SlctBtnDec_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "SlctBtnDec", IDB_SWM_SLCT_BTN_DEC, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_BUTTON_REPEAT,
    {520, 251, 589, 320}, &SelectWarningMsgScreen_SlctBtnInc_define, nullptr,
    offsetof(SELECTWARNINGMSGSCREEN_CONTROL_BLOCK, SelectWarningMsgScreen_SlctBtnDec),
    &SelectWarningMsgScreen_SlctBtnDec_properties);

// MsgStr has no string id in its properties, while MsgGxID, defined further down with the same
// rectangle {20, 60, 499, 369}, has one; the two views cover exactly the same left part of the
// screen.
const GX_ML_TEXT_VIEW_PROPERTIES SelectWarningMsgScreen_MsgStr_properties =
    tlqTextViewProperties(0, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_TEXT_INPUT_TEXT);
// The offset tells creation which member of SELECTWARNINGMSGSCREEN_CONTROL_BLOCK holds this
// widget, so code with the block reaches it as that field; it must name a member of this screen's
// own block.
const GX_STUDIO_WIDGET SelectWarningMsgScreen_MsgStr_define = tlqWidget<GX_MULTI_LINE_TEXT_VIEW>(
    "MsgStr", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER, {20, 60, 499, 369},
    &SelectWarningMsgScreen_SlctBtnDec_define, nullptr,
    offsetof(SELECTWARNINGMSGSCREEN_CONTROL_BLOCK, SelectWarningMsgScreen_MsgStr),
    &SelectWarningMsgScreen_MsgStr_properties);

// TaskBtn9 and TaskBtn0 are 70-pixel squares in the bottom corners, x 725 to 794 and 5 to 74 on
// rows 405 to 474, five pixels in from the edges of the 800 by 480 screen (799 - 794 = 5, 479 -
// 474 = 5).
const GX_PIXELMAP_BUTTON_PROPERTIES SelectWarningMsgScreen_TaskBtn9_properties = {GX_PIXELMAP_ID_T_BT_ARRFWD,
                                                                                  0, 0};
const GX_STUDIO_WIDGET SelectWarningMsgScreen_TaskBtn9_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "TaskBtn9", IDB_SWM_TASK_BTN_9, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {725, 405, 794, 474},
    &SelectWarningMsgScreen_MsgStr_define, nullptr,
    offsetof(SELECTWARNINGMSGSCREEN_CONTROL_BLOCK, SelectWarningMsgScreen_TaskBtn9),
    &SelectWarningMsgScreen_TaskBtn9_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES SelectWarningMsgScreen_TaskBtn0_properties = {GX_PIXELMAP_ID_T_BT_CANCEL,
                                                                                  0, 0};
const GX_STUDIO_WIDGET SelectWarningMsgScreen_TaskBtn0_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "TaskBtn0", IDB_SWM_TASK_BTN_0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {5, 405, 74, 474},
    &SelectWarningMsgScreen_TaskBtn9_define, nullptr,
    offsetof(SELECTWARNINGMSGSCREEN_CONTROL_BLOCK, SelectWarningMsgScreen_TaskBtn0),
    &SelectWarningMsgScreen_TaskBtn0_properties);

const GX_PROMPT_PROPERTIES SelectWarningMsgScreen_Uom_properties =
    tlqTextProperties(GX_STRING_ID_U_DEGC, GX_FONT_ID_NS_BOLD_50, GX_COLOR_ID_A_KRV_WHITE);
const GX_STUDIO_WIDGET SelectWarningMsgScreen_Uom_define =
    tlqWidget<GX_PROMPT>("Uom", 0, GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT, {669, 182, 748, 251},
                         &SelectWarningMsgScreen_TaskBtn0_define, nullptr,
                         offsetof(SELECTWARNINGMSGSCREEN_CONTROL_BLOCK, SelectWarningMsgScreen_Uom),
                         &SelectWarningMsgScreen_Uom_properties);

// Value (right-aligned, x 523 to 668) and Uom (left-aligned, x 669 to 748) share rows 182 to 251
// and touch, so the number and its unit meet at x 668/669 with no gap from the layout.
const GX_PROMPT_PROPERTIES SelectWarningMsgScreen_Value_properties =
    tlqTextProperties(GX_STRING_ID_N_37_0, GX_FONT_ID_NS_BOLD_50, GX_COLOR_ID_A_KRV_WHITE);
const GX_STUDIO_WIDGET SelectWarningMsgScreen_Value_define =
    tlqWidget<GX_PROMPT>("Value", 0, GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT, {523, 182, 668, 251},
                         &SelectWarningMsgScreen_Uom_define, nullptr,
                         offsetof(SELECTWARNINGMSGSCREEN_CONTROL_BLOCK, SelectWarningMsgScreen_Value),
                         &SelectWarningMsgScreen_Value_properties);

// Desc spans x 520 to 765, the same width as the Dec and Inc pair, and sits above the value row.
// Unlike the buttons it lacks GX_STYLE_ENABLED.
const GX_ML_TEXT_BUTTON_PROPERTIES SelectWarningMsgScreen_Desc_properties =
    tlqTextProperties(GX_STRING_ID_T_REF_R_VALUE, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_BLACK);
const GX_STUDIO_WIDGET SelectWarningMsgScreen_Desc_define = tlqWidget<GX_MULTI_LINE_TEXT_BUTTON>(
    "Desc", 0, GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER, {520, 110, 765, 179},
    &SelectWarningMsgScreen_Value_define, nullptr,
    offsetof(SELECTWARNINGMSGSCREEN_CONTROL_BLOCK, SelectWarningMsgScreen_Desc),
    &SelectWarningMsgScreen_Desc_properties);

const GX_ML_TEXT_VIEW_PROPERTIES SelectWarningMsgScreen_MsgGxID_properties =
    tlqTextViewProperties(GX_STRING_ID_S_CAL_IMPORTANT, GX_FONT_ID_NS_BOLD_30, GX_COLOR_ID_TEXT_INPUT_TEXT);
const GX_STUDIO_WIDGET SelectWarningMsgScreen_MsgGxID_define = tlqWidget<GX_MULTI_LINE_TEXT_VIEW>(
    "MsgGxID", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER, {20, 60, 499, 369},
    &SelectWarningMsgScreen_Desc_define, nullptr,
    offsetof(SELECTWARNINGMSGSCREEN_CONTROL_BLOCK, SelectWarningMsgScreen_MsgGxID),
    &SelectWarningMsgScreen_MsgGxID_properties);

// The header is a template instance: TlqTemplateOf makes tlqWidget record the size of
// TPLHD_CONTROL_BLOCK and the template create function, and tplHd_template_properties gives its
// content. It covers the top 35 rows and, being defined last, is the head of this screen's list.
const GX_STUDIO_WIDGET SelectWarningMsgScreen_Header_define = tlqWidget<TlqTemplateOf<TPLHD_CONTROL_BLOCK>>(
    "Header", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {0, 0, 799, 34},
    &SelectWarningMsgScreen_MsgGxID_define, nullptr,
    offsetof(SELECTWARNINGMSGSCREEN_CONTROL_BLOCK, SelectWarningMsgScreen_Header),
    &tplHd_template_properties);

// A window's properties hold only its wallpaper pixelmap.
const GX_WINDOW_PROPERTIES SelectWarningMsgScreen_properties = {GX_PIXELMAP_ID_S_BG_SLUD_246};

// ----- ProgressScreen -----

const GX_ML_TEXT_VIEW_PROPERTIES ProgressScreen_PSMsgTextGXID_properties =
    tlqTextViewProperties(0, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE);
// PSMsgTextGXID ends this screen's list. It shares the rectangle {0, 50, 799, 285} with PSMsgText,
// and neither has a string id in the table.
const GX_STUDIO_WIDGET ProgressScreen_PSMsgTextGXID_define = tlqWidget<GX_MULTI_LINE_TEXT_VIEW>(
    "PSMsgTextGXID", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER, {0, 50, 799, 285},
    nullptr, nullptr, offsetof(PROGRESSSCREEN_CONTROL_BLOCK, ProgressScreen_PSMsgTextGXID),
    &ProgressScreen_PSMsgTextGXID_properties);

const GX_PROMPT_PROPERTIES ProgressScreen_PSStepTextRight_properties =
    tlqTextProperties(GX_STRING_ID_C__0, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE);
// The three step prompts sit edge to edge on rows 360 to 399. Left ends at 413 and is
// right-aligned, Center fills the 20 pixels from 414 to 433, and Right starts at 434 and is
// left-aligned, so their strings meet at the middle cell.
const GX_STUDIO_WIDGET ProgressScreen_PSStepTextRight_define =
    tlqWidget<GX_PROMPT>("PSStepTextRight", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT,
                         {434, 360, 733, 399}, &ProgressScreen_PSMsgTextGXID_define, nullptr,
                         offsetof(PROGRESSSCREEN_CONTROL_BLOCK, ProgressScreen_PSStepTextRight),
                         &ProgressScreen_PSStepTextRight_properties);

const GX_PROMPT_PROPERTIES ProgressScreen_PSStepTextCenter_properties =
    tlqTextProperties(GX_STRING_ID_C_EQUALS, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE);
const GX_STUDIO_WIDGET ProgressScreen_PSStepTextCenter_define = tlqWidget<GX_PROMPT>(
    "PSStepTextCenter", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER,
    {414, 360, 433, 399}, &ProgressScreen_PSStepTextRight_define, nullptr,
    offsetof(PROGRESSSCREEN_CONTROL_BLOCK, ProgressScreen_PSStepTextCenter),
    &ProgressScreen_PSStepTextCenter_properties);

// Here the header sits in the middle of the list rather than at its head. The list runs
// progress_bar, PSStepTextLeft, PSMsgText, Header, PSStepTextCenter, PSStepTextRight,
// PSMsgTextGXID, so its order does not follow the screen's layout.
const GX_STUDIO_WIDGET ProgressScreen_Header_define = tlqWidget<TlqTemplateOf<TPLHD_CONTROL_BLOCK>>(
    "Header", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {0, 0, 799, 34},
    &ProgressScreen_PSStepTextCenter_define, nullptr,
    offsetof(PROGRESSSCREEN_CONTROL_BLOCK, ProgressScreen_Header), &tplHd_template_properties);

const GX_ML_TEXT_VIEW_PROPERTIES ProgressScreen_PSMsgText_properties =
    tlqTextViewProperties(0, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE);
const GX_STUDIO_WIDGET ProgressScreen_PSMsgText_define = tlqWidget<GX_MULTI_LINE_TEXT_VIEW>(
    "PSMsgText", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER, {0, 50, 799, 285},
    &ProgressScreen_Header_define, nullptr, offsetof(PROGRESSSCREEN_CONTROL_BLOCK, ProgressScreen_PSMsgText),
    &ProgressScreen_PSMsgText_properties);

const GX_PROMPT_PROPERTIES ProgressScreen_PSStepTextLeft_properties =
    tlqTextProperties(GX_STRING_ID_S_STEP, GX_FONT_ID_NS_BOLD_24, GX_COLOR_ID_A_KRV_WHITE);
const GX_STUDIO_WIDGET ProgressScreen_PSStepTextLeft_define =
    tlqWidget<GX_PROMPT>("PSStepTextLeft", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT,
                         {2, 360, 413, 399}, &ProgressScreen_PSMsgText_define, nullptr,
                         offsetof(PROGRESSSCREEN_CONTROL_BLOCK, ProgressScreen_PSStepTextLeft),
                         &ProgressScreen_PSStepTextLeft_properties);

// The bar runs from 0 to 100 and starts at 0. GX_STYLE_PROGRESS_PERCENT together with
// GX_STYLE_PROGRESS_TEXT_DRAW draws the value as a percentage in GX_FONT_ID_NS_BOLD_40.
const GX_PROGRESS_BAR_PROPERTIES ProgressScreen_progress_bar_properties =
    tlqProgressBarProperties(0, 100, 0, GX_FONT_ID_NS_BOLD_40, GX_COLOR_ID_A_KRV_DARK_GREY);
// GenericProgressMultilineBar is the only non-zero widget id on this screen; the bar is 496 by 54
// pixels (652 - 157 + 1, 346 - 293 + 1).
const GX_STUDIO_WIDGET ProgressScreen_progress_bar_define =
    tlqWidget<GX_PROGRESS_BAR>("progress_bar", GenericProgressMultilineBar,
                               GX_STYLE_TRANSPARENT | GX_STYLE_PROGRESS_PERCENT | GX_STYLE_PROGRESS_TEXT_DRAW,
                               {157, 293, 652, 346}, &ProgressScreen_PSStepTextLeft_define, nullptr,
                               offsetof(PROGRESSSCREEN_CONTROL_BLOCK, ProgressScreen_progress_bar),
                               &ProgressScreen_progress_bar_properties);

const GX_WINDOW_PROPERTIES ProgressScreen_properties = {GX_PIXELMAP_ID_S_BG_PR};

// ----- MsgNavScreen -----

const GX_ML_TEXT_VIEW_PROPERTIES MsgNavScreen_ContentText_properties =
    tlqTextViewProperties(0, GX_FONT_ID_NS_BOLD_36, GX_COLOR_ID_A_KRV_BLACK);
// ContentText ends this list. It and ContentByGXID, at {30, 65, 769, 364}, are each 740 by 300
// pixels and lie one pixel apart on the diagonal; only ContentByGXID carries a string id.
const GX_STUDIO_WIDGET MsgNavScreen_ContentText_define = tlqWidget<GX_MULTI_LINE_TEXT_VIEW>(
    "ContentText", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER, {31, 64, 770, 363},
    nullptr, nullptr, offsetof(MSGNAVSCREEN_CONTROL_BLOCK, MsgNavScreen_ContentText),
    &MsgNavScreen_ContentText_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES MsgNavScreen_TaskBtn0_properties = {GX_PIXELMAP_ID_T_BT_CANCEL, 0, 0};
// These corner buttons use IDB_GMNS_* ids, distinct from the IDB_SWM_* ids of the warning screen,
// although their names, pixelmaps and positions match.
const GX_STUDIO_WIDGET MsgNavScreen_TaskBtn0_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "TaskBtn0", IDB_GMNS_TASK_BTN_0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {5, 405, 74, 474},
    &MsgNavScreen_ContentText_define, nullptr, offsetof(MSGNAVSCREEN_CONTROL_BLOCK, MsgNavScreen_TaskBtn0),
    &MsgNavScreen_TaskBtn0_properties);

const GX_PIXELMAP_BUTTON_PROPERTIES MsgNavScreen_TaskBtn9_properties = {GX_PIXELMAP_ID_T_BT_ARRFWD, 0, 0};
const GX_STUDIO_WIDGET MsgNavScreen_TaskBtn9_define = tlqWidget<GX_PIXELMAP_BUTTON>(
    "TaskBtn9", IDB_GMNS_TASK_BTN_9, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {725, 405, 794, 474},
    &MsgNavScreen_TaskBtn0_define, nullptr, offsetof(MSGNAVSCREEN_CONTROL_BLOCK, MsgNavScreen_TaskBtn9),
    &MsgNavScreen_TaskBtn9_properties);

// The header sits between TaskBtn9 and ContentByGXID in the list, with ContentByGXID at its head.
const GX_STUDIO_WIDGET MsgNavScreen_Header_define = tlqWidget<TlqTemplateOf<TPLHD_CONTROL_BLOCK>>(
    "Header", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, {0, 0, 799, 34}, &MsgNavScreen_TaskBtn9_define,
    nullptr, offsetof(MSGNAVSCREEN_CONTROL_BLOCK, MsgNavScreen_Header), &tplHd_template_properties);

const GX_ML_TEXT_VIEW_PROPERTIES MsgNavScreen_ContentByGXID_properties =
    tlqTextViewProperties(GX_STRING_ID_T_ERR_OOR_NOREC, GX_FONT_ID_NS_BOLD_36, GX_COLOR_ID_A_KRV_BLACK);
const GX_STUDIO_WIDGET MsgNavScreen_ContentByGXID_define = tlqWidget<GX_MULTI_LINE_TEXT_VIEW>(
    "ContentByGXID", 0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER, {30, 65, 769, 364},
    &MsgNavScreen_Header_define, nullptr, offsetof(MSGNAVSCREEN_CONTROL_BLOCK, MsgNavScreen_ContentByGXID),
    &MsgNavScreen_ContentByGXID_properties);

const GX_WINDOW_PROPERTIES MsgNavScreen_properties = {GX_PIXELMAP_ID_S_BG_MSGLG};

} // namespace

// A const at namespace scope alone would have internal linkage, and extern keeps these root
// records reachable through the declarations in TLQ_Gui_specifications_tables.h. The child is
// Header, the last record defined for this screen. This screen's style is 0, while the other two
// are enabled and transparent.
extern const GX_STUDIO_WIDGET SelectWarningMsgScreen_define = tlqScreen<SELECTWARNINGMSGSCREEN_CONTROL_BLOCK>(
    "SelectWarningMsgScreen", 0, GX_STATUS_ACCEPTS_FOCUS, GX_COLOR_ID_WINDOW_FILL, {0, 0, 799, 479},
    &SelectWarningMsgScreen_Header_define, &SelectWarningMsgScreen_properties,
    SelectWarningMsgScreenEventHandler);

// ProgressScreen alone adds GX_STYLE_DRAW_SELECTED and fills with
// GX_COLOR_ID_A_KRV_BACKGROUND_BLUE; its child, progress_bar, heads its list.
extern const GX_STUDIO_WIDGET ProgressScreen_define = tlqScreen<PROGRESSSCREEN_CONTROL_BLOCK>(
    "ProgressScreen", GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_DRAW_SELECTED,
    GX_STATUS_ACCEPTS_FOCUS, GX_COLOR_ID_A_KRV_BACKGROUND_BLUE, {0, 0, 799, 479},
    &ProgressScreen_progress_bar_define, &ProgressScreen_properties, ProgressScreenEventHandler);

// The child ContentByGXID heads this list, and GX_COLOR_ID_A_KRV_LIGHT_GREY fills the window
// behind the GX_PIXELMAP_ID_S_BG_MSGLG wallpaper.
extern const GX_STUDIO_WIDGET MsgNavScreen_define = tlqScreen<MSGNAVSCREEN_CONTROL_BLOCK>(
    "MsgNavScreen", GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, GX_STATUS_ACCEPTS_FOCUS,
    GX_COLOR_ID_A_KRV_LIGHT_GREY, {0, 0, 799, 479}, &MsgNavScreen_ContentByGXID_define,
    &MsgNavScreen_properties, MsgNavScreenEventHandler);
