// The alarm slots, their publication to the operator interface and the announcement words.
#include <string.h>

#include "core/AppVariables.h"
#include "sdcard/SdCardPublication.h"
#include "supervision/AlarmSlots.h"
#include "tx_api.h"

S_Alarms gAlarms[ALARM_NUM_OF_ALARM_TYPES];
volatile uint32_t gAlarmsSequence;
volatile uint32_t gIsNewAlarm;
volatile uint8_t gNewAlarmType;

namespace {

// The operator interface's last whole copy of the slots (its thread only): no alarm in either slot
// until it took one.
S_Alarms mAlarmsLastWhole[ALARM_NUM_OF_ALARM_TYPES] = {{ALARM_TYPE_DOOR_OPEN, ALARM_NO_ALARM, 0, {}},
                                                       {ALARM_TYPE_MAIN_TEMPERATURE, ALARM_NO_ALARM, 0, {}}};

void copyText(char* to, const char* from) {
    uint32_t i = 0;
    for (; i + 1u < ALARM_DISPLAY_MSG_BYTES && from[i] != '\0'; ++i) {
        to[i] = from[i];
    }
    for (; i < ALARM_DISPLAY_MSG_BYTES; ++i) {
        to[i] = '\0';
    }
}

} // namespace

void alarmsWriteBegin(void) {
    sdCardPublicationBegin(&gAlarmsSequence);
}

void alarmsWriteEnd(void) {
    sdCardPublicationEnd(&gAlarmsSequence);
}

// The System Monitor runs at a lower priority than the operator interface: a reader that finds it
// in the middle of a change gives it a tick to finish, up to SD_CARD_PUBLICATION_FEW_TRIES times;
// a change that stays open longer (a monitor stopped in it) leaves the reader with the last whole
// copy it took, so that the screens go on.
void AlarmsCopy(S_Alarms copy[ALARM_NUM_OF_ALARM_TYPES]) {
    S_Alarms read[ALARM_NUM_OF_ALARM_TYPES];
    for (int attempt = 1;; ++attempt) {
        if (sdCardPublicationTryCopyFew(read, gAlarms, sizeof(gAlarms), &gAlarmsSequence)) {
            memcpy(mAlarmsLastWhole, read, sizeof(mAlarmsLastWhole));
            break;
        }
        if (attempt >= SD_CARD_PUBLICATION_FEW_TRIES) {
            break;
        }
        (void)tx_thread_sleep(1);
    }
    memcpy(copy, mAlarmsLastWhole, sizeof(mAlarmsLastWhole));
}

void alarmSlotClear(E_AlarmTypes type) {
    gAlarms[type].AlarmState = ALARM_NO_ALARM;
    gAlarms[type].AlarmSeconds = 0;
}

void alarmSlotMessage(E_AlarmTypes type, const char* text) {
    copyText(gAlarms[type].DisplayMsg, text);
}

void alarmAnnounce(E_AlarmTypes type) {
    gNewAlarmType = static_cast<uint8_t>(type);
    gIsNewAlarm = 1;
}

void eventFlagsSet(uint32_t bits) {
    gCurrentEventFlags = gCurrentEventFlags | bits;
}

void eventFlagsClear(uint32_t bits) {
    gCurrentEventFlags = gCurrentEventFlags & ~bits;
}

void eraseAllAlarms(void) {
    alarmsWriteBegin();
    for (uint32_t i = 0; i < ALARM_NUM_OF_ALARM_TYPES; ++i) {
        gAlarms[i].AlarmType = static_cast<uint8_t>(i);
        gAlarms[i].AlarmState = ALARM_NO_ALARM;
        gAlarms[i].AlarmSeconds = 0;
        copyText(gAlarms[i].DisplayMsg, "");
    }
    alarmsWriteEnd();
}

void refreshAlarmMessages(void) {
    alarmsWriteBegin();
    alarmSlotMessage(ALARM_TYPE_DOOR_OPEN, ALARM_MSG_DOOR_OPEN);
    alarmSlotMessage(ALARM_TYPE_MAIN_TEMPERATURE, ALARM_MSG_TEMPERATURE);
    alarmsWriteEnd();
}

void alarmsStart(void) {
    eraseAllAlarms();
    refreshAlarmMessages();
    mDoorAlarmState = DOOR_ALARM_NO_ALARM;
    alarmsWriteBegin();
    mainTempAlarmStart();
    alarmsWriteEnd();
}

bool alarmsAnyInAlarm(void) {
    for (uint32_t i = 0; i < ALARM_NUM_OF_ALARM_TYPES; ++i) {
        if (gAlarms[i].AlarmState == ALARM_IN_ALARM) {
            return true;
        }
    }
    return false;
}
