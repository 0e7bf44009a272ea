/*
 * Spins the simulated CPU for delay times units microseconds.
 */
#include "bsp_delay.h"

#include "sim/core/cpu_time.h"

void R_BSP_SoftwareDelay(uint32_t delay, bsp_delay_units_t units) {
    sim::cpu_wait(static_cast<sim::Nanos>(delay) * static_cast<sim::Nanos>(units) * sim::kMicrosecond);
}
