#include "qualification/JrwPowerCutDiagnostic.h"

volatile uint32_t gJrwPowerCutDiagnosticCommand;

uint32_t jrwPowerCutArmBoundary(uint32_t command) {
    (void)command;
    return 0;
}

void serviceJrwPowerCutDiagnostic(void) {}
