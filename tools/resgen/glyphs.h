// Rasterises the display fonts from a TrueType face into 8-bit coverage glyphs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace resgen {

struct Glyph {
    std::uint32_t code = 0;
    int ascent = 0;  // rows above the baseline
    int leading = 0; // columns right of the pen
    int advance = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> map; // width x height coverage
};

struct FontPage {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
};

// What a font must be: its face, its line box and the code points it covers. The pixel size is
// the largest at which every character of `fit` stays inside the line box, and at most
// `max_size_in_line` of the line height when that is set; other glyphs are cut to the box.
struct FontRecipe {
    std::string symbol; // C++ name of the first page
    std::string face;   // file name of the face
    int line_height = 0;
    int baseline = 0;
    std::vector<FontPage> pages;
    std::u32string fit;
    double max_size_in_line = 0;
};

struct Font {
    FontRecipe recipe;
    int pixel_size = 0;
    std::vector<Glyph> glyphs; // every code point of every page, in order

    const Glyph* find(std::uint32_t code) const;
};

// The fonts of the display; `dir` holds the faces. Returns false with a message when a face
// cannot be loaded.
bool rasterise_fonts(const std::string& dir, std::vector<Font>& fonts, std::string& error);

} // namespace resgen
