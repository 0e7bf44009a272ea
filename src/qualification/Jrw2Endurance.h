// Endurance baseline run and its command mailbox, run in work units by the SD Card Thread. Not
// built yet: nothing starts it.
#pragma once

#include <stdbool.h>
#include <stdint.h>

// An endurance start is pending, or the run is in an active state.
bool jrw2EnduranceStartPendingOrActive(void);
void serviceJrw2EnduranceCommandMailbox(void);
void serviceJrw2EnduranceBaseline(void);
// Boot reset of the status block and the acknowledgement with this boot's witness, and of the
// run's hold points.
void jrw2EnduranceResetAtBoot(const uint32_t witness[2]);
