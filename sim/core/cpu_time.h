// How simulated hardware spends virtual time. A device whose operation the CPU waits for calls
// cpu_wait; one whose transfer blocks only the calling thread calls io_wait. The kernel installs
// the real behaviour (busy CPU with interrupts, or a blocked thread); without a kernel both just
// move the clock.
#pragma once

#include "sim/core/virtual_clock.h"

namespace sim {

using WaitFn = void (*)(Nanos duration);

void cpu_wait(Nanos duration);
void io_wait(Nanos duration);
void set_wait_functions(WaitFn cpu, WaitFn io);

} // namespace sim
