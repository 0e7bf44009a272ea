/*
 * Builds and reads the 64-byte log record. A missing chamber temperature is encoded as a NaN, and
 * on reading any NaN or infinity counts as no temperature.
 */
#include "chamber/AppLogRecord.h"

#include <string.h>

namespace {

// memcpy gives the float's bit pattern without aliasing it through a pointer cast.
uint32_t floatBits(float value) {
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

} // namespace

float AppLogRecordTempFor(const S_ChamberTemperature* t) {
    if (t->IsValid == 1u) {
        return t->Celsius;
    }
    const uint32_t bits = LOG_RECORD_NO_TEMPERATURE_BITS;
    float nan;
    memcpy(&nan, &bits, sizeof(nan));
    return nan;
}

bool AppLogRecordActualTemp(const S_LogRecord* record, float* celsius) {
    // Exponent all ones: a NaN or an infinity, neither a temperature.
    if ((floatBits(record->ActualTemp) & 0x7F800000u) == 0x7F800000u) {
        return false;
    }
    *celsius = record->ActualTemp;
    return true;
}

void AppLogRecordFill(S_LogRecord* record, uint32_t start, uint32_t seconds2017, float target_temp,
                      float actual_temp, uint32_t event_flags, uint32_t system_config) {
    // Every field is written, so no earlier contents of the record survive into the log.
    record->Start = start;
    record->JrwTimeStamp = seconds2017;
    record->TargetTemp = target_temp;
    record->ActualTemp = actual_temp;
    record->TargetRh = 0.0f;
    record->ActualRh = 0.0f;
    record->TargetCO2 = 0.0f;
    record->ActualCO2 = 0.0f;
    record->TargetO2 = 0.0f;
    record->ActualO2 = 0.0f;
    record->EventFlags = event_flags;
    record->SystemConfig = system_config;
    record->Spares[0] = 1u;
    record->Spares[1] = 2u;
    record->Spares[2] = 3u;
    record->End = ENDR;
}
