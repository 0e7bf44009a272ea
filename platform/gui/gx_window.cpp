// Windows (screens, groups, the root) and the drawing every widget shares: background fill,
// border, children.
#include "gx_internal.h"

namespace gx {
namespace {

// Adapts the widget-typed function slots to the window entry points.
UINT window_event_process(GX_WIDGET* widget, GX_EVENT* event) {
    return gx_window_event_process(reinterpret_cast<GX_WINDOW*>(widget), event);
}

VOID window_draw(GX_WIDGET* widget) {
    gx_window_draw(reinterpret_cast<GX_WINDOW*>(widget));
}

// Where the wallpaper lies: at the top-left of the client area.
GX_RECTANGLE wallpaper_area(const GX_RECTANGLE& client, GX_CONST GX_PIXELMAP* wallpaper) {
    // The wallpaper is placed once at the client origin, not tiled. A 40x30 wallpaper in client
    // {2,2,97,47} covers {2,2,41,31}.
    return GX_RECTANGLE{client.gx_rectangle_left, client.gx_rectangle_top,
                        (GX_VALUE)(client.gx_rectangle_left + wallpaper->gx_pixelmap_width - 1),
                        (GX_VALUE)(client.gx_rectangle_top + wallpaper->gx_pixelmap_height - 1)};
}

bool inside(const GX_RECTANGLE& inner, const GX_RECTANGLE& outer) {
    // Edges are inclusive, so an equal rectangle counts as inside.
    return outer.gx_rectangle_left <= inner.gx_rectangle_left &&
           outer.gx_rectangle_top <= inner.gx_rectangle_top &&
           outer.gx_rectangle_right >= inner.gx_rectangle_right &&
           outer.gx_rectangle_bottom >= inner.gx_rectangle_bottom;
}

// Whether an opaque wallpaper covers all that is being drawn of the window (its border
// included): then the window's fill would only be painted over.
bool wallpaper_hides_fill(const GX_RECTANGLE& client, GX_CONST GX_PIXELMAP* wallpaper) {
    // Needs a drawing context, whose clip is the part being drawn. A null context or wallpaper
    // never hides the fill.
    const Context* c = context();
    return c != nullptr && wallpaper != nullptr && inside(c->clip, wallpaper_area(client, wallpaper)) &&
           pixelmap_opaque(wallpaper);
}

bool is_window(const GX_WIDGET* widget) {
    // Both plain and root windows count; every other kind gives false.
    return W(widget)->gx_widget_type == GX_TYPE_WINDOW || W(widget)->gx_widget_type == GX_TYPE_ROOT_WINDOW;
}

} // namespace

bool window_wallpaper_part(const GX_WIDGET* widget, GX_RECTANGLE* part) {
    if (!is_window(widget)) {
        return false;
    }
    GX_CONST GX_PIXELMAP* wallpaper =
        pixelmap(reinterpret_cast<const GX_WINDOW*>(widget)->gx_window_wallpaper);
    // Only an opaque wallpaper counts. The part returned is the wallpaper's placement, not yet
    // clipped.
    if (wallpaper == nullptr || !pixelmap_opaque(wallpaper)) {
        return false;
    }
    *part = wallpaper_area(client_area(widget), wallpaper);
    return true;
}

bool draws_children_last(const GX_WIDGET* widget) {
    // True only for the two default drawing functions, both of which draw children after
    // background and border. Any replaced function gives false.
    return widget->gx_widget_draw_function == window_draw ||
           widget->gx_widget_draw_function == static_cast<GX_DRAW_FUNCTION>(gx_widget_draw);
}

bool widget_opaque_part(const GX_WIDGET* widget, GX_RECTANGLE* part) {
    GX_RECTANGLE visible;
    if (!widget_visible_area(widget, &visible)) {
        return false;
    }
    GX_RECTANGLE painted;
    // A filling widget covers all of its visible area. A transparent one covers only what an
    // opaque wallpaper covers, which applies only to windows. Non-filling kinds ask the pixelmap
    // button and prompt code for their painted part.
    if ((widget->gx_widget_status & GX_STATUS_OPAQUE_DRAW) != 0) {
        if ((widget->gx_widget_style & GX_STYLE_TRANSPARENT) == 0) {
            *part = visible;
            return true;
        }
        return window_wallpaper_part(widget, &painted) && rect_intersect(painted, visible, part);
    }
    return (pixelmap_button_opaque_part(widget, &painted) || pixelmap_prompt_opaque_part(widget, &painted)) &&
           rect_intersect(painted, visible, part);
}

} // namespace gx

using namespace gx;

extern "C" {

VOID gx_widget_background_draw(GX_WIDGET* widget) {
    // The fill covers the whole rectangle, border area included, and the border is drawn over it
    // afterwards.
    if (!valid(widget) || (W(widget)->gx_widget_style & GX_STYLE_TRANSPARENT) != 0) {
        return;
    }
    GX_RESOURCE_ID fill = W(widget)->gx_widget_normal_fill_color;
    if (pushed(widget) || (W(widget)->gx_widget_style & GX_STYLE_DRAW_SELECTED) != 0) {
        fill = W(widget)->gx_widget_selected_fill_color;
    } else if (!enabled(widget) && !is_window(widget)) {
        fill = W(widget)->gx_widget_disabled_fill_color;
    }
    fill_rect(W(widget)->gx_widget_size, color(fill));
}

VOID gx_widget_border_draw(GX_WIDGET* widget) {
    if (!valid(widget)) {
        return;
    }
    const int w = border_width(widget);
    if (w == 0) {
        return;
    }
    draw_frame(widget->gx_widget_size, w,
               color(is_window(widget) ? GX_COLOR_ID_WINDOW_BORDER : GX_COLOR_ID_DEFAULT_BORDER));
}

VOID gx_widget_draw(GX_WIDGET* widget) {
    // The order matters: each step paints over the one before.
    gx_widget_background_draw(widget);
    gx_widget_border_draw(widget);
    gx_widget_children_draw(widget);
}

UINT gx_window_create(GX_WINDOW* window, GX_CONST GX_CHAR* name, GX_WIDGET* parent, ULONG style, USHORT id,
                      GX_CONST GX_RECTANGLE* size) {
    const UINT status = create_check(window, parent);
    if (status != GX_SUCCESS) {
        return status;
    }
    widget_init(window, GX_TYPE_WINDOW, name, style, id, size, window_event_process, window_draw);
    // All three fill colors are the window color, so a window's fill never changes with pushed or
    // selected state.
    W(window)->gx_widget_normal_fill_color = GX_COLOR_ID_WINDOW_FILL;
    W(window)->gx_widget_selected_fill_color = GX_COLOR_ID_WINDOW_FILL;
    W(window)->gx_widget_disabled_fill_color = GX_COLOR_ID_WINDOW_FILL;
    window->gx_window_wallpaper = GX_PIXELMAP_NULL;
    return widget_link_created(window, parent);
}

UINT gx_window_wallpaper_set(GX_WINDOW* window, GX_RESOURCE_ID wallpaper_id, GX_BOOL tile) {
    (void)tile;
    if (!valid(window)) {
        return GX_INVALID_WIDGET;
    }
    // Only a changed wallpaper redraws.
    if (window->gx_window_wallpaper != wallpaper_id) {
        window->gx_window_wallpaper = wallpaper_id;
        dirty_mark(window);
    }
    return GX_SUCCESS;
}

// Windows take no pen input themselves; everything else as for any widget.
UINT gx_window_event_process(GX_WINDOW* window, GX_EVENT* event) {
    if (!valid(window) || event == nullptr) {
        return GX_PTR_ERROR;
    }
    switch (event->gx_event_type) {
    // Pen events stop at the window and never reach its parent, unlike with a widget without an
    // id.
    case GX_EVENT_PEN_DOWN:
    case GX_EVENT_PEN_UP:
    case GX_EVENT_PEN_DRAG:
        return GX_SUCCESS;
    default:
        return gx_widget_event_process(window, event);
    }
}

VOID gx_window_draw(GX_WINDOW* window) {
    if (!valid(window)) {
        return;
    }
    const GX_RECTANGLE client = client_area(window);
    GX_CONST GX_PIXELMAP* wallpaper = pixelmap(window->gx_window_wallpaper);
    // The fill is skipped only when an opaque wallpaper covers the whole clip.
    if (!wallpaper_hides_fill(client, wallpaper)) {
        gx_widget_background_draw(window);
    }
    if (wallpaper != nullptr) {
        Context* c = context();
        GX_RECTANGLE clip;
        // The clip is narrowed to the client area so that the wallpaper never covers the border.
        // It is restored so the border and children draw with the original clip.
        if (c != nullptr && rect_intersect(client, c->clip, &clip)) {
            const GX_RECTANGLE saved = c->clip;
            c->clip = clip;
            draw_pixelmap(client.gx_rectangle_left, client.gx_rectangle_top, wallpaper);
            c->clip = saved;
        }
    }
    gx_widget_border_draw(window);
    gx_widget_children_draw(window);
}

} // extern "C"
