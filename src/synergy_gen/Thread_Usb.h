// The "USB Thread": the USB drive service.
#pragma once

#include <stdint.h>

#include "tx_api.h"

#define THREAD_USB_STACK_BYTES 8192u
#define THREAD_USB_PRIORITY 13u

extern TX_THREAD Thread_Usb;
extern uint8_t Thread_Usb_stack[THREAD_USB_STACK_BYTES];

// Creates the thread, auto-started; it passes the start-up gate, then runs its entry.
void Thread_Usb_create(void);
// The thread's body.
void Thread_Usb_entry(void);
