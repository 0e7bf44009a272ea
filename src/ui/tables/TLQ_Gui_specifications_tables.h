// What the screen-table modules share: the record builders that keep one widget's record short
// (kind, create function, control block size and fill colours follow from the widget's type),
// each screen's root record (for the screen table) and the two templates.
//
// Fill colours are not part of the layout: widgets take the theme's widget, selected and disabled
// fills, windows and templates the window fill. Selected and disabled text colours are the normal
// one.
#pragma once

#include <stddef.h>

#include "gx_studio.h"
#include "ui/tables/TLQ_Gui_resources.h"

// A template instance's control block type, as the type of a template widget.
template <typename CB> struct TlqTemplateOf {};

// The primary template is declared but never defined, so tlqWidget with a type lacking a
// specialisation fails to compile instead of building a record with a wrong create function or
// size.
template <typename T> struct TlqKind;
// Each use specialises TlqKind for one GUIX widget struct, tying together its type code, its
// create function and the size of its control block. The macro is undefined right after the list
// so it does not reach the files that include this header.
#define TLQ_KIND(T, TYPE, CREATE, SIZE)                                                                      \
    template <> struct TlqKind<T> {                                                                          \
        static constexpr USHORT type = TYPE;                                                                 \
        static constexpr ULONG size = SIZE;                                                                  \
        static constexpr GX_STUDIO_CREATE_FUNCTION create = CREATE;                                          \
    }
TLQ_KIND(GX_PROMPT, GX_TYPE_PROMPT, gx_studio_prompt_create, sizeof(GX_PROMPT));
TLQ_KIND(GX_PIXELMAP_PROMPT, GX_TYPE_PIXELMAP_PROMPT, gx_studio_pixelmap_prompt_create,
         sizeof(GX_PIXELMAP_PROMPT));
TLQ_KIND(GX_BUTTON, GX_TYPE_BUTTON, gx_studio_button_create, sizeof(GX_BUTTON));
TLQ_KIND(GX_TEXT_BUTTON, GX_TYPE_TEXT_BUTTON, gx_studio_text_button_create, sizeof(GX_TEXT_BUTTON));
TLQ_KIND(GX_MULTI_LINE_TEXT_BUTTON, GX_TYPE_MULTI_LINE_TEXT_BUTTON, gx_studio_multi_line_text_button_create,
         sizeof(GX_MULTI_LINE_TEXT_BUTTON));
TLQ_KIND(GX_PIXELMAP_BUTTON, GX_TYPE_PIXELMAP_BUTTON, gx_studio_pixelmap_button_create,
         sizeof(GX_PIXELMAP_BUTTON));
TLQ_KIND(GX_MULTI_LINE_TEXT_VIEW, GX_TYPE_MULTI_LINE_TEXT_VIEW, gx_studio_multi_line_text_view_create,
         sizeof(GX_MULTI_LINE_TEXT_VIEW));
// Single-line text inputs are built by gx_studio_text_input_create, whose name lacks the
// single-line part.
TLQ_KIND(GX_SINGLE_LINE_TEXT_INPUT, GX_TYPE_SINGLE_LINE_TEXT_INPUT, gx_studio_text_input_create,
         sizeof(GX_SINGLE_LINE_TEXT_INPUT));
TLQ_KIND(GX_PROGRESS_BAR, GX_TYPE_PROGRESS_BAR, gx_studio_progress_bar_create, sizeof(GX_PROGRESS_BAR));
// GX_WINDOW is the only plain kind whose type is GX_TYPE_WINDOW.
TLQ_KIND(GX_WINDOW, GX_TYPE_WINDOW, gx_studio_window_create, sizeof(GX_WINDOW));
#undef TLQ_KIND
// Template widgets also report GX_TYPE_WINDOW, but their size is that of the instance's whole
// control block CB, and gx_studio_template_create builds them. The headers in the message screens
// use TPLHD_CONTROL_BLOCK as CB.
template <typename CB> struct TlqKind<TlqTemplateOf<CB>> {
    static constexpr USHORT type = GX_TYPE_WINDOW;
    static constexpr ULONG size = sizeof(CB);
    static constexpr GX_STUDIO_CREATE_FUNCTION create = gx_studio_template_create;
};

// A widget of kind T inside a screen or template.
template <typename T>
constexpr GX_STUDIO_WIDGET tlqWidget(GX_CONST GX_CHAR* name, USHORT id, ULONG style, GX_RECTANGLE size,
                                     GX_CONST GX_STUDIO_WIDGET* next, GX_CONST GX_STUDIO_WIDGET* child,
                                     ULONG offset, GX_CONST VOID* properties,
                                     GX_EVENT_FUNCTION event_function = nullptr) {
    // The choice rests on the kind's type code, not on T itself, so any specialisation that
    // reports GX_TYPE_WINDOW gets window fills.
    const bool window = TlqKind<T>::type == GX_TYPE_WINDOW;
    // Fields follow GX_STUDIO_WIDGET's order. The 0 after style is the status, so widgets carry no
    // status flags, unlike screens, and the nullptr after the create function sets no draw
    // function. Being constexpr, each record can be initialised at compile time from constant
    // arguments.
    return GX_STUDIO_WIDGET{
        name,
        TlqKind<T>::type,
        id,
        style,
        0,
        TlqKind<T>::size,
        window ? GX_RESOURCE_ID(GX_COLOR_ID_WINDOW_FILL) : GX_RESOURCE_ID(GX_COLOR_ID_WIDGET_FILL),
        window ? GX_RESOURCE_ID(GX_COLOR_ID_WINDOW_FILL) : GX_RESOURCE_ID(GX_COLOR_ID_SELECTED_FILL),
        window ? GX_RESOURCE_ID(GX_COLOR_ID_WINDOW_FILL) : GX_RESOURCE_ID(GX_COLOR_ID_DISABLED_FILL),
        TlqKind<T>::create,
        nullptr,
        event_function,
        size,
        next,
        child,
        offset,
        properties};
}

// A screen (or a template's own window): a window filled with `fill`, its wallpaper in
// `properties`, built into the control block CB.
template <typename CB>
constexpr GX_STUDIO_WIDGET tlqScreen(GX_CONST GX_CHAR* name, ULONG style, ULONG status, GX_RESOURCE_ID fill,
                                     GX_RECTANGLE size, GX_CONST GX_STUDIO_WIDGET* child,
                                     GX_CONST GX_WINDOW_PROPERTIES* properties,
                                     GX_EVENT_FUNCTION event_function) {
    // A screen is a root record: its id and offset are 0, its next is nullptr, and its size is
    // sizeof(CB), so one record stands for the whole block that the children's offsets point into.
    // The one fill serves all three states.
    return GX_STUDIO_WIDGET{name,       GX_TYPE_WINDOW, 0,    style,   status,
                            sizeof(CB), fill,           fill, fill,    gx_studio_window_create,
                            nullptr,    event_function, size, nullptr, child,
                            0,          properties};
}

constexpr GX_PROMPT_PROPERTIES tlqTextProperties(GX_RESOURCE_ID string_id, GX_RESOURCE_ID font_id,
                                                 GX_RESOURCE_ID text_color_id) {
    return GX_PROMPT_PROPERTIES{string_id, font_id, text_color_id, text_color_id, text_color_id};
}

constexpr GX_ML_TEXT_VIEW_PROPERTIES tlqTextViewProperties(GX_RESOURCE_ID string_id, GX_RESOURCE_ID font_id,
                                                           GX_RESOURCE_ID text_color_id) {
    // The last two fields, whitespace and line spacing, are zero for every text view built here.
    return GX_ML_TEXT_VIEW_PROPERTIES{string_id, font_id, text_color_id, text_color_id, text_color_id, 0, 0};
}

constexpr GX_PIXELMAP_PROMPT_PROPERTIES
tlqPixelmapPromptProperties(GX_RESOURCE_ID string_id, GX_RESOURCE_ID font_id, GX_RESOURCE_ID text_color_id,
                            GX_RESOURCE_ID left, GX_RESOURCE_ID fill, GX_RESOURCE_ID right,
                            GX_RESOURCE_ID selected_left, GX_RESOURCE_ID selected_fill,
                            GX_RESOURCE_ID selected_right) {
    // The six pixelmap ids follow the text fields: left, fill and right for the normal state, then
    // the same three for the selected state.
    return GX_PIXELMAP_PROMPT_PROPERTIES{string_id,     font_id,       text_color_id, text_color_id,
                                         text_color_id, left,          fill,          right,
                                         selected_left, selected_fill, selected_right};
}

// A text input editing `buffer`; its read-only look is the theme's.
constexpr GX_SINGLE_LINE_TEXT_INPUT_PROPERTIES tlqTextInputProperties(GX_RESOURCE_ID string_id,
                                                                      GX_RESOURCE_ID font_id,
                                                                      GX_RESOURCE_ID text_color_id,
                                                                      GX_CHAR* buffer, UINT buffer_size) {
    // The read-only fill and text colours are fixed theme ids rather than parameters; buffer and
    // buffer_size go into the record as given.
    return GX_SINGLE_LINE_TEXT_INPUT_PROPERTIES{string_id,
                                                font_id,
                                                text_color_id,
                                                text_color_id,
                                                text_color_id,
                                                GX_COLOR_ID_READONLY_FILL,
                                                GX_COLOR_ID_READONLY_TEXT,
                                                buffer,
                                                buffer_size};
}

constexpr GX_PROGRESS_BAR_PROPERTIES tlqProgressBarProperties(INT min_value, INT max_value, INT value,
                                                              GX_RESOURCE_ID font_id,
                                                              GX_RESOURCE_ID text_color_id) {
    // The final zero leaves the bar with no fill pixelmap. value should lie between min_value and
    // max_value, as with ProgressScreen's 0, 100, 0.
    return GX_PROGRESS_BAR_PROPERTIES{min_value,     max_value,     value,         font_id,
                                      text_color_id, text_color_id, text_color_id, 0};
}

// These are the root records of each screen, defined in the screen-table modules;
// SelectWarningMsgScreen_define, ProgressScreen_define and MsgNavScreen_define are among them.
extern const GX_STUDIO_WIDGET LoadGrphDataMsg_define;
extern const GX_STUDIO_WIDGET MainTmpCO2Screen_define;
extern const GX_STUDIO_WIDGET MainTmpCO2RhScreen_define;
extern const GX_STUDIO_WIDGET MainTmpScreen_define;
extern const GX_STUDIO_WIDGET SelectWarningMsgScreen_define;
extern const GX_STUDIO_WIDGET Menu2Screen_define;
extern const GX_STUDIO_WIDGET Menu4Screen_define;
extern const GX_STUDIO_WIDGET Menu8Screen_define;
extern const GX_STUDIO_WIDGET Menu6Screen_define;
extern const GX_STUDIO_WIDGET AlarmSettingScreen_define;
extern const GX_STUDIO_WIDGET AboutScreen_define;
extern const GX_STUDIO_WIDGET MenuTempCtrlScreen_define;
extern const GX_STUDIO_WIDGET ProgressScreen_define;
extern const GX_STUDIO_WIDGET MsgNavScreen_define;
extern const GX_STUDIO_WIDGET SelectFromListScreen_define;
extern const GX_STUDIO_WIDGET GraphTempLegendScreen_define;
extern const GX_STUDIO_WIDGET GraphTempScreen_define;
extern const GX_STUDIO_WIDGET MenuSettingsScreen_define;
extern const GX_STUDIO_WIDGET TenKeyScreen_define;
extern const GX_STUDIO_WIDGET KeyboardScreen_define;
extern const GX_STUDIO_WIDGET DateTimePickerScreen_define;
extern const GX_STUDIO_WIDGET SelectFileScreen_define;
extern const GX_STUDIO_WIDGET DataEntryScreen_define;
extern const GX_STUDIO_WIDGET MainScreen_define;
extern const GX_STUDIO_WIDGET SplashScreen_define;
// These are the properties of the two templates; each header widget passes
// &tplHd_template_properties as its properties.
extern const GX_TEMPLATE_PROPERTIES tplHd_template_properties;
extern const GX_TEMPLATE_PROPERTIES tplTask_template_properties;
