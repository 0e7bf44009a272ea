// The "Door Switch Thread": door-sensor frames and clock calibration counting.
#pragma once

#include <stdint.h>

#include "tx_api.h"

#define THREAD_DOOR_SW_STACK_BYTES 1024u
#define THREAD_DOOR_SW_PRIORITY 16u

extern TX_THREAD Thread_DoorSw;
extern uint8_t Thread_DoorSw_stack[THREAD_DOOR_SW_STACK_BYTES];

// Creates the thread, auto-started; it passes the start-up gate, then runs its entry.
void Thread_DoorSw_create(void);
// The thread's body.
void Thread_DoorSw_entry(void);
