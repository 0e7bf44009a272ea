// The earlier release's configuration store (docs/earlier-release.md): its own save of one copy
// and the machine type its Misc thread keeps. PowerOnGetConfig, SaveConfigToEeprom and
// commitConfigSnapshot keep their interface (core/AppVeeprom.h).
#pragma once

#include <stdint.h>

// Writes gRamConfig as the copy at `copy_address` (VEEPROM_BLOCK_0 or VEEPROM_BLOCK_1): erased and
// written in one call each with interrupts disabled, nothing read back. The flash driver's status.
uint32_t saveConfigToDataFlash(uint32_t copy_address);
// Misc thread, every pass: a machine type other than TLQ is set back to TLQ with the CO2, door
// temperature, O2 and humidity channels switched off, and a save is requested.
void earlierKeepMachineTypeTlq(void);
