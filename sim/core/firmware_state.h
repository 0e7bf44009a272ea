// The writable memory of the firmware image in this process. On the board the firmware and the
// vendor layers it links (kernel, drivers, file system, USB host) are one image in RAM, which a
// reset brings back to its reset state. Here the build gathers the firmware's initialised and
// zeroed data into sections of their own (tlq_fw_data, tlq_fw_bss) and our platform layers'
// into two more (tlq_pf_data, tlq_pf_bss), so that the simulation can check and restore them.
//
// A process that has run firmware code no longer holds the firmware's reset state, and a boot
// forked from it would start from that state instead of a reset (BootHarness refuses it). The
// no-init RAM holds unknown bytes after a power-on, so it is not part of the check.
#pragma once

#include <cstddef>

namespace sim {

// False when the build did not gather the firmware's memory (no firmware linked).
bool firmware_state_known();
std::size_t firmware_state_size();
// True while every byte of the firmware's memory still holds its reset value.
bool firmware_state_pristine();
// Puts the firmware's memory back to its reset values, as a reset of the controller does, and the
// no-init RAM back to what a new process holds (zeros).
void reset_firmware_state();

// The platform layers' memory, as it stood when the program started: taken once before the first
// test (after static initialisation, which attaches register handlers), put back before each.
// The platform's writable globals are plain data: no heap is allocated at static initialisation.
void take_platform_reset_image();
void reset_platform_state();

} // namespace sim
