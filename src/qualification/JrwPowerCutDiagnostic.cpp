#include "qualification/JrwPowerCutDiagnostic.h"

#include "sdcard/SdCardPublication.h"

volatile uint32_t gJrwPowerCutDiagnosticCommand;
S_JrwPowerCutDiagnosticStatus gJrwPowerCutDiagnosticStatus;
volatile uint32_t gJrwPowerCutDiagnosticStatusSequence;

namespace {

S_JrwPowerCutDiagnosticStatus mWork;

} // namespace

void SdCardGetJrwPowerCutDiagnosticStatus(S_JrwPowerCutDiagnosticStatus* out) {
    if (out != nullptr) {
        sdCardPublicationCopy(out, &gJrwPowerCutDiagnosticStatus, sizeof(*out),
                              &gJrwPowerCutDiagnosticStatusSequence);
    }
}

uint32_t jrwPowerCutBoundaryForCommand(uint32_t command) {
    if (command >= JRW_POWER_CUT_ARM_DATA_DURABLE_COMMAND &&
        command <= JRW_POWER_CUT_ARM_RETIREMENT_COMMIT_COMMAND) {
        return command - JRW_POWER_CUT_ARM_DATA_DURABLE_COMMAND + 1u;
    }
    return 0;
}

uint32_t jrwPowerCutCoreBoundary(uint32_t boundary) {
    return boundary >= 1 && boundary <= 8 ? boundary : 0;
}

bool jrwPowerCutDiagnosticActive(void) {
    const E_JrwPowerCutDiagnosticState state = gJrwPowerCutDiagnosticStatus.State;
    return state == JRW_POWER_CUT_DIAGNOSTIC_PREPARING ||
           state == JRW_POWER_CUT_DIAGNOSTIC_HOLDING_CUT_POWER ||
           state == JRW_POWER_CUT_DIAGNOSTIC_RECOVERY_RUNNING;
}

S_JrwPowerCutDiagnosticStatus* jrwPowerCutWorkingStatus(void) {
    return &mWork;
}

void jrwPowerCutPublish(void) {
    sdCardPublicationBegin(&gJrwPowerCutDiagnosticStatusSequence);
    gJrwPowerCutDiagnosticStatus = mWork;
    sdCardPublicationEnd(&gJrwPowerCutDiagnosticStatusSequence);
}

void serviceJrwPowerCutDiagnostic(void) {}
