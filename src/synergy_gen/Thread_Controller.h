// The "Control Thread": the once-a-second heater control loop.
#pragma once

#include <stdint.h>

#include "tx_api.h"

#define THREAD_CONTROLLER_STACK_BYTES 1024u
#define THREAD_CONTROLLER_PRIORITY 6u

extern TX_THREAD Thread_Controller;
extern uint8_t Thread_Controller_stack[THREAD_CONTROLLER_STACK_BYTES];

// Creates the thread, auto-started; it passes the start-up gate, then runs its entry.
void Thread_Controller_create(void);
// The thread's body.
void Thread_Controller_entry(void);
