#include "qualification/JrwLaneDiagnostic.h"

volatile uint32_t gJrwLaneDiagnosticCommand;

void serviceJrwLaneDiagnostic(void) {}

void serviceJrwReadbackDiagnostic(void) {}
