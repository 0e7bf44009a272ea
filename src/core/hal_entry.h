// Start-up hook run before the scheduler, board variant, and the stops of the processor.
#pragma once

#include <stdint.h>

#include "core/AppGlobalDefs.h"

// Brings the hardware up and loads the configuration, after the threads were created and before
// the first one runs.
void tx_application_define_user(void);
// Board variant from the straps P008, P009, P010: a low level sets bit 0, 1, 2.
uint32_t bsp_read_hw_version(void);
// Fatal stop: the processor halts; the watchdog then resets the unit.
[[noreturn]] void SystemFatalErrorHandler(E_FatalErrors code);
// Puts the outputs in their safe state and makes sure the watchdog runs, so that a processor
// that stops is reset rather than left stopped with the heater on.
void SystemPrepareForProcessorStop(void);

extern uint32_t gLastFatalError; // E_FatalErrors of the last fatal stop
