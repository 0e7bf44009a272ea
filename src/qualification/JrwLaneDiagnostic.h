// Lane and readback diagnostics of the store, run by the SD Card Thread. Not built yet: their
// command word exists.
#pragma once

#include <stdint.h>

#define JRW_LANE_DIAGNOSTIC_RUN_COMMAND 0x4A4C4401u
#define JRW_LANE_DIAGNOSTIC_READBACK_COMMAND 0x4A4C4402u

// Command word of an external host or the qualification workflow (0: none).
extern volatile uint32_t gJrwLaneDiagnosticCommand;

void serviceJrwLaneDiagnostic(void);
void serviceJrwReadbackDiagnostic(void);
