// Inside the alarms: changing the slots between the sequence counter's odd and even values,
// messages, announcements and the event bits. System Monitor thread only.
#pragma once

#include <stdint.h>

#include "supervision/AppAlarms.h"

void alarmsWriteBegin(void);
void alarmsWriteEnd(void);
// Slot `type` to `state` with its seconds; ALARM_NO_ALARM also restarts the seconds.
void alarmSlotClear(E_AlarmTypes type);
void alarmSlotMessage(E_AlarmTypes type, const char* text);
void alarmAnnounce(E_AlarmTypes type);
void eventFlagsSet(uint32_t bits);
void eventFlagsClear(uint32_t bits);
// SetNewTempAlarmDelay's effect, applied now (the System Monitor's own hold-offs).
void mainTempAlarmHoldOff(uint32_t seconds);
