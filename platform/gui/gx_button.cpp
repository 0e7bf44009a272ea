// Buttons: plain, text, multi-line text and pixelmap buttons share their pen handling.
//
// A button with an id that is enabled is pushed by the pen going down on it and then holds the
// pen: it gets every drag and the release wherever they happen. Dragging off the button lets it
// out (back on pushes it again); releasing while pushed sends its click signal to the parent. A
// repeat button (GX_STYLE_BUTTON_REPEAT) clicks at once when pushed and then again from its own
// timer while it stays pushed, and not on release. A button without an id is inert: it hands the
// pen to its parent.
#include "gx_internal.h"

namespace gx {
namespace {

// These wrappers give the typed button handlers the widget-level signature, so the create
// functions can install them as a widget's event and draw functions. Each one only casts its
// argument and forwards the call.
UINT button_event_process(GX_WIDGET* widget, GX_EVENT* event) {
    return gx_button_event_process(reinterpret_cast<GX_BUTTON*>(widget), event);
}

VOID button_draw(GX_WIDGET* widget) {
    gx_button_draw(reinterpret_cast<GX_BUTTON*>(widget));
}

VOID text_button_draw(GX_WIDGET* widget) {
    gx_text_button_draw(reinterpret_cast<GX_TEXT_BUTTON*>(widget));
}

VOID multi_line_text_button_draw(GX_WIDGET* widget) {
    gx_multi_line_text_button_draw(reinterpret_cast<GX_MULTI_LINE_TEXT_BUTTON*>(widget));
}

UINT pixelmap_button_event_process(GX_WIDGET* widget, GX_EVENT* event) {
    return gx_pixelmap_button_event_process(reinterpret_cast<GX_PIXELMAP_BUTTON*>(widget), event);
}

VOID pixelmap_button_draw(GX_WIDGET* widget) {
    gx_pixelmap_button_draw(reinterpret_cast<GX_PIXELMAP_BUTTON*>(widget));
}

// The image a pixelmap button shows in its state, and where its top-left lies (by the alignment
// styles); null when it has none.
GX_CONST GX_PIXELMAP* button_image(const GX_PIXELMAP_BUTTON* button, int* x, int* y) {
    // Disabled is tested before pushed, so a disabled button that is still pushed shows its
    // disabled image. A state whose id is GX_PIXELMAP_NULL keeps the normal id.
    GX_RESOURCE_ID id = button->gx_pixelmap_button_normal_id;
    if (!enabled(button) && button->gx_pixelmap_button_disabled_id != GX_PIXELMAP_NULL) {
        id = button->gx_pixelmap_button_disabled_id;
    } else if (pushed(button) && button->gx_pixelmap_button_selected_id != GX_PIXELMAP_NULL) {
        id = button->gx_pixelmap_button_selected_id;
    }
    GX_CONST GX_PIXELMAP* map = pixelmap(id);
    // When the chosen id resolves to no pixelmap, x and y are left untouched. That is why callers
    // start them at 0.
    if (map == nullptr) {
        return nullptr;
    }
    const GX_RECTANGLE client = client_area(button);
    const ULONG style = W(button)->gx_widget_style;
    *x = client.gx_rectangle_left;
    *y = client.gx_rectangle_top;
    // Centre is tested before right, so centring wins if both bits are set; with neither bit the
    // image sits at the client's left edge. For example, a client running from 10 to 109 and a
    // 40-wide image give a right-aligned x of 109 + 1 - 40 = 70, covering 70..109. If rect_width
    // reports 100, centring gives x = 10 + 30 = 40. An image wider than the client gets a negative
    // offset and overhangs both sides.
    if ((style & GX_STYLE_HALIGN_CENTER) != 0) {
        *x += (rect_width(client) - map->gx_pixelmap_width) / 2;
    } else if ((style & GX_STYLE_HALIGN_RIGHT) != 0) {
        *x = client.gx_rectangle_right + 1 - map->gx_pixelmap_width;
    }
    // Vertical placement follows the same rules as horizontal: centre beats bottom, and top is the
    // default.
    if ((style & GX_STYLE_VALIGN_CENTER) != 0) {
        *y += (rect_height(client) - map->gx_pixelmap_height) / 2;
    } else if ((style & GX_STYLE_VALIGN_BOTTOM) != 0) {
        *y = client.gx_rectangle_bottom + 1 - map->gx_pixelmap_height;
    }
    return map;
}

template <typename T> bool repeats(const T* widget) {
    const GX_WIDGET* w = W(widget);
    return (W(w)->gx_widget_style & GX_STYLE_BUTTON_REPEAT) != 0;
}

// This only sets the pushed flag and queues a redraw. Starting the repeat timer is left to the
// caller.
template <typename T> void push(T* widget) {
    GX_WIDGET* w = W(widget);
    W(w)->gx_widget_status |= GX_STATUS_BUTTON_PUSHED;
    dirty_mark(w);
}

// Un-pushing also stops the repeat timer, so every path that lets a button out ends its repeating,
// including the pen release.
template <typename T> void let_out(T* widget) {
    GX_WIDGET* w = W(widget);
    W(w)->gx_widget_status &= ~GX_STATUS_BUTTON_PUSHED;
    gx_system_timer_stop(w, GX_BUTTON_REPEAT_TIMER);
    dirty_mark(w);
}

// The test uses the visible area rather than the full size. A drag over a part clipped away by the
// parent therefore counts as outside, and so does any case where widget_visible_area fails.
template <typename T> bool pen_inside(const T* widget, const GX_EVENT* event) {
    const GX_WIDGET* w = W(widget);
    GX_RECTANGLE area;
    const GX_POINT p = event->gx_event_payload.gx_event_pointdata;
    return widget_visible_area(w, &area) && rect_contains(area, p.gx_point_x, p.gx_point_y);
}

// The inline text starts empty. While the text id is nonzero, the id takes precedence over the
// inline buffer (see button_text).
void text_button_init(GX_TEXT_BUTTON* button, GX_RESOURCE_ID text_id) {
    button->gx_text_button_font_id = GX_FONT_ID_BUTTON;
    button->gx_text_button_normal_text_color = GX_COLOR_ID_BTN_TEXT;
    button->gx_text_button_selected_text_color = GX_COLOR_ID_SELECTED_TEXT;
    button->gx_text_button_disabled_text_color = GX_COLOR_ID_DISABLED_TEXT;
    button->gx_text_button_text_id = text_id;
    button->gx_text_button_text[0] = '\0';
}

// A nonzero id is looked up as a string resource. Otherwise the length of the inline buffer is
// counted up to its terminator. Either way the caller gets both the pointer and the length.
GX_CONST GX_CHAR* button_text(const GX_TEXT_BUTTON* button, unsigned* length) {
    if (button->gx_text_button_text_id != 0) {
        return string(button->gx_text_button_text_id, length);
    }
    unsigned n = 0;
    while (button->gx_text_button_text[n] != '\0') {
        ++n;
    }
    *length = n;
    return button->gx_text_button_text;
}

uint16_t button_text_color(const GX_TEXT_BUTTON* button) {
    // Disabled takes precedence over pushed, matching the image choice for pixelmap buttons.
    if (!enabled(button)) {
        return color(button->gx_text_button_disabled_text_color);
    }
    return color(pushed(button) ? button->gx_text_button_selected_text_color
                                : button->gx_text_button_normal_text_color);
}

} // namespace

bool pixelmap_button_opaque_part(const GX_WIDGET* widget, GX_RECTANGLE* part) {
    // Reports the screen rectangle the button's current image paints opaquely. It applies only
    // while the button still draws with pixelmap_button_draw, because a replaced draw function may
    // paint something else. Example: an image placed at x = 40 whose opaque part spans columns
    // 2..37 yields 42..77, which is then clipped to the widget's size.
    if (widget->gx_widget_type != GX_TYPE_PIXELMAP_BUTTON ||
        widget->gx_widget_draw_function != pixelmap_button_draw) {
        return false;
    }
    int x = 0;
    int y = 0;
    GX_CONST GX_PIXELMAP* map = button_image(reinterpret_cast<const GX_PIXELMAP_BUTTON*>(widget), &x, &y);
    const PixelmapFacts* facts = pixelmap_facts(map);
    // There is no opaque part to report without pixelmap facts or when the recorded opaque part is
    // empty.
    if (facts == nullptr || rect_empty(facts->opaque_part)) {
        return false;
    }
    const GX_RECTANGLE& o = facts->opaque_part;
    const GX_RECTANGLE placed = {(GX_VALUE)(x + o.gx_rectangle_left), (GX_VALUE)(y + o.gx_rectangle_top),
                                 (GX_VALUE)(x + o.gx_rectangle_right), (GX_VALUE)(y + o.gx_rectangle_bottom)};
    return rect_intersect(placed, widget->gx_widget_size, part);
}
} // namespace gx

using namespace gx;

extern "C" {

UINT gx_button_create(GX_BUTTON* button, GX_CONST GX_CHAR* name, GX_WIDGET* parent, ULONG style, USHORT id,
                      GX_CONST GX_RECTANGLE* size) {
    // The check runs before anything is initialised, so a failing create leaves the button
    // unlinked and returns the check's status unchanged.
    const UINT status = create_check(button, parent);
    if (status != GX_SUCCESS) {
        return status;
    }
    widget_init(button, GX_TYPE_BUTTON, name, style, id, size, button_event_process, button_draw);
    return widget_link_created(button, parent);
}

UINT gx_button_event_process(GX_BUTTON* button, GX_EVENT* event) {
    if (!valid(button) || event == nullptr) {
        return GX_PTR_ERROR;
    }
    const ULONG type = event->gx_event_type;
    const bool pen = type == GX_EVENT_PEN_DOWN || type == GX_EVENT_PEN_UP || type == GX_EVENT_PEN_DRAG;
    // A disabled button that still holds the pen keeps receiving drags and the release. This lets
    // it be let out and give up the capture even if it was disabled while pushed.
    if (pen && (W(button)->gx_widget_id == 0 || (!enabled(button) && !is_pen_owner(button)))) {
        return to_parent(button, event);
    }
    switch (type) {
    case GX_EVENT_PEN_DOWN:
        // The button is pushed before it captures the pen. A repeat button clicks right away on
        // pen down rather than waiting for the first timer tick.
        push(button);
        pen_capture(button);
        if (repeats(button)) {
            send_click(button);
            // The click may have taken the button away (a screen switch).
            if (pushed(button) && is_pen_owner(button)) {
                // The timer waits GX_BUTTON_REPEAT_INITIAL_TICKS before its first tick, then fires
                // every GX_BUTTON_REPEAT_TICKS.
                gx_system_timer_start(button, GX_BUTTON_REPEAT_TIMER, GX_BUTTON_REPEAT_INITIAL_TICKS,
                                      GX_BUTTON_REPEAT_TICKS);
            }
        }
        return GX_SUCCESS;
    case GX_EVENT_PEN_DRAG:
        // Drags reaching a button that does not hold the pen are consumed here, not passed on.
        if (!is_pen_owner(button)) {
            return GX_SUCCESS;
        }
        if (pen_inside(button, event)) {
            // Coming back inside pushes the button again and restarts the timer, which let_out
            // stopped. Re-entry sends no immediate click, unlike pen down.
            if (!pushed(button)) {
                push(button);
                if (repeats(button)) {
                    gx_system_timer_start(button, GX_BUTTON_REPEAT_TIMER, GX_BUTTON_REPEAT_INITIAL_TICKS,
                                          GX_BUTTON_REPEAT_TICKS);
                }
            }
        } else if (pushed(button)) {
            let_out(button);
        }
        return GX_SUCCESS;
    case GX_EVENT_PEN_UP:
        // A release is acted on only by the button that holds the pen.
        if (!is_pen_owner(button)) {
            return GX_SUCCESS;
        }
        // The capture is released before the click is sent, so the pen is already free when the
        // parent handles the click.
        pen_release(button);
        if (pushed(button)) {
            let_out(button);
            // Releasing outside the button sends nothing, because the drag already let it out.
            // Repeat buttons clicked on push and on each tick, so their release adds no click.
            if (!repeats(button)) {
                send_click(button);
            }
        }
        return GX_SUCCESS;
    case GX_EVENT_TIMER:
        // A tick that arrives when the button is no longer pushed or no longer holds the pen stops
        // the timer. Other timer ids go to the generic widget handler.
        if (event->gx_event_payload.gx_event_timer_id == GX_BUTTON_REPEAT_TIMER) {
            if (pushed(button) && is_pen_owner(button)) {
                send_click(button);
            } else {
                gx_system_timer_stop(button, GX_BUTTON_REPEAT_TIMER);
            }
            return GX_SUCCESS;
        }
        return gx_widget_event_process(button, event);
    default:
        return gx_widget_event_process(button, event);
    }
}

VOID gx_button_draw(GX_BUTTON* button) {
    // A plain button draws like a generic widget; the pushed state does not change its look here.
    gx_widget_draw(button);
}

UINT gx_text_button_create(GX_TEXT_BUTTON* button, GX_CONST GX_CHAR* name, GX_WIDGET* parent,
                           GX_RESOURCE_ID text_id, ULONG style, USHORT id, GX_CONST GX_RECTANGLE* size) {
    const UINT status = create_check(button, parent);
    if (status != GX_SUCCESS) {
        return status;
    }
    widget_init(button, GX_TYPE_TEXT_BUTTON, name, style, id, size, button_event_process, text_button_draw);
    text_button_init(button, text_id);
    return widget_link_created(button, parent);
}

UINT gx_text_button_text_set(GX_TEXT_BUTTON* button, GX_CONST GX_CHAR* text) {
    if (!valid(button)) {
        return GX_INVALID_WIDGET;
    }
    const bool had_id = button->gx_text_button_text_id != 0;
    // The id is cleared so the inline text is what gets shown.
    button->gx_text_button_text_id = 0;
    // A redraw is needed when text_copy reports a change, or when an id was shown before. In the
    // second case the display changes even if the inline buffer already held the same text. The
    // copy is bounded by GX_TEXT_BUTTON_TEXT_SIZE.
    if (text_copy(button->gx_text_button_text, GX_TEXT_BUTTON_TEXT_SIZE, text) || had_id) {
        dirty_mark(button);
    }
    return GX_SUCCESS;
}

UINT gx_text_button_text_id_set(GX_TEXT_BUTTON* button, GX_RESOURCE_ID string_id) {
    if (!valid(button)) {
        return GX_INVALID_WIDGET;
    }
    // This is a no-op only when the id is unchanged and either nonzero or zero with empty inline
    // text. For example, setting id 0 on a button showing inline "OK" clears the text and redraws.
    if (button->gx_text_button_text_id == string_id &&
        (string_id != 0 || button->gx_text_button_text[0] == '\0')) {
        return GX_SUCCESS;
    }
    button->gx_text_button_text_id = string_id;
    button->gx_text_button_text[0] = '\0';
    dirty_mark(button);
    return GX_SUCCESS;
}

UINT gx_text_button_text_get(GX_TEXT_BUTTON* button, GX_CONST GX_CHAR** text) {
    if (!valid(button) || text == nullptr) {
        return GX_PTR_ERROR;
    }
    // The returned pointer refers either to the string resource or to the button's own buffer. The
    // length is discarded.
    unsigned length = 0;
    *text = button_text(button, &length);
    return GX_SUCCESS;
}

UINT gx_text_button_font_set(GX_TEXT_BUTTON* button, GX_RESOURCE_ID font_id) {
    if (!valid(button)) {
        return GX_INVALID_WIDGET;
    }
    // The button is redrawn only when the font actually changes.
    if (button->gx_text_button_font_id != font_id) {
        button->gx_text_button_font_id = font_id;
        dirty_mark(button);
    }
    return GX_SUCCESS;
}

UINT gx_text_button_text_color_set(GX_TEXT_BUTTON* button, GX_RESOURCE_ID normal, GX_RESOURCE_ID selected,
                                   GX_RESOURCE_ID disabled) {
    if (!valid(button)) {
        return GX_INVALID_WIDGET;
    }
    // All three colours are replaced together whenever any one of them differs.
    if (button->gx_text_button_normal_text_color != normal ||
        button->gx_text_button_selected_text_color != selected ||
        button->gx_text_button_disabled_text_color != disabled) {
        button->gx_text_button_normal_text_color = normal;
        button->gx_text_button_selected_text_color = selected;
        button->gx_text_button_disabled_text_color = disabled;
        dirty_mark(button);
    }
    return GX_SUCCESS;
}

VOID gx_text_button_draw(GX_TEXT_BUTTON* button) {
    if (!valid(button)) {
        return;
    }
    // Drawing order is background, border, text, then children, so children paint over the label.
    gx_widget_background_draw(button);
    gx_widget_border_draw(button);
    unsigned length = 0;
    GX_CONST GX_CHAR* text = button_text(button, &length);
    text_draw_aligned(font(button->gx_text_button_font_id), button_text_color(button), client_area(button),
                      W(button)->gx_widget_style, text, length);
    gx_widget_children_draw(button);
}

UINT gx_multi_line_text_button_create(GX_MULTI_LINE_TEXT_BUTTON* button, GX_CONST GX_CHAR* name,
                                      GX_WIDGET* parent, GX_RESOURCE_ID text_id, ULONG style, USHORT id,
                                      GX_CONST GX_RECTANGLE* size) {
    const UINT status = create_check(button, parent);
    if (status != GX_SUCCESS) {
        return status;
    }
    widget_init(button, GX_TYPE_MULTI_LINE_TEXT_BUTTON, name, style, id, size, button_event_process,
                multi_line_text_button_draw);
    // The multi-line button keeps its text fields in base, so the text button setters, getter and
    // colour logic all apply to it.
    text_button_init(&button->base, text_id);
    return widget_link_created(button, parent);
}

UINT gx_multi_line_text_button_text_set(GX_MULTI_LINE_TEXT_BUTTON* button, GX_CONST GX_CHAR* text) {
    return gx_text_button_text_set(&button->base, text);
}

UINT gx_multi_line_text_button_text_id_set(GX_MULTI_LINE_TEXT_BUTTON* button, GX_RESOURCE_ID string_id) {
    return gx_text_button_text_id_set(&button->base, string_id);
}

// Lines broken only at carriage returns, the block centred vertically, each line aligned.
VOID gx_multi_line_text_button_draw(GX_MULTI_LINE_TEXT_BUTTON* button) {
    if (!valid(button)) {
        return;
    }
    gx_widget_background_draw(button);
    gx_widget_border_draw(button);
    const GX_TEXT_BUTTON* text_button = &button->base;
    GX_CONST GX_FONT* f = font(text_button->gx_text_button_font_id);
    // With no font, the text is skipped but the children are still drawn.
    if (f != nullptr) {
        unsigned length = 0;
        GX_CONST GX_CHAR* text = button_text(text_button, &length);
        int lines = 0;
        {
            // The first pass only counts lines so the block height is known before drawing. The
            // second pass walks the same text again to draw it.
            LineBreaker counter(f, text, length, 0);
            unsigned s;
            unsigned n;
            while (counter.next(&s, &n)) {
                ++lines;
            }
        }
        const GX_RECTANGLE client = client_area(button);
        const int height = lines * f->gx_font_line_height;
        // Example: 3 lines of height 16 give 48; in a client 60 high the first line starts 6 below
        // the client top. A block taller than the client gets a negative offset and overflows top
        // and bottom equally.
        int top = client.gx_rectangle_top + (rect_height(client) - height) / 2;
        LineBreaker lines_of(f, text, length, 0);
        unsigned s;
        unsigned n;
        const uint16_t c = button_text_color(text_button);
        while (lines_of.next(&s, &n)) {
            // Each row is one line tall and spans the full client width, so the horizontal
            // alignment style applies to each line separately.
            const GX_RECTANGLE row = {client.gx_rectangle_left, (GX_VALUE)top, client.gx_rectangle_right,
                                      (GX_VALUE)(top + f->gx_font_line_height - 1)};
            text_draw_aligned(f, c, row, W(button)->gx_widget_style, text + s, n);
            top += f->gx_font_line_height;
        }
    }
    gx_widget_children_draw(button);
}

UINT gx_pixelmap_button_create(GX_PIXELMAP_BUTTON* button, GX_CONST GX_CHAR* name, GX_WIDGET* parent,
                               GX_RESOURCE_ID normal_id, GX_RESOURCE_ID selected_id,
                               GX_RESOURCE_ID disabled_id, ULONG style, USHORT id,
                               GX_CONST GX_RECTANGLE* size) {
    const UINT status = create_check(button, parent);
    if (status != GX_SUCCESS) {
        return status;
    }
    widget_init(button, GX_TYPE_PIXELMAP_BUTTON, name, style, id, size, pixelmap_button_event_process,
                pixelmap_button_draw);
    // The ids are stored as given. A selected or disabled id of GX_PIXELMAP_NULL makes that state
    // fall back to the normal image.
    button->gx_pixelmap_button_normal_id = normal_id;
    button->gx_pixelmap_button_selected_id = selected_id;
    button->gx_pixelmap_button_disabled_id = disabled_id;
    return widget_link_created(button, parent);
}

UINT gx_pixelmap_button_pixelmap_set(GX_PIXELMAP_BUTTON* button, GX_RESOURCE_ID normal_id,
                                     GX_RESOURCE_ID selected_id, GX_RESOURCE_ID disabled_id) {
    if (!valid(button)) {
        return GX_INVALID_WIDGET;
    }
    if (button->gx_pixelmap_button_normal_id != normal_id ||
        button->gx_pixelmap_button_selected_id != selected_id ||
        button->gx_pixelmap_button_disabled_id != disabled_id) {
        button->gx_pixelmap_button_normal_id = normal_id;
        button->gx_pixelmap_button_selected_id = selected_id;
        button->gx_pixelmap_button_disabled_id = disabled_id;
        dirty_mark(button);
    }
    return GX_SUCCESS;
}

UINT gx_pixelmap_button_event_process(GX_PIXELMAP_BUTTON* button, GX_EVENT* event) {
    // Pixelmap buttons share the plain button's pen and timer handling through base.
    return gx_button_event_process(&button->base, event);
}

// The image of the state (pushed: selected, not enabled: disabled, a state without an image falls
// back to the normal one) placed by the alignment style; it replaces the background. Without an
// image the background is filled unless the button is transparent.
VOID gx_pixelmap_button_draw(GX_PIXELMAP_BUTTON* button) {
    if (!valid(button)) {
        return;
    }
    // The position is started at 0 because button_image leaves it untouched when there is no
    // image.
    int x = 0;
    int y = 0;
    GX_CONST GX_PIXELMAP* map = button_image(button, &x, &y);
    if (map == nullptr) {
        gx_widget_background_draw(button);
    } else {
        Context* c = context();
        GX_RECTANGLE clip;
        // The clip is narrowed to the widget's size for the image and then restored. An image
        // larger than the button therefore cannot paint outside it. Nothing is drawn without a
        // context or without any overlap.
        if (c != nullptr && rect_intersect(W(button)->gx_widget_size, c->clip, &clip)) {
            const GX_RECTANGLE saved = c->clip;
            c->clip = clip;
            draw_pixelmap(x, y, map);
            c->clip = saved;
        }
    }
    gx_widget_border_draw(button);
    gx_widget_children_draw(button);
}

} // extern "C"
