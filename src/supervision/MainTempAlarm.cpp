// The chamber-temperature alarm, once a second. The chamber is in the band, over it, under it,
// or without a valid measurement; the delay counts every second out of the band (an invalid
// measurement counts as out of it) and the alarm is raised for the side the chamber is on then.
// While raised it follows the side from second to second and ends when the chamber is back in
// the band.
#include <math.h>

#include "chamber/AppLogRecord.h"
#include "chamber/ChamberTemperature.h"
#include "core/AppVariables.h"
#include "supervision/AlarmSlots.h"
#include "tx_api.h"

volatile uint8_t mMainTempAlarmState;
volatile uint32_t mSecondsLeftBeforeTempAlarm;

namespace {

constexpr uint32_t kTemperatureBits =
    LOG_SYSTEM_ERROR_UNDER_TEMP | LOG_SYSTEM_ERROR_OVER_TEMP | LOG_SYSTEM_ERROR_TEMP_SENSOR;

// Hold-off asked for by other threads, the largest since the last step (0: none).
volatile uint32_t mTempAlarmDelayRequest;
// The side the raised alarm shows.
int mRaisedSide;

uint8_t delayStateFor(int side) {
    return side == MAIN_TEMP_OVER_BAND    ? MAIN_TEMP_ALARM_DELAY_OVER_TEMP
           : side == MAIN_TEMP_UNDER_BAND ? MAIN_TEMP_ALARM_DELAY_UNDER_TEMP
                                          : MAIN_TEMP_ALARM_DELAY_SENSOR_FAULT;
}

uint32_t bitFor(int side) {
    return side == MAIN_TEMP_OVER_BAND    ? LOG_SYSTEM_ERROR_OVER_TEMP
           : side == MAIN_TEMP_UNDER_BAND ? LOG_SYSTEM_ERROR_UNDER_TEMP
                                          : LOG_SYSTEM_ERROR_TEMP_SENSOR;
}

const char* messageFor(int side) {
    return side == MAIN_TEMP_OVER_BAND    ? ALARM_MSG_OVER_TEMPERATURE
           : side == MAIN_TEMP_UNDER_BAND ? ALARM_MSG_UNDER_TEMPERATURE
                                          : ALARM_MSG_TEMPERATURE_SENSOR;
}

void showSide(int side) {
    mRaisedSide = side;
    alarmSlotMessage(ALARM_TYPE_MAIN_TEMPERATURE, messageFor(side));
    eventFlagsClear(kTemperatureBits);
    eventFlagsSet(bitFor(side));
    alarmAnnounce(ALARM_TYPE_MAIN_TEMPERATURE);
}

void endEpisode(void) {
    alarmSlotClear(ALARM_TYPE_MAIN_TEMPERATURE);
    mMainTempAlarmState = MAIN_TEMP_ALARM_NO_ALARM;
}

// Counts the second; false when the chamber was back in the band, which ended the episode.
bool processMainTempAlarmSecond(int side) {
    S_Alarms& slot = gAlarms[ALARM_TYPE_MAIN_TEMPERATURE];
    slot.AlarmSeconds = slot.AlarmSeconds + 1u;
    if (side == MAIN_TEMP_IN_BAND) {
        endEpisode();
        return false;
    }
    return true;
}

void takeDelayRequest(void) {
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    const uint32_t seconds = mTempAlarmDelayRequest;
    mTempAlarmDelayRequest = 0;
    tx_interrupt_control(posture);
    if (seconds != 0u) {
        mainTempAlarmHoldOff(seconds);
    }
}

void stepMainTempAlarm(void) {
    const S_Config& c = gRamConfig;
    if (c.MainTemp_IsAlarmEnabled != 1) {
        eventFlagsClear(kTemperatureBits);
        endEpisode();
        return;
    }
    if (gIsDoorOpen == 1u) {
        eventFlagsClear(kTemperatureBits);
        mMainTempAlarmState = MAIN_TEMP_ALARM_DOOR_OPEN;
    }
    const int side = isMainTempInRange();
    S_Alarms& slot = gAlarms[ALARM_TYPE_MAIN_TEMPERATURE];
    switch (mMainTempAlarmState) {
    case MAIN_TEMP_ALARM_NO_ALARM:
        eventFlagsClear(kTemperatureBits);
        if (side == MAIN_TEMP_IN_BAND) {
            alarmSlotClear(ALARM_TYPE_MAIN_TEMPERATURE);
        } else {
            mMainTempAlarmState = delayStateFor(side);
        }
        break;
    case MAIN_TEMP_ALARM_DELAY_BEFORE_CHECK:
        eventFlagsClear(kTemperatureBits);
        if (mSecondsLeftBeforeTempAlarm > 0u && side != MAIN_TEMP_IN_BAND) {
            mSecondsLeftBeforeTempAlarm = mSecondsLeftBeforeTempAlarm - 1u;
        } else {
            mSecondsLeftBeforeTempAlarm = 0;
            endEpisode();
        }
        break;
    case MAIN_TEMP_ALARM_DOOR_OPEN:
        eventFlagsClear(kTemperatureBits);
        alarmSlotClear(ALARM_TYPE_MAIN_TEMPERATURE);
        if (gIsDoorOpen != 1u) {
            mainTempAlarmHoldOff(MAIN_TEMP_ALARM_DOOR_HOLD_OFF_SECONDS);
        }
        break;
    case MAIN_TEMP_ALARM_DELAY_UNDER_TEMP:
    case MAIN_TEMP_ALARM_DELAY_OVER_TEMP:
    case MAIN_TEMP_ALARM_DELAY_SENSOR_FAULT:
        if (!processMainTempAlarmSecond(side)) {
            break;
        }
        // The delay goes on across sides; the state names the side the chamber is on now.
        mMainTempAlarmState = delayStateFor(side);
        if (slot.AlarmSeconds > c.MainTemp_AlarmDelayMin * 60u) {
            slot.AlarmState = ALARM_IN_ALARM;
            showSide(side);
            mMainTempAlarmState = MAIN_TEMP_ALARM_IN_ALARM_CONDITION;
        }
        break;
    case MAIN_TEMP_ALARM_IN_ALARM_CONDITION:
        if (processMainTempAlarmSecond(side) && side != mRaisedSide) {
            showSide(side);
        }
        break;
    default:
        mMainTempAlarmState = MAIN_TEMP_ALARM_NO_ALARM;
        break;
    }
}

} // namespace

void mainTempAlarmHoldOff(uint32_t seconds) {
    if (seconds > mSecondsLeftBeforeTempAlarm) {
        mSecondsLeftBeforeTempAlarm = seconds;
    }
    // An alarm raised when the hold-off begins ends with it, everywhere at once: its slot (and the
    // alarm output with it) and its event bits.
    eventFlagsClear(kTemperatureBits);
    endEpisode();
    mMainTempAlarmState = MAIN_TEMP_ALARM_DELAY_BEFORE_CHECK;
}

void SetNewTempAlarmDelay(uint32_t seconds) {
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    if (seconds > mTempAlarmDelayRequest) {
        mTempAlarmDelayRequest = seconds;
    }
    tx_interrupt_control(posture);
}

int isMainTempInRange(void) {
    const S_ChamberTemperature chamber = ChamberTemperatureGet();
    if (chamber.IsValid != 1u || isnan(chamber.Celsius)) {
        return MAIN_TEMP_NOT_VALID;
    }
    const float t = chamber.Celsius;
    const S_Config& c = gRamConfig;
    if (t >= c.MainTemp_SetPoint + c.MainTemp_AlarmSetPointAbove) {
        return MAIN_TEMP_OVER_BAND;
    }
    if (t <= c.MainTemp_SetPoint - c.MainTemp_AlarmSetPointBelow) {
        return MAIN_TEMP_UNDER_BAND;
    }
    return MAIN_TEMP_IN_BAND;
}

void serviceMainTempAlarmMonitor(void) {
    alarmsWriteBegin();
    takeDelayRequest();
    stepMainTempAlarm();
    alarmsWriteEnd();
}
