// The high-speed USB host controller for the fuzz target of the drive's answers: the stack's
// transfers go to a well-behaved drive (sim/devices/usb_drive.h, over an image file), and each of
// its answers is then changed as the input says, before the controller hands it to the stack:
// one plan byte per transfer (then: as the drive answers). Kind in bits 0-2: 0 to 2 as the drive
// answers, 3 a stall, 4 no answer at all (the stack's wait runs out and it aborts the transfer),
// 5 fewer bytes (the next byte says how many at most), 6 the first (bits 3-7) bytes of an IN
// answer XORed with the next bytes, 7 the drive is pulled out (no answer; the port reports the
// removal). As on the board, an answer never holds more bytes than the transfer asked for.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sim/devices/usb_drive.h"

namespace tlq::fuzz {

// The drive behind the port.
sim::UsbDrive& answering_drive();
// A new run: the plan, the port without a device.
void answering_reset(const uint8_t* plan, size_t plan_bytes);
// The drive plugged in or pulled out: the port changes and signals the stack.
void answering_plug(bool attached);
bool answering_attached();
// Whether an answer was changed (or withheld) so far in this run.
bool answering_changed();

} // namespace tlq::fuzz
