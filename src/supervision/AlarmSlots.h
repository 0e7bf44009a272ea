// Inside the alarms: changing the slots between the sequence counter's odd and even values,
// messages, announcements and the event bits. System Monitor thread only.
#pragma once

#include <stdint.h>

#include "supervision/AppAlarms.h"

// The slots' publication (gAlarmsSequence through the firmware's one publication helper,
// sdcard/SdCardPublication.h); they nest only as one bracket at a time.
void alarmsWriteBegin(void);
void alarmsWriteEnd(void);
// Slot `type` to `state` with its seconds; ALARM_NO_ALARM also restarts the seconds.
void alarmSlotClear(E_AlarmTypes type);
void alarmSlotMessage(E_AlarmTypes type, const char* text);
void alarmAnnounce(E_AlarmTypes type);
void eventFlagsSet(uint32_t bits);
void eventFlagsClear(uint32_t bits);
// SetNewTempAlarmDelay's effect, applied now (the System Monitor's own hold-offs), inside a change
// of the slots: a raised temperature alarm ends with it.
void mainTempAlarmHoldOff(uint32_t seconds);
// The temperature alarm at the System Monitor's start: no failed measurement counted yet, held off
// for 900 s; inside a change of the slots.
void mainTempAlarmStart(void);
