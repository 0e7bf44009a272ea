// The QSPI NOR flash of the fuzz targets, at the driver's interface (JrwQspiOpen and the others,
// in place of the firmware's driver) and through its memory window: 16 MiB of NOR cells that an
// erase of a 64 KiB sector sets to 0xFF and a page program can only clear bits of. Erases and
// programs need the command mode (open), window reads the memory-window mode (closed), as on the
// board. Erases and programs are counted from 1; one of them can be made to fail, and each can be
// made to keep the flash busy for a number of status reads.
#pragma once

#include <cstdint>

namespace tlq::fuzz {

// Every cell erased, memory-window mode, no faults, nothing counted.
void qspi_reset();
// Number of the failing erase or program (0: none), and the status reads that find the flash busy
// after each erase or program.
void qspi_faults(uint32_t failing, uint32_t busy_reads);
// Cells as an earlier program left them (the bytes `value`), for a target's starting state.
void qspi_fill(uint32_t address, uint32_t bytes, uint8_t value);
// The cells at a window address (0x60000000 .. 0x60FFFFFF), whatever the mode.
const uint8_t* qspi_cells(uint32_t address);
// Erases and programs asked for since the reset.
uint32_t qspi_operations();
bool qspi_command_mode();

} // namespace tlq::fuzz
