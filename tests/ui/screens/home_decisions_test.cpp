// The home screen's decisions, in-process against tables of cases: the temperature and date
// texts, the alarm announcements (which alarm is shown, the rotation, the mute and the sounds
// requested) and the alarm pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "misc/MiscAudioPlayer.h"
#include "supervision/AppAlarms.h"
#include "ui/screens/home/HomeAlarms.h"
#include "ui/screens/home/HomeScreen.h"
#include "ui/tables/TLQ_Gui_resources.h"

namespace {

TEST(HomeTexts, TheTemperatureHasOneDecimalUpTo99DegreesAndNoneAbove) {
    const struct {
        float celsius;
        const char* text;
    } cases[] = {
        {37.04f, "37.0"}, {99.0f, "99.0"}, {99.04f, " 99"}, {99.6f, "100"},  {100.4f, "100"},
        {5.0f, "5.0"},    {-5.3f, "-5.3"}, {0.0f, "0.0"},   {120.0f, "120"},
    };
    for (const auto& c : cases) {
        char text[16];
        homeTemperatureText(text, sizeof(text), c.celsius);
        EXPECT_STREQ(c.text, text) << c.celsius;
    }
}

TEST(HomeTexts, TheDateAndTimeInEveryConfiguredFormat) {
    struct tm t = {};
    t.tm_year = 126; // 2026-07-01 13:05:09, a Wednesday
    t.tm_mon = 6;
    t.tm_mday = 1;
    t.tm_hour = 13;
    t.tm_min = 5;
    t.tm_sec = 9;
    t.tm_wday = 3;
    t.tm_yday = 181;
    const char* expected[] = {
        "",                   // none
        "Jul 01 01:05 PM",    //
        "Jul 01 01:05:09 PM", //
        "01 Jul 01:05 PM",    //
        "01:05 PM",           //
        "13:05",              //
        "Jul 01 13:05",       //
        "Jul 01 13:05:09",    //
        "01 Jul 13:05",       //
        "",                   // unknown
        "",                   //
    };
    for (uint32_t format = 0; format < sizeof(expected) / sizeof(expected[0]); ++format) {
        char text[DATE_TIME_TEXT_CHARS];
        std::memset(text, 'x', sizeof(text));
        homeDateTimeText(text, sizeof(text), format == 10 ? 0xFFFFFFFFu : format, &t);
        EXPECT_STREQ(expected[format], text) << format;
    }
}

// ----- announcements -----

S_Alarms slot(E_AlarmTypes type, E_AlarmStates state, const char* message) {
    S_Alarms a = {};
    a.AlarmType = static_cast<uint8_t>(type);
    a.AlarmState = static_cast<uint8_t>(state);
    std::strncpy(a.DisplayMsg, message, sizeof(a.DisplayMsg) - 1);
    return a;
}

// One second of a script: the slots, an announcement by the System Monitor (type, or -1), a mute
// press before the step; then what the step requested ('-' nothing, '0' or '1' the sound) and which
// alarm is shown.
struct Second {
    E_AlarmStates door;
    E_AlarmStates temperature;
    int announce;
    bool mute;
    char sound;
    int shown;
};

struct Script {
    const char* what;
    std::vector<Second> seconds;
};

std::string run(const Script& script) {
    std::string heard;
    for (std::size_t i = 0; i < script.seconds.size(); ++i) {
        const Second& s = script.seconds[i];
        const S_Alarms alarms[ALARM_NUM_OF_ALARM_TYPES] = {
            slot(ALARM_TYPE_DOOR_OPEN, s.door, ALARM_MSG_DOOR_OPEN),
            slot(ALARM_TYPE_MAIN_TEMPERATURE, s.temperature, ALARM_MSG_OVER_TEMPERATURE)};
        if (s.announce >= 0) {
            gNewAlarmType = static_cast<uint8_t>(s.announce);
            gIsNewAlarm = 1;
        }
        if (s.mute) {
            appAlarmMute();
        }
        gAudioControlState = AUDIO_IDLE;
        appAlarmAnnouncementStep(alarms);
        const char sound =
            gAudioControlState == AUDIO_START_PLAYING ? static_cast<char>('0' + gCurrentSound) : '-';
        heard += sound;
        EXPECT_EQ(s.sound, sound) << script.what << ", second " << i + 1;
        EXPECT_EQ(s.shown, mCurrentAlarmType) << script.what << ", second " << i + 1;
        EXPECT_EQ(0u, gIsNewAlarm) << "the announcement is taken";
    }
    return heard;
}

constexpr E_AlarmStates kNo = ALARM_NO_ALARM;
constexpr E_AlarmStates kInfo = ALARM_IN_SHOW_INFO;
constexpr E_AlarmStates kWarn = ALARM_IN_WARNING;
constexpr E_AlarmStates kAlarm = ALARM_IN_ALARM;

TEST(AlarmAnnouncements, NewAlarmsSoundAtOnceRotationRepeatsThemAndMuteSilencesUntilTheNextNewAlarm) {
    const Script scripts[] = {
        {"a temperature alarm sounds at once, then at every sixth second",
         {{kNo, kAlarm, 1, false, '1', 1},
          {kNo, kAlarm, -1, false, '-', 1},
          {kNo, kAlarm, -1, false, '-', 1},
          {kNo, kAlarm, -1, false, '-', 1},
          {kNo, kAlarm, -1, false, '-', 1},
          {kNo, kAlarm, -1, false, '1', 1},
          {kNo, kAlarm, -1, false, '-', 1},
          {kNo, kAlarm, -1, false, '-', 1},
          {kNo, kAlarm, -1, false, '-', 1},
          {kNo, kAlarm, -1, false, '-', 1},
          {kNo, kAlarm, -1, false, '-', 1},
          {kNo, kAlarm, -1, false, '1', 1}}},
        {"a door just opened is shown without sound; its warning sounds at the rotation",
         {{kInfo, kNo, 0, false, '-', 0},
          {kInfo, kNo, -1, false, '-', 0},
          {kWarn, kNo, -1, false, '-', 0},
          {kWarn, kNo, -1, false, '-', 0},
          {kWarn, kNo, -1, false, '-', 0},
          {kWarn, kNo, -1, false, '0', 0}}},
        {"muted: the rotation goes on silently",
         {{kNo, kAlarm, 1, false, '1', 1},
          {kNo, kAlarm, -1, true, '-', 1},
          {kNo, kAlarm, -1, false, '-', 1},
          {kNo, kAlarm, -1, false, '-', 1},
          {kNo, kAlarm, -1, false, '-', 1},
          {kNo, kAlarm, -1, false, '-', 1},
          {kNo, kAlarm, -1, false, '-', 1}}},
        {"a new alarm unmutes and sounds",
         {{kNo, kAlarm, 1, false, '1', 1},
          {kNo, kAlarm, -1, true, '-', 1},
          {kWarn, kAlarm, 0, false, '0', 0},
          {kWarn, kAlarm, -1, false, '-', 0}}},
        {"both active: the shown alarm alternates every 6 s, each with its sound",
         {{kWarn, kAlarm, 0, false, '0', 0},
          {kWarn, kAlarm, -1, false, '-', 0},
          {kWarn, kAlarm, -1, false, '-', 0},
          {kWarn, kAlarm, -1, false, '-', 0},
          {kWarn, kAlarm, -1, false, '-', 0},
          {kWarn, kAlarm, -1, false, '1', 1},
          {kWarn, kAlarm, -1, false, '-', 1},
          {kWarn, kAlarm, -1, false, '-', 1},
          {kWarn, kAlarm, -1, false, '-', 1},
          {kWarn, kAlarm, -1, false, '-', 1},
          {kWarn, kAlarm, -1, false, '-', 1},
          {kWarn, kAlarm, -1, false, '0', 0}}},
        {"the mute button does nothing while no alarm is active",
         {{kNo, kNo, -1, true, '-', 0},
          {kNo, kNo, -1, false, '-', 0},
          {kNo, kNo, -1, false, '-', 0},
          {kNo, kNo, -1, false, '-', 0},
          {kNo, kNo, -1, false, '-', 0},
          {kNo, kAlarm, -1, false, '1', 1}}},
    };
    for (const Script& s : scripts) {
        SCOPED_TRACE(s.what);
        mCurrentAlarmType = 0;
        mAreAlarmsMuted = 0;
        mIsThereAnAlarmActive = 0;
        mAlarmMsgCount = 0;
        mAlarmBlinkCount = 0;
        run(s);
    }
}

TEST(AlarmAnnouncements, AnAlarmThatEndedIsNoLongerActiveAfterTheNextRotation) {
    const S_Alarms none[ALARM_NUM_OF_ALARM_TYPES] = {
        slot(ALARM_TYPE_DOOR_OPEN, kNo, ALARM_MSG_DOOR_OPEN),
        slot(ALARM_TYPE_MAIN_TEMPERATURE, kNo, ALARM_MSG_TEMPERATURE)};
    gNewAlarmType = ALARM_TYPE_DOOR_OPEN;
    gIsNewAlarm = 1;
    appAlarmAnnouncementStep(none);
    EXPECT_EQ(1u, mIsThereAnAlarmActive);
    for (unsigned i = 1; i < COUNTS_TO_CHANGE_ALARM_MESSAGES; ++i) {
        appAlarmAnnouncementStep(none);
    }
    EXPECT_EQ(0u, mIsThereAnAlarmActive);
    appAlarmMute();
    EXPECT_EQ(0u, mAreAlarmsMuted);
}

// ----- pictures -----

TEST(HomeAlarmPictures, IndicatorsByTheShownAlarmItsStateAndTheBlink) {
    constexpr GX_RESOURCE_ID kClear = GX_PIXELMAP_ID_U_CLR_70X70;
    constexpr GX_RESOURCE_ID kKeep = HOME_PICTURE_KEEP;
    const struct {
        const char* what;
        E_AlarmStates state;
        const char* message;
        uint32_t blink;
        bool muted;
        GX_RESOURCE_ID door_indicator, door_icon, temp_indicator, temp_icon, mute;
        bool clear_error;
    } cases[] = {
        {"no alarm", kNo, ALARM_MSG_DOOR_OPEN, 0, false, kClear, kClear, kClear, kClear, kClear, true},
        {"door just opened", kInfo, ALARM_MSG_DOOR_OPEN, 0, false, GX_PIXELMAP_ID_T_IN_DR_ALRT_AJAR_W,
         GX_PIXELMAP_ID_T_IN_DR_ALRT_AJAR, kClear, kClear, kClear, false},
        {"door warning", kWarn, ALARM_MSG_DOOR_OPEN, 2, false, GX_PIXELMAP_ID_T_IN_DR_ALRT_AJAR_Y,
         GX_PIXELMAP_ID_T_IN_DR_ALRT_AJAR, kClear, kClear, GX_PIXELMAP_ID_T_BT_MUTE, false},
        {"door alarm, muted", kAlarm, ALARM_MSG_DOOR_OPEN, 4, true, GX_PIXELMAP_ID_T_IN_DR_ALRT_AJAR_R,
         GX_PIXELMAP_ID_T_IN_DR_ALRT_AJAR, kClear, kClear, GX_PIXELMAP_ID_T_BT_MUTED, false},
        {"door alarm, dark phase", kAlarm, ALARM_MSG_DOOR_OPEN, 5, false, kClear, kKeep, kClear, kKeep,
         GX_PIXELMAP_ID_T_BT_MUTE, false},
        {"under temperature", kAlarm, ALARM_MSG_UNDER_TEMPERATURE, 0, false, kClear, kClear,
         GX_PIXELMAP_ID_C1_H_IN_ALRT_LOW_Y, GX_PIXELMAP_ID_C1_H_IN_ALRT_LOW, GX_PIXELMAP_ID_T_BT_MUTE, false},
        {"over temperature", kAlarm, ALARM_MSG_OVER_TEMPERATURE, 0, false, kClear, kClear,
         GX_PIXELMAP_ID_C1_H_IN_ALRT_HIGH_R, GX_PIXELMAP_ID_C1_H_IN_ALRT_HIGH, GX_PIXELMAP_ID_T_BT_MUTE,
         false},
        {"the sensor's message keeps the pictures", kAlarm, ALARM_MSG_TEMPERATURE_SENSOR, 0, false, kKeep,
         kKeep, kKeep, kKeep, GX_PIXELMAP_ID_T_BT_MUTE, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const S_Alarms shown = slot(ALARM_TYPE_MAIN_TEMPERATURE, c.state, c.message);
        const S_HomeAlarmPictures p = homeAlarmPictures(&shown, c.blink, c.muted);
        EXPECT_EQ(c.door_indicator, p.IndicatorDoor);
        EXPECT_EQ(c.door_icon, p.DoorIcon);
        EXPECT_EQ(c.temp_indicator, p.IndicatorTemp);
        EXPECT_EQ(c.temp_icon, p.TempIcon);
        EXPECT_EQ(c.mute, p.Mute);
        EXPECT_EQ(c.clear_error, p.ClearErrorPrompt);
    }
}

} // namespace
