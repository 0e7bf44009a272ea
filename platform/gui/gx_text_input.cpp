// Single-line text input: edits its owner's buffer in place (always NUL-terminated) with a
// cursor between characters; the text is drawn aligned like a prompt, moved sideways when it is
// wider than the box so that the cursor stays in view, and the cursor as a bar of the text
// colour when the input has the focus or the style GX_STYLE_CURSOR_ALWAYS. With the style
// GX_STYLE_TEXT_INPUT_PASSWORD every character is drawn as one '*' (the buffer keeps the text).
#include <string.h>

#include "gx_internal.h"

namespace gx {
namespace {

// Width in pixels of the cursor bar. The draw routine reserves this much at the right, so a cursor
// after the last character stays inside the box.
constexpr int kCursorWidth = 2;

VOID input_draw(GX_WIDGET* widget) {
    gx_single_line_text_input_draw(reinterpret_cast<GX_SINGLE_LINE_TEXT_INPUT*>(widget));
}

// Forwards every event to the generic widget handler unchanged.
UINT input_event_process(GX_WIDGET* widget, GX_EVENT* event) {
    return gx_widget_event_process(widget, event);
}

// True for a UTF-8 continuation byte (10xxxxxx), a byte that does not start a character.
bool continuation(GX_CHAR c) {
    return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u;
}

// Steps back from byte pos to the start of the previous character by skipping continuation bytes.
// From 0 it returns 0. With "aé" (61 C3 A9) and pos 3 it returns 1.
UINT previous_boundary(const GX_SINGLE_LINE_TEXT_INPUT* input, UINT pos) {
    while (pos > 0) {
        --pos;
        if (!continuation(input->gx_single_line_text_input_buffer[pos])) {
            break;
        }
    }
    return pos;
}

// Steps forward past one lead byte and any continuation bytes after it, stopping at the string
// end. At the end it returns pos unchanged.
UINT next_boundary(const GX_SINGLE_LINE_TEXT_INPUT* input, UINT pos) {
    const UINT size = input->gx_single_line_text_input_string_size;
    if (pos < size) {
        ++pos;
        while (pos < size && continuation(input->gx_single_line_text_input_buffer[pos])) {
            ++pos;
        }
    }
    return pos;
}

// Shared precondition of the public calls: a valid widget of the single-line input type with a
// non-empty buffer.
UINT check(GX_SINGLE_LINE_TEXT_INPUT* input) {
    if (!valid(input) || W(input)->gx_widget_type != GX_TYPE_SINGLE_LINE_TEXT_INPUT) {
        return GX_INVALID_WIDGET;
    }
    if (input->gx_single_line_text_input_buffer == nullptr ||
        input->gx_single_line_text_input_buffer_size == 0) {
        return GX_PTR_ERROR;
    }
    return GX_SUCCESS;
}

// Characters (not bytes) in the first `bytes` bytes of the input's text.
unsigned characters(const GX_SINGLE_LINE_TEXT_INPUT* input, unsigned bytes) {
    // Counts lead bytes only; the count sizes masked text, where each character becomes one star
    // whatever its byte length.
    unsigned n = 0;
    for (unsigned i = 0; i < bytes; ++i) {
        n += continuation(input->gx_single_line_text_input_buffer[i]) ? 0u : 1u;
    }
    return n;
}

// Marks dirty only when the cursor really moves, so arrows pressed at either end cause no redraw.
void move_cursor(GX_SINGLE_LINE_TEXT_INPUT* input, UINT pos) {
    if (input->gx_single_line_text_input_insert_pos != pos) {
        input->gx_single_line_text_input_insert_pos = pos;
        dirty_mark(input);
    }
}

} // namespace
} // namespace gx

using namespace gx;

extern "C" {

// The buffer is checked before any widget state is touched. It stays the caller's and is edited in
// place. Its last byte is forced to NUL so strlen stays within buffer_size, and the cursor starts
// after the existing text.
UINT gx_single_line_text_input_create(GX_SINGLE_LINE_TEXT_INPUT* input, GX_CONST GX_CHAR* name,
                                      GX_WIDGET* parent, GX_CHAR* buffer, UINT buffer_size, ULONG style,
                                      USHORT id, GX_CONST GX_RECTANGLE* size) {
    if (buffer == nullptr || buffer_size == 0) {
        return GX_PTR_ERROR;
    }
    const UINT status = create_check(input, parent);
    if (status != GX_SUCCESS) {
        return status;
    }
    widget_init(input, GX_TYPE_SINGLE_LINE_TEXT_INPUT, name, style, id, size, input_event_process,
                input_draw);
    // The prompt part supplies the font and text colour used when drawing; they are set here to
    // the text-input resource ids.
    prompt_init(&input->base, 0);
    input->base.gx_prompt_font_id = GX_FONT_ID_TEXT_INPUT;
    input->base.gx_prompt_normal_text_color = GX_COLOR_ID_TEXT_INPUT_TEXT;
    input->base.gx_prompt_selected_text_color = GX_COLOR_ID_TEXT_INPUT_TEXT;
    W(input)->gx_widget_normal_fill_color = GX_COLOR_ID_TEXT_INPUT_FILL;
    W(input)->gx_widget_selected_fill_color = GX_COLOR_ID_TEXT_INPUT_FILL;
    input->gx_single_line_text_input_readonly_fill_color = GX_COLOR_ID_READONLY_FILL;
    input->gx_single_line_text_input_readonly_text_color = GX_COLOR_ID_READONLY_TEXT;
    input->gx_single_line_text_input_buffer = buffer;
    input->gx_single_line_text_input_buffer_size = buffer_size;
    buffer[buffer_size - 1] = '\0';
    input->gx_single_line_text_input_string_size = (UINT)strlen(buffer);
    input->gx_single_line_text_input_insert_pos = input->gx_single_line_text_input_string_size;
    return widget_link_created(input, parent);
}

UINT gx_single_line_text_input_buffer_clear(GX_SINGLE_LINE_TEXT_INPUT* input) {
    const UINT status = check(input);
    if (status != GX_SUCCESS) {
        return status;
    }
    // Requests a redraw only when there was text or the cursor was away from 0.
    if (input->gx_single_line_text_input_string_size != 0 ||
        input->gx_single_line_text_input_insert_pos != 0) {
        dirty_mark(input);
    }
    input->gx_single_line_text_input_buffer[0] = '\0';
    input->gx_single_line_text_input_string_size = 0;
    input->gx_single_line_text_input_insert_pos = 0;
    return GX_SUCCESS;
}

// Inserts size bytes at the cursor as given, with no UTF-8 check, and puts the cursor after them.
// Fails without change if the text plus its NUL would not fit.
UINT gx_single_line_text_input_character_insert(GX_SINGLE_LINE_TEXT_INPUT* input, GX_CONST GX_UBYTE* text,
                                                UINT size) {
    const UINT status = check(input);
    if (status != GX_SUCCESS) {
        return status;
    }
    if (text == nullptr || size == 0) {
        return GX_INVALID_VALUE;
    }
    const UINT used = input->gx_single_line_text_input_string_size;
    // Room is needed for the new bytes and the NUL. With buffer_size 10 and 5 bytes used, up to 4
    // bytes fit (5 + 4 + 1 = 10).
    if (used + size + 1u > input->gx_single_line_text_input_buffer_size) {
        return GX_FAILURE;
    }
    GX_CHAR* buffer = input->gx_single_line_text_input_buffer;
    const UINT pos = input->gx_single_line_text_input_insert_pos;
    // The tail, NUL included (used - pos + 1 bytes), is shifted first. memmove is required because
    // source and destination overlap.
    memmove(buffer + pos + size, buffer + pos, used - pos + 1u);
    memcpy(buffer + pos, text, size);
    input->gx_single_line_text_input_string_size = used + size;
    input->gx_single_line_text_input_insert_pos = pos + size;
    dirty_mark(input);
    return GX_SUCCESS;
}

// Removes all UTF-8 bytes of the character before the cursor. At position 0 it returns GX_FAILURE
// and changes nothing.
UINT gx_single_line_text_input_backspace(GX_SINGLE_LINE_TEXT_INPUT* input) {
    const UINT status = check(input);
    if (status != GX_SUCCESS) {
        return status;
    }
    const UINT pos = input->gx_single_line_text_input_insert_pos;
    if (pos == 0) {
        return GX_FAILURE;
    }
    const UINT start = previous_boundary(input, pos);
    GX_CHAR* buffer = input->gx_single_line_text_input_buffer;
    const UINT used = input->gx_single_line_text_input_string_size;
    // Pulls the tail, NUL included, down over the deleted bytes.
    memmove(buffer + start, buffer + pos, used - pos + 1u);
    input->gx_single_line_text_input_string_size = used - (pos - start);
    input->gx_single_line_text_input_insert_pos = start;
    dirty_mark(input);
    return GX_SUCCESS;
}

UINT gx_single_line_text_input_left_arrow(GX_SINGLE_LINE_TEXT_INPUT* input) {
    const UINT status = check(input);
    if (status != GX_SUCCESS) {
        return status;
    }
    // Moves one whole character left. At 0, move_cursor sees no change.
    move_cursor(input, previous_boundary(input, input->gx_single_line_text_input_insert_pos));
    return GX_SUCCESS;
}

UINT gx_single_line_text_input_right_arrow(GX_SINGLE_LINE_TEXT_INPUT* input) {
    const UINT status = check(input);
    if (status != GX_SUCCESS) {
        return status;
    }
    move_cursor(input, next_boundary(input, input->gx_single_line_text_input_insert_pos));
    return GX_SUCCESS;
}

UINT gx_single_line_text_input_home(GX_SINGLE_LINE_TEXT_INPUT* input) {
    const UINT status = check(input);
    if (status != GX_SUCCESS) {
        return status;
    }
    move_cursor(input, 0);
    return GX_SUCCESS;
}

UINT gx_single_line_text_input_end(GX_SINGLE_LINE_TEXT_INPUT* input) {
    const UINT status = check(input);
    if (status != GX_SUCCESS) {
        return status;
    }
    move_cursor(input, input->gx_single_line_text_input_string_size);
    return GX_SUCCESS;
}

UINT gx_single_line_text_input_buffer_get(GX_SINGLE_LINE_TEXT_INPUT* input, GX_CHAR** buffer,
                                          UINT* content_size, UINT* buffer_size) {
    const UINT status = check(input);
    if (status != GX_SUCCESS) {
        return status;
    }
    if (buffer != nullptr) {
        *buffer = input->gx_single_line_text_input_buffer;
    }
    if (content_size != nullptr) {
        *content_size = input->gx_single_line_text_input_string_size;
    }
    if (buffer_size != nullptr) {
        *buffer_size = input->gx_single_line_text_input_buffer_size;
    }
    return GX_SUCCESS;
}

// The length is re-read with strlen after text_copy, so it matches whatever text_copy stored
// within buffer_size. The cursor goes to the end.
UINT gx_single_line_text_input_text_set(GX_SINGLE_LINE_TEXT_INPUT* input, GX_CONST GX_CHAR* text) {
    const UINT status = check(input);
    if (status != GX_SUCCESS) {
        return status;
    }
    text_copy(input->gx_single_line_text_input_buffer, input->gx_single_line_text_input_buffer_size, text);
    input->gx_single_line_text_input_string_size = (UINT)strlen(input->gx_single_line_text_input_buffer);
    input->gx_single_line_text_input_insert_pos = input->gx_single_line_text_input_string_size;
    dirty_mark(input);
    return GX_SUCCESS;
}

// Draws background, border, text clipped to the client area, cursor, then children. Text is placed
// by its alignment style, then shifted so the cursor lies between the client left and left + room.
// Text wider than the box thus scrolls, and part of it falls outside the clip.
VOID gx_single_line_text_input_draw(GX_SINGLE_LINE_TEXT_INPUT* input) {
    if (check(input) != GX_SUCCESS) {
        return;
    }
    gx_widget_background_draw(input);
    gx_widget_border_draw(input);
    GX_CONST GX_FONT* f = font(input->base.gx_prompt_font_id);
    if (f != nullptr) {
        const GX_RECTANGLE client = client_area(input);
        const GX_CHAR* text = input->gx_single_line_text_input_buffer;
        const unsigned length = input->gx_single_line_text_input_string_size;
        const bool masked = (W(input)->gx_widget_style & GX_STYLE_TEXT_INPUT_PASSWORD) != 0;
        // In password mode every character is one star wide, so widths and cursor offsets are the
        // star width times a character count.
        const int star = text_width(f, "*", 1);
        const int width =
            masked ? star * static_cast<int>(characters(input, length)) : text_width(f, text, length);
        // Width left for text after reserving the cursor bar.
        const int room = rect_width(client) - kCursorWidth;
        int x = client.gx_rectangle_left;
        switch (W(input)->gx_widget_style & GX_STYLE_TEXT_ALIGNMENT_MASK) {
        case GX_STYLE_TEXT_RIGHT:
            // The text's end lands at left + room. Room 98 and width 60 give x = left + 38.
            x = client.gx_rectangle_left + room - width;
            break;
        case GX_STYLE_TEXT_CENTER:
            x = client.gx_rectangle_left + (room - width) / 2;
            break;
        default:
            break;
        }
        const unsigned insert_pos = input->gx_single_line_text_input_insert_pos;
        const int cursor_offset =
            masked ? star * static_cast<int>(characters(input, insert_pos)) : text_width(f, text, insert_pos);
        // Keep the cursor inside the box.
        if (x + cursor_offset > client.gx_rectangle_left + room) {
            // A cursor past the right edge is pulled to left + room. Room 98 and a cursor offset
            // of 150 give x = left - 52, hiding the first 52 pixels.
            x = client.gx_rectangle_left + room - cursor_offset;
        }
        if (x + cursor_offset < client.gx_rectangle_left) {
            // A cursor left of the box brings the text back so the cursor sits at the client's
            // left edge. This happens with right or centre alignment of text wider than room.
            x = client.gx_rectangle_left - cursor_offset;
        }
        const int top = client.gx_rectangle_top + (rect_height(client) - f->gx_font_line_height) / 2;
        const uint16_t c = color(prompt_text_color(&input->base));
        Context* ctx = context();
        GX_RECTANGLE clip;
        // The context clip is narrowed to the client area and put back afterwards, so scrolled
        // text cannot spill over the border. If the client lies wholly outside the clip, only the
        // children are drawn.
        if (ctx != nullptr && rect_intersect(client, ctx->clip, &clip)) {
            const GX_RECTANGLE saved = ctx->clip;
            ctx->clip = clip;
            if (masked) {
                const unsigned n = characters(input, length);
                for (unsigned i = 0; i < n; ++i) {
                    // Stars are drawn one by one at multiples of the star width, lining up with
                    // the cursor offsets computed above.
                    text_draw(f, c, x + star * static_cast<int>(i), top, "*", 1);
                }
            } else {
                text_draw(f, c, x, top, text, length);
            }
            if ((W(input)->gx_widget_style & GX_STYLE_CURSOR_ALWAYS) != 0 ||
                (W(input)->gx_widget_status & GX_STATUS_HAS_FOCUS) != 0) {
                // The bar starts at the cursor offset, kCursorWidth pixels wide and one font line
                // high from top.
                const GX_RECTANGLE bar = {(GX_VALUE)(x + cursor_offset), (GX_VALUE)top,
                                          (GX_VALUE)(x + cursor_offset + kCursorWidth - 1),
                                          (GX_VALUE)(top + f->gx_font_line_height - 1)};
                fill_rect(bar, c);
            }
            // Restored before the children draw, so they get the caller's clip.
            ctx->clip = saved;
        }
    }
    gx_widget_children_draw(input);
}

} // extern "C"
