// The home screen names the fault it sees, on the running firmware: the SD card notice of an
// empty slot, of a card that does not answer, of a card whose sectors cannot be read and of a card
// that reads but refuses every write (write-protected, or worn into read-only mode); a failed door
// sensor and a failed temperature sensor shown on their indicators with the fault's text. The
// pictures an operator meets go to docs/images/flows/home-faults/ with TLQ_SCREENS_UPDATE=1,
// otherwise to the test's build folder.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "chamber/AppLogRecord.h"
#include "core/AppVariables.h"
#include "hmi_scenario.h"
#include "operator_flows.h"
#include "picture_files.h"
#include "sim/board/board.h"
#include "supervision/AppAlarms.h"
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

// No temperature converter answers: the chamber reads "--.-", and once the alarm delay has passed
// (whatever the start's hold-off) the temperature alarm is raised for the sensor; the home screen
// shows the failed sensor on the temperature indicator in red and names it.
TEST(HomeFaults, AFailedTemperatureSensorIsShownAndNamedOnTheHomeScreen) {
    BoardChanges restore;
    sim::board().sensors().fit().converter = sim::ConverterChip::None;
    const std::string r = hmi_test::boot(160 * kSecond, [] {
        hmi_test::wait_for_home();
        wait_ms(150000 - hmi_test::now_ms()); // two and a half minutes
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

// ----- a failed temperature sensor through a set-point change and a door opening -----

// The converter stops answering at power-on or in the run; while it is failed the operator raises
// the set point by a tenth of a degree on the home screen's editor and the door is open for 30 s;
// then the converter answers again. The chamber holds 37 degrees by itself (no heater, a room at
// 37), so it is in the band before and after. The sensor fault is raised within the alarm delay of
// the failure whatever the hold-offs of the set-point change and the door, stays raised (slot,
// event bit, alarm output) every second until the measurement is back, and ends then; the home
// screen names it until then and not afterwards.
struct SensorCase {
    const char* what;
    int fails_at;     // seconds into the run; 0: at power-on
    int set_point_at; // the set point raised on the home screen
    int door_at;      // the door opened for 30 s
    int back_at;      // the converter answers again
};

// What the alarm did, sampled half a second after each whole second, in the boot.
struct SensorWatch {
    int failed_at = -1; // first second without a valid measurement
    int raised_at = -1; // first second with the fault raised everywhere
    int gaps = 0;       // seconds from then until the converter was back without it raised
    int ended_at = -1;  // first second from the converter's return without the fault raised
    int raised_after_end = 0;
};
SensorWatch g_sensor_watch;

void sample_sensor_alarm(int second, const SensorCase& c) {
    SensorWatch& w = g_sensor_watch;
    const S_Alarms& slot = gAlarms[ALARM_TYPE_MAIN_TEMPERATURE];
    const bool raised = slot.AlarmState == ALARM_IN_ALARM &&
                        std::strcmp(slot.DisplayMsg, ALARM_MSG_TEMPERATURE_SENSOR) == 0 &&
                        (gCurrentEventFlags & LOG_SYSTEM_ERROR_TEMP_SENSOR) != 0 &&
                        sim::board().ports().read(sim::kPinAlarm);
    if (w.failed_at < 0 && second >= c.fails_at && gIsMainTempValid == 0) {
        w.failed_at = second;
    }
    if (w.raised_at < 0 && raised) {
        w.raised_at = second;
    }
    if (w.raised_at >= 0 && second < c.back_at && !raised) {
        ++w.gaps;
    }
    if (second >= c.back_at && w.ended_at < 0 && !raised) {
        w.ended_at = second;
    }
    if (w.ended_at >= 0 && raised) {
        ++w.raised_after_end;
    }
}

void wait_until_second(int second) {
    const unsigned at = static_cast<unsigned>(second) * 1000u;
    if (hmi_test::now_ms() < at) {
        wait_ms(at - hmi_test::now_ms());
    }
}

std::string temperature_fault_shown() {
    std::string shown;
    on_gui([&shown] {
        shown = picture_of(MainScreen.MainScreen_TempAlarmIcon) == GX_PIXELMAP_ID_C1_H_IN_ALRT_SENSOR
                    ? prompt_text(&MainScreen.MainScreen_MainErrorPrompt)
                    : "(no sensor picture) " + prompt_text(&MainScreen.MainScreen_MainErrorPrompt);
    });
    return shown;
}

TEST(HomeFaults, AFailedTemperatureSensorStaysRaisedThroughASetPointChangeAndADoorOpening) {
    const SensorCase cases[] = {
        {"at power-on, set point and door during the delay", 0, 20, 30, 180},
        {"at power-on, set point and door once raised", 0, 90, 110, 200},
        {"in the run, set point and door during the delay", 60, 75, 90, 220},
        {"in the run, set point and door once raised", 60, 140, 160, 260},
    };
    for (const SensorCase& c : cases) {
        SCOPED_TRACE(c.what);
        static SensorCase current;
        current = c;
        std::vector<std::pair<sim::Nanos, std::function<void()>>> at;
        if (c.fails_at > 0) {
            at.push_back(
                {c.fails_at * kSecond, [] { sim::board().sensors().set_converter_connected(false); }});
        }
        at.push_back({c.back_at * kSecond, [] { sim::board().sensors().set_converter_connected(true); }});
        at.push_back({c.door_at * kSecond, [] { sim::board().chamber().set_door_open(true); }});
        at.push_back({(c.door_at + 30) * kSecond, [] { sim::board().chamber().set_door_open(false); }});
        // Half a second after each whole second from the first on.
        at.push_back({kSecond + 500 * sim::kMillisecond, [] {
                          sim::clock().schedule_hardware(
                              sim::clock().now(), kSecond,
                              [](void*) {
                                  sample_sensor_alarm(static_cast<int>(sim::clock().now() / kSecond),
                                                      current);
                              },
                              nullptr, "test sampler");
                      }});
        const std::string r =
            hmi_test::boot((c.back_at + 16) * kSecond,
                           [] {
                               hmi_test::wait_for_home();
                               wait_until_second(current.set_point_at);
                               flows::tap(400, 306); // the set point button: the editor
                               flows::tap(550, 286); // plus
                               flows::tap(759, 439); // save
                               on_gui([] {
                                   note("set_point_x10",
                                        static_cast<long long>(gRamConfig.MainTemp_SetPoint * 10.0f + 0.5f));
                               });
                               wait_until_second(current.back_at - 3);
                               note_text("shown_before_back", temperature_fault_shown());
                               wait_until_second(current.back_at + 12);
                               note_text("shown_after_back", temperature_fault_shown());
                               const SensorWatch& w = g_sensor_watch;
                               note("failed_at", w.failed_at);
                               note("raised_at", w.raised_at);
                               note("gaps", w.gaps);
                               note("ended_at", w.ended_at);
                               note("raised_after_end", w.raised_after_end);
                           },
                           at,
                           [] {
                               sim::board().chamber().params().heater_w = 0;
                               sim::board().chamber().params().ambient_c = 37.0;
                               sim::board().chamber().reset(37.0);
                               if (current.fails_at == 0) {
                                   sim::board().sensors().set_converter_connected(false);
                               }
                           });
        std::printf("%s: failed at %lld s, raised at %lld s, ended at %lld s\n", c.what,
                    reported(r, "failed_at"), reported(r, "raised_at"), reported(r, "ended_at"));
        EXPECT_EQ(reported(r, "set_point_x10"), 371) << r;
        // The measurement failed within seconds of the converter (at once at power-on).
        const long long failed = reported(r, "failed_at");
        EXPECT_GE(failed, c.fails_at);
        EXPECT_LE(failed, c.fails_at + 5);
        // Raised once the alarm delay (1 minute) of the failure has passed, not later.
        EXPECT_GE(reported(r, "raised_at"), failed + 58) << r;
        EXPECT_LE(reported(r, "raised_at"), failed + 62) << r;
        EXPECT_EQ(reported(r, "gaps"), 0) << r;
        EXPECT_GE(reported(r, "ended_at"), c.back_at);
        EXPECT_LE(reported(r, "ended_at"), c.back_at + 5);
        EXPECT_EQ(reported(r, "raised_after_end"), 0);
        EXPECT_EQ(reported_text(r, "shown_before_back"), "Temperature sensor fault");
        EXPECT_EQ(reported_text(r, "shown_after_back"), "(no sensor picture) ");
    }
}

} // namespace
