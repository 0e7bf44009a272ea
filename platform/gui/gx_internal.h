// Private state and helpers of the GUI toolkit, shared by its modules. Not for the application.
#pragma once

#include "gx_api.h"

namespace gx {

// The GX_WIDGET at the start of any widget.
template <typename T> inline GX_WIDGET* W(T* widget) {
    return gx_widget_of(widget);
}
template <typename T> inline const GX_WIDGET* W(const T* widget) {
    return gx_widget_of(widget);
}

constexpr ULONG kCreatedMark = 0x57494447u;
constexpr ULONG kDisplayMark = 0x44495350u;
constexpr ULONG kCanvasMark = 0x43414E56u;

constexpr unsigned kEventQueueSize = 48;
constexpr unsigned kMaxTimers = 24;
constexpr unsigned kMaxDirtyAreas = 16;
constexpr unsigned kMaxContexts = 4;
constexpr unsigned kMaxRedrawPieces = 32; // pieces a dirty area is cut into around opaque widgets
// The system thread's stack: the worst case the board build finds over every screen, with events
// nested to GX_MAX_EVENT_NESTING, is 11 KiB with the operator screens and the chart.
constexpr ULONG kSystemThreadStackBytes = 16384;
// Pixelmaps whose facts are kept (gx_pixelmap_facts.cpp); tall compressed ones whose row marks
// are kept, at most kPixelmapMaxMarks a map, one every kPixelmapRowsPerMark rows or more.
constexpr unsigned kPixelmapFactSlots = 48;
constexpr unsigned kPixelmapMarkSlots = 6;
constexpr unsigned kPixelmapMaxMarks = 64;
constexpr unsigned kPixelmapRowsPerMark = 8;
constexpr unsigned kPixelmapMaxLearntRows = 480;

// ----- rectangles -----
inline bool rect_empty(const GX_RECTANGLE& r) {
    return r.gx_rectangle_left > r.gx_rectangle_right || r.gx_rectangle_top > r.gx_rectangle_bottom;
}
// The common part of a and b in *out; false when they do not overlap.
inline bool rect_intersect(const GX_RECTANGLE& a, const GX_RECTANGLE& b, GX_RECTANGLE* out) {
    GX_RECTANGLE r;
    r.gx_rectangle_left =
        a.gx_rectangle_left > b.gx_rectangle_left ? a.gx_rectangle_left : b.gx_rectangle_left;
    r.gx_rectangle_top = a.gx_rectangle_top > b.gx_rectangle_top ? a.gx_rectangle_top : b.gx_rectangle_top;
    r.gx_rectangle_right =
        a.gx_rectangle_right < b.gx_rectangle_right ? a.gx_rectangle_right : b.gx_rectangle_right;
    r.gx_rectangle_bottom =
        a.gx_rectangle_bottom < b.gx_rectangle_bottom ? a.gx_rectangle_bottom : b.gx_rectangle_bottom;
    *out = r;
    return !rect_empty(r);
}
GX_RECTANGLE rect_union(const GX_RECTANGLE& a, const GX_RECTANGLE& b);
inline bool rect_contains(const GX_RECTANGLE& r, GX_VALUE x, GX_VALUE y) {
    return x >= r.gx_rectangle_left && x <= r.gx_rectangle_right && y >= r.gx_rectangle_top &&
           y <= r.gx_rectangle_bottom;
}
inline int rect_width(const GX_RECTANGLE& r) {
    return r.gx_rectangle_right - r.gx_rectangle_left + 1;
}
inline int rect_height(const GX_RECTANGLE& r) {
    return r.gx_rectangle_bottom - r.gx_rectangle_top + 1;
}

// ----- blending -----
// A source channel s over a destination channel d at coverage a (each 0..255), rounded:
// (s x a + d x (255 - a) + 127) / 255. The division by 255 is a multiply and a shift, exact for
// every sum up to 66,051 (the largest here is 65,152).
inline unsigned blend_channel(unsigned s, unsigned d, unsigned a) {
    const unsigned n = s * a + d * (255u - a) + 127u;
    return (n * 0x8081u) >> 23;
}

// ----- timers -----
struct Timer {
    GX_WIDGET* owner;
    UINT id;
    UINT remaining;
    UINT reschedule;
    ULONG generation; // changes on every start and stop, so a stale expiry is not delivered
    bool active;
    bool expiring; // a one-shot that expired and whose event is still to be delivered
};

// ----- drawing -----
struct Context {
    GX_CANVAS* canvas;
    GX_WIDGET* widget;
    GX_RECTANGLE clip; // screen pixels, inside the canvas
    GX_RESOURCE_ID line_color_id;
    GX_RESOURCE_ID fill_color_id;
    uint16_t line_color;
    uint16_t fill_color;
    UINT brush_style;
    UINT brush_width;
    GX_RESOURCE_ID font_id;
    bool direct; // initiated outside a redraw: shown when completed with flush
};

struct System {
    bool initialized;
    bool started;
    GX_DISPLAY* display;
    GX_WINDOW_ROOT* root;
    GX_WIDGET* focus_owner;
    GX_WIDGET* pen_owner;

    // Event queue: posted from any thread under the interrupt lock.
    GX_EVENT queue[kEventQueueSize];
    unsigned queue_head;
    unsigned queue_count;
    TX_SEMAPHORE wake;

    Timer timers[kMaxTimers];
    ULONG next_tick; // kernel tick of the next timer tick while timers run
    bool ticking;

    GX_RECTANGLE dirty[kMaxDirtyAreas];
    unsigned dirty_count;
    bool in_refresh;
    GX_RECTANGLE refresh_area; // the dirty area being redrawn

    Context contexts[kMaxContexts];
    unsigned context_depth;
    unsigned event_nesting; // deliveries running inside one another

    GX_DRAW_STATISTICS statistics;

    TX_THREAD thread;
    alignas(8) unsigned char stack[kSystemThreadStackBytes];
};

extern System g_system;

// ----- widgets -----
bool valid(const GX_WIDGET* widget);
void widget_init(GX_WIDGET* widget, USHORT type, GX_CONST GX_CHAR* name, ULONG style, USHORT id,
                 GX_CONST GX_RECTANGLE* size, GX_EVENT_FUNCTION event_function,
                 GX_DRAW_FUNCTION draw_function);
// The checks every create call makes: a control block, and a parent that exists when given.
inline UINT create_check(const void* widget, const GX_WIDGET* parent) {
    if (widget == nullptr) {
        return GX_PTR_ERROR;
    }
    return parent != nullptr && !valid(parent) ? GX_INVALID_WIDGET : GX_SUCCESS;
}
// Links a freshly created widget under `parent` (when given) like an attach; its status.
UINT widget_link_created(GX_WIDGET* widget, GX_WIDGET* parent);
bool widget_visible(const GX_WIDGET* widget);
// The widget's rectangle clipped by every ancestor and the display; false when nothing shows.
bool widget_visible_area(const GX_WIDGET* widget, GX_RECTANGLE* area);
// Redraws nothing itself: adds the widget's visible area (or part of it) to the dirty list.
void dirty_mark(GX_WIDGET* widget);
void dirty_add_area(const GX_RECTANGLE& area);
// Sends `event` to the widget's event processing.
UINT deliver(GX_WIDGET* widget, GX_EVENT* event);
void send_click(GX_WIDGET* widget);
// Hands the event to the parent's event processing (nothing without a parent).
UINT to_parent(GX_WIDGET* widget, GX_EVENT* event);
bool enabled(const GX_WIDGET* widget);
// Widget states by its style and status.
inline bool pushed(const GX_WIDGET* widget) {
    return (widget->gx_widget_status & GX_STATUS_BUTTON_PUSHED) != 0;
}

// Pen capture by a pressed button.
void pen_capture(GX_WIDGET* widget);
void pen_release(GX_WIDGET* widget);
// A pressed button lets go without a click (pen taken away, button hidden or disabled).
void button_cancel(GX_WIDGET* widget);

// Copies `text` into `dest` of `size` bytes, cut at a UTF-8 character boundary; returns true
// when the stored text changed.
bool text_copy(GX_CHAR* dest, unsigned size, GX_CONST GX_CHAR* text);

// ----- events and timers -----
void dispatch(GX_EVENT* event);
void timers_reset();
bool timers_running();
void timers_tick();
void timers_stop_owned_in(GX_WIDGET* subtree_root, UINT id);

// ----- refresh -----
void refresh();
bool dirty_pending();

// ----- resources -----
uint16_t color(GX_RESOURCE_ID id);
GX_CONST GX_FONT* font(GX_RESOURCE_ID id);
GX_CONST GX_PIXELMAP* pixelmap(GX_RESOURCE_ID id);
// The text of a string id (empty for id 0 or an unknown id); `length` without the NUL.
GX_CONST GX_CHAR* string(GX_RESOURCE_ID id, unsigned* length);

// ----- drawing primitives on the current context (clipped) -----
Context* context();
bool context_push(GX_CANVAS* canvas, GX_WIDGET* widget, const GX_RECTANGLE& clip, bool direct);
void context_pop();
void fill_rect(const GX_RECTANGLE& rect, uint16_t color565);
void blend_pixel(int x, int y, uint16_t color565, unsigned alpha);
void draw_pixelmap(int x, int y, GX_CONST GX_PIXELMAP* map);
// ----- pixelmap facts (gx_pixelmap_facts.cpp) -----
// Learnt by one walk over a pixelmap's data and kept for the pixelmaps drawn last.
struct PixelmapFacts {
    bool valid;  // the data holds all the map's pixels
    bool opaque; // every pixel covers what lies below it
    // The largest rectangle of opaque pixels, relative to the map's top-left (empty: none). Only
    // the first kPixelmapMaxLearntRows rows are looked at.
    GX_RECTANGLE opaque_part;
};
// Where row m x rows_per_mark begins in a compressed pixel stream: the byte offset of the packet
// holding its first pixel (low 24 bits) and how many of that packet's pixels lie before the row
// (high 8 bits).
struct PixelmapRowMarks {
    unsigned rows_per_mark;
    unsigned count;
    uint32_t mark[kPixelmapMaxMarks];
};
// The facts of `map` (null when its data is short of its pixels); learnt at its first use.
const PixelmapFacts* pixelmap_facts(GX_CONST GX_PIXELMAP* map);
bool pixelmap_opaque(GX_CONST GX_PIXELMAP* map);
// The row marks of a compressed map at least 2 x kPixelmapRowsPerMark rows tall, else null.
const PixelmapRowMarks* pixelmap_row_marks(GX_CONST GX_PIXELMAP* map);
void pixelmap_facts_reset();
// The part of its visible area that a widget's own drawing paints over everything below it: all
// of it for a kind that fills its rectangle, a window's opaque wallpaper, the opaque rectangle of
// a pixelmap button's image or of a pixelmap prompt's fill image. False when there is none (transparent,
// drawn by a function of its own).
bool widget_opaque_part(const GX_WIDGET* widget, GX_RECTANGLE* part);
// Whether a widget's drawing is its own background, wallpaper and border and then its children,
// nothing after them (windows and plain widgets).
bool draws_children_last(const GX_WIDGET* widget);
// The part of a window that its opaque wallpaper paints (false when there is none).
bool window_wallpaper_part(const GX_WIDGET* window, GX_RECTANGLE* part);
// The part of a pixelmap button that the opaque rectangle of its image paints (false when there
// is none, or when the button draws by a function of its own).
bool pixelmap_button_opaque_part(const GX_WIDGET* button, GX_RECTANGLE* part);
// The part of a pixelmap prompt that its fill image paints opaquely (false likewise).
bool pixelmap_prompt_opaque_part(const GX_WIDGET* prompt, GX_RECTANGLE* part);
// Pixelmap tiled over `area` from its top-left corner (clipped to it).
void draw_pixelmap_tiled(const GX_RECTANGLE& area, GX_CONST GX_PIXELMAP* map);
void draw_line(int x0, int y0, int x1, int y1, uint16_t color565, unsigned width);
// The edges of `rect`, `width` pixels wide, inside it.
void draw_frame(const GX_RECTANGLE& rect, int width, uint16_t color565);

// ----- text -----
// Decodes one UTF-8 character at `text[*pos]` (below `length`) and moves past it; malformed bytes
// give U+FFFD, one byte at a time.
uint32_t utf8_next(GX_CONST GX_CHAR* text, unsigned length, unsigned* pos);
GX_CONST GX_GLYPH* glyph_find(GX_CONST GX_FONT* font, uint32_t code_point);
int text_width(GX_CONST GX_FONT* font, GX_CONST GX_CHAR* text, unsigned length);
// Draws one line of text with its top at `top` (the baseline lies the font's baseline below).
void text_draw(GX_CONST GX_FONT* font, uint16_t color565, int x, int top, GX_CONST GX_CHAR* text,
               unsigned length);
// Where the pen starts a line of text aligned by the style's text alignment in `area`: at the
// left edge, at the right edge less the text's advances, or centred; a left-aligned line whose
// first glyph reaches left of its pen, or a right-aligned one whose last glyph reaches right of
// its advance, moves in by that much, so that no glyph is clipped by the edge it is aligned to.
int text_aligned_x(GX_CONST GX_FONT* font, const GX_RECTANGLE& area, ULONG style, GX_CONST GX_CHAR* text,
                   unsigned length);
// One line of text inside `area`, aligned by text_aligned_x, centred vertically.
void text_draw_aligned(GX_CONST GX_FONT* font, uint16_t color565, const GX_RECTANGLE& area, ULONG style,
                       GX_CONST GX_CHAR* text, unsigned length);

// Walks the lines of a multi-line text: broken at carriage returns (and line feeds) and, with a
// width above 0, wrapped at spaces (a word wider than the width is cut between characters).
class LineBreaker {
  public:
    LineBreaker(GX_CONST GX_FONT* font, GX_CONST GX_CHAR* text, unsigned length, int width)
        : font_(font), text_(text), length_(length), width_(width) {}
    // The next line as [start, start + length); false after the last line.
    bool next(unsigned* start, unsigned* length);

  private:
    GX_CONST GX_FONT* font_;
    GX_CONST GX_CHAR* text_;
    unsigned length_;
    int width_;
    unsigned pos_ = 0;
    bool done_ = false;
};

// Prompts (and the kinds built on them).
void prompt_init(GX_PROMPT* prompt, GX_RESOURCE_ID text_id);
GX_CONST GX_CHAR* prompt_text(const GX_PROMPT* prompt, unsigned* length);
GX_RESOURCE_ID prompt_text_color(const GX_PROMPT* prompt);

// The client area: the widget's rectangle inside its border.
GX_RECTANGLE client_area(const GX_WIDGET* widget);
int border_width(const GX_WIDGET* widget);

// The helpers above for any kind of widget.
template <typename T> bool valid(const T* widget) {
    return valid(W(widget));
}
template <typename T> bool enabled(const T* widget) {
    return enabled(W(widget));
}
template <typename T> bool pushed(const T* widget) {
    return pushed(W(widget));
}
template <typename T> bool widget_visible(const T* widget) {
    return widget_visible(W(widget));
}
template <typename T> bool widget_visible_area(const T* widget, GX_RECTANGLE* area) {
    return widget_visible_area(W(widget), area);
}
template <typename T> void dirty_mark(T* widget) {
    dirty_mark(W(widget));
}
template <typename T> GX_RECTANGLE client_area(const T* widget) {
    return client_area(W(widget));
}
template <typename T> int border_width(const T* widget) {
    return border_width(W(widget));
}

template <typename T> UINT deliver(T* widget, GX_EVENT* event) {
    return deliver(W(widget), event);
}
template <typename T> UINT to_parent(T* widget, GX_EVENT* event) {
    return to_parent(W(widget), event);
}
template <typename T> void send_click(T* widget) {
    send_click(W(widget));
}
template <typename T> void pen_capture(T* widget) {
    pen_capture(W(widget));
}
template <typename T> void pen_release(T* widget) {
    pen_release(W(widget));
}
template <typename T> void button_cancel(T* widget) {
    button_cancel(W(widget));
}
template <typename T>
void widget_init(T* widget, USHORT type, GX_CONST GX_CHAR* name, ULONG style, USHORT id,
                 GX_CONST GX_RECTANGLE* size, GX_EVENT_FUNCTION event_function,
                 GX_DRAW_FUNCTION draw_function) {
    widget_init(W(widget), type, name, style, id, size, event_function, draw_function);
}
template <typename T> UINT widget_link_created(T* widget, GX_WIDGET* parent) {
    return widget_link_created(W(widget), parent);
}
// The public calls on GX_WIDGET* for any kind of widget.
template <typename T> VOID gx_widget_background_draw(T* widget) {
    ::gx_widget_background_draw(W(widget));
}
template <typename T> VOID gx_widget_border_draw(T* widget) {
    ::gx_widget_border_draw(W(widget));
}
template <typename T> VOID gx_widget_children_draw(T* widget) {
    ::gx_widget_children_draw(W(widget));
}
template <typename T> VOID gx_widget_draw(T* widget) {
    ::gx_widget_draw(W(widget));
}
template <typename T> UINT gx_widget_event_process(T* widget, GX_EVENT* event) {
    return ::gx_widget_event_process(W(widget), event);
}
template <typename T> UINT gx_widget_attach(GX_WIDGET* parent, T* child) {
    return ::gx_widget_attach(parent, W(child));
}
template <typename T> UINT gx_system_timer_start(T* owner, UINT id, UINT initial, UINT reschedule) {
    return ::gx_system_timer_start(W(owner), id, initial, reschedule);
}
template <typename T> UINT gx_system_timer_stop(T* owner, UINT id) {
    return ::gx_system_timer_stop(W(owner), id);
}
template <typename T> bool is_pen_owner(const T* widget) {
    return g_system.pen_owner == W(widget);
}

// Bytes a pixel of `format` takes in a pixelmap's data (0 for formats the layer does not draw).
unsigned bytes_per_pixel(GX_UBYTE format);

} // namespace gx
