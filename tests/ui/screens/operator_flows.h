// Operator flows on the running firmware: a person's taps on the touch panel (the panel's chip
// scans the finger, the touch path brings it to the screens, as in the simulator), a picture of
// the display after every step, and checks afterwards. With TLQ_SCREENS_UPDATE=1 the pictures go
// to docs/images/flows/<flow>/, otherwise to the test's build folder.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "hmi_scenario.h"
#include "sim/board/board.h"

namespace flows {

// A flow's step counter and picture folder, in the boot.
struct Flow {
    std::string name;
    int step = 0;
};
inline Flow g_flow;

inline std::string picture_folder(const std::string& flow) {
    return std::getenv("TLQ_SCREENS_UPDATE") != nullptr
               ? std::string(TLQ_REPO_DIR) + "/docs/images/flows/" + flow
               : std::string(TLQ_TEST_OUTPUT_DIR) + "/flows/" + flow;
}

inline void begin(const std::string& name) {
    g_flow.name = name;
    g_flow.step = 0;
    std::filesystem::remove_all(picture_folder(name));
    std::filesystem::create_directories(picture_folder(name));
}

// The display as it is now, as picture NN-what.png of the flow (the panel has taken the frame).
inline void picture(const std::string& what) {
    hmi_test::wait_ms(60);
    char name[160];
    std::snprintf(name, sizeof(name), "%s/%02d-%s.png", picture_folder(g_flow.name).c_str(), ++g_flow.step,
                  what.c_str());
    std::string error;
    if (!sim::board().lcd().save_png(name, &error)) {
        hmi_test::note_text("save_error", error);
    }
}

// A person's tap at (x, y): the finger on the panel for 150 ms (the chip scans it and reports it
// ten times a second, the touch path brings it to the screens), then the time for the screens to
// follow. A repeat button steps once for it: it repeats only when held much longer.
constexpr sim::Nanos kPersonsTap = 150 * sim::kMillisecond;
inline void tap(int x, int y, unsigned settle_ms = 400) {
    sim::board().touch().script().press(sim::board().world_time() + 20 * sim::kMillisecond, x, y,
                                        kPersonsTap);
    hmi_test::wait_ms(20 + static_cast<unsigned>(kPersonsTap / sim::kMillisecond) + settle_ms);
}

// Taps (x, y) `count` times, as a person steps a value; returns what `shown` reads on the GUI
// thread after each tap, without leading spaces, separated by single spaces.
template <typename Shown> std::string taps(int x, int y, int count, Shown shown) {
    std::string seen;
    for (int i = 0; i < count; ++i) {
        tap(x, y);
        std::string text;
        hmi_test::on_gui([&text, &shown] { text = shown(); });
        text.erase(0, text.find_first_not_of(' '));
        seen += (seen.empty() ? "" : " ") + text;
    }
    return seen;
}

// The text a prompt shows.
inline std::string shown_text(GX_PROMPT* prompt) {
    GX_CONST GX_CHAR* t = nullptr;
    gx_prompt_text_get(prompt, &t);
    return t != nullptr ? t : "";
}

// Types `digits` on the ten-key screen.
inline void type_digits(const std::string& digits) {
    static const int kCentres[10][2] = {{319, 341}, {320, 283}, {399, 283}, {479, 283}, {320, 224},
                                        {399, 225}, {478, 224}, {319, 166}, {399, 166}, {478, 166}};
    for (char d : digits) {
        tap(kCentres[d - '0'][0], kCentres[d - '0'][1]);
    }
}

// A tap, then a picture of what it led to.
inline void tap_and_picture(int x, int y, const std::string& what) {
    tap(x, y);
    picture(what);
}

} // namespace flows
