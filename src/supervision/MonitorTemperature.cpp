/*
 * Reads the shared chamber temperature with interrupts masked, so the value and its validity flag
 * are taken together.
 */
#include "supervision/MonitorTemperature.h"

#include <math.h>

#include "core/AppVariables.h"
#include "tx_api.h"

bool monitorChamberTemperature(float* celsius) {
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    const float t = gCurrentMainTemp;
    const bool valid = gIsMainTempValid == 1u;
    tx_interrupt_control(posture);
    *celsius = t;
    // A NaN counts as invalid even when the flag is set.
    return valid && !isnan(t);
}

float monitorRecordTemperature(void) {
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    const float t = gCurrentMainTemp;
    tx_interrupt_control(posture);
    return t;
}
