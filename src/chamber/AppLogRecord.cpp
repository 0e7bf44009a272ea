#include "chamber/AppLogRecord.h"

void AppLogRecordFill(S_LogRecord* record, uint32_t start, uint32_t seconds2017, float target_temp,
                      float actual_temp, uint32_t event_flags, uint32_t system_config) {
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
