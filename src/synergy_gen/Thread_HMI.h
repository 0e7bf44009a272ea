// The "HMI Display Thread": the operator interface: turns touch messages into pen events.
#pragma once

#include <stdint.h>

#include "tx_api.h"
#include "sf_external_irq_api.h"
#include "sf_i2c_api.h"
#include "sf_touch_panel_combo.h"
#include "sf_touch_panel_v2_api.h"

#define THREAD_H_M_I_STACK_BYTES 2048u
#define THREAD_H_M_I_PRIORITY 5u

extern TX_THREAD Thread_HMI;
extern uint8_t Thread_HMI_stack[THREAD_H_M_I_STACK_BYTES];

// Creates the thread, auto-started; it passes the start-up gate, then runs its entry.
void Thread_HMI_create(void);
// The thread's body.
void Thread_HMI_entry(void);

// The touch panel's I2C bus (I2C controller 0, g_i2c1) and its device, at the FT5x06 address 0x38.
extern sf_i2c_bus_t g_sf_i2c_bus0;
extern const sf_i2c_instance_t g_sf_i2c_device0;
// External interrupt 7 (P706, falling edge, level 2), which posts a semaphore.
extern const sf_external_irq_instance_t g_touch_irq;
// The touch chip driver: reset P414, interrupt P706, GT911 at 0x5D.
extern const sf_touch_panel_chip_instance_t g_touch_panel_combo_0;
// Touch panel framework: 800 x 480, its thread at priority 2, ten reports per second.
extern const sf_touch_panel_v2_instance_t g_sf_touch_panel_v2_0;
void touch_panel_0_callback(sf_touch_panel_v2_callback_args_t* p_args);
// Opens and starts the touch panel framework (before the thread's entry).
void sf_touch_panel_v2_init0(void);
