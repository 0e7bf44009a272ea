// Prompts: one line of text, aligned left, centre or right and centred vertically; and pixelmap
// prompts, which show images (left, fill, right) behind their text. A pixelmap prompt that is
// enabled and has an id sends its click when pressed (by the default widget processing).
#include "gx_internal.h"

namespace gx {
namespace {

// Adapter with the generic widget signature, so the prompt event handler can sit in a widget's
// event-function slot; both prompt kinds install it through widget_init.
UINT prompt_event_process(GX_WIDGET* widget, GX_EVENT* event) {
    return gx_prompt_event_process(reinterpret_cast<GX_PROMPT*>(widget), event);
}

// Draw adapter for plain prompts, installed by gx_prompt_create.
VOID prompt_draw(GX_WIDGET* widget) {
    gx_prompt_draw(reinterpret_cast<GX_PROMPT*>(widget));
}

// Draw adapter for pixelmap prompts. pixelmap_prompt_opaque_part compares a widget's draw function
// against this address to tell whether the widget still draws the way that function computes.
VOID pixelmap_prompt_draw(GX_WIDGET* widget) {
    gx_pixelmap_prompt_draw(reinterpret_cast<GX_PIXELMAP_PROMPT*>(widget));
}

// A prompt counts as selected when its style asks for selected drawing or when it holds focus.
// This choice picks the selected images and the selected text colour. W() turns either prompt kind
// into its widget.
template <typename T> bool selected(const T* kind) {
    const GX_WIDGET* widget = W(kind);
    return (W(widget)->gx_widget_style & GX_STYLE_DRAW_SELECTED) != 0 ||
           (W(widget)->gx_widget_status & GX_STATUS_HAS_FOCUS) != 0;
}

// The left, fill and right images a pixelmap prompt shows in its state (the normal ones when the
// selected state has none).
void prompt_images(const GX_PIXELMAP_PROMPT* prompt, GX_CONST GX_PIXELMAP** left, GX_CONST GX_PIXELMAP** fill,
                   GX_CONST GX_PIXELMAP** right) {
    // The selected images fall back to the normal ones only when all three selected images are
    // missing. If, say, only the selected fill is set, the left and right slots stay empty in the
    // selected state rather than borrowing the normal ones.
    const bool sel = selected(prompt);
    *left = pixelmap(sel ? prompt->gx_selected_left_pixelmap_id : prompt->gx_normal_left_pixelmap_id);
    *fill = pixelmap(sel ? prompt->gx_selected_fill_pixelmap_id : prompt->gx_normal_fill_pixelmap_id);
    *right = pixelmap(sel ? prompt->gx_selected_right_pixelmap_id : prompt->gx_normal_right_pixelmap_id);
    if (sel && *left == nullptr && *fill == nullptr && *right == nullptr) {
        *left = pixelmap(prompt->gx_normal_left_pixelmap_id);
        *fill = pixelmap(prompt->gx_normal_fill_pixelmap_id);
        *right = pixelmap(prompt->gx_normal_right_pixelmap_id);
    }
}

} // namespace

// Reports the rectangle that a pixelmap prompt's fill paints fully opaque, so the redraw can skip
// what lies beneath it. It gives false for any other widget type, or when the draw function has
// been replaced, because the geometry below then would not describe what is drawn.
bool pixelmap_prompt_opaque_part(const GX_WIDGET* widget, GX_RECTANGLE* part) {
    if (widget->gx_widget_type != GX_TYPE_PIXELMAP_PROMPT ||
        widget->gx_widget_draw_function != pixelmap_prompt_draw) {
        return false;
    }
    GX_CONST GX_PIXELMAP* left = nullptr;
    GX_CONST GX_PIXELMAP* fill = nullptr;
    GX_CONST GX_PIXELMAP* right = nullptr;
    prompt_images(reinterpret_cast<const GX_PIXELMAP_PROMPT*>(widget), &left, &fill, &right);
    // Only the fill image can make a part opaque; the side images only narrow the middle. Missing
    // facts, or an empty opaque part, give false.
    const PixelmapFacts* facts = pixelmap_facts(fill);
    if (facts == nullptr || rect_empty(facts->opaque_part)) {
        return false;
    }
    // The fill image lies tiled from the top-left of the middle, one row of tiles high.
    const GX_RECTANGLE& r = widget->gx_widget_size;
    // The middle is the widget minus the side images. Example: a widget spanning x 0..99 with a
    // 10-pixel left image and a 12-pixel right image has its middle at 10..87.
    GX_RECTANGLE middle = r;
    middle.gx_rectangle_left =
        (GX_VALUE)(middle.gx_rectangle_left + (left != nullptr ? left->gx_pixelmap_width : 0));
    middle.gx_rectangle_right =
        (GX_VALUE)(middle.gx_rectangle_right - (right != nullptr ? right->gx_pixelmap_width : 0));
    GX_RECTANGLE painted;
    // A fully opaque fill tiles across the whole middle in one band as tall as the fill, starting
    // at the widget top. Example: top 20 and height 30 give rows 20..49.
    if (facts->opaque) {
        painted = GX_RECTANGLE{middle.gx_rectangle_left, r.gx_rectangle_top, middle.gx_rectangle_right,
                               (GX_VALUE)(r.gx_rectangle_top + fill->gx_pixelmap_height - 1)};
    } else if (fill->gx_pixelmap_width >= rect_width(middle)) {
        const GX_RECTANGLE& o = facts->opaque_part;
        painted = GX_RECTANGLE{(GX_VALUE)(middle.gx_rectangle_left + o.gx_rectangle_left),
                               (GX_VALUE)(r.gx_rectangle_top + o.gx_rectangle_top),
                               (GX_VALUE)(middle.gx_rectangle_left + o.gx_rectangle_right),
                               (GX_VALUE)(r.gx_rectangle_top + o.gx_rectangle_bottom)};
    } else {
        return false; // tiles of an image with see-through pixels
    }
    // Clipping to the middle keeps the part between the side images and inside the widget's
    // height, so a fill taller than the widget is cut off. No overlap gives false.
    return rect_intersect(painted, middle, part);
}

// Sets the default font and colour ids and the text id. It empties the prompt's own text buffer,
// so a prompt created with text id 0 shows no text.
void prompt_init(GX_PROMPT* prompt, GX_RESOURCE_ID text_id) {
    prompt->gx_prompt_font_id = GX_FONT_ID_PROMPT;
    prompt->gx_prompt_normal_text_color = GX_COLOR_ID_TEXT;
    prompt->gx_prompt_selected_text_color = GX_COLOR_ID_SELECTED_TEXT;
    prompt->gx_prompt_disabled_text_color = GX_COLOR_ID_DISABLED_TEXT;
    prompt->gx_prompt_text_id = text_id;
    prompt->gx_prompt_text[0] = '\0';
}

// A nonzero text id takes precedence, and the string resource supplies both text and length.
// Otherwise the prompt's own buffer is returned, with its length counted up to the NUL. That
// pointer lies inside the prompt and changes content on the next text set.
GX_CONST GX_CHAR* prompt_text(const GX_PROMPT* prompt, unsigned* length) {
    if (prompt->gx_prompt_text_id != 0) {
        return string(prompt->gx_prompt_text_id, length);
    }
    unsigned n = 0;
    while (prompt->gx_prompt_text[n] != '\0') {
        ++n;
    }
    *length = n;
    return prompt->gx_prompt_text;
}

// Disabled wins over selected: a disabled prompt that holds focus still uses the disabled colour.
// The result is a colour resource id, which color() resolves when drawing.
GX_RESOURCE_ID prompt_text_color(const GX_PROMPT* prompt) {
    if (!enabled(prompt)) {
        return prompt->gx_prompt_disabled_text_color;
    }
    return selected(prompt) ? prompt->gx_prompt_selected_text_color : prompt->gx_prompt_normal_text_color;
}

} // namespace gx

using namespace gx;

extern "C" {

UINT gx_prompt_create(GX_PROMPT* prompt, GX_CONST GX_CHAR* name, GX_WIDGET* parent, GX_RESOURCE_ID text_id,
                      ULONG style, USHORT id, GX_CONST GX_RECTANGLE* size) {
    // A failed check returns before any field of the prompt is touched.
    const UINT status = create_check(prompt, parent);
    if (status != GX_SUCCESS) {
        return status;
    }
    // Installs the prompt adapters as the event and draw functions before the prompt fields are
    // set, and the prompt is linked under its parent only after both steps.
    widget_init(prompt, GX_TYPE_PROMPT, name, style, id, size, prompt_event_process, prompt_draw);
    prompt_init(prompt, text_id);
    return widget_link_created(prompt, parent);
}

UINT gx_prompt_text_set(GX_PROMPT* prompt, GX_CONST GX_CHAR* text) {
    if (!valid(prompt)) {
        return GX_INVALID_WIDGET;
    }
    // Setting own text clears the text id, so the buffer becomes the shown text.
    const bool had_id = prompt->gx_prompt_text_id != 0;
    prompt->gx_prompt_text_id = 0;
    // The text is copied into the fixed buffer of GX_PROMPT_TEXT_SIZE bytes. A redraw is marked
    // when text_copy reports a change, or when a string id was in effect: the shown text then
    // switches source even if the buffer already held the same characters.
    if (text_copy(prompt->gx_prompt_text, GX_PROMPT_TEXT_SIZE, text) || had_id) {
        dirty_mark(prompt);
    }
    return GX_SUCCESS;
}

UINT gx_prompt_text_id_set(GX_PROMPT* prompt, GX_RESOURCE_ID string_id) {
    if (!valid(prompt)) {
        return GX_INVALID_WIDGET;
    }
    // Nothing changes in two cases: the same nonzero id is set again, or id 0 is set while the
    // buffer is already empty. Setting id 0 on a prompt with its own text therefore clears that
    // text and marks a redraw.
    if (prompt->gx_prompt_text_id == string_id && (string_id != 0 || prompt->gx_prompt_text[0] == '\0')) {
        return GX_SUCCESS;
    }
    prompt->gx_prompt_text_id = string_id;
    // The buffer is emptied so that a later id 0 shows empty text, not stale text.
    prompt->gx_prompt_text[0] = '\0';
    dirty_mark(prompt);
    return GX_SUCCESS;
}

UINT gx_prompt_text_get(GX_PROMPT* prompt, GX_CONST GX_CHAR** text) {
    // An invalid prompt and a null out pointer both give GX_PTR_ERROR. The length is computed but
    // not returned.
    if (!valid(prompt) || text == nullptr) {
        return GX_PTR_ERROR;
    }
    unsigned length = 0;
    *text = prompt_text(prompt, &length);
    return GX_SUCCESS;
}

UINT gx_prompt_font_set(GX_PROMPT* prompt, GX_RESOURCE_ID font_id) {
    if (!valid(prompt)) {
        return GX_INVALID_WIDGET;
    }
    // A redraw is marked only when the font really changes.
    if (prompt->gx_prompt_font_id != font_id) {
        prompt->gx_prompt_font_id = font_id;
        dirty_mark(prompt);
    }
    return GX_SUCCESS;
}

UINT gx_prompt_text_color_set(GX_PROMPT* prompt, GX_RESOURCE_ID normal, GX_RESOURCE_ID selected_color,
                              GX_RESOURCE_ID disabled) {
    if (!valid(prompt)) {
        return GX_INVALID_WIDGET;
    }
    // If any of the three colours differs, all three are stored and one redraw is marked.
    if (prompt->gx_prompt_normal_text_color != normal ||
        prompt->gx_prompt_selected_text_color != selected_color ||
        prompt->gx_prompt_disabled_text_color != disabled) {
        prompt->gx_prompt_normal_text_color = normal;
        prompt->gx_prompt_selected_text_color = selected_color;
        prompt->gx_prompt_disabled_text_color = disabled;
        dirty_mark(prompt);
    }
    return GX_SUCCESS;
}

UINT gx_prompt_event_process(GX_PROMPT* prompt, GX_EVENT* event) {
    // Prompts add no event handling of their own; every event goes to the default widget
    // processing.
    return gx_widget_event_process(prompt, event);
}

VOID gx_prompt_draw(GX_PROMPT* prompt) {
    if (!valid(prompt)) {
        return;
    }
    // Drawing order is background, border, text, then children, so children draw over the text.
    gx_widget_background_draw(prompt);
    gx_widget_border_draw(prompt);
    unsigned length = 0;
    GX_CONST GX_CHAR* text = prompt_text(prompt, &length);
    // The text is placed in the client area, with its alignment taken from the widget style.
    text_draw_aligned(font(prompt->gx_prompt_font_id), color(prompt_text_color(prompt)), client_area(prompt),
                      W(prompt)->gx_widget_style, text, length);
    gx_widget_children_draw(prompt);
}

UINT gx_pixelmap_prompt_create(GX_PIXELMAP_PROMPT* prompt, GX_CONST GX_CHAR* name, GX_WIDGET* parent,
                               GX_RESOURCE_ID text_id, GX_RESOURCE_ID fill_pixelmap_id, ULONG style,
                               USHORT id, GX_CONST GX_RECTANGLE* size) {
    const UINT status = create_check(prompt, parent);
    if (status != GX_SUCCESS) {
        return status;
    }
    widget_init(prompt, GX_TYPE_PIXELMAP_PROMPT, name, style, id, size, prompt_event_process,
                pixelmap_prompt_draw);
    // The pixelmap prompt embeds a GX_PROMPT as base, and the text helpers reach its fields
    // through &prompt->base.
    prompt_init(&prompt->base, text_id);
    prompt->gx_normal_left_pixelmap_id = GX_PIXELMAP_NULL;
    // The one fill id serves both the normal and the selected state; both side images start empty.
    prompt->gx_normal_fill_pixelmap_id = fill_pixelmap_id;
    prompt->gx_normal_right_pixelmap_id = GX_PIXELMAP_NULL;
    prompt->gx_selected_left_pixelmap_id = GX_PIXELMAP_NULL;
    prompt->gx_selected_fill_pixelmap_id = fill_pixelmap_id;
    prompt->gx_selected_right_pixelmap_id = GX_PIXELMAP_NULL;
    return widget_link_created(prompt, parent);
}

UINT gx_pixelmap_prompt_pixelmap_set(GX_PIXELMAP_PROMPT* prompt, GX_RESOURCE_ID normal_left,
                                     GX_RESOURCE_ID normal_fill, GX_RESOURCE_ID normal_right,
                                     GX_RESOURCE_ID selected_left, GX_RESOURCE_ID selected_fill,
                                     GX_RESOURCE_ID selected_right) {
    if (!valid(prompt)) {
        return GX_INVALID_WIDGET;
    }
    // All six ids are set together, so a caller keeps an image by passing its current id. Each
    // slot is compared, and one redraw is marked if any changed.
    const GX_RESOURCE_ID ids[6] = {normal_left,   normal_fill,   normal_right,
                                   selected_left, selected_fill, selected_right};
    GX_RESOURCE_ID* slots[6] = {
        &prompt->gx_normal_left_pixelmap_id,   &prompt->gx_normal_fill_pixelmap_id,
        &prompt->gx_normal_right_pixelmap_id,  &prompt->gx_selected_left_pixelmap_id,
        &prompt->gx_selected_fill_pixelmap_id, &prompt->gx_selected_right_pixelmap_id};
    bool changed = false;
    for (int i = 0; i < 6; ++i) {
        if (*slots[i] != ids[i]) {
            *slots[i] = ids[i];
            changed = true;
        }
    }
    if (changed) {
        dirty_mark(prompt);
    }
    return GX_SUCCESS;
}

// The images replace the background: the left one at the left edge, the right one at the right
// edge, the fill image repeated across the rest; without images the background is filled unless
// the prompt is transparent.
VOID gx_pixelmap_prompt_draw(GX_PIXELMAP_PROMPT* prompt) {
    if (!valid(prompt)) {
        return;
    }
    GX_CONST GX_PIXELMAP* left = nullptr;
    GX_CONST GX_PIXELMAP* fill = nullptr;
    GX_CONST GX_PIXELMAP* right = nullptr;
    prompt_images(prompt, &left, &fill, &right);
    const GX_RECTANGLE r = W(prompt)->gx_widget_size;
    // With no image at all, the normal background fill applies.
    if (left == nullptr && fill == nullptr && right == nullptr) {
        gx_widget_background_draw(prompt);
    } else {
        GX_RECTANGLE middle = r;
        if (left != nullptr) {
            // The left image is drawn at the top-left at its own size, without scaling, and the
            // middle shrinks by its width.
            draw_pixelmap(r.gx_rectangle_left, r.gx_rectangle_top, left);
            middle.gx_rectangle_left = (GX_VALUE)(middle.gx_rectangle_left + left->gx_pixelmap_width);
        }
        if (right != nullptr) {
            middle.gx_rectangle_right = (GX_VALUE)(middle.gx_rectangle_right - right->gx_pixelmap_width);
        }
        // The fill is tiled in one row across the middle, with the band cut to the widget's
        // bottom. Example: top 20, fill height 30 and bottom 39 give a band over rows 20..39. When
        // the side images span the whole widget, the middle is empty and no fill is drawn.
        if (fill != nullptr && !rect_empty(middle)) {
            GX_RECTANGLE band = middle;
            band.gx_rectangle_bottom = (GX_VALUE)(band.gx_rectangle_top + fill->gx_pixelmap_height - 1);
            if (band.gx_rectangle_bottom > middle.gx_rectangle_bottom) {
                band.gx_rectangle_bottom = middle.gx_rectangle_bottom;
            }
            draw_pixelmap_tiled(band, fill);
        }
        if (right != nullptr) {
            // The right image is placed so its last column lands on the widget's right edge.
            // Example: right edge 99 and width 12 put it at x 88.
            draw_pixelmap(r.gx_rectangle_right - right->gx_pixelmap_width + 1, r.gx_rectangle_top, right);
        }
    }
    // The border, text and children follow in the same order as a plain prompt, all over the
    // images.
    gx_widget_border_draw(prompt);
    unsigned length = 0;
    GX_CONST GX_CHAR* text = prompt_text(&prompt->base, &length);
    text_draw_aligned(font(prompt->base.gx_prompt_font_id), color(prompt_text_color(&prompt->base)),
                      client_area(prompt), W(prompt)->gx_widget_style, text, length);
    gx_widget_children_draw(prompt);
}

} // extern "C"
