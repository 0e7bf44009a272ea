// Screens declared as constant tables: one record per widget, linked by sibling
// and first-child pointers, each giving the widget's place inside its screen's control block. A
// screen is built by name from the screen table into that control block (a struct the
// application declares per screen, its members the widgets in table order).
//
// A project's screen-table module defines its tables and the two functions the application
// calls, normally with GX_STUDIO_PROJECT_FUNCTIONS (below): gx_studio_named_widget_create builds a
// screen of the project's screen table by name, gx_studio_display_configure sets the display up
// from the project's display table. docs/gui.md shows a complete screen declaration.
#pragma once

#include "gx_api.h"

struct GX_STUDIO_WIDGET;

typedef GX_WIDGET* (*GX_STUDIO_CREATE_FUNCTION)(GX_BYTE* control_block,
                                                GX_CONST struct GX_STUDIO_WIDGET* info, GX_WIDGET* parent);

typedef struct GX_STUDIO_WIDGET {
    GX_CONST GX_CHAR* widget_name;
    USHORT widget_type;
    USHORT widget_id;
    ULONG style;
    ULONG status; // GX_STATUS_ACCEPTS_FOCUS where set
    ULONG control_block_size;
    GX_RESOURCE_ID normal_fill_color_id;
    GX_RESOURCE_ID selected_fill_color_id;
    GX_RESOURCE_ID disabled_fill_color_id;
    GX_STUDIO_CREATE_FUNCTION create_function;
    GX_DRAW_FUNCTION draw_function;   // null: the kind's own
    GX_EVENT_FUNCTION event_function; // null: the kind's own
    GX_RECTANGLE size;
    GX_CONST struct GX_STUDIO_WIDGET* next_widget;
    GX_CONST struct GX_STUDIO_WIDGET* child_widget;
    ULONG control_block_offset; // of the widget inside the control block it is built into
    GX_CONST VOID* properties;  // the kind's properties record below
} GX_STUDIO_WIDGET;

typedef struct GX_STUDIO_WIDGET_ENTRY {
    GX_CONST GX_STUDIO_WIDGET* widget_information;
    GX_WIDGET* widget;
} GX_STUDIO_WIDGET_ENTRY;

// Properties of each kind.
typedef struct GX_PROMPT_PROPERTIES {
    GX_RESOURCE_ID string_id;
    GX_RESOURCE_ID font_id;
    GX_RESOURCE_ID normal_text_color_id;
    GX_RESOURCE_ID selected_text_color_id;
    GX_RESOURCE_ID disabled_text_color_id;
} GX_PROMPT_PROPERTIES;

typedef GX_PROMPT_PROPERTIES GX_TEXT_BUTTON_PROPERTIES;
typedef GX_PROMPT_PROPERTIES GX_ML_TEXT_BUTTON_PROPERTIES;

typedef struct GX_ML_TEXT_VIEW_PROPERTIES {
    GX_RESOURCE_ID string_id;
    GX_RESOURCE_ID font_id;
    GX_RESOURCE_ID normal_text_color_id;
    GX_RESOURCE_ID selected_text_color_id;
    GX_RESOURCE_ID disabled_text_color_id;
    GX_UBYTE whitespace;
    GX_BYTE line_space;
} GX_ML_TEXT_VIEW_PROPERTIES;

typedef struct GX_SINGLE_LINE_TEXT_INPUT_PROPERTIES {
    GX_RESOURCE_ID string_id;
    GX_RESOURCE_ID font_id;
    GX_RESOURCE_ID normal_text_color_id;
    GX_RESOURCE_ID selected_text_color_id;
    GX_RESOURCE_ID disabled_text_color_id;
    GX_RESOURCE_ID readonly_fill_color_id;
    GX_RESOURCE_ID readonly_text_color_id;
    GX_CHAR* buffer;
    UINT buffer_size;
} GX_SINGLE_LINE_TEXT_INPUT_PROPERTIES;

typedef struct GX_PIXELMAP_BUTTON_PROPERTIES {
    GX_RESOURCE_ID normal_pixelmap_id;
    GX_RESOURCE_ID selected_pixelmap_id;
    GX_RESOURCE_ID disabled_pixelmap_id;
} GX_PIXELMAP_BUTTON_PROPERTIES;

typedef struct GX_PIXELMAP_PROMPT_PROPERTIES {
    GX_RESOURCE_ID string_id;
    GX_RESOURCE_ID font_id;
    GX_RESOURCE_ID normal_text_color_id;
    GX_RESOURCE_ID selected_text_color_id;
    GX_RESOURCE_ID disabled_text_color_id;
    GX_RESOURCE_ID left_map_id;
    GX_RESOURCE_ID fill_map_id;
    GX_RESOURCE_ID right_map_id;
    GX_RESOURCE_ID selected_left_map_id;
    GX_RESOURCE_ID selected_fill_map_id;
    GX_RESOURCE_ID selected_right_map_id;
} GX_PIXELMAP_PROMPT_PROPERTIES;

typedef struct GX_WINDOW_PROPERTIES {
    GX_RESOURCE_ID wallpaper_id;
} GX_WINDOW_PROPERTIES;

typedef GX_PROGRESS_BAR_INFO GX_PROGRESS_BAR_PROPERTIES;

// A template instance: the template's own root record and create function, and the
// template's rectangle. The instance is built from the template at the instance's rectangle
// (the template's children move with it) into the instance's place in the control block; the
// template's members sit in its own control block type, which the screen's control block embeds.
typedef struct GX_TEMPLATE_PROPERTIES {
    GX_CONST GX_STUDIO_WIDGET* base_info;
    GX_STUDIO_CREATE_FUNCTION base_create_function;
    GX_RECTANGLE size;
} GX_TEMPLATE_PROPERTIES;

// One display of a project: its resources and canvas.
typedef struct GX_STUDIO_DISPLAY_INFO {
    GX_CONST GX_CHAR* name;
    GX_CONST GX_CHAR* canvas_name;
    GX_CONST GX_THEME* GX_CONST* theme_table;
    GX_CONST GX_STRING* GX_CONST* language_table;
    USHORT theme_table_size;
    USHORT language_table_size;
    UINT string_table_size;
    UINT x_resolution;
    UINT y_resolution;
    GX_DISPLAY* display;
    GX_CANVAS* canvas;
    GX_WINDOW_ROOT* root_window;
    uint16_t* canvas_memory; // may be null: the display driver binds its frame buffer
    ULONG canvas_memory_size;
    USHORT color_format;
    USHORT rotation_angle;
} GX_STUDIO_DISPLAY_INFO;

#ifdef __cplusplus
extern "C" {
#endif

// Create functions of the kinds, for the create_function field.
GX_WIDGET* gx_studio_widget_kind_create(GX_BYTE* control_block, GX_CONST GX_STUDIO_WIDGET* info,
                                        GX_WIDGET* parent);
GX_WIDGET* gx_studio_window_create(GX_BYTE* control_block, GX_CONST GX_STUDIO_WIDGET* info,
                                   GX_WIDGET* parent);
GX_WIDGET* gx_studio_prompt_create(GX_BYTE* control_block, GX_CONST GX_STUDIO_WIDGET* info,
                                   GX_WIDGET* parent);
GX_WIDGET* gx_studio_pixelmap_prompt_create(GX_BYTE* control_block, GX_CONST GX_STUDIO_WIDGET* info,
                                            GX_WIDGET* parent);
GX_WIDGET* gx_studio_button_create(GX_BYTE* control_block, GX_CONST GX_STUDIO_WIDGET* info,
                                   GX_WIDGET* parent);
GX_WIDGET* gx_studio_text_button_create(GX_BYTE* control_block, GX_CONST GX_STUDIO_WIDGET* info,
                                        GX_WIDGET* parent);
GX_WIDGET* gx_studio_multi_line_text_button_create(GX_BYTE* control_block, GX_CONST GX_STUDIO_WIDGET* info,
                                                   GX_WIDGET* parent);
GX_WIDGET* gx_studio_pixelmap_button_create(GX_BYTE* control_block, GX_CONST GX_STUDIO_WIDGET* info,
                                            GX_WIDGET* parent);
GX_WIDGET* gx_studio_multi_line_text_view_create(GX_BYTE* control_block, GX_CONST GX_STUDIO_WIDGET* info,
                                                 GX_WIDGET* parent);
GX_WIDGET* gx_studio_text_input_create(GX_BYTE* control_block, GX_CONST GX_STUDIO_WIDGET* info,
                                       GX_WIDGET* parent);
GX_WIDGET* gx_studio_progress_bar_create(GX_BYTE* control_block, GX_CONST GX_STUDIO_WIDGET* info,
                                         GX_WIDGET* parent);
GX_WIDGET* gx_studio_template_create(GX_BYTE* control_block, GX_CONST GX_STUDIO_WIDGET* info,
                                     GX_WIDGET* parent);

// Builds the widget `info` into `control_block` + its offset, then its children (into the same
// control block), and, with a parent, its following siblings. Returns the widget or null when a
// creation failed (what was built stays).
GX_WIDGET* gx_studio_widget_create(GX_BYTE* control_block, GX_CONST GX_STUDIO_WIDGET* info,
                                   GX_WIDGET* parent);
// Builds the screen `name` of `table` (ended by a null entry) into its control block. No event is
// delivered while it is built; a screen built without a parent is not visible.
UINT gx_studio_named_widget_create_from(GX_CONST GX_STUDIO_WIDGET_ENTRY* table, GX_CONST GX_CHAR* name,
                                        GX_WIDGET* parent, GX_WIDGET** new_widget);
// Creates display `display` of `table` with its canvas and root window (hidden), installs theme
// `theme` and language `language`, and lets `driver_setup` install the display driver.
UINT gx_studio_display_configure_from(GX_CONST GX_STUDIO_DISPLAY_INFO* table, USHORT table_size,
                                      USHORT display, UINT (*driver_setup)(GX_DISPLAY*), USHORT language,
                                      USHORT theme, GX_WINDOW_ROOT** root);

// The two functions of a project (defined once, in the project's screen-table module).
UINT gx_studio_named_widget_create(GX_CONST GX_CHAR* name, GX_WIDGET* parent, GX_WIDGET** new_widget);
UINT gx_studio_display_configure(USHORT display, UINT (*driver_setup)(GX_DISPLAY*), USHORT language,
                                 USHORT theme, GX_WINDOW_ROOT** root);

#ifdef __cplusplus
}
#endif

#define GX_STUDIO_PROJECT_FUNCTIONS(widget_table, display_table)                                             \
    UINT gx_studio_named_widget_create(GX_CONST GX_CHAR* name, GX_WIDGET* parent, GX_WIDGET** new_widget) {  \
        return gx_studio_named_widget_create_from(widget_table, name, parent, new_widget);                   \
    }                                                                                                        \
    UINT gx_studio_display_configure(USHORT display, UINT (*driver_setup)(GX_DISPLAY*), USHORT language,     \
                                     USHORT theme, GX_WINDOW_ROOT** root) {                                  \
        return gx_studio_display_configure_from(display_table,                                               \
                                                (USHORT)(sizeof(display_table) / sizeof(display_table[0])),  \
                                                display, driver_setup, language, theme, root);               \
    }
