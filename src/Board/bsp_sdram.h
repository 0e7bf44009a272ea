// Start of the SDRAM controller on the external bus; SDRAM at 0x90000000 is usable afterwards.
#pragma once

void bsp_sdram_init(void);
