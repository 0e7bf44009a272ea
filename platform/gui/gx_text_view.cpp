// Multi-line text view: the text in lines from the top, broken at carriage returns and wrapped
// at the width inside the border and whitespace, each line aligned left, centre or right; the
// line pitch is the font's line height plus the line space.
#include "gx_internal.h"

namespace gx {
namespace {

// Draw callback registered with the widget; it only casts to the view type.
VOID view_draw(GX_WIDGET* widget) {
    gx_multi_line_text_view_draw(reinterpret_cast<GX_MULTI_LINE_TEXT_VIEW*>(widget));
}

// Uses the string resource when a text id is set, otherwise the inline buffer, whose length is
// counted up to its NUL. The id takes precedence, so earlier inline text is ignored while an id is
// in place.
GX_CONST GX_CHAR* view_text(const GX_MULTI_LINE_TEXT_VIEW* view, unsigned* length) {
    if (view->gx_multi_line_text_view_text_id != 0) {
        return string(view->gx_multi_line_text_view_text_id, length);
    }
    unsigned n = 0;
    while (view->gx_multi_line_text_view_text[n] != '\0') {
        ++n;
    }
    *length = n;
    return view->gx_multi_line_text_view_text;
}

} // namespace
} // namespace gx

using namespace gx;

extern "C" {

UINT gx_multi_line_text_view_create(GX_MULTI_LINE_TEXT_VIEW* view, GX_CONST GX_CHAR* name, GX_WIDGET* parent,
                                    GX_RESOURCE_ID text_id, ULONG style, USHORT id,
                                    GX_CONST GX_RECTANGLE* size) {
    const UINT status = create_check(view, parent);
    if (status != GX_SUCCESS) {
        return status;
    }
    // Events go straight to the generic widget handler.
    widget_init(view, GX_TYPE_MULTI_LINE_TEXT_VIEW, name, style, id, size, gx_widget_event_process,
                view_draw);
    view->gx_multi_line_text_view_font_id = GX_FONT_ID_TEXT_INPUT;
    view->gx_multi_line_text_view_normal_text_color = GX_COLOR_ID_TEXT;
    view->gx_multi_line_text_view_selected_text_color = GX_COLOR_ID_SELECTED_TEXT;
    view->gx_multi_line_text_view_disabled_text_color = GX_COLOR_ID_DISABLED_TEXT;
    view->gx_multi_line_text_view_text_id = text_id;
    view->gx_multi_line_text_view_whitespace = 0;
    view->gx_multi_line_text_view_line_space = 0;
    // The inline buffer starts empty, so with text_id 0 the view shows nothing until text is set.
    view->gx_multi_line_text_view_text[0] = '\0';
    return widget_link_created(view, parent);
}

UINT gx_multi_line_text_view_text_set(GX_MULTI_LINE_TEXT_VIEW* view, GX_CONST GX_CHAR* text) {
    if (!valid(view)) {
        return GX_INVALID_WIDGET;
    }
    // Setting inline text clears any string id so view_text reads the buffer. A redraw is
    // requested when text_copy reports a change or a resource string was showing.
    const bool had_id = view->gx_multi_line_text_view_text_id != 0;
    view->gx_multi_line_text_view_text_id = 0;
    if (text_copy(view->gx_multi_line_text_view_text, GX_MULTI_LINE_TEXT_SIZE, text) || had_id) {
        dirty_mark(view);
    }
    return GX_SUCCESS;
}

UINT gx_multi_line_text_view_text_id_set(GX_MULTI_LINE_TEXT_VIEW* view, GX_RESOURCE_ID string_id) {
    if (!valid(view)) {
        return GX_INVALID_WIDGET;
    }
    // Returns early when the id is unchanged. Setting id 0 while inline text is present still
    // empties the buffer. Every other call empties the inline buffer, leaving the resource string
    // as the only text.
    if (view->gx_multi_line_text_view_text_id == string_id &&
        (string_id != 0 || view->gx_multi_line_text_view_text[0] == '\0')) {
        return GX_SUCCESS;
    }
    view->gx_multi_line_text_view_text_id = string_id;
    view->gx_multi_line_text_view_text[0] = '\0';
    dirty_mark(view);
    return GX_SUCCESS;
}

UINT gx_multi_line_text_view_font_set(GX_MULTI_LINE_TEXT_VIEW* view, GX_RESOURCE_ID font_id) {
    if (!valid(view)) {
        return GX_INVALID_WIDGET;
    }
    if (view->gx_multi_line_text_view_font_id != font_id) {
        view->gx_multi_line_text_view_font_id = font_id;
        dirty_mark(view);
    }
    return GX_SUCCESS;
}

UINT gx_multi_line_text_view_text_color_set(GX_MULTI_LINE_TEXT_VIEW* view, GX_RESOURCE_ID normal,
                                            GX_RESOURCE_ID selected, GX_RESOURCE_ID disabled) {
    if (!valid(view)) {
        return GX_INVALID_WIDGET;
    }
    if (view->gx_multi_line_text_view_normal_text_color != normal ||
        view->gx_multi_line_text_view_selected_text_color != selected ||
        view->gx_multi_line_text_view_disabled_text_color != disabled) {
        view->gx_multi_line_text_view_normal_text_color = normal;
        view->gx_multi_line_text_view_selected_text_color = selected;
        view->gx_multi_line_text_view_disabled_text_color = disabled;
        dirty_mark(view);
    }
    return GX_SUCCESS;
}

UINT gx_multi_line_text_view_whitespace_set(GX_MULTI_LINE_TEXT_VIEW* view, GX_UBYTE whitespace) {
    if (!valid(view)) {
        return GX_INVALID_WIDGET;
    }
    if (view->gx_multi_line_text_view_whitespace != whitespace) {
        view->gx_multi_line_text_view_whitespace = whitespace;
        dirty_mark(view);
    }
    return GX_SUCCESS;
}

UINT gx_multi_line_text_view_line_space_set(GX_MULTI_LINE_TEXT_VIEW* view, GX_BYTE line_space) {
    if (!valid(view)) {
        return GX_INVALID_WIDGET;
    }
    if (view->gx_multi_line_text_view_line_space != line_space) {
        view->gx_multi_line_text_view_line_space = line_space;
        dirty_mark(view);
    }
    return GX_SUCCESS;
}

VOID gx_multi_line_text_view_draw(GX_MULTI_LINE_TEXT_VIEW* view) {
    if (!valid(view)) {
        return;
    }
    gx_widget_background_draw(view);
    gx_widget_border_draw(view);
    GX_CONST GX_FONT* f = font(view->gx_multi_line_text_view_font_id);
    if (f != nullptr) {
        GX_RECTANGLE area = client_area(view);
        // whitespace is an inner margin on all four sides. A margin that uses up the area leaves
        // it empty, so no text is drawn.
        const int ws = view->gx_multi_line_text_view_whitespace;
        area.gx_rectangle_left = (GX_VALUE)(area.gx_rectangle_left + ws);
        area.gx_rectangle_top = (GX_VALUE)(area.gx_rectangle_top + ws);
        area.gx_rectangle_right = (GX_VALUE)(area.gx_rectangle_right - ws);
        area.gx_rectangle_bottom = (GX_VALUE)(area.gx_rectangle_bottom - ws);
        // Text colour is chosen by enabled state alone, between the normal and disabled ids.
        const GX_RESOURCE_ID color_id = enabled(view) ? view->gx_multi_line_text_view_normal_text_color
                                                      : view->gx_multi_line_text_view_disabled_text_color;
        const uint16_t c = color(color_id);
        Context* ctx = context();
        GX_RECTANGLE clip;
        if (ctx != nullptr && !rect_empty(area) && rect_intersect(area, ctx->clip, &clip)) {
            const GX_RECTANGLE saved = ctx->clip;
            // Narrowing the clip to the text area cuts off rows that reach past the bottom; it is
            // restored before the children draw.
            ctx->clip = clip;
            unsigned length = 0;
            GX_CONST GX_CHAR* text = view_text(view, &length);
            // line_space is signed, so the pitch may be below the line height and lines may
            // overlap.
            const int pitch = f->gx_font_line_height + view->gx_multi_line_text_view_line_space;
            // Lines wrap at the inner area's width. Each row is one font line high;
            // text_draw_aligned centres the text in it vertically and applies the style's
            // horizontal alignment.
            LineBreaker lines(f, text, length, rect_width(area));
            unsigned s;
            unsigned n;
            int top = area.gx_rectangle_top;
            // Breaking stops once a row would start below the area, so later text is never
            // measured. A row starting above the bottom but reaching past it is cut by the clip.
            while (top <= area.gx_rectangle_bottom && lines.next(&s, &n)) {
                const GX_RECTANGLE row = {area.gx_rectangle_left, (GX_VALUE)top, area.gx_rectangle_right,
                                          (GX_VALUE)(top + f->gx_font_line_height - 1)};
                text_draw_aligned(f, c, row, W(view)->gx_widget_style, text + s, n);
                // A pitch of zero or less is forced to 1 so top always grows and the loop ends.
                top += pitch > 0 ? pitch : 1;
            }
            ctx->clip = saved;
        }
    }
    gx_widget_children_draw(view);
}

} // extern "C"
