// Dirty areas and the redraw: a change marks the area a widget shows; once the event queue is
// empty the marked areas are redrawn from the root down (parents before children, siblings in
// z-order), each widget clipped to its visible area and to the area being redrawn, and the
// display driver then presents the frame.
#include "gx_internal.h"

namespace gx {

GX_RECTANGLE rect_union(const GX_RECTANGLE& a, const GX_RECTANGLE& b) {
    if (rect_empty(a)) {
        return b;
    }
    if (rect_empty(b)) {
        return a;
    }
    GX_RECTANGLE r;
    r.gx_rectangle_left =
        a.gx_rectangle_left < b.gx_rectangle_left ? a.gx_rectangle_left : b.gx_rectangle_left;
    r.gx_rectangle_top = a.gx_rectangle_top < b.gx_rectangle_top ? a.gx_rectangle_top : b.gx_rectangle_top;
    r.gx_rectangle_right =
        a.gx_rectangle_right > b.gx_rectangle_right ? a.gx_rectangle_right : b.gx_rectangle_right;
    r.gx_rectangle_bottom =
        a.gx_rectangle_bottom > b.gx_rectangle_bottom ? a.gx_rectangle_bottom : b.gx_rectangle_bottom;
    return r;
}

namespace {

bool overlaps(const GX_RECTANGLE& a, const GX_RECTANGLE& b) {
    GX_RECTANGLE unused;
    return rect_intersect(a, b, &unused);
}

void draw_tree(GX_WIDGET* widget, GX_CANVAS* canvas) {
    GX_RECTANGLE visible;
    GX_RECTANGLE clip;
    if (!widget_visible_area(widget, &visible) || !rect_intersect(visible, g_system.refresh_area, &clip)) {
        return;
    }
    if (widget->gx_widget_draw_function == nullptr || !context_push(canvas, widget, clip, false)) {
        return;
    }
    widget->gx_widget_draw_function(widget);
    context_pop();
}

bool inside(const GX_RECTANGLE& inner, const GX_RECTANGLE& outer) {
    return outer.gx_rectangle_left <= inner.gx_rectangle_left &&
           outer.gx_rectangle_top <= inner.gx_rectangle_top &&
           outer.gx_rectangle_right >= inner.gx_rectangle_right &&
           outer.gx_rectangle_bottom >= inner.gx_rectangle_bottom;
}

// The topmost shown child of `parent` that reaches into `area`, or null.
GX_WIDGET* topmost_child_in(GX_WIDGET* parent, const GX_RECTANGLE& area) {
    for (GX_WIDGET* c = parent->gx_widget_last_child; c != nullptr; c = c->gx_widget_previous) {
        GX_RECTANGLE visible;
        GX_RECTANGLE unused;
        if (widget_visible_area(c, &visible) && rect_intersect(visible, area, &unused)) {
            return c;
        }
    }
    return nullptr;
}

// Where the redraw of `area` can start: the deepest widget that paints all of the area itself
// with nothing drawn over it but its own descendants. What lies below it is hidden anyway.
GX_WIDGET* redraw_start(GX_WIDGET* root, const GX_RECTANGLE& area) {
    GX_WIDGET* start = root;
    for (;;) {
        GX_WIDGET* top = topmost_child_in(start, area);
        GX_RECTANGLE painted;
        if (top == nullptr || !widget_opaque_part(top, &painted) || !inside(area, painted)) {
            return start;
        }
        start = top;
    }
}

bool reaches_into(const GX_WIDGET* w, const GX_RECTANGLE& area) {
    GX_RECTANGLE visible;
    GX_RECTANGLE unused;
    return widget_visible_area(w, &visible) && rect_intersect(visible, area, &unused);
}

// A child of `parent` whose own drawing paints a part of `area` with nothing drawn over that part
// (no later sibling reaches into it): the topmost such child, with the part; or null.
GX_WIDGET* occluding_child(GX_WIDGET* parent, const GX_RECTANGLE& area, GX_RECTANGLE* part) {
    for (GX_WIDGET* c = parent->gx_widget_last_child; c != nullptr; c = c->gx_widget_previous) {
        GX_RECTANGLE painted;
        if (!reaches_into(c, area) || !widget_opaque_part(c, &painted) ||
            !rect_intersect(painted, area, part)) {
            continue;
        }
        bool covered = false;
        for (const GX_WIDGET* above = c->gx_widget_next; above != nullptr && !covered;
             above = above->gx_widget_next) {
            covered = reaches_into(above, *part);
        }
        if (!covered) {
            return c;
        }
    }
    return nullptr;
}

// A child of `parent` that paints a part of `area` by itself while later siblings draw over some
// of it: the topmost such child, with the part; or null. Only for a parent that draws its own
// things before its children and nothing after them, so that in the part everything drawn before
// that child is hidden by it.
GX_WIDGET* covered_occluding_child(GX_WIDGET* parent, const GX_RECTANGLE& area, GX_RECTANGLE* part) {
    if (!draws_children_last(parent)) {
        return nullptr;
    }
    for (GX_WIDGET* c = parent->gx_widget_last_child; c != nullptr; c = c->gx_widget_previous) {
        GX_RECTANGLE painted;
        if (reaches_into(c, area) && widget_opaque_part(c, &painted) && rect_intersect(painted, area, part)) {
            return c;
        }
    }
    return nullptr;
}

// Pieces of dirty areas waiting to be drawn (on the GUI system thread only), each drawn from the
// widget that starts its redraw, or (`from`) from a child and its later siblings alone.
struct Pieces {
    GX_RECTANGLE piece[kMaxRedrawPieces];
    GX_WIDGET* from[kMaxRedrawPieces];
    unsigned count;
};
Pieces g_pieces;

void push_piece(const GX_RECTANGLE& r, GX_WIDGET* from = nullptr) {
    if (!rect_empty(r)) {
        g_pieces.from[g_pieces.count] = from;
        g_pieces.piece[g_pieces.count++] = r;
    }
}

// Draws `area`: where a widget with nothing over it paints part of the area by itself (an opaque
// screen, wallpaper, filled widget or button image), that part is drawn from that widget down and
// the rest around it apart, so nothing below the opaque part is drawn only to be painted over.
void redraw_area(GX_WIDGET* root, const GX_RECTANGLE& area, GX_CANVAS* canvas) {
    g_pieces.count = 0;
    push_piece(area);
    while (g_pieces.count > 0) {
        --g_pieces.count;
        const GX_RECTANGLE r = g_pieces.piece[g_pieces.count];
        if (GX_WIDGET* from = g_pieces.from[g_pieces.count]) {
            g_system.refresh_area = r;
            for (GX_WIDGET* w = from; w != nullptr; w = w->gx_widget_next) {
                draw_tree(w, canvas);
            }
            continue;
        }
        GX_WIDGET* start = redraw_start(root, r);
        GX_RECTANGLE part;
        GX_WIDGET* covered = nullptr;
        if (g_pieces.count + 5 <= kMaxRedrawPieces &&
            (occluding_child(start, r, &part) != nullptr ||
             (covered = covered_occluding_child(start, r, &part)) != nullptr)) {
            push_piece(part, covered); // drawn from the occluding child down (and what lies over it)
            // The rest of r around the part: the bands above and below it, then its sides.
            push_piece(GX_RECTANGLE{r.gx_rectangle_left, r.gx_rectangle_top, r.gx_rectangle_right,
                                    (GX_VALUE)(part.gx_rectangle_top - 1)});
            push_piece(GX_RECTANGLE{r.gx_rectangle_left, (GX_VALUE)(part.gx_rectangle_bottom + 1),
                                    r.gx_rectangle_right, r.gx_rectangle_bottom});
            push_piece(GX_RECTANGLE{r.gx_rectangle_left, part.gx_rectangle_top,
                                    (GX_VALUE)(part.gx_rectangle_left - 1), part.gx_rectangle_bottom});
            push_piece(GX_RECTANGLE{(GX_VALUE)(part.gx_rectangle_right + 1), part.gx_rectangle_top,
                                    r.gx_rectangle_right, part.gx_rectangle_bottom});
            continue;
        }
        g_system.refresh_area = r;
        draw_tree(start, canvas);
    }
}

} // namespace

void dirty_add_area(const GX_RECTANGLE& area) {
    if (rect_empty(area)) {
        return;
    }
    GX_RECTANGLE merged = area;
    // Overlapping areas become one; the list then holds disjoint areas.
    bool again = true;
    while (again) {
        again = false;
        for (unsigned i = 0; i < g_system.dirty_count; ++i) {
            if (overlaps(g_system.dirty[i], merged)) {
                merged = rect_union(merged, g_system.dirty[i]);
                g_system.dirty[i] = g_system.dirty[--g_system.dirty_count];
                again = true;
                break;
            }
        }
    }
    if (g_system.dirty_count == kMaxDirtyAreas) {
        for (unsigned i = 1; i < g_system.dirty_count; ++i) {
            merged = rect_union(merged, g_system.dirty[i]);
        }
        merged = rect_union(merged, g_system.dirty[0]);
        g_system.dirty_count = 0;
    }
    g_system.dirty[g_system.dirty_count++] = merged;
}

void dirty_mark(GX_WIDGET* widget) {
    GX_RECTANGLE area;
    if (widget_visible_area(widget, &area)) {
        dirty_add_area(area);
    }
}

bool dirty_pending() {
    return g_system.dirty_count > 0;
}

void refresh() {
    GX_WINDOW_ROOT* root = g_system.root;
    if (g_system.dirty_count == 0 || g_system.in_refresh) {
        return;
    }
    GX_CANVAS* canvas = root != nullptr ? root->gx_window_root_canvas : nullptr;
    if (canvas == nullptr || canvas->gx_canvas_memory == nullptr || !widget_visible(root)) {
        return; // kept until there is something to draw on
    }
    GX_DISPLAY* display = canvas->gx_canvas_display;
    if (display != nullptr && display->gx_display_driver.gx_display_driver_dark) {
        g_system.dirty_count = 0;
        return;
    }
    // Areas marked while drawing belong to the next pass.
    GX_RECTANGLE areas[kMaxDirtyAreas];
    const unsigned count = g_system.dirty_count;
    for (unsigned i = 0; i < count; ++i) {
        areas[i] = g_system.dirty[i];
    }
    g_system.dirty_count = 0;
    g_system.in_refresh = true;
    GX_RECTANGLE drawn = {0, 0, -1, -1};
    for (unsigned i = 0; i < count; ++i) {
        drawn = rect_union(drawn, areas[i]);
        redraw_area(W(root), areas[i], canvas);
    }
    g_system.in_refresh = false;
    g_system.statistics.refresh_passes++;
    if (display != nullptr && display->gx_display_driver.gx_display_driver_buffer_toggle != nullptr) {
        display->gx_display_driver.gx_display_driver_buffer_toggle(canvas, &drawn);
        g_system.statistics.presentations++;
    }
}

} // namespace gx

using namespace gx;

extern "C" {

UINT gx_system_dirty_mark(GX_WIDGET* widget) {
    if (!valid(widget)) {
        return GX_INVALID_WIDGET;
    }
    dirty_mark(widget);
    return GX_SUCCESS;
}

UINT gx_system_dirty_partial_add(GX_WIDGET* widget, GX_RECTANGLE* area) {
    if (!valid(widget) || area == nullptr) {
        return GX_PTR_ERROR;
    }
    GX_RECTANGLE visible;
    GX_RECTANGLE part;
    if (widget_visible_area(widget, &visible) && rect_intersect(visible, *area, &part)) {
        dirty_add_area(part);
    }
    return GX_SUCCESS;
}

VOID gx_widget_children_draw(GX_WIDGET* widget) {
    if (!valid(widget)) {
        return;
    }
    Context* outer = context();
    if (outer == nullptr) {
        return;
    }
    GX_CANVAS* canvas = outer->canvas;
    for (GX_WIDGET* child = widget->gx_widget_first_child; child != nullptr; child = child->gx_widget_next) {
        if (g_system.in_refresh) {
            draw_tree(child, canvas);
        } else {
            // Drawing outside a redraw (a widget drawn on request): clip to the outer context.
            GX_RECTANGLE visible;
            GX_RECTANGLE clip;
            if (!widget_visible_area(child, &visible) || !rect_intersect(visible, outer->clip, &clip) ||
                child->gx_widget_draw_function == nullptr || !context_push(canvas, child, clip, false)) {
                continue;
            }
            child->gx_widget_draw_function(child);
            context_pop();
        }
    }
}

UINT gx_canvas_drawing_initiate(GX_CANVAS* canvas, GX_WIDGET* widget, GX_RECTANGLE* area) {
    if (canvas == nullptr || canvas->gx_canvas_created != kCanvasMark) {
        return GX_INVALID_CANVAS;
    }
    if (!valid(widget) || area == nullptr) {
        return GX_PTR_ERROR;
    }
    GX_RECTANGLE visible;
    GX_RECTANGLE clip;
    if (!widget_visible_area(widget, &visible) || !rect_intersect(visible, *area, &clip)) {
        clip = GX_RECTANGLE{0, 0, -1, -1};
    }
    Context* outer = context();
    if (outer != nullptr && !rect_intersect(clip, outer->clip, &clip)) {
        clip = GX_RECTANGLE{0, 0, -1, -1};
    }
    const bool direct = outer == nullptr && !g_system.in_refresh;
    if (!context_push(canvas, widget, clip, direct)) {
        return GX_INVALID_CONTEXT;
    }
    return GX_SUCCESS;
}

UINT gx_canvas_drawing_complete(GX_CANVAS* canvas, GX_BOOL flush) {
    Context* c = context();
    if (c == nullptr || c->canvas != canvas) {
        return GX_INVALID_CONTEXT;
    }
    const bool direct = c->direct;
    const GX_RECTANGLE clip = c->clip;
    context_pop();
    if (direct && flush && !rect_empty(clip)) {
        GX_DISPLAY* display = canvas->gx_canvas_display;
        if (display != nullptr && display->gx_display_driver.gx_display_driver_buffer_toggle != nullptr) {
            display->gx_display_driver.gx_display_driver_buffer_toggle(canvas, &clip);
            g_system.statistics.presentations++;
        }
    }
    return GX_SUCCESS;
}

UINT gx_canvas_show(GX_CANVAS* canvas) {
    if (canvas == nullptr || canvas->gx_canvas_created != kCanvasMark) {
        return GX_INVALID_CANVAS;
    }
    return GX_SUCCESS;
}

} // extern "C"
