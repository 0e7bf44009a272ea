// The home screen on a running unit, one picture each: in normal state, with a door alarm, with an
// over-temperature alarm, with a failed temperature sensor two minutes after power-on, with a USB drive
// inserted (the diagnostics line a service code switches on shows the drive) and, without a card, its SD card
// notice. Each picture is taken while the alarm's indicator is lit, after the home screen has shown what the
// test checks. With TLQ_SCREENS_UPDATE=1 they are written to docs/images/home/, otherwise to the test's build
// folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/AppVariables.h"
#include "hmi_scenario.h"
#include "sim/board/board.h"
#include "sim/media/usb_drive_image.h"
#include "ui/screens/home/HomeNotices.h"
#include "ui/screens/home/HomeScreen.h"
#include "usb/UsbService.h"

namespace {

using hmi_test::note;
using hmi_test::note_text;
using hmi_test::on_gui;
using hmi_test::reported_text;
using hmi_test::wait_ms;
using sim::kSecond;
using tlq::test::reported;

std::string picture_path(const std::string& name) {
    return (std::getenv("TLQ_SCREENS_UPDATE") != nullptr ? std::string(TLQ_REPO_DIR) + "/docs/images/home/"
                                                         : std::string(TLQ_TEST_OUTPUT_DIR) + "/") +
           name + ".png";
}

// Waits until `shown` holds on the GUI thread, then for the panel to take the frame, and saves it.
template <typename Fn> void picture_when(const std::string& name, Fn shown, unsigned limit_ms) {
    unsigned waited = 0;
    bool ok = false;
    while (waited < limit_ms) {
        on_gui([&ok, &shown] { ok = shown(); });
        if (ok) {
            break;
        }
        wait_ms(20);
        waited += 20;
    }
    note(name + "_shown", ok);
    wait_ms(40);
    std::string error;
    if (!sim::board().lcd().save_png(picture_path(name), &error)) {
        note_text("save_error", error);
    }
}

std::string prompt_text(GX_PROMPT* p) {
    GX_CONST GX_CHAR* t = nullptr;
    gx_prompt_text_get(p, &t);
    return t != nullptr ? t : "";
}

// A warm chamber at its set point and the date and time shown in full.
void warm_unit(double ambient) {
    sim::board().chamber().params().ambient_c = ambient;
    sim::board().chamber().reset(ambient > 37.0 ? ambient : 37.0);
}

void show_date_and_time() {
    gRamConfig.Ui_MainScreenTimeDisplayed = MAIN_TIME_DISPLAY_MMM_DD_HHMMSS_AM;
}

TEST(HomePictures, NormalState) {
    warm_unit(22.0);
    const std::string r = hmi_test::boot(90 * kSecond, [] {
        hmi_test::wait_for_home();
        on_gui(show_date_and_time);
        wait_ms(60000);
        picture_when(
            "home-normal",
            [] {
                return prompt_text(&MainScreen.MainScreen_DateTimeDisplayValPrompt).rfind("Jul 01 ", 0) ==
                           0 &&
                       MainScreen.MainScreen_IndicatorTempAlarm.gx_pixelmap_button_normal_id ==
                           GX_PIXELMAP_ID_U_CLR_70X70;
            },
            3000);
    });
    EXPECT_EQ(reported(r, "home-normal_shown"), 1) << r;
    EXPECT_EQ(reported_text(r, "save_error"), "(missing)");
}

TEST(HomePictures, DoorAlarm) {
    warm_unit(22.0);
    sim::board().chamber().door_plan() = {sim::DoorOpening{10 * kSecond, sim::kNever}};
    const std::string r = hmi_test::boot(200 * kSecond, [] {
        hmi_test::wait_for_home();
        on_gui(show_date_and_time);
        wait_ms(140000); // past the alarm, 121 s after the door opened
        picture_when(
            "home-door-alarm",
            [] {
                return MainScreen.MainScreen_IndicatorDoorAlarm.gx_pixelmap_button_normal_id ==
                           GX_PIXELMAP_ID_T_IN_DR_ALRT_AJAR_R &&
                       MainScreen.MainScreen_MainMuteButton.gx_pixelmap_button_normal_id ==
                           GX_PIXELMAP_ID_T_BT_MUTE;
            },
            5000);
    });
    EXPECT_EQ(reported(r, "home-door-alarm_shown"), 1) << r;
    EXPECT_EQ(reported_text(r, "save_error"), "(missing)");
}

// The room is at 45 degrees: the chamber stays above its band, and once the start's hold-off and
// the delay have passed the over-temperature alarm shows.
TEST(HomePictures, OverTemperatureAlarm) {
    warm_unit(45.0);
    const std::string r = hmi_test::boot(1140 * kSecond, [] {
        hmi_test::wait_for_home();
        on_gui(show_date_and_time);
        wait_ms(1100000);
        picture_when(
            "home-over-temperature",
            [] {
                return MainScreen.MainScreen_IndicatorTempAlarm.gx_pixelmap_button_normal_id ==
                           GX_PIXELMAP_ID_C1_H_IN_ALRT_HIGH_R &&
                       MainScreen.MainScreen_TempAlarmIcon.gx_pixelmap_button_normal_id ==
                           GX_PIXELMAP_ID_C1_H_IN_ALRT_HIGH;
            },
            5000);
    });
    EXPECT_EQ(reported(r, "home-over-temperature_shown"), 1) << r;
    EXPECT_EQ(reported_text(r, "save_error"), "(missing)");
}

// No temperature converter answers from power-on: two minutes later the temperature alarm is
// raised for the sensor (the alarm delay of one minute, whatever the start's hold-off), and the
// home screen shows it in red on the temperature indicator and names it.
TEST(HomePictures, TemperatureSensorFaultTwoMinutesAfterPowerOn) {
    warm_unit(22.0);
    const std::string r = hmi_test::boot(
        130 * kSecond,
        [] {
            hmi_test::wait_for_home();
            on_gui(show_date_and_time);
            wait_ms(120000 - hmi_test::now_ms());
            picture_when(
                "home-temperature-sensor-fault",
                [] {
                    return MainScreen.MainScreen_TempAlarmIcon.gx_pixelmap_button_normal_id ==
                               GX_PIXELMAP_ID_C1_H_IN_ALRT_SENSOR &&
                           MainScreen.MainScreen_IndicatorTempAlarm.gx_pixelmap_button_normal_id ==
                               GX_PIXELMAP_ID_C1_H_IN_ALRT_HIGH_R &&
                           prompt_text(&MainScreen.MainScreen_MainErrorPrompt) == "Temperature sensor fault";
                },
                3000);
            note("at_ms", hmi_test::now_ms());
            on_gui(
                [] { note_text("temperature", prompt_text(&MainScreen.MainScreen_TempDisplayValPrompt)); });
        },
        {}, [] { sim::board().sensors().set_converter_connected(false); });
    EXPECT_EQ(reported(r, "home-temperature-sensor-fault_shown"), 1) << r;
    EXPECT_LE(reported(r, "at_ms"), 123500);
    EXPECT_EQ(reported_text(r, "temperature"), "--.-");
    EXPECT_EQ(reported_text(r, "save_error"), "(missing)");
}

TEST(HomePictures, UsbDriveInserted) {
    warm_unit(22.0);
    tlq::test::TempDir dir;
    const std::string drive = dir.file("drive.img");
    ASSERT_TRUE(sim::make_usb_drive_image(drive, 16, 16));
    sim::board().config().usb_plan = {{5 * kSecond, drive}};
    const std::string r = hmi_test::boot(60 * kSecond, [] {
        hmi_test::wait_for_home();
        on_gui([] {
            show_date_and_time();
            gIsShowUsbMountDiagnostics = 1; // as the service code does
        });
        wait_ms(20000);
        picture_when(
            "home-usb-drive",
            [] { return prompt_text(&MainScreen.MainScreen_Main_DoorTempPrompt) == "USB 1"; }, 20000);
        note_text("plugs", prompt_text(&MainScreen.MainScreen_Main_RailTempPrompt));
    });
    sim::board().config().usb_plan.clear();
    EXPECT_EQ(reported(r, "home-usb-drive_shown"), 1) << r;
    EXPECT_EQ(reported_text(r, "plugs"), "P   1");
    EXPECT_EQ(reported_text(r, "save_error"), "(missing)");
}

// A unit without its SD card: three refreshes after the home screen came, the notice says so; its
// OK button goes home, and the same reason is not announced again.
TEST(HomePictures, SdCardNotice) {
    warm_unit(22.0);
    const std::string r = hmi_test::boot(
        40 * kSecond,
        [] {
            hmi_test::wait_for_home();
            on_gui(show_date_and_time);
            picture_when(
                "home-sd-card-notice", [] { return p2AttachedWidget == gx_widget_of(&MsgNavScreen); }, 10000);
            on_gui([] {
                note_text("notice", MsgNavScreen.MsgNavScreen_ContentText.gx_multi_line_text_view_text);
                note("reason", mSdWarningReasonShown);
            });
            hmi_test::touch(SF_TOUCH_PANEL_V2_EVENT_DOWN, 759, 439);
            hmi_test::touch(SF_TOUCH_PANEL_V2_EVENT_UP, 759, 439);
            wait_ms(500);
            note_text("after_ok", hmi_test::shown_name());
            wait_ms(20000);
            note_text("later", hmi_test::shown_name());
        },
        {}, nullptr, false);
    EXPECT_EQ(reported(r, "home-sd-card-notice_shown"), 1) << r;
    EXPECT_EQ(reported_text(r, "notice")
                  .rfind(sdHomeNoticeText(static_cast<E_SdHomeWarningReason>(reported(r, "reason"))), 0),
              0u);
    EXPECT_NE(reported(r, "reason"), SD_HOME_WARNING_NONE);
    EXPECT_EQ(reported_text(r, "after_ok"), "MainScreen");
    EXPECT_EQ(reported_text(r, "later"), "MainScreen");
    EXPECT_EQ(reported_text(r, "save_error"), "(missing)");
}

} // namespace
