// The glyph and pixel data behind the tables: every glyph of a font's range is there and inside
// the line box, and every pixelmap decodes to exactly its width x height pixels.
#include "ui/tables/TLQ_Gui_resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

const GX_GLYPH* glyph_of(const GX_FONT* font, std::uint32_t code) {
    for (const GX_FONT* page = font; page != nullptr; page = page->gx_font_next_page) {
        if (code >= page->gx_font_first_glyph && code <= page->gx_font_last_glyph) {
            return &page->gx_font_glyphs[code - page->gx_font_first_glyph];
        }
    }
    return nullptr;
}

// Code points that draw ink: not the spaces, not the controls 127..159, not the soft hyphen's
// invisible forms.
bool draws_ink(std::uint32_t c) {
    return c != 32 && c != 160 && !(c >= 127 && c <= 159);
}

TEST(ResourceGlyphs, EveryGlyphOfTheRangeIsPresentAndInsideTheLineBox) {
    for (int id = 0; id < DISP_1_FONT_TABLE_SIZE; ++id) {
        SCOPED_TRACE(id);
        const GX_FONT* font = disp_1_theme_1_font_table[id];
        for (const GX_FONT* page = font; page != nullptr; page = page->gx_font_next_page) {
            for (std::uint32_t c = page->gx_font_first_glyph; c <= page->gx_font_last_glyph; ++c) {
                SCOPED_TRACE(c);
                const GX_GLYPH& g = page->gx_font_glyphs[c - page->gx_font_first_glyph];
                if (draws_ink(c)) {
                    ASSERT_NE(g.gx_glyph_map, nullptr);
                    EXPECT_GT(g.gx_glyph_width, 0);
                    EXPECT_GT(g.gx_glyph_height, 0);
                    EXPECT_GT(g.gx_glyph_advance, 0);
                }
                if (g.gx_glyph_map == nullptr) {
                    EXPECT_EQ(g.gx_glyph_width * g.gx_glyph_height, 0);
                    continue;
                }
                EXPECT_LE(g.gx_glyph_ascent, page->gx_font_baseline);
                EXPECT_LE(g.gx_glyph_height - g.gx_glyph_ascent,
                          page->gx_font_line_height - page->gx_font_baseline);
                EXPECT_EQ(g.gx_glyph_descent, g.gx_glyph_height - g.gx_glyph_ascent);
                // Some coverage: a glyph of only zeros would draw nothing.
                int ink = 0;
                for (int i = 0; i < g.gx_glyph_width * g.gx_glyph_height; ++i) {
                    ink += g.gx_glyph_map[i] != 0;
                }
                EXPECT_GT(ink, 0);
            }
        }
    }
}

TEST(ResourceGlyphs, DegreeAndPlusMinusSignsOnTheSecondPage) {
    for (int id = GX_FONT_ID_NS_BOLD_36; id <= GX_FONT_ID_NS_BOLD_50; ++id) {
        SCOPED_TRACE(id);
        const GX_FONT* font = disp_1_theme_1_font_table[id];
        ASSERT_NE(font->gx_font_next_page, nullptr);
        for (const std::uint32_t c : {0xB0u, 0xB1u}) {
            const GX_GLYPH* g = glyph_of(font, c);
            ASSERT_NE(g, nullptr);
            EXPECT_NE(g->gx_glyph_map, nullptr);
            EXPECT_EQ(g, &font->gx_font_next_page->gx_font_glyphs[c - 128]);
        }
    }
}

TEST(ResourceGlyphs, LargeTemperatureFontHasOnlyItsDigitsAndTheDegreeSign) {
    const GX_FONT* font = disp_1_theme_1_font_table[GX_FONT_ID_NS_REG_120];
    for (const char c : std::string("-.0123456789C")) {
        EXPECT_NE(glyph_of(font, static_cast<unsigned char>(c)), nullptr) << c;
    }
    EXPECT_NE(glyph_of(font, 0xB0), nullptr);
    for (const std::uint32_t c : {32u, 44u, 68u, 97u, 175u, 177u}) {
        EXPECT_EQ(glyph_of(font, c), nullptr) << c;
    }
    // The digits fill the tall line: most of the 86 rows above the baseline.
    EXPECT_GT(glyph_of(font, '0')->gx_glyph_height, 60);
}

// Expands the run-length packets of a pixelmap; false when the data ends inside a packet or
// would write past width x height pixels.
bool expand(const GX_PIXELMAP& p, std::vector<std::uint8_t>& pixels) {
    const std::size_t size = p.gx_pixelmap_format == GX_COLOR_FORMAT_565RGB ? 2 : 4;
    const std::size_t capacity = static_cast<std::size_t>(p.gx_pixelmap_width) * p.gx_pixelmap_height * size;
    pixels.assign(capacity, 0);
    std::size_t in = 0, out = 0;
    const std::uint8_t* d = p.gx_pixelmap_data;
    while (in < p.gx_pixelmap_data_size) {
        const std::uint8_t h = d[in++];
        const std::size_t count = (h & 0x7Fu) + 1u;
        const std::size_t source = h & 0x80 ? size : count * size;
        if (in + source > p.gx_pixelmap_data_size || out + count * size > capacity) {
            return false;
        }
        for (std::size_t k = 0; k < count; ++k) {
            std::memcpy(&pixels[out + k * size], &d[in + (h & 0x80 ? 0 : k * size)], size);
        }
        in += source;
        out += count * size;
    }
    return out == capacity;
}

TEST(ResourcePixelmaps, ExpanderRejectsTruncatedAndOverlongData) {
    const struct {
        std::vector<std::uint8_t> data;
        bool ok;
    } cases[] = {
        {{0x83, 1, 2, 3, 4}, true},                               // a run of four pixels
        {{0x01, 1, 2, 3, 4, 5, 6, 7, 8, 0x81, 0, 0, 0, 0}, true}, // two literals, a run of two
        {{0x83, 1, 2, 3}, false},                                 // run pixel cut short
        {{0x03, 1, 2, 3, 4, 5, 6, 7, 8}, false},                  // literal of four with two pixels
        {{0x84, 1, 2, 3, 4}, false},                              // five pixels into four
        {{0x81, 1, 2, 3, 4}, false},                              // two of four pixels
    };
    for (const auto& c : cases) {
        const GX_PIXELMAP p = {1,
                               0,
                               GX_PIXELMAP_COMPRESSED,
                               GX_COLOR_FORMAT_32ARGB,
                               c.data.data(),
                               static_cast<std::uint32_t>(c.data.size()),
                               0,
                               2,
                               2};
        std::vector<std::uint8_t> pixels;
        EXPECT_EQ(expand(p, pixels), c.ok);
    }
}

std::uint8_t alpha_at(const std::vector<std::uint8_t>& argb, std::size_t i) {
    return argb[i * 4 + 3];
}

TEST(ResourcePixelmaps, EveryPixelmapDecodesToExactlyItsPixels) {
    std::size_t total = 0;
    for (int id = 1; id < DISP_1_PIXELMAP_TABLE_SIZE; ++id) {
        SCOPED_TRACE(id);
        const GX_PIXELMAP& p = *disp_1_theme_1_pixelmap_table[id];
        std::vector<std::uint8_t> pixels;
        ASSERT_TRUE(expand(p, pixels));
        total += p.gx_pixelmap_data_size;
        if (p.gx_pixelmap_format == GX_COLOR_FORMAT_32ARGB && !(p.gx_pixelmap_flags & GX_PIXELMAP_ALPHA)) {
            for (std::size_t i = 0; i < pixels.size() / 4; ++i) {
                ASSERT_EQ(alpha_at(pixels, i), 0xFF) << "opaque image without alpha";
            }
        }
    }
    // The data must leave room for the firmware in the code flash.
    EXPECT_LT(total, 1500u * 1024u);
}

TEST(ResourcePixelmaps, FillersAreFullyTransparentAndTheBarBlack) {
    const int clear[] = {GX_PIXELMAP_ID_CLEAR_119X249, GX_PIXELMAP_ID_CLEAR_220X60,
                         GX_PIXELMAP_ID_CLEAR_570X60,  GX_PIXELMAP_ID_CLEAR_70X70,
                         GX_PIXELMAP_ID_U_CLR_119X249, GX_PIXELMAP_ID_U_CLR_220X60,
                         GX_PIXELMAP_ID_U_CLR_400X200, GX_PIXELMAP_ID_U_CLR_70X70};
    for (const int id : clear) {
        std::vector<std::uint8_t> pixels;
        ASSERT_TRUE(expand(*disp_1_theme_1_pixelmap_table[id], pixels));
        for (std::size_t i = 0; i < pixels.size() / 4; ++i) {
            ASSERT_EQ(alpha_at(pixels, i), 0) << id;
        }
    }
    std::vector<std::uint8_t> bar;
    ASSERT_TRUE(expand(*disp_1_theme_1_pixelmap_table[GX_PIXELMAP_ID_U_BLK_570X60], bar));
    for (std::size_t i = 0; i < bar.size() / 4; ++i) {
        ASSERT_EQ(bar[i * 4] | bar[i * 4 + 1] | bar[i * 4 + 2], 0);
        ASSERT_EQ(alpha_at(bar, i), 0xFF);
    }
}

// The heater mask lets the bars show through where they are drawn and covers the rest.
TEST(ResourcePixelmaps, HeaterMaskIsOpenOverTheBars) {
    std::vector<std::uint8_t> mask;
    ASSERT_TRUE(expand(*disp_1_theme_1_pixelmap_table[GX_PIXELMAP_ID_C1_H_IN_ACT_MAS_3], mask));
    // The bars lie at (7..62, 7..63) of the 70 x 70 indicator.
    int open = 0, bar_pixels = 0;
    for (int y = 7; y <= 63; ++y) {
        for (int x = 7; x <= 62; ++x) {
            ++bar_pixels;
            open += alpha_at(mask, static_cast<std::size_t>(y) * 70 + x) == 0;
        }
    }
    EXPECT_GT(open, bar_pixels / 3);
    EXPECT_EQ(alpha_at(mask, 35 * 70 + 2), 0xFF) << "the frame is opaque";
}

} // namespace
