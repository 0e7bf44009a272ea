// The "System Monitor Thread": alarms, watchdog, NV RAM and the start-up records.
#pragma once

#include <stdint.h>

#include "tx_api.h"

#define THREAD_SYSTEM_MONITOR_STACK_BYTES 1024u
#define THREAD_SYSTEM_MONITOR_PRIORITY 8u

extern TX_THREAD Thread_SystemMonitor;
extern uint8_t Thread_SystemMonitor_stack[THREAD_SYSTEM_MONITOR_STACK_BYTES];

// Creates the thread, auto-started; it passes the start-up gate, then runs its entry.
void Thread_SystemMonitor_create(void);
// The thread's body.
void Thread_SystemMonitor_entry(void);
