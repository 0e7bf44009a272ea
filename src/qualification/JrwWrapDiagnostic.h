// Wrap and reclaim diagnostic of the store, run by the SD Card Thread. Not built yet: its command
// word exists.
#pragma once

#include <stdint.h>

#define JRW_WRAP_DIAGNOSTIC_RUN_COMMAND 0x4A575250u // "JWRP"

// Command word of an external host or the qualification workflow (0: none).
extern volatile uint32_t gJrwWrapDiagnosticCommand;

void serviceJrwWrapDiagnostic(void);
