// What a redraw costs: a full redraw paints each pixel once where opaque art lies (no fill under an
// opaque wallpaper, nothing drawn under an opaque widget only to be painted over, even where
// other widgets lie over that one), yet the fill shows wherever the art lets it through; a redraw
// of a part of a compressed image reads only the packets from the row mark above its first row,
// and draws the same pixels as a walk from the top.
#include "tests/platform/gui/gui_fixture.h"

namespace guitest {
namespace {

using sim::kMillisecond;

constexpr GX_RESOURCE_ID kFillId = 37;  // 0x000C
constexpr GX_RESOURCE_ID kOtherId = 38; // 0x2444

class DrawingCost : public GuiTest {
  protected:
    // Draws what `setup` builds on the root, then redraws the whole display once and returns the
    // statistics of that redraw alone.
    GX_DRAW_STATISTICS full_redraw(std::function<void()> setup) {
        static GX_DRAW_STATISTICS before;
        static GX_DRAW_STATISTICS after;
        run(
            std::move(setup),
            [&] {
                wait_ms(50);
                on_gui([&] {
                    before = statistics();
                    gx_system_dirty_mark(root);
                });
                wait_ms(50);
                on_gui([&] { after = statistics(); });
            },
            200 * kMillisecond);
        GX_DRAW_STATISTICS d = {};
        d.pixels_written = after.pixels_written - before.pixels_written;
        d.refresh_passes = after.refresh_passes - before.refresh_passes;
        d.pixelmap_packets_read = after.pixelmap_packets_read - before.pixelmap_packets_read;
        return d;
    }

    static GX_WINDOW* window(GX_WINDOW* w, GX_WIDGET* parent, GX_RECTANGLE r, ULONG style,
                             GX_RESOURCE_ID wallpaper) {
        gx_window_create(w, "window", parent, style, 0, &r);
        gx_widget_fill_color_set(W(w), kFillId, kFillId, kFillId);
        gx_window_wallpaper_set(w, wallpaper, GX_FALSE);
        return w;
    }
};

// A screen's draw function that draws a mark over row 405 of x 100..199 after its children.
VOID draw_then_mark(GX_WIDGET* widget) {
    gx_window_draw(reinterpret_cast<GX_WINDOW*>(widget));
    gx_context_brush_define(kOtherId, kOtherId, GX_BRUSH_SOLID_FILL);
    gx_context_brush_width_set(0);
    GX_RECTANGLE mark = rect(100, 405, 199, 405);
    gx_canvas_rectangle_draw(&mark);
}

TEST_F(DrawingCost, AFullRedrawPaintsEachPixelOnceWhereArtIsOpaqueAndTheFillWhereItIsNot) {
    static GX_WINDOW screen, inner;
    static GX_PROMPT panel;
    static GX_PIXELMAP_BUTTON icon, half;
    static GX_PIXELMAP_PROMPT bar;
    const std::uint16_t fill = product_color(kFillId);
    const struct {
        const char* scene;
        std::function<void(GX_WIDGET*)> build;
        ULONG pixels; // written by the full redraw
        std::vector<std::tuple<int, int, std::uint16_t>> probes;
    } cases[] = {
        {"an opaque wallpaper under an opaque panel and an opaque button image",
         [](GX_WIDGET* r) {
             window(&screen, r, rect(0, 0, 799, 479), GX_STYLE_ENABLED, kMapWallpaper);
             GX_RECTANGLE p = rect(100, 100, 199, 119);
             gx_prompt_create(&panel, "panel", W(&screen), kStrEmpty, GX_STYLE_ENABLED, 0, &p);
             gx_widget_fill_color_set(W(&panel), kOtherId, kOtherId, kOtherId);
             p = rect(300, 300, 309, 309);
             gx_pixelmap_button_create(&icon, "icon", W(&screen), kMapIcon, 0, 0,
                                       GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, 1, &p);
         },
         384000,
         {{0, 0, wallpaper_color(0, 0)},
          {150, 110, product_color(kOtherId)},
          {305, 305, 0xFFFF},
          {310, 305, wallpaper_color(310, 305)}}},
        {"a wallpaper the fill shows through",
         [](GX_WIDGET* r) { window(&screen, r, rect(0, 0, 799, 479), GX_STYLE_ENABLED, kMapHalfWhite); },
         384000 + 70 * 70,
         {{10, 10, blend565(fill, 0x80FFFFFFu)}, {100, 100, fill}}},
        {"a wallpaper smaller than its window, on a window with a fill of its own",
         [](GX_WIDGET* r) {
             window(&screen, r, rect(0, 0, 799, 479), GX_STYLE_ENABLED, kMapNone);
             window(&inner, W(&screen), rect(100, 100, 299, 299), GX_STYLE_ENABLED, kMapIcon);
             gx_widget_fill_color_set(W(&inner), kOtherId, kOtherId, kOtherId);
         },
         384000 + 100,
         {{50, 50, fill}, {105, 105, 0xFFFF}, {150, 150, product_color(kOtherId)}}},
        {"a transparent screen two rows down with an opaque wallpaper, over the root",
         [](GX_WIDGET* r) {
             window(&screen, r, rect(0, 2, 799, 481), GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, kMapWallpaper);
         },
         384000,
         {{5, 0, product_color(GX_COLOR_ID_CANVAS)},
          {5, 1, product_color(GX_COLOR_ID_CANVAS)},
          {5, 2, wallpaper_color(5, 0)},
          {5, 479, wallpaper_color(5, 477)}}},
        {"an opaque image tiled across a pixelmap prompt over an opaque wallpaper",
         [](GX_WIDGET* r) {
             window(&screen, r, rect(0, 0, 799, 479), GX_STYLE_ENABLED, kMapWallpaper);
             GX_RECTANGLE p = rect(100, 400, 199, 409);
             gx_pixelmap_prompt_create(&bar, "bar", W(&screen), kStrEmpty, kMapIcon, GX_STYLE_ENABLED, 0, &p);
         },
         384000,
         {{150, 405, 0xFFFF}, {150, 410, wallpaper_color(150, 410)}}},
        {"an opaque bar with a half-transparent button over a part of it",
         [](GX_WIDGET* r) {
             window(&screen, r, rect(0, 0, 799, 479), GX_STYLE_ENABLED, kMapWallpaper);
             GX_RECTANGLE p = rect(100, 400, 199, 409);
             gx_pixelmap_prompt_create(&bar, "bar", W(&screen), kStrEmpty, kMapIcon, GX_STYLE_ENABLED, 0, &p);
             p = rect(150, 380, 219, 449);
             gx_pixelmap_button_create(&half, "half", W(&screen), kMapHalfWhite, 0, 0,
                                       GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, 2, &p);
         },
         384000 + 70 * 70, // the wallpaper is not drawn under the bar, though the button lies over it
         {{105, 405, 0xFFFF},
          {160, 405, 0xFFFF},
          {160, 390, blend565(wallpaper_color(160, 390), 0x80FFFFFFu)},
          {160, 420, blend565(wallpaper_color(160, 420), 0x80FFFFFFu)}}},
        {"the same under a screen that draws a mark after its children",
         [](GX_WIDGET* r) {
             window(&screen, r, rect(0, 0, 799, 479), GX_STYLE_ENABLED, kMapWallpaper);
             gx_widget_draw_set(W(&screen), draw_then_mark);
             GX_RECTANGLE p = rect(100, 400, 199, 409);
             gx_pixelmap_prompt_create(&bar, "bar", W(&screen), kStrEmpty, kMapIcon, GX_STYLE_ENABLED, 0, &p);
             p = rect(150, 380, 219, 449);
             gx_pixelmap_button_create(&half, "half", W(&screen), kMapHalfWhite, 0, 0,
                                       GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, 2, &p);
         },
         // Drawn by a function of its own, the screen hides nothing: the root's fill and the
         // wallpaper under the bar are drawn, as the mark comes after the bar.
         2 * 384000 + 70 * 70 + 100 * 10 + 100,
         {{105, 405, product_color(kOtherId)}, {160, 405, product_color(kOtherId)}, {160, 406, 0xFFFF}}},
        {"a half-transparent button image over an opaque wallpaper",
         [](GX_WIDGET* r) {
             window(&screen, r, rect(0, 0, 799, 479), GX_STYLE_ENABLED, kMapWallpaper);
             GX_RECTANGLE p = rect(200, 200, 269, 269);
             gx_pixelmap_button_create(&half, "half", W(&screen), kMapHalfWhite, 0, 0,
                                       GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, 2, &p);
         },
         384000 + 70 * 70,
         {{210, 210, blend565(wallpaper_color(210, 210), 0x80FFFFFFu)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        tx_sim_reset();
        sim::board().lcd().power_on(0);
        const auto build = c.build;
        const GX_DRAW_STATISTICS d = full_redraw([&] { build(root); });
        EXPECT_EQ(1u, d.refresh_passes);
        EXPECT_EQ(c.pixels, d.pixels_written);
        for (const auto& [x, y, color] : c.probes) {
            EXPECT_EQ(color, px(x, y)) << x << "," << y;
        }
    }
}

// Redraws of one to three rows of a compressed image whose packets run on from row to row, at
// every row: each draws the image's own pixels there (a wrong start in the packet stream would
// draw others), and a redraw of the last rows reads few more packets than one of the first rows.
TEST_F(DrawingCost, APartOfACompressedImageIsDecodedFromTheRowMarkAboveIt) {
    static GX_WINDOW screen;
    static GX_PIXELMAP_BUTTON stripes;
    static bool all_match = true;
    static ULONG from_top = 0;
    static ULONG last_rows = 0;
    constexpr int kLeft = 400;
    constexpr int kTop = 200;
    run(
        [&] {
            window(&screen, root, rect(0, 0, 799, 479), GX_STYLE_ENABLED, kMapNone);
            GX_RECTANGLE r = rect(kLeft, kTop, kLeft + 36, kTop + 39);
            gx_pixelmap_button_create(&stripes, "stripes", W(&screen), kMapStripes, 0, 0,
                                      GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, 1, &r);
        },
        [&] {
            wait_ms(50);
            for (int first = 0; first < 40; ++first) {
                for (int rows = 1; rows <= 3 && first + rows <= 40; ++rows) {
                    static GX_DRAW_STATISTICS before;
                    on_gui([&] {
                        before = statistics();
                        GX_RECTANGLE part = rect(kLeft, kTop + first, kLeft + 36, kTop + first + rows - 1);
                        gx_system_dirty_partial_add(W(&stripes), &part);
                    });
                    wait_ms(20);
                    on_gui([&] {
                        const ULONG read = statistics().pixelmap_packets_read - before.pixelmap_packets_read;
                        if (first == 0 && rows == 3) {
                            from_top = read;
                        }
                        if (first == 37 && rows == 3) {
                            last_rows = read;
                        }
                    });
                    for (int y = 0; y < 40; ++y) {
                        for (int x = 0; x < 37; ++x) {
                            const std::uint32_t argb = stripes_argb(x, y);
                            if (px(kLeft + x, kTop + y) != blend565(0, argb)) {
                                all_match = false;
                            }
                        }
                    }
                }
            }
        },
        10000 * kMillisecond);
    EXPECT_TRUE(all_match);
    // The last three rows are read from the mark five rows above them: about eight rows of
    // packets, against three for the first three rows (a walk from the top reads all forty).
    ASSERT_GT(from_top, 0u);
    EXPECT_LT(last_rows, 4 * from_top)
        << last_rows << " packets for the last rows, " << from_top << " for the first";
}

} // namespace
} // namespace guitest
