// The home screen names the fault it sees, on the running firmware: the SD card notice of an
// empty slot, of a card that does not answer, of a card whose sectors cannot be read and of a card
// that reads but refuses every write (write-protected, or worn into read-only mode); a failed door
// sensor and a failed temperature sensor shown on their indicators with the fault's text. The
// pictures an operator meets go to docs/images/flows/home-faults/ with TLQ_SCREENS_UPDATE=1,
// otherwise to the test's build folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "hmi_scenario.h"
#include "picture_files.h"
#include "sim/board/board.h"
#include "ssp_err.h"
#include "ui/screens/home/HomeAlarms.h"
#include "ui/screens/home/HomeNotices.h"

namespace {

using hmi_test::note;
using hmi_test::note_text;
using hmi_test::on_gui;
using hmi_test::reported_text;
using hmi_test::wait_ms;
using sim::kSecond;
using tlq::test::reported;

const char* const kFolder = "flows/home-faults";

std::string picture_path(const std::string& name) {
    if (std::getenv("TLQ_SCREENS_UPDATE") != nullptr) {
        std::filesystem::create_directories(std::string(TLQ_REPO_DIR) + "/docs/images/" + kFolder);
    }
    return hmi_test::picture_path(kFolder, name);
}

// In the boot: waits (at most `limit_ms`) until `shown` holds on the GUI thread; notes whether it
// did and, for a picture name, saves the display once the panel has taken the frame.
void wait_until_shown(const std::string& what, std::function<bool()> shown, unsigned limit_ms,
                      const std::string& picture = "") {
    bool ok = false;
    for (unsigned waited = 0; waited <= limit_ms; waited += 100) {
        on_gui([&ok, &shown] { ok = shown(); });
        if (ok) {
            break;
        }
        wait_ms(100);
    }
    note(what, ok);
    if (!picture.empty()) {
        wait_ms(40);
        std::string error;
        if (!sim::board().lcd().save_png(picture_path(picture), &error)) {
            note_text("save_error", error);
        }
    }
}

std::string prompt_text(GX_PROMPT* p) {
    GX_CONST GX_CHAR* t = nullptr;
    gx_prompt_text_get(p, &t);
    return t != nullptr ? t : "";
}

GX_RESOURCE_ID picture_of(GX_PIXELMAP_BUTTON& button) {
    return button.gx_pixelmap_button_normal_id;
}

// ----- the SD card notice -----

struct CardCase {
    const char* what;
    bool card_in_slot;                  // a commissioned card, else an empty slot
    std::function<void()> before_start; // how the card misbehaves (in the boot)
    const char* first_line;             // of the notice the home screen shows
    const char* picture;                // "" for none
};

sim::SdCard& card() {
    return sim::board().sd_card();
}

// The notice comes on the third refresh after the home screen; its first line names the fault.
TEST(HomeFaults, TheSdCardNoticeNamesTheCardsFault) {
    const CardCase cases[] = {
        {"empty slot", false, nullptr, "No response was detected from an SD card.", "01-empty-slot"},
        {"a card that does not answer", true,
         [] { card().faults().identify_status = static_cast<int>(SSP_ERR_TIMEOUT); },
         "No response was detected from an SD card.", ""},
        {"a card whose sector 0 cannot be read", true,
         [] {
             card().faults().read[0] = sim::SdCard::SectorFault{20, 0};
         },
         "SD card read error.", ""},
        {"a write-protected card", true, [] { card().set_write_protected(true); },
         "The SD card refuses writes.", "02-write-protected-card"},
        {"a card worn into read-only mode", true, [] { card().faults().worn_out_status = 20; },
         "The SD card refuses writes.", ""},
    };
    for (const CardCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string picture = c.picture;
        const std::string r = hmi_test::boot(
            30 * kSecond,
            [picture] {
                hmi_test::wait_for_home();
                wait_until_shown(
                    "notice_shown", [] { return p2AttachedWidget == gx_widget_of(&MsgNavScreen); }, 15000,
                    picture);
                on_gui([] {
                    const std::string text =
                        MsgNavScreen.MsgNavScreen_ContentText.gx_multi_line_text_view_text;
                    note_text("first_line", text.substr(0, text.find('\r')));
                });
            },
            {}, c.before_start, c.card_in_slot);
        EXPECT_EQ(reported(r, "notice_shown"), 1) << r;
        EXPECT_EQ(reported_text(r, "first_line"), c.first_line);
        EXPECT_EQ(reported_text(r, "save_error"), "(missing)");
    }
}

// ----- failed sensors -----

// Restores what a test changed on the board for its boots.
struct BoardChanges {
    ~BoardChanges() {
        sim::board().door_sensor().settings().fitted = true;
        sim::board().sensors().fit() = sim::SensorFit{};
    }
};

// The door sensor unit stops sending: within seconds the door slot tells it, first as an
// information, then, left so, as a warning and an alarm; the home screen shows the failed door
// sensor on the door indicator in the alarm's colour and names it under the indicators.
TEST(HomeFaults, ADeadDoorSensorIsShownAndNamedOnTheHomeScreen) {
    BoardChanges restore;
    sim::board().door_sensor().settings().fitted = false;
    const std::string r = hmi_test::boot(150 * kSecond, [] {
        hmi_test::wait_for_home();
        wait_until_shown(
            "information",
            [] {
                return picture_of(MainScreen.MainScreen_DoorAlarmIcon) ==
                           GX_PIXELMAP_ID_T_IN_DR_ALRT_SENSOR &&
                       picture_of(MainScreen.MainScreen_IndicatorDoorAlarm) ==
                           GX_PIXELMAP_ID_T_IN_DR_ALRT_AJAR_W;
            },
            10000);
        on_gui([] { note_text("text_at_information", prompt_text(&MainScreen.MainScreen_MainErrorPrompt)); });
        wait_ms(130000 - hmi_test::now_ms()); // past the alarm, 121 s after the fault was found
        wait_until_shown(
            "alarm",
            [] {
                return picture_of(MainScreen.MainScreen_DoorAlarmIcon) ==
                           GX_PIXELMAP_ID_T_IN_DR_ALRT_SENSOR &&
                       picture_of(MainScreen.MainScreen_IndicatorDoorAlarm) ==
                           GX_PIXELMAP_ID_T_IN_DR_ALRT_AJAR_R &&
                       picture_of(MainScreen.MainScreen_MainMuteButton) == GX_PIXELMAP_ID_T_BT_MUTE;
            },
            5000, "03-dead-door-sensor");
        on_gui([] { note_text("text_at_alarm", prompt_text(&MainScreen.MainScreen_MainErrorPrompt)); });
    });
    EXPECT_EQ(reported(r, "information"), 1) << r;
    EXPECT_EQ(reported_text(r, "text_at_information"), "Door sensor fault");
    EXPECT_EQ(reported(r, "alarm"), 1) << r;
    EXPECT_EQ(reported_text(r, "text_at_alarm"), "Door sensor fault");
    EXPECT_EQ(reported_text(r, "save_error"), "(missing)");
}

// No temperature converter answers: the chamber reads "--.-", and once the start's hold-off and the
// alarm delay have passed the temperature alarm is raised for the sensor; the home screen shows the
// failed sensor on the temperature indicator in red and names it.
TEST(HomeFaults, AFailedTemperatureSensorIsShownAndNamedOnTheHomeScreen) {
    BoardChanges restore;
    sim::board().sensors().fit().converter = sim::ConverterChip::None;
    const std::string r = hmi_test::boot(1200 * kSecond, [] {
        hmi_test::wait_for_home();
        wait_ms(1140000 - hmi_test::now_ms()); // 19 minutes
        wait_until_shown(
            "alarm",
            [] {
                return picture_of(MainScreen.MainScreen_TempAlarmIcon) ==
                           GX_PIXELMAP_ID_C1_H_IN_ALRT_SENSOR &&
                       picture_of(MainScreen.MainScreen_IndicatorTempAlarm) ==
                           GX_PIXELMAP_ID_C1_H_IN_ALRT_HIGH_R &&
                       picture_of(MainScreen.MainScreen_MainMuteButton) == GX_PIXELMAP_ID_T_BT_MUTE;
            },
            5000, "04-failed-temperature-sensor");
        on_gui([] {
            note_text("text", prompt_text(&MainScreen.MainScreen_MainErrorPrompt));
            note_text("temperature", prompt_text(&MainScreen.MainScreen_TempDisplayValPrompt));
        });
    });
    EXPECT_EQ(reported(r, "alarm"), 1) << r;
    EXPECT_EQ(reported_text(r, "text"), "Temperature sensor fault");
    EXPECT_EQ(reported_text(r, "temperature"), "--.-");
    EXPECT_EQ(reported_text(r, "save_error"), "(missing)");
}

} // namespace
