// Drawing on the RGB565 canvas, always clipped to the current drawing context: rectangles,
// lines, single pixels, pixelmaps (run-length compressed or not, 32-bit ARGB blended by their
// alpha, RGB565 with an optional colour key, 8-bit alpha maps in the fill colour).
//
// Blending of a source colour with coverage a (0..255) over a destination, per 8-bit channel:
// (s x a + d x (255 - a) + 127) / 255, with the destination's 5- and 6-bit channels widened by
// repeating their top bits and the result narrowed by dropping the low bits (`blend_channel`).
#include <cstring>

#include "gx_internal.h"

namespace gx {

namespace {

inline uint16_t pack565(unsigned r, unsigned g, unsigned b) {
    return (uint16_t)(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

inline uint16_t blend(uint16_t dst, unsigned r, unsigned g, unsigned b, unsigned a) {
    const unsigned dr5 = dst >> 11;
    const unsigned dg6 = (dst >> 5) & 0x3Fu;
    const unsigned db5 = dst & 0x1Fu;
    const unsigned dr = (dr5 << 3) | (dr5 >> 2);
    const unsigned dg = (dg6 << 2) | (dg6 >> 4);
    const unsigned db = (db5 << 3) | (db5 >> 2);
    return pack565(blend_channel(r, dr, a), blend_channel(g, dg, a), blend_channel(b, db, a));
}

inline void expand565(uint16_t c, unsigned* r, unsigned* g, unsigned* b) {
    const unsigned r5 = c >> 11;
    const unsigned g6 = (c >> 5) & 0x3Fu;
    const unsigned b5 = c & 0x1Fu;
    *r = (r5 << 3) | (r5 >> 2);
    *g = (g6 << 2) | (g6 >> 4);
    *b = (b5 << 3) | (b5 >> 2);
}

inline uint16_t* row_of(const Context* c, int y) {
    return c->canvas->gx_canvas_memory + (long)y * c->canvas->gx_canvas_x_resolution;
}

// Sets d..end-1 to one colour, four pixels a store where there are four left.
void fill_span(uint16_t* d, uint16_t* const end, uint16_t color565) {
    const uint64_t four = color565 * 0x0001000100010001ull;
    for (; end - d >= 4; d += 4) {
        std::memcpy(d, &four, sizeof(four));
    }
    for (; d < end; ++d) {
        *d = color565;
    }
}

// Writes one colour to dst..end-1 at coverage a (1..255): copied where a is 255, blended over
// each destination pixel otherwise. Returns the pixels written.
ULONG put_one(uint16_t* dst, uint16_t* const end, uint16_t color565, unsigned r, unsigned g, unsigned b,
              unsigned a) {
    if (a == 255u) {
        fill_span(dst, end, color565);
    } else {
        for (uint16_t* d = dst; d < end; ++d) {
            *d = blend(*d, r, g, b, a);
        }
    }
    return (ULONG)(end - dst);
}

// How a map's source pixels become canvas pixels, looked up once a draw, not once a pixel.
struct PixelWriter {
    GX_UBYTE format;
    bool alpha; // 32-bit ARGB pixels carry their coverage
    bool keyed; // an RGB565 pixel of the key colour is transparent
    uint16_t key;
    uint16_t fill; // an 8-bit alpha map is drawn in the fill colour
    unsigned fill_r;
    unsigned fill_g;
    unsigned fill_b;

    PixelWriter(const Context* c, GX_CONST GX_PIXELMAP* map)
        : format(map->gx_pixelmap_format), alpha((map->gx_pixelmap_flags & GX_PIXELMAP_ALPHA) != 0),
          keyed((map->gx_pixelmap_flags & GX_PIXELMAP_TRANSPARENT) != 0),
          key((uint16_t)map->gx_pixelmap_transparent_color), fill(c->fill_color), fill_r(0), fill_g(0),
          fill_b(0) {
        expand565(fill, &fill_r, &fill_g, &fill_b);
    }

    // The source pixel at p over dst..end-1 (a packet that repeats one pixel); returns the pixels
    // written.
    ULONG repeat(uint16_t* dst, uint16_t* end, const GX_UBYTE* p) const {
        switch (format) {
        case GX_COLOR_FORMAT_32ARGB: {
            const unsigned a = alpha ? p[3] : 255u;
            return a == 0 ? 0 : put_one(dst, end, pack565(p[2], p[1], p[0]), p[2], p[1], p[0], a);
        }
        case GX_COLOR_FORMAT_565RGB: {
            const uint16_t v = (uint16_t)(p[0] | (p[1] << 8));
            return keyed && v == key ? 0 : put_one(dst, end, v, 0, 0, 0, 255u);
        }
        default: // 8-bit alpha map
            return p[0] == 0 ? 0 : put_one(dst, end, fill, fill_r, fill_g, fill_b, p[0]);
        }
    }

    // Source pixels from p on, one after another, over dst..end-1; returns the pixels written.
    ULONG pixels(uint16_t* dst, uint16_t* const end, const GX_UBYTE* p) const {
        ULONG written = 0;
        switch (format) {
        case GX_COLOR_FORMAT_32ARGB:
            for (; dst < end; ++dst, p += 4) {
                const unsigned a = alpha ? p[3] : 255u;
                if (a == 0) {
                    continue;
                }
                *dst = a == 255u ? pack565(p[2], p[1], p[0]) : blend(*dst, p[2], p[1], p[0], a);
                ++written;
            }
            break;
        case GX_COLOR_FORMAT_565RGB:
            for (; dst < end; ++dst, p += 2) {
                const uint16_t v = (uint16_t)(p[0] | (p[1] << 8));
                if (keyed && v == key) {
                    continue;
                }
                *dst = v;
                ++written;
            }
            break;
        default: // 8-bit alpha map
            for (; dst < end; ++dst, ++p) {
                const unsigned a = p[0];
                if (a == 0) {
                    continue;
                }
                *dst = a == 255u ? fill : blend(*dst, fill_r, fill_g, fill_b, a);
                ++written;
            }
            break;
        }
        return written;
    }
};

} // namespace

unsigned bytes_per_pixel(GX_UBYTE format) {
    switch (format) {
    case GX_COLOR_FORMAT_32ARGB:
        return 4;
    case GX_COLOR_FORMAT_565RGB:
        return 2;
    case GX_COLOR_FORMAT_8BIT_ALPHAMAP:
        return 1;
    default:
        return 0;
    }
}

Context* context() {
    return g_system.context_depth == 0 ? nullptr : &g_system.contexts[g_system.context_depth - 1];
}

bool context_push(GX_CANVAS* canvas, GX_WIDGET* widget, const GX_RECTANGLE& clip, bool direct) {
    if (g_system.context_depth == kMaxContexts || canvas == nullptr || canvas->gx_canvas_memory == nullptr) {
        return false;
    }
    Context& c = g_system.contexts[g_system.context_depth++];
    c.canvas = canvas;
    c.widget = widget;
    const GX_RECTANGLE surface = {0, 0, (GX_VALUE)(canvas->gx_canvas_x_resolution - 1),
                                  (GX_VALUE)(canvas->gx_canvas_y_resolution - 1)};
    if (!rect_intersect(clip, surface, &c.clip)) {
        c.clip = GX_RECTANGLE{0, 0, -1, -1};
    }
    c.line_color_id = GX_COLOR_ID_TEXT;
    c.fill_color_id = GX_COLOR_ID_WIDGET_FILL;
    c.line_color = color(c.line_color_id);
    c.fill_color = color(c.fill_color_id);
    c.brush_style = GX_BRUSH_SOLID_FILL;
    c.brush_width = 1;
    c.font_id = GX_FONT_ID_DEFAULT;
    c.direct = direct;
    return true;
}

void context_pop() {
    if (g_system.context_depth > 0) {
        g_system.context_depth--;
    }
}

void fill_rect(const GX_RECTANGLE& rect, uint16_t color565) {
    const Context* c = context();
    GX_RECTANGLE r;
    if (c == nullptr || !rect_intersect(rect, c->clip, &r)) {
        return;
    }
    for (int y = r.gx_rectangle_top; y <= r.gx_rectangle_bottom; ++y) {
        uint16_t* p = row_of(c, y);
        fill_span(p + r.gx_rectangle_left, p + r.gx_rectangle_right + 1, color565);
    }
    g_system.statistics.pixels_written += (ULONG)(rect_width(r) * rect_height(r));
}

void blend_pixel(int x, int y, uint16_t color565, unsigned alpha) {
    const Context* c = context();
    if (c == nullptr || alpha == 0 || !rect_contains(c->clip, (GX_VALUE)x, (GX_VALUE)y)) {
        return;
    }
    uint16_t* dst = row_of(c, y) + x;
    if (alpha >= 255u) {
        *dst = color565;
    } else {
        unsigned r;
        unsigned g;
        unsigned b;
        expand565(color565, &r, &g, &b);
        *dst = blend(*dst, r, g, b, alpha);
    }
    g_system.statistics.pixels_written++;
}

void draw_pixelmap(int x, int y, GX_CONST GX_PIXELMAP* map) {
    const Context* c = context();
    if (c == nullptr || map == nullptr || map->gx_pixelmap_data == nullptr || map->gx_pixelmap_width <= 0 ||
        map->gx_pixelmap_height <= 0) {
        return;
    }
    const unsigned bpp = bytes_per_pixel(map->gx_pixelmap_format);
    if (bpp == 0) {
        return;
    }
    const GX_RECTANGLE placed = {(GX_VALUE)x, (GX_VALUE)y, (GX_VALUE)(x + map->gx_pixelmap_width - 1),
                                 (GX_VALUE)(y + map->gx_pixelmap_height - 1)};
    GX_RECTANGLE r;
    if (!rect_intersect(placed, c->clip, &r)) {
        return;
    }
    const PixelWriter writer(c, map);
    const int w = map->gx_pixelmap_width;
    const long total = (long)w * map->gx_pixelmap_height;
    const long stride = c->canvas->gx_canvas_x_resolution;
    // The clip in the map's rows and columns.
    const int first_row = r.gx_rectangle_top - y;
    const int last_row = r.gx_rectangle_bottom - y;
    const int first_col = r.gx_rectangle_left - x;
    const int last_col = r.gx_rectangle_right - x;
    const GX_UBYTE* data = map->gx_pixelmap_data;
    const GX_UBYTE* end = data + map->gx_pixelmap_data_size;
    ULONG written = 0;
    if ((map->gx_pixelmap_flags & GX_PIXELMAP_COMPRESSED) == 0) {
        if ((unsigned long)total * bpp > map->gx_pixelmap_data_size) {
            return;
        }
        uint16_t* line = row_of(c, r.gx_rectangle_top) + r.gx_rectangle_left; // the clip's first column
        for (int row = first_row; row <= last_row; ++row, line += stride) {
            const GX_UBYTE* p = data + (unsigned long)((long)row * w + first_col) * bpp;
            written += writer.pixels(line, line + (last_col - first_col + 1), p);
        }
        g_system.statistics.pixels_written += written;
        return;
    }
    // Packets run over the whole pixel stream, row after row; the walk ends with the clip's bottom
    // row. A draw that begins rows down starts from the row mark above its first row, not the
    // first packet. Row and column follow the packets as they are read (no division a packet),
    // and only the part of a packet inside the clip's columns is drawn.
    const long stop = (long)(last_row + 1) * w; // at most the map's last pixel
    long pos = 0;
    const GX_UBYTE* p = data;
    if (first_row >= (int)kPixelmapRowsPerMark) {
        if (const PixelmapRowMarks* marks = pixelmap_row_marks(map)) {
            unsigned m = (unsigned)first_row / marks->rows_per_mark;
            m = m < marks->count ? m : marks->count - 1;
            p = data + (marks->mark[m] & 0x00FFFFFFu);
            pos = (long)m * (long)marks->rows_per_mark * w - (long)(marks->mark[m] >> 24);
        }
    }
    int row = (int)(pos / w); // once a draw
    int col = (int)(pos % w);
    // Where the map's column 0 of `row` lies in the canvas memory: an offset, as it may lie
    // outside it (left of the canvas or above it) where nothing is written.
    uint16_t* const canvas = c->canvas->gx_canvas_memory;
    long line = ((long)y + row) * stride + x;
    ULONG packets = 0;
    while (pos < stop && p < end) {
        const GX_UBYTE header = *p++;
        const bool repeat = (header & 0x80u) != 0;
        long count = (long)(header & 0x7Fu) + 1;
        const unsigned long bytes = repeat ? bpp : (unsigned long)count * bpp;
        if ((unsigned long)(end - p) < bytes) {
            break; // the data ends inside the packet
        }
        if (count > total - pos) {
            count = total - pos;
        }
        ++packets;
        pos += count;
        const GX_UBYTE* src = p;
        p += bytes;
        if (col + count < w) {
            // The packet ends inside its row, as most do: drawn where it reaches into the clip.
            if (row >= first_row && col <= last_col && col + count > first_col) {
                const int from = col > first_col ? col : first_col;
                const int to = col + (int)count - 1 < last_col ? col + (int)count - 1 : last_col;
                uint16_t* const first = canvas + line + from;
                uint16_t* const last = canvas + line + to;
                written += repeat ? writer.repeat(first, last + 1, src)
                                  : writer.pixels(first, last + 1, src + (unsigned long)(from - col) * bpp);
            }
            col += (int)count;
            continue;
        }
        // The packet's pixels row by row: columns col.. of this row, then on from column 0.
        while (count > 0) {
            const int in_row = w - col < count ? w - col : (int)count;
            const int from = col > first_col ? col : first_col;
            const int to = col + in_row - 1 < last_col ? col + in_row - 1 : last_col;
            if (row >= first_row && row <= last_row && from <= to) {
                uint16_t* const first = canvas + line + from;
                uint16_t* const last = canvas + line + to;
                written += repeat ? writer.repeat(first, last + 1, src)
                                  : writer.pixels(first, last + 1, src + (unsigned long)(from - col) * bpp);
            }
            if (!repeat) {
                src += (unsigned long)in_row * bpp;
            }
            count -= in_row;
            col += in_row;
            if (col == w) {
                col = 0;
                ++row;
                line += stride;
            }
        }
    }
    g_system.statistics.pixelmap_packets_read += packets;
    g_system.statistics.pixels_written += written;
}

void draw_pixelmap_tiled(const GX_RECTANGLE& area, GX_CONST GX_PIXELMAP* map) {
    Context* c = context();
    if (c == nullptr || map == nullptr || map->gx_pixelmap_width <= 0 || map->gx_pixelmap_height <= 0) {
        return;
    }
    GX_RECTANGLE clip;
    if (!rect_intersect(area, c->clip, &clip)) {
        return;
    }
    const GX_RECTANGLE saved = c->clip;
    c->clip = clip;
    for (int y = area.gx_rectangle_top; y <= area.gx_rectangle_bottom; y += map->gx_pixelmap_height) {
        for (int x = area.gx_rectangle_left; x <= area.gx_rectangle_right; x += map->gx_pixelmap_width) {
            draw_pixelmap(x, y, map);
        }
    }
    c->clip = saved;
}

void draw_line(int x0, int y0, int x1, int y1, uint16_t color565, unsigned width) {
    const Context* c = context();
    if (c == nullptr) {
        return;
    }
    if (width <= 1) {
        // Bresenham, both ends included.
        int dx = x1 > x0 ? x1 - x0 : x0 - x1;
        int dy = y1 > y0 ? y0 - y1 : y1 - y0;
        const int sx = x0 < x1 ? 1 : -1;
        const int sy = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            blend_pixel(x0, y0, color565, 255u);
            if (x0 == x1 && y0 == y1) {
                break;
            }
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
        return;
    }
    // Wide lines: horizontal and vertical ones as filled bands centred on the line, others as
    // a run of squares.
    const int half = (int)width / 2;
    if (y0 == y1 || x0 == x1) {
        const GX_RECTANGLE band = {(GX_VALUE)((x0 < x1 ? x0 : x1) - (x0 == x1 ? half : 0)),
                                   (GX_VALUE)((y0 < y1 ? y0 : y1) - (y0 == y1 ? half : 0)),
                                   (GX_VALUE)((x0 < x1 ? x1 : x0) + (x0 == x1 ? (int)width - 1 - half : 0)),
                                   (GX_VALUE)((y0 < y1 ? y1 : y0) + (y0 == y1 ? (int)width - 1 - half : 0))};
        fill_rect(band, color565);
        return;
    }
    const int steps = (x1 > x0 ? x1 - x0 : x0 - x1) > (y1 > y0 ? y1 - y0 : y0 - y1)
                          ? (x1 > x0 ? x1 - x0 : x0 - x1)
                          : (y1 > y0 ? y1 - y0 : y0 - y1);
    for (int i = 0; i <= steps; ++i) {
        const int x = x0 + (x1 - x0) * i / steps;
        const int y = y0 + (y1 - y0) * i / steps;
        const GX_RECTANGLE dot = {(GX_VALUE)(x - half), (GX_VALUE)(y - half),
                                  (GX_VALUE)(x - half + (int)width - 1),
                                  (GX_VALUE)(y - half + (int)width - 1)};
        fill_rect(dot, color565);
    }
}

void draw_frame(const GX_RECTANGLE& rect, int width, uint16_t color565) {
    const GX_RECTANGLE& r = rect;
    const GX_RECTANGLE edges[4] = {{r.gx_rectangle_left, r.gx_rectangle_top, r.gx_rectangle_right,
                                    (GX_VALUE)(r.gx_rectangle_top + width - 1)},
                                   {r.gx_rectangle_left, (GX_VALUE)(r.gx_rectangle_bottom - width + 1),
                                    r.gx_rectangle_right, r.gx_rectangle_bottom},
                                   {r.gx_rectangle_left, r.gx_rectangle_top,
                                    (GX_VALUE)(r.gx_rectangle_left + width - 1), r.gx_rectangle_bottom},
                                   {(GX_VALUE)(r.gx_rectangle_right - width + 1), r.gx_rectangle_top,
                                    r.gx_rectangle_right, r.gx_rectangle_bottom}};
    for (const GX_RECTANGLE& e : edges) {
        GX_RECTANGLE inside;
        if (rect_intersect(e, r, &inside)) {
            fill_rect(inside, color565);
        }
    }
}

} // namespace gx

using namespace gx;

extern "C" {

UINT gx_context_brush_define(GX_RESOURCE_ID line_color_id, GX_RESOURCE_ID fill_color_id, UINT style) {
    Context* c = context();
    if (c == nullptr) {
        return GX_INVALID_CONTEXT;
    }
    c->line_color_id = line_color_id;
    c->fill_color_id = fill_color_id;
    c->line_color = color(line_color_id);
    c->fill_color = color(fill_color_id);
    c->brush_style = style;
    return GX_SUCCESS;
}

UINT gx_context_brush_width_set(UINT width) {
    Context* c = context();
    if (c == nullptr) {
        return GX_INVALID_CONTEXT;
    }
    c->brush_width = width;
    return GX_SUCCESS;
}

UINT gx_context_line_color_set(GX_RESOURCE_ID color_id) {
    Context* c = context();
    if (c == nullptr) {
        return GX_INVALID_CONTEXT;
    }
    c->line_color_id = color_id;
    c->line_color = color(color_id);
    return GX_SUCCESS;
}

UINT gx_context_fill_color_set(GX_RESOURCE_ID color_id) {
    Context* c = context();
    if (c == nullptr) {
        return GX_INVALID_CONTEXT;
    }
    c->fill_color_id = color_id;
    c->fill_color = color(color_id);
    return GX_SUCCESS;
}

UINT gx_context_font_set(GX_RESOURCE_ID font_id) {
    Context* c = context();
    if (c == nullptr) {
        return GX_INVALID_CONTEXT;
    }
    c->font_id = font_id;
    return GX_SUCCESS;
}

UINT gx_canvas_line_draw(GX_VALUE x_start, GX_VALUE y_start, GX_VALUE x_end, GX_VALUE y_end) {
    const Context* c = context();
    if (c == nullptr) {
        return GX_INVALID_CONTEXT;
    }
    draw_line(x_start, y_start, x_end, y_end, c->line_color, c->brush_width);
    return GX_SUCCESS;
}

UINT gx_canvas_pixel_draw(GX_POINT position) {
    const Context* c = context();
    if (c == nullptr) {
        return GX_INVALID_CONTEXT;
    }
    blend_pixel(position.gx_point_x, position.gx_point_y, c->line_color, 255u);
    return GX_SUCCESS;
}

UINT gx_canvas_rectangle_draw(GX_RECTANGLE* rectangle) {
    const Context* c = context();
    if (c == nullptr) {
        return GX_INVALID_CONTEXT;
    }
    if (rectangle == nullptr) {
        return GX_PTR_ERROR;
    }
    const GX_RECTANGLE r = *rectangle;
    if ((c->brush_style & GX_BRUSH_SOLID_FILL) != 0) {
        fill_rect(r, c->fill_color);
    }
    if (c->brush_width > 0) {
        draw_frame(r, (int)c->brush_width, c->line_color);
    }
    return GX_SUCCESS;
}

UINT gx_canvas_pixelmap_draw(GX_VALUE x, GX_VALUE y, GX_CONST GX_PIXELMAP* pixelmap) {
    if (context() == nullptr) {
        return GX_INVALID_CONTEXT;
    }
    if (pixelmap == nullptr) {
        return GX_PTR_ERROR;
    }
    draw_pixelmap(x, y, pixelmap);
    return GX_SUCCESS;
}

UINT gx_canvas_text_draw(GX_VALUE x, GX_VALUE y, GX_CONST GX_STRING* text) {
    const Context* c = context();
    if (c == nullptr) {
        return GX_INVALID_CONTEXT;
    }
    if (text == nullptr || text->gx_string_ptr == nullptr) {
        return GX_PTR_ERROR;
    }
    text_draw(font(c->font_id), c->line_color, x, y, text->gx_string_ptr, text->gx_string_length);
    return GX_SUCCESS;
}

} // extern "C"
