// The "SD Card Thread": the SD card, the log store and the chart cache.
#pragma once

#include <stdint.h>

#include "tx_api.h"

#define THREAD_SD_CARD_STACK_BYTES 4096u
#define THREAD_SD_CARD_PRIORITY 14u

extern TX_THREAD Thread_SdCard;
extern uint8_t Thread_SdCard_stack[THREAD_SD_CARD_STACK_BYTES];

// Creates the thread, auto-started; it passes the start-up gate, then runs its entry.
void Thread_SdCard_create(void);
// The thread's body.
void Thread_SdCard_entry(void);
