// Text: UTF-8 decoding, glyph look-up over a font's pages, measuring, drawing of 8-bit coverage
// glyphs blended in the text colour, and the line breaking of multi-line widgets. A character
// the font has no glyph for draws nothing and takes no room.
#include "gx_internal.h"

namespace gx {

namespace {

// Carriage return and line feed are the only characters that end a line in LineBreaker::next.
// Every other code point, tab included, is measured like printable text.
bool is_break(uint32_t cp) {
    return cp == '\r' || cp == '\n';
}

// Room one code point takes: the glyph's advance plus the font's prespace and postspace, exactly
// what text_draw moves the pen by. A code point with no glyph in any page gives 0.
int advance_of(GX_CONST GX_FONT* font, uint32_t cp) {
    GX_CONST GX_GLYPH* glyph = glyph_find(font, cp);
    if (glyph == nullptr) {
        return 0;
    }
    return glyph->gx_glyph_advance + font->gx_font_prespace + font->gx_font_postspace;
}

} // namespace

// Decodes one UTF-8 sequence at byte *pos and moves *pos past it. The caller must keep *pos <
// length. On malformed input it returns U+FFFD and advances exactly one byte, so a loop over the
// text always progresses and resynchronises on the next byte. Malformed input is a stray
// continuation or 0xF8+ lead byte, a sequence cut short by length, a bad continuation byte, an
// overlong form, a surrogate or a value above 0x10FFFF. Example: C3 A9 decodes to 0xE9 and
// advances *pos by 2.
uint32_t utf8_next(GX_CONST GX_CHAR* text, unsigned length, unsigned* pos) {
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    const unsigned i = *pos;
    const unsigned c = s[i];
    unsigned need;
    uint32_t cp;
    if (c < 0x80u) {
        *pos = i + 1;
        return c;
    } else if ((c & 0xE0u) == 0xC0u) {
        need = 1;
        cp = c & 0x1Fu;
    } else if ((c & 0xF0u) == 0xE0u) {
        need = 2;
        cp = c & 0x0Fu;
    } else if ((c & 0xF8u) == 0xF0u) {
        need = 3;
        cp = c & 0x07u;
    } else {
        *pos = i + 1;
        return 0xFFFDu;
    }
    // The last continuation byte sits at i + need and must be below length. A 3-byte lead at i = 4
    // with length 6 would need index 6, so it is rejected.
    if (i + need >= length) {
        *pos = i + 1;
        return 0xFFFDu;
    }
    for (unsigned k = 1; k <= need; ++k) {
        const unsigned b = s[i + k];
        if ((b & 0xC0u) != 0x80u) {
            *pos = i + 1;
            return 0xFFFDu;
        }
        cp = (cp << 6) | (b & 0x3Fu);
    }
    // Overlong forms and surrogates are malformed.
    static const uint32_t kMinimum[4] = {0, 0x80u, 0x800u, 0x10000u};
    // kMinimum is indexed by need: a 2-byte form must give at least 0x80, a 3-byte form 0x800, a
    // 4-byte form 0x10000. So C0 80 decodes to 0 and is rejected.
    if (cp < kMinimum[need] || cp > 0x10FFFFu || (cp >= 0xD800u && cp <= 0xDFFFu)) {
        *pos = i + 1;
        return 0xFFFDu;
    }
    *pos = i + need + 1;
    return cp;
}

// Walks the page chain from the first page. It returns the glyph from the first page whose [first,
// last] range holds the code point and that has a glyph table, indexed by the offset from that
// page's first glyph. Returns null when no page covers it.
GX_CONST GX_GLYPH* glyph_find(GX_CONST GX_FONT* font, uint32_t code_point) {
    for (GX_CONST GX_FONT* page = font; page != nullptr; page = page->gx_font_next_page) {
        if (code_point >= page->gx_font_first_glyph && code_point <= page->gx_font_last_glyph &&
            page->gx_font_glyphs != nullptr) {
            return &page->gx_font_glyphs[code_point - page->gx_font_first_glyph];
        }
    }
    return nullptr;
}

// Sums advance_of over every decoded code point, so prespace and postspace count for each glyph
// found and missing glyphs add nothing. A null font or text gives 0.
int text_width(GX_CONST GX_FONT* font, GX_CONST GX_CHAR* text, unsigned length) {
    if (font == nullptr || text == nullptr) {
        return 0;
    }
    int width = 0;
    unsigned pos = 0;
    while (pos < length) {
        width += advance_of(font, utf8_next(text, length, &pos));
    }
    return width;
}

// Glyph tops are placed from top plus the font baseline. Each coverage map is row-major, width ×
// height bytes, and only its part inside the context clip is blended. Callers limit drawing by
// narrowing that clip.
void text_draw(GX_CONST GX_FONT* font, uint16_t color565, int x, int top, GX_CONST GX_CHAR* text,
               unsigned length) {
    const Context* c = context();
    if (c == nullptr || font == nullptr || text == nullptr) {
        return;
    }
    const int baseline = top + font->gx_font_baseline;
    unsigned pos = 0;
    int pen = x;
    while (pos < length) {
        const uint32_t cp = utf8_next(text, length, &pos);
        GX_CONST GX_GLYPH* glyph = glyph_find(font, cp);
        if (glyph == nullptr) {
            continue;
        }
        // Prespace goes before the glyph and advance + postspace after it. The pen thus moves by
        // exactly advance_of, and text_width agrees with what is drawn.
        pen += font->gx_font_prespace;
        // A glyph without a map still advances the pen.
        if (glyph->gx_glyph_map != nullptr) {
            const int gx0 = pen + glyph->gx_glyph_leading;
            const int gy0 = baseline - glyph->gx_glyph_ascent;
            const GX_RECTANGLE box = {(GX_VALUE)gx0, (GX_VALUE)gy0,
                                      (GX_VALUE)(gx0 + glyph->gx_glyph_width - 1),
                                      (GX_VALUE)(gy0 + glyph->gx_glyph_height - 1)};
            GX_RECTANGLE r;
            if (rect_intersect(box, c->clip, &r)) {
                for (int y = r.gx_rectangle_top; y <= r.gx_rectangle_bottom; ++y) {
                    // Rows and columns are read relative to the glyph origin (gx0, gy0). A glyph
                    // clipped on the left or top therefore starts reading its map part-way in.
                    const GX_UBYTE* row = glyph->gx_glyph_map + (y - gy0) * glyph->gx_glyph_width;
                    for (int xx = r.gx_rectangle_left; xx <= r.gx_rectangle_right; ++xx) {
                        blend_pixel(xx, y, color565, row[xx - gx0]);
                    }
                }
            }
        }
        pen += glyph->gx_glyph_advance + font->gx_font_postspace;
    }
}

// Returns the pen start x for one line. Left alignment shifts right by ink falling left of the
// pen, and right alignment pulls left by ink past the last advance. Centre uses the advances
// alone. Example: area 0..99, width 40, right_over 2 gives 100 - 40 - 2 = 58 for right and (100 -
// 40) / 2 = 30 for centre.
int text_aligned_x(GX_CONST GX_FONT* font, const GX_RECTANGLE& area, ULONG style, GX_CONST GX_CHAR* text,
                   unsigned length) {
    if (font == nullptr || text == nullptr) {
        return area.gx_rectangle_left;
    }
    // The advances, and the leftmost and rightmost ink, from the pen's start.
    int width = 0;
    // ink_left starts at 0 and only decreases, so left_over is never negative.
    int ink_left = 0;
    int ink_end = 0;
    unsigned pos = 0;
    while (pos < length) {
        GX_CONST GX_GLYPH* glyph = glyph_find(font, utf8_next(text, length, &pos));
        if (glyph == nullptr) {
            continue;
        }
        if (glyph->gx_glyph_map != nullptr && glyph->gx_glyph_width > 0) {
            const int left = width + font->gx_font_prespace + glyph->gx_glyph_leading;
            ink_left = left < ink_left ? left : ink_left;
            ink_end = left + glyph->gx_glyph_width > ink_end ? left + glyph->gx_glyph_width : ink_end;
        }
        width += glyph->gx_glyph_advance + font->gx_font_prespace + font->gx_font_postspace;
    }
    const int left_over = -ink_left;
    const int right_over = ink_end > width ? ink_end - width : 0;
    switch (style & GX_STYLE_TEXT_ALIGNMENT_MASK) {
    case GX_STYLE_TEXT_RIGHT:
        return area.gx_rectangle_right + 1 - width - right_over;
    case GX_STYLE_TEXT_CENTER:
        return area.gx_rectangle_left + (rect_width(area) - width) / 2;
    default:
        return area.gx_rectangle_left + left_over;
    }
}

void text_draw_aligned(GX_CONST GX_FONT* font, uint16_t color565, const GX_RECTANGLE& area, ULONG style,
                       GX_CONST GX_CHAR* text, unsigned length) {
    if (font == nullptr || text == nullptr || length == 0) {
        return;
    }
    const int x = text_aligned_x(font, area, style, text, length);
    // Centres the line vertically: an area 20 pixels high with a 14-pixel line gives top = area
    // top + 3.
    const int top = area.gx_rectangle_top + (rect_height(area) - font->gx_font_line_height) / 2;
    text_draw(font, color565, x, top, text, length);
}

// Returns the next line as a byte range, or false once all text is given out. A line ends at a
// break character, which is excluded. With positive width_ it also ends where the next character
// would overflow: at the last space that fits (the space is dropped), else between characters.
// With width_ 0 only breaks split lines. Text ending in a break yields a final empty line, and
// empty text yields one empty line.
bool LineBreaker::next(unsigned* start, unsigned* length) {
    if (done_) {
        return false;
    }
    const unsigned line_start = pos_;
    unsigned pos = pos_;
    int width = 0;
    unsigned last_space_end = 0; // end of the text before the last space, + 1 (0: none)
    unsigned after_space = 0;
    while (pos < length_) {
        const unsigned char_start = pos;
        const uint32_t cp = utf8_next(text_, length_, &pos);
        if (is_break(cp)) {
            *start = line_start;
            *length = char_start - line_start;
            // A carriage return followed by a line feed is one break.
            if (cp == '\r' && pos < length_ && text_[pos] == '\n') {
                ++pos;
            }
            pos_ = pos;
            return true;
        }
        const int w = advance_of(font_, cp);
        // The char_start > line_start test keeps at least one character on every line. A glyph
        // wider than the line still makes progress instead of yielding empty lines forever.
        if (width_ > 0 && width + w > width_ && char_start > line_start) {
            if (cp == ' ') {
                // Break at this space; it is not drawn.
                *start = line_start;
                *length = char_start - line_start;
                pos_ = pos;
                return true;
            }
            if (last_space_end != 0) {
                *start = line_start;
                *length = last_space_end - 1 - line_start;
                // Resumes just after the last space, so the overflowing word starts the next line.
                // The width is recounted from zero on the next call.
                pos_ = after_space;
                return true;
            }
            // One word wider than the line: cut it between characters.
            *start = line_start;
            *length = char_start - line_start;
            // The overflowing character is not consumed; it begins the next line.
            pos_ = char_start;
            return true;
        }
        if (cp == ' ') {
            last_space_end = char_start + 1;
            after_space = pos;
        }
        width += w;
    }
    *start = line_start;
    *length = length_ - line_start;
    // Reaching the end sets done_. Ending on a break instead leaves done_ clear, so one more call
    // returns the empty remainder.
    pos_ = length_;
    done_ = true;
    return true;
}

} // namespace gx
