// Between the kernel and the instrumentation hooks of the schedule exploration.
#pragma once

// True while the current kernel run explores schedules; the hooks' fast path reads it.
extern bool tlq_explore_active;
