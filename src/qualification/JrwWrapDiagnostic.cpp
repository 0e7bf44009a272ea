#include "qualification/JrwWrapDiagnostic.h"

volatile uint32_t gJrwWrapDiagnosticCommand;

void serviceJrwWrapDiagnostic(void) {}
