// The "HMI Display Thread": the operator interface: turns touch messages into pen events.
#pragma once

#include <stdint.h>

#include "tx_api.h"
#include "sf_touch_panel_v2_api.h"

#define THREAD_H_M_I_STACK_BYTES 2048u
#define THREAD_H_M_I_PRIORITY 5u

extern TX_THREAD Thread_HMI;
extern uint8_t Thread_HMI_stack[THREAD_H_M_I_STACK_BYTES];

// Creates the thread, auto-started; it passes the start-up gate, then runs its entry.
void Thread_HMI_create(void);
// The thread's body.
void Thread_HMI_entry(void);

// Touch panel framework: 800 x 480, its thread at priority 2, ten reports per second.
extern const sf_touch_panel_v2_instance_t g_sf_touch_panel_v2_0;
void touch_panel_0_callback(sf_touch_panel_v2_callback_args_t* p_args);
// Opens and starts the touch panel framework (before the thread's entry).
void sf_touch_panel_v2_init0(void);
