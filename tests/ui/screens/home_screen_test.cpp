// The home screen's values on a whole-firmware boot: the chamber temperature with its validity,
// the set point, the heater bar and the header's model text.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "chamber/ChamberTemperature.h"
#include "chamber/HeaterControl.h"
#include "core/AppVariables.h"
#include "hmi_scenario.h"
#include "sim/board/board.h"

namespace {

using hmi_test::note;
using hmi_test::note_text;
using hmi_test::on_gui;
using hmi_test::reported_text;
using hmi_test::wait_ms;
using sim::kSecond;
using tlq::test::reported;

std::string prompt_text(GX_PROMPT* prompt) {
    GX_CONST GX_CHAR* text = nullptr;
    gx_prompt_text_get(prompt, &text);
    return text != nullptr ? text : "";
}

// Notes what the home screen shows against the firmware's values of the moment.
void note_home(const std::string& at) {
    on_gui([at] {
        const S_ChamberTemperature t = ChamberTemperatureGet();
        char expected[16];
        std::snprintf(expected, sizeof(expected), t.Celsius > 99.0f ? "%3.0f" : "%3.1f",
                      static_cast<double>(t.Celsius));
        note(at + "_valid", t.IsValid);
        note_text(at + "_temperature", prompt_text(&MainScreen.MainScreen_TempDisplayValPrompt));
        note_text(at + "_expected", expected);
        note(at + "_dashes",
             MainScreen.MainScreen_TempDisplayValPrompt.gx_prompt_text_id == GX_STRING_ID_N_TEMP_INIT);
        note_text(at + "_set_point", prompt_text(&MainScreen.MainScreen_TempSetPointPrompt));
        note_text(at + "_model", prompt_text(&MainScreen.MainScreen_Header.tplHd_Model));
        note(at + "_heater_bar", MainScreen.MainScreen_HeatActivatedProgress.gx_progress_bar_info
                                     .gx_progress_bar_info_current_val);
        note(at + "_heater_ticks", gMainHeaterOnTicks);
    });
}

// The temperature is shown once a second while the measurement is valid, and "--.-" once it is
// not (here the converter is unplugged at 30 s).
TEST(HomeScreen, ShowsTheChamberTemperatureWhileItIsValidAndDashesWhenItIsNot) {
    const std::string r =
        hmi_test::boot(40 * kSecond,
                       [] {
                           hmi_test::wait_for_home();
                           wait_ms(25000);
                           note_home("warm");
                           wait_ms(10000);
                           note_home("unplugged");
                       },
                       {{30 * kSecond, [] { sim::board().sensors().set_converter_connected(false); }}});
    EXPECT_EQ(reported(r, "warm_valid"), 1) << r;
    EXPECT_EQ(reported_text(r, "warm_temperature"), reported_text(r, "warm_expected"));
    EXPECT_EQ(reported(r, "warm_dashes"), 0);
    EXPECT_EQ(reported_text(r, "warm_set_point"), "37.0");
    EXPECT_EQ(reported_text(r, "warm_model"), "Not Configured");
    EXPECT_EQ(reported(r, "warm_heater_bar"), std::min(999LL, reported(r, "warm_heater_ticks")));
    EXPECT_EQ(reported(r, "unplugged_valid"), 0);
    EXPECT_EQ(reported(r, "unplugged_dashes"), 1);
}

} // namespace
