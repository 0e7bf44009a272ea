// Body of the sensor thread: the chamber-temperature measurement, one step per tick.
#include "core/AppVariables.h"
#include "chamber/TempMeasurement.h"
#include "synergy_gen/Thread_Com485.h"

void Thread_Com485_entry(void) {
    tempMeasurementStart();
    AppPowerOnStatusSet(POWER_ON_TEMPERATURE_OK);
    for (;;) {
        tempMeasurementTick();
        tx_thread_sleep(1);
    }
}
