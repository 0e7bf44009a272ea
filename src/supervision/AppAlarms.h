// The door and chamber-temperature alarms, stepped once a second by the System Monitor (door
// first). Each keeps a slot in gAlarms for the home screen, sets and clears its bits of the event
// word gCurrentEventFlags (which produces the event log records) and announces a newly raised
// alarm to the operator interface through gNewAlarmType and gIsNewAlarm. Any slot in
// ALARM_IN_ALARM drives the alarm output P703.
//
// Door alarm: the door open gives an information at once, a warning 60 s after it was noticed and
// an alarm 60 s later; closing ends it. A door sensor that has failed (the door unknown) sets its
// own event bit and goes the same way in the door slot with its own message, until the sensor's
// frames come back.
//
// Temperature alarm: raised when the chamber has been outside the band around the set point for
// longer than the configured delay. It follows the side of the band the chamber is on from second
// to second. It is held off for 900 s at start and after a set-point change and for 360 s after
// the door closes; a hold-off ends at once when the chamber is in the band. An open door clears
// it. A failed measurement is the sensor fault, in the same slot: raised once the failure has
// lasted longer than the delay, whatever hold-off or door runs, and ended only by a valid
// measurement.
#pragma once

#include <stdbool.h>
#include <stdint.h>

typedef enum E_AlarmTypes {
    ALARM_TYPE_DOOR_OPEN = 0,
    ALARM_TYPE_MAIN_TEMPERATURE = 1,
    ALARM_NUM_OF_ALARM_TYPES = 2,
} E_AlarmTypes;

typedef enum E_AlarmStates {
    ALARM_NO_ALARM = 0,
    ALARM_IN_SHOW_INFO = 1,
    ALARM_IN_WARNING = 2,
    ALARM_IN_ALARM = 3,
} E_AlarmStates;

#define ALARM_DISPLAY_MSG_BYTES 48u

typedef struct S_Alarms {
    uint8_t AlarmType;     // E_AlarmTypes
    uint8_t AlarmState;    // E_AlarmStates
    uint32_t AlarmSeconds; // seconds in the current episode
    char DisplayMsg[ALARM_DISPLAY_MSG_BYTES];
} S_Alarms;

typedef enum E_DoorAlarmStates {
    DOOR_ALARM_NO_ALARM = 0,
    DOOR_ALARM_DOOR_JUST_OPENED = 1,
    DOOR_ALARM_IN_WARN_STATE = 2,
    DOOR_ALARM_IN_ALARM_STATE = 3,
    DOOR_ALARM_SENSOR_LOST = 4, // the door sensor sends no good frame: the door is unknown
} E_DoorAlarmStates;

// States 3 and 5 are never entered; a state found outside the list returns the machine to 0.
typedef enum E_MainTempAlarmStates {
    MAIN_TEMP_ALARM_NO_ALARM = 0,
    MAIN_TEMP_ALARM_DELAY_BEFORE_CHECK = 1,
    MAIN_TEMP_ALARM_DOOR_OPEN = 2,
    MAIN_TEMP_ALARM_DOOR_OPEN_RECOVERY = 3,
    MAIN_TEMP_ALARM_DELAY_UNDER_TEMP = 4,
    MAIN_TEMP_ALARM_UNDER_TEMP = 5,
    MAIN_TEMP_ALARM_DELAY_OVER_TEMP = 6,
    MAIN_TEMP_ALARM_IN_ALARM_CONDITION = 7,
} E_MainTempAlarmStates;

// Where the chamber is against the band (isMainTempInRange).
#define MAIN_TEMP_IN_BAND 0
#define MAIN_TEMP_OVER_BAND 1
#define MAIN_TEMP_UNDER_BAND (-1)
#define MAIN_TEMP_NOT_VALID 2

#define DOOR_ALARM_WARNING_SECONDS 61u // the counter's value when the warning starts
#define DOOR_ALARM_ALARM_SECONDS 121u
#define MAIN_TEMP_ALARM_START_HOLD_OFF_SECONDS 900u
#define MAIN_TEMP_ALARM_SET_POINT_HOLD_OFF_SECONDS 900u
#define MAIN_TEMP_ALARM_DOOR_HOLD_OFF_SECONDS 360u

#define ALARM_MSG_DOOR_OPEN "--- Door Open ---"
#define ALARM_MSG_TEMPERATURE "--- Temperature ---"
#define ALARM_MSG_UNDER_TEMPERATURE "--- Under Temperature ---"
#define ALARM_MSG_OVER_TEMPERATURE "--- Over Temperature ---"
#define ALARM_MSG_TEMPERATURE_SENSOR "--- Temperature Sensor ---"
#define ALARM_MSG_DOOR_SENSOR "--- Door Sensor ---"

// ----- read by the operator interface -----
// The two slots (index 0 door, 1 chamber temperature). The System Monitor changes them in place
// between the odd and even values of gAlarmsSequence; readers take a whole copy with AlarmsCopy.
extern S_Alarms gAlarms[ALARM_NUM_OF_ALARM_TYPES];
extern volatile uint32_t gAlarmsSequence;
// The operator interface's copy (its thread only): the slots as published now, or, when the
// monitor stays in the middle of a change for a few ticks, the last whole copy it took.
void AlarmsCopy(S_Alarms copy[ALARM_NUM_OF_ALARM_TYPES]);
// Announcement of a newly raised alarm: gNewAlarmType is written first, then gIsNewAlarm = 1;
// the operator interface clears gIsNewAlarm.
extern volatile uint32_t gIsNewAlarm;
extern volatile uint8_t gNewAlarmType;

// ----- the machines (System Monitor thread) -----
extern volatile uint8_t mDoorAlarmState;
extern volatile uint8_t mMainTempAlarmState;
extern volatile uint32_t mSecondsLeftBeforeTempAlarm;

// Holds the temperature alarm off for `seconds` (never shortening a longer hold-off that remains)
// and puts it into MAIN_TEMP_ALARM_DELAY_BEFORE_CHECK. Any thread may call it (the operator
// interface does on a set-point change): it is a request, which the System Monitor applies at its
// next temperature-alarm step.
void SetNewTempAlarmDelay(uint32_t seconds);

void eraseAllAlarms(void);
void refreshAlarmMessages(void);
// MAIN_TEMP_OVER_BAND when T >= set point + above, MAIN_TEMP_UNDER_BAND when T <= set point -
// below, MAIN_TEMP_IN_BAND between, MAIN_TEMP_NOT_VALID without a valid measurement.
int isMainTempInRange(void);

// Start of the System Monitor: both slots cleared with their standing messages, the temperature
// alarm held off for 900 s.
void alarmsStart(void);
// The door alarm's step, then the temperature alarm's.
void serviceDoorAlarmMonitor(void);
void serviceMainTempAlarmMonitor(void);
// True when a slot is in ALARM_IN_ALARM (the alarm output's level).
bool alarmsAnyInAlarm(void);
