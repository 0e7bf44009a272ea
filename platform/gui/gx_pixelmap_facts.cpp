// What the drawing needs to know of a pixelmap beyond its header, learnt once by a walk over its
// data and kept for the pixelmaps drawn last:
// - whether every pixel is opaque, and the largest rectangle of it that is (so the drawing under
//   an opaque wallpaper or button image can be left out);
// - for a tall compressed pixelmap, where every few rows begin in its packet stream (so a redraw
//   of a part decodes only the rows it draws, not every packet from the first row down).
#include "gx_internal.h"

namespace gx {
namespace {

struct FactSlot {
    GX_CONST GX_PIXELMAP* map;
    ULONG last_use;
    PixelmapFacts facts;
};

struct MarkSlot {
    GX_CONST GX_PIXELMAP* map;
    ULONG last_use;
    PixelmapRowMarks marks;
};

struct Store {
    FactSlot facts[kPixelmapFactSlots];
    MarkSlot marks[kPixelmapMarkSlots];
    ULONG uses;
};

Store g_store;
// The longest opaque run of each row of the pixelmap being learnt (GUI system thread only).
int16_t g_row_left[kPixelmapMaxLearntRows];
int16_t g_row_right[kPixelmapMaxLearntRows];

// Whether the source pixel at `p` covers what lies below it.
bool pixel_opaque(GX_CONST GX_PIXELMAP* map, const GX_UBYTE* p) {
    switch (map->gx_pixelmap_format) {
    case GX_COLOR_FORMAT_32ARGB:
        return (map->gx_pixelmap_flags & GX_PIXELMAP_ALPHA) == 0 || p[3] == 255u;
    case GX_COLOR_FORMAT_565RGB:
        return (map->gx_pixelmap_flags & GX_PIXELMAP_TRANSPARENT) == 0 ||
               (uint16_t)(p[0] | (p[1] << 8)) != (uint16_t)map->gx_pixelmap_transparent_color;
    default:
        return false; // an alpha map is a mask in the fill colour, never a picture of its own
    }
}

// Follows the rows of the pixel stream: whether every pixel is opaque, and in each row the
// longest run of opaque pixels, from which the largest opaque rectangle is found at the end.
struct RowOpacity {
    long width;
    PixelmapFacts* facts;
    long pos = 0;
    long run_start = -1; // column where the current opaque run began
    long best_left = 0;  // the row's longest run so far
    long best_right = -1;

    // `count` pixels from `p` (one pixel repeated when `repeat`).
    void take(GX_CONST GX_PIXELMAP* map, const GX_UBYTE* p, long count, unsigned bpp, bool repeat) {
        while (count > 0) {
            const long col = pos % width;
            const long in_row = width - col < count ? width - col : count;
            if (repeat) {
                opaque_span(col, in_row, pixel_opaque(map, p));
            } else {
                for (long i = 0; i < in_row; ++i, p += bpp) {
                    opaque_span(col + i, 1, pixel_opaque(map, p));
                }
            }
            pos += in_row;
            count -= in_row;
            if (pos % width == 0) {
                row_end((int)(pos / width) - 1);
            }
        }
    }

    void opaque_span(long col, long n, bool opaque) {
        if (!opaque) {
            facts->opaque = false;
            run_start = -1;
            return;
        }
        run_start = run_start < 0 ? col : run_start;
        if (col + n - 1 - run_start > best_right - best_left) {
            best_left = run_start;
            best_right = col + n - 1;
        }
    }

    void row_end(int row) {
        if (row < (int)kPixelmapMaxLearntRows) {
            g_row_left[row] = (int16_t)best_left;
            g_row_right[row] = (int16_t)best_right;
        }
        run_start = -1;
        best_left = 0;
        best_right = -1;
    }

    // The largest rectangle of rows whose runs all overlap it (over the first learnt rows).
    void finish(int rows) {
        rows = rows < (int)kPixelmapMaxLearntRows ? rows : (int)kPixelmapMaxLearntRows;
        long best_area = 0;
        for (int top = 0; top < rows; ++top) {
            long left = g_row_left[top];
            long right = g_row_right[top];
            for (int bottom = top; bottom < rows && left <= right; ++bottom) {
                left = g_row_left[bottom] > left ? g_row_left[bottom] : left;
                right = g_row_right[bottom] < right ? g_row_right[bottom] : right;
                const long area = (right - left + 1) * (bottom - top + 1);
                if (right >= left && area > best_area) {
                    best_area = area;
                    facts->opaque_part =
                        GX_RECTANGLE{(GX_VALUE)left, (GX_VALUE)top, (GX_VALUE)right, (GX_VALUE)bottom};
                }
            }
        }
    }
};

// One walk over the map's data; false when the data is short of the map's pixels. Marks are kept
// in `marks` when it is given.
bool learn(GX_CONST GX_PIXELMAP* map, PixelmapFacts* f, PixelmapRowMarks* marks) {
    const unsigned bpp = bytes_per_pixel(map->gx_pixelmap_format);
    const long width = map->gx_pixelmap_width;
    const long total = width * map->gx_pixelmap_height;
    *f = PixelmapFacts{};
    f->opaque = true;
    f->opaque_part = GX_RECTANGLE{0, 0, -1, -1};
    if (bpp == 0 || total <= 0) {
        return false;
    }
    RowOpacity rows{width, f};
    if ((map->gx_pixelmap_flags & GX_PIXELMAP_COMPRESSED) == 0) {
        if ((unsigned long)total * bpp > map->gx_pixelmap_data_size) {
            return false;
        }
        rows.take(map, map->gx_pixelmap_data, total, bpp, false);
        rows.finish(map->gx_pixelmap_height);
        return true;
    }
    const GX_UBYTE* data = map->gx_pixelmap_data;
    const GX_UBYTE* p = data;
    const GX_UBYTE* end = data + map->gx_pixelmap_data_size;
    const long mark_pixels = marks != nullptr ? (long)marks->rows_per_mark * width : 0;
    long pos = 0;
    while (pos < total) {
        if (p >= end) {
            return false;
        }
        const bool repeat = (*p & 0x80u) != 0;
        const long count = repeat ? (long)(*p & 0x7Fu) + 1 : (long)*p + 1;
        const unsigned long bytes = 1u + (repeat ? bpp : (unsigned long)count * bpp);
        if ((unsigned long)(end - p) < bytes || pos + count > total) {
            return false;
        }
        // Every mark row that begins inside this packet points at it.
        while (marks != nullptr && marks->count < kPixelmapMaxMarks &&
               (long)marks->count * mark_pixels < pos + count) {
            const long skip = (long)marks->count * mark_pixels - pos;
            marks->mark[marks->count++] = (uint32_t)(p - data) | (uint32_t)skip << 24;
        }
        rows.take(map, p + 1, count, bpp, repeat);
        p += bytes;
        pos += count;
    }
    rows.finish(map->gx_pixelmap_height);
    return true;
}

template <typename Slot, unsigned N>
Slot* find_or_oldest(Slot (&slots)[N], GX_CONST GX_PIXELMAP* map, bool* found) {
    Slot* oldest = &slots[0];
    for (Slot& s : slots) {
        if (s.map == map) {
            *found = true;
            s.last_use = ++g_store.uses;
            return &s;
        }
        if (s.last_use < oldest->last_use) {
            oldest = &s; // the one used longest ago (or never)
        }
    }
    *found = false;
    oldest->map = map;
    oldest->last_use = ++g_store.uses;
    return oldest;
}

} // namespace

void pixelmap_facts_reset() {
    g_store = Store{};
}

const PixelmapFacts* pixelmap_facts(GX_CONST GX_PIXELMAP* map) {
    if (map == nullptr || map->gx_pixelmap_data == nullptr) {
        return nullptr;
    }
    bool found = false;
    FactSlot* slot = find_or_oldest(g_store.facts, map, &found);
    if (!found) {
        slot->facts.valid = learn(map, &slot->facts, nullptr);
    }
    return slot->facts.valid ? &slot->facts : nullptr;
}

const PixelmapRowMarks* pixelmap_row_marks(GX_CONST GX_PIXELMAP* map) {
    if (map == nullptr || map->gx_pixelmap_data == nullptr ||
        (map->gx_pixelmap_flags & GX_PIXELMAP_COMPRESSED) == 0 ||
        map->gx_pixelmap_height < (GX_VALUE)(2 * kPixelmapRowsPerMark)) {
        return nullptr;
    }
    bool found = false;
    MarkSlot* slot = find_or_oldest(g_store.marks, map, &found);
    if (!found) {
        slot->marks = PixelmapRowMarks{};
        slot->marks.rows_per_mark = kPixelmapRowsPerMark;
        while ((unsigned long)map->gx_pixelmap_height >
               (unsigned long)slot->marks.rows_per_mark * kPixelmapMaxMarks) {
            slot->marks.rows_per_mark *= 2;
        }
        PixelmapFacts facts;
        if (!learn(map, &facts, &slot->marks)) {
            slot->marks.count = 0;
        }
    }
    return slot->marks.count > 0 ? &slot->marks : nullptr;
}

bool pixelmap_opaque(GX_CONST GX_PIXELMAP* map) {
    const PixelmapFacts* f = pixelmap_facts(map);
    return f != nullptr && f->opaque;
}

} // namespace gx
