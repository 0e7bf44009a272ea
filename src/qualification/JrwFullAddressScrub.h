// Full-address read scrub of the card, run in slices by the SD Card Thread. Not built yet: its
// command word exists, and the scrub never runs.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#define JRW_FULL_ADDRESS_SCRUB_RUN_COMMAND 0x4A534352u    // "JSCR"
#define JRW_FULL_ADDRESS_SCRUB_CANCEL_COMMAND 0x4A534358u // "JSCX"

// Command word of an external host or the qualification workflow (0: none).
extern volatile uint32_t gJrwFullAddressScrubCommand;

bool jrwFullAddressScrubRunning(void);
void serviceJrwFullAddressScrub(void);
