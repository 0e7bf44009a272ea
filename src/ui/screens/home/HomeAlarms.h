// The alarm announcements of the operator interface: which alarm the home screen shows, the
// operator's mute and the alarm sounds.
//
// A service of the GUI system thread steps them once a second whatever screen is shown (its timer
// belongs to no screen, so no screen switch stops it): an alarm the System Monitor raises sounds at
// its next second on every screen, and every COUNTS_TO_CHANGE_ALARM_MESSAGES seconds the shown
// alarm rotates to the next active one and sounds again unless the operator muted it. The home
// screen draws its indicators from this state (homeAlarmPictures) and its mute button mutes.
//
// Sounds: an alarm in warning asks for SOUND_0, one in alarm for SOUND_1 (the Misc thread plays
// them); an information (a door just opened) makes no sound.
//
// Everything here runs on the GUI system thread only.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "gx_api.h"
#include "supervision/AppAlarms.h"

#define COUNTS_TO_CHANGE_ALARM_MESSAGES 6u // seconds between rotations of the shown alarm
#define ALARM_SERVICE_TIMER 101u           // the service's timer id
#define ALARM_SERVICE_TICKS 50u            // its period in GUI timer ticks: 1 s

// The announcement state (GUI thread).
extern uint8_t mCurrentAlarmType;         // E_AlarmTypes: the gAlarms entry shown
extern uint32_t mAreAlarmsMuted;          // the operator muted the current alarms
extern uint32_t mIsThereAnAlarmActive;    // an alarm was shown since the last rotation found none
extern uint32_t mAlarmMsgCount;           // seconds since the last rotation
extern uint32_t mAlarmBlinkCount;         // seconds since the shown alarm was chosen
extern uint32_t mAlarmSoundRequests;      // sounds requested so far
extern uint32_t mAlarmAnnouncementsTaken; // announcements of the System Monitor taken so far

// One second of the announcements over a copy of the alarm slots: counts the blink; takes the alarm
// the System Monitor announced (gIsNewAlarm, cleared here): shows it, unmutes and sounds it;
// rotates the shown alarm.
void appAlarmAnnouncementStep(const S_Alarms alarms[ALARM_NUM_OF_ALARM_TYPES]);
// The mute button: mutes while an alarm is active, does nothing otherwise.
void appAlarmMute(void);
// Creates the service and starts its timer (HMI thread, before the GUI system thread starts).
void appAlarmServiceStart(void);

// What the home screen's alarm widgets show. HOME_PICTURE_KEEP leaves a widget as it is.
#define HOME_PICTURE_KEEP 0xFFFFu
typedef struct S_HomeAlarmPictures {
    GX_RESOURCE_ID IndicatorDoor;
    GX_RESOURCE_ID DoorIcon;
    GX_RESOURCE_ID IndicatorTemp;
    GX_RESOURCE_ID TempIcon;
    GX_RESOURCE_ID Mute;   // all three states of the mute button
    bool ClearErrorPrompt; // no alarm shown: the error prompt is emptied
    const char* ErrorText; // the error prompt's text (null: left as it is)
} S_HomeAlarmPictures;

// The texts of a failed sensor under the indicators (the error prompt).
#define HOME_ALARM_TEXT_DOOR_SENSOR "Door sensor fault"
#define HOME_ALARM_TEXT_TEMPERATURE_SENSOR "Temperature sensor fault"

// The pictures for the shown alarm `shown` (its state and message) at blink count `blink`, muted or
// not. The blink's dark phase (odd counts) clears the two indicator backgrounds and keeps the icons
// and the text. A door left open and a chamber out of its band show their pictures alone; a failed
// door or temperature sensor shows the sensor's picture on its indicator (coloured by the alarm's
// state, as the others) and names the fault in the error prompt.
S_HomeAlarmPictures homeAlarmPictures(const S_Alarms* shown, uint32_t blink, bool muted);
