// The home screen drawn as its table builds it, with the outline of every widget drawn over it:
// the outlines of the built widgets must be exactly the outlines of the listed rectangles.
// docs/images/screens/MainScreen-outlines.png is this picture (TLQ_SCREENS_UPDATE=1 rewrites it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/AppVariables.h"
#include "screen_build.h"
#include "screen_listing.h"
#include "sim/devices/lcd_controller.h"

namespace {

using screen_listing::Rect;
using tlq::test::kScreenHeight;
using tlq::test::kScreenWidth;

constexpr std::uint16_t kOutline = 0xF81F; // magenta

// The one-pixel outline of `r`, as far as it lies on the display.
void outline(std::vector<bool>* mask, const Rect& r) {
    auto set = [&](int x, int y) {
        if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight) {
            (*mask)[static_cast<std::size_t>(y * kScreenWidth + x)] = true;
        }
    };
    for (int x = r.left; x <= r.right; ++x) {
        set(x, r.top);
        set(x, r.bottom);
    }
    for (int y = r.top; y <= r.bottom; ++y) {
        set(r.left, y);
        set(r.right, y);
    }
}

void outline_built(std::vector<bool>* mask, const GX_WIDGET* parent, int* count) {
    for (const GX_WIDGET* c = parent->gx_widget_first_child; c != nullptr; c = c->gx_widget_next) {
        const GX_RECTANGLE& s = c->gx_widget_size;
        outline(mask, {s.gx_rectangle_left, s.gx_rectangle_top, s.gx_rectangle_right, s.gx_rectangle_bottom});
        ++*count;
        outline_built(mask, c, count);
    }
}

TEST(ScreenOutlines, TheHomeScreenWidgetsLieWhereTheLayoutPutsThem) {
    ASSERT_EQ(tlq::test::build_all_screens(), TLQ_GUI_SCREEN_COUNT);
    gRamConfig.MainTemp_SetPoint = 37.0f; // what the home screen's handler shows when it is attached
    tlq::test::draw_screen(gx_widget_of(&MainScreen));
    std::vector<std::uint16_t> picture = tlq::test::screen_frame();

    std::vector<bool> built(picture.size(), false);
    int built_count = 0;
    outline(&built, {0, 2, 799, 481});
    outline_built(&built, gx_widget_of(&MainScreen), &built_count);

    std::vector<bool> listed(picture.size(), false);
    const auto rows = screen_listing::read().widgets_of("MainScreen");
    outline(&listed, {0, 2, 799, 481});
    for (const auto& row : rows) {
        outline(&listed, row.rect);
    }
    EXPECT_EQ(built_count, static_cast<int>(rows.size()));
    EXPECT_EQ(rows.size(), 32u); // 29 rows and the header's three widgets
    std::size_t differing = 0;
    for (std::size_t i = 0; i < picture.size(); ++i) {
        differing += built[i] != listed[i];
    }
    EXPECT_EQ(differing, 0u) << "pixels on one set of outlines only";

    // The screen is drawn two pixels lower than the display's top: the header band starts at row 2,
    // and its bottom rows are off the display.
    EXPECT_TRUE(listed[static_cast<std::size_t>(2 * kScreenWidth + 400)]);
    EXPECT_FALSE(listed[static_cast<std::size_t>(0 * kScreenWidth + 400)]);

    for (std::size_t i = 0; i < picture.size(); ++i) {
        if (built[i]) {
            picture[i] = kOutline;
        }
    }
    const bool update = std::getenv("TLQ_SCREENS_UPDATE") != nullptr;
    const std::string file = update
                                 ? std::string(TLQ_REPO_DIR) + "/docs/images/screens/MainScreen-outlines.png"
                                 : std::string(TLQ_TEST_OUTPUT_DIR) + "/MainScreen-outlines.png";
    std::string error;
    EXPECT_TRUE(sim::write_png_rgb565(file, picture.data(), kScreenWidth, kScreenHeight, &error)) << error;
}

} // namespace
