// The 128 KiB buffer the USB jobs share for sequential file transfers (in SDRAM). All of them run
// on the USB Thread, one at a time, so it is never used by two jobs at once.
#pragma once

#include <stdint.h>

#define USB_SEQUENTIAL_BUFFER_BYTES 131072u

uint8_t* usbSequentialBuffer(void);
