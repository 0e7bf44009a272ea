// Drawing against known pixels of the presented frame: text placement and wrapping, UTF-8 and
// missing glyphs, alpha blending of images and glyphs, clipping at a parent's edge, transparency
// over a wallpaper, the canvas calls of a chart, progress bars and the dirty-area redraw.
#include "tests/platform/gui/gui_fixture.h"

namespace guitest {
namespace {

using sim::kMillisecond;

constexpr ULONG kTransparent = GX_STYLE_TRANSPARENT;
constexpr GX_RESOURCE_ID kBackgroundId = 37; // 0x000C
constexpr GX_RESOURCE_ID kTextId = 36;       // 0xF800
constexpr GX_RESOURCE_ID kOtherId = 38;      // 0x2444

class Render : public GuiTest {
  protected:
    // A screen filled with colour 37, attached to the root once the setup has built on it.
    void make_screen() {
        GX_RECTANGLE r = rect(0, 0, 799, 479);
        gx_window_create(&screen, "screen", nullptr, GX_STYLE_ENABLED, 0, &r);
        gx_widget_fill_color_set(W(&screen), kBackgroundId, kBackgroundId, kBackgroundId);
    }
    void prompt(GX_PROMPT* p, GX_RECTANGLE r, GX_RESOURCE_ID text, ULONG style, GX_RESOURCE_ID font_id = 0) {
        gx_prompt_create(p, "prompt", W(&screen), text, style, 0, &r);
        gx_prompt_font_set(p, font_id);
        gx_prompt_text_color_set(p, kTextId, kTextId, kTextId);
    }
    // Draws the setup's screen and stops once it is on the panel.
    void draw(std::function<void()> setup, std::function<void()> script = nullptr) {
        run(
            [&] {
                make_screen();
                setup();
                gx_widget_attach(root, W(&screen));
            },
            std::move(script), 200 * kMillisecond);
    }
    const std::uint16_t bg = product_color(kBackgroundId);
    const std::uint16_t fg = product_color(kTextId);

    GX_WINDOW screen;
};

// One line of block glyphs (5 x 8, advance 6) aligned left, centre and right in a 100 x 20
// prompt: centred vertically, so the glyphs cover rows 105 to 112.
TEST_F(Render, PromptTextIsAlignedAndCentredVertically) {
    struct Case {
        ULONG align;
        int x; // left edge of "A"
    };
    const Case cases[] = {{GX_STYLE_TEXT_LEFT, 100}, {GX_STYLE_TEXT_CENTER, 144}, {GX_STYLE_TEXT_RIGHT, 188}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.align);
        tx_sim_reset();
        sim::board().lcd().power_on(0);
        static GX_PROMPT p;
        draw(
            [&] { prompt(&p, rect(100, 100, 199, 119), kStrAB, kTransparent | GX_STYLE_ENABLED | c.align); });
        EXPECT_EQ(fg, px(c.x, 105));
        EXPECT_EQ(fg, px(c.x + 4, 112));
        EXPECT_EQ(bg, px(c.x + 5, 108)); // the gap between the glyphs
        EXPECT_EQ(fg, px(c.x + 6, 108)); // "B"
        EXPECT_EQ(fg, px(c.x + 10, 108));
        EXPECT_EQ(bg, px(c.x + 11, 108));
        EXPECT_EQ(bg, px(c.x - 1, 108));
        EXPECT_EQ(bg, px(c.x, 104));
        EXPECT_EQ(bg, px(c.x, 113));
    }
}

// A multi-line text view breaks at carriage returns, wraps at spaces to its width (36 pixels:
// six glyphs), cuts a longer word between characters, and aligns each line; lines are 10 apart.
TEST_F(Render, MultiLineTextBreaksWrapsAndAligns) {
    static GX_MULTI_LINE_TEXT_VIEW wrap, breaks, cut, centred;
    draw([&] {
        struct View {
            GX_MULTI_LINE_TEXT_VIEW* view;
            int left;
            const char* text;
            ULONG align;
        };
        const View views[] = {{&wrap, 100, "AB CD EF", GX_STYLE_TEXT_LEFT},
                              {&breaks, 200, "AB\rCD\r\rEF", GX_STYLE_TEXT_LEFT},
                              {&cut, 300, "ABCDEFGH", GX_STYLE_TEXT_LEFT},
                              {&centred, 400, "AB CD EF", GX_STYLE_TEXT_CENTER}};
        for (const View& v : views) {
            GX_RECTANGLE r = rect(v.left, 200, v.left + 35, 259);
            gx_multi_line_text_view_create(v.view, "view", W(&screen), 0, kTransparent | v.align, 0, &r);
            gx_multi_line_text_view_font_set(v.view, 0);
            gx_multi_line_text_view_text_color_set(v.view, kTextId, kTextId, kTextId);
            gx_multi_line_text_view_text_set(v.view, v.text);
        }
    });
    // "AB CD" / "EF"
    EXPECT_EQ(fg, px(100, 200));
    EXPECT_EQ(fg, px(118, 207)); // "C" of the first line
    EXPECT_EQ(fg, px(100, 210)); // "E" on the second line
    EXPECT_EQ(bg, px(112, 210)); // nothing after "EF"
    // "AB" / "CD" / "" / "EF"
    EXPECT_EQ(fg, px(200, 200));
    EXPECT_EQ(fg, px(200, 210));
    EXPECT_EQ(bg, px(200, 220));
    EXPECT_EQ(fg, px(200, 230));
    // "ABCDEF" / "GH"
    EXPECT_EQ(fg, px(330, 200)); // "F"
    EXPECT_EQ(fg, px(300, 210)); // "G"
    EXPECT_EQ(bg, px(312, 210));
    // centred: "AB CD" is 30 wide (x 403..432), "EF" 12 wide (x 412..423)
    EXPECT_EQ(bg, px(402, 200));
    EXPECT_EQ(fg, px(403, 200));
    EXPECT_EQ(bg, px(411, 210));
    EXPECT_EQ(fg, px(412, 210));
    EXPECT_EQ(fg, px(422, 210));
}

// UTF-8 text: the degree sign comes from the font's second page; a character without a glyph
// draws nothing and takes no room; a malformed byte likewise.
TEST_F(Render, Utf8TextUsesTheSecondGlyphPageAndSkipsMissingGlyphs) {
    static GX_PROMPT degree, missing;
    draw([&] {
        prompt(&degree, rect(100, 100, 199, 109), kStrDegree,
               kTransparent | GX_STYLE_ENABLED | GX_STYLE_TEXT_LEFT);
        prompt(&missing, rect(100, 150, 199, 159), 0, kTransparent | GX_STYLE_ENABLED | GX_STYLE_TEXT_LEFT);
        gx_prompt_text_set(&missing, "A\xC3\xA9\xFF"
                                     "B");
    });
    // "1" at 100..104, the degree sign (3 x 3, advance 4) at 106..108, rows 100..102, "C" at 110.
    EXPECT_EQ(fg, px(106, 100));
    EXPECT_EQ(fg, px(108, 102));
    EXPECT_EQ(bg, px(106, 103));
    EXPECT_EQ(bg, px(109, 100));
    EXPECT_EQ(fg, px(110, 100));
    // "AB" with nothing between.
    EXPECT_EQ(fg, px(106, 150));
    EXPECT_EQ(bg, px(112, 150));
}

// 32-bit ARGB pixels blend over the RGB565 canvas by their alpha, compressed or not; an RGB565
// map skips its key colour; a glyph of coverage 128 blends the text colour halfway.
TEST_F(Render, ImagesAndGlyphsBlendByAlphaAndCoverage) {
    static GX_PIXELMAP_PROMPT raw, rle, keyed;
    static GX_PROMPT half;
    draw([&] {
        GX_RECTANGLE r = rect(100, 100, 103, 101);
        gx_pixelmap_prompt_create(&raw, "raw", W(&screen), 0, kMapArgb, kTransparent, 0, &r);
        r = rect(200, 100, 203, 101);
        gx_pixelmap_prompt_create(&rle, "rle", W(&screen), 0, kMapArgbRle, kTransparent, 0, &r);
        r = rect(300, 100, 303, 103);
        gx_pixelmap_prompt_create(&keyed, "keyed", W(&screen), 0, kMap565Key, kTransparent, 0, &r);
        prompt(&half, rect(400, 100, 409, 109), 0, kTransparent | GX_STYLE_ENABLED | GX_STYLE_TEXT_LEFT);
        gx_prompt_text_set(&half, "h");
    });
    for (int left : {100, 200}) {
        SCOPED_TRACE(left);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(blend565(bg, kArgbPixels[i]), px(left + i % 4, 100 + i / 4)) << i;
        }
    }
    EXPECT_EQ(0xF800, px(100, 100)); // opaque red exactly
    EXPECT_EQ(bg, px(101, 100));     // transparent
    EXPECT_EQ(0xFFFF, px(102, 101)); // opaque white exactly
    EXPECT_NE(bg, px(102, 100));     // half green is neither
    EXPECT_NE(0x07E0, px(102, 100));
    EXPECT_EQ(bg, px(300, 100)); // key colour in the corner
    EXPECT_EQ(0x07E0, px(301, 100));
    EXPECT_EQ(bg, px(303, 103));
    EXPECT_EQ(blend565(bg, 0x80FF0000u), px(402, 104)); // red text at coverage 128
}

// Children are clipped to their parent: the part of a filled prompt outside its window is not
// drawn, nor is anything outside the display.
TEST_F(Render, ChildrenAreClippedAtTheirParentsEdge) {
    static GX_WINDOW group;
    static GX_PROMPT child, off_screen;
    draw([&] {
        GX_RECTANGLE r = rect(100, 300, 149, 349);
        gx_window_create(&group, "group", W(&screen), 0, 0, &r);
        gx_widget_fill_color_set(W(&group), kOtherId, kOtherId, kOtherId);
        r = rect(120, 320, 199, 369);
        gx_prompt_create(&child, "child", W(&group), 0, GX_STYLE_ENABLED, 0, &r);
        gx_widget_fill_color_set(W(&child), kTextId, kTextId, kTextId);
        r = rect(780, 460, 819, 499);
        gx_prompt_create(&off_screen, "off", W(&screen), 0, GX_STYLE_ENABLED, 0, &r);
        gx_widget_fill_color_set(W(&off_screen), kTextId, kTextId, kTextId);
    });
    EXPECT_EQ(product_color(kOtherId), px(110, 310));
    EXPECT_EQ(fg, px(120, 320));
    EXPECT_EQ(fg, px(149, 349));
    EXPECT_EQ(bg, px(150, 330)); // right of the window
    EXPECT_EQ(bg, px(130, 350)); // below it
    EXPECT_EQ(bg, px(199, 369));
    EXPECT_EQ(fg, px(799, 479));
}

// Over a wallpaper: a transparent button with a fully transparent image shows the wallpaper, a
// half-transparent white image blends over it, a button without an image that is not
// transparent fills its background, a transparent prompt shows the wallpaper between glyphs.
TEST_F(Render, TransparentWidgetsShowTheWallpaperBehindThem) {
    static GX_PIXELMAP_BUTTON clear, half, filled;
    static GX_PROMPT label;
    draw([&] {
        gx_window_wallpaper_set(&screen, kMapWallpaper, GX_FALSE);
        GX_RECTANGLE r = rect(90, 50, 159, 119);
        gx_pixelmap_button_create(&clear, "clear", W(&screen), kMapClear, kMapClear, 0,
                                  GX_STYLE_ENABLED | kTransparent, 1, &r);
        r = rect(190, 50, 259, 119);
        gx_pixelmap_button_create(&half, "half", W(&screen), kMapHalfWhite, 0, 0,
                                  GX_STYLE_ENABLED | kTransparent, 2, &r);
        r = rect(290, 50, 359, 119);
        gx_pixelmap_button_create(&filled, "filled", W(&screen), 0, 0, 0, GX_STYLE_ENABLED, 3, &r);
        gx_widget_fill_color_set(W(&filled), kOtherId, kOtherId, kOtherId);
        prompt(&label, rect(390, 50, 459, 59), kStrAB, kTransparent | GX_STYLE_ENABLED | GX_STYLE_TEXT_LEFT);
    });
    for (int x : {90, 99, 100, 159}) {
        for (int y : {50, 59, 60, 119}) {
            EXPECT_EQ(wallpaper_color(x, y), px(x, y)) << x << "," << y;
        }
    }
    EXPECT_EQ(blend565(wallpaper_color(199, 59), 0x80FFFFFFu), px(199, 59));
    EXPECT_EQ(blend565(wallpaper_color(200, 60), 0x80FFFFFFu), px(200, 60));
    EXPECT_EQ(product_color(kOtherId), px(300, 80));
    EXPECT_EQ(fg, px(390, 50));
    EXPECT_EQ(wallpaper_color(395, 50), px(395, 50));
    EXPECT_EQ(wallpaper_color(500, 300), px(500, 300));
}

// The chart's drawing calls on a window's canvas: a brush, line colours by id, one-pixel lines
// and single pixels, in two passes; everything outside the window is clipped away.
TEST_F(Render, ACustomDrawFunctionDrawsLinesAndPixelsClippedToItsWindow) {
    static GX_WINDOW chart;
    static UINT statuses = GX_SUCCESS;
    draw([&] {
        GX_RECTANGLE r = rect(78, 50, 798, 300);
        gx_window_create(&chart, "chart", W(&screen), kTransparent, 0, &r);
        gx_widget_draw_set(W(&chart), [](GX_WIDGET* w) {
            GX_CANVAS* canvas = nullptr;
            statuses |= gx_widget_canvas_get(w, &canvas);
            for (int pass = 0; pass < 2; ++pass) {
                statuses |= gx_canvas_drawing_initiate(canvas, w, &w->gx_widget_size);
                statuses |= gx_context_brush_define(GX_COLOR_ID_SELECTED_FILL, GX_COLOR_ID_SELECTED_FILL,
                                                    GX_BRUSH_SOLID_FILL);
                if (pass == 0) {
                    statuses |= gx_context_line_color_set(35); // yellow columns
                    for (int x : {80, 200, 798, 799}) {
                        statuses |= gx_canvas_line_draw((GX_VALUE)x, 51, (GX_VALUE)x, 299);
                    }
                } else {
                    statuses |= gx_context_line_color_set(31); // grey axes
                    statuses |= gx_canvas_line_draw(78, 51, 78, 300);
                    statuses |= gx_canvas_line_draw(79, 300, 799, 300);
                    statuses |= gx_context_line_color_set(36);
                    for (int x = 100; x < 110; ++x) {
                        statuses |= gx_canvas_pixel_draw(GX_POINT{(GX_VALUE)x, 150});
                    }
                    statuses |= gx_canvas_pixel_draw(GX_POINT{799, 150}); // outside
                    statuses |= gx_canvas_pixel_draw(GX_POINT{100, 40});  // outside
                }
                statuses |= gx_canvas_drawing_complete(canvas, GX_TRUE);
                statuses |= gx_canvas_show(canvas);
            }
        });
    });
    EXPECT_EQ(GX_SUCCESS, statuses);
    const std::uint16_t yellow = product_color(35);
    const std::uint16_t grey = product_color(31);
    EXPECT_EQ(yellow, px(80, 51));
    EXPECT_EQ(yellow, px(200, 299));
    EXPECT_EQ(yellow, px(798, 150));
    EXPECT_EQ(bg, px(799, 150)); // column 719 falls one pixel right of the window
    EXPECT_EQ(bg, px(80, 50));   // above the drawn line
    EXPECT_EQ(grey, px(78, 51));
    EXPECT_EQ(grey, px(78, 300));
    EXPECT_EQ(grey, px(798, 300));
    EXPECT_EQ(bg, px(799, 300));
    EXPECT_EQ(fg, px(100, 150));
    EXPECT_EQ(fg, px(109, 150));
    EXPECT_EQ(bg, px(110, 150));
    EXPECT_EQ(bg, px(100, 40));
}

// A progress bar fills from the minimum to the value in its selected fill colour: left to right,
// or bottom up when vertical; values outside the range are clamped.
TEST_F(Render, ProgressBarsFillTheirShareAndClampTheValue) {
    static GX_PROGRESS_BAR across, up, over;
    draw([&] {
        const GX_PROGRESS_BAR_INFO info = {0, 100, 0, 0, kTextId, kTextId, kTextId, 0};
        GX_RECTANGLE r = rect(100, 100, 199, 109);
        gx_progress_bar_create(&across, "across", W(&screen), &info, GX_STYLE_ENABLED, 0, &r);
        r = rect(300, 100, 309, 199);
        gx_progress_bar_create(&up, "up", W(&screen), &info, GX_STYLE_ENABLED | GX_STYLE_PROGRESS_VERTICAL, 0,
                               &r);
        r = rect(400, 100, 499, 109);
        gx_progress_bar_create(&over, "over", W(&screen), &info, GX_STYLE_ENABLED | kTransparent, 0, &r);
        for (GX_PROGRESS_BAR* b : {&across, &up, &over}) {
            gx_widget_fill_color_set(W(b), kOtherId, kTextId, kOtherId);
        }
        gx_progress_bar_value_set(&across, 30);
        gx_progress_bar_value_set(&up, 25);
        gx_progress_bar_value_set(&over, 150);
    });
    const std::uint16_t rest = product_color(kOtherId);
    EXPECT_EQ(fg, px(100, 105));
    EXPECT_EQ(fg, px(129, 105));
    EXPECT_EQ(rest, px(130, 105));
    EXPECT_EQ(rest, px(305, 174));
    EXPECT_EQ(fg, px(305, 175));
    EXPECT_EQ(fg, px(305, 199));
    EXPECT_EQ(fg, px(499, 105)); // 150 shows as the maximum
    EXPECT_EQ(100, over.gx_progress_bar_info.gx_progress_bar_info_current_val);
}

// A change redraws only its widget's area and presents it; setting a value it already has
// redraws nothing. The panel switches frames only at frame starts (60 per second).
TEST_F(Render, AChangeRedrawsOnlyItsAreaAndTheSameValueNothing) {
    static GX_PROMPT value;
    static GX_DRAW_STATISTICS before, after_change, after_same;
    static std::uint64_t switches_before = 0;
    static sim::Nanos switched_at = 0;
    draw([&] { prompt(&value, rect(100, 100, 199, 119), kStrAB, GX_STYLE_ENABLED | GX_STYLE_TEXT_LEFT); },
         [&] {
             wait_ms(50);
             on_gui([&] {
                 before = statistics();
                 switches_before = sim::board().lcd().frames_switched();
                 gx_prompt_text_id_set(&value, kStrHello);
             });
             wait_ms(50);
             on_gui([&] {
                 after_change = statistics();
                 switched_at = sim::board().lcd().last_switch_time();
                 gx_prompt_text_id_set(&value, kStrHello);
                 gx_prompt_text_set(&value, "Hello");
                 gx_prompt_text_set(&value, "Hello");
             });
             wait_ms(50);
             on_gui([&] { after_same = statistics(); });
         });
    EXPECT_EQ(before.refresh_passes + 1, after_change.refresh_passes);
    EXPECT_EQ(before.presentations + 1, after_change.presentations);
    // Only the prompt, which covers the area with its fill, is drawn: its 100 x 20 background, then
    // the five glyphs of "Hello" (40 pixels each).
    EXPECT_EQ(2000u + 5 * 40, after_change.pixels_written - before.pixels_written);
    EXPECT_EQ(0u, switched_at % sim::LcdController::kFramePeriod);
    EXPECT_GT(sim::board().lcd().frames_switched(), switches_before);
    // Text set by id, then the same text as text: one change (id to text), then none.
    EXPECT_EQ(after_change.refresh_passes + 1, after_same.refresh_passes);
    EXPECT_EQ(fg, px(100, 105));
    EXPECT_EQ(fg, px(124, 105)); // "o", the fifth glyph
}

// A panel timed slower than the presentation waits for a frame start (5 frames a second, a
// frame start up to 200 ms away, the wait 50 ms): the waits that run out are counted and the
// presentation waits on, so the GUI never draws into the buffer the controller scans. Sampled
// every millisecond, the panel's picture changes only where the controller switched buffers.
TEST_F(Render, ASlowPanelsPictureChangesOnlyAtItsFrameStarts) {
    struct Panel {
        std::uint16_t last_pixel = 0;
        std::uint64_t last_switches = 0;
        int changes = 0;
        int changes_between_frame_starts = 0;
        static void sample(void* self) {
            Panel& p = *static_cast<Panel*>(self);
            const std::uint16_t pixel = sim::board().lcd().pixel(150, 110);
            const std::uint64_t switches = sim::board().lcd().frames_switched();
            if (pixel != p.last_pixel) {
                ++p.changes;
                p.changes_between_frame_starts += switches == p.last_switches ? 1 : 0;
            }
            p.last_pixel = pixel;
            p.last_switches = switches;
        }
    };
    struct Period {
        Period() { sim::board().lcd().set_frame_period(200 * kMillisecond); }
        ~Period() { sim::board().lcd().set_frame_period(sim::LcdController::kFramePeriod); }
    } slow_panel;
    static Panel panel;
    static GX_PROMPT value;
    panel = Panel{};
    run(
        [&] {
            make_screen();
            prompt(&value, rect(100, 100, 199, 119), 0, GX_STYLE_ENABLED);
            gx_widget_attach(root, W(&screen));
            sim::clock().schedule_hardware(kMillisecond, kMillisecond, &Panel::sample, &panel,
                                           "panel sample");
        },
        [&] {
            for (int i = 0; i < 8; ++i) {
                wait_ms(30);
                on_gui([i] {
                    const GX_RESOURCE_ID fill = i % 2 == 0 ? kOtherId : kBackgroundId;
                    gx_widget_fill_color_set(W(&value), fill, fill, fill);
                });
            }
        },
        2 * sim::kSecond);
    EXPECT_GT(display_control().vsync_timeouts, 0u); // the slow panel made waits run out
    EXPECT_GE(panel.changes, 4);
    EXPECT_EQ(0, panel.changes_between_frame_starts);
    EXPECT_EQ(bg, px(150, 110)); // the last change is on the panel
}

// A redraw below a transparent widget draws that widget again on top: changing the fill of a
// panel keeps the label lying over it.
TEST_F(Render, ARedrawUnderATransparentWidgetKeepsWhatLiesOnTop) {
    static GX_PROMPT panel, label;
    draw(
        [&] {
            GX_RECTANGLE r = rect(100, 100, 299, 139);
            gx_prompt_create(&panel, "panel", W(&screen), 0, GX_STYLE_ENABLED, 0, &r);
            gx_widget_fill_color_set(W(&panel), kOtherId, kOtherId, kOtherId);
            prompt(&label, rect(110, 110, 209, 119), kStrAB,
                   kTransparent | GX_STYLE_ENABLED | GX_STYLE_TEXT_LEFT);
        },
        [&] {
            wait_ms(50);
            on_gui([&] { gx_widget_fill_color_set(W(&panel), 29, 29, 29); });
            wait_ms(50);
        });
    EXPECT_EQ(product_color(29), px(105, 105));
    EXPECT_EQ(fg, px(110, 110));
    EXPECT_EQ(product_color(29), px(115, 110));
}

} // namespace
} // namespace guitest
