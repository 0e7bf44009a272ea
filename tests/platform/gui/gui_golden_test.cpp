// Golden pictures of whole screens, and the display model's own rules: whole frames switched at
// frame starts, both frame buffers kept in step, screenshots.
#include "tests/platform/gui/gui_fixture.h"
#include "tests/platform/gui/gui_golden.h"

#include <png.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "tests/support/temp_dir.h"
#include "ui/tables/TLQ_Gui_resources.h"

namespace guitest {
namespace {

using sim::kMillisecond;

// An absolute path in the working directory, so expect_golden keeps it instead of placing it under
// the source folder; the file is written only when updating.
std::string build_png(const std::string& name) {
    return (std::filesystem::current_path() / (name + ".png")).string();
}

// ----- a screen of every kind with the test resources -----

struct KindsScreen {
    GX_WINDOW screen;
    GX_WINDOW group;
    GX_PROMPT left, centre, right, degree;
    GX_PIXELMAP_PROMPT icon_prompt;
    GX_BUTTON plain;
    GX_TEXT_BUTTON key, key_disabled;
    GX_MULTI_LINE_TEXT_BUTTON two_lines;
    GX_PIXELMAP_BUTTON icon_button, clear_button;
    GX_MULTI_LINE_TEXT_VIEW view;
    GX_SINGLE_LINE_TEXT_INPUT input;
    GX_PROGRESS_BAR across, up;
    GX_CHAR input_buffer[20];
};
// At namespace scope so the widgets outlive build_kinds and stay valid while the kernel runs; each
// run creates them again in the same storage.
KindsScreen k;

// Builds the screen; `final_state` builds it directly in the state the changes below lead to.
void build_kinds(GX_WIDGET* root, bool final_state) {
    GX_RECTANGLE r = rect(0, 0, 799, 479);
    // The full-screen window with the wallpaper; it has no parent until it is attached to the root
    // at the end.
    gx_window_create(&k.screen, "screen", nullptr, GX_STYLE_ENABLED, 0, &r);
    gx_window_wallpaper_set(&k.screen, kMapWallpaper, GX_FALSE);
    // Every prompt uses font 1, the tall font with line height 20, and colour 33 in all three
    // states.
    auto prompt = [](GX_PROMPT* p, GX_RECTANGLE pr, GX_RESOURCE_ID text, ULONG align, GX_WIDGET* parent) {
        gx_prompt_create(p, "prompt", parent, text, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | align, 0, &pr);
        gx_prompt_font_set(p, 1);
        gx_prompt_text_color_set(p, 33, 33, 33);
    };
    GX_WIDGET* s = W(&k.screen);
    prompt(&k.left, rect(20, 20, 219, 39), kStrHello, GX_STYLE_TEXT_LEFT, s);
    prompt(&k.centre, rect(20, 50, 219, 69), kStrHello, GX_STYLE_TEXT_CENTER, s);
    // The final state takes "AB" directly, the text the script sets at 50 ms.
    prompt(&k.right, rect(20, 80, 219, 99), final_state ? kStrAB : kStrHello, GX_STYLE_TEXT_RIGHT, s);
    prompt(&k.degree, rect(20, 110, 219, 129), kStrDegree, GX_STYLE_TEXT_LEFT, s);
    gx_widget_fill_color_set(W(&k.degree), 30, 30, 30);
    // Made opaque so its fill colour 30 is drawn behind the degree text.
    gx_widget_style_remove(W(&k.degree), GX_STYLE_TRANSPARENT);
    r = rect(300, 20, 499, 219);
    gx_window_create(&k.group, "group", s, GX_STYLE_ENABLED | GX_STYLE_BORDER_THIN, 0, &r);
    gx_widget_fill_color_set(W(&k.group), 32, 32, 32);
    r = rect(310, 30, 379, 99);
    // A 70 x 70 prompt, exactly the size of the half-white map, with "AB" centred over it.
    gx_pixelmap_prompt_create(&k.icon_prompt, "icon prompt", W(&k.group), kStrAB, kMapHalfWhite,
                              GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER, 5, &r);
    gx_prompt_text_color_set(&k.icon_prompt.base, 34, 34, 34);
    r = rect(390, 30, 529, 69); // reaches past the group's right edge
    gx_text_button_create(&k.key, "key", W(&k.group), kStrAB, GX_STYLE_ENABLED | GX_STYLE_TEXT_CENTER, 6, &r);
    gx_widget_fill_color_set(W(&k.key), 30, 29, 32);
    gx_text_button_text_color_set(&k.key, 33, 34, 31);
    r = rect(390, 80, 459, 119);
    // No GX_STYLE_ENABLED, so this key draws in its disabled state.
    gx_text_button_create(&k.key_disabled, "key disabled", W(&k.group), kStrAB, GX_STYLE_TEXT_CENTER, 7, &r);
    gx_widget_fill_color_set(W(&k.key_disabled), 30, 29, 32);
    gx_text_button_text_color_set(&k.key_disabled, 33, 34, 31);
    r = rect(310, 130, 489, 169);
    // Two right-aligned lines, split at the carriage return of kStrTwoLines.
    gx_multi_line_text_button_create(&k.two_lines, "two lines", W(&k.group), kStrTwoLines,
                                     GX_STYLE_ENABLED | GX_STYLE_TEXT_RIGHT | GX_STYLE_BORDER_THICK, 8, &r);
    gx_widget_fill_color_set(W(&k.two_lines), 36, 29, 32);
    gx_text_button_text_color_set(&k.two_lines.base, 33, 34, 31);
    r = rect(600, 20, 669, 89);
    // Normal image kMapIcon and pushed image kMapIconPushed, centred: (70 - 10) / 2 = 30 puts the
    // image at 630..639 by 50..59.
    gx_pixelmap_button_create(&k.icon_button, "icon button", s, kMapIcon, kMapIconPushed, 0,
                              GX_STYLE_ENABLED | GX_STYLE_HALIGN_CENTER | GX_STYLE_VALIGN_CENTER, 9, &r);
    gx_widget_fill_color_set(W(&k.icon_button), 38, 38, 38);
    r = rect(680, 20, 749, 89);
    // A fully transparent image on a transparent button, so only the wallpaper should show there.
    gx_pixelmap_button_create(&k.clear_button, "clear button", s, kMapClear, kMapClear, 0,
                              GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, 10, &r);
    r = rect(600, 100, 669, 139);
    gx_button_create(&k.plain, "plain", s, GX_STYLE_ENABLED | GX_STYLE_BORDER_THIN, 11, &r);
    r = rect(20, 250, 139, 329);
    gx_multi_line_text_view_create(&k.view, "view", s, 0, GX_STYLE_ENABLED | GX_STYLE_TEXT_CENTER, 0, &r);
    gx_multi_line_text_view_font_set(&k.view, 0);
    gx_multi_line_text_view_text_color_set(&k.view, 34, 34, 34);
    gx_widget_fill_color_set(W(&k.view), 33, 33, 33);
    // The longer text holds a double carriage return, leaving an empty line between the parts.
    gx_multi_line_text_view_text_set(&k.view, final_state ? "AB CD EF GH\r\rIJ KL" : "AB CD");
    // "ABh" is what the script's insert of "h" into "AB" gives; both paths then press left arrow
    // once.
    std::snprintf(k.input_buffer, sizeof(k.input_buffer), "%s", final_state ? "ABh" : "AB");
    r = rect(200, 250, 299, 269);
    gx_single_line_text_input_create(&k.input, "input", s, k.input_buffer, sizeof(k.input_buffer),
                                     GX_STYLE_ENABLED | GX_STYLE_BORDER_THIN | GX_STYLE_CURSOR_ALWAYS, 12,
                                     &r);
    gx_prompt_font_set(&k.input.base, 0);
    gx_prompt_text_color_set(&k.input.base, 34, 34, 34);
    if (final_state) {
        gx_single_line_text_input_left_arrow(&k.input);
    }
    // Range 0..200 with value 20 (10%) at first or 150 (75%) in the final state; both bars share
    // this info, matching the script's two value changes.
    const GX_PROGRESS_BAR_INFO info = {0, 200, final_state ? 150 : 20, 0, 33, 33, 33, 0};
    r = rect(200, 300, 499, 319);
    gx_progress_bar_create(&k.across, "across", s, &info,
                           GX_STYLE_ENABLED | GX_STYLE_PROGRESS_PERCENT | GX_STYLE_PROGRESS_TEXT_DRAW, 0, &r);
    gx_widget_fill_color_set(W(&k.across), 31, 38, 31);
    r = rect(520, 200, 539, 399);
    gx_progress_bar_create(&k.up, "up", s, &info, GX_STYLE_ENABLED | GX_STYLE_PROGRESS_VERTICAL, 0, &r);
    gx_widget_fill_color_set(W(&k.up), 31, 36, 31);
    // Attached only once the tree is complete; define shows the root after this setup returns.
    gx_widget_attach(root, W(&k.screen));
}

class Golden : public GuiTest {};

// The screen of every kind, and the same screen reached through a series of small changes: the
// changes redraw only their areas, and the result equals the screen built in that state at once.
TEST_F(Golden, AScreenOfEveryKindAndItsChangesRedrawnByArea) {
    // First run: the initial screen with no script, for 100 ms of virtual time.
    run([&] { build_kinds(root, false); }, nullptr, 100 * kMillisecond);
    const std::uint64_t first = frame_hash();
    expect_golden("kinds", first, build_png("gui-golden-kinds"));

    // A second run within the same test needs a fresh kernel and panel, as SetUp gave the first.
    tx_sim_reset();
    sim::board().lcd().power_on(0);
    // Static so the lambda running on the GUI thread and the code after run read the same value.
    static std::uint64_t stepwise = 0;
    run([&] { build_kinds(root, false); },
        [&] {
            // Lets the first frames reach the panel before the first change.
            wait_ms(50);
            on_gui([&] { gx_prompt_text_id_set(&k.right, kStrAB); });
            wait_ms(30);
            on_gui([&] {
                gx_multi_line_text_view_text_set(&k.view, "AB CD EF GH\r\rIJ KL");
                const GX_UBYTE h = 'h';
                gx_single_line_text_input_character_insert(&k.input, &h, 1);
                gx_single_line_text_input_left_arrow(&k.input);
            });
            wait_ms(30);
            on_gui([&] { gx_progress_bar_value_set(&k.across, 150); });
            // Separate calls, each one waiting until its change has run on the GUI thread.
            on_gui([&] { gx_progress_bar_value_set(&k.up, 150); });
            wait_ms(50);
            // Hashed 50 ms after the last change, several frame starts at 60 a second later, so
            // the panel shows the finished picture.
            on_gui([&] { stepwise = frame_hash(); });
        },
        300 * kMillisecond);
    expect_golden("kinds-changed", stepwise, build_png("gui-golden-kinds-changed"));

    tx_sim_reset();
    sim::board().lcd().power_on(0);
    // Third run: the final state built at once.
    run([&] { build_kinds(root, true); }, nullptr, 100 * kMillisecond);
    // Equal hashes mean the area redraws left no stale pixels behind.
    EXPECT_EQ(frame_hash(), stepwise);
    // Shows the changes had a visible effect at all.
    EXPECT_NE(first, stepwise);
}

// A held button: the pushed state draws the selected image and fill.
TEST_F(Golden, PushedButtons) {
    run([&] { build_kinds(root, false); },
        [&] {
            pen(GX_EVENT_PEN_DOWN, 630, 50); // the icon button, held
            // No pen up follows, so the button is still pushed when the run ends.
            wait_ms(40);
        },
        100 * kMillisecond);
    // Inside the pushed image's area of 630..639 by 50..59; rgb565(0, 0, 255) is 0x001F.
    EXPECT_EQ(rgb565(0, 0, 255), px(634, 54)); // the selected (blue) image
    expect_golden("kinds-pushed", frame_hash(), build_png("gui-golden-kinds-pushed"));
}

// ----- the display model -----

// A new frame takes effect at the next frame start (60 a second), never in between, with the
// vertical blanking interrupt after it; with the controller off the panel is black.
TEST_F(Golden, TheControllerSwitchesFramesOnlyAtFrameStarts) {
    // Static, keeping the two 768,000-byte pictures off the stack.
    static std::uint16_t a[kWidth * kHeight];
    static std::uint16_t b[kWidth * kHeight];
    // Static because the vsync handler is a lambda without captures; cleared since it outlives one
    // test run.
    static std::vector<sim::Nanos> vsyncs;
    vsyncs.clear();
    std::fill(std::begin(a), std::end(a), 0x1111);
    std::fill(std::begin(b), std::end(b), 0x2222);
    sim::LcdController& lcd = sim::board().lcd();
    // Before start, the panel reads black and shows no buffer.
    EXPECT_EQ(0, lcd.pixel(0, 0));
    EXPECT_EQ(nullptr, lcd.shown());
    lcd.set_vsync_handler([](void*) { vsyncs.push_back(sim::clock().now()); }, nullptr);
    // The first buffer shows at once on start.
    lcd.start(a);
    EXPECT_EQ(0x1111, lcd.pixel(799, 479));
    sim::clock().advance_to(5 * kMillisecond);
    // Queued at 5 ms, between two frame starts.
    lcd.set_next_frame(b);
    sim::clock().advance_to(16 * kMillisecond);
    // At 16 ms, still before the next frame start, the old picture remains and the switch is
    // pending.
    EXPECT_EQ(0x1111, lcd.pixel(0, 0));
    EXPECT_TRUE(lcd.switch_pending());
    sim::clock().advance_to(sim::LcdController::kFramePeriod);
    // With no kernel running, the test fires the due clock events itself until none is left.
    for (int id; (id = sim::clock().take_pending(256)) >= 0;) {
        sim::clock().fire(id);
    }
    EXPECT_EQ(0x2222, lcd.pixel(0, 0));
    ASSERT_EQ(1u, vsyncs.size());
    // The vsync came exactly at the frame start that did the switch.
    EXPECT_EQ(sim::LcdController::kFramePeriod, vsyncs[0]);
    EXPECT_EQ(1u, lcd.frames_switched());
    lcd.stop();
    // Once stopped, the panel reads black again.
    EXPECT_EQ(0, lcd.pixel(0, 0));
}

// Screenshots: the panel's picture as an 800 x 480 RGB PNG, from a test and planned at a time of
// the world (as the simulator's --screenshot does); colours widened from RGB565.
TEST_F(Golden, ScreenshotsAreWrittenAsPng) {
    tlq::test::TempDir dir;
    const std::string planned = dir.file("planned.png");
    sim::LcdController& lcd = sim::board().lcd();
    // Drops plans left by other tests so only these two count.
    lcd.clear_planned_screenshots();
    lcd.plan_screenshot(50 * kMillisecond, planned);
    // Planned for 0, before this boot began at 10 ms, so it must never be written (checked below).
    lcd.plan_screenshot(0, dir.file("before-this-boot.png"));
    lcd.power_on(10 * kMillisecond); // this boot started 10 ms into the world
    static GX_PROMPT marker;
    run(
        [&] {
            GX_RECTANGLE r = rect(0, 0, 9, 9);
            gx_prompt_create(&marker, "marker", root, 0, GX_STYLE_ENABLED, 0, &r);
            gx_widget_fill_color_set(W(&marker), 36, 36, 36); // red 0xF800
        },
        nullptr, 100 * kMillisecond);
    // Cleared so these plans cannot fire in later tests.
    lcd.clear_planned_screenshots();
    const std::string direct = dir.file("direct.png");
    std::string error;
    ASSERT_TRUE(lcd.save_png(direct, &error)) << error;
    EXPECT_FALSE(std::filesystem::exists(dir.file("before-this-boot.png")));
    // The direct and the planned screenshot are checked alike.
    for (const std::string& file : {direct, planned}) {
        SCOPED_TRACE(file);
        png_image image = {};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&image, file.c_str()));
        EXPECT_EQ(800u, image.width);
        EXPECT_EQ(480u, image.height);
        // Read back as 8-bit RGB, 3 bytes a pixel.
        image.format = PNG_FORMAT_RGB;
        std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
        EXPECT_EQ(255, pixels[0]); // red, widened from 5 bits
        EXPECT_EQ(0, pixels[1]);
        EXPECT_EQ(0, pixels[2]);
        // Pixel (20, 20), outside the 10 x 10 marker, starts at byte (20 * 800 + 20) * 3 = 48060.
        const std::size_t outside = (20u * 800u + 20u) * 3u; // the root's black
        EXPECT_EQ(0, pixels[outside]);
    }
}

// ----- the display's own resources: a test screen with every kind, font and a sample of images -----

struct Showcase {
    GX_WINDOW screen, header, chart;
    GX_PIXELMAP_PROMPT logo;
    GX_PROMPT model, crumbs;
    GX_PROMPT fonts[7];
    GX_PROMPT big;
    GX_TEXT_BUTTON keys[4];
    GX_PIXELMAP_BUTTON menu;
    GX_MULTI_LINE_TEXT_BUTTON menu_label;
    GX_PROGRESS_BAR progress;
    GX_MULTI_LINE_TEXT_VIEW view;
    GX_SINGLE_LINE_TEXT_INPUT input;
    GX_PIXELMAP_BUTTON back, mute, graph, settings, forward, alarm, alarm_icon, door, door_icon;
    GX_BUTTON plain;
    GX_PIXELMAP_PROMPT heater, heater_mask, check;
    GX_PROGRESS_BAR heater_top, heater_bottom;
    GX_CHAR input_buffer[50];
};
// At namespace scope like k, so the widgets stay valid while the kernel runs.
Showcase sc;

// The chart window's drawing: column backgrounds, a dashed grid, a red set point and a green
// measured curve, with the canvas calls the temperature chart makes.
VOID draw_showcase_chart(GX_WIDGET* w) {
    GX_CANVAS* canvas = nullptr;
    gx_widget_canvas_get(w, &canvas);
    // r is the chart window's area, 410..790 by 292..398.
    const GX_RECTANGLE r = w->gx_widget_size;
    GX_RECTANGLE area = r;
    // First pass: a vertical line per column from left + 2, light blue in columns 151..189 and
    // black elsewhere, drawn and shown before the second pass draws over it.
    gx_canvas_drawing_initiate(canvas, w, &area);
    gx_context_brush_define(GX_COLOR_ID_SELECTED_FILL, GX_COLOR_ID_SELECTED_FILL, GX_BRUSH_SOLID_FILL);
    for (int x = r.gx_rectangle_left + 2; x <= r.gx_rectangle_right; ++x) {
        const int column = x - r.gx_rectangle_left;
        gx_context_line_color_set(column > 150 && column < 190 ? GX_COLOR_ID_A_KRV_LIGHT_BLUE
                                                               : GX_COLOR_ID_A_KRV_BLACK);
        gx_canvas_line_draw((GX_VALUE)x, (GX_VALUE)(r.gx_rectangle_top + 1), (GX_VALUE)x,
                            (GX_VALUE)(r.gx_rectangle_bottom - 2));
    }
    gx_canvas_drawing_complete(canvas, GX_TRUE);
    gx_canvas_show(canvas);
    gx_canvas_drawing_initiate(canvas, w, &area);
    gx_context_line_color_set(GX_COLOR_ID_A_KRV_LIGHT_GREY);
    // Second pass: the left and bottom axes in light grey.
    gx_canvas_line_draw(r.gx_rectangle_left, r.gx_rectangle_top, r.gx_rectangle_left, r.gx_rectangle_bottom);
    gx_canvas_line_draw(r.gx_rectangle_left, r.gx_rectangle_bottom, r.gx_rectangle_right,
                        r.gx_rectangle_bottom);
    // Dashed grid every 25 rows; each 29-pixel step draws an 8-pixel dash at offsets 9..16, e.g. x
    // 419..426 on the first step.
    for (int y = r.gx_rectangle_top + 25; y < r.gx_rectangle_bottom; y += 25) {
        for (int x0 = r.gx_rectangle_left; x0 <= r.gx_rectangle_right; x0 += 29) {
            for (int x = x0 + 9; x <= x0 + 16; ++x) {
                gx_canvas_pixel_draw(GX_POINT{(GX_VALUE)x, (GX_VALUE)y});
            }
        }
    }
    // mid is (292 + 398) / 2 = 345, so the red set point lies on row 335.
    const int mid = (r.gx_rectangle_top + r.gx_rectangle_bottom) / 2;
    for (int x = r.gx_rectangle_left + 2; x <= r.gx_rectangle_right; ++x) {
        gx_context_line_color_set(GX_COLOR_ID_A_KRV_RED);
        gx_canvas_pixel_draw(GX_POINT{(GX_VALUE)x, (GX_VALUE)(mid - 10)});
        const int column = x - r.gx_rectangle_left;
        // A damped cosine around the set point, 3 pixels thick: at column 2, 18 * exp(-2/60) *
        // cos(2/12) rounds to 17, so y = 352.
        const int y = mid - 10 + (int)std::lround(18.0 * std::exp(-column / 60.0) * std::cos(column / 12.0));
        gx_context_line_color_set(GX_COLOR_ID_A_KRV_GREEN);
        for (int dy = -1; dy <= 1; ++dy) {
            gx_canvas_pixel_draw(GX_POINT{(GX_VALUE)x, (GX_VALUE)(y + dy)});
        }
    }
    gx_canvas_drawing_complete(canvas, GX_TRUE);
    gx_canvas_show(canvas);
}

// Uses the product's colour, font, string and pixelmap ids, so product_resources must be set
// before run; the screen is attached to the root only at the end.
void build_showcase(GX_WIDGET* root) {
    GX_RECTANGLE r = rect(0, 0, 799, 479);
    gx_window_create(&sc.screen, "screen", nullptr, GX_STYLE_ENABLED, 0, &r);
    gx_window_wallpaper_set(&sc.screen, GX_PIXELMAP_ID_S_BG_FDN, GX_FALSE);
    GX_WIDGET* s = W(&sc.screen);
    const ULONG text = GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT;
    // Creates with no text id and then sets the text directly; the colour defaults to white in all
    // three states.
    auto prompt = [&](GX_PROMPT* p, GX_WIDGET* parent, GX_RECTANGLE pr, GX_RESOURCE_ID font, ULONG align,
                      const char* t, GX_RESOURCE_ID colour = GX_COLOR_ID_A_KRV_WHITE) {
        gx_prompt_create(p, "prompt", parent, 0, text | align, 0, &pr);
        gx_prompt_font_set(p, font);
        gx_prompt_text_color_set(p, colour, colour, colour);
        gx_prompt_text_set(p, t);
    };
    // Header: logo, model and crumb.
    r = rect(0, 0, 799, 34);
    gx_window_create(&sc.header, "header", s, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, 0, &r);
    r = rect(5, 5, 174, 39);
    gx_pixelmap_prompt_create(&sc.logo, "logo", W(&sc.header), 0, GX_PIXELMAP_ID_S_LO_RIZODOZ,
                              GX_STYLE_TRANSPARENT, 0, &r);
    prompt(&sc.model, W(&sc.header), rect(180, 0, 715, 34), GX_FONT_ID_NS_BOLD_30, GX_STYLE_TEXT_LEFT,
           "TLQ14-2");
    prompt(&sc.crumbs, W(&sc.header), rect(320, 0, 794, 34), GX_FONT_ID_NS_BOLD_30, GX_STYLE_TEXT_RIGHT,
           "GUI test screen");
    // Every font.
    const struct {
        GX_RESOURCE_ID font;
        int top;
        int bottom;
        const char* text;
    } samples[] = {
        {GX_FONT_ID_DEFAULT, 40, 57, "System font (ids 0-3): ABC xyz 0123 ~!?"},
        {GX_FONT_ID_NS_BOLD_24, 60, 87,
         "Bold 24: Temperature \xC2\xB1 0.5 \xC2\xB0"
         "C"},
        {GX_FONT_ID_NS_BOLD_30, 90, 124, "Bold 30: Date & Time"},
        {GX_FONT_ID_NS_BOLD_36, 126, 167, "Bold 36: Setpoint"},
        {GX_FONT_ID_NS_BOLD_40, 168, 213, "Bold 40: ACCESS"},
        {GX_FONT_ID_NS_BOLD_50, 214, 270, "Bold 50: 37.0"},
    };
    // Six samples, each in its own font and row band.
    for (int i = 0; i < 6; ++i) {
        prompt(&sc.fonts[i], s, rect(10, samples[i].top, 405, samples[i].bottom), samples[i].font,
               GX_STYLE_TEXT_LEFT, samples[i].text);
    }
    prompt(&sc.big, s, rect(410, 30, 790, 122), GX_FONT_ID_NS_REG_120, GX_STYLE_TEXT_RIGHT,
           "37.4\xC2\xB0"
           "C");
    // Text buttons: normal, pushed (held in the script), disabled, and one labelled by id.
    const char* labels[4] = {"Q", "W", "E", nullptr};
    for (int i = 0; i < 4; ++i) {
        // 80-pixel pitch, 70 wide: key 1, "W", spans 490..559 by 130..173.
        r = rect(410 + i * 80, 130, 479 + i * 80, 173);
        // Key 2 ("E") lacks GX_STYLE_ENABLED and draws disabled; ids run 102..105.
        gx_text_button_create(&sc.keys[i], "key", s, labels[i] == nullptr ? GX_STRING_ID_U_CLR : 0,
                              (i == 2 ? 0 : GX_STYLE_ENABLED) | GX_STYLE_TEXT_CENTER | GX_STYLE_BORDER_THIN,
                              (USHORT)(102 + i), &r);
        if (labels[i] != nullptr) {
            gx_text_button_text_set(&sc.keys[i], labels[i]);
        }
        gx_text_button_font_set(&sc.keys[i], GX_FONT_ID_NS_BOLD_30);
        // Normal, selected and disabled fills; the held "W" shows the selected one.
        gx_widget_fill_color_set(W(&sc.keys[i]), GX_COLOR_ID_A_KRV_DARK_BLUE, GX_COLOR_ID_A_KRV_LIGHT_BLUE,
                                 GX_COLOR_ID_A_KRV_DARK_GREY);
        gx_text_button_text_color_set(&sc.keys[i], GX_COLOR_ID_A_KRV_WHITE, GX_COLOR_ID_A_KRV_BLACK,
                                      GX_COLOR_ID_A_KRV_LIGHT_GREY);
    }
    // A menu button: icon and a two-line label.
    r = rect(410, 180, 769, 249);
    gx_pixelmap_button_create(
        &sc.menu, "menu", s, GX_PIXELMAP_ID_S_NV_H_CTRL, GX_PIXELMAP_ID_S_NV_H_CTRL, 0,
        GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_HALIGN_LEFT | GX_STYLE_VALIGN_CENTER, 25, &r);
    // The label is a child of the menu button, covering its right part from x 500.
    r = rect(500, 180, 769, 249);
    gx_multi_line_text_button_create(&sc.menu_label, "label", W(&sc.menu), GX_STRING_ID_T_TEMP_R_CTRL,
                                     GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT, 0, &r);
    gx_text_button_font_set(&sc.menu_label.base, GX_FONT_ID_NS_BOLD_30);
    gx_text_button_text_color_set(&sc.menu_label.base, GX_COLOR_ID_A_KRV_WHITE, GX_COLOR_ID_A_KRV_WHITE,
                                  GX_COLOR_ID_A_KRV_WHITE);
    // Progress bar with its percentage.
    const GX_PROGRESS_BAR_INFO info = {0,
                                       100,
                                       62,
                                       GX_FONT_ID_NS_BOLD_24,
                                       GX_COLOR_ID_A_KRV_BLACK,
                                       GX_COLOR_ID_A_KRV_BLACK,
                                       GX_COLOR_ID_A_KRV_DARK_GREY,
                                       0};
    // Range 0..100 at 62, so the bar is 62% full with its percentage drawn.
    r = rect(410, 256, 790, 286);
    gx_progress_bar_create(&sc.progress, "progress", s, &info,
                           GX_STYLE_ENABLED | GX_STYLE_BORDER_THIN | GX_STYLE_PROGRESS_PERCENT |
                               GX_STYLE_PROGRESS_TEXT_DRAW,
                           0, &r);
    gx_widget_fill_color_set(W(&sc.progress), GX_COLOR_ID_A_KRV_LIGHT_GREY, GX_COLOR_ID_A_KRV_GREEN,
                             GX_COLOR_ID_A_KRV_LIGHT_GREY);
    // The chart's canvas.
    r = rect(410, 292, 790, 398);
    // No ENABLED style; draw_showcase_chart paints all of it.
    gx_window_create(&sc.chart, "chart", s, GX_STYLE_TRANSPARENT, 0, &r);
    gx_widget_draw_set(W(&sc.chart), draw_showcase_chart);
    // Multi-line text view and text input.
    r = rect(10, 272, 405, 355);
    gx_multi_line_text_view_create(&sc.view, "view", s, 0, text | GX_STYLE_TEXT_CENTER, 0, &r);
    gx_multi_line_text_view_font_set(&sc.view, GX_FONT_ID_NS_BOLD_24);
    gx_multi_line_text_view_text_color_set(&sc.view, GX_COLOR_ID_A_KRV_YELLOW, GX_COLOR_ID_A_KRV_YELLOW,
                                           GX_COLOR_ID_A_KRV_YELLOW);
    gx_multi_line_text_view_text_set(&sc.view,
                                     "A multi-line text view wraps its words at the width.\rA carriage "
                                     "return breaks the line.");
    std::snprintf(sc.input_buffer, sizeof(sc.input_buffer), "imagefile.imx");
    r = rect(10, 362, 405, 397);
    gx_single_line_text_input_create(
        &sc.input, "input", s, sc.input_buffer, sizeof(sc.input_buffer),
        GX_STYLE_ENABLED | GX_STYLE_BORDER_THIN | GX_STYLE_TEXT_LEFT | GX_STYLE_CURSOR_ALWAYS, 103, &r);
    gx_prompt_font_set(&sc.input.base, GX_FONT_ID_NS_BOLD_24);
    gx_prompt_text_color_set(&sc.input.base, GX_COLOR_ID_A_KRV_BLACK, GX_COLOR_ID_A_KRV_BLACK,
                             GX_COLOR_ID_A_KRV_BLACK);
    gx_widget_fill_color_set(W(&sc.input), GX_COLOR_ID_A_KRV_WHITE, GX_COLOR_ID_A_KRV_WHITE,
                             GX_COLOR_ID_A_KRV_WHITE);
    // Four left arrows move the cursor four characters left of its starting place.
    gx_single_line_text_input_left_arrow(&sc.input);
    gx_single_line_text_input_left_arrow(&sc.input);
    gx_single_line_text_input_left_arrow(&sc.input);
    gx_single_line_text_input_left_arrow(&sc.input);
    // Task bar: buttons, indicators, the heater indicator built from bars under a mask.
    struct Task {
        GX_PIXELMAP_BUTTON* button;
        int left;
        GX_RESOURCE_ID normal;
        GX_RESOURCE_ID disabled;
        bool enabled;
    };
    // The graph button is created without ENABLED and shows its disabled image; the others use one
    // image for normal and pushed.
    const Task tasks[] = {{&sc.back, 5, GX_PIXELMAP_ID_T_BT_ARRREV, 0, true},
                          {&sc.mute, 485, GX_PIXELMAP_ID_T_BT_MUTE, 0, true},
                          {&sc.graph, 565, GX_PIXELMAP_ID_T_NV_GRF, GX_PIXELMAP_ID_T_NV_GRF_DISABLED, false},
                          {&sc.settings, 645, GX_PIXELMAP_ID_T_NV_SETTINGS, 0, true},
                          {&sc.forward, 725, GX_PIXELMAP_ID_T_BT_ARRFWD, 0, true}};
    for (const Task& t : tasks) {
        r = rect(t.left, 405, t.left + 69, 474);
        gx_pixelmap_button_create(t.button, "task", s, t.normal, t.normal, t.disabled,
                                  (t.enabled ? GX_STYLE_ENABLED : 0) | GX_STYLE_TRANSPARENT, 60, &r);
    }
    r = rect(90, 405, 159, 474);
    // The heater's background; both bars and the mask are its children.
    gx_pixelmap_prompt_create(&sc.heater, "heater", s, 0, GX_PIXELMAP_ID_C1_BT_BG_BLK, GX_STYLE_TRANSPARENT,
                              0, &r);
    // Top bar at 650 of 999; bottom bar at 1 of 1, full.
    const GX_PROGRESS_BAR_INFO top = {0, 999, 650, GX_FONT_ID_NS_BOLD_24, 34, 34, 34, 0};
    const GX_PROGRESS_BAR_INFO bottom = {0, 1, 1, GX_FONT_ID_NS_BOLD_24, 34, 34, 34, 0};
    r = rect(97, 412, 152, 457);
    gx_progress_bar_create(&sc.heater_top, "heater top", W(&sc.heater), &top,
                           GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_PROGRESS_VERTICAL, 0, &r);
    r = rect(97, 461, 152, 468);
    gx_progress_bar_create(&sc.heater_bottom, "heater bottom", W(&sc.heater), &bottom,
                           GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_PROGRESS_VERTICAL, 0, &r);
    for (GX_PROGRESS_BAR* bar : {&sc.heater_top, &sc.heater_bottom}) {
        gx_widget_fill_color_set(W(bar), GX_COLOR_ID_A_KRV_BLACK, GX_COLOR_ID_A_KRV_RED,
                                 GX_COLOR_ID_A_KRV_BLACK);
    }
    r = rect(90, 405, 159, 474);
    // Created after the bars, over the heater's whole area, as the mask above them.
    gx_pixelmap_prompt_create(&sc.heater_mask, "heater mask", W(&sc.heater), 0,
                              GX_PIXELMAP_ID_C1_H_IN_ACT_MAS_3, GX_STYLE_ENABLED, 0, &r);
    r = rect(170, 405, 239, 474);
    gx_pixelmap_button_create(&sc.alarm, "alarm", s, GX_PIXELMAP_ID_C1_H_IN_ALRT_HIGH_R, 0, 0,
                              GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, 0, &r);
    // The icon is a child on the same rectangle as its parent, drawn over it.
    gx_pixelmap_button_create(&sc.alarm_icon, "alarm icon", W(&sc.alarm), GX_PIXELMAP_ID_C1_H_IN_ALRT_HIGH, 0,
                              0, GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, 15, &r);
    r = rect(250, 405, 319, 474);
    gx_pixelmap_button_create(&sc.door, "door", s, GX_PIXELMAP_ID_T_IN_DR_ALRT_AJAR_Y, 0, 0,
                              GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, 0, &r);
    gx_pixelmap_button_create(&sc.door_icon, "door icon", W(&sc.door), GX_PIXELMAP_ID_T_IN_DR_ALRT_AJAR, 0, 0,
                              GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, 0, &r);
    r = rect(330, 405, 399, 474);
    gx_pixelmap_prompt_create(&sc.check, "check", s, 0, GX_PIXELMAP_ID_T_BT_CHECKMARK,
                              GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, 99, &r);
    r = rect(410, 412, 474, 467);
    gx_button_create(&sc.plain, "plain", s, GX_STYLE_ENABLED | GX_STYLE_BORDER_THICK, 72, &r);
    gx_widget_fill_color_set(W(&sc.plain), GX_COLOR_ID_A_KRV_DARK_GREY, GX_COLOR_ID_A_KRV_LIGHT_BLUE,
                             GX_COLOR_ID_A_KRV_DARK_GREY);
    gx_widget_attach(root, s);
}

// The test screen drawn with the display's own fonts and images: its golden picture is the
// documentation's docs/images/gui-test-screen.png.
TEST_F(Golden, TheTestScreenWithTheDisplayResources) {
    // Set after SetUp, which resets it, and before run, where define reads it.
    product_resources = true;
    run([&] { build_showcase(root); },
        [&] {
            // Inside key 1, "W", at 490..559 by 130..173; with no pen up it stays pushed.
            pen(GX_EVENT_PEN_DOWN, 530, 150); // "W" held down
            wait_ms(50);
        },
        150 * kMillisecond);
    // A relative path, so the PNG is written under the source folder.
    expect_golden("test-screen", frame_hash(), "docs/images/gui-test-screen.png");
}

} // namespace
} // namespace guitest
