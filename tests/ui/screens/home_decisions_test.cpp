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
#include "core/AppGlobalDefs.h"
#include "ui/screens/home/HomeNotices.h"
#include "ui/screens/home/HomeScreen.h"
#include "ui/tables/TLQ_Gui_resources.h"

namespace {

// The cases expect one decimal up to and including 99.0 and a whole number above it, padded to
// three characters: 99.04 gives " 99", and 99.6 rounds up to "100". Negative and zero values keep
// their decimal, as in "-5.3" and "0.0".
TEST(HomeTexts, TheTemperatureHasOneDecimalUpTo99DegreesAndNoneAbove) {
    const struct {
        float celsius;
        const char* text;
    } cases[] = {
        {37.04f, "37.0"}, {99.0f, "99.0"}, {99.04f, " 99"}, {99.6f, "100"},  {100.4f, "100"},
        {5.0f, "5.0"},    {-5.3f, "-5.3"}, {0.0f, "0.0"},   {120.0f, "120"},
    };
    for (const auto& c : cases) {
        // Sixteen characters hold the longest expected text, "-5.3" or "100", with room to spare.
        char text[16];
        homeTemperatureText(text, sizeof(text), c.celsius);
        EXPECT_STREQ(c.text, text) << c.celsius;
    }
}

TEST(HomeTexts, TheDateAndTimeInEveryConfiguredFormat) {
    // Fields that are not set stay zero. tm_year counts years since 1900 and tm_mon counts months
    // from zero, so 126 and 6 give the year and July shown in the comment below.
    struct tm t = {};
    t.tm_year = 126; // 2026-07-01 13:05:09, a Wednesday
    t.tm_mon = 6;
    t.tm_mday = 1;
    t.tm_hour = 13;
    t.tm_min = 5;
    t.tm_sec = 9;
    t.tm_wday = 3;
    t.tm_yday = 181;
    // Each index is the format number passed in. Format 0 and every format past the eight known
    // ones must give an empty text.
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
    // The loop runs over eleven formats, from 0 to 10; format 10 is replaced by the largest 32-bit
    // value below.
    for (uint32_t format = 0; format < sizeof(expected) / sizeof(expected[0]); ++format) {
        char text[DATE_TIME_TEXT_CHARS];
        // The buffer is filled with 'x' beforehand, so an empty expected text only matches if
        // homeDateTimeText writes the terminator itself, even for an unknown format.
        std::memset(text, 'x', sizeof(text));
        // Index 9 tries the first value past the known formats, and index 10 tries 0xFFFFFFFF.
        // Both are expected to give an empty text.
        homeDateTimeText(text, sizeof(text), format == 10 ? 0xFFFFFFFFu : format, &t);
        EXPECT_STREQ(expected[format], text) << format;
    }
}

// ----- announcements -----

S_Alarms slot(E_AlarmTypes type, E_AlarmStates state, const char* message) {
    // Zero-initialising the slot before strncpy copies at most size - 1 bytes means the last byte
    // stays zero. A message that is too long is cut short but always terminated.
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
    // The state of the door slot, which is index 0 of the alarms array built in run.
    E_AlarmStates door;
    // The state of the temperature slot, which is index 1.
    E_AlarmStates temperature;
    // A non-negative value is written to gNewAlarmType and sets gIsNewAlarm, as a new-alarm
    // announcement would; -1 announces nothing that second.
    int announce;
    // When true, appAlarmMute is called before this second's step.
    bool mute;
    // The expected sound character: '-' means no start was requested, and any other character is
    // the digit of gCurrentSound.
    char sound;
    // The expected mCurrentAlarmType after the step, given as a slot index (0 door, 1
    // temperature).
    int shown;
};

// The seconds are played in order against the same module state, so each second depends on all the
// seconds before it.
struct Script {
    const char* what;
    std::vector<Second> seconds;
};

// Returns the sounds heard, one character per second, and checks each second against its row as it
// goes.
std::string run(const Script& script) {
    std::string heard;
    for (std::size_t i = 0; i < script.seconds.size(); ++i) {
        const Second& s = script.seconds[i];
        // The door slot comes first and the temperature slot second, so `shown` and
        // mCurrentAlarmType are slot indices.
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
        // Resetting the audio state to idle before each step means AUDIO_START_PLAYING afterwards
        // can only come from this step. Without the reset, a start requested in an earlier second
        // would be counted again.
        gAudioControlState = AUDIO_IDLE;
        appAlarmAnnouncementStep(alarms);
        // The sound is encoded as '0' plus gCurrentSound, which is why the scripts write '0' for
        // the door sound and '1' for the temperature sound.
        const char sound =
            gAudioControlState == AUDIO_START_PLAYING ? static_cast<char>('0' + gCurrentSound) : '-';
        heard += sound;
        EXPECT_EQ(s.sound, sound) << script.what << ", second " << i + 1;
        EXPECT_EQ(s.shown, mCurrentAlarmType) << script.what << ", second " << i + 1;
        // Every step must clear the new-alarm flag, whether or not an announcement was raised that
        // second.
        EXPECT_EQ(0u, gIsNewAlarm) << "the announcement is taken";
    }
    return heard;
}

// Short names keep each row of the scripts on one line.
constexpr E_AlarmStates kNo = ALARM_NO_ALARM;
constexpr E_AlarmStates kInfo = ALARM_IN_SHOW_INFO;
constexpr E_AlarmStates kWarn = ALARM_IN_WARNING;
constexpr E_AlarmStates kAlarm = ALARM_IN_ALARM;

// In these scripts an announced alarm sounds in its first second. Rotation then requests its sound
// again at seconds 6 and 12. With both slots active, the shown slot also switches at those
// seconds. A door slot in its show-info state is shown without sound, and its warning only sounds
// at the next rotation.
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
    // The rotation counter, blink counter, mute flag and active flag are module state. They are
    // cleared before each script, so no script inherits another script's counts or mute.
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

// An announcement for a slot that is not active still makes the first step mark an alarm as
// active.
TEST(AlarmAnnouncements, AnAlarmThatEndedIsNoLongerActiveAfterTheNextRotation) {
    const S_Alarms none[ALARM_NUM_OF_ALARM_TYPES] = {
        slot(ALARM_TYPE_DOOR_OPEN, kNo, ALARM_MSG_DOOR_OPEN),
        slot(ALARM_TYPE_MAIN_TEMPERATURE, kNo, ALARM_MSG_TEMPERATURE)};
    gNewAlarmType = ALARM_TYPE_DOOR_OPEN;
    gIsNewAlarm = 1;
    appAlarmAnnouncementStep(none);
    EXPECT_EQ(1u, mIsThereAnAlarmActive);
    // The loop brings the total number of steps to COUNTS_TO_CHANGE_ALARM_MESSAGES, one rotation
    // period. At that rotation, finding no active slot clears the active flag.
    for (unsigned i = 1; i < COUNTS_TO_CHANGE_ALARM_MESSAGES; ++i) {
        appAlarmAnnouncementStep(none);
    }
    EXPECT_EQ(0u, mIsThereAnAlarmActive);
    // With no alarm active, the mute press is expected to leave the mute flag at zero.
    appAlarmMute();
    EXPECT_EQ(0u, mAreAlarmsMuted);
}

// ----- pictures -----

TEST(HomeAlarmPictures, IndicatorsByTheShownAlarmItsStateAndTheBlink) {
    // kClear is the blank picture. kKeep asks the screen to leave a picture as it is, which the
    // cases use for icons in the dark phase of a blink.
    constexpr GX_RESOURCE_ID kClear = GX_PIXELMAP_ID_U_CLR_70X70;
    constexpr GX_RESOURCE_ID kKeep = HOME_PICTURE_KEEP;
    // Each case gives the shown slot's state and message, the blink count and the mute, followed
    // by the pictures and error-prompt action that homeAlarmPictures must return. In these cases
    // an alarm-state slot is lit at blink counts 0, 2 and 4 and dark at 1 and 5.
    const struct {
        const char* what;
        E_AlarmStates state;
        const char* message;
        uint32_t blink;
        bool muted;
        GX_RESOURCE_ID door_indicator, door_icon, temp_indicator, temp_icon, mute;
        // When true, the screen is asked to clear the error prompt; only the case with no alarm
        // expects this.
        bool clear_error;
        const char* error_text; // null: the error prompt is left as it is
    } cases[] = {
        {"no alarm", kNo, ALARM_MSG_DOOR_OPEN, 0, false, kClear, kClear, kClear, kClear, kClear, true, ""},
        {"door just opened", kInfo, ALARM_MSG_DOOR_OPEN, 0, false, GX_PIXELMAP_ID_T_IN_DR_ALRT_AJAR_W,
         GX_PIXELMAP_ID_T_IN_DR_ALRT_AJAR, kClear, kClear, kClear, false, ""},
        {"door warning", kWarn, ALARM_MSG_DOOR_OPEN, 2, false, GX_PIXELMAP_ID_T_IN_DR_ALRT_AJAR_Y,
         GX_PIXELMAP_ID_T_IN_DR_ALRT_AJAR, kClear, kClear, GX_PIXELMAP_ID_T_BT_MUTE, false, ""},
        {"door alarm, muted", kAlarm, ALARM_MSG_DOOR_OPEN, 4, true, GX_PIXELMAP_ID_T_IN_DR_ALRT_AJAR_R,
         GX_PIXELMAP_ID_T_IN_DR_ALRT_AJAR, kClear, kClear, GX_PIXELMAP_ID_T_BT_MUTED, false, ""},
        {"door alarm, dark phase", kAlarm, ALARM_MSG_DOOR_OPEN, 5, false, kClear, kKeep, kClear, kKeep,
         GX_PIXELMAP_ID_T_BT_MUTE, false, nullptr},
        {"under temperature", kAlarm, ALARM_MSG_UNDER_TEMPERATURE, 0, false, kClear, kClear,
         GX_PIXELMAP_ID_C1_H_IN_ALRT_LOW_Y, GX_PIXELMAP_ID_C1_H_IN_ALRT_LOW, GX_PIXELMAP_ID_T_BT_MUTE, false,
         ""},
        {"over temperature", kAlarm, ALARM_MSG_OVER_TEMPERATURE, 0, false, kClear, kClear,
         GX_PIXELMAP_ID_C1_H_IN_ALRT_HIGH_R, GX_PIXELMAP_ID_C1_H_IN_ALRT_HIGH, GX_PIXELMAP_ID_T_BT_MUTE,
         false, ""},
        {"failed temperature sensor", kAlarm, ALARM_MSG_TEMPERATURE_SENSOR, 0, false, kClear, kClear,
         GX_PIXELMAP_ID_C1_H_IN_ALRT_HIGH_R, GX_PIXELMAP_ID_C1_H_IN_ALRT_SENSOR, GX_PIXELMAP_ID_T_BT_MUTE,
         false, "Temperature sensor fault"},
        {"failed temperature sensor, dark phase", kAlarm, ALARM_MSG_TEMPERATURE_SENSOR, 1, false, kClear,
         kKeep, kClear, kKeep, GX_PIXELMAP_ID_T_BT_MUTE, false, nullptr},
        {"door sensor just lost", kInfo, ALARM_MSG_DOOR_SENSOR, 0, false, GX_PIXELMAP_ID_T_IN_DR_ALRT_AJAR_W,
         GX_PIXELMAP_ID_T_IN_DR_ALRT_SENSOR, kClear, kClear, kClear, false, "Door sensor fault"},
        {"door sensor lost, warning", kWarn, ALARM_MSG_DOOR_SENSOR, 2, false,
         GX_PIXELMAP_ID_T_IN_DR_ALRT_AJAR_Y, GX_PIXELMAP_ID_T_IN_DR_ALRT_SENSOR, kClear, kClear,
         GX_PIXELMAP_ID_T_BT_MUTE, false, "Door sensor fault"},
        {"door sensor lost, alarm", kAlarm, ALARM_MSG_DOOR_SENSOR, 0, false,
         GX_PIXELMAP_ID_T_IN_DR_ALRT_AJAR_R, GX_PIXELMAP_ID_T_IN_DR_ALRT_SENSOR, kClear, kClear,
         GX_PIXELMAP_ID_T_BT_MUTE, false, "Door sensor fault"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case uses the temperature slot type, yet door messages are expected to give door
        // pictures. The pictures therefore follow the message, not AlarmType.
        const S_Alarms shown = slot(ALARM_TYPE_MAIN_TEMPERATURE, c.state, c.message);
        const S_HomeAlarmPictures p = homeAlarmPictures(&shown, c.blink, c.muted);
        EXPECT_EQ(c.door_indicator, p.IndicatorDoor);
        EXPECT_EQ(c.door_icon, p.DoorIcon);
        EXPECT_EQ(c.temp_indicator, p.IndicatorTemp);
        EXPECT_EQ(c.temp_icon, p.TempIcon);
        EXPECT_EQ(c.mute, p.Mute);
        EXPECT_EQ(c.clear_error, p.ClearErrorPrompt);
        // ASSERT_NE ends the test before EXPECT_STREQ could read through a null pointer.
        if (c.error_text == nullptr) {
            EXPECT_EQ(nullptr, p.ErrorText);
        } else {
            ASSERT_NE(nullptr, p.ErrorText);
            EXPECT_STREQ(c.error_text, p.ErrorText);
        }
    }
}

// ----- notices -----

S_SdHomeLook look_of(uint32_t card, E_SdCardDetectionState detection, E_JrwMediaState media,
                     E_JrwMediaContent content = JRW_MEDIA_CONTENT_UNCHECKED) {
    // The look starts zeroed and only the fields that classifySdHomeWarning reads are set. Content
    // defaults to unchecked.
    S_SdHomeLook l = {};
    l.CardState = card;
    l.Detection.State = detection;
    l.Media.State = media;
    l.Media.Content = content;
    return l;
}

// The rows expect an order of checks. A ready, raw or opening card state gives no notice whatever
// detection and media say. Detection comes before media: an unavailable card with no response and
// a media I/O error gives no response. An unavailable card with detection ready and a media I/O
// error gives a read error. A refused-write content only matters for the I/O-error card state.
TEST(HomeNotices, TheSdReasonByCardStateDetectionAndMediaFirstMatchWins) {
    const struct {
        uint32_t card;
        E_SdCardDetectionState detection;
        E_JrwMediaState media;
        E_SdHomeWarningReason reason;
        // The default member initializer lets rows with four values leave the content unchecked.
        E_JrwMediaContent content = JRW_MEDIA_CONTENT_UNCHECKED;
    } cases[] = {
        {SD_CARD_STATE_READY, SD_CARD_DETECTION_READ_ERROR, JRW_MEDIA_STATE_IO_ERROR, SD_HOME_WARNING_NONE},
        {SD_CARD_STATE_RAW_JRW, SD_CARD_DETECTION_READY, JRW_MEDIA_STATE_JRW_READY, SD_HOME_WARNING_NONE},
        {SD_CARD_STATE_RAW_JRW, SD_CARD_DETECTION_NO_RESPONSE, JRW_MEDIA_STATE_PROBING, SD_HOME_WARNING_NONE},
        {SD_CARD_STATE_OPENING, SD_CARD_DETECTION_READ_ERROR, JRW_MEDIA_STATE_INITIALIZING,
         SD_HOME_WARNING_NONE},
        {SD_CARD_STATE_OPENING, SD_CARD_DETECTION_CHECKING, JRW_MEDIA_STATE_IO_ERROR, SD_HOME_WARNING_NONE},
        {SD_CARD_STATE_UNAVAILABLE, SD_CARD_DETECTION_NEEDS_INITIALIZATION, JRW_MEDIA_STATE_IO_ERROR,
         SD_HOME_WARNING_NEEDS_INITIALIZATION},
        {SD_CARD_STATE_UNAVAILABLE, SD_CARD_DETECTION_READ_ERROR, JRW_MEDIA_STATE_UNSUPPORTED,
         SD_HOME_WARNING_READ_ERROR},
        {SD_CARD_STATE_IO_ERROR, SD_CARD_DETECTION_NO_RESPONSE, JRW_MEDIA_STATE_UNCHECKED,
         SD_HOME_WARNING_READ_ERROR},
        {SD_CARD_STATE_UNAVAILABLE, SD_CARD_DETECTION_READY, JRW_MEDIA_STATE_IO_ERROR,
         SD_HOME_WARNING_READ_ERROR},
        {SD_CARD_STATE_UNAVAILABLE, SD_CARD_DETECTION_NO_RESPONSE, JRW_MEDIA_STATE_UNCHECKED,
         SD_HOME_WARNING_NO_RESPONSE},
        {SD_CARD_STATE_UNAVAILABLE, SD_CARD_DETECTION_READY, JRW_MEDIA_STATE_UNSUPPORTED,
         SD_HOME_WARNING_UNSUPPORTED},
        {SD_CARD_STATE_UNAVAILABLE, SD_CARD_DETECTION_READY, JRW_MEDIA_STATE_CORRUPT_OR_UNKNOWN,
         SD_HOME_WARNING_CORRUPT},
        {SD_CARD_STATE_UNAVAILABLE, SD_CARD_DETECTION_READY, JRW_MEDIA_STATE_UNCHECKED, SD_HOME_WARNING_NONE},
        // No card answered, and the raw probe after it failed with an I/O error: no response.
        {SD_CARD_STATE_UNAVAILABLE, SD_CARD_DETECTION_NO_RESPONSE, JRW_MEDIA_STATE_IO_ERROR,
         SD_HOME_WARNING_NO_RESPONSE},
        // A commissioned store on a card that takes no writes.
        {SD_CARD_STATE_IO_ERROR, SD_CARD_DETECTION_READ_ERROR, JRW_MEDIA_STATE_IO_ERROR,
         SD_HOME_WARNING_WRITE_REFUSED, JRW_MEDIA_CONTENT_STORE_WRITE_REFUSED},
        {SD_CARD_STATE_IO_ERROR, SD_CARD_DETECTION_READ_ERROR, JRW_MEDIA_STATE_IO_ERROR,
         SD_HOME_WARNING_READ_ERROR, JRW_MEDIA_CONTENT_UNREADABLE},
        {SD_CARD_STATE_RAW_JRW, SD_CARD_DETECTION_READY, JRW_MEDIA_STATE_JRW_READY, SD_HOME_WARNING_NONE,
         JRW_MEDIA_CONTENT_STORE_WRITE_REFUSED},
        {SD_CARD_STATE_UNAVAILABLE, SD_CARD_DETECTION_NEEDS_INITIALIZATION,
         JRW_MEDIA_STATE_CORRUPT_OR_UNKNOWN, SD_HOME_WARNING_NEEDS_INITIALIZATION,
         JRW_MEDIA_CONTENT_STORE_WRITE_REFUSED},
    };
    for (const auto& c : cases) {
        const S_SdHomeLook l = look_of(c.card, c.detection, c.media, c.content);
        // The failure message prints the three inputs, with the enums as integers.
        EXPECT_EQ(c.reason, classifySdHomeWarning(l.CardState, &l.Detection, &l.Media))
            << c.card << " " << static_cast<int>(c.detection) << " " << static_cast<int>(c.media);
    }
}

// A scripted card: each refresh looks once, and a second time when a notice is due.
std::vector<S_SdHomeLook> g_looks;
// Counts the looks taken in the current refresh. Once the script runs out the last look repeats,
// and an empty list makes at() throw.
std::size_t g_next_look;
// Shared by both scripted callbacks, the SD notices and the configuration notices.
bool g_operational = true;
// Always reports a successful look, so only the scripted contents decide the outcome.
bool scripted_look(S_SdHomeLook* out) {
    *out = g_looks.at(g_next_look < g_looks.size() ? g_next_look++ : g_looks.size() - 1);
    return true;
}
bool scripted_operational() {
    return g_operational;
}

// In these scripts a reason is shown on its third refresh in a row. That refresh takes a second
// look, and both looks must agree on the reason and the card state. A ready card restarts the
// count and forgets the shown reason. A different reason after one was shown appears at its first
// refresh, because the count is not reset. A configuration that is not operational shows nothing.
TEST(HomeNotices, AnSdReasonIsShownOnItsThirdRefreshOnceUntilTheCardIsReadyAgain) {
    const S_SdHomeLook ready =
        look_of(SD_CARD_STATE_RAW_JRW, SD_CARD_DETECTION_READY, JRW_MEDIA_STATE_JRW_READY);
    const S_SdHomeLook read_error =
        look_of(SD_CARD_STATE_UNAVAILABLE, SD_CARD_DETECTION_READ_ERROR, JRW_MEDIA_STATE_UNCHECKED);
    const S_SdHomeLook no_card =
        look_of(SD_CARD_STATE_UNAVAILABLE, SD_CARD_DETECTION_NO_RESPONSE, JRW_MEDIA_STATE_UNCHECKED);
    const S_SdHomeLook io_state =
        look_of(SD_CARD_STATE_IO_ERROR, SD_CARD_DETECTION_READ_ERROR, JRW_MEDIA_STATE_UNCHECKED);
    struct Refresh {
        // The size of this list is the number of looks sdHomeNoticeDue is expected to take,
        // checked after each refresh.
        std::vector<S_SdHomeLook> looks; // the first, and the second when a notice is due
        bool operational;
        E_SdHomeWarningReason shown;
    };
    const struct {
        const char* what;
        std::vector<Refresh> refreshes;
    } scripts[] = {
        {"read errors for two refreshes, then ready: nothing",
         {{{read_error}, true, SD_HOME_WARNING_NONE},
          {{read_error}, true, SD_HOME_WARNING_NONE},
          {{ready}, true, SD_HOME_WARNING_NONE},
          {{read_error}, true, SD_HOME_WARNING_NONE},
          {{read_error}, true, SD_HOME_WARNING_NONE}}},
        {"three refreshes: shown once, not again while the reason stays",
         {{{read_error}, true, SD_HOME_WARNING_NONE},
          {{read_error}, true, SD_HOME_WARNING_NONE},
          {{read_error, read_error}, true, SD_HOME_WARNING_READ_ERROR},
          {{read_error}, true, SD_HOME_WARNING_NONE},
          {{read_error}, true, SD_HOME_WARNING_NONE},
          {{read_error}, true, SD_HOME_WARNING_NONE}}},
        {"a later different reason is shown at its first refresh (the count stays)",
         {{{read_error}, true, SD_HOME_WARNING_NONE},
          {{read_error}, true, SD_HOME_WARNING_NONE},
          {{read_error, read_error}, true, SD_HOME_WARNING_READ_ERROR},
          {{no_card, no_card}, true, SD_HOME_WARNING_NO_RESPONSE}}},
        {"ready in between: the same reason is shown again",
         {{{read_error}, true, SD_HOME_WARNING_NONE},
          {{read_error}, true, SD_HOME_WARNING_NONE},
          {{read_error, read_error}, true, SD_HOME_WARNING_READ_ERROR},
          {{ready}, true, SD_HOME_WARNING_NONE},
          {{read_error}, true, SD_HOME_WARNING_NONE},
          {{read_error}, true, SD_HOME_WARNING_NONE},
          {{read_error, read_error}, true, SD_HOME_WARNING_READ_ERROR}}},
        {"the second look disagrees: counted again from the start",
         {{{read_error}, true, SD_HOME_WARNING_NONE},
          {{read_error}, true, SD_HOME_WARNING_NONE},
          {{read_error, no_card}, true, SD_HOME_WARNING_NONE},
          {{read_error}, true, SD_HOME_WARNING_NONE},
          {{read_error}, true, SD_HOME_WARNING_NONE},
          {{read_error, read_error}, true, SD_HOME_WARNING_READ_ERROR}}},
        {"the card state changes between the looks (same reason): not shown",
         {{{read_error}, true, SD_HOME_WARNING_NONE},
          {{read_error}, true, SD_HOME_WARNING_NONE},
          {{read_error, io_state}, true, SD_HOME_WARNING_NONE}}},
        {"the configuration stops being operational: not shown",
         {{{read_error}, true, SD_HOME_WARNING_NONE},
          {{read_error}, true, SD_HOME_WARNING_NONE},
          {{read_error, read_error}, false, SD_HOME_WARNING_NONE}}},
    };
    // The shown reason and the refresh count are module state, cleared before each script so that
    // each one counts from zero.
    for (const auto& script : scripts) {
        SCOPED_TRACE(script.what);
        mSdWarningReasonShown = 0;
        mSdMissingHomeRefreshes = 0;
        for (std::size_t i = 0; i < script.refreshes.size(); ++i) {
            const Refresh& r = script.refreshes[i];
            g_looks = r.looks;
            g_next_look = 0;
            g_operational = r.operational;
            EXPECT_EQ(r.shown, sdHomeNoticeDue(scripted_look, scripted_operational)) << "refresh " << i + 1;
            // A second look must be taken exactly when a notice is due. A refresh that looks twice
            // without cause, or once when a notice is due, fails here.
            EXPECT_EQ(r.looks.size(), g_next_look) << "refresh " << i + 1 << ": looks taken";
        }
    }
}

std::vector<S_ConfigPersistenceStatus> g_status;
std::size_t g_next_status;
// Works like scripted_look: it returns the snapshots in order, repeats the last one, and throws on
// an empty list.
void scripted_status(S_ConfigPersistenceStatus* out) {
    *out = g_status.at(g_next_status < g_status.size() ? g_next_status++ : g_status.size() - 1);
}

// Builds a snapshot marked as terminal with heating inhibited. The callers pass the sequence,
// transaction and state, and some then change the Terminal field.
S_ConfigPersistenceStatus failed(uint32_t sequence, uint32_t transaction, uint32_t state) {
    S_ConfigPersistenceStatus s = {};
    s.Sequence = sequence;
    s.Transaction = transaction;
    s.State = state;
    s.Terminal = 1;
    s.HeatingInhibited = 1;
    return s;
}

// The cases run in order against one shown-transaction memory, so the second case repeats
// transaction 7 and expects nothing. A failure is announced once only if both snapshots agree on
// sequence and transaction, the state is a terminal failure, and the configuration is not
// operational.
TEST(HomeNotices, AFailedConfigurationTransactionIsAnnouncedOnceWhenTwoSnapshotsAgree) {
    S_ConfigPersistenceStatus committed = failed(4, 7, CONFIG_PERSISTENCE_COMMITTED);
    S_ConfigPersistenceStatus not_terminal = failed(4, 7, CONFIG_PERSISTENCE_FAILED_STORAGE);
    not_terminal.Terminal = 0;
    const struct {
        const char* what;
        std::vector<S_ConfigPersistenceStatus> snapshots;
        bool operational;
        uint32_t announced;
    } cases[] = {
        {"validation failed", {failed(4, 7, 4), failed(4, 7, 4)}, false, CONFIG_PERSISTENCE_FAILED_INVALID},
        {"the same transaction again", {failed(4, 7, 4), failed(4, 7, 4)}, false, 0},
        {"save failed, a new transaction",
         {failed(6, 8, 5), failed(6, 8, 5)},
         false,
         CONFIG_PERSISTENCE_FAILED_STORAGE},
        {"the sequence moved between the snapshots", {failed(8, 9, 5), failed(10, 9, 5)}, false, 0},
        {"the transaction moved", {failed(8, 9, 5), failed(8, 10, 5)}, false, 0},
        {"operational again meanwhile", {failed(8, 9, 5), failed(8, 9, 5)}, true, 0},
        {"not a failure", {committed, committed}, false, 0},
        {"not terminal", {not_terminal, not_terminal}, false, 0},
    };
    // Cleared once, not per case, because the cases depend on the transaction remembered by the
    // case before them.
    mConfigWarningTransactionShown = 0;
    for (const auto& c : cases) {
        g_status = c.snapshots;
        g_next_status = 0;
        g_operational = c.operational;
        EXPECT_EQ(c.announced, configHomeNoticeDue(scripted_status, scripted_operational)) << c.what;
    }
    // The two failure kinds must give different texts. The std::string on the left makes this a
    // comparison of contents, not of pointers.
    EXPECT_NE(std::string(configHomeNoticeText(CONFIG_PERSISTENCE_FAILED_INVALID)),
              configHomeNoticeText(CONFIG_PERSISTENCE_FAILED_STORAGE));
}

} // namespace
