#include "legacy/SdRetiredServices.h"

void clearSdRetiredServiceStatus(void) {}

void restoreSdSoakState(void) {}

void restoreSdContinuousState(void) {}

void serviceSdSoak(void) {}

void recordSdSoakLogCompletion(const S_LogRecord* record, uint32_t outcome) {
    (void)record;
    (void)outcome;
}

void serviceSdEvaluatorStop(void) {}

void serviceSdRetiredFatCardWork(void) {}

bool sdEvaluatorStartPending(void) {
    return false;
}

void refuseSdEvaluatorStart(void) {}

bool sdRetiredServiceActive(void) {
    return false;
}

bool sdRetiredServiceWorking(void) {
    return false;
}
