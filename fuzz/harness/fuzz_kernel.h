// The kernel of the fuzz targets: the target's code runs as one thread on counted ticks, and
// nothing runs beside it but what the target lets run while that thread waits: its "world" (the
// interrupts and the other threads of the board, driven by the input). A timed wait that the
// world does not end runs out; a wait without end that the world cannot end (the input is used
// up) ends the target's run by throwing RunEnds out of the wait.
#pragma once

#include "tx_api.h"

namespace tlq::fuzz {

// Called when the thread would block: `on` is the semaphore it waits for (null for a sleep) and
// `ticks` how long it would wait (TX_WAIT_FOREVER for no limit). The world may run interrupts,
// put semaphores and advance the ticks; a sleep or a timed wait then lasts at least its time.
using World = void (*)(TX_SEMAPHORE* on, ULONG ticks);

// A new run: tick 0, interrupts enabled, the given world (none: a timed wait on an empty
// semaphore runs out at once, a wait without end stops the process). Objects keep their state.
void kernel_reset(World world = nullptr);
ULONG ticks();
void advance(ULONG ticks);

// Thrown by a wait without end that nothing can end any more.
struct RunEnds {};

} // namespace tlq::fuzz
