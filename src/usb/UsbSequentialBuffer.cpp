/*
 * Holds the one word-aligned USB sequential buffer, placed in the ".tlq_usb" section on target
 * builds.
 */
#include "usb/UsbSequentialBuffer.h"

#if defined(TLQ_TARGET)
#define USB_SDRAM_SECTION __attribute__((section(".tlq_usb")))
#else
#define USB_SDRAM_SECTION
#endif

namespace {
uint8_t mUsbSequentialBuffer[USB_SEQUENTIAL_BUFFER_BYTES] USB_SDRAM_SECTION __attribute__((aligned(4)));
} // namespace

uint8_t* usbSequentialBuffer(void) {
    return mUsbSequentialBuffer;
}
