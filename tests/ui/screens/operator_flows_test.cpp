// The operator's flows on the running firmware, by touch alone: each step a tap on the panel and a
// picture of the display (docs/images/flows/), and afterwards checks on the live configuration and
// on both of its copies in data flash.
#include <gtest/gtest.h>

#include <string>

#include "core/AppVariables.h"
#include "core/AppVeeprom.h"
#include "operator_flows.h"
#include "chamber/ChamberTemperature.h"
#include "supervision/AppAlarms.h"
#include "ui/screens/settings/AlarmSettings.h"

namespace {

using hmi_test::note;
using hmi_test::note_text;
using hmi_test::on_gui;
using hmi_test::reported_text;
using hmi_test::wait_ms;
using sim::kSecond;
using tlq::test::reported;

// Notes the alarm settings of the live record and of the two copies in data flash.
void note_alarm_settings(const std::string& at) {
    on_gui([at] {
        note(at + "_enabled", gRamConfig.MainTemp_IsAlarmEnabled);
        note(at + "_below_x10",
             static_cast<long long>(gRamConfig.MainTemp_AlarmSetPointBelow * 10.0f + 0.5f));
        note(at + "_above_x10",
             static_cast<long long>(gRamConfig.MainTemp_AlarmSetPointAbove * 10.0f + 0.5f));
        note(at + "_delay", gRamConfig.MainTemp_AlarmDelayMin);
    });
    for (uint32_t copy = 0; copy < 2; ++copy) {
        const std::string tag = at + "_flash" + std::to_string(copy);
        note(tag + "_valid", configBlockIsValid(copy));
        const S_Config& r = configBlock(copy)->Copy.Record;
        note(tag + "_enabled", r.MainTemp_IsAlarmEnabled);
        note(tag + "_below_x10", static_cast<long long>(r.MainTemp_AlarmSetPointBelow * 10.0f + 0.5f));
        note(tag + "_above_x10", static_cast<long long>(r.MainTemp_AlarmSetPointAbove * 10.0f + 0.5f));
        note(tag + "_delay", r.MainTemp_AlarmDelayMin);
    }
}

void note_shown(const std::string& at) {
    note_text(at, hmi_test::shown_name());
}

// Settings, Temperature Control, Alarm: the status to disabled, the lower threshold from 1.0 to
// 1.4 in four taps, the upper from 1.0 to 0.8 in two, the delay from 1 to 5 minutes in four (one
// step a tap); saved, back to the menu, home.
TEST(OperatorFlows, AlarmLimitsAndDelay) {
    const std::string r = hmi_test::boot(60 * kSecond, [] {
        hmi_test::wait_for_home();
        flows::begin("alarm-settings");
        wait_ms(1500);
        flows::picture("home");
        flows::tap_and_picture(759, 441, "settings-menu");
        note_shown("after_settings");
        flows::tap_and_picture(220, 112, "temperature-control-menu");
        note_shown("after_temperature_control");
        flows::tap_and_picture(610, 139, "alarm-settings");
        note_shown("after_alarm");
        flows::tap_and_picture(111, 284, "disabled");
        // The lower threshold's left button lowers the limit further (the value shown grows).
        note_text("lower_steps", flows::taps(249, 284, 4, [] {
                      return flows::shown_text(&AlarmSettingScreen.AlarmSettingScreen_MinValue);
                  }));
        flows::picture("lower-threshold-1.4");
        note_text("upper_steps", flows::taps(440, 284, 2, [] {
                      return flows::shown_text(&AlarmSettingScreen.AlarmSettingScreen_MaxValue);
                  }));
        flows::picture("upper-threshold-0.8");
        note_text("delay_steps", flows::taps(743, 284, 4, [] {
                      return flows::shown_text(&AlarmSettingScreen.AlarmSettingScreen_DelayValue);
                  }));
        flows::picture("delay-5-minutes");
        note_alarm_settings("before_save");
        flows::tap_and_picture(759, 439, "saved-temperature-control-menu");
        note_shown("after_save");
        wait_ms(2000); // the Misc thread's save
        note_alarm_settings("saved");
        flows::tap_and_picture(40, 439, "back-settings-menu");
        flows::tap_and_picture(40, 441, "back-home");
        note_shown("end");
    });
    EXPECT_EQ(reported_text(r, "save_error"), "(missing)") << r;
    EXPECT_EQ(reported_text(r, "after_settings"), "Menu6Screen");
    EXPECT_EQ(reported_text(r, "after_temperature_control"), "Menu4Screen");
    EXPECT_EQ(reported_text(r, "after_alarm"), "AlarmSettingScreen");
    EXPECT_EQ(reported_text(r, "lower_steps"), "1.1 1.2 1.3 1.4");
    EXPECT_EQ(reported_text(r, "upper_steps"), "0.9 0.8");
    EXPECT_EQ(reported_text(r, "delay_steps"), "2 3 4 5");
    EXPECT_EQ(reported_text(r, "after_save"), "Menu4Screen");
    EXPECT_EQ(reported_text(r, "end"), "MainScreen");
    // Nothing stored before the save.
    EXPECT_EQ(reported(r, "before_save_enabled"), 1);
    EXPECT_EQ(reported(r, "before_save_delay"), 1);
    EXPECT_EQ(reported(r, "before_save_flash0_delay"), 1);
    // The live record and both copies in data flash hold the new values.
    for (const std::string at : {"saved", "saved_flash0", "saved_flash1"}) {
        SCOPED_TRACE(at);
        EXPECT_EQ(reported(r, at + "_enabled"), 0);
        EXPECT_EQ(reported(r, at + "_below_x10"), 14);
        EXPECT_EQ(reported(r, at + "_above_x10"), 8);
        EXPECT_EQ(reported(r, at + "_delay"), 5);
    }
    EXPECT_EQ(reported(r, "saved_flash0_valid"), 1);
    EXPECT_EQ(reported(r, "saved_flash1_valid"), 1);
}

// Settings, About: the unit's identity and the log storage line; back to the menu.
TEST(OperatorFlows, AboutScreen) {
    const std::string r = hmi_test::boot(40 * kSecond, [] {
        hmi_test::wait_for_home();
        flows::begin("about");
        wait_ms(1500);
        flows::picture("home");
        flows::tap_and_picture(759, 441, "settings-menu");
        flows::tap_and_picture(610, 304, "about");
        note_shown("about");
        on_gui([] {
            note_text("values", AboutScreen.AboutScreen_AboutModPartData.gx_multi_line_text_view_text);
        });
        flows::tap_and_picture(40, 439, "back-settings-menu");
        note_shown("back");
    });
    EXPECT_EQ(reported_text(r, "save_error"), "(missing)") << r;
    EXPECT_EQ(reported_text(r, "about"), "AboutScreen");
    EXPECT_EQ(reported_text(r, "back"), "Menu6Screen");
    // A new unit: no model, the factory part ID, serial 0, this release, board version 0.
    EXPECT_EQ(
        reported_text(r, "values").rfind("Not Configured\rNot Configured\r00000000\r00-05-00\r3920447\r", 0),
        0u);
}

// The home screen's set point button with an operator code configured: the code prompt, the code,
// the set point editor from 37.0 to 39.0 in twenty taps, saved. The live record and both data-flash copies
// hold 39.0, the temperature alarm waits 900 s for the chamber, and the chamber follows: half an hour later
// it is at its new set point.
TEST(OperatorFlows, SetPointWithTheOperatorCodeAndTheChamberFollows) {
    sim::board().chamber().params().ambient_c = 22.0;
    sim::board().chamber().reset(37.0);
    const std::string r = hmi_test::boot(2400 * kSecond, [] {
        hmi_test::wait_for_home();
        on_gui([] {
            gRamConfig.Ui_MainScreenTimeDisplayed = MAIN_TIME_DISPLAY_MMM_DD_HHMM_24;
            gRamConfig.Ui_AccessCodes.Operator = 2468; // as the operator code service sets it
            gIsSaveConfigToEeprom = 1;
        });
        flows::begin("set-point");
        wait_ms(1500);
        flows::picture("home");
        flows::tap_and_picture(400, 306, "operator-code-prompt");
        note_shown("prompt");
        flows::type_digits("2468");
        flows::picture("code-typed");
        flows::tap_and_picture(759, 439, "set-point-editor");
        note_shown("editor");
        note_text("raised", flows::taps(550, 286, 20, [] {
                      return flows::shown_text(&DataEntryScreen.DataEntryScreen_ValuePrompt);
                  }));
        flows::picture("set-point-39.0");
        flows::tap_and_picture(759, 439, "saved-home");
        note_shown("after_save");
        note("hold_off", mSecondsLeftBeforeTempAlarm);
        wait_ms(2000);
        note("hold_off_after_2s", mSecondsLeftBeforeTempAlarm);
        on_gui([] {
            note("set_point_x10", static_cast<long long>(gRamConfig.MainTemp_SetPoint * 10.0f + 0.5f));
        });
        for (uint32_t copy = 0; copy < 2; ++copy) {
            note("flash" + std::to_string(copy) + "_set_point_x10",
                 static_cast<long long>(configBlock(copy)->Copy.Record.MainTemp_SetPoint * 10.0f + 0.5f));
            note("flash" + std::to_string(copy) + "_code",
                 configBlock(copy)->Copy.Record.Ui_AccessCodes.Operator);
        }
        wait_ms(1800000);
        flows::picture("chamber-at-39-half-an-hour-later");
        const S_ChamberTemperature t = ChamberTemperatureGet();
        note("chamber_x10", static_cast<long long>(t.Celsius * 10.0f + 0.5f));
        note_shown("end");
    });
    EXPECT_EQ(reported_text(r, "save_error"), "(missing)") << r;
    EXPECT_EQ(reported_text(r, "prompt"), "TenKeyScreen");
    EXPECT_EQ(reported_text(r, "editor"), "DataEntryScreen");
    EXPECT_EQ(reported_text(r, "raised"), "37.1 37.2 37.3 37.4 37.5 37.6 37.7 37.8 37.9 38.0 38.1 38.2 38.3 "
                                          "38.4 38.5 38.6 38.7 38.8 38.9 39.0");
    EXPECT_EQ(reported_text(r, "after_save"), "MainScreen");
    EXPECT_EQ(reported(r, "set_point_x10"), 390);
    EXPECT_EQ(reported(r, "flash0_set_point_x10"), 390);
    EXPECT_EQ(reported(r, "flash1_set_point_x10"), 390);
    EXPECT_EQ(reported(r, "flash0_code"), 2468);
    EXPECT_GE(reported(r, "hold_off_after_2s"), 895); // the alarm waits for the chamber
    EXPECT_NEAR(reported(r, "chamber_x10"), 390, 3);
    EXPECT_EQ(reported_text(r, "end"), "MainScreen");
}

// The home screen's set point button on a unit without an operator code: the editor at 37.0, five
// ordinary taps on plus, one step each, to 37.5; saved, home shows the new set point.
TEST(OperatorFlows, FiveTapsRaiseTheSetPointByHalfADegree) {
    const std::string r = hmi_test::boot(30 * kSecond, [] {
        hmi_test::wait_for_home();
        flows::begin("set-point-five-taps");
        wait_ms(1500);
        flows::tap_and_picture(400, 306, "editor-at-37.0");
        note_shown("editor");
        on_gui([] { note_text("start", flows::shown_text(&DataEntryScreen.DataEntryScreen_ValuePrompt)); });
        note_text("steps", flows::taps(550, 286, 5, [] {
                      return flows::shown_text(&DataEntryScreen.DataEntryScreen_ValuePrompt);
                  }));
        flows::picture("five-taps-37.5");
        flows::tap_and_picture(759, 439, "saved-home");
        note_shown("after_save");
        on_gui([] {
            note("set_point_x10", static_cast<long long>(gRamConfig.MainTemp_SetPoint * 10.0f + 0.5f));
        });
    });
    EXPECT_EQ(reported_text(r, "save_error"), "(missing)") << r;
    EXPECT_EQ(reported_text(r, "editor"), "DataEntryScreen");
    EXPECT_EQ(reported_text(r, "start"), "37.0");
    EXPECT_EQ(reported_text(r, "steps"), "37.1 37.2 37.3 37.4 37.5");
    EXPECT_EQ(reported_text(r, "after_save"), "MainScreen");
    EXPECT_EQ(reported(r, "set_point_x10"), 375);
}

// Settings, Date & Time: the picker with the clock's time (the unit's clock starts at 2026-07-01
// 00:00), set to 15 September 14:30 one step a tap (2 taps on the month, 14 on the day and the
// hour, 30 on the minute); saved, the clock runs from 14:30:00 of that day and the
// configuration in data flash is as it was (the clock keeps the time).
TEST(OperatorFlows, DateAndTime) {
    const std::string r = hmi_test::boot(90 * kSecond, [] {
        hmi_test::wait_for_home();
        on_gui([] { gRamConfig.Ui_MainScreenTimeDisplayed = MAIN_TIME_DISPLAY_MMM_DD_HHMMSS_24; });
        flows::begin("date-and-time");
        wait_ms(1500);
        flows::picture("home");
        const uint32_t generation = configBlock(0)->Copy.Record.Sys_UpdateCount;
        flows::tap_and_picture(759, 441, "settings-menu");
        flows::tap_and_picture(610, 112, "date-and-time-picker");
        note_shown("picker");
        note_text("month", flows::taps(126, 284, 2, [] {
                      return flows::shown_text(&DateTimePickerScreen.DateTimePickerScreen_EditMonthPrompt);
                  }));
        note_text("day", flows::taps(278, 284, 14, [] {
                      return flows::shown_text(&DateTimePickerScreen.DateTimePickerScreen_EditDayPrompt);
                  }));
        note_text("hour", flows::taps(592, 284, 14, [] {
                      return flows::shown_text(&DateTimePickerScreen.DateTimePickerScreen_EditHourPrompt);
                  }));
        note_text("minute", flows::taps(744, 284, 30, [] {
                      return flows::shown_text(&DateTimePickerScreen.DateTimePickerScreen_EditMinutePrompt);
                  }));
        flows::picture("september-15-14-30");
        flows::tap_and_picture(759, 439, "saved-settings-menu");
        note_shown("after_save");
        note("clock", sim::board().rtc().seconds());
        note("system_time", gSeconds2017);
        flows::tap_and_picture(40, 441, "home-with-the-new-time");
        wait_ms(2000);
        note("generation_kept", configBlock(0)->Copy.Record.Sys_UpdateCount == generation);
        note("flash_valid", configBlockIsValid(0) && configBlockIsValid(1));
    });
    EXPECT_EQ(reported_text(r, "save_error"), "(missing)") << r;
    EXPECT_EQ(reported_text(r, "picker"), "DateTimePickerScreen");
    EXPECT_EQ(reported_text(r, "month"), "Aug Sep");
    EXPECT_EQ(reported_text(r, "day"), "2 3 4 5 6 7 8 9 10 11 12 13 14 15");
    EXPECT_EQ(reported_text(r, "hour"), "1 2 3 4 5 6 7 8 9 10 11 12 13 14");
    EXPECT_EQ(reported_text(r, "minute"),
              "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30");
    EXPECT_EQ(reported_text(r, "after_save"), "Menu6Screen");
    // 2026-09-15 14:30:00 UTC, and the second or so the flow took since.
    EXPECT_GE(reported(r, "clock"), 306253800);
    EXPECT_LE(reported(r, "clock"), 306253802);
    EXPECT_GE(reported(r, "system_time"), 306253800);
    EXPECT_LE(reported(r, "system_time"), 306253802);
    EXPECT_EQ(reported(r, "generation_kept"), 1);
    EXPECT_EQ(reported(r, "flash_valid"), 1);
}

} // namespace
