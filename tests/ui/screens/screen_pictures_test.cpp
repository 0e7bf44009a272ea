// Pictures of the display from a whole-firmware boot: the splash screen and the home screen after
// power-on, and every screen of the table opened through the screen manager, as its table draws
// it. With TLQ_SCREENS_UPDATE=1 they are written to docs/images/screens/, otherwise to the test's
// build folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "hmi_scenario.h"
#include "sim/board/board.h"
#include "ui/screens/chart/ChartScreens.h"

namespace {

using hmi_test::note;
using hmi_test::note_text;
using hmi_test::on_gui;
using hmi_test::reported_text;
using hmi_test::shown_name;
using hmi_test::wait_ms;
using sim::kSecond;
using tlq::test::reported;

std::string picture_folder() {
    return std::getenv("TLQ_SCREENS_UPDATE") != nullptr ? std::string(TLQ_REPO_DIR) + "/docs/images/screens/"
                                                        : std::string(TLQ_TEST_OUTPUT_DIR) + "/";
}

// FNV-1a of the picture the panel shows.
unsigned long long picture_hash() {
    unsigned long long h = 1469598103934665603ull;
    for (std::uint16_t p : sim::board().lcd().capture()) {
        h = (h ^ p) * 1099511628211ull;
    }
    return h;
}

void save(const std::string& name) {
    std::string error;
    if (!sim::board().lcd().save_png(picture_folder() + name + ".png", &error)) {
        note_text("save_error", error);
    }
}

TEST(ScreenPictures, PowerOnShowsTheSplashScreenThenTheHomeScreen) {
    const std::string r =
        hmi_test::boot(12 * kSecond, nullptr,
                       {{2 * kSecond,
                         [] {
                             save("power-on-splash");
                             note("splash_hash", static_cast<long long>(picture_hash() >> 1));
                         }},
                        {3900 * sim::kMillisecond,
                         [] { note("splash_late_hash", static_cast<long long>(picture_hash() >> 1)); }},
                        {11 * kSecond, [] {
                             save("power-on-home");
                             note("home_hash", static_cast<long long>(picture_hash() >> 1));
                         }}});
    EXPECT_EQ(reported_text(r, "save_error"), "(missing)") << r;
    EXPECT_EQ(reported(r, "splash_hash"), reported(r, "splash_late_hash")) << "the splash stays for 4 s";
    EXPECT_NE(reported(r, "splash_hash"), reported(r, "home_hash"));
}

// The menu a return screen rebuilds when it is attached.
std::string shown_for(const std::string& screen) {
    if (screen == "MenuTempCtrlScreen") {
        return "Menu4Screen";
    }
    if (screen == "MenuSettingsScreen") {
        return "Menu6Screen";
    }
    return screen;
}

// Every screen opened in turn with the screen manager: it alone is shown (a menu return screen
// shows the menu it rebuilds, filled), and the panel shows a picture of it. Only the two unused
// home layouts, which repeat one widget tree, look alike.
TEST(ScreenPictures, EveryScreenOpensAndIsDrawnAsItsTableDrawsIt) {
    const std::string r = hmi_test::boot(30 * kSecond, [] {
        hmi_test::wait_for_home();
        std::set<unsigned long long> pictures;
        int opened = 0;
        for (const GX_STUDIO_WIDGET_ENTRY* e = TLQ_Gui_widget_table; e->widget != nullptr; ++e) {
            GX_WIDGET* screen = e->widget;
            on_gui([screen] {
                if (screen == gx_widget_of(&GraphTempScreen)) {
                    appGraphTempOpen(); // the chart opens with its window and buttons
                } else {
                    newScreenWithTimeout(screen, IDLE_TIME_OUT_TICKS, 0);
                }
            });
            wait_ms(100); // the panel takes the new frame at its next frame start
            if (std::string(shown_name()) != shown_for(e->widget_information->widget_name)) {
                note_text("not_shown", e->widget_information->widget_name);
                continue;
            }
            ++opened;
            save(e->widget_information->widget_name);
            pictures.insert(picture_hash());
        }
        note("opened", opened);
        note("distinct_pictures", static_cast<long long>(pictures.size()));
    });
    EXPECT_EQ(reported_text(r, "not_shown"), "(missing)") << r;
    EXPECT_EQ(reported_text(r, "save_error"), "(missing)");
    EXPECT_EQ(reported(r, "opened"), 25);
    EXPECT_EQ(reported(r, "distinct_pictures"), 24);
}

} // namespace
