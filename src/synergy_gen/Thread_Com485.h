// The "Comm Interface PCB RS485": chamber temperature measurement and the 4-20 mA output.
#pragma once

#include <stdint.h>

#include "tx_api.h"

#define THREAD_COM485_STACK_BYTES 1024u
#define THREAD_COM485_PRIORITY 7u

extern TX_THREAD Thread_Com485;
extern uint8_t Thread_Com485_stack[THREAD_COM485_STACK_BYTES];

// Creates the thread, auto-started; it passes the start-up gate, then runs its entry.
void Thread_Com485_create(void);
// The thread's body.
void Thread_Com485_entry(void);
