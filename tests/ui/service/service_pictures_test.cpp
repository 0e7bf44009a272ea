// The service screens and the export dialogue on booted units, from taps of a finger on the
// simulated touch panel, with a picture of the display at every step: service codes typed on the
// service-code entry (the screen each opens, an invalid code and one above 999); the door and
// 4-20 mA calibrations and a factory reset; a blank card commissioned from the home notice; the
// running image backed up onto a drive and installed from it; a tuning recording written to a
// drive; and a week exported from a card
// with history onto a drive, read back. With TLQ_SCREENS_UPDATE=1 the pictures go to
// docs/images/service/ and docs/images/flows/, otherwise to the test's build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <string>
#include <vector>

#include "clock/RtcCalendar.h"
#include "clock/RtcClock.h"
#include "core/AppVariables.h"
#include "misc/MiscAudioPlayer.h"
#include "sdcard/SdCardChartCache.h"
#include "sdcard/SdCardExport.h"
#include "sim/board/board.h"
#include "sim/media/usb_drive_image.h"
#include "tests/sdcard/history_card.h"
#include "sim/devices/sd_card_image.h"
#include "tests/support/sd_card_images.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/screens/hmi_scenario.h"
#include "tests/ui/screens/picture_files.h"
#include "tests/usb/clip_files.h"
#include "ui/export/ExportFlow.h"
#include "ui/screens/entry/DataEntryScreens.h"
#include "ui/screens/home/HomeAlarms.h"
#include "ui/screens/messages/MsgNavScreen.h"
#include "ui/service/CalibrationFlows.h"
#include "ui/service/SdCardScreens.h"
#include "ui/service/ServiceCodes.h"
#include "usb/ImageBackup.h"
#include "usb/UsbPidTuningFile.h"
#include "usb/UsbExportWriter.h"
#include "usb/UsbService.h"

#include <filesystem>
#include <fstream>

namespace {

using hmi_test::note_text;
using hmi_test::on_gui;
using hmi_test::reported_text;
using hmi_test::shown_name;
using hmi_test::wait_ms;
using sim::kSecond;

// A person's tap: the finger on the panel for 150 ms (the chip scans it and reports it, the touch
// path brings it to the screens), then the time for the screens to follow. A repeat button steps
// once for it.
void tap(int x, int y) {
    sim::board().touch().script().press(sim::board().world_time() + 20 * sim::kMillisecond, x, y,
                                        150 * sim::kMillisecond);
    wait_ms(20 + 150 + 300);
}

void typeDigits(const std::string& digits) {
    static const int kCentres[10][2] = {{319, 341}, {320, 283}, {399, 283}, {479, 283}, {320, 224},
                                        {399, 225}, {478, 224}, {319, 166}, {399, 166}, {478, 166}};
    for (char d : digits) {
        tap(kCentres[d - '0'][0], kCentres[d - '0'][1]);
    }
}

void enter() {
    tap(759, 439);
}

void picture(const std::string& folder, const std::string& name) {
    std::string error;
    if (!sim::board().lcd().save_png(hmi_test::picture_path(folder, name), &error)) {
        note_text("save_error", error);
    }
    note_text(name, shown_name());
}

// What the message screen shows: its string id or its text, one line.
std::string messageShown() {
    std::string text;
    on_gui([&text] {
        const GX_RESOURCE_ID id = MsgNavScreen.MsgNavScreen_ContentByGXID.gx_multi_line_text_view_text_id;
        text = id != 0 && id != GX_STRING_ID_U_BLANK
                   ? "id " + std::to_string(id)
                   : std::string(MsgNavScreen.MsgNavScreen_ContentText.gx_multi_line_text_view_text);
    });
    for (char& c : text) {
        c = c == '\r' || c == '\n' ? '|' : c;
    }
    return text;
}

struct Code {
    const char* code;
    const char* name;   // picture name
    const char* screen; // the screen it opens
};

// Every code of the table (one of each range of equal codes), an invalid code and one above 999;
// the unit has no drive in its port, so the USB services say so.
const std::vector<Code> kCodes = {
    {"10", "service-010-clock-hidden", "MsgNavScreen"},
    {"11", "service-011-clock-format", "MsgNavScreen"},
    {"18", "service-018-clock-format-24h", "MsgNavScreen"},
    {"40", "service-040-pid-p-entry", "TenKeyScreen"},
    {"41", "service-041-pid-i-entry", "TenKeyScreen"},
    {"42", "service-042-pid-d-entry", "TenKeyScreen"},
    {"47", "service-047-loop-seconds-entry", "TenKeyScreen"},
    {"48", "service-048-i-limit-30c-entry", "TenKeyScreen"},
    {"53", "service-053-i-limit-factor-entry", "TenKeyScreen"},
    {"123", "service-123-update-without-drive", "MsgNavScreen"},
    {"140", "service-140-clips-without-drive", "MsgNavScreen"},
    {"147", "service-147-tuning-without-drive", "MsgNavScreen"},
    {"148", "service-148-stop-tuning", "MsgNavScreen"},
    {"150", "service-150-backup-without-drive", "MsgNavScreen"},
    {"410", "service-410-pid-monitor", "MsgNavScreen"},
    {"411", "service-411-usb-monitor", "MsgNavScreen"},
    {"467", "service-467-sd-identity", "MsgNavScreen"},
    {"468", "service-468-media-dashboard", "MsgNavScreen"},
    {"469", "service-469-retired", "MsgNavScreen"},
    {"473", "service-473-configuration-status", "MsgNavScreen"},
    {"475", "service-475-clock-report", "MsgNavScreen"},
    {"476", "service-476-clock-step-list", "SelectFromListScreen"},
    {"477", "service-477-clock-calibration", "MsgNavScreen"},
    {"478", "service-478-clock-accuracy", "MsgNavScreen"},
    {"480", "service-480-qualification-dashboard", "MsgNavScreen"},
    {"489", "service-489-qualification-endurance-plan", "MsgNavScreen"},
    {"501", "service-501-door-calibration", "MsgNavScreen"},
    {"502", "service-502-door-count", "MsgNavScreen"},
    {"503", "service-503-door-2-calibration", "MsgNavScreen"},
    {"504", "service-504-factory-reset", "MsgNavScreen"},
    {"505", "service-505-loop-4ma", "DataEntryScreen"},
    {"506", "service-506-loop-20ma", "DataEntryScreen"},
    {"507", "service-507-door-sensor-list", "SelectFromListScreen"},
    {"510", "service-510-model-list", "SelectFromListScreen"},
    {"511", "service-511-serial-number-entry", "TenKeyScreen"},
    {"512", "service-512-part-id-keyboard", "KeyboardScreen"},
    {"513", "service-513-door-override", "MsgNavScreen"},
    {"514", "service-514-temperature-offset", "MsgNavScreen"},
    {"524", "service-524-soft-factory-reset", "MsgNavScreen"},
    {"750", "service-750-operator-code-entry", "TenKeyScreen"},
    {"999", "service-999-invalid", "MsgNavScreen"},
    {"4711", "service-4711-above-999", "MsgNavScreen"},
};

TEST(ServicePictures, EachCodeTypedOnTheServiceEntryOpensItsScreen) {
    const std::string r = hmi_test::boot(240 * kSecond, [] {
        hmi_test::wait_for_home();
        on_gui([] { gRamConfig.Ui_AccessCodes = {0, 0, 0}; });
        bool first = true;
        for (const Code& c : kCodes) {
            on_gui([] { appMenuSettings_SpecialFunction_EnterCode(); });
            wait_ms(300);
            typeDigits(c.code);
            if (first) {
                picture("service", "service-000-code-typed");
                first = false;
            }
            enter();
            wait_ms(500);
            picture("service", c.name);
            if (std::string(c.screen) == "MsgNavScreen") {
                note_text(std::string(c.name) + "_message", messageShown());
            }
        }
    });
    EXPECT_EQ(reported_text(r, "save_error"), "(missing)") << r;
    for (const Code& c : kCodes) {
        EXPECT_EQ(reported_text(r, c.name), c.screen) << c.code << "\n" << r;
    }
    EXPECT_NE(reported_text(r, "service-999-invalid_message"),
              reported_text(r, "service-467-sd-identity_message"));
    EXPECT_EQ(reported_text(r, "service-999-invalid_message"),
              reported_text(r, "service-4711-above-999_message"));
}

// A card with 99 days of history in the slot and a drive in the port: the clock set to a minute
// after the newest record, the week before exported from the screens, and the file read back.
TEST(ServicePictures, AWeekExportedFromTheScreensReadsBackAsTheCardsRows) {
    namespace history = tlq::test::history;
    tlq::test::TempDir dir;
    const std::string drive = dir.file("drive.img");
    ASSERT_TRUE(sim::make_usb_drive_image(drive, 16));
    const std::string card = history::copy_card(dir.path());
    sim::board().config().sd_card_image = card;
    sim::board().config().usb_plan.clear();
    sim::board().config().usb_plan.push_back({2 * kSecond, drive});
    const std::string r = hmi_test::boot(
        600 * kSecond,
        [] {
            hmi_test::wait_for_home();
            on_gui([] {
                struct tm t;
                PopulateTimeDateFromUtc(&t, RTC_UNIX_SECONDS_AT_2017 + history::kEnd + 60);
                SetTimeDateIntoRtc(&t);
                gRamConfig.Sys_ModelNumber = 8; // TLQ14-2, as services 510 and 511 set them
                gRamConfig.Sys_SerialNumber = 12345;
            });
            for (int i = 0; i < 300 && (gIsInitialChartLoadComplete == 0u ||
                                        gJrwChartCacheStatus.State != JRW_CHART_CACHE_COMPLETE);
                 ++i) {
                wait_ms(1000);
            }
            hmi_test::note("chart_state", gJrwChartCacheStatus.State);
            hmi_test::note("loaded_at_ms", hmi_test::now_ms());
            on_gui([] {
                // The picker opens at the clock's time, which went on while the chart loaded.
                struct tm now;
                GetTimeDateFromRtc(&now);
                hmi_test::note("opened_at", RtcCalendarToUtc(&now) - RTC_UNIX_SECONDS_AT_2017);
                appMenuSettings_DataLog_StartTime();
            });
            wait_ms(300);
            picture("flows", "export-01-start-picker");
            for (int i = 0; i < 7; ++i) {
                tap(206, 284); // day minus
            }
            picture("flows", "export-02-start-a-week-back");
            enter();
            picture("flows", "export-03-end-picker");
            enter();
            picture("flows", "export-04-file-name");
            enter();
            picture("flows", "export-05-progress");
            for (int i = 0; i < 240 && std::string(shown_name()) == "ProgressScreen"; ++i) {
                wait_ms(1000);
            }
            picture("flows", "export-06-result");
            note_text("result_message", messageShown());
            note_text("file", gExportToUsbFileName);
            hmi_test::note("start", gStartTimeJrwSeconds);
            hmi_test::note("end", gEndTimeJrwSeconds);
        },
        {}, nullptr, /*with_sd_card=*/false); // the card put in the slot above
    sim::board().config().usb_plan.clear();
    sim::board().config().sd_card_image.clear();
    sim::board().usb().remove();
    EXPECT_EQ(reported_text(r, "save_error"), "(missing)") << r;
    EXPECT_EQ(reported_text(r, "export-01-start-picker"), "DateTimePickerScreen") << r;
    EXPECT_EQ(reported_text(r, "export-03-end-picker"), "DateTimePickerScreen") << r;
    EXPECT_EQ(reported_text(r, "export-04-file-name"), "KeyboardScreen") << r;
    EXPECT_EQ(reported_text(r, "export-05-progress"), "ProgressScreen") << r;
    EXPECT_EQ(reported_text(r, "export-06-result"), "MsgNavScreen") << r;
    const std::string file = reported_text(r, "file");
    const std::string out = dir.file("export.csv");
    ASSERT_TRUE(sim::usb_drive_get(drive, "/" + file, out)) << file;
    // The data rows: "<line>, <time stamp>, <target>, <actual>, ..." after the column heading.
    std::ifstream in(out);
    std::vector<std::string> rows;
    bool data = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back(); // the file's lines end in CR LF
        }
        if (data && line.empty()) {
            break; // the completion lines follow
        }
        if (data) {
            rows.push_back(line);
        }
        data = data || line.rfind("Line, TimeStamp", 0) == 0;
    }
    const uint32_t start = static_cast<uint32_t>(std::stoul(reported_text(r, "start")));
    const uint32_t end = static_cast<uint32_t>(std::stoul(reported_text(r, "end")));
    // A week before the picker opened: once the chart had loaded, within the wait's 300 s of
    // the clock being set.
    const long long opened_at = std::stoll(reported_text(r, "opened_at"));
    EXPECT_GE(opened_at, history::kEnd + 60) << r;
    EXPECT_LE(opened_at, history::kEnd + 60 + 301) << r;
    EXPECT_EQ(start, opened_at - 7 * 86400) << r;
    const history::Content content = history::read_card(card); // with the unit's own records
    std::vector<S_LogRecord> held;
    for (const history::Numbered& n : history::log_records(content.records, content.visible_first)) {
        if (n.record.JrwTimeStamp >= start && n.record.JrwTimeStamp <= end) {
            held.push_back(n.record);
        }
    }
    ASSERT_GT(held.size(), 9000u);
    ASSERT_EQ(rows.size(), held.size());
    for (std::size_t i = 0; i < held.size(); ++i) {
        struct tm t;
        PopulateTimeDateFromUtc(&t, RTC_UNIX_SECONDS_AT_2017 + held[i].JrwTimeStamp);
        char stamp[40];
        strftime(stamp, sizeof(stamp), "%a %b %d %H:%M:%S %Y", &t);
        const std::string row = rows[i];
        ASSERT_NE(row.find(std::string(", ") + stamp + ","), std::string::npos) << i << ": " << row;
        if (held[i].Start == STRT && held[i].ActualTemp == held[i].ActualTemp) {
            char temps[700];
            snprintf(temps, sizeof(temps), "%s, %.1f, %.1f,", stamp, static_cast<double>(held[i].TargetTemp),
                     static_cast<double>(held[i].ActualTemp));
            ASSERT_NE(row.find(temps), std::string::npos) << i << ": " << row;
        }
    }
}

// Typed codes on a running unit: the door calibration in its three screens with the door shut
// and then opened on the chamber, the 4 mA end point raised on its entry while the loop's DAC
// follows, and a factory reset confirmed.
TEST(ServicePictures, TheDoorAndLoopCalibrationsAndAFactoryReset) {
    const std::string r = hmi_test::boot(120 * kSecond, [] {
        hmi_test::wait_for_home();
        on_gui([] { gRamConfig.Ui_AccessCodes = {0, 0, 0}; });
        auto code = [](const char* digits) {
            on_gui([] { appMenuSettings_SpecialFunction_EnterCode(); });
            wait_ms(300);
            typeDigits(digits);
            enter();
            wait_ms(300);
        };
        // Door 1.
        sim::board().chamber().set_door_open(false);
        code("501");
        picture("flows", "door-01-calibration-start");
        enter();
        picture("flows", "door-02-close-the-door");
        wait_ms(2000);
        enter();
        picture("flows", "door-03-open-the-door");
        sim::board().chamber().set_door_open(true);
        wait_ms(2000);
        enter();
        picture("flows", "door-04-saved");
        note_text("door_message", messageShown());
        hmi_test::note("door_closed", gRamConfig.Door_1_ClosedCounts);
        hmi_test::note("door_open", mProposedDoorAjarCounts);
        hmi_test::note("door_threshold", gRamConfig.Door_1_AjarCounts);
        sim::board().chamber().set_door_open(false);
        // 4 mA end point: ten steps up, the DAC follows the entry.
        code("505");
        picture("flows", "loop-01-4ma-entry");
        for (int i = 0; i < 10; ++i) {
            tap(551, 284); // up
        }
        wait_ms(1500);
        picture("flows", "loop-02-4ma-raised");
        hmi_test::note("loop_shown", S_DataEntry.intCurrentEditValue);
        hmi_test::note("loop_dac", sim::board().sensors().loop_dac().value());
        tap(759, 439); // save
        wait_ms(1500);
        picture("flows", "loop-03-saved");
        hmi_test::note("loop_marks", gRamConfig.Is_4_20_Calibrated);
        // Factory reset.
        code("504");
        picture("flows", "reset-01-confirm");
        enter();
        wait_ms(3000);
        picture("flows", "reset-02-done");
        hmi_test::note("reset_request", gIsRestoreFactoryDefaults);
        hmi_test::note("door_threshold_after_reset", gRamConfig.Door_1_AjarCounts);
    });
    EXPECT_EQ(reported_text(r, "save_error"), "(missing)") << r;
    const char* steps[][2] = {
        {"door-01-calibration-start", "MsgNavScreen"}, {"door-02-close-the-door", "MsgNavScreen"},
        {"door-03-open-the-door", "MsgNavScreen"},     {"door-04-saved", "MsgNavScreen"},
        {"loop-01-4ma-entry", "DataEntryScreen"},      {"loop-02-4ma-raised", "DataEntryScreen"},
        {"reset-01-confirm", "MsgNavScreen"},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(reported_text(r, step[0]), step[1]) << step[0] << "\n" << r;
    }
    // The door: the threshold halfway between the counts of the shut and the opened door.
    const long closed = std::stol(reported_text(r, "door_closed"));
    const long open = std::stol(reported_text(r, "door_open"));
    EXPECT_GE(open - closed, 30) << r;
    EXPECT_EQ(std::stol(reported_text(r, "door_threshold")), closed + (open - closed) / 2) << r;
    // The loop: the DAC model's counts are the counts shown, ten steps above the factory 655.
    EXPECT_EQ(reported_text(r, "loop_shown"), "665") << r;
    EXPECT_EQ(reported_text(r, "loop_dac"), "665") << r;
    EXPECT_EQ(reported_text(r, "loop_marks"), "1") << r;
    // The reset was served: the door threshold is back at its factory value.
    EXPECT_EQ(reported_text(r, "reset_request"), "0") << r;
    EXPECT_EQ(reported_text(r, "door_threshold_after_reset"), "5000") << r;
}

// A blank card in the slot: the whole-card initialization entered as the home screen's card notice
// enters it, behind the factory code, through both warnings to the progress screen and its result;
// the card then holds the commissioning record.
TEST(ServicePictures, ABlankCardCommissionedFromTheHomeNoticeWithTheFactoryCode) {
    tlq::test::TempDir dir;
    const std::string card = dir.file("blank.img");
    std::string error;
    ASSERT_TRUE(sim::create_sd_image(card, sim::kSdMinStoreSectors, tlq::test::sd_card_properties(7), error))
        << error;
    sim::board().config().sd_card_image = card;
    const std::string r = hmi_test::boot(
        180 * kSecond,
        [] {
            hmi_test::wait_for_home();
            on_gui([] { gRamConfig.Ui_AccessCodes = {0, 0, 8047}; });
            for (int i = 0; i < 20 && std::string(shown_name()) != "MsgNavScreen"; ++i) {
                wait_ms(500);
            }
            picture("flows", "sd-00-home-notice");
            note_text("notice", messageShown());
            enter(); // the notice's check mark
            wait_ms(300);
            picture("flows", "sd-01-factory-code-prompt");
            typeDigits("8047");
            picture("flows", "sd-02-code-typed");
            enter();
            picture("flows", "sd-03-first-warning");
            enter();
            picture("flows", "sd-04-final-warning");
            enter();
            picture("flows", "sd-05-initializing");
            for (int i = 0; i < 150 && std::string(shown_name()) == "ProgressScreen"; ++i) {
                wait_ms(1000);
            }
            picture("flows", "sd-06-result");
            note_text("result_message", messageShown());
        },
        {}, nullptr, /*with_sd_card=*/false); // the card put in the slot above
    sim::board().config().sd_card_image.clear();
    EXPECT_EQ(reported_text(r, "save_error"), "(missing)") << r;
    EXPECT_NE(reported_text(r, "notice").find("Press Check to FORMAT"), std::string::npos) << r;
    const char* steps[][2] = {
        {"sd-00-home-notice", "MsgNavScreen"},    {"sd-01-factory-code-prompt", "TenKeyScreen"},
        {"sd-03-first-warning", "MsgNavScreen"},  {"sd-04-final-warning", "MsgNavScreen"},
        {"sd-05-initializing", "ProgressScreen"}, {"sd-06-result", "MsgNavScreen"},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(reported_text(r, step[0]), step[1]) << step[0] << "\n" << r;
    }
    std::vector<tlq::test::StoredRecord> records;
    tlq::test::read_store(card, records);
    ASSERT_FALSE(records.empty()) << r;
    EXPECT_EQ(records[0].type, JRW_COMMISSIONING_RECORD_TYPE) << r;
    EXPECT_NE(reported_text(r, "result_message").find("SUCCESS"), std::string::npos) << r;
}

// A drive in the port: the running image backed up onto it with service 150, then, on the next
// boot, installed from it through the settings menu's update screens (service 123), which end in
// the unit's restart.
TEST(ServicePictures, AnImageBackedUpOntoADriveAndInstalledFromIt) {
    tlq::test::TempDir dir;
    const std::string drive = dir.file("drive.img");
    ASSERT_TRUE(sim::make_usb_drive_image(drive, 64));
    sim::board().config().usb_plan.clear();
    sim::board().config().usb_plan.push_back({0, drive});
    auto code = [](const char* digits) {
        on_gui([] {
            gRamConfig.Ui_AccessCodes = {0, 0, 0};
            appMenuSettings_SpecialFunction_EnterCode();
        });
        wait_ms(300);
        typeDigits(digits);
        enter();
        wait_ms(300);
    };
    const std::string backup = hmi_test::boot(150 * kSecond, [code] {
        hmi_test::wait_for_home();
        wait_ms(3000);
        code("150");
        picture("flows", "backup-01-confirm");
        enter();
        picture("flows", "backup-02-progress");
        for (int i = 0; i < 120 && std::string(shown_name()) == "ProgressScreen"; ++i) {
            wait_ms(1000);
        }
        picture("flows", "backup-03-result");
        note_text("result_message", messageShown());
    });
    EXPECT_EQ(reported_text(backup, "backup-01-confirm"), "MsgNavScreen") << backup;
    EXPECT_EQ(reported_text(backup, "backup-02-progress"), "ProgressScreen") << backup;
    EXPECT_NE(reported_text(backup, "result_message").find("SUCCESS"), std::string::npos) << backup;
    const std::string image = dir.file("image.imx");
    ASSERT_TRUE(sim::usb_drive_get(drive, "/" USB_IMAGE_FINAL_FILE_NAME, image));
    EXPECT_EQ(std::filesystem::file_size(image), USB_IMAGE_FILE_BYTES);

    const std::string update = hmi_test::boot(200 * kSecond, [code] {
        hmi_test::wait_for_home();
        wait_ms(3000);
        code("123");
        picture("flows", "update-01-select-file");
        enter();
        picture("flows", "update-02-confirm");
        enter();
        picture("flows", "update-03-last-warning");
        enter();
        picture("flows", "update-04-progress");
    });
    sim::board().config().usb_plan.clear();
    sim::board().usb().remove();
    EXPECT_EQ(reported_text(update, "save_error"), "(missing)") << update;
    EXPECT_EQ(reported_text(update, "update-01-select-file"), "SelectFileScreen") << update;
    EXPECT_EQ(reported_text(update, "update-04-progress"), "ProgressScreen") << update;
    EXPECT_NE(update.find("boot-end=software reset"), std::string::npos) << "installed and restarted\n"
                                                                         << update;
}

// A drive in the port: a tuning recording started with service 147, run for two and a half
// minutes of the control loop, stopped with service 148; the file on the drive then holds the
// recorded lines.
TEST(ServicePictures, ATuningRecordingWrittenToADrive) {
    tlq::test::TempDir dir;
    const std::string drive = dir.file("drive.img");
    ASSERT_TRUE(sim::make_usb_drive_image(drive, 16));
    sim::board().config().usb_plan.clear();
    sim::board().config().usb_plan.push_back({0, drive});
    const std::string r = hmi_test::boot(240 * kSecond, [] {
        hmi_test::wait_for_home();
        wait_ms(3000);
        for (const char* digits : {"147", "148"}) {
            on_gui([] {
                gRamConfig.Ui_AccessCodes = {0, 0, 0};
                appMenuSettings_SpecialFunction_EnterCode();
            });
            wait_ms(300);
            typeDigits(digits);
            enter();
            wait_ms(300);
            picture("flows", std::string("tuning-") + (digits[2] == '7' ? "01-start" : "03-stop"));
            enter();
            picture("flows", std::string("tuning-") + (digits[2] == '7' ? "02-recording" : "04-stopped"));
            if (digits[2] == '7') {
                wait_ms(150000);
            }
        }
        wait_ms(20000); // the USB thread writes the last hand-over
        note_text("file", gPidTuneFileName);
    });
    sim::board().config().usb_plan.clear();
    sim::board().usb().remove();
    EXPECT_EQ(reported_text(r, "save_error"), "(missing)") << r;
    EXPECT_EQ(reported_text(r, "tuning-01-start"), "MsgNavScreen") << r;
    EXPECT_EQ(reported_text(r, "tuning-03-stop"), "MsgNavScreen") << r;
    const std::string file = reported_text(r, "file");
    const std::string out = dir.file("tuning.txt");
    ASSERT_TRUE(sim::usb_drive_get(drive, "/" + file, out)) << r;
    std::ifstream in(out);
    int lines = 0;
    std::string first;
    for (std::string line; std::getline(in, line); ++lines) {
        first = lines == 0 ? line : first;
    }
    EXPECT_EQ(first.rfind("TLQ tuning Main", 0), 0u) << first;
    EXPECT_GE(lines, 150) << "a line a second of the recording";
}

// Two sound clips on a drive loaded with service 140 through its confirmation and progress screens;
// then the door is left open and its warning is heard as the drive's clip 0, sample for sample.
TEST(ServicePictures, SoundClipsLoadedFromADriveAreHeardAsTheDoorWarning) {
    namespace clips = tlq::test::clips;
    tlq::test::TempDir dir;
    clips::Wav warning;
    warning.data_bytes = 8820; // a tenth of a second
    warning.seed = 21;
    clips::Wav alarm;
    alarm.data_bytes = 4410;
    alarm.seed = 22;
    const std::string drive = dir.file("clips.img");
    ASSERT_TRUE(clips::make_clip_drive(drive, {{"W00.WAV", warning}, {"W01.WAV", alarm}}));
    sim::board().config().usb_plan.clear();
    sim::board().config().usb_plan.push_back({2 * kSecond, drive});
    sim::board().chamber().door_plan() = {sim::DoorOpening{40 * kSecond, sim::kNever}};
    const std::string r = hmi_test::boot(140 * kSecond, [warning] {
        hmi_test::wait_for_home();
        wait_ms(3000);
        hmi_test::note("sounding_before", static_cast<long long>(sim::board().audio().sounding_samples()));
        on_gui([] {
            gRamConfig.Ui_AccessCodes = {0, 0, 0};
            appMenuSettings_SpecialFunction_EnterCode();
        });
        wait_ms(300);
        typeDigits("140");
        enter();
        wait_ms(300);
        picture("flows", "clips-01-confirm");
        enter();
        picture("flows", "clips-02-progress");
        for (int i = 0; i < 30 && std::string(shown_name()) == "ProgressScreen"; ++i) {
            wait_ms(1000);
        }
        picture("flows", "clips-03-result");
        note_text("result_message", messageShown());
        hmi_test::note("progress", gGenericProgressPercent);
        wait_ms(100000); // the door, open since 40 s, warns a minute later
        hmi_test::note("sound_requests", mAlarmSoundRequests);
        hmi_test::note("sound", gCurrentSound);
        hmi_test::note("sounding", static_cast<long long>(sim::board().audio().sounding_samples()));
        const std::string bytes = clips::sample_bytes(warning.data_bytes, warning.seed);
        std::vector<std::int16_t> clip(bytes.size() / 2);
        std::memcpy(clip.data(), bytes.data(), clip.size() * 2);
        const std::vector<std::int16_t> played = sim::board().audio().played();
        hmi_test::note("clip_0_heard",
                       std::search(played.begin(), played.end(), clip.begin(), clip.end()) != played.end());
    });
    sim::board().config().usb_plan.clear();
    sim::board().usb().remove();
    EXPECT_EQ(reported_text(r, "clips-01-confirm"), "MsgNavScreen") << r;
    EXPECT_EQ(reported_text(r, "clips-02-progress"), "ProgressScreen") << r;
    EXPECT_EQ(reported_text(r, "progress"), std::to_string(GENERIC_PROGRESS_SUCCESS)) << r;
    EXPECT_NE(reported_text(r, "result_message").find("SUCCESS"), std::string::npos) << r;
    EXPECT_EQ(reported_text(r, "sounding_before"), "0") << "no clips on the unit before the load";
    EXPECT_EQ(reported_text(r, "sound"), std::to_string(SOUND_0)) << r;
    EXPECT_EQ(reported_text(r, "clip_0_heard"), "1") << "the warning is the drive's W00.WAV\n" << r;
}

} // namespace
