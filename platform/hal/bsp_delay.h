// Busy-wait delays of the board support package: the CPU spins for the given time.
#pragma once

#include <stdint.h>

typedef enum e_bsp_delay_units {
    BSP_DELAY_UNITS_SECONDS = 1000000,
    BSP_DELAY_UNITS_MILLISECONDS = 1000,
    BSP_DELAY_UNITS_MICROSECONDS = 1,
} bsp_delay_units_t;

void R_BSP_SoftwareDelay(uint32_t delay, bsp_delay_units_t units);
