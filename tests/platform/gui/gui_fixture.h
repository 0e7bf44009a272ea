// A GUI on the simulated kernel for the toolkit's tests: the display adaptation over two test
// frame buffers and the LCD controller model, small test resources with known geometry, a driver
// thread that plays a script (touches, waits, work run on the GUI thread), and a log of what
// handlers saw, stamped with virtual milliseconds.
//
// Test resources: colours are the product's colour table; font 0 is a block font (line height
// 10, baseline 8): every printable ASCII glyph is a solid 5 x 8 block with advance 6, except "h",
// whose block has coverage 128, and the space, which has no pixels; a second page holds the
// degree sign (3 x 3 block). Font 1 is the same with line height 20. Pixelmaps are listed in
// `Maps`.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "gx_api.h"
#include "gx_studio.h"
#include "platform/kernel/host/tx_sim.h"
#include "sf_el_gx_api.h"
#include "sim/board/board.h"

namespace guitest {

constexpr int kWidth = 800;
constexpr int kHeight = 480;

// Pixelmap ids of the test theme.
enum Maps : GX_RESOURCE_ID {
    kMapNone = 0,
    kMapArgb = 1,       // 4 x 2 ARGB with alpha, uncompressed (kArgbPixels)
    kMapArgbRle = 2,    // the same picture run-length compressed
    kMap565Key = 3,     // 4 x 4 RGB565 with colour key 0xF81F in the corners
    kMapWallpaper = 4,  // 800 x 480 ARGB, opaque, compressed: colour kWallpaperColor(x, y)
    kMapClear = 5,      // 70 x 70 fully transparent, compressed
    kMapIcon = 6,       // 10 x 10 opaque, 0xFFFFFF (white)
    kMapIconPushed = 7, // 10 x 10 opaque, 0x0000FF (blue)
    kMapHalfWhite = 8,  // 70 x 70 white at alpha 128, compressed
    kMapStripes = 9,    // 37 x 40 opaque, compressed: stripes_argb(x, y), packets across rows
    kMapCount
};

// The 4 x 2 ARGB picture: opaque red, transparent, green at alpha 128, opaque blue; then the
// bottom row white at alpha 64, opaque black, white at alpha 255, transparent black.
extern const std::uint32_t kArgbPixels[8];
std::uint16_t wallpaper_color(int x, int y);
// Pixels of kMapStripes: over the pixel stream, runs of 30 of one colour and stretches of 20
// that change at every pixel, so that packets of both kinds run on from row to row.
std::uint32_t stripes_argb(int x, int y);

// String ids of the test language.
enum Strings : GX_RESOURCE_ID {
    kStrEmpty = 0,
    kStrAB = 1,       // "AB"
    kStrHello = 2,    // "Hello"
    kStrDegree = 3,   // "1°C" (UTF-8)
    kStrTwoLines = 4, // "AB\rCD"
    kStrCount
};

// Run-length packets of the documented format over pixels of any size (each its bytes): one
// pixel repeated where two or more are equal, else the pixels one after another.
std::vector<GX_UBYTE> compress_pixels(const std::vector<std::vector<GX_UBYTE>>& pixels);

std::uint16_t rgb565(unsigned r, unsigned g, unsigned b);
// The blend the toolkit documents, per 8-bit channel.
std::uint16_t blend565(std::uint16_t dst, std::uint32_t argb);
std::uint16_t product_color(GX_RESOURCE_ID id);

// Names events the way the log shows them: SHOW, FOCUS, TIMER:id, DOWN, UP, DRAG, CLICK:id.
std::string event_name(const GX_EVENT* event);

using Handler = std::function<UINT(GX_WIDGET*, GX_EVENT*)>;

// The GX_WIDGET of any widget.
template <typename T> GX_WIDGET* W(T* widget) {
    return gx_widget_of(widget);
}

class GuiTest : public ::testing::Test {
  public:
    // The event function of test widgets: logs "name:EVENT@ms", then runs the widget's handler
    // from `on` or the kind's default processing.
    static UINT logging_handler(GX_WIDGET* widget, GX_EVENT* event);

  protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the kernel until `until`: `setup` in the application definition (the GUI initialised,
    // the display configured and bound, the root hidden), then the root is shown and the system
    // started, and a driver thread (priority 10) plays `script`.
    void run(std::function<void()> setup, std::function<void()> script, sim::Nanos until);

    // ----- in the script -----
    void pen(ULONG type, int x, int y);
    void tap(int x, int y) {
        pen(GX_EVENT_PEN_DOWN, x, y);
        pen(GX_EVENT_PEN_UP, x, y);
    }
    // Sleeps the driver thread (whole kernel ticks of 10 ms).
    void wait_ms(unsigned ms);
    // Runs `fn` on the GUI system thread (as an event of its own) and returns when it has run.
    void on_gui(std::function<void()> fn);

    // ----- handlers and the log -----
    void on(GX_WIDGET* widget, Handler handler) { handlers_[widget] = std::move(handler); }
    static UINT default_process(GX_WIDGET* widget, GX_EVENT* event);
    void note(const std::string& what);
    // Log lines without their time stamps.
    std::vector<std::string> events() const;
    std::vector<std::string> log;
    static unsigned now_ms();
    template <typename T> static std::string pushed_text(T& w) {
        return (W(&w)->gx_widget_status & GX_STATUS_BUTTON_PUSHED) != 0 ? "pushed" : "released";
    }

    // ----- the screen -----
    std::uint16_t px(int x, int y) const { return sim::board().lcd().pixel(x, y); }
    // FNV-1a over the RGB565 picture the panel shows.
    std::uint64_t frame_hash() const;
    GX_DRAW_STATISTICS statistics() const;
    // The display adaptation's control block (frames shown, frame starts not seen in time).
    static const sf_el_gx_ctrl_t& display_control();

    GX_WIDGET* root = nullptr;      // the root window
    bool product_resources = false; // the display's own resources in place of the test ones
    static GuiTest* self;

  private:
    static void driver_entry(ULONG);
    static void define(void*);
    static UINT runner_process(GX_WIDGET* widget, GX_EVENT* event);

    std::function<void()> setup_;
    std::function<void()> script_;
    std::map<GX_WIDGET*, Handler> handlers_;
    TX_THREAD driver_ = {};
    TX_SEMAPHORE done_ = {};
};

// Helpers to declare widgets quickly.
GX_RECTANGLE rect(int left, int top, int right, int bottom);

} // namespace guitest
