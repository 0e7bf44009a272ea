/*
 * Announces alarms on the home screen from a GUIX system timer. A widget with no parent receives
 * the timer and runs one announcement step per tick on a local alarm table. A step advances the
 * blink count, takes a newly raised alarm (unmuting it and sounding it), then counts toward moving
 * on to the next active alarm. The m-prefixed globals carry this state between steps, muting and
 * drawing. homeAlarmPictures turns the shown alarm, a blink count and a mute flag into the home
 * screen's pictures and error text.
 */
#include "ui/screens/home/HomeAlarms.h"

#include <string.h>

#include "misc/MiscAudioPlayer.h"
#include "ui/tables/TLQ_Gui_resources.h"

uint8_t mCurrentAlarmType;
uint32_t mAreAlarmsMuted;
uint32_t mIsThereAnAlarmActive;
uint32_t mAlarmMsgCount;
uint32_t mAlarmBlinkCount;
// These count the sound requests made and the new alarms taken. Nothing in this file resets them.
uint32_t mAlarmSoundRequests;
uint32_t mAlarmAnnouncementsTaken;

namespace {

// Exists only to own the announcement timer and receive its events.
GX_WIDGET mAlarmService;

// The sound of an alarm in `state`, if it has one.
void requestAlarmSound(uint8_t state) {
    // Warning and alarm states each have their own sound. Any other state makes no request and is
    // not counted.
    if (state == ALARM_IN_WARNING) {
        MiscAudioRequestSound(SOUND_0);
    } else if (state == ALARM_IN_ALARM) {
        MiscAudioRequestSound(SOUND_1);
    } else {
        return;
    }
    mAlarmSoundRequests = mAlarmSoundRequests + 1u;
}

void takeNewAlarm(const S_Alarms alarms[ALARM_NUM_OF_ALARM_TYPES]) {
    // Only a value of exactly 1 counts as a new alarm. The flag is cleared here so each raise is
    // taken once.
    if (gIsNewAlarm != 1u) {
        return;
    }
    gIsNewAlarm = 0;
    mAlarmAnnouncementsTaken = mAlarmAnnouncementsTaken + 1u;
    const uint8_t type = gNewAlarmType;
    // An out-of-range type falls back to ALARM_TYPE_DOOR_OPEN, so the alarms[] read below stays in
    // bounds.
    mCurrentAlarmType = type < ALARM_NUM_OF_ALARM_TYPES ? type : (uint8_t)ALARM_TYPE_DOOR_OPEN;
    // A new alarm always lifts an earlier mute and restarts the message and blink counts. Its
    // sound is requested whatever the mute was before.
    mAreAlarmsMuted = 0;
    mIsThereAnAlarmActive = 1;
    mAlarmMsgCount = 0;
    mAlarmBlinkCount = 0;
    requestAlarmSound(alarms[mCurrentAlarmType].AlarmState);
}

// Every COUNTS_TO_CHANGE_ALARM_MESSAGES seconds: the next active alarm (after the last comes the
// first) is shown and sounds again unless muted.
void rotate(const S_Alarms alarms[ALARM_NUM_OF_ALARM_TYPES]) {
    mAlarmMsgCount = mAlarmMsgCount + 1u;
    // A new alarm leaves the count at 0 and rotate runs in the same step, raising it to 1. For
    // example, with COUNTS_TO_CHANGE_ALARM_MESSAGES at 5, the next rotation happens four steps
    // later.
    if (mAlarmMsgCount < COUNTS_TO_CHANGE_ALARM_MESSAGES) {
        return;
    }
    mAlarmMsgCount = 0;
    uint8_t type = mCurrentAlarmType;
    // The search looks at each type at most once, starting after the current one and ending on the
    // current one itself. With 4 types and current type 2, the order is 3, 0, 1, 2, so a lone
    // active alarm is chosen again and sounds again.
    for (uint32_t look = 0; look < ALARM_NUM_OF_ALARM_TYPES; ++look) {
        type = (uint8_t)((type + 1u) % ALARM_NUM_OF_ALARM_TYPES);
        if (alarms[type].AlarmState != ALARM_NO_ALARM) {
            mCurrentAlarmType = type;
            // A mute set by appAlarmMute lasts through rotations; only takeNewAlarm clears it.
            if (mAreAlarmsMuted == 0u) {
                requestAlarmSound(alarms[type].AlarmState);
            }
            mAlarmBlinkCount = 0;
            mIsThereAnAlarmActive = 1;
            return;
        }
    }
    // When no active alarm is found, mCurrentAlarmType keeps its old value.
    mIsThereAnAlarmActive = 0;
}

UINT alarmServiceEvent(GX_WIDGET* widget, GX_EVENT* event_ptr) {
    (void)widget;
    // Only this timer id starts a step. Every event is reported as handled, and none gets default
    // processing.
    if (event_ptr->gx_event_type == GX_EVENT_TIMER &&
        event_ptr->gx_event_payload.gx_event_timer_id == ALARM_SERVICE_TIMER) {
        S_Alarms alarms[ALARM_NUM_OF_ALARM_TYPES];
        // The step runs on a local array handed to AlarmsCopy, not on any shared table.
        AlarmsCopy(alarms);
        appAlarmAnnouncementStep(alarms);
    }
    return GX_SUCCESS;
}

bool contains(const char* text, const char* part) {
    char bounded[ALARM_DISPLAY_MSG_BYTES + 1u];
    // Exactly ALARM_DISPLAY_MSG_BYTES are copied and a terminator is added, so strstr searches no
    // further than the field even when it has no terminator. text must point at that many readable
    // bytes.
    memcpy(bounded, text, ALARM_DISPLAY_MSG_BYTES);
    bounded[ALARM_DISPLAY_MSG_BYTES] = '\0';
    return strstr(bounded, part) != nullptr;
}

} // namespace

void appAlarmAnnouncementStep(const S_Alarms alarms[ALARM_NUM_OF_ALARM_TYPES]) {
    // The blink counts first, so that an alarm chosen in this step shows lit (count 0).
    mAlarmBlinkCount = mAlarmBlinkCount + 1u;
    takeNewAlarm(alarms);
    rotate(alarms);
}

void appAlarmMute(void) {
    // Muting with no alarm active does nothing, so a press made beforehand does not silence the
    // next alarm.
    if (mIsThereAnAlarmActive == 1u) {
        mAreAlarmsMuted = 1;
    }
}

void appAlarmServiceStart(void) {
    gx_widget_create(&mAlarmService, "Alarm Announcements", GX_NULL, 0, 0, GX_NULL);
    gx_widget_event_process_set(&mAlarmService, alarmServiceEvent);
    // The same tick count for the first expiry and the reload makes the step repeat at a fixed
    // period.
    gx_system_timer_start(&mAlarmService, ALARM_SERVICE_TIMER, ALARM_SERVICE_TICKS, ALARM_SERVICE_TICKS);
}

S_HomeAlarmPictures homeAlarmPictures(const S_Alarms* shown, uint32_t blink, bool muted) {
    // Pictures start at HOME_PICTURE_KEEP and ErrorText at null. A message that matches none of
    // the texts below, in a state other than no alarm, leaves them that way.
    S_HomeAlarmPictures p = {HOME_PICTURE_KEEP,
                             HOME_PICTURE_KEEP,
                             HOME_PICTURE_KEEP,
                             HOME_PICTURE_KEEP,
                             GX_PIXELMAP_ID_U_CLR_70X70,
                             false,
                             nullptr};
    const uint8_t state = shown->AlarmState;
    // Show-info picks the _W pixelmap, warning the _Y one, and any other state the _R one. Only
    // the door-open and door-sensor branches use it.
    const GX_RESOURCE_ID door_colour = state == ALARM_IN_SHOW_INFO ? GX_PIXELMAP_ID_T_IN_DR_ALRT_AJAR_W
                                       : state == ALARM_IN_WARNING ? GX_PIXELMAP_ID_T_IN_DR_ALRT_AJAR_Y
                                                                   : GX_PIXELMAP_ID_T_IN_DR_ALRT_AJAR_R;
    if (state == ALARM_NO_ALARM) {
        p.IndicatorDoor = GX_PIXELMAP_ID_U_CLR_70X70;
        p.DoorIcon = GX_PIXELMAP_ID_U_CLR_70X70;
        p.IndicatorTemp = GX_PIXELMAP_ID_U_CLR_70X70;
        p.TempIcon = GX_PIXELMAP_ID_U_CLR_70X70;
        p.ClearErrorPrompt = true;
        p.ErrorText = "";
    } else if ((blink & 1u) != 0u) {
        p.IndicatorDoor = GX_PIXELMAP_ID_U_CLR_70X70;
        p.IndicatorTemp = GX_PIXELMAP_ID_U_CLR_70X70;
    } else if (contains(shown->DisplayMsg, "Door Open")) {
        p.IndicatorTemp = GX_PIXELMAP_ID_U_CLR_70X70;
        p.TempIcon = GX_PIXELMAP_ID_U_CLR_70X70;
        p.DoorIcon = GX_PIXELMAP_ID_T_IN_DR_ALRT_AJAR;
        p.IndicatorDoor = door_colour;
        p.ErrorText = "";
    } else if (contains(shown->DisplayMsg, "Under Temperature")) {
        p.IndicatorDoor = GX_PIXELMAP_ID_U_CLR_70X70;
        p.DoorIcon = GX_PIXELMAP_ID_U_CLR_70X70;
        p.IndicatorTemp = GX_PIXELMAP_ID_C1_H_IN_ALRT_LOW_Y;
        p.TempIcon = GX_PIXELMAP_ID_C1_H_IN_ALRT_LOW;
        p.ErrorText = "";
    } else if (contains(shown->DisplayMsg, "Over Temperature")) {
        p.IndicatorDoor = GX_PIXELMAP_ID_U_CLR_70X70;
        p.DoorIcon = GX_PIXELMAP_ID_U_CLR_70X70;
        p.IndicatorTemp = GX_PIXELMAP_ID_C1_H_IN_ALRT_HIGH_R;
        p.TempIcon = GX_PIXELMAP_ID_C1_H_IN_ALRT_HIGH;
        p.ErrorText = "";
    } else if (contains(shown->DisplayMsg, "Door Sensor")) {
        p.IndicatorTemp = GX_PIXELMAP_ID_U_CLR_70X70;
        p.TempIcon = GX_PIXELMAP_ID_U_CLR_70X70;
        p.DoorIcon = GX_PIXELMAP_ID_T_IN_DR_ALRT_SENSOR;
        p.IndicatorDoor = door_colour;
        p.ErrorText = HOME_ALARM_TEXT_DOOR_SENSOR;
    } else if (contains(shown->DisplayMsg, "Temperature Sensor")) {
        p.IndicatorDoor = GX_PIXELMAP_ID_U_CLR_70X70;
        p.DoorIcon = GX_PIXELMAP_ID_U_CLR_70X70;
        // A temperature-sensor fault in the alarm state uses the high _R indicator; any other
        // state uses the low _Y one.
        p.IndicatorTemp =
            state == ALARM_IN_ALARM ? GX_PIXELMAP_ID_C1_H_IN_ALRT_HIGH_R : GX_PIXELMAP_ID_C1_H_IN_ALRT_LOW_Y;
        p.TempIcon = GX_PIXELMAP_ID_C1_H_IN_ALRT_SENSOR;
        p.ErrorText = HOME_ALARM_TEXT_TEMPERATURE_SENSOR;
    }
    // The mute picture is chosen only in the warning and alarm states. In any other state it keeps
    // its starting value from the top of this function.
    if (state == ALARM_IN_WARNING || state == ALARM_IN_ALARM) {
        p.Mute = muted ? GX_PIXELMAP_ID_T_BT_MUTED : GX_PIXELMAP_ID_T_BT_MUTE;
    }
    return p;
}
