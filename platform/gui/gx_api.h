// GUI layer: a retained-mode widget toolkit for the 800 x 480 RGB565 display.
//
// Widgets live in control blocks the application owns (static objects); the toolkit links them
// into trees under a root window, routes events to them on its own system thread, keeps the timers
// of 20 ms ticks and redraws the areas marked dirty into the canvas, which the display driver then
// presents. Every call returns a status (GX_SUCCESS or an error below); nothing allocates.
//
// Threads: every widget, timer and drawing call belongs to the GUI system thread once
// gx_system_start has run (before that, to the one thread that set the GUI up). Other threads only
// post events with gx_system_event_send, which copies the event.
//
// The behaviour the application relies on (routing of pen events, signals, timers, visibility,
// focus, drawing) is described in docs/gui.md.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "gx_resource_types.h"
#include "tx_api.h"

typedef signed char GX_BYTE;
typedef int GX_BOOL;
typedef unsigned short USHORT;
#define GX_CONST const
#define GX_TRUE 1
#define GX_FALSE 0
#define GX_NULL 0

// ----- status values -----
#define GX_SUCCESS 0x00u
#define GX_FAILURE 0x10u
#define GX_PTR_ERROR 0x11u
#define GX_INVALID_WIDGET 0x12u
#define GX_INVALID_VALUE 0x13u
#define GX_INVALID_CANVAS 0x14u
#define GX_INVALID_DISPLAY 0x15u
#define GX_INVALID_RESOURCE_ID 0x16u
#define GX_NOT_FOUND 0x17u
#define GX_ALREADY_CREATED 0x18u
#define GX_SYSTEM_EVENT_QUEUE_FULL 0x19u
#define GX_OUT_OF_TIMERS 0x1Au
#define GX_INVALID_CONTEXT 0x1Bu
#define GX_NOT_STARTED 0x1Cu
#define GX_CALLER_ERROR 0x1Du

// ----- geometry -----
typedef struct GX_POINT {
    GX_VALUE gx_point_x;
    GX_VALUE gx_point_y;
} GX_POINT;

// Inclusive rectangle in screen pixels.
typedef struct GX_RECTANGLE {
    GX_VALUE gx_rectangle_left;
    GX_VALUE gx_rectangle_top;
    GX_VALUE gx_rectangle_right;
    GX_VALUE gx_rectangle_bottom;
} GX_RECTANGLE;

// ----- events -----
#define GX_EVENT_TERMINATE 1u
#define GX_EVENT_REDRAW 2u
#define GX_EVENT_SHOW 3u
#define GX_EVENT_HIDE 4u
#define GX_EVENT_RESIZED 5u
#define GX_EVENT_FOCUS_GAINED 7u
#define GX_EVENT_FOCUS_LOST 8u
#define GX_EVENT_TIMER 11u
#define GX_EVENT_PEN_DOWN 12u
#define GX_EVENT_PEN_UP 13u
#define GX_EVENT_PEN_DRAG 15u
#define GX_EVENT_CLICKED 25u
// Event types from here on are the application's own; they are delivered to their target (or to
// the focus owner when they have none) and otherwise ignored by the toolkit.
#define GX_FIRST_APP_EVENT 0x40000000u

// A widget's notification to its parent: the widget id in the high part, the event in the low
// byte (a click of widget 62 is 62 x 256 + 25). Signals travel up the parent chain until a
// handler takes them.
#define GX_SIGNAL(id, event) ((ULONG)(((ULONG)(id) << 8) | (ULONG)(event)))
#define GX_EVENT_IS_SIGNAL(type) ((type) > 0xFFu && (type) < GX_FIRST_APP_EVENT)

struct GX_WIDGET;

typedef struct GX_EVENT {
    ULONG gx_event_type;
    USHORT gx_event_sender;            // id of the widget that sent it; 0 for outside input
    struct GX_WIDGET* gx_event_target; // none: pen events are routed, others go to the focus owner
    ULONG gx_event_display_handle;
    union {
        GX_POINT gx_event_pointdata; // pen events, screen pixels
        ULONG gx_event_timer_id;     // GX_EVENT_TIMER
        ULONG gx_event_ulongdata;
        LONG gx_event_longdata;
        VOID* gx_event_dataptr;
    } gx_event_payload;
} GX_EVENT;

// ----- widget types -----
#define GX_TYPE_WIDGET 1u
#define GX_TYPE_BUTTON 2u
#define GX_TYPE_TEXT_BUTTON 3u
#define GX_TYPE_MULTI_LINE_TEXT_BUTTON 4u
#define GX_TYPE_PIXELMAP_BUTTON 5u
#define GX_TYPE_PROMPT 10u
#define GX_TYPE_PIXELMAP_PROMPT 11u
#define GX_TYPE_SINGLE_LINE_TEXT_INPUT 12u
#define GX_TYPE_PROGRESS_BAR 13u
#define GX_TYPE_MULTI_LINE_TEXT_VIEW 14u
#define GX_TYPE_WINDOW 128u
#define GX_TYPE_ROOT_WINDOW 129u

// ----- style bits -----
#define GX_STYLE_BORDER_NONE 0x00000000u
#define GX_STYLE_BORDER_THIN 0x00000001u
#define GX_STYLE_BORDER_THICK 0x00000002u
#define GX_STYLE_BORDER_MASK 0x0000000Fu
#define GX_STYLE_DRAW_SELECTED 0x00000020u // a window drawn with its selected fill
#define GX_STYLE_BUTTON_REPEAT 0x00000040u // a held button repeats its click
#define GX_STYLE_PROGRESS_PERCENT 0x00000100u
#define GX_STYLE_PROGRESS_TEXT_DRAW 0x00000200u
#define GX_STYLE_PROGRESS_VERTICAL 0x00000400u
#define GX_STYLE_TEXT_LEFT 0x00001000u
#define GX_STYLE_TEXT_RIGHT 0x00002000u
#define GX_STYLE_TEXT_CENTER 0x00004000u
#define GX_STYLE_TEXT_ALIGNMENT_MASK 0x00007000u
#define GX_STYLE_CURSOR_ALWAYS 0x00008000u       // a text input draws its cursor without focus
#define GX_STYLE_TEXT_INPUT_PASSWORD 0x00000800u // a text input shows one '*' for each character
#define GX_STYLE_HALIGN_LEFT 0x00010000u         // pixelmap placement inside a pixelmap button
#define GX_STYLE_HALIGN_CENTER 0x00020000u
#define GX_STYLE_HALIGN_RIGHT 0x00040000u
#define GX_STYLE_VALIGN_TOP 0x00080000u
#define GX_STYLE_VALIGN_CENTER 0x00100000u
#define GX_STYLE_VALIGN_BOTTOM 0x00200000u
#define GX_STYLE_TRANSPARENT 0x10000000u // draws nothing behind itself: what lies below shows
#define GX_STYLE_ENABLED 0x40000000u     // takes pen input; otherwise drawn in its disabled look

// ----- status bits -----
#define GX_STATUS_VISIBLE 0x00000001u       // drawn: shown and inside a shown tree
#define GX_STATUS_HIDDEN 0x00000002u        // hidden on request; stays hidden until shown
#define GX_STATUS_HAS_FOCUS 0x00000004u     // the focus owner
#define GX_STATUS_BUTTON_PUSHED 0x00000008u // a button held down by the pen
#define GX_STATUS_ACCEPTS_FOCUS 0x00000020u // takes the focus when attached or shown
#define GX_STATUS_OPAQUE_DRAW 0x00000040u   // the kind's own drawing covers its whole rectangle

// ----- resources -----
// The standard ids of the theme's colour, font and pixelmap tables (the project's own ids follow
// them in the resource header).
#define GX_COLOR_ID_CANVAS 0
#define GX_COLOR_ID_WIDGET_FILL 1
#define GX_COLOR_ID_WINDOW_FILL 2
#define GX_COLOR_ID_DEFAULT_BORDER 3
#define GX_COLOR_ID_WINDOW_BORDER 4
#define GX_COLOR_ID_TEXT 5
#define GX_COLOR_ID_SELECTED_TEXT 6
#define GX_COLOR_ID_SELECTED_FILL 7
#define GX_COLOR_ID_SHADOW 8
#define GX_COLOR_ID_SHINE 9
#define GX_COLOR_ID_BTN_BORDER 10
#define GX_COLOR_ID_BTN_UPPER 11
#define GX_COLOR_ID_BTN_LOWER 12
#define GX_COLOR_ID_BTN_TEXT 13
#define GX_COLOR_ID_SCROLL_FILL 14
#define GX_COLOR_ID_SCROLL_BUTTON 15
#define GX_COLOR_ID_TEXT_INPUT_TEXT 16
#define GX_COLOR_ID_TEXT_INPUT_FILL 17
#define GX_COLOR_ID_SLIDER_TICK 18
#define GX_COLOR_ID_SLIDER_GROOVE_TOP 19
#define GX_COLOR_ID_SLIDER_GROOVE_BOTTOM 20
#define GX_COLOR_ID_SLIDER_NEEDLE_OUTLINE 21
#define GX_COLOR_ID_SLIDER_NEEDLE_FILL 22
#define GX_COLOR_ID_SLIDER_NEEDLE_LINE1 23
#define GX_COLOR_ID_SLIDER_NEEDLE_LINE2 24
#define GX_COLOR_ID_DISABLED_TEXT 25
#define GX_COLOR_ID_DISABLED_FILL 26
#define GX_COLOR_ID_READONLY_TEXT 27
#define GX_COLOR_ID_READONLY_FILL 28

#define GX_FONT_ID_DEFAULT 0
#define GX_FONT_ID_BUTTON 1
#define GX_FONT_ID_PROMPT 2
#define GX_FONT_ID_TEXT_INPUT 3

#define GX_PIXELMAP_NULL 0

// ----- display and canvas -----
struct GX_CANVAS;
struct GX_DISPLAY;

// What the display driver provides: presenting the canvas after a drawing pass. `dirty` is the
// area drawn since the last presentation; when the call returns the canvas memory is the next
// frame to draw into and holds the picture just presented.
typedef struct GX_DISPLAY_DRIVER {
    VOID (*gx_display_driver_buffer_toggle)(struct GX_CANVAS* canvas, GX_CONST GX_RECTANGLE* dirty);
    VOID* gx_display_driver_data;
    // Set by a driver whose display shows nothing (the simulator's display switched off to measure
    // what drawing costs): refresh passes take the marked areas and draw and present nothing.
    GX_BOOL gx_display_driver_dark;
} GX_DISPLAY_DRIVER;

typedef struct GX_DISPLAY {
    GX_CONST GX_CHAR* gx_display_name;
    GX_VALUE gx_display_width;
    GX_VALUE gx_display_height;
    UINT gx_display_color_format; // GX_COLOR_FORMAT_565RGB
    GX_CONST GX_THEME* gx_display_theme;
    GX_CONST GX_STRING* gx_display_string_table; // of the active language
    ULONG gx_display_string_table_size;
    GX_DISPLAY_DRIVER gx_display_driver;
    ULONG gx_display_created;
} GX_DISPLAY;

// The drawing surface of a display: one RGB565 frame in memory (the frame being drawn).
typedef struct GX_CANVAS {
    GX_CONST GX_CHAR* gx_canvas_name;
    GX_DISPLAY* gx_canvas_display;
    uint16_t* gx_canvas_memory; // null until the display driver binds a frame buffer
    ULONG gx_canvas_memory_size;
    GX_VALUE gx_canvas_x_resolution;
    GX_VALUE gx_canvas_y_resolution;
    ULONG gx_canvas_created;
} GX_CANVAS;

// Brush styles.
#define GX_BRUSH_OUTLINE 0x0000u
#define GX_BRUSH_SOLID_FILL 0x0001u

// ----- widgets -----
// Every kind of widget begins with its base kind as its first member `base`, down to GX_WIDGET,
// so that a pointer to any widget is also a pointer to its GX_WIDGET (and the control blocks that
// hold widgets have a standard layout: `offsetof` works on them). Calls that take a GX_WIDGET*
// take any widget with a cast, `(GX_WIDGET*)&prompt`, or with `gx_widget_of(&prompt)`.
typedef struct GX_WIDGET {
    struct GX_WIDGET* gx_widget_parent;
    struct GX_WIDGET* gx_widget_first_child;
    struct GX_WIDGET* gx_widget_last_child;
    struct GX_WIDGET* gx_widget_next;
    struct GX_WIDGET* gx_widget_previous;
    GX_CONST GX_CHAR* gx_widget_name;
    USHORT gx_widget_type;
    USHORT gx_widget_id; // 0: sends no signal
    ULONG gx_widget_style;
    ULONG gx_widget_status;
    GX_RECTANGLE gx_widget_size;
    GX_RESOURCE_ID gx_widget_normal_fill_color;
    GX_RESOURCE_ID gx_widget_selected_fill_color;
    GX_RESOURCE_ID gx_widget_disabled_fill_color;
    UINT (*gx_widget_event_process_function)(struct GX_WIDGET* widget, GX_EVENT* event);
    VOID (*gx_widget_draw_function)(struct GX_WIDGET* widget);
    ULONG gx_widget_created;
} GX_WIDGET;

typedef struct GX_WINDOW {
    GX_WIDGET base;
    GX_RESOURCE_ID gx_window_wallpaper;
} GX_WINDOW;

typedef struct GX_WINDOW_ROOT {
    GX_WINDOW base;
    GX_CANVAS* gx_window_root_canvas;
} GX_WINDOW_ROOT;

// Texts set as text are copied into the widget (at most the size below less one byte, cut at a
// character boundary); texts set by id are looked up in the string table when drawn.
#define GX_PROMPT_TEXT_SIZE 100u
#define GX_TEXT_BUTTON_TEXT_SIZE 100u
#define GX_MULTI_LINE_TEXT_SIZE 512u

typedef struct GX_PROMPT {
    GX_WIDGET base;
    GX_RESOURCE_ID gx_prompt_font_id;
    GX_RESOURCE_ID gx_prompt_normal_text_color;
    GX_RESOURCE_ID gx_prompt_selected_text_color;
    GX_RESOURCE_ID gx_prompt_disabled_text_color;
    GX_RESOURCE_ID gx_prompt_text_id;
    GX_CHAR gx_prompt_text[GX_PROMPT_TEXT_SIZE];
} GX_PROMPT;

typedef struct GX_PIXELMAP_PROMPT {
    GX_PROMPT base;
    GX_RESOURCE_ID gx_normal_left_pixelmap_id;
    GX_RESOURCE_ID gx_normal_fill_pixelmap_id;
    GX_RESOURCE_ID gx_normal_right_pixelmap_id;
    GX_RESOURCE_ID gx_selected_left_pixelmap_id;
    GX_RESOURCE_ID gx_selected_fill_pixelmap_id;
    GX_RESOURCE_ID gx_selected_right_pixelmap_id;
} GX_PIXELMAP_PROMPT;

// A one-line editor over a buffer its owner supplies. The cursor is a byte position at a
// character boundary.
typedef struct GX_SINGLE_LINE_TEXT_INPUT {
    GX_PROMPT base;
    GX_CHAR* gx_single_line_text_input_buffer;
    UINT gx_single_line_text_input_buffer_size; // including the terminating NUL
    UINT gx_single_line_text_input_string_size; // bytes of text
    UINT gx_single_line_text_input_insert_pos;
    GX_RESOURCE_ID gx_single_line_text_input_readonly_fill_color;
    GX_RESOURCE_ID gx_single_line_text_input_readonly_text_color;
} GX_SINGLE_LINE_TEXT_INPUT;

typedef struct GX_BUTTON {
    GX_WIDGET base;
} GX_BUTTON;

typedef struct GX_TEXT_BUTTON {
    GX_BUTTON base;
    GX_RESOURCE_ID gx_text_button_font_id;
    GX_RESOURCE_ID gx_text_button_normal_text_color;
    GX_RESOURCE_ID gx_text_button_selected_text_color;
    GX_RESOURCE_ID gx_text_button_disabled_text_color;
    GX_RESOURCE_ID gx_text_button_text_id;
    GX_CHAR gx_text_button_text[GX_TEXT_BUTTON_TEXT_SIZE];
} GX_TEXT_BUTTON;

// A text button whose text breaks into lines at carriage returns.
typedef struct GX_MULTI_LINE_TEXT_BUTTON {
    GX_TEXT_BUTTON base;
} GX_MULTI_LINE_TEXT_BUTTON;

typedef struct GX_PIXELMAP_BUTTON {
    GX_BUTTON base;
    GX_RESOURCE_ID gx_pixelmap_button_normal_id;
    GX_RESOURCE_ID gx_pixelmap_button_selected_id;
    GX_RESOURCE_ID gx_pixelmap_button_disabled_id;
} GX_PIXELMAP_BUTTON;

// Text in lines: broken at carriage returns and wrapped at the width, from the top.
typedef struct GX_MULTI_LINE_TEXT_VIEW {
    GX_WIDGET base;
    GX_RESOURCE_ID gx_multi_line_text_view_font_id;
    GX_RESOURCE_ID gx_multi_line_text_view_normal_text_color;
    GX_RESOURCE_ID gx_multi_line_text_view_selected_text_color;
    GX_RESOURCE_ID gx_multi_line_text_view_disabled_text_color;
    GX_RESOURCE_ID gx_multi_line_text_view_text_id;
    GX_UBYTE gx_multi_line_text_view_whitespace; // pixels around the text
    GX_BYTE gx_multi_line_text_view_line_space;  // pixels between lines beyond the line height
    GX_CHAR gx_multi_line_text_view_text[GX_MULTI_LINE_TEXT_SIZE];
} GX_MULTI_LINE_TEXT_VIEW;

typedef struct GX_PROGRESS_BAR_INFO {
    INT gx_progress_bar_info_min_val;
    INT gx_progress_bar_info_max_val;
    INT gx_progress_bar_info_current_val;
    GX_RESOURCE_ID gx_progress_bar_font_id;
    GX_RESOURCE_ID gx_progress_bar_normal_text_color;
    GX_RESOURCE_ID gx_progress_bar_selected_text_color;
    GX_RESOURCE_ID gx_progress_bar_disabled_text_color;
    GX_RESOURCE_ID gx_progress_bar_fill_pixelmap;
} GX_PROGRESS_BAR_INFO;

// The bar shows the part from the minimum to the value in the selected fill colour: left to
// right, or bottom up with GX_STYLE_PROGRESS_VERTICAL.
typedef struct GX_PROGRESS_BAR {
    GX_WIDGET base;
    GX_PROGRESS_BAR_INFO gx_progress_bar_info;
} GX_PROGRESS_BAR;

#ifdef __cplusplus
// The GX_WIDGET at the start of any widget.
template <typename T> inline GX_WIDGET* gx_widget_of(T* widget) {
    return reinterpret_cast<GX_WIDGET*>(widget);
}
template <typename T> inline const GX_WIDGET* gx_widget_of(const T* widget) {
    return reinterpret_cast<const GX_WIDGET*>(widget);
}
#endif

typedef UINT (*GX_EVENT_FUNCTION)(GX_WIDGET* widget, GX_EVENT* event);
typedef VOID (*GX_DRAW_FUNCTION)(GX_WIDGET* widget);

#ifdef __cplusplus
extern "C" {
#endif

// ----- limits that hold the GUI system thread's stack -----
// Widgets nest at most GX_MAX_WIDGET_DEPTH deep, the root window counting as one: an attach (or a
// create under a parent) that would go deeper is refused (GX_INVALID_WIDGET). Events handed on
// synchronously (a click bubbling up to the parents, a show passed down to the children, a screen
// switched inside a handler) nest at most GX_MAX_EVENT_NESTING deep: one deeper is not delivered
// (GX_FAILURE). The board build's stack check counts the recursion of the toolkit to these bounds
// (tools/target/platform_stack.txt).
#define GX_MAX_WIDGET_DEPTH 8u
#define GX_MAX_EVENT_NESTING 16u

// ----- system -----
// Resets the whole GUI layer: no widgets linked, no timers, empty event queue.
UINT gx_system_initialize(VOID);
// Creates the GUI system thread (priority GX_SYSTEM_THREAD_PRIORITY, the kernel's highest), which
// takes events, runs timers and redraws.
#define GX_SYSTEM_THREAD_PRIORITY 0u
UINT gx_system_start(VOID);
// Copies `event` into the event queue; safe from any thread (no interrupt handler sends events).
// Full queue: the event is lost.
UINT gx_system_event_send(GX_EVENT* event);
// Timers tick every GX_SYSTEM_TIMER_MS. A timer is the pair (owner, id): starting a running pair
// re-arms it; reschedule 0 is a one-shot. The owner gets GX_EVENT_TIMER with the id.
#define GX_SYSTEM_TIMER_MS 20u
#define GX_SYSTEM_TIMER_TICKS ((GX_SYSTEM_TIMER_MS * TX_TIMER_TICKS_PER_SECOND) / 1000u)
UINT gx_system_timer_start(GX_WIDGET* owner, UINT timer_id, UINT initial_ticks, UINT reschedule_ticks);
// Stops the owner's timer `timer_id`, or every timer of the owner with id 0.
UINT gx_system_timer_stop(GX_WIDGET* owner, UINT timer_id);
// Marks the widget's visible area for redrawing (or `area` of it).
UINT gx_system_dirty_mark(GX_WIDGET* widget);
UINT gx_system_dirty_partial_add(GX_WIDGET* widget, GX_RECTANGLE* area);
// Redraws the dirty areas now and presents them (the system thread does this by itself once its
// event queue is empty).
UINT gx_system_canvas_refresh(VOID);
// The widget that has the focus, or null.
UINT gx_system_focus_claim(GX_WIDGET* widget);
UINT gx_system_focus_owner_get(GX_WIDGET** owner);
// Texts of the active language.
UINT gx_system_string_get(GX_RESOURCE_ID string_id, GX_CONST GX_CHAR** text);

// Drawing statistics since gx_system_initialize: pixels written into the canvas, drawing passes
// and presentations, and the packets of compressed pixelmaps read while drawing.
typedef struct GX_DRAW_STATISTICS {
    ULONG pixels_written;
    ULONG refresh_passes;
    ULONG presentations;
    ULONG pixelmap_packets_read;
} GX_DRAW_STATISTICS;
UINT gx_system_draw_statistics_get(GX_DRAW_STATISTICS* statistics);

// ----- display, canvas and root window -----
UINT gx_display_create(GX_DISPLAY* display, GX_CONST GX_CHAR* name, UINT (*driver_setup)(GX_DISPLAY*),
                       GX_VALUE width, GX_VALUE height);
UINT gx_display_theme_install(GX_DISPLAY* display, GX_CONST GX_THEME* theme);
UINT gx_display_language_table_set(GX_DISPLAY* display, GX_CONST GX_STRING* string_table, ULONG size);
UINT gx_display_string_get(GX_DISPLAY* display, GX_RESOURCE_ID string_id, GX_CONST GX_CHAR** text);
UINT gx_canvas_create(GX_CANVAS* canvas, GX_CONST GX_CHAR* name, GX_DISPLAY* display, uint16_t* memory,
                      ULONG memory_size, GX_VALUE width, GX_VALUE height);
// Binds new canvas memory (the display driver does this with its frame buffers).
UINT gx_canvas_memory_define(GX_CANVAS* canvas, uint16_t* memory, ULONG memory_size);
UINT gx_window_root_create(GX_WINDOW_ROOT* root, GX_CONST GX_CHAR* name, GX_CANVAS* canvas, ULONG style,
                           USHORT id, GX_CONST GX_RECTANGLE* size);

// ----- every widget -----
UINT gx_widget_create(GX_WIDGET* widget, GX_CONST GX_CHAR* name, GX_WIDGET* parent, ULONG style, USHORT id,
                      GX_CONST GX_RECTANGLE* size);
// Links `child` as the last (top) child of `parent`. When the parent is shown, the child (and its
// subtree) becomes visible at once: GX_EVENT_SHOW goes to it before this call returns, then
// GX_EVENT_FOCUS_GAINED when it accepts focus.
UINT gx_widget_attach(GX_WIDGET* parent, GX_WIDGET* child);
// Unlinks the widget; its subtree stops being visible, loses the focus and the pen.
UINT gx_widget_detach(GX_WIDGET* widget);
UINT gx_widget_show(GX_WIDGET* widget);
UINT gx_widget_hide(GX_WIDGET* widget);
UINT gx_widget_style_add(GX_WIDGET* widget, ULONG style);
UINT gx_widget_style_remove(GX_WIDGET* widget, ULONG style);
UINT gx_widget_style_set(GX_WIDGET* widget, ULONG style);
UINT gx_widget_style_get(GX_WIDGET* widget, ULONG* style);
UINT gx_widget_status_get(GX_WIDGET* widget, ULONG* status);
UINT gx_widget_resize(GX_WIDGET* widget, GX_RECTANGLE* size);
UINT gx_widget_fill_color_set(GX_WIDGET* widget, GX_RESOURCE_ID normal, GX_RESOURCE_ID selected,
                              GX_RESOURCE_ID disabled);
UINT gx_widget_event_process_set(GX_WIDGET* widget, GX_EVENT_FUNCTION function);
UINT gx_widget_draw_set(GX_WIDGET* widget, GX_DRAW_FUNCTION function);
UINT gx_widget_canvas_get(GX_WIDGET* widget, GX_CANVAS** canvas);
UINT gx_widget_first_child_get(GX_WIDGET* parent, GX_WIDGET** child);
UINT gx_widget_string_get(GX_WIDGET* widget, GX_RESOURCE_ID string_id, GX_CONST GX_CHAR** text);
// Default processing and drawing of a plain widget; the kinds' own defaults call these.
UINT gx_widget_event_process(GX_WIDGET* widget, GX_EVENT* event);
// Hands an event to the widget's parent's event processing (nothing without a parent).
UINT gx_widget_event_to_parent(GX_WIDGET* widget, GX_EVENT* event);
VOID gx_widget_draw(GX_WIDGET* widget);
VOID gx_widget_background_draw(GX_WIDGET* widget);
VOID gx_widget_border_draw(GX_WIDGET* widget);
VOID gx_widget_children_draw(GX_WIDGET* widget);

// ----- window -----
UINT gx_window_create(GX_WINDOW* window, GX_CONST GX_CHAR* name, GX_WIDGET* parent, ULONG style, USHORT id,
                      GX_CONST GX_RECTANGLE* size);
UINT gx_window_wallpaper_set(GX_WINDOW* window, GX_RESOURCE_ID wallpaper_id, GX_BOOL tile);
UINT gx_window_event_process(GX_WINDOW* window, GX_EVENT* event);
VOID gx_window_draw(GX_WINDOW* window);

// ----- prompt -----
UINT gx_prompt_create(GX_PROMPT* prompt, GX_CONST GX_CHAR* name, GX_WIDGET* parent, GX_RESOURCE_ID text_id,
                      ULONG style, USHORT id, GX_CONST GX_RECTANGLE* size);
UINT gx_prompt_text_set(GX_PROMPT* prompt, GX_CONST GX_CHAR* text);
UINT gx_prompt_text_id_set(GX_PROMPT* prompt, GX_RESOURCE_ID string_id);
UINT gx_prompt_text_get(GX_PROMPT* prompt, GX_CONST GX_CHAR** text);
UINT gx_prompt_font_set(GX_PROMPT* prompt, GX_RESOURCE_ID font_id);
UINT gx_prompt_text_color_set(GX_PROMPT* prompt, GX_RESOURCE_ID normal, GX_RESOURCE_ID selected,
                              GX_RESOURCE_ID disabled);
UINT gx_prompt_event_process(GX_PROMPT* prompt, GX_EVENT* event);
VOID gx_prompt_draw(GX_PROMPT* prompt);

// ----- pixelmap prompt -----
UINT gx_pixelmap_prompt_create(GX_PIXELMAP_PROMPT* prompt, GX_CONST GX_CHAR* name, GX_WIDGET* parent,
                               GX_RESOURCE_ID text_id, GX_RESOURCE_ID fill_pixelmap_id, ULONG style,
                               USHORT id, GX_CONST GX_RECTANGLE* size);
UINT gx_pixelmap_prompt_pixelmap_set(GX_PIXELMAP_PROMPT* prompt, GX_RESOURCE_ID normal_left,
                                     GX_RESOURCE_ID normal_fill, GX_RESOURCE_ID normal_right,
                                     GX_RESOURCE_ID selected_left, GX_RESOURCE_ID selected_fill,
                                     GX_RESOURCE_ID selected_right);
VOID gx_pixelmap_prompt_draw(GX_PIXELMAP_PROMPT* prompt);

// ----- buttons -----
#define GX_BUTTON_REPEAT_TIMER 0xFF01u // owned by a held repeat button; never reaches other widgets
// A held repeat button clicks again after 35 ticks (700 ms), then every 5 ticks (100 ms). The
// panel's lift reaches the screens one or two report periods after the finger left, so a tap of up
// to about 450 ms stays one click (docs/gui.md).
#define GX_BUTTON_REPEAT_INITIAL_TICKS 35u
#define GX_BUTTON_REPEAT_TICKS 5u
UINT gx_button_create(GX_BUTTON* button, GX_CONST GX_CHAR* name, GX_WIDGET* parent, ULONG style, USHORT id,
                      GX_CONST GX_RECTANGLE* size);
UINT gx_button_event_process(GX_BUTTON* button, GX_EVENT* event);
VOID gx_button_draw(GX_BUTTON* button);

UINT gx_text_button_create(GX_TEXT_BUTTON* button, GX_CONST GX_CHAR* name, GX_WIDGET* parent,
                           GX_RESOURCE_ID text_id, ULONG style, USHORT id, GX_CONST GX_RECTANGLE* size);
UINT gx_text_button_text_set(GX_TEXT_BUTTON* button, GX_CONST GX_CHAR* text);
UINT gx_text_button_text_id_set(GX_TEXT_BUTTON* button, GX_RESOURCE_ID string_id);
UINT gx_text_button_text_get(GX_TEXT_BUTTON* button, GX_CONST GX_CHAR** text);
UINT gx_text_button_font_set(GX_TEXT_BUTTON* button, GX_RESOURCE_ID font_id);
UINT gx_text_button_text_color_set(GX_TEXT_BUTTON* button, GX_RESOURCE_ID normal, GX_RESOURCE_ID selected,
                                   GX_RESOURCE_ID disabled);
VOID gx_text_button_draw(GX_TEXT_BUTTON* button);

UINT gx_multi_line_text_button_create(GX_MULTI_LINE_TEXT_BUTTON* button, GX_CONST GX_CHAR* name,
                                      GX_WIDGET* parent, GX_RESOURCE_ID text_id, ULONG style, USHORT id,
                                      GX_CONST GX_RECTANGLE* size);
UINT gx_multi_line_text_button_text_set(GX_MULTI_LINE_TEXT_BUTTON* button, GX_CONST GX_CHAR* text);
UINT gx_multi_line_text_button_text_id_set(GX_MULTI_LINE_TEXT_BUTTON* button, GX_RESOURCE_ID string_id);
VOID gx_multi_line_text_button_draw(GX_MULTI_LINE_TEXT_BUTTON* button);

UINT gx_pixelmap_button_create(GX_PIXELMAP_BUTTON* button, GX_CONST GX_CHAR* name, GX_WIDGET* parent,
                               GX_RESOURCE_ID normal_id, GX_RESOURCE_ID selected_id,
                               GX_RESOURCE_ID disabled_id, ULONG style, USHORT id,
                               GX_CONST GX_RECTANGLE* size);
UINT gx_pixelmap_button_pixelmap_set(GX_PIXELMAP_BUTTON* button, GX_RESOURCE_ID normal_id,
                                     GX_RESOURCE_ID selected_id, GX_RESOURCE_ID disabled_id);
UINT gx_pixelmap_button_event_process(GX_PIXELMAP_BUTTON* button, GX_EVENT* event);
VOID gx_pixelmap_button_draw(GX_PIXELMAP_BUTTON* button);

// ----- multi-line text view -----
UINT gx_multi_line_text_view_create(GX_MULTI_LINE_TEXT_VIEW* view, GX_CONST GX_CHAR* name, GX_WIDGET* parent,
                                    GX_RESOURCE_ID text_id, ULONG style, USHORT id,
                                    GX_CONST GX_RECTANGLE* size);
UINT gx_multi_line_text_view_text_set(GX_MULTI_LINE_TEXT_VIEW* view, GX_CONST GX_CHAR* text);
UINT gx_multi_line_text_view_text_id_set(GX_MULTI_LINE_TEXT_VIEW* view, GX_RESOURCE_ID string_id);
UINT gx_multi_line_text_view_font_set(GX_MULTI_LINE_TEXT_VIEW* view, GX_RESOURCE_ID font_id);
UINT gx_multi_line_text_view_text_color_set(GX_MULTI_LINE_TEXT_VIEW* view, GX_RESOURCE_ID normal,
                                            GX_RESOURCE_ID selected, GX_RESOURCE_ID disabled);
UINT gx_multi_line_text_view_whitespace_set(GX_MULTI_LINE_TEXT_VIEW* view, GX_UBYTE whitespace);
UINT gx_multi_line_text_view_line_space_set(GX_MULTI_LINE_TEXT_VIEW* view, GX_BYTE line_space);
VOID gx_multi_line_text_view_draw(GX_MULTI_LINE_TEXT_VIEW* view);

// ----- single-line text input -----
UINT gx_single_line_text_input_create(GX_SINGLE_LINE_TEXT_INPUT* input, GX_CONST GX_CHAR* name,
                                      GX_WIDGET* parent, GX_CHAR* buffer, UINT buffer_size, ULONG style,
                                      USHORT id, GX_CONST GX_RECTANGLE* size);
UINT gx_single_line_text_input_buffer_clear(GX_SINGLE_LINE_TEXT_INPUT* input);
// Inserts `size` bytes of UTF-8 text at the cursor; GX_FAILURE (nothing inserted) when the buffer
// cannot hold them.
UINT gx_single_line_text_input_character_insert(GX_SINGLE_LINE_TEXT_INPUT* input, GX_CONST GX_UBYTE* text,
                                                UINT size);
// Removes the character before the cursor: GX_SUCCESS when one was removed, GX_FAILURE when the
// cursor was at the start.
UINT gx_single_line_text_input_backspace(GX_SINGLE_LINE_TEXT_INPUT* input);
UINT gx_single_line_text_input_left_arrow(GX_SINGLE_LINE_TEXT_INPUT* input);
UINT gx_single_line_text_input_right_arrow(GX_SINGLE_LINE_TEXT_INPUT* input);
UINT gx_single_line_text_input_home(GX_SINGLE_LINE_TEXT_INPUT* input);
UINT gx_single_line_text_input_end(GX_SINGLE_LINE_TEXT_INPUT* input);
UINT gx_single_line_text_input_buffer_get(GX_SINGLE_LINE_TEXT_INPUT* input, GX_CHAR** buffer,
                                          UINT* content_size, UINT* buffer_size);
UINT gx_single_line_text_input_text_set(GX_SINGLE_LINE_TEXT_INPUT* input, GX_CONST GX_CHAR* text);
VOID gx_single_line_text_input_draw(GX_SINGLE_LINE_TEXT_INPUT* input);

// ----- progress bar -----
UINT gx_progress_bar_create(GX_PROGRESS_BAR* bar, GX_CONST GX_CHAR* name, GX_WIDGET* parent,
                            GX_CONST GX_PROGRESS_BAR_INFO* info, ULONG style, USHORT id,
                            GX_CONST GX_RECTANGLE* size);
// The value is clamped into the bar's range.
UINT gx_progress_bar_value_set(GX_PROGRESS_BAR* bar, INT value);
UINT gx_progress_bar_range_set(GX_PROGRESS_BAR* bar, INT min_value, INT max_value);
UINT gx_progress_bar_info_set(GX_PROGRESS_BAR* bar, GX_CONST GX_PROGRESS_BAR_INFO* info);
UINT gx_progress_bar_font_set(GX_PROGRESS_BAR* bar, GX_RESOURCE_ID font_id);
UINT gx_progress_bar_text_color_set(GX_PROGRESS_BAR* bar, GX_RESOURCE_ID normal, GX_RESOURCE_ID selected,
                                    GX_RESOURCE_ID disabled);
VOID gx_progress_bar_draw(GX_PROGRESS_BAR* bar);

// ----- drawing on a canvas -----
// Starts drawing for `widget` over `area` (screen pixels). Inside a redraw it draws into the pass
// and is clipped to the part being redrawn; outside it is clipped to the widget's visible area and
// shown when completed with `flush`. Calls nest.
UINT gx_canvas_drawing_initiate(GX_CANVAS* canvas, GX_WIDGET* widget, GX_RECTANGLE* area);
UINT gx_canvas_drawing_complete(GX_CANVAS* canvas, GX_BOOL flush);
UINT gx_canvas_show(GX_CANVAS* canvas);
UINT gx_context_brush_define(GX_RESOURCE_ID line_color_id, GX_RESOURCE_ID fill_color_id, UINT style);
UINT gx_context_brush_width_set(UINT width);
UINT gx_context_line_color_set(GX_RESOURCE_ID color_id);
UINT gx_context_fill_color_set(GX_RESOURCE_ID color_id);
UINT gx_context_font_set(GX_RESOURCE_ID font_id);
// A line between two points, both included, in the line colour and brush width.
UINT gx_canvas_line_draw(GX_VALUE x_start, GX_VALUE y_start, GX_VALUE x_end, GX_VALUE y_end);
UINT gx_canvas_pixel_draw(GX_POINT position);
// The rectangle filled with the fill colour (solid fill brush) and outlined in the line colour.
UINT gx_canvas_rectangle_draw(GX_RECTANGLE* rectangle);
UINT gx_canvas_pixelmap_draw(GX_VALUE x, GX_VALUE y, GX_CONST GX_PIXELMAP* pixelmap);
// `text` (UTF-8) with its top-left corner at (x, y) in the line colour and the context's font.
UINT gx_canvas_text_draw(GX_VALUE x, GX_VALUE y, GX_CONST GX_STRING* text);

#ifdef __cplusplus
}
#endif
