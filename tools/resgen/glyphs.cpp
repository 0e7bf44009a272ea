/*
 * Rasterises each font recipe with FreeType into a Font of per-code-point coverage glyphs. For
 * each recipe, the face is opened from `dir` and pixel sizes are tried from the largest allowed
 * downwards until fits finds every `fit` character inside the line box. render then produces one
 * glyph per code point of every page at that size, clipped to the same box. A code point the face
 * lacks still gets an empty glyph, so glyphs keep page order and find returns a glyph with zero
 * advance for it.
 */
#include "glyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace resgen {

namespace {

std::u32string ascii_printable() {
    std::u32string s;
    // Code points 32 to 126, the 95 printable ASCII characters.
    for (char32_t c = 32; c < 127; ++c) {
        s.push_back(c);
    }
    return s;
}

std::vector<FontRecipe> font_recipes() {
    const std::u32string ascii = ascii_printable();
    const std::vector<FontPage> latin1 = {{32, 127}, {128, 255}};
    // The bold sizes: the condensed face at three quarters of the line height at most, narrow
    // enough for the screens' longest texts in their widgets.
    const char* bold = "DejaVuSansCondensed-Bold.ttf";
    // Caps the bold size search at three quarters of the line height.
    constexpr double kBoldSize = 0.75;
    // Each entry is symbol, face, line height, baseline, pages, fit string and, for the bold ones,
    // the size cap.
    return {
        {"_gx_system_font_8bpp", "DejaVuSans.ttf", 18, 13, {{32, 126}}, ascii},
        // The home screen's temperature: digits, point, minus, "C" and the degree sign.
        {"THEME_1_NS_REG_120", "DejaVuSans.ttf", 87, 86, {{45, 67}, {176, 176}}, U"-.0123456789C\u00b0"},
        {"THEME_1_NS_BOLD_36", bold, 42, 34, latin1, ascii, kBoldSize},
        {"THEME_1_NS_BOLD_40", bold, 46, 37, latin1, ascii, kBoldSize},
        {"THEME_1_NS_BOLD_24", bold, 28, 23, latin1, ascii, kBoldSize},
        {"THEME_1_NS_BOLD_30", bold, 35, 28, latin1, ascii, kBoldSize},
        {"THEME_1_NS_BOLD_50", bold, 57, 46, latin1, ascii, kBoldSize},
    };
}

// Renders an anti-aliased 8-bit bitmap with light hinting; fits and render use the same flags, so
// the measured bitmap and the drawn bitmap agree.
constexpr FT_Int32 kLoadFlags = FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT;

// The glyph of `code` at the face's current size, cut to the line box (`above` rows over the
// baseline, `below` rows under it). A code point the face lacks gives an empty glyph.
Glyph render(FT_Face face, std::uint32_t code, int above, int below) {
    Glyph g;
    g.code = code;
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0 || FT_Load_Glyph(face, index, kLoadFlags) != 0) {
        return g;
    }
    const FT_GlyphSlot slot = face->glyph;
    // The advance is in 26.6 fixed point, and adding 32 before the shift rounds to the nearest
    // pixel, so 650 gives 10.
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    const FT_Bitmap& bm = slot->bitmap;
    int top = slot->bitmap_top;
    int first_row = 0;
    int rows = static_cast<int>(bm.rows);
    // Rows above the box are dropped from the top: with `above` 34 and bitmap_top 37, the first
    // three rows go and the top sits at 34.
    if (top > above) {
        first_row = top - above;
        top = above;
    }
    // At most top + below rows remain, which cuts anything reaching below the line box.
    rows = std::min(rows - first_row, top + below);
    if (rows <= 0 || bm.width == 0) {
        return g;
    }
    g.ascent = top;
    g.leading = slot->bitmap_left;
    g.width = static_cast<int>(bm.width);
    g.height = rows;
    g.map.resize(static_cast<std::size_t>(g.width) * g.height);
    for (int y = 0; y < rows; ++y) {
        // pitch is the byte stride of a row in FreeType's buffer and may differ from the width.
        const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(y + first_row) * bm.pitch;
        std::copy(src, src + g.width, g.map.begin() + static_cast<std::ptrdiff_t>(y) * g.width);
    }
    return g;
}

// Whether every character of `fit` lies inside the line box at the current size.
bool fits(FT_Face face, const FontRecipe& recipe) {
    for (const char32_t c : recipe.fit) {
        const FT_UInt index = FT_Get_Char_Index(face, c);
        // Characters the face lacks or cannot load do not count against the size.
        if (index == 0 || FT_Load_Glyph(face, index, kLoadFlags) != 0) {
            continue;
        }
        const FT_GlyphSlot slot = face->glyph;
        if (slot->bitmap.rows == 0) {
            continue;
        }
        const int top = slot->bitmap_top;
        // The number of rows below the baseline, compared with the room the line box leaves there.
        const int bottom = static_cast<int>(slot->bitmap.rows) - top;
        if (top > recipe.baseline || bottom > recipe.line_height - recipe.baseline) {
            return false;
        }
    }
    return true;
}

} // namespace

const Glyph* Font::find(std::uint32_t code) const {
    // A linear search that returns the first glyph with the code, or null when none matches.
    for (const Glyph& g : glyphs) {
        if (g.code == code) {
            return &g;
        }
    }
    return nullptr;
}

bool rasterise_fonts(const std::string& dir, std::vector<Font>& fonts, std::string& error) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        error = "FreeType does not start";
        return false;
    }
    bool ok = true;
    for (const FontRecipe& recipe : font_recipes()) {
        const std::string path = dir + "/" + recipe.face;
        FT_Face face = nullptr;
        if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
            error = "cannot load the face " + path;
            ok = false;
            // Stops at the first face that fails; fonts finished before it stay in `fonts`.
            break;
        }
        Font font;
        font.recipe = recipe;
        // A cap of 0.75 on line height 42 starts the search at 31; with no cap, line height 18
        // starts it at 36.
        const int largest = recipe.max_size_in_line > 0
                                ? static_cast<int>(recipe.line_height * recipe.max_size_in_line)
                                : recipe.line_height * 2;
        // The first size that fits is taken, so it is the largest one not above the start.
        for (int size = largest; size >= 4; --size) {
            FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
            if (fits(face, recipe)) {
                font.pixel_size = size;
                break;
            }
        }
        // Set again so that every glyph is rendered at pixel_size, whatever size the search tried
        // last.
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(font.pixel_size));
        for (const FontPage& page : recipe.pages) {
            for (std::uint32_t c = page.first; c <= page.last; ++c) {
                // below is the line height less the baseline, the rows under the baseline.
                font.glyphs.push_back(render(face, c, recipe.baseline, recipe.line_height - recipe.baseline));
            }
        }
        FT_Done_Face(face);
        fonts.push_back(std::move(font));
    }
    FT_Done_FreeType(library);
    return ok;
}

} // namespace resgen
