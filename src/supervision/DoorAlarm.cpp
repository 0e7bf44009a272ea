// The door alarm, once a second: information when the door is found open, warning when the
// counter reaches 61 (60 s later), alarm at 121; the door closed ends it. Only the opening is
// announced. A failed door sensor has its own event bit, and the door slot tells it the same way
// until the sensor's frames come back.
#include "core/AppVariables.h"
#include "door/DoorSensing.h"
#include "chamber/AppLogRecord.h"
#include "supervision/AlarmSlots.h"

volatile uint8_t mDoorAlarmState;

namespace {

constexpr uint32_t kDoorBits =
    LOG_SYSTEM_EVENT_DOOR_OPEN | LOG_SYSTEM_WARNING_DOOR_OPEN | LOG_SYSTEM_ERROR_DOOR_OPEN;

bool doorOpen(void) {
    return gIsDoorOpen == 1u;
}

void endEpisode(void) {
    alarmSlotClear(ALARM_TYPE_DOOR_OPEN);
    mDoorAlarmState = DOOR_ALARM_NO_ALARM;
    eventFlagsClear(kDoorBits);
}

// Counts the second; false when the door was closed, which ended the episode.
bool processDoorAlarmSecond(void) {
    gAlarms[ALARM_TYPE_DOOR_OPEN].AlarmSeconds = gAlarms[ALARM_TYPE_DOOR_OPEN].AlarmSeconds + 1u;
    if (!doorOpen()) {
        endEpisode();
        return false;
    }
    return true;
}

// A lost door sensor leaves the door unknown: the door slot tells it on the door alarm's timeline
// (information and announcement at once, warning when the counter reaches 61, alarm at 121)
// until good frames come back, which end it.
void stepDoorSensorLost(S_Alarms& slot) {
    if (mDoorAlarmState != DOOR_ALARM_SENSOR_LOST) {
        eventFlagsClear(kDoorBits); // the door's own episode, if any, ends with what was known
        slot.AlarmState = ALARM_IN_SHOW_INFO;
        slot.AlarmSeconds = 1;
        alarmSlotMessage(ALARM_TYPE_DOOR_OPEN, ALARM_MSG_DOOR_SENSOR);
        alarmAnnounce(ALARM_TYPE_DOOR_OPEN);
        mDoorAlarmState = DOOR_ALARM_SENSOR_LOST;
        return;
    }
    slot.AlarmSeconds = slot.AlarmSeconds + 1u;
    if (slot.AlarmSeconds >= DOOR_ALARM_ALARM_SECONDS) {
        slot.AlarmState = ALARM_IN_ALARM;
    } else if (slot.AlarmSeconds >= DOOR_ALARM_WARNING_SECONDS) {
        slot.AlarmState = ALARM_IN_WARNING;
    }
}

void stepDoorAlarm(void) {
    S_Alarms& slot = gAlarms[ALARM_TYPE_DOOR_OPEN];
    if (gIsDoorSensorFault == 1u) {
        stepDoorSensorLost(slot);
        return;
    }
    if (mDoorAlarmState == DOOR_ALARM_SENSOR_LOST) {
        // The sensor is back: its episode ends, and the door it reports is judged at once.
        alarmSlotMessage(ALARM_TYPE_DOOR_OPEN, ALARM_MSG_DOOR_OPEN);
        endEpisode();
    }
    switch (mDoorAlarmState) {
    case DOOR_ALARM_NO_ALARM:
        if (doorOpen()) {
            slot.AlarmState = ALARM_IN_SHOW_INFO;
            slot.AlarmSeconds = slot.AlarmSeconds + 1u;
            alarmAnnounce(ALARM_TYPE_DOOR_OPEN);
            eventFlagsSet(LOG_SYSTEM_EVENT_DOOR_OPEN);
            mDoorAlarmState = DOOR_ALARM_DOOR_JUST_OPENED;
        } else {
            alarmSlotClear(ALARM_TYPE_DOOR_OPEN);
            eventFlagsClear(kDoorBits);
        }
        break;
    case DOOR_ALARM_DOOR_JUST_OPENED:
        eventFlagsSet(LOG_SYSTEM_EVENT_DOOR_OPEN);
        if (processDoorAlarmSecond() && slot.AlarmSeconds >= DOOR_ALARM_WARNING_SECONDS) {
            slot.AlarmState = ALARM_IN_WARNING;
            mDoorAlarmState = DOOR_ALARM_IN_WARN_STATE;
        }
        break;
    case DOOR_ALARM_IN_WARN_STATE:
        eventFlagsSet(LOG_SYSTEM_WARNING_DOOR_OPEN);
        if (processDoorAlarmSecond() && slot.AlarmSeconds >= DOOR_ALARM_ALARM_SECONDS) {
            slot.AlarmState = ALARM_IN_ALARM;
            mDoorAlarmState = DOOR_ALARM_IN_ALARM_STATE;
        }
        break;
    case DOOR_ALARM_IN_ALARM_STATE:
        eventFlagsSet(LOG_SYSTEM_ERROR_DOOR_OPEN);
        (void)processDoorAlarmSecond();
        break;
    default:
        endEpisode();
        break;
    }
}

} // namespace

void serviceDoorAlarmMonitor(void) {
    alarmsWriteBegin();
    stepDoorAlarm();
    alarmsWriteEnd();
    if (gIsDoorSensorFault == 1u) {
        eventFlagsSet(LOG_SYSTEM_ERROR_DOOR_SENSOR);
    } else {
        eventFlagsClear(LOG_SYSTEM_ERROR_DOOR_SENSOR);
    }
}
