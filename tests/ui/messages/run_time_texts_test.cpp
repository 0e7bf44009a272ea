// Every text the template screens compose at run time, at its longest, measured with the display's
// own glyph advances against the widget that shows it: one line within the width of a prompt,
// button or text input; for a text view, its lines (broken at carriage returns, wrapped at spaces
// to the width) within its height.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/screens/screen_build.h"
#include "ui/screens/messages/TemplateRunTimeTexts.h"
#include "ui/tables/TLQ_Gui_resources.h"
#include "ui/tables/TLQ_Gui_specifications.h"

namespace {

int advance(const GX_FONT* font, unsigned char c) {
    for (const GX_FONT* page = font; page != nullptr; page = page->gx_font_next_page) {
        if (c >= page->gx_font_first_glyph && c <= page->gx_font_last_glyph) {
            return page->gx_font_glyphs[c - page->gx_font_first_glyph].gx_glyph_advance;
        }
    }
    return 0;
}

int width(const GX_FONT* font, const std::string& text) {
    int w = 0;
    for (unsigned char c : text) {
        w += advance(font, c);
    }
    return w;
}

// The lines a text view shows: broken at carriage returns, wrapped at spaces to `max_width`.
std::vector<std::string> wrap(const GX_FONT* font, const std::string& text, int max_width) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\r', start);
        std::string paragraph =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string line;
        std::size_t pos = 0;
        while (pos <= paragraph.size()) {
            std::size_t space = paragraph.find(' ', pos);
            if (space == std::string::npos) {
                space = paragraph.size();
            }
            const std::string word = paragraph.substr(pos, space - pos);
            const std::string candidate = line.empty() ? word : line + " " + word;
            if (!line.empty() && width(font, candidate) > max_width) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
            pos = space + 1;
        }
        lines.push_back(line);
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

TEST(RunTimeTexts, EveryComposedTextFitsItsWidget) {
    ASSERT_EQ(tlq::test::build_all_screens(), TLQ_GUI_SCREEN_COUNT);
    size_t count = 0;
    const S_UiRunTimeText* texts = uiTemplateRunTimeTexts(&count);
    ASSERT_GT(count, 0u);
    for (size_t i = 0; i < count; ++i) {
        const S_UiRunTimeText& t = texts[i];
        const GX_FONT* font = disp_1_theme_1_font_table[t.font];
        const GX_RECTANGLE& r = t.widget->gx_widget_size;
        const int w = r.gx_rectangle_right - r.gx_rectangle_left + 1;
        const int h = r.gx_rectangle_bottom - r.gx_rectangle_top + 1;
        if (t.widget->gx_widget_type == GX_TYPE_MULTI_LINE_TEXT_VIEW) {
            const std::vector<std::string> lines = wrap(font, t.text, w);
            for (const std::string& line : lines) {
                EXPECT_LE(width(font, line), w) << t.where << ": '" << line << "'";
            }
            EXPECT_LE(static_cast<int>(lines.size()) * font->gx_font_line_height, h)
                << t.where << ": " << lines.size() << " lines of " << int(font->gx_font_line_height) << " px";
        } else {
            EXPECT_LE(width(font, t.text), w) << t.where << ": '" << t.text << "'";
            EXPECT_LE(font->gx_font_line_height, h) << t.where;
        }
    }
}

} // namespace
