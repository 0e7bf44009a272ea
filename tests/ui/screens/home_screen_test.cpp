// The home screen on whole-firmware boots: the chamber temperature with its validity, the set
// point, the heater bar and the header's model text; the refresh that goes on however the screen
// was opened; the alarm sounds, which do not wait for the home screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "chamber/ChamberTemperature.h"
#include "misc/MiscAudioPlayer.h"
#include "ui/screens/home/HomeAlarms.h"
#include "ui/screens/home/HomeScreen.h"
#include "ui/screens/menus/MenuTree.h"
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

// A return to the home screen that does not go through appMain (the message screen's default
// button opens its return screen with the idle time-out, as every "back to the return screen"
// does): the home screen restarts its own refresh and keeps refreshing, also long after 240 s; while
// another screen is shown it does not refresh.
TEST(HomeScreen, KeepsRefreshingHoweverItWasOpened) {
    const std::string r = hmi_test::boot(300 * kSecond, [] {
        hmi_test::wait_for_home();
        on_gui([] { newScreenWithTimeout(gx_widget_of(&MsgNavScreen), IDLE_TIME_OUT_TICKS, 0); });
        wait_ms(2000);
        on_gui([] { newScreenWithTimeout(gx_widget_of(&MainScreen), IDLE_TIME_OUT_TICKS, 0); });
        const uint32_t start = mBlinkCount;
        wait_ms(10000);
        note("refreshes_in_10s", mBlinkCount - start);
        // Replaced by a menu, it stops refreshing (its timer goes with it).
        on_gui([] { appMenuSettings(); });
        const uint32_t left = mBlinkCount;
        wait_ms(5000);
        note("refreshes_while_replaced", mBlinkCount - left);
        on_gui([] { newScreenWithTimeout(gx_widget_of(&MainScreen), IDLE_TIME_OUT_TICKS, 0); });
        wait_ms(250000);
        const uint32_t later = mBlinkCount;
        wait_ms(10000);
        note("refreshes_after_260s", mBlinkCount - later);
        note_text("shown", hmi_test::shown_name());
    });
    EXPECT_NEAR(reported(r, "refreshes_in_10s"), 10, 1) << r;
    EXPECT_EQ(reported(r, "refreshes_while_replaced"), 0);
    EXPECT_NEAR(reported(r, "refreshes_after_260s"), 10, 1);
    EXPECT_EQ(reported_text(r, "shown"), "MainScreen");
}

// Writes a clip of `bytes` of a tone for sound `sound` into the QSPI flash's sound area.
void place_tone(unsigned sound, std::uint32_t address, std::uint32_t bytes) {
    std::uint8_t* nor = sim::board().qspi_nor().array();
    for (std::uint32_t i = 0; i < bytes / 2; ++i) {
        const std::int16_t v = static_cast<std::int16_t>(i % 100 < 50 ? 8000 : -8000);
        std::memcpy(nor + (address - 0x60000000u) + 2 * i, &v, 2);
    }
    std::memcpy(nor + (START_ADDR_AUDIO_INDEX - 0x60000000u) + 4 * sound, &address, 4);
    std::memcpy(nor + (START_ADDR_AUDIO_LENGTHS - 0x60000000u) + 4 * sound, &bytes, 4);
}

// The door opens 10 s into the run while the settings menu is shown; a minute later its warning
// sounds on the sound output, the menu still shown.
TEST(AlarmSounds, ADoorWarningIsHeardWhileAMenuIsShown) {
    sim::board().chamber().door_plan() = {sim::DoorOpening{10 * kSecond, sim::kNever}};
    const std::string r = hmi_test::boot(
        120 * kSecond,
        [] {
            hmi_test::wait_for_home();
            on_gui([] { appMenuSettings(); });
            wait_ms(60000); // 65 s into the run: the door is still only an information
            note("sounding_at_65s", static_cast<long long>(sim::board().audio().sounding_samples()));
            wait_ms(50000);
            note("sounding_at_115s", static_cast<long long>(sim::board().audio().sounding_samples()));
            note("sound_requests", mAlarmSoundRequests);
            note("sound", gCurrentSound);
            note_text("shown", hmi_test::shown_name());
        },
        {},
        [] {
            place_tone(0, START_ADDR_AUDIO_FILES, 44100);
            place_tone(1, START_ADDR_AUDIO_FILES + 0x10000, 44100);
        });
    EXPECT_EQ(reported(r, "sounding_at_65s"), 0) << r;
    EXPECT_GT(reported(r, "sounding_at_115s"), 20000);
    EXPECT_GE(reported(r, "sound_requests"), 1);
    EXPECT_EQ(reported(r, "sound"), SOUND_0);
    EXPECT_EQ(reported_text(r, "shown"), "Menu6Screen");
}

} // namespace
