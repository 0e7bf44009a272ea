// What every widget shares: the tree (attach, detach), visibility (show, hide), focus, styles,
// the dirty marks, and the default processing of events.
//
// Visibility: a widget is visible when it is not hidden and its parent is visible (a root window
// when shown). A widget that becomes visible is marked visible with its whole shown subtree first;
// GX_EVENT_SHOW then goes to it and, by the default processing, on to its children. Leaving
// visibility delivers no event to handlers: the toolkit lets go of the pen, the focus and any
// held button inside the subtree by itself.
#include <string.h>

#include <type_traits>

#include "gx_internal.h"

// Control blocks of screens hold widgets and are addressed by member offsets: every kind must
// have a standard layout with its GX_WIDGET at offset 0.
static_assert(std::is_standard_layout_v<GX_WINDOW_ROOT> && offsetof(GX_WINDOW_ROOT, base) == 0);
static_assert(std::is_standard_layout_v<GX_PIXELMAP_PROMPT> && offsetof(GX_PIXELMAP_PROMPT, base) == 0);
static_assert(std::is_standard_layout_v<GX_SINGLE_LINE_TEXT_INPUT> &&
              offsetof(GX_SINGLE_LINE_TEXT_INPUT, base) == 0);
static_assert(std::is_standard_layout_v<GX_MULTI_LINE_TEXT_BUTTON> &&
              offsetof(GX_MULTI_LINE_TEXT_BUTTON, base) == 0);
static_assert(std::is_standard_layout_v<GX_PIXELMAP_BUTTON> && offsetof(GX_PIXELMAP_BUTTON, base) == 0);
static_assert(std::is_standard_layout_v<GX_MULTI_LINE_TEXT_VIEW> &&
              offsetof(GX_MULTI_LINE_TEXT_VIEW, base) == 0);
static_assert(std::is_standard_layout_v<GX_PROGRESS_BAR> && offsetof(GX_PROGRESS_BAR, base) == 0);

namespace gx {

namespace {

// Removes w from its parent's doubly linked child list. w must have a parent, because the parent
// is dereferenced whenever w is the first or last child. All three links are cleared, so the
// widget then reads as parentless. Visibility flags are left for the caller.
void unlink(GX_WIDGET* w) {
    GX_WIDGET* parent = w->gx_widget_parent;
    if (w->gx_widget_previous != nullptr) {
        w->gx_widget_previous->gx_widget_next = w->gx_widget_next;
    } else {
        parent->gx_widget_first_child = w->gx_widget_next;
    }
    if (w->gx_widget_next != nullptr) {
        w->gx_widget_next->gx_widget_previous = w->gx_widget_previous;
    } else {
        parent->gx_widget_last_child = w->gx_widget_previous;
    }
    w->gx_widget_parent = nullptr;
    w->gx_widget_next = nullptr;
    w->gx_widget_previous = nullptr;
}

// Appends w as the parent's last child. w must already be out of any list, which is why
// gx_widget_attach detaches it first. With an empty list, w becomes both first and last child.
void link_last(GX_WIDGET* parent, GX_WIDGET* w) {
    w->gx_widget_parent = parent;
    w->gx_widget_next = nullptr;
    w->gx_widget_previous = parent->gx_widget_last_child;
    if (parent->gx_widget_last_child != nullptr) {
        parent->gx_widget_last_child->gx_widget_next = w;
    } else {
        parent->gx_widget_first_child = w;
    }
    parent->gx_widget_last_child = w;
}

// How deep the widget lies: 1 for a widget without a parent.
unsigned depth_of(const GX_WIDGET* w) {
    // Counts w and each ancestor. For example, root, then screen, then button gives 3 for the
    // button.
    unsigned depth = 0;
    for (; w != nullptr; w = w->gx_widget_parent) {
        ++depth;
    }
    return depth;
}

// The levels of the subtree under w, w included (walked without recursion).
unsigned levels_of(const GX_WIDGET* top) {
    // Pre-order walk over the first-child, next and parent links, where depth follows the current
    // node. For a top with child A, and A with child B: A gives depth 2, B gives 3, then the climb
    // goes back through A to top and 3 is returned. The climb stops at top, so top's own siblings
    // are never walked.
    unsigned deepest = 1;
    unsigned depth = 1;
    const GX_WIDGET* w = top;
    for (;;) {
        if (w->gx_widget_first_child != nullptr) {
            w = w->gx_widget_first_child;
            deepest = ++depth > deepest ? depth : deepest;
            continue;
        }
        while (w != top && w->gx_widget_next == nullptr) {
            w = w->gx_widget_parent;
            --depth;
        }
        if (w == top) {
            return deepest;
        }
        w = w->gx_widget_next;
    }
}

// Sets VISIBLE on w unconditionally, and on every descendant reached without passing a HIDDEN
// widget. A hidden child and its whole subtree stay unmarked. The recursion depth is bounded by
// the depth check in gx_widget_attach.
void mark_visible(GX_WIDGET* w) {
    w->gx_widget_status |= GX_STATUS_VISIBLE;
    for (GX_WIDGET* c = w->gx_widget_first_child; c != nullptr; c = c->gx_widget_next) {
        if ((c->gx_widget_status & GX_STATUS_HIDDEN) == 0) {
            mark_visible(c);
        }
    }
}

void mark_invisible(GX_WIDGET* w) {
    // Children go first, so the whole subtree is walked even below widgets that are already not
    // visible, and descendants lose VISIBLE before w does.
    for (GX_WIDGET* c = w->gx_widget_first_child; c != nullptr; c = c->gx_widget_next) {
        mark_invisible(c);
    }
    if ((w->gx_widget_status & GX_STATUS_VISIBLE) == 0) {
        return;
    }
    w->gx_widget_status &= ~GX_STATUS_VISIBLE;
    // The release of a held press or pen, the stopping of repeat timers and the dropping of focus
    // are done here, since leaving visibility sends handlers no event.
    if (pushed(w) || g_system.pen_owner == w) {
        button_cancel(w);
    }
    timers_stop_owned_in(w, GX_BUTTON_REPEAT_TIMER);
    if (g_system.focus_owner == w) {
        w->gx_widget_status &= ~GX_STATUS_HAS_FOCUS;
        g_system.focus_owner = nullptr;
    }
}

// The widget has just become visible: it hears of it, then takes the focus when it accepts it.
void announce_shown(GX_WIDGET* w) {
    // The widget is marked for redraw before its handler runs. The SHOW delivered here reaches the
    // children only through the default processing in gx_widget_event_process.
    dirty_mark(w);
    GX_EVENT event = {};
    event.gx_event_type = GX_EVENT_SHOW;
    event.gx_event_target = w;
    deliver(w, &event);
    // The handler may have replaced the widget already (a screen switch inside SHOW).
    if (widget_visible(w) && (w->gx_widget_status & GX_STATUS_ACCEPTS_FOCUS) != 0) {
        gx_system_focus_claim(w);
    }
}

bool is_root(const GX_WIDGET* w) {
    return w->gx_widget_type == GX_TYPE_ROOT_WINDOW;
}

} // namespace

// Null gives false, so every check built on it accepts a null pointer. The mark is written last by
// widget_init, so a widget counts as valid only once it is fully initialized.
bool valid(const GX_WIDGET* widget) {
    return widget != nullptr && widget->gx_widget_created == kCreatedMark;
}

bool enabled(const GX_WIDGET* widget) {
    return (widget->gx_widget_style & GX_STYLE_ENABLED) != 0;
}

bool widget_visible(const GX_WIDGET* widget) {
    // Reads the VISIBLE flag kept up by mark_visible and mark_invisible, instead of walking the
    // parents.
    return valid(widget) && (widget->gx_widget_status & GX_STATUS_VISIBLE) != 0;
}

// Clips the widget's rectangle by each ancestor's rectangle, then by the screen. For example, a
// widget at {10,10,100,100} under a parent at {0,0,50,200}, on a 320x240 display, gives
// {10,10,50,100}. It returns false when any step leaves nothing or there is no display.
bool widget_visible_area(const GX_WIDGET* widget, GX_RECTANGLE* area) {
    if (!widget_visible(widget) || g_system.display == nullptr) {
        return false;
    }
    GX_RECTANGLE r = widget->gx_widget_size;
    for (const GX_WIDGET* p = widget->gx_widget_parent; p != nullptr; p = p->gx_widget_parent) {
        if (!rect_intersect(r, p->gx_widget_size, &r)) {
            return false;
        }
    }
    const GX_RECTANGLE screen = {0, 0, (GX_VALUE)(g_system.display->gx_display_width - 1),
                                 (GX_VALUE)(g_system.display->gx_display_height - 1)};
    return rect_intersect(r, screen, area);
}

void widget_init(GX_WIDGET* widget, USHORT type, GX_CONST GX_CHAR* name, ULONG style, USHORT id,
                 GX_CONST GX_RECTANGLE* size, GX_EVENT_FUNCTION event_function,
                 GX_DRAW_FUNCTION draw_function) {
    // The widget starts unlinked. Linking to a parent happens afterwards through
    // widget_link_created.
    widget->gx_widget_parent = nullptr;
    widget->gx_widget_first_child = nullptr;
    widget->gx_widget_last_child = nullptr;
    widget->gx_widget_next = nullptr;
    widget->gx_widget_previous = nullptr;
    widget->gx_widget_name = name;
    widget->gx_widget_type = type;
    widget->gx_widget_id = id;
    widget->gx_widget_style = style;
    // Every kind fills its rectangle unless transparent, except the pixelmap kinds, whose images
    // replace the fill and may let things below show through.
    widget->gx_widget_status =
        (type == GX_TYPE_PIXELMAP_BUTTON || type == GX_TYPE_PIXELMAP_PROMPT) ? 0u : GX_STATUS_OPAQUE_DRAW;
    // A null size gives {0,0,-1,-1}, whose right edge lies left of its left edge, so the rectangle
    // is empty.
    if (size != nullptr) {
        widget->gx_widget_size = *size;
    } else {
        widget->gx_widget_size = GX_RECTANGLE{0, 0, -1, -1};
    }
    widget->gx_widget_normal_fill_color = GX_COLOR_ID_WIDGET_FILL;
    widget->gx_widget_selected_fill_color = GX_COLOR_ID_SELECTED_FILL;
    widget->gx_widget_disabled_fill_color = GX_COLOR_ID_DISABLED_FILL;
    widget->gx_widget_event_process_function = event_function;
    widget->gx_widget_draw_function = draw_function;
    // Status starts with neither HIDDEN nor VISIBLE; the widget becomes visible only when it is
    // attached under a visible parent.
    widget->gx_widget_created = kCreatedMark;
}

UINT widget_link_created(GX_WIDGET* widget, GX_WIDGET* parent) {
    // With no parent, the widget stays unlinked and creation succeeds. An attach failure is
    // returned, but the widget stays initialized.
    return parent != nullptr ? gx_widget_attach(parent, widget) : GX_SUCCESS;
}

UINT to_parent(GX_WIDGET* widget, GX_EVENT* event) {
    GX_WIDGET* parent = widget->gx_widget_parent;
    // Without a parent the event ends here as handled.
    if (parent == nullptr) {
        return GX_SUCCESS;
    }
    return deliver(parent, event);
}

void send_click(GX_WIDGET* widget) {
    // An id of 0 or a missing parent sends no signal. The signal type joins the id with
    // GX_EVENT_CLICKED, so the parent can tell its children's clicks apart. Signals then climb
    // further through the parent's default processing.
    if (widget->gx_widget_id == 0 || widget->gx_widget_parent == nullptr) {
        return;
    }
    GX_EVENT event = {};
    event.gx_event_type = GX_SIGNAL(widget->gx_widget_id, GX_EVENT_CLICKED);
    event.gx_event_sender = widget->gx_widget_id;
    event.gx_event_target = widget->gx_widget_parent;
    deliver(widget->gx_widget_parent, &event);
}

void button_cancel(GX_WIDGET* widget) {
    // Releases the pen and stops the repeat timer unconditionally. The redraw happens only if the
    // pushed state actually changes.
    pen_release(widget);
    gx_system_timer_stop(widget, GX_BUTTON_REPEAT_TIMER);
    if (pushed(widget)) {
        widget->gx_widget_status &= ~GX_STATUS_BUTTON_PUSHED;
        dirty_mark(widget);
    }
}

// Copies at most size-1 bytes and reports whether dest changed. For size 4 and a text of "ab"
// followed by a two-byte character, the count stops at 3. Byte 3 is a continuation byte, so the
// count falls back to 2 and "ab" is copied. A null text is taken as empty.
bool text_copy(GX_CHAR* dest, unsigned size, GX_CONST GX_CHAR* text) {
    unsigned length = 0;
    if (text != nullptr) {
        while (length + 1 < size && text[length] != '\0') {
            ++length;
        }
        // Never end inside a multi-byte character.
        if (text[length] != '\0') {
            while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0u) == 0x80u) {
                --length;
            }
        }
    }
    // dest already holds exactly the text when the counted bytes match and dest ends right there;
    // nothing is written then.
    if (strncmp(dest, text == nullptr ? "" : text, length) == 0 && dest[length] == '\0') {
        return false;
    }
    if (length > 0) {
        // memmove also allows dest and text to overlap.
        memmove(dest, text, length);
    }
    dest[length] = '\0';
    return true;
}

// Shrinks the rectangle by the border width on every side. A thick border on {0,0,99,49} gives
// {2,2,97,47}.
GX_RECTANGLE client_area(const GX_WIDGET* widget) {
    const int b = border_width(widget);
    GX_RECTANGLE r = widget->gx_widget_size;
    r.gx_rectangle_left = (GX_VALUE)(r.gx_rectangle_left + b);
    r.gx_rectangle_top = (GX_VALUE)(r.gx_rectangle_top + b);
    r.gx_rectangle_right = (GX_VALUE)(r.gx_rectangle_right - b);
    r.gx_rectangle_bottom = (GX_VALUE)(r.gx_rectangle_bottom - b);
    return r;
}

int border_width(const GX_WIDGET* widget) {
    switch (widget->gx_widget_style & GX_STYLE_BORDER_MASK) {
    case GX_STYLE_BORDER_THIN:
        return 1;
    case GX_STYLE_BORDER_THICK:
        return 2;
    // Any other border style, including none, draws nothing and takes no space.
    default:
        return 0;
    }
}

} // namespace gx

using namespace gx;

extern "C" {

UINT gx_widget_create(GX_WIDGET* widget, GX_CONST GX_CHAR* name, GX_WIDGET* parent, ULONG style, USHORT id,
                      GX_CONST GX_RECTANGLE* size) {
    const UINT status = create_check(widget, parent);
    if (status != GX_SUCCESS) {
        return status;
    }
    widget_init(widget, GX_TYPE_WIDGET, name, style, id, size, gx_widget_event_process, gx_widget_draw);
    // A plain widget gets the default processing and drawing, which draws background, border, then
    // children.
    return widget_link_created(widget, parent);
}

UINT gx_widget_attach(GX_WIDGET* parent, GX_WIDGET* child) {
    // Parent equal to child, or the child being an ancestor of the parent, would close a cycle in
    // the tree.
    if (!valid(parent) || !valid(child) || parent == child) {
        return GX_INVALID_WIDGET;
    }
    for (GX_WIDGET* p = parent; p != nullptr; p = p->gx_widget_parent) {
        if (p == child) {
            return GX_INVALID_WIDGET; // would make a loop
        }
    }
    // For example, a parent at depth 3 and a child subtree two levels deep put the deepest widget
    // at depth 5, which must not exceed GX_MAX_WIDGET_DEPTH.
    if (depth_of(parent) + levels_of(child) > GX_MAX_WIDGET_DEPTH) {
        return GX_INVALID_WIDGET; // deeper than the stack of the GUI system thread is sized for
    }
    // Reattaching moves the widget: the detach may take its subtree out of visibility, and the
    // append puts it last. The same applies when it is attached again to its own parent.
    if (child->gx_widget_parent != nullptr) {
        gx_widget_detach(child);
    }
    link_last(parent, child);
    // The whole shown subtree is marked visible before SHOW goes out, so handlers already see
    // their children as visible.
    if (widget_visible(parent) && (child->gx_widget_status & GX_STATUS_HIDDEN) == 0) {
        mark_visible(child);
        announce_shown(child);
    }
    return GX_SUCCESS;
}

UINT gx_widget_detach(GX_WIDGET* widget) {
    if (!valid(widget)) {
        return GX_INVALID_WIDGET;
    }
    if (widget->gx_widget_parent == nullptr) {
        return GX_SUCCESS;
    }
    // The redraw mark is taken while the widget is still linked and visible, since unlink then
    // clears its parent and mark_invisible clears its flag.
    const bool was_visible = widget_visible(widget);
    if (was_visible) {
        dirty_mark(widget);
    }
    unlink(widget);
    if (was_visible) {
        mark_invisible(widget);
    }
    return GX_SUCCESS;
}

UINT gx_widget_show(GX_WIDGET* widget) {
    if (!valid(widget)) {
        return GX_INVALID_WIDGET;
    }
    // HIDDEN is cleared even when the widget cannot become visible yet, so it appears later
    // together with its parent.
    widget->gx_widget_status &= ~GX_STATUS_HIDDEN;
    if (widget_visible(widget)) {
        return GX_SUCCESS;
    }
    const bool root = is_root(widget);
    // Only a root window can become visible without a visible parent.
    if (!root && !widget_visible(widget->gx_widget_parent)) {
        return GX_SUCCESS; // shows with its parent
    }
    mark_visible(widget);
    announce_shown(widget);
    // If nothing took the focus during SHOW, a shown root hands it to its last visible direct
    // child that accepts focus. Only direct children are searched, from last to first.
    if (root && widget_visible(widget) && g_system.focus_owner == nullptr) {
        for (GX_WIDGET* c = widget->gx_widget_last_child; c != nullptr; c = c->gx_widget_previous) {
            if (widget_visible(c) && (c->gx_widget_status & GX_STATUS_ACCEPTS_FOCUS) != 0) {
                gx_system_focus_claim(c);
                break;
            }
        }
    }
    return GX_SUCCESS;
}

UINT gx_widget_hide(GX_WIDGET* widget) {
    if (!valid(widget)) {
        return GX_INVALID_WIDGET;
    }
    // HIDDEN is set even on a widget that is not visible, so a later show of its parent leaves it
    // out.
    if (widget_visible(widget)) {
        dirty_mark(widget);
        mark_invisible(widget);
    }
    widget->gx_widget_status |= GX_STATUS_HIDDEN;
    return GX_SUCCESS;
}

UINT gx_widget_style_set(GX_WIDGET* widget, ULONG style) {
    if (!valid(widget)) {
        return GX_INVALID_WIDGET;
    }
    // An unchanged style neither redraws nor cancels anything.
    if (widget->gx_widget_style == style) {
        return GX_SUCCESS;
    }
    const bool was_enabled = enabled(widget);
    widget->gx_widget_style = style;
    // Only losing ENABLED cancels a press or pen hold; gaining it changes nothing beyond the
    // redraw.
    if (was_enabled && !enabled(widget)) {
        button_cancel(widget);
    }
    dirty_mark(widget);
    return GX_SUCCESS;
}

UINT gx_widget_style_add(GX_WIDGET* widget, ULONG style) {
    if (!valid(widget)) {
        return GX_INVALID_WIDGET;
    }
    // Goes through gx_widget_style_set, so the no-change and disable rules hold here too.
    return gx_widget_style_set(widget, widget->gx_widget_style | style);
}

UINT gx_widget_style_remove(GX_WIDGET* widget, ULONG style) {
    if (!valid(widget)) {
        return GX_INVALID_WIDGET;
    }
    return gx_widget_style_set(widget, widget->gx_widget_style & ~style);
}

UINT gx_widget_style_get(GX_WIDGET* widget, ULONG* style) {
    // An invalid widget gives GX_PTR_ERROR here, not GX_INVALID_WIDGET.
    if (!valid(widget) || style == nullptr) {
        return GX_PTR_ERROR;
    }
    *style = widget->gx_widget_style;
    return GX_SUCCESS;
}

UINT gx_widget_status_get(GX_WIDGET* widget, ULONG* status) {
    if (!valid(widget) || status == nullptr) {
        return GX_PTR_ERROR;
    }
    *status = widget->gx_widget_status;
    return GX_SUCCESS;
}

UINT gx_widget_resize(GX_WIDGET* widget, GX_RECTANGLE* size) {
    if (!valid(widget) || size == nullptr) {
        return GX_PTR_ERROR;
    }
    // The rectangles are compared byte for byte; an equal one neither redraws nor updates
    // anything.
    if (memcmp(&widget->gx_widget_size, size, sizeof(*size)) == 0) {
        return GX_SUCCESS;
    }
    // The widget is marked before and after the change so that both the old and the new area get
    // redrawn. Children are not moved.
    dirty_mark(widget);
    widget->gx_widget_size = *size;
    dirty_mark(widget);
    return GX_SUCCESS;
}

UINT gx_widget_fill_color_set(GX_WIDGET* widget, GX_RESOURCE_ID normal, GX_RESOURCE_ID selected,
                              GX_RESOURCE_ID disabled) {
    if (!valid(widget)) {
        return GX_INVALID_WIDGET;
    }
    // An unchanged set of colors skips the redraw.
    if (widget->gx_widget_normal_fill_color == normal && widget->gx_widget_selected_fill_color == selected &&
        widget->gx_widget_disabled_fill_color == disabled) {
        return GX_SUCCESS;
    }
    widget->gx_widget_normal_fill_color = normal;
    widget->gx_widget_selected_fill_color = selected;
    widget->gx_widget_disabled_fill_color = disabled;
    dirty_mark(widget);
    return GX_SUCCESS;
}

UINT gx_widget_event_process_set(GX_WIDGET* widget, GX_EVENT_FUNCTION function) {
    if (!valid(widget) || function == nullptr) {
        return GX_PTR_ERROR;
    }
    widget->gx_widget_event_process_function = function;
    return GX_SUCCESS;
}

UINT gx_widget_draw_set(GX_WIDGET* widget, GX_DRAW_FUNCTION function) {
    if (!valid(widget) || function == nullptr) {
        return GX_PTR_ERROR;
    }
    widget->gx_widget_draw_function = function;
    // A replaced drawing function may not fill the whole rectangle, so the widget no longer counts
    // as opaque.
    widget->gx_widget_status &= ~GX_STATUS_OPAQUE_DRAW;
    dirty_mark(widget);
    return GX_SUCCESS;
}

UINT gx_widget_canvas_get(GX_WIDGET* widget, GX_CANVAS** canvas) {
    if (!valid(widget) || canvas == nullptr) {
        return GX_PTR_ERROR;
    }
    // Only a tree topped by a root window has a canvas. A detached subtree gets null with
    // GX_INVALID_CANVAS.
    GX_WIDGET* top = widget;
    while (top->gx_widget_parent != nullptr) {
        top = top->gx_widget_parent;
    }
    if (!is_root(top)) {
        *canvas = nullptr;
        return GX_INVALID_CANVAS;
    }
    *canvas = reinterpret_cast<GX_WINDOW_ROOT*>(top)->gx_window_root_canvas;
    return GX_SUCCESS;
}

UINT gx_widget_first_child_get(GX_WIDGET* parent, GX_WIDGET** child) {
    if (!valid(parent) || child == nullptr) {
        return GX_PTR_ERROR;
    }
    *child = parent->gx_widget_first_child;
    return GX_SUCCESS;
}

UINT gx_widget_string_get(GX_WIDGET* widget, GX_RESOURCE_ID string_id, GX_CONST GX_CHAR** text) {
    if (!valid(widget)) {
        return GX_INVALID_WIDGET;
    }
    // The widget is only validated; the string lookup is system-wide.
    return gx_system_string_get(string_id, text);
}

UINT gx_widget_event_to_parent(GX_WIDGET* widget, GX_EVENT* event) {
    if (!valid(widget) || event == nullptr) {
        return GX_PTR_ERROR;
    }
    return to_parent(widget, event);
}

// Default processing of every widget: SHOW goes on to the shown children; a widget with an id
// that takes the pen sends its click signal when pressed; a widget without an id hands pen
// events to its parent; signals travel on to the parent.
UINT gx_widget_event_process(GX_WIDGET* widget, GX_EVENT* event) {
    if (!valid(widget) || event == nullptr) {
        return GX_PTR_ERROR;
    }
    const ULONG type = event->gx_event_type;
    switch (type) {
    case GX_EVENT_SHOW: {
        // next is read before delivery, because a handler may detach the child and clear its
        // links. Hidden children get no SHOW. Each child receives a copy whose target is the
        // child, so the caller's event keeps its own target.
        GX_WIDGET* child = widget->gx_widget_first_child;
        while (child != nullptr) {
            GX_WIDGET* next = child->gx_widget_next;
            if (widget_visible(child)) {
                GX_EVENT show = *event;
                show.gx_event_target = child;
                deliver(child, &show);
            }
            // A handler may have rearranged the children; go on only while the tree holds.
            if (next != nullptr && next->gx_widget_parent != widget) {
                break;
            }
            child = next;
        }
        return GX_SUCCESS;
    }
    case GX_EVENT_PEN_DOWN:
    case GX_EVENT_PEN_UP:
    case GX_EVENT_PEN_DRAG:
        // An enabled widget with an id consumes all pen events and clicks on press. A disabled
        // widget, or one without an id, passes them up.
        if (widget->gx_widget_id != 0 && enabled(widget)) {
            if (type == GX_EVENT_PEN_DOWN) {
                send_click(widget);
            }
            return GX_SUCCESS;
        }
        return to_parent(widget, event);
    default:
        // Signals climb to the parent; every other event ends here as handled.
        if (GX_EVENT_IS_SIGNAL(type)) {
            return to_parent(widget, event);
        }
        return GX_SUCCESS;
    }
}

} // extern "C"
