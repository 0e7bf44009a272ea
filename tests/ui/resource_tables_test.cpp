// The string, colour, font and pixelmap tables against the independent listing, and the theme.
#include "resource_listing.h"
#include "ui/tables/TLQ_Gui_resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace {

using resource_listing::of_kind;

// Built from the pointer and the counted length, so the text follows gx_string_length and not a
// terminator.
std::string text_of(int id) {
    const GX_STRING& s = disp_1_English_string_table[id];
    return std::string(s.gx_string_ptr, s.gx_string_length);
}

// Lengths are bytes, not characters: "\xC2\xB0" "C" is the two UTF-8 bytes of the degree sign plus
// 'C', 3 in all, and "text_view\\nhello" keeps the backslash and 'n' as two bytes, 9 + 2 + 5 = 16.
TEST(ResourceStrings, SampleTextsAndByteLengths) {
    const struct {
        int id;
        const char* text;
        std::uint32_t length;
    } cases[] = {
        {0, "", 0},
        {GX_STRING_ID_T_MAY, "May", 3},
        {GX_STRING_ID_U_DEGC,
         "\xC2\xB0"
         "C",
         3},
        {GX_STRING_ID_T_DEGREESSETPOINT, "Degrees \xC2\xB1 Setpoint To Trigger Alarm", 36},
        {GX_STRING_ID_STRING_7, "text_view\\nhello", 16},
        {GX_STRING_ID_STRING_15, "multi\\rline2", 12},
        {GX_STRING_ID_STRING_21, "Temperature \\r settings", 23},
        {GX_STRING_ID_STRING_122, "multi\rline\rbutton", 17},
        {GX_STRING_ID_S_CLOSE_DOOR, "\r\"Close Door\"\r\rThen continue to the next screen.", 48},
        {GX_STRING_ID_T_PASSCODE_XLOG, "Enter Passcode To  Export Log Data", 34},
        {GX_STRING_ID_U_SUCCESS, "***  SUCCESS ***", 16},
        {GX_STRING_ID_S_START_DATE_RNG, "Starting Date & Time\r", 21},
        {GX_STRING_ID_STRING_149,
         " Temperature \xC2\xB0"
         "C",
         16},
        {GX_STRING_ID_U_BLANK, "", 0},
        {GX_STRING_ID_STRING_14, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(text_of(c.id), c.text);
        EXPECT_EQ(disp_1_English_string_table[c.id].gx_string_length, c.length);
    }
    // The last id is one below the table size, so GX_STRING_ID_STRING_14 is the final slot.
    EXPECT_EQ(DISP_1_STRING_TABLE_SIZE, 439);
    EXPECT_EQ(GX_STRING_ID_STRING_14, 438);
}

TEST(ResourceStrings, EveryEntryMatchesTheListing) {
    const auto listed = of_kind("string");
    ASSERT_EQ(listed.size(), static_cast<std::size_t>(DISP_1_STRING_TABLE_SIZE));
    for (const auto& e : listed) {
        SCOPED_TRACE(e.id);
        const GX_STRING& s = disp_1_English_string_table[e.id];
        ASSERT_NE(s.gx_string_ptr, nullptr);
        // NUL-terminated right after the counted bytes.
        EXPECT_EQ(std::strlen(s.gx_string_ptr), s.gx_string_length);
        // Entries marked "*" hold product data, so only a non-empty text is required and the
        // listed text is not compared.
        if (e.fields[0] == "*") {
            EXPECT_GT(s.gx_string_length, 0u) << "product data is supplied";
            continue;
        }
        EXPECT_EQ(s.gx_string_length, std::stoul(e.fields[0]));
        EXPECT_EQ(text_of(e.id), resource_listing::unescape(e.fields[1]));
    }
}

TEST(ResourceColours, EveryValueMatchesTheListing) {
    const auto listed = of_kind("color");
    ASSERT_EQ(listed.size(), static_cast<std::size_t>(DISP_1_COLOR_TABLE_SIZE));
    for (const auto& e : listed) {
        // Listed colour values are hexadecimal, hence base 16.
        EXPECT_EQ(disp_1_theme_1_color_table[e.id], std::stoul(e.fields[0], nullptr, 16)) << e.macro;
    }
    EXPECT_EQ(disp_1_theme_1_color_table[GX_COLOR_ID_A_KRV_BACKGROUND_BLUE], 0x000Cu);
    EXPECT_EQ(disp_1_theme_1_color_table[GX_COLOR_ID_SELECTED_FILL], 0x0017u);
}

// "32..127,128..255" as page ranges.
std::vector<std::pair<std::uint32_t, std::uint32_t>> pages_of(const std::string& text) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pages;
    std::stringstream s(text);
    std::string range;
    while (std::getline(s, range, ',')) {
        const std::size_t dots = range.find("..");
        // Each range splits at "..", so "128..255" becomes the page (128, 255), in listed order.
        pages.emplace_back(std::stoul(range.substr(0, dots)), std::stoul(range.substr(dots + 2)));
    }
    return pages;
}

TEST(ResourceFonts, MetricsAndPagesMatchTheListing) {
    const auto listed = of_kind("font");
    ASSERT_EQ(listed.size(), static_cast<std::size_t>(DISP_1_FONT_TABLE_SIZE));
    for (const auto& e : listed) {
        SCOPED_TRACE(e.macro);
        const GX_FONT* font = disp_1_theme_1_font_table[e.id];
        ASSERT_NE(font, nullptr);
        // A font listed as the system font must be that very object, not an equal copy.
        if (e.fields[0] == "_gx_system_font_8bpp") {
            EXPECT_EQ(font, &_gx_system_font_8bpp);
        }
        std::vector<std::pair<std::uint32_t, std::uint32_t>> actual;
        // Every page of a chained font must carry the listed format, zero spacing, line height and
        // baseline; the pages are collected in chain order and compared with the listed ranges in
        // their order.
        for (const GX_FONT* page = font; page != nullptr; page = page->gx_font_next_page) {
            EXPECT_EQ(page->gx_font_format, GX_FONT_FORMAT_8BPP);
            EXPECT_EQ(page->gx_font_prespace, 0);
            EXPECT_EQ(page->gx_font_postspace, 0);
            EXPECT_EQ(page->gx_font_line_height, std::stoi(e.fields[1]));
            EXPECT_EQ(page->gx_font_baseline, std::stoi(e.fields[2]));
            ASSERT_NE(page->gx_font_glyphs, nullptr);
            actual.emplace_back(page->gx_font_first_glyph, page->gx_font_last_glyph);
        }
        EXPECT_EQ(actual, pages_of(e.fields[3]));
    }
}

TEST(ResourcePixelmaps, SizesFormatsAndFlagsMatchTheListing) {
    const auto listed = of_kind("pixelmap");
    ASSERT_EQ(listed.size(), static_cast<std::size_t>(DISP_1_PIXELMAP_TABLE_SIZE));
    // Slot 0 is the null pixelmap, which is why the loop skips id 0.
    EXPECT_EQ(disp_1_theme_1_pixelmap_table[GX_PIXELMAP_NULL], nullptr);
    for (const auto& e : listed) {
        if (e.id == 0) {
            continue;
        }
        SCOPED_TRACE(e.macro);
        const GX_PIXELMAP* p = disp_1_theme_1_pixelmap_table[e.id];
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->gx_pixelmap_version_major, 1);
        EXPECT_EQ(p->gx_pixelmap_version_minor, 0);
        EXPECT_EQ(p->gx_pixelmap_width, std::stoi(e.fields[0]));
        EXPECT_EQ(p->gx_pixelmap_height, std::stoi(e.fields[1]));
        EXPECT_EQ(p->gx_pixelmap_format,
                  e.fields[2] == "32ARGB" ? GX_COLOR_FORMAT_32ARGB : GX_COLOR_FORMAT_565RGB);
        // Every pixelmap is expected compressed, with alpha only where the listing says
        // "compressed alpha"; any other flag bit makes the equality fail.
        const int flags =
            GX_PIXELMAP_COMPRESSED | (e.fields[3] == "compressed alpha" ? GX_PIXELMAP_ALPHA : 0);
        EXPECT_EQ(p->gx_pixelmap_flags, flags) << "compressed, alpha where listed, no colour key";
        EXPECT_EQ(p->gx_pixelmap_transparent_color, 0u);
        EXPECT_NE(p->gx_pixelmap_data, nullptr);
    }
}

// Every id macro of the header against the listing: the names, and the id each stands for.
TEST(ResourceIds, HeaderMacrosMatchTheListing) {
    // The header is read as text so that every #define is seen, including macros no compiled code
    // uses.
    std::ifstream header(TLQ_REPO_DIR "/src/ui/tables/TLQ_Gui_resources.h");
    ASSERT_TRUE(header.good());
    std::map<std::string, int> macros;
    std::string line;
    while (std::getline(header, line)) {
        std::stringstream s(line);
        std::string directive, name, value;
        // Only lines that split into at least three tokens, start with #define and name a GX_
        // macro are kept, with their value as an integer.
        if (s >> directive >> name >> value && directive == "#define" && name.compare(0, 3, "GX_") == 0) {
            macros[name] = std::stoi(value);
        }
    }
    std::size_t expected = 0;
    for (const char* kind : {"string", "color", "font", "pixelmap"}) {
        for (const auto& e : of_kind(kind)) {
            if (e.macro == "-") {
                continue; // the empty string 0 has no name
            }
            // String entries list the bare name and get the GX_STRING_ID_ prefix; the other kinds
            // list the full macro.
            const std::string name = std::string(kind) == "string" ? "GX_STRING_ID_" + e.macro : e.macro;
            ++expected;
            ASSERT_EQ(macros.count(name), 1u) << name;
            EXPECT_EQ(macros[name], e.id) << name;
        }
    }
    // With every listed name found once, equal counts leave no room for a GX_ macro the listing
    // lacks.
    EXPECT_EQ(macros.size(), expected) << "no macro beyond the listing";
}

TEST(ResourceTheme, InstallsTheTablesWithoutPalette) {
    const GX_THEME& t = disp_1_theme_1;
    EXPECT_EQ(t.theme_color_table, disp_1_theme_1_color_table);
    EXPECT_EQ(t.theme_color_table_size, static_cast<std::uint32_t>(DISP_1_COLOR_TABLE_SIZE));
    EXPECT_EQ(t.theme_font_table, disp_1_theme_1_font_table);
    EXPECT_EQ(t.theme_font_table_size, static_cast<std::uint32_t>(DISP_1_FONT_TABLE_SIZE));
    EXPECT_EQ(t.theme_pixelmap_table, disp_1_theme_1_pixelmap_table);
    EXPECT_EQ(t.theme_pixelmap_table_size, static_cast<std::uint32_t>(DISP_1_PIXELMAP_TABLE_SIZE));
    EXPECT_EQ(t.theme_palette, nullptr);
    EXPECT_EQ(t.theme_palette_size, 0u);
    // The scroll styles are compared as whole packed words.
    EXPECT_EQ(t.theme_vertical_scroll_style, 0x01060000u);
    EXPECT_EQ(t.theme_horizontal_scroll_style, 0x02060000u);
    // The theme and language tables must point at these same objects, so the display finds them
    // through its theme 1 and English entries.
    EXPECT_EQ(disp_1_theme_table[DISP_1_THEME_1], &disp_1_theme_1);
    EXPECT_EQ(disp_1_language_table[LANGUAGE_ENGLISH], disp_1_English_string_table);
}

} // namespace
