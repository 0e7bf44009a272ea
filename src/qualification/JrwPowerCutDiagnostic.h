// Power-cut diagnostic of the store, run by the SD Card Thread. Not built yet: its command word
// exists, and no command word arms it.
#pragma once

#include <stdint.h>

#define JRW_POWER_CUT_RECOVER_COMMAND 0x4A505231u // "JPR1"

// Command word of an external host or the qualification workflow (0: none).
extern volatile uint32_t gJrwPowerCutDiagnosticCommand;

// The durability boundary a command word arms (0: none).
uint32_t jrwPowerCutArmBoundary(uint32_t command);
void serviceJrwPowerCutDiagnostic(void);
