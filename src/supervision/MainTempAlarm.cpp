// The chamber-temperature alarm, once a second. Two things are watched.
//
// The band: the chamber over it or under it for longer than the configured delay raises the alarm
// for that side. The delay goes on across sides; a raised alarm follows the side from second to
// second and ends when the chamber is back in the band. The hold-offs (power-on, set-point change,
// door closed) and an open door hold this part off, as warming up explains such excursions.
//
// The measurement: a failed one (no valid reading) raises the sensor fault once it has lasted
// longer than the same delay, counted from the failure whatever hold-off or door runs meanwhile,
// and the fault ends only when the measurement is valid again. A failed sensor is no excursion that
// warming up explains, and the heater is off while it lasts. Meanwhile the band part waits where it
// is (nothing is known of the band), except that the door still moves it. The fault takes the slot
// while it is raised; a band alarm raised when the measurement failed shows the fault at once.
#include <math.h>

#include "chamber/AppLogRecord.h"
#include "chamber/ChamberTemperature.h"
#include "core/AppVariables.h"
#include "supervision/AlarmSlots.h"
#include "tx_api.h"

volatile uint8_t mMainTempAlarmState;
volatile uint32_t mSecondsLeftBeforeTempAlarm;

namespace {

constexpr uint32_t kBandBits = LOG_SYSTEM_ERROR_UNDER_TEMP | LOG_SYSTEM_ERROR_OVER_TEMP;
constexpr uint32_t kTemperatureBits = kBandBits | LOG_SYSTEM_ERROR_TEMP_SENSOR;

// Hold-off asked for by other threads, the largest since the last step (0: none).
volatile uint32_t mTempAlarmDelayRequest;
// The side the raised alarm shows (MAIN_TEMP_NOT_VALID: the sensor fault).
int mRaisedSide;
// Seconds the measurement has been failed (0 while it is valid), and whether its fault is raised.
uint32_t mSensorFailedSeconds;
bool mIsSensorFaultRaised;

uint8_t delayStateFor(int side) {
    return side == MAIN_TEMP_OVER_BAND ? MAIN_TEMP_ALARM_DELAY_OVER_TEMP : MAIN_TEMP_ALARM_DELAY_UNDER_TEMP;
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

void stepDoorOpen(void) {
    eventFlagsClear(kBandBits);
    alarmSlotClear(ALARM_TYPE_MAIN_TEMPERATURE);
    if (gIsDoorOpen != 1u) {
        mainTempAlarmHoldOff(MAIN_TEMP_ALARM_DOOR_HOLD_OFF_SECONDS);
    }
}

// A second without a valid measurement. The fault is raised once the failure has lasted longer
// than the delay, or at once when a band alarm was raised; while raised it holds the slot, which
// the door or a hold-off may have cleared in this second.
void stepFailedMeasurement(const S_Config& c) {
    if (mSensorFailedSeconds < UINT32_MAX) {
        mSensorFailedSeconds = mSensorFailedSeconds + 1u;
    }
    if (!mIsSensorFaultRaised && (mSensorFailedSeconds > c.MainTemp_AlarmDelayMin * 60u ||
                                  mMainTempAlarmState == MAIN_TEMP_ALARM_IN_ALARM_CONDITION)) {
        mIsSensorFaultRaised = true;
        showSide(MAIN_TEMP_NOT_VALID);
    }
    if (mIsSensorFaultRaised) {
        S_Alarms& slot = gAlarms[ALARM_TYPE_MAIN_TEMPERATURE];
        slot.AlarmState = ALARM_IN_ALARM;
        slot.AlarmSeconds = mSensorFailedSeconds;
        alarmSlotMessage(ALARM_TYPE_MAIN_TEMPERATURE, ALARM_MSG_TEMPERATURE_SENSOR);
    }
}

// The measurement is valid again: the sensor fault ends. Outside a hold-off and the door, the
// alarm goes on for the side the chamber is on (and ends at once in the band); otherwise the
// hold-off or the door keeps its course.
void endSensorFault(void) {
    mIsSensorFaultRaised = false;
    eventFlagsClear(LOG_SYSTEM_ERROR_TEMP_SENSOR);
    switch (mMainTempAlarmState) {
    case MAIN_TEMP_ALARM_DELAY_BEFORE_CHECK:
    case MAIN_TEMP_ALARM_DOOR_OPEN:
        alarmSlotClear(ALARM_TYPE_MAIN_TEMPERATURE);
        break;
    default:
        mMainTempAlarmState = MAIN_TEMP_ALARM_IN_ALARM_CONDITION;
        break;
    }
}

void stepMainTempAlarm(void) {
    const S_Config& c = gRamConfig;
    if (c.MainTemp_IsAlarmEnabled != 1) {
        eventFlagsClear(kTemperatureBits);
        endEpisode();
        mSensorFailedSeconds = 0;
        mIsSensorFaultRaised = false;
        return;
    }
    if (gIsDoorOpen == 1u) {
        eventFlagsClear(kBandBits);
        mMainTempAlarmState = MAIN_TEMP_ALARM_DOOR_OPEN;
    }
    const int side = isMainTempInRange();
    if (side == MAIN_TEMP_NOT_VALID) {
        if (mMainTempAlarmState == MAIN_TEMP_ALARM_DOOR_OPEN) {
            stepDoorOpen();
        }
        stepFailedMeasurement(c);
        return;
    }
    mSensorFailedSeconds = 0;
    if (mIsSensorFaultRaised) {
        endSensorFault();
    }
    S_Alarms& slot = gAlarms[ALARM_TYPE_MAIN_TEMPERATURE];
    switch (mMainTempAlarmState) {
    case MAIN_TEMP_ALARM_NO_ALARM:
        eventFlagsClear(kBandBits);
        if (side == MAIN_TEMP_IN_BAND) {
            alarmSlotClear(ALARM_TYPE_MAIN_TEMPERATURE);
        } else {
            mMainTempAlarmState = delayStateFor(side);
        }
        break;
    case MAIN_TEMP_ALARM_DELAY_BEFORE_CHECK:
        eventFlagsClear(kBandBits);
        if (mSecondsLeftBeforeTempAlarm > 0u && side != MAIN_TEMP_IN_BAND) {
            mSecondsLeftBeforeTempAlarm = mSecondsLeftBeforeTempAlarm - 1u;
        } else {
            mSecondsLeftBeforeTempAlarm = 0;
            endEpisode();
        }
        break;
    case MAIN_TEMP_ALARM_DOOR_OPEN:
        stepDoorOpen();
        break;
    case MAIN_TEMP_ALARM_DELAY_UNDER_TEMP:
    case MAIN_TEMP_ALARM_DELAY_OVER_TEMP:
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
    // A band alarm raised when the hold-off begins ends with it, everywhere at once: its slot (and
    // the alarm output with it) and its event bits. A raised sensor fault takes the slot back in
    // the same step.
    eventFlagsClear(kBandBits);
    endEpisode();
    mMainTempAlarmState = MAIN_TEMP_ALARM_DELAY_BEFORE_CHECK;
}

void mainTempAlarmStart(void) {
    mSensorFailedSeconds = 0;
    mIsSensorFaultRaised = false;
    mainTempAlarmHoldOff(MAIN_TEMP_ALARM_START_HOLD_OFF_SECONDS);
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
