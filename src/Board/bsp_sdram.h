// Start of the SDRAM controller on the external bus; SDRAM at 0x90000000 is usable afterwards.
#pragma once

// Polls of the status register after a step before the start counts as failed (fatal stop).
#define SDRAM_STATUS_POLL_LIMIT 100000u

void bsp_sdram_init(void);
