// The simulator's account of a run: what it watches in the firmware each second and the words it
// prints at the end.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/AppVariables.h"
#include "sdcard/SdCardService.h"
#include "sdcard/SdCardStatus.h"
#include "sim/program/run_summary.h"
#include "supervision/AppAlarms.h"
#include "usb/UsbRequests.h"

namespace {

using sim::kSecond;

// Checks RunSummary, which reads firmware globals at each second() call and turns them into the
// end-of-run account. The globals read include alarms, dropped SD records, USB job counters,
// chamber temperature and card state. A run goes start(), then second() with the virtual time,
// boot_ended() at each boot's end, then print() with RunFigures from the caller. watch() shows
// what was gathered and records_dropped() the dropped-record total. The tests set the globals
// directly before each second(), and set_alarm writes one alarm slot the way the summary expects a
// slot to change.
void set_alarm(int slot, E_AlarmStates state, const char* message) {
    // The sequence is bumped once before the slot is written and once after. This lets the summary
    // tell a slot in the middle of a change from a finished one, and the alarms test leaves one
    // change after its first bump to show that.
    gAlarmsSequence = gAlarmsSequence + 1u;
    gAlarms[slot].AlarmType = static_cast<uint8_t>(slot);
    gAlarms[slot].AlarmState = static_cast<uint8_t>(state);
    std::snprintf(gAlarms[slot].DisplayMsg, sizeof(gAlarms[slot].DisplayMsg), "%s", message);
    gAlarmsSequence = gAlarmsSequence + 1u;
}

// Prints with fixed figures: 3600 s virtual, 0.5 s wall, 2 boots. It then reads the temporary file
// back whole; the rewind is needed because printing leaves the position at the end.
std::string printed(sim::RunSummary& summary, bool quiet) {
    std::FILE* out = std::tmpfile();
    sim::RunFigures figures;
    figures.virtual_time = 3600 * kSecond;
    figures.wall_seconds = 0.5;
    figures.boots = 2;
    figures.data_dir = "sim-data";
    summary.print(out, figures, quiet);
    std::rewind(out);
    std::string text;
    for (int c = std::fgetc(out); c != EOF; c = std::fgetc(out)) {
        text += static_cast<char>(c);
    }
    std::fclose(out);
    return text;
}

// Information at 10 s and warning at 70 s start nothing, and only ALARM_IN_ALARM at 130 s opens an
// episode, which the clear at 200 s ends. Each step is sampled at two seconds, so an unchanged
// state must not add an episode.
TEST(RunSummary, AlarmsAreCountedFromRaisedToEndedNotTheirWarnings) {
    sim::RunSummary summary;
    ASSERT_TRUE(summary.start({}));
    const struct {
        int second;
        int slot;
        E_AlarmStates state;
        const char* message;
    } steps[] = {
        {10, 0, ALARM_IN_SHOW_INFO, ALARM_MSG_DOOR_OPEN}, // information and warning: no alarm yet
        {70, 0, ALARM_IN_WARNING, ALARM_MSG_DOOR_OPEN},
        {130, 0, ALARM_IN_ALARM, ALARM_MSG_DOOR_OPEN},
        {200, 0, ALARM_NO_ALARM, ""},
        {300, 1, ALARM_IN_ALARM, ALARM_MSG_OVER_TEMPERATURE},
        {400, 0, ALARM_IN_ALARM, ALARM_MSG_DOOR_OPEN},
    };
    for (const auto& s : steps) {
        set_alarm(s.slot, s.state, s.message);
        summary.second(s.second * kSecond);
        summary.second((s.second + 1) * kSecond); // still so: nothing new
    }
    // A second in the middle of the System Monitor's change is left for the next one.
    gAlarmsSequence = gAlarmsSequence + 1u;
    gAlarms[1].AlarmState = ALARM_NO_ALARM;
    summary.second(500 * kSecond);
    gAlarmsSequence = gAlarmsSequence + 1u;
    summary.second(501 * kSecond);
    // The boot ends by a reset while the door alarm is raised; the run goes on.
    summary.boot_ended(600 * kSecond, true);

    const sim::RunWatch& w = summary.watch();
    // The three episodes are door 130–200 s, over temperature 300–501 s, and door from 400 s until
    // the restart at 600 s.
    ASSERT_EQ(3u, w.episode_count);
    EXPECT_EQ(130 * kSecond, w.episodes[0].raised);
    EXPECT_EQ(200 * kSecond, w.episodes[0].ended);
    EXPECT_EQ(300 * kSecond, w.episodes[1].raised);
    EXPECT_EQ(501 * kSecond, w.episodes[1].ended);
    EXPECT_EQ(400 * kSecond, w.episodes[2].raised);
    EXPECT_EQ(600 * kSecond, w.episodes[2].ended);
    EXPECT_TRUE(w.episodes[2].ended_by_restart);
    const std::string text = printed(summary, false);
    // Times are written as run_time_words: 130 s is 2m10s, 501 s is 8m21s, 600 s is 10m00s. The
    // episodes appear in the order they were raised, joined by semicolons.
    EXPECT_NE(std::string::npos,
              text.find("alarms    Door Open raised at 2m10s, ended at 3m20s; Over Temperature "
                        "raised at 5m00s, ended at 8m21s; Door Open raised at 6m40s, ended "
                        "by a restart at 10m00s\n"))
        << text;
}

// Counters of the firmware start again at each boot: the run's are the sums of its boots'.
TEST(RunSummary, DroppedRecordsAndUsbJobsAddUpOverBoots) {
    sim::RunSummary summary;
    ASSERT_TRUE(summary.start({}));
    // Each boot's counters are set as the firmware would count them from zero. The summary must
    // add the value seen in each boot: dropped 7 + 3 = 10, log exports 2 + 1 = 3. One firmware
    // update is written in the singular.
    gSdLogRecordsDropped = 7;
    gUsbJobsBegun[USB_JOB_LOG_EXPORT] = 2;
    summary.second(kSecond);
    summary.boot_ended(2 * kSecond, true);
    gSdLogRecordsDropped = 3;
    gUsbJobsBegun[USB_JOB_LOG_EXPORT] = 1;
    gUsbJobsBegun[USB_JOB_FIRMWARE_UPDATE] = 1;
    summary.second(3 * kSecond);
    summary.boot_ended(4 * kSecond, false);
    EXPECT_EQ(10u, summary.records_dropped());
    const std::string text = printed(summary, false);
    EXPECT_NE(std::string::npos, text.find("records   0 records stored this run, 10 dropped\n")) << text;
    EXPECT_NE(std::string::npos, text.find("USB       1 firmware update, 3 log exports\n")) << text;
}

TEST(RunSummary, TheWordsOfTheChamberAndTheCard) {
    // 36.96 is printed to one decimal as 37.0. When the reading is invalid, the words for a sensor
    // fault replace the reading, but the set point is still shown.
    gCurrentMainTemp = 36.96f;
    gIsMainTempValid = 1;
    gRamConfig.MainTemp_SetPoint = 37.0f;
    const struct {
        bool valid;
        E_SdCardState card;
        E_JrwMediaState media;
        const char* chamber;
        const char* says;
    } cases[] = {
        {true, SD_CARD_STATE_RAW_JRW, JRW_MEDIA_STATE_JRW_READY,
         "chamber   37.0 \u00B0C, set point 37.0 \u00B0C", "SD card   logging"},
        {false, SD_CARD_STATE_UNAVAILABLE, JRW_MEDIA_STATE_FAT32_NEEDS_INITIALIZATION,
         "chamber   no valid temperature (sensor fault), set point 37.0 \u00B0C",
         "SD card   a FAT card: not commissioned, nothing logged"},
        {true, SD_CARD_STATE_UNAVAILABLE, JRW_MEDIA_STATE_CORRUPT_OR_UNKNOWN, "chamber   37.0",
         "SD card   unknown contents: needs commissioning, nothing logged"},
        {true, SD_CARD_STATE_IO_ERROR, JRW_MEDIA_STATE_IO_ERROR, "chamber   37.0",
         "SD card   failing (I/O errors)"},
    };
    for (const auto& c : cases) {
        gIsMainTempValid = c.valid ? 1u : 0u;
        gSdCardState = c.card;
        gJrwMediaStatus.State = c.media;
        sim::RunSummary summary;
        ASSERT_TRUE(summary.start({}));
        summary.second(kSecond);
        // The board of this test has no card in the slot; the words for a card need one.
        const_cast<sim::RunWatch&>(summary.watch()).card_present = true;
        const std::string text = printed(summary, false);
        EXPECT_NE(std::string::npos, text.find(c.chamber)) << text;
        EXPECT_NE(std::string::npos, text.find(c.says)) << text;
    }
    sim::RunSummary summary;
    ASSERT_TRUE(summary.start({}));
    summary.second(kSecond);
    // Without card_present forced on, the same run reports an empty slot.
    EXPECT_NE(std::string::npos, printed(summary, false).find("SD card   no card in the slot\n"));
}

TEST(RunSummary, QuietKeepsOnlyTheFigures) {
    sim::RunSummary summary;
    ASSERT_TRUE(summary.start({}));
    summary.second(kSecond);
    // The speed is 3600 / 0.5 = 7200; quiet output is just this one line of figures.
    EXPECT_EQ("tlq-sim: virtual=3600.000s wall=0.500s speed=7200x boots=2 data=sim-data\n",
              printed(summary, true));
    const std::string words = printed(summary, false);
    // The worded account starts at position 0 with the run time and boot count. The same figures
    // line follows it after a newline.
    EXPECT_EQ(0u, words.find("The unit ran 1h00m00s (2 boots) in 0.5 s:\n")) << words;
    EXPECT_NE(std::string::npos, words.find("\ntlq-sim: virtual=3600.000s"));
}

TEST(RunSummary, RunTimesInWords) {
    const struct {
        sim::Nanos t;
        const char* words;
    } cases[] = {{0, "0s"},
                 {1500 * sim::kMillisecond, "1.5s"},
                 {59 * kSecond, "59s"},
                 {61 * kSecond, "1m01s"},
                 {3600 * kSecond, "1h00m00s"},
                 {90061 * kSecond, "25h01m01s"}};
    for (const auto& c : cases) {
        // Below a minute seconds may keep a fraction, as in 1.5s. From a minute on, minutes and
        // seconds take two digits. Hours are not folded into days: 90061 s = 25 h 1 m 1 s gives
        // 25h01m01s.
        EXPECT_EQ(c.words, sim::run_time_words(c.t));
    }
}

} // namespace
