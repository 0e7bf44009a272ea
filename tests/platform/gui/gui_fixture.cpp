/*
 * Sets up a GUI on the simulated kernel before each test and runs it. SetUp rebuilds the fonts,
 * pixelmaps, theme and two display tables in namespace-scope storage. run then hands define to the
 * kernel as its application definition. define brings up the GUI system, the display adaptation
 * over the two frame buffers, and the root, creates a parentless runner widget, applies the test's
 * setup, starts the system and starts the driver thread that plays the script. The script reaches
 * the GUI thread through events: pen sends touches, and on_gui sends an application event to the
 * runner and blocks on done_ until runner_process has run the function. The static self links the
 * kernel callbacks, which get no fixture pointer, to the running test.
 */
#include "tests/platform/gui/gui_fixture.h"

#include <cstring>
#include <memory>

#include "ui/tables/TLQ_Gui_resources.h"

namespace guitest {

namespace {

// The product's colour table (RGB565).
const GX_COLOR kColors[40] = {0x0000, 0x7BEF, 0xE71C, 0x9CCE, 0x74D5, 0x0000, 0xFFFF, 0x0017, 0x8410, 0xDEDB,
                              0xE60C, 0xFFDC, 0xFF76, 0x0000, 0xBDD7, 0x7BEF, 0xFFFF, 0xE71C, 0x0000, 0xC618,
                              0xFFFF, 0x0000, 0x8410, 0xC618, 0xE60C, 0xA514, 0x7BEF, 0xFFFF, 0x7BEF, 0x057D,
                              0x03D7, 0xCE79, 0x73CF, 0xF79E, 0x0000, 0xFE20, 0xF800, 0x000C, 0x2444, 0xFFFF};

// ----- block font -----
GX_UBYTE g_solid[5 * 8];
// Coverage 128 of 255 in every pixel, used only by the glyph of "h"; g_solid is full coverage
// (255), so a test can tell the two apart.
GX_UBYTE g_half[5 * 8];
// Full coverage for the 3 x 3 degree glyph on the fonts' second page.
GX_UBYTE g_degree_map[3 * 3];
// One glyph per printable ASCII code 32..126, indexed by code minus 32, shared by both fonts.
GX_GLYPH g_glyphs[95];
GX_GLYPH g_degree_glyph;
GX_FONT g_degree_page;
GX_FONT g_block_font;
GX_FONT g_tall_font;
// The theme's font table: id 0 is the block font, id 1 the tall font, both over the same glyphs
// and degree page.
const GX_FONT* g_fonts[2] = {&g_block_font, &g_tall_font};

// Runs in every SetUp, so the static glyph data and font records are rewritten before each test.
void make_fonts() {
    std::memset(g_solid, 255, sizeof(g_solid));
    std::memset(g_half, 128, sizeof(g_half));
    std::memset(g_degree_map, 255, sizeof(g_degree_map));
    for (int i = 0; i < 95; ++i) {
        const int cp = 32 + i;
        GX_GLYPH& g = g_glyphs[i];
        // The space keeps its advance of 6 but has no map and zero size, so it moves the pen
        // without drawing.
        g.gx_glyph_map = cp == ' ' ? nullptr : (cp == 'h' ? g_half : g_solid);
        g.gx_glyph_ascent = 8;
        g.gx_glyph_descent = 0;
        g.gx_glyph_advance = 6;
        g.gx_glyph_leading = 0;
        g.gx_glyph_width = cp == ' ' ? 0 : 5;
        g.gx_glyph_height = cp == ' ' ? 0 : 8;
    }
    g_degree_glyph = GX_GLYPH{g_degree_map, 8, 0, 4, 0, 3, 3};
    // The degree sign's page covers code 176 alone, with no further page, so the degree sign of
    // kStrDegree is found by chaining from the main page.
    g_degree_page = GX_FONT{GX_FONT_FORMAT_8BPP, 0, 0, 10, 8, 176, 176, &g_degree_glyph, nullptr};
    g_block_font = GX_FONT{GX_FONT_FORMAT_8BPP, 0, 0, 10, 8, 32, 126, g_glyphs, &g_degree_page};
    // Differs from the block font only in line height, 20 instead of 10.
    g_tall_font = GX_FONT{GX_FONT_FORMAT_8BPP, 0, 0, 20, 8, 32, 126, g_glyphs, &g_degree_page};
}

// ----- pixelmaps -----
std::vector<GX_UBYTE> g_map_data[kMapCount];
// Each g_maps[id] points into g_map_data[id], so that vector must stay untouched until set_map
// replaces both for the same id.
GX_PIXELMAP g_maps[kMapCount];
// The theme's pixelmap table, indexed by Maps id; id 0 (kMapNone) stays null.
const GX_PIXELMAP* g_map_table[kMapCount];

// Appends v low byte first: 0x8000FF00 gives the bytes 00 FF 00 80.
void put32(std::vector<GX_UBYTE>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<GX_UBYTE>(v >> (8 * i)));
    }
}

// Run-length packets of the documented format over 32-bit pixels.
std::vector<GX_UBYTE> compress32(const std::vector<std::uint32_t>& pixels) {
    // Each pixel becomes its own 4-byte vector so compress_pixels compares whole pixels, not
    // single bytes.
    std::vector<std::vector<GX_UBYTE>> bytes;
    for (std::uint32_t p : pixels) {
        bytes.emplace_back();
        put32(bytes.back(), p);
    }
    return compress_pixels(bytes);
}

// Moves the data into its owning vector before taking the pointer and size, so the pixelmap never
// points at the moved-from argument; only the colour-keyed map passes a key.
void set_map(Maps id, int w, int h, GX_UBYTE format, GX_UBYTE flags, std::vector<GX_UBYTE> data,
             GX_COLOR key = 0) {
    g_map_data[id] = std::move(data);
    g_maps[id] = GX_PIXELMAP{1,
                             0,
                             flags,
                             format,
                             g_map_data[id].data(),
                             static_cast<std::uint32_t>(g_map_data[id].size()),
                             key,
                             static_cast<GX_VALUE>(w),
                             static_cast<GX_VALUE>(h)};
    g_map_table[id] = &g_maps[id];
}

std::vector<std::uint32_t> filled(int w, int h, std::uint32_t argb) {
    // The count is widened to size_t before multiplying, so 800 x 480 and larger do not overflow
    // int.
    return std::vector<std::uint32_t>(static_cast<std::size_t>(w) * h, argb);
}

// Rebuilds every test pixelmap, including the full-screen wallpaper, each time SetUp runs.
void make_maps() {
    // Nulls the whole table first so id 0, and any id without a set_map call, stays empty.
    for (auto& m : g_map_table) {
        m = nullptr;
    }
    std::vector<std::uint32_t> argb(kArgbPixels, kArgbPixels + 8);
    std::vector<GX_UBYTE> raw;
    for (std::uint32_t p : argb) {
        put32(raw, p);
    }
    set_map(kMapArgb, 4, 2, GX_COLOR_FORMAT_32ARGB, GX_PIXELMAP_ALPHA, raw);
    // No two neighbouring pixels of kArgbPixels are equal, so all 8 go into one literal packet:
    // header 0x07, then 32 bytes.
    set_map(kMapArgbRle, 4, 2, GX_COLOR_FORMAT_32ARGB, GX_PIXELMAP_ALPHA | GX_PIXELMAP_COMPRESSED,
            compress32(argb));
    std::vector<GX_UBYTE> key;
    // Two bytes per pixel, low byte first; the four corners get 0xF81F, the value set_map passes
    // as the key.
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const bool corner = (x == 0 || x == 3) && (y == 0 || y == 3);
            const std::uint16_t v = corner ? 0xF81F : 0x07E0;
            key.push_back(static_cast<GX_UBYTE>(v));
            key.push_back(static_cast<GX_UBYTE>(v >> 8));
        }
    }
    set_map(kMap565Key, 4, 4, GX_COLOR_FORMAT_565RGB, GX_PIXELMAP_TRANSPARENT, key, 0xF81F);
    // The RGB565 bands are widened by shifting each channel up, so a 5-bit 31 becomes 248 and a
    // 6-bit 63 becomes 252. rgb565 of those gives back the same 565 value, so the drawn wallpaper
    // can match wallpaper_color exactly.
    std::vector<std::uint32_t> wall(static_cast<std::size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const std::uint16_t c = wallpaper_color(x, y);
            const unsigned r = (c >> 11) << 3;
            const unsigned g = ((c >> 5) & 0x3F) << 2;
            const unsigned b = (c & 0x1F) << 3;
            wall[static_cast<std::size_t>(y) * kWidth + x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    set_map(kMapWallpaper, kWidth, kHeight, GX_COLOR_FORMAT_32ARGB,
            GX_PIXELMAP_ALPHA | GX_PIXELMAP_COMPRESSED, compress32(wall));
    // 4900 equal transparent pixels pack as 38 repeat packets of 128 (header 0xFF) and one of 36
    // (header 0xA3).
    set_map(kMapClear, 70, 70, GX_COLOR_FORMAT_32ARGB, GX_PIXELMAP_ALPHA | GX_PIXELMAP_COMPRESSED,
            compress32(filled(70, 70, 0x00000000u)));
    std::vector<GX_UBYTE> icon;
    for (std::uint32_t p : filled(10, 10, 0xFFFFFFFFu)) {
        put32(icon, p);
    }
    set_map(kMapIcon, 10, 10, GX_COLOR_FORMAT_32ARGB, GX_PIXELMAP_ALPHA, icon);
    std::vector<GX_UBYTE> blue;
    for (std::uint32_t p : filled(10, 10, 0xFF0000FFu)) {
        put32(blue, p);
    }
    set_map(kMapIconPushed, 10, 10, GX_COLOR_FORMAT_32ARGB, GX_PIXELMAP_ALPHA, blue);
    set_map(kMapHalfWhite, 70, 70, GX_COLOR_FORMAT_32ARGB, GX_PIXELMAP_ALPHA | GX_PIXELMAP_COMPRESSED,
            compress32(filled(70, 70, 0x80FFFFFFu)));
    // Row-major with 37 per row, so the stream order is the linear index stripes_argb works on.
    std::vector<std::uint32_t> stripes;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 37; ++x) {
            stripes.push_back(stripes_argb(x, y));
        }
    }
    set_map(kMapStripes, 37, 40, GX_COLOR_FORMAT_32ARGB, GX_PIXELMAP_ALPHA | GX_PIXELMAP_COMPRESSED,
            compress32(stripes));
}

// ----- strings, theme, display -----
const GX_STRING kStrings[kStrCount] = {{"", 0},
                                       {"AB", 2},
                                       {"Hello", 5},
                                       {"1\xC2\xB0"
                                        "C",
                                        4},
                                       {"AB\rCD", 5}};
// One language whose table is kStrings in Strings order; lengths count bytes, so the UTF-8 degree
// string has length 4.
const GX_STRING* const kLanguages[1] = {kStrings};

GX_THEME g_theme;
const GX_THEME* g_themes[1] = {&g_theme};
GX_DISPLAY g_display;
GX_CANVAS g_canvas;
GX_WINDOW_ROOT g_root;
// Display table with the test resources; define uses it unless product_resources is set.
GX_STUDIO_DISPLAY_INFO g_display_table[1];
// Copy of the test table with the product's names, themes and languages, filled in SetUp.
GX_STUDIO_DISPLAY_INFO g_product_display_table[1];

// ----- display adaptation over test frame buffers -----
std::uint16_t g_fb[2][kWidth * kHeight];
sf_el_gx_ctrl_t g_el_ctrl;
// The last field is the byte size of one buffer: 800 * 480 * 2 = 768000.
const sf_el_gx_cfg_t g_el_cfg = {kWidth, kHeight, GX_COLOR_FORMAT_565RGB, g_fb[0], g_fb[1], sizeof(g_fb[0])};

// Parentless, so it is never drawn; it only receives the application events from on_gui.
GX_WIDGET g_runner;
// Static so the driver thread's stack outlives define.
unsigned char g_driver_stack[8192];

} // namespace

// Greedy packing: if the next pixel equals the current one, it writes a repeat packet (header 0x80
// | (count - 1), then the pixel once). Otherwise it writes a literal packet (header count - 1,
// then each pixel). Both kinds are capped at 128 pixels so the count fits in 7 bits. A literal
// stops before a pixel equal to its predecessor. Example: A A A B C gives 0x82 A, then 0x01 B C.
// Empty input gives empty output.
std::vector<GX_UBYTE> compress_pixels(const std::vector<std::vector<GX_UBYTE>>& pixels) {
    std::vector<GX_UBYTE> out;
    std::size_t i = 0;
    while (i < pixels.size()) {
        std::size_t run = 1;
        while (i + run < pixels.size() && run < 128 && pixels[i + run] == pixels[i]) {
            ++run;
        }
        if (run >= 2) {
            out.push_back(static_cast<GX_UBYTE>(0x80 | (run - 1)));
            out.insert(out.end(), pixels[i].begin(), pixels[i].end());
            i += run;
            continue;
        }
        std::size_t lit = 1;
        while (i + lit < pixels.size() && lit < 128 && pixels[i + lit] != pixels[i + lit - 1]) {
            ++lit;
        }
        out.push_back(static_cast<GX_UBYTE>(lit - 1));
        for (std::size_t k = 0; k < lit; ++k) {
            out.insert(out.end(), pixels[i + k].begin(), pixels[i + k].end());
        }
        i += lit;
    }
    return out;
}

const std::uint32_t kArgbPixels[8] = {0xFFFF0000u, 0x00000000u, 0x8000FF00u, 0xFF0000FFu,
                                      0x40FFFFFFu, 0xFF000000u, 0xFFFFFFFFu, 0x00000000u};

// The band steps by one every 100 px across and every 60 px down, modulo 4: at (250, 130) it is (2
// + 2) % 4 = 0, so the first colour.
std::uint16_t wallpaper_color(int x, int y) {
    // Bands of 100 x 60 pixels in four colours.
    static const std::uint16_t kBands[4] = {0x8010, 0x0410, 0x4208, 0x2945};
    return kBands[(x / 100 + y / 60) % 4];
}

// i is the pixel's place in the row-major stream of the 37-wide map. In each block of 50, places
// 0..29 take one run colour chosen by block number modulo 5, and 30..49 cycle the three changing
// colours by i % 3, so neighbours differ. Example: (13, 1) is i = 50, the start of block 1, so
// kRuns[1].
std::uint32_t stripes_argb(int x, int y) {
    static const std::uint32_t kRuns[5] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu};
    static const std::uint32_t kChanging[3] = {0xFF808080u, 0xFFFFFFFFu, 0xFF400040u};
    const int i = y * 37 + x;
    return i % 50 < 30 ? kRuns[(i / 50) % 5] : kChanging[i % 3];
}

// Drops the low 3, 2 and 3 bits: rgb565(0, 0, 255) is 0x001F and rgb565(255, 255, 255) is 0xFFFF.
std::uint16_t rgb565(unsigned r, unsigned g, unsigned b) {
    return static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// Widens dst to 8 bits per channel by repeating the top bits (31 becomes 255). It then mixes each
// channel with the source by alpha out of 255, rounding to nearest, and narrows with rgb565.
// Example: white 0xFFFF under black at alpha 128 gives (255 * 127 + 127) / 255 = 127 per channel,
// so 0x7BEF. Alpha 0 returns dst unchanged.
std::uint16_t blend565(std::uint16_t dst, std::uint32_t argb) {
    const unsigned a = argb >> 24;
    const unsigned s[3] = {(argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF};
    const unsigned r5 = dst >> 11;
    const unsigned g6 = (dst >> 5) & 0x3F;
    const unsigned b5 = dst & 0x1F;
    const unsigned d[3] = {(r5 << 3) | (r5 >> 2), (g6 << 2) | (g6 >> 4), (b5 << 3) | (b5 >> 2)};
    unsigned o[3];
    for (int i = 0; i < 3; ++i) {
        o[i] = (s[i] * a + d[i] * (255 - a) + 127) / 255;
    }
    return rgb565(o[0], o[1], o[2]);
}

// id must be below 40, the size of kColors; the entry is returned as its RGB565 value.
std::uint16_t product_color(GX_RESOURCE_ID id) {
    return static_cast<std::uint16_t>(kColors[id]);
}

// Corners are inclusive, so rect(0, 0, 799, 479) covers the whole 800 x 480 screen.
GX_RECTANGLE rect(int left, int top, int right, int bottom) {
    return GX_RECTANGLE{static_cast<GX_VALUE>(left), static_cast<GX_VALUE>(top), static_cast<GX_VALUE>(right),
                        static_cast<GX_VALUE>(bottom)};
}

std::string event_name(const GX_EVENT* event) {
    const ULONG t = event->gx_event_type;
    switch (t) {
    case GX_EVENT_SHOW:
        return "SHOW";
    case GX_EVENT_FOCUS_GAINED:
        return "FOCUS";
    case GX_EVENT_TIMER:
        return "TIMER:" + std::to_string(event->gx_event_payload.gx_event_timer_id);
    case GX_EVENT_PEN_DOWN:
        return "DOWN";
    case GX_EVENT_PEN_UP:
        return "UP";
    case GX_EVENT_PEN_DRAG:
        return "DRAG";
    default:
        // A clicked signal carries the widget id above the low byte, so a click from id 9 prints
        // CLICK:9; any other event prints its raw type number.
        if (GX_EVENT_IS_SIGNAL(t) && (t & 0xFF) == GX_EVENT_CLICKED) {
            return "CLICK:" + std::to_string(t >> 8);
        }
        return "EVENT:" + std::to_string(t);
    }
}

// Set while a test runs so the static kernel and GUI callbacks, which get no fixture pointer, can
// reach it.
GuiTest* GuiTest::self = nullptr;

// Starts every test from scratch: a fresh simulated kernel, the panel powered on at time 0, and
// zeroed frame buffers and display control. Fonts, pixelmaps and theme are built before the
// display tables point at them.
void GuiTest::SetUp() {
    self = this;
    tx_sim_reset();
    sim::board().lcd().power_on(0);
    std::memset(g_fb, 0, sizeof(g_fb));
    std::memset(&g_el_ctrl, 0, sizeof(g_el_ctrl));
    make_fonts();
    make_maps();
    g_theme = GX_THEME{kColors, 40, g_fonts, 2, g_map_table, kMapCount, nullptr, 0, 0, 0};
    g_display_table[0] = GX_STUDIO_DISPLAY_INFO{"test display",
                                                "test canvas",
                                                g_themes,
                                                kLanguages,
                                                1,
                                                1,
                                                kStrCount,
                                                kWidth,
                                                kHeight,
                                                &g_display,
                                                &g_canvas,
                                                &g_root,
                                                nullptr,
                                                0,
                                                GX_COLOR_FORMAT_565RGB,
                                                0};
    // Starts as a copy so the display, canvas, root, size and format stay the test ones; only
    // names and resource tables change.
    g_product_display_table[0] = g_display_table[0];
    g_product_display_table[0].name = "disp_1";
    g_product_display_table[0].canvas_name = "disp_1_canvas";
    g_product_display_table[0].theme_table = disp_1_theme_table;
    g_product_display_table[0].language_table = disp_1_language_table;
    g_product_display_table[0].theme_table_size = DISP_1_THEME_TABLE_SIZE;
    g_product_display_table[0].language_table_size = DISP_1_LANGUAGE_TABLE_SIZE;
    g_product_display_table[0].string_table_size = DISP_1_STRING_TABLE_SIZE;
    // A test sets this after SetUp and before run, since define reads it.
    product_resources = false;
}

void GuiTest::TearDown() {
    tx_sim_reset();
    self = nullptr;
}

// Each step needs the one before: the display opens before it is configured, the canvas is bound
// to the root before the root is used, and the setup sees the root hidden until it is shown and
// the system started. Each ASSERT returns from define on failure, so the later steps are skipped.
void GuiTest::define(void*) {
    GuiTest* t = self;
    ASSERT_EQ(GX_SUCCESS, gx_system_initialize());
    std::memset(&g_el_ctrl, 0, sizeof(g_el_ctrl)); // a fresh power-on of the display
    ASSERT_EQ(SSP_SUCCESS, g_sf_el_gx_on_sf_el_gx.open(&g_el_ctrl, &g_el_cfg));
    GX_WINDOW_ROOT* root = nullptr;
    // Chooses the resources by the flag the test set after SetUp.
    const GX_STUDIO_DISPLAY_INFO* table = t->product_resources ? g_product_display_table : g_display_table;
    ASSERT_EQ(GX_SUCCESS,
              gx_studio_display_configure_from(table, 1, 0, g_sf_el_gx_on_sf_el_gx.setup, 0, 0, &root));
    ASSERT_EQ(SSP_SUCCESS, g_sf_el_gx_on_sf_el_gx.canvasInit(&g_el_ctrl, root));
    t->root = W(root);
    ASSERT_EQ(GX_SUCCESS, gx_widget_create(&g_runner, "runner", nullptr, 0, 0, nullptr));
    gx_widget_event_process_set(&g_runner, runner_process);
    if (t->setup_) {
        t->setup_();
    }
    gx_widget_show(t->root);
    ASSERT_EQ(GX_SUCCESS, gx_system_start());
    // Cleared so a second run within one test creates the semaphore and thread on blank control
    // blocks; the count starts at 0 so on_gui blocks until the runner puts it.
    std::memset(&t->done_, 0, sizeof(t->done_));
    tx_semaphore_create(&t->done_, "gui test done", 0);
    std::memset(&t->driver_, 0, sizeof(t->driver_));
    // Priority 10, preemption threshold 10 and time slice 1, started automatically; the script
    // runs once the kernel schedules this thread.
    tx_thread_create(&t->driver_, "gui test driver", driver_entry, 0, g_driver_stack, sizeof(g_driver_stack),
                     10, 10, 1, TX_AUTO_START);
}

// After the script the thread sleeps in 1000-tick steps forever, so it never returns; the run ends
// at the deadline set in run.
void GuiTest::driver_entry(ULONG) {
    if (self->script_) {
        self->script_();
    }
    for (;;) {
        tx_thread_sleep(1000);
    }
}

// Stores the setup and script where define and driver_entry find them through self, then sets the
// deadline before entering the kernel with define.
void GuiTest::run(std::function<void()> setup, std::function<void()> script, sim::Nanos until) {
    setup_ = std::move(setup);
    script_ = std::move(script);
    tx_sim_set_deadline(until);
    tx_sim_kernel_enter(&GuiTest::define);
}

// Sends a touch of the given type at (x, y) to the GUI system; the driver does not wait for it to
// be handled.
void GuiTest::pen(ULONG type, int x, int y) {
    GX_EVENT e = {};
    e.gx_event_type = type;
    e.gx_event_payload.gx_event_pointdata = GX_POINT{static_cast<GX_VALUE>(x), static_cast<GX_VALUE>(y)};
    gx_system_event_send(&e);
}

void GuiTest::wait_ms(unsigned ms) {
    // Rounds up to whole 10 ms ticks: 15 ms sleeps 2 ticks (20 ms), 10 ms sleeps 1, and 0 does not
    // sleep.
    tx_thread_sleep((ms + 9) / 10);
}

// Only the application event from on_gui does anything: it calls the function the payload points
// at, on the GUI thread, then releases the driver waiting in on_gui.
UINT GuiTest::runner_process(GX_WIDGET*, GX_EVENT* event) {
    if (event->gx_event_type == GX_FIRST_APP_EVENT) {
        (*static_cast<std::function<void()>*>(event->gx_event_payload.gx_event_dataptr))();
        tx_semaphore_put(&self->done_);
    }
    return GX_SUCCESS;
}

// The payload points at fn on the driver's stack, which stays valid because the call blocks on
// done_ until runner_process has run it. If the send fails, the ASSERT returns before waiting.
void GuiTest::on_gui(std::function<void()> fn) {
    GX_EVENT e = {};
    e.gx_event_type = GX_FIRST_APP_EVENT;
    e.gx_event_target = &g_runner;
    e.gx_event_payload.gx_event_dataptr = &fn;
    ASSERT_EQ(GX_SUCCESS, gx_system_event_send(&e));
    tx_semaphore_get(&done_, TX_WAIT_FOREVER);
}

const sf_el_gx_ctrl_t& GuiTest::display_control() {
    return g_el_ctrl;
}

unsigned GuiTest::now_ms() {
    // Virtual time, truncated to whole milliseconds.
    return static_cast<unsigned>(sim::clock().now() / sim::kMillisecond);
}

// Appends the virtual time, e.g. "key:DOWN@120".
void GuiTest::note(const std::string& what) {
    log.push_back(what + "@" + std::to_string(now_ms()));
}

// Cuts at the last '@', so only the time stamp goes, even if a name holds an '@'.
std::vector<std::string> GuiTest::events() const {
    std::vector<std::string> out;
    for (const std::string& line : log) {
        out.push_back(line.substr(0, line.rfind('@')));
    }
    return out;
}

// Routes the event to the base processing for the widget's type; the casts rely on the type field
// matching the widget's real structure. Unlisted types get plain widget processing.
UINT GuiTest::default_process(GX_WIDGET* widget, GX_EVENT* event) {
    switch (widget->gx_widget_type) {
    case GX_TYPE_WINDOW:
    case GX_TYPE_ROOT_WINDOW:
        return gx_window_event_process(reinterpret_cast<GX_WINDOW*>(widget), event);
    case GX_TYPE_BUTTON:
    case GX_TYPE_TEXT_BUTTON:
    case GX_TYPE_MULTI_LINE_TEXT_BUTTON:
    case GX_TYPE_PIXELMAP_BUTTON:
        return gx_button_event_process(reinterpret_cast<GX_BUTTON*>(widget), event);
    default:
        return gx_widget_event_process(widget, event);
    }
}

UINT GuiTest::logging_handler(GX_WIDGET* widget, GX_EVENT* event) {
    // Logged before dispatch, so the log shows every event even if the handler ignores it.
    self->note(std::string(widget->gx_widget_name) + ":" + event_name(event));
    auto it = self->handlers_.find(widget);
    if (it != self->handlers_.end()) {
        // A copy: the handler may replace itself.
        Handler h = it->second;
        return h(widget, event);
    }
    return default_process(widget, event);
}

// Uses the standard 64-bit FNV-1a start value and prime, fed each pixel's low byte then its high
// byte. It hashes the panel's captured picture, not the canvas, so only frames already switched
// onto the panel count.
std::uint64_t GuiTest::frame_hash() const {
    const std::vector<std::uint16_t> frame = sim::board().lcd().capture();
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint16_t p : frame) {
        h = (h ^ (p & 0xFF)) * 1099511628211ull;
        h = (h ^ (p >> 8)) * 1099511628211ull;
    }
    return h;
}

GX_DRAW_STATISTICS GuiTest::statistics() const {
    GX_DRAW_STATISTICS s = {};
    gx_system_draw_statistics_get(&s);
    return s;
}

} // namespace guitest
