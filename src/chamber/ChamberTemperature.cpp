/*
 * Copies the four shared chamber-temperature words in or out under an interrupt lock, then
 * restores the interrupt posture that was in force before.
 */
#include "chamber/ChamberTemperature.h"

#include "core/AppVariables.h"
#include "tx_api.h"

S_ChamberTemperature ChamberTemperatureGet(void) {
    S_ChamberTemperature t;
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    t.Celsius = gCurrentMainTemp;
    t.RawCelsius = gCurrentMainRawTemp;
    // Any stored value other than 1 reads as invalid.
    t.IsValid = gIsMainTempValid == 1u ? 1u : 0u;
    t.Faults = gMainTempFaults;
    tx_interrupt_control(posture);
    return t;
}

void ChamberTemperaturePublish(float raw_celsius, float celsius, uint32_t faults) {
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    gCurrentMainRawTemp = raw_celsius;
    gCurrentMainTemp = celsius;
    gMainTempFaults = faults;
    // Validity comes from the faults, so the two can never disagree.
    gIsMainTempValid = faults == 0u ? 1u : 0u;
    tx_interrupt_control(posture);
}
