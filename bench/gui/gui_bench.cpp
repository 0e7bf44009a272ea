// Drawing cost of the GUI layer on the host, with the display's own resources: a full-screen
// redraw of a screen with a full-screen wallpaper and about thirty widgets, full redraws of the
// firmware's own 25 screens, and the typical dirty-area redraws of the home screen's refresh (a
// transparent prompt's text over the wallpaper, the large temperature digits, a status line near
// the bottom of the wallpaper, the heater bar of the firmware's home screen). Counters: pixels
// written into the canvas per redraw, and as screens' worth (384,000 pixels); packets of
// compressed images read per redraw.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "gx_api.h"
#include "gx_studio.h"
#include "platform/kernel/host/tx_sim.h"
#include "sim/board/board.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/screens/screen_build.h"
#include "ui/tables/TLQ_Gui_resources.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 480;

std::uint16_t g_frame[kWidth * kHeight];
GX_DISPLAY g_display;
GX_CANVAS g_canvas;
GX_WINDOW_ROOT g_root;
GX_STUDIO_DISPLAY_INFO g_table[1];

GX_WINDOW g_screen;
GX_PROMPT g_prompts[12];
GX_PROMPT g_status; // a status line near the bottom
GX_PROMPT g_temperature;
GX_PIXELMAP_BUTTON g_buttons[10];
GX_MULTI_LINE_TEXT_VIEW g_view;
GX_PROGRESS_BAR g_bar;

// Presenting is the display driver's business; the benchmark measures the drawing alone.
VOID present(GX_CANVAS*, const GX_RECTANGLE*) {}

UINT driver_setup(GX_DISPLAY* display) {
    display->gx_display_driver.gx_display_driver_buffer_toggle = present;
    return GX_SUCCESS;
}

void build() {
    // Each benchmark starts on a kernel of its own: the GUI creates its objects again.
    tx_sim_reset();
    gx_system_initialize();
    g_table[0] = GX_STUDIO_DISPLAY_INFO{"disp_1",
                                        "disp_1_canvas",
                                        disp_1_theme_table,
                                        disp_1_language_table,
                                        DISP_1_THEME_TABLE_SIZE,
                                        DISP_1_LANGUAGE_TABLE_SIZE,
                                        DISP_1_STRING_TABLE_SIZE,
                                        kWidth,
                                        kHeight,
                                        &g_display,
                                        &g_canvas,
                                        &g_root,
                                        g_frame,
                                        sizeof(g_frame),
                                        GX_COLOR_FORMAT_565RGB,
                                        0};
    GX_WINDOW_ROOT* root = nullptr;
    gx_studio_display_configure_from(g_table, 1, 0, driver_setup, 0, 0, &root);
    GX_RECTANGLE r = {0, 0, 799, 479};
    gx_window_create(&g_screen, "screen", nullptr, GX_STYLE_ENABLED, 0, &r);
    gx_window_wallpaper_set(&g_screen, GX_PIXELMAP_ID_S_BG_MAIN_SCN, GX_FALSE);
    GX_WIDGET* s = gx_widget_of(&g_screen);
    for (int i = 0; i < 12; ++i) {
        r = GX_RECTANGLE{(GX_VALUE)(10 + (i % 3) * 260), (GX_VALUE)(40 + (i / 3) * 40),
                         (GX_VALUE)(260 + (i % 3) * 260), (GX_VALUE)(75 + (i / 3) * 40)};
        gx_prompt_create(&g_prompts[i], "prompt", s, GX_STRING_ID_T_TEMPERATURE,
                         GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_LEFT, 0, &r);
        gx_prompt_font_set(&g_prompts[i], GX_FONT_ID_NS_BOLD_24);
        gx_prompt_text_color_set(&g_prompts[i], GX_COLOR_ID_A_KRV_WHITE, GX_COLOR_ID_A_KRV_WHITE,
                                 GX_COLOR_ID_A_KRV_WHITE);
    }
    r = GX_RECTANGLE{180, 350, 620, 389};
    gx_prompt_create(&g_status, "status", s, 0,
                     GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER, 0, &r);
    gx_prompt_font_set(&g_status, GX_FONT_ID_NS_BOLD_24);
    gx_prompt_text_color_set(&g_status, GX_COLOR_ID_A_KRV_WHITE, GX_COLOR_ID_A_KRV_WHITE,
                             GX_COLOR_ID_A_KRV_WHITE);
    r = GX_RECTANGLE{202, 200, 457, 388};
    gx_prompt_create(&g_temperature, "temperature", s, 0,
                     GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_RIGHT, 0, &r);
    gx_prompt_font_set(&g_temperature, GX_FONT_ID_NS_REG_120);
    gx_prompt_text_color_set(&g_temperature, GX_COLOR_ID_A_KRV_WHITE, GX_COLOR_ID_A_KRV_WHITE,
                             GX_COLOR_ID_A_KRV_WHITE);
    gx_prompt_text_set(&g_temperature, "37.4");
    for (int i = 0; i < 10; ++i) {
        r = GX_RECTANGLE{(GX_VALUE)(5 + i * 80), 405, (GX_VALUE)(74 + i * 80), 474};
        gx_pixelmap_button_create(&g_buttons[i], "task", s,
                                  GX_PIXELMAP_ID_T_BT_ARRFWD + (GX_RESOURCE_ID)(i % 20), 0, 0,
                                  GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT, (USHORT)(i + 1), &r);
    }
    r = GX_RECTANGLE{500, 200, 790, 300};
    gx_multi_line_text_view_create(&g_view, "view", s, GX_STRING_ID_DATALOG_WAIT_MSG,
                                   GX_STYLE_ENABLED | GX_STYLE_TRANSPARENT | GX_STYLE_TEXT_CENTER, 0, &r);
    gx_multi_line_text_view_font_set(&g_view, GX_FONT_ID_NS_BOLD_24);
    const GX_PROGRESS_BAR_INFO info = {0, 100, 40, GX_FONT_ID_NS_BOLD_24, 34, 34, 34, 0};
    r = GX_RECTANGLE{500, 320, 790, 350};
    gx_progress_bar_create(&g_bar, "bar", s, &info,
                           GX_STYLE_ENABLED | GX_STYLE_PROGRESS_PERCENT | GX_STYLE_PROGRESS_TEXT_DRAW, 0, &r);
    gx_widget_attach(gx_widget_of(root), s);
    gx_widget_show(gx_widget_of(root));
    gx_system_canvas_refresh();
}

GX_DRAW_STATISTICS statistics() {
    GX_DRAW_STATISTICS s = {};
    gx_system_draw_statistics_get(&s);
    return s;
}

constexpr double kScreenPixels = 800.0 * 480.0;

void report(benchmark::State& state, const GX_DRAW_STATISTICS& before) {
    const GX_DRAW_STATISTICS after = statistics();
    const double n = static_cast<double>(state.iterations());
    const double pixels = static_cast<double>(after.pixels_written - before.pixels_written);
    state.counters["pixels"] = benchmark::Counter(pixels / n);
    state.counters["screens"] = benchmark::Counter(pixels / n / kScreenPixels);
    state.counters["packets"] = benchmark::Counter(
        static_cast<double>(after.pixelmap_packets_read - before.pixelmap_packets_read) / n);
}

void BM_FullScreenRedraw(benchmark::State& state) {
    build();
    const GX_DRAW_STATISTICS before = statistics();
    for (auto _ : state) {
        gx_system_dirty_mark(gx_widget_of(&g_root));
        gx_system_canvas_refresh();
    }
    report(state, before);
}
BENCHMARK(BM_FullScreenRedraw)->Unit(benchmark::kMicrosecond);

// A status line of the home screen changes: a transparent prompt over the wallpaper.
void BM_DirtyAreaPromptText(benchmark::State& state) {
    build();
    const GX_DRAW_STATISTICS before = statistics();
    bool flip = false;
    for (auto _ : state) {
        gx_prompt_text_set(&g_prompts[4], flip ? "Door open" : "Door closed");
        flip = !flip;
        gx_system_canvas_refresh();
    }
    report(state, before);
}
BENCHMARK(BM_DirtyAreaPromptText)->Unit(benchmark::kMicrosecond);

// The home screen's one-second refresh of the large temperature digits.
void BM_DirtyAreaTemperature(benchmark::State& state) {
    build();
    const GX_DRAW_STATISTICS before = statistics();
    int tenths = 370;
    for (auto _ : state) {
        char text[24];
        std::snprintf(text, sizeof(text), "%d.%d", tenths / 10, tenths % 10);
        tenths = tenths == 380 ? 370 : tenths + 1;
        gx_prompt_text_set(&g_temperature, text);
        gx_system_canvas_refresh();
    }
    report(state, before);
}
BENCHMARK(BM_DirtyAreaTemperature)->Unit(benchmark::kMicrosecond);

// A status line near the bottom of the screen changes: the redraw starts 350 rows down the
// wallpaper.
void BM_DirtyAreaBottomStatus(benchmark::State& state) {
    build();
    const GX_DRAW_STATISTICS before = statistics();
    bool flip = false;
    for (auto _ : state) {
        gx_prompt_text_set(&g_status, flip ? "Door open" : "Door closed");
        flip = !flip;
        gx_system_canvas_refresh();
    }
    report(state, before);
}
BENCHMARK(BM_DirtyAreaBottomStatus)->Unit(benchmark::kMicrosecond);

// A fresh kernel with the firmware's screens built from their tables. The home screens read the
// real-time clock when they are shown: it keeps its image in `dir`.
bool build_firmware_screens(benchmark::State& state, const tlq::test::TempDir& dir) {
    tx_sim_reset();
    if (!sim::board().rtc().attached() && !sim::board().rtc().attach(dir.file("rtc.bin"))) {
        state.SkipWithError("cannot attach the real-time clock");
        return false;
    }
    tlq::test::build_all_screens();
    return true;
}

// The home screen's redraw once a second, as the firmware's own screen table builds it: the
// heater bar's area (56 x 46 pixels), drawn from the screen's compressed wallpaper up through
// the button image, the bars and the mask image over them.
void BM_DirtyAreaHomeHeaterBar(benchmark::State& state) {
    tlq::test::TempDir dir;
    if (!build_firmware_screens(state, dir)) {
        return;
    }
    tlq::test::draw_screen(gx_widget_of(&MainScreen));
    const GX_DRAW_STATISTICS before = statistics();
    bool flip = false;
    for (auto _ : state) {
        gx_progress_bar_value_set(&MainScreen.MainScreen_HeatActivatedProgress, flip ? 250 : 700);
        flip = !flip;
        gx_system_canvas_refresh();
    }
    report(state, before);
}
BENCHMARK(BM_DirtyAreaHomeHeaterBar)->Unit(benchmark::kMicrosecond);

// Full redraws of the firmware's 25 screens as their tables build them (one screen per
// iteration, in table order); "worst" is the largest share of a screen's pixels written.
void BM_FullRedrawOfEachScreen(benchmark::State& state) {
    tlq::test::TempDir dir;
    if (!build_firmware_screens(state, dir)) {
        return;
    }
    std::size_t next = 0;
    double worst = 0;
    const GX_DRAW_STATISTICS before = statistics();
    for (auto _ : state) {
        const GX_STUDIO_WIDGET_ENTRY& e = TLQ_Gui_widget_table[next];
        next = TLQ_Gui_widget_table[next + 1].widget_information != nullptr ? next + 1 : 0;
        state.PauseTiming();
        tlq::test::draw_screen(e.widget);
        const ULONG start = statistics().pixels_written;
        state.ResumeTiming();
        gx_system_dirty_mark(gx_widget_of(tlq::test::screen_root()));
        gx_system_canvas_refresh();
        const double share = static_cast<double>(statistics().pixels_written - start) / kScreenPixels;
        worst = share > worst ? share : worst;
    }
    state.counters["worst"] = benchmark::Counter(worst);
    (void)before;
}
BENCHMARK(BM_FullRedrawOfEachScreen)->Unit(benchmark::kMicrosecond);

} // namespace
