// Progress bar: the range from the minimum to the value drawn in the selected fill colour over
// the normal fill (none when transparent), left to right or, vertical, bottom up; with
// GX_STYLE_PROGRESS_TEXT_DRAW the value as text in the middle ("n%" of the range with
// GX_STYLE_PROGRESS_PERCENT).
#include "gx_internal.h"

namespace gx {
namespace {

// Adapts the generic widget draw signature to gx_progress_bar_draw. Create registers it as the
// bar's draw function, so every redraw goes through the draw's own type check.
VOID bar_draw(GX_WIDGET* widget) {
    gx_progress_bar_draw(reinterpret_cast<GX_PROGRESS_BAR*>(widget));
}

// Holds a value inside [min, max]. This relies on max not being below min, which create, range_set
// and info_set all ensure. With a range of 0..100, 150 gives 100 and -5 gives 0.
INT clamp(const GX_PROGRESS_BAR_INFO& info, INT value) {
    if (value < info.gx_progress_bar_info_min_val) {
        return info.gx_progress_bar_info_min_val;
    }
    if (value > info.gx_progress_bar_info_max_val) {
        return info.gx_progress_bar_info_max_val;
    }
    return value;
}

// Decimal text of a value, with an optional percent sign.
unsigned format_value(INT value, bool percent, GX_CHAR* out) {
    // Digits are collected least significant first, then copied out in reverse.
    GX_CHAR digits[12];
    unsigned n = 0;
    const bool negative = value < 0;
    // The value is negated in unsigned arithmetic, so the most negative INT does not overflow. For
    // example, -42 stores '2' then '4' and writes "-42".
    unsigned long magnitude = negative ? 0ul - (unsigned long)value : (unsigned long)value;
    do {
        digits[n++] = (GX_CHAR)('0' + magnitude % 10u);
        magnitude /= 10u;
    } while (magnitude != 0);
    unsigned length = 0;
    if (negative) {
        out[length++] = '-';
    }
    while (n > 0) {
        out[length++] = digits[--n];
    }
    // The caller's buffer must hold the sign, the digits, the percent sign and the NUL; the draw
    // passes 16 bytes.
    if (percent) {
        out[length++] = '%';
    }
    out[length] = '\0';
    return length;
}

// Rejects invalid widgets and widgets of any other type, so the public calls and the draw only
// touch the info of a real progress bar.
UINT check(GX_PROGRESS_BAR* bar) {
    if (!valid(bar) || W(bar)->gx_widget_type != GX_TYPE_PROGRESS_BAR) {
        return GX_INVALID_WIDGET;
    }
    return GX_SUCCESS;
}

} // namespace
} // namespace gx

using namespace gx;

extern "C" {

UINT gx_progress_bar_create(GX_PROGRESS_BAR* bar, GX_CONST GX_CHAR* name, GX_WIDGET* parent,
                            GX_CONST GX_PROGRESS_BAR_INFO* info, ULONG style, USHORT id,
                            GX_CONST GX_RECTANGLE* size) {
    const UINT status = create_check(bar, parent);
    if (status != GX_SUCCESS) {
        return status;
    }
    widget_init(bar, GX_TYPE_PROGRESS_BAR, name, style, id, size, gx_widget_event_process, bar_draw);
    // Without an info, the bar takes default numbers, the prompt font and the standard text
    // colours. Either way, the two steps below make the stored info consistent.
    if (info != nullptr) {
        bar->gx_progress_bar_info = *info;
    } else {
        bar->gx_progress_bar_info = GX_PROGRESS_BAR_INFO{0,
                                                         100,
                                                         0,
                                                         GX_FONT_ID_PROMPT,
                                                         GX_COLOR_ID_TEXT,
                                                         GX_COLOR_ID_SELECTED_TEXT,
                                                         GX_COLOR_ID_DISABLED_TEXT,
                                                         GX_PIXELMAP_NULL};
    }
    GX_PROGRESS_BAR_INFO& i = bar->gx_progress_bar_info;
    // Unlike info_set, create does not reject an inverted range. It raises max to min, leaving a
    // single-value range.
    if (i.gx_progress_bar_info_max_val < i.gx_progress_bar_info_min_val) {
        i.gx_progress_bar_info_max_val = i.gx_progress_bar_info_min_val;
    }
    i.gx_progress_bar_info_current_val = clamp(i, i.gx_progress_bar_info_current_val);
    return widget_link_created(bar, parent);
}

UINT gx_progress_bar_value_set(GX_PROGRESS_BAR* bar, INT value) {
    const UINT status = check(bar);
    if (status != GX_SUCCESS) {
        return status;
    }
    const INT v = clamp(bar->gx_progress_bar_info, value);
    // Only a real change marks the bar dirty, so setting the same value again costs no redraw.
    if (bar->gx_progress_bar_info.gx_progress_bar_info_current_val != v) {
        bar->gx_progress_bar_info.gx_progress_bar_info_current_val = v;
        dirty_mark(bar);
    }
    return GX_SUCCESS;
}

UINT gx_progress_bar_range_set(GX_PROGRESS_BAR* bar, INT min_value, INT max_value) {
    const UINT status = check(bar);
    if (status != GX_SUCCESS) {
        return status;
    }
    // An inverted range is refused with nothing changed. Any accepted range marks the bar dirty,
    // even when it is the same as before.
    if (max_value < min_value) {
        return GX_INVALID_VALUE;
    }
    GX_PROGRESS_BAR_INFO& i = bar->gx_progress_bar_info;
    i.gx_progress_bar_info_min_val = min_value;
    i.gx_progress_bar_info_max_val = max_value;
    i.gx_progress_bar_info_current_val = clamp(i, i.gx_progress_bar_info_current_val);
    dirty_mark(bar);
    return GX_SUCCESS;
}

UINT gx_progress_bar_info_set(GX_PROGRESS_BAR* bar, GX_CONST GX_PROGRESS_BAR_INFO* info) {
    const UINT status = check(bar);
    if (status != GX_SUCCESS) {
        return status;
    }
    if (info == nullptr || info->gx_progress_bar_info_max_val < info->gx_progress_bar_info_min_val) {
        return GX_INVALID_VALUE;
    }
    bar->gx_progress_bar_info = *info;
    // The value is clamped against the new range just copied in.
    bar->gx_progress_bar_info.gx_progress_bar_info_current_val =
        clamp(bar->gx_progress_bar_info, info->gx_progress_bar_info_current_val);
    dirty_mark(bar);
    return GX_SUCCESS;
}

UINT gx_progress_bar_font_set(GX_PROGRESS_BAR* bar, GX_RESOURCE_ID font_id) {
    const UINT status = check(bar);
    if (status != GX_SUCCESS) {
        return status;
    }
    // Marks the bar dirty only when the font actually changes.
    if (bar->gx_progress_bar_info.gx_progress_bar_font_id != font_id) {
        bar->gx_progress_bar_info.gx_progress_bar_font_id = font_id;
        dirty_mark(bar);
    }
    return GX_SUCCESS;
}

UINT gx_progress_bar_text_color_set(GX_PROGRESS_BAR* bar, GX_RESOURCE_ID normal, GX_RESOURCE_ID selected,
                                    GX_RESOURCE_ID disabled) {
    const UINT status = check(bar);
    if (status != GX_SUCCESS) {
        return status;
    }
    GX_PROGRESS_BAR_INFO& i = bar->gx_progress_bar_info;
    i.gx_progress_bar_normal_text_color = normal;
    i.gx_progress_bar_selected_text_color = selected;
    i.gx_progress_bar_disabled_text_color = disabled;
    dirty_mark(bar);
    return GX_SUCCESS;
}

VOID gx_progress_bar_draw(GX_PROGRESS_BAR* bar) {
    if (check(bar) != GX_SUCCESS) {
        return;
    }
    const GX_PROGRESS_BAR_INFO& info = bar->gx_progress_bar_info;
    const ULONG style = W(bar)->gx_widget_style;
    // A transparent bar skips its background fill, so whatever lies below shows through.
    if ((style & GX_STYLE_TRANSPARENT) == 0) {
        fill_rect(W(bar)->gx_widget_size, color(enabled(bar) ? W(bar)->gx_widget_normal_fill_color
                                                             : W(bar)->gx_widget_disabled_fill_color));
    }
    const GX_RECTANGLE client = client_area(bar);
    const long span = (long)info.gx_progress_bar_info_max_val - info.gx_progress_bar_info_min_val;
    const long done = (long)info.gx_progress_bar_info_current_val - info.gx_progress_bar_info_min_val;
    // Nothing is filled when min equals max or the value sits at the minimum.
    if (span > 0 && done > 0 && !rect_empty(client)) {
        GX_RECTANGLE part = client;
        if ((style & GX_STYLE_PROGRESS_VERTICAL) != 0) {
            // The bar grows from the bottom, and the filled rows are truncated. With 100 rows, a
            // range of 0..200 and a value of 50, 100 x 50 / 200 = 25 rows are filled, so top =
            // bottom - 24.
            const long height = (long)rect_height(client) * done / span;
            part.gx_rectangle_top = (GX_VALUE)(client.gx_rectangle_bottom - height + 1);
        } else {
            // With a client 120 pixels wide, a range of 0..3 and a value of 1, the fill is 40
            // pixels wide, so right = left + 39.
            const long width = (long)rect_width(client) * done / span;
            part.gx_rectangle_right = (GX_VALUE)(client.gx_rectangle_left + width - 1);
        }
        // Truncation can leave no pixels: a width of 10 at 1 of 100 gives 0.
        if (!rect_empty(part)) {
            fill_rect(part, color(W(bar)->gx_widget_selected_fill_color));
        }
    }
    // The border is drawn after both fills, because the background fill covers the whole widget
    // rectangle, border included.
    gx_widget_border_draw(bar);
    if ((style & GX_STYLE_PROGRESS_TEXT_DRAW) != 0) {
        GX_CHAR text[16];
        const bool percent = (style & GX_STYLE_PROGRESS_PERCENT) != 0;
        // The percentage is truncated: a value of 2 in 0..3 shows "66%". A zero span shows 0%.
        const INT shown =
            percent ? (INT)(span > 0 ? done * 100 / span : 0) : info.gx_progress_bar_info_current_val;
        const unsigned length = format_value(shown, percent, text);
        // Only the normal and disabled text colours are used here; the selected colour is stored
        // but not drawn.
        const GX_RESOURCE_ID color_id =
            enabled(bar) ? info.gx_progress_bar_normal_text_color : info.gx_progress_bar_disabled_text_color;
        // The text is always centred in the client area, whatever text alignment the bar's own
        // style sets.
        text_draw_aligned(font(info.gx_progress_bar_font_id), color(color_id), client, GX_STYLE_TEXT_CENTER,
                          text, length);
    }
    // Children are drawn last, on top of the fill and the text.
    gx_widget_children_draw(bar);
}

} // extern "C"
