// Resource data of the GUI layer: the types of the string, colour, font and pixelmap tables that
// the resource tool generates and the toolkit draws. Constant data only; nothing here allocates.
#pragma once

#include <cstdint>

typedef char GX_CHAR;
typedef std::uint8_t GX_UBYTE;
typedef std::int16_t GX_VALUE;
typedef std::uint32_t GX_COLOR;       // in a colour table: RGB565 in the low 16 bits
typedef std::uint32_t GX_RESOURCE_ID; // index into a string, colour, font or pixelmap table

// A string table entry: UTF-8 text, NUL-terminated, and its length in bytes without the NUL.
struct GX_STRING {
    const GX_CHAR* gx_string_ptr;
    std::uint32_t gx_string_length;
};

// One glyph: an 8-bit coverage map (0 transparent .. 255 opaque), `gx_glyph_width` bytes per row,
// `gx_glyph_height` rows, placed `gx_glyph_ascent` rows above the baseline and
// `gx_glyph_leading` pixels right of the pen; the pen then moves by `gx_glyph_advance`.
struct GX_GLYPH {
    const GX_UBYTE* gx_glyph_map;
    GX_VALUE gx_glyph_ascent;
    GX_VALUE gx_glyph_descent;
    GX_UBYTE gx_glyph_advance;
    std::int8_t gx_glyph_leading;
    GX_UBYTE gx_glyph_width;
    GX_UBYTE gx_glyph_height;
};

// A font page covers the code points first..last with one glyph each; a font with a second page
// links it through `gx_font_next_page`.
#define GX_FONT_FORMAT_8BPP 0x03

struct GX_FONT {
    GX_UBYTE gx_font_format;      // GX_FONT_FORMAT_8BPP
    GX_UBYTE gx_font_prespace;    // 0
    GX_UBYTE gx_font_postspace;   // 0
    GX_UBYTE gx_font_line_height; // pixels from one line's top to the next
    GX_UBYTE gx_font_baseline;    // pixels from a line's top to its baseline
    std::uint32_t gx_font_first_glyph;
    std::uint32_t gx_font_last_glyph;
    const GX_GLYPH* gx_font_glyphs; // last - first + 1 entries
    const GX_FONT* gx_font_next_page;
};

// Pixel formats of pixelmaps and frame buffers.
#define GX_COLOR_FORMAT_565RGB 4
#define GX_COLOR_FORMAT_32ARGB 11
#define GX_COLOR_FORMAT_8BIT_ALPHAMAP 13

// Pixelmap flags.
#define GX_PIXELMAP_TRANSPARENT 0x01 // a colour key (`gx_pixelmap_transparent_color`) is transparent
#define GX_PIXELMAP_COMPRESSED 0x02  // run-length compressed, see below
#define GX_PIXELMAP_ALPHA 0x04       // 32ARGB pixels carry alpha

// A pixelmap. Uncompressed data is width x height pixels, row by row: 32ARGB as little-endian
// 32-bit words 0xAARRGGBB, 565RGB as little-endian 16-bit words, alpha maps as bytes.
// Compressed data is a sequence of packets over that same pixel stream (rows run on into each
// other): a header byte h, then either (h & 0x80) a run of (h & 0x7F) + 1 copies of the one pixel
// that follows, or a literal run of h + 1 pixels that follow. `gx_pixelmap_data_size` is the
// size of the data in bytes (compressed size when compressed).
struct GX_PIXELMAP {
    GX_UBYTE gx_pixelmap_version_major; // 1
    GX_UBYTE gx_pixelmap_version_minor; // 0
    GX_UBYTE gx_pixelmap_flags;
    GX_UBYTE gx_pixelmap_format;
    const GX_UBYTE* gx_pixelmap_data;
    std::uint32_t gx_pixelmap_data_size;
    GX_COLOR gx_pixelmap_transparent_color;
    GX_VALUE gx_pixelmap_width;
    GX_VALUE gx_pixelmap_height;
};

// A theme: the colour, font and pixelmap tables a display draws with (indexed by resource id), an
// optional palette and the styles of the vertical and horizontal scroll bars.
struct GX_THEME {
    const GX_COLOR* theme_color_table;
    std::uint32_t theme_color_table_size;
    const GX_FONT* const* theme_font_table;
    std::uint32_t theme_font_table_size;
    const GX_PIXELMAP* const* theme_pixelmap_table;
    std::uint32_t theme_pixelmap_table_size;
    const GX_COLOR* theme_palette;
    std::uint32_t theme_palette_size;
    std::uint32_t theme_vertical_scroll_style;
    std::uint32_t theme_horizontal_scroll_style;
};
