// The 1 ms timer interrupt: millisecond counters, the system-time second, the door-link
// character time-out and the time-proportioned heater output.
#pragma once

#include <stdint.h>

#include "r_timer_api.h"

// Milliseconds a door-link wait may last without a character.
#define DOOR_LINK_CHARACTER_TIMEOUT_MS 50u

void MsTimerIsr(timer_callback_args_t* p_args);

// Milliseconds within the current second, 0..999.
extern volatile uint32_t mSecondsTick;
