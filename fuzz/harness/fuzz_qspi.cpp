/*
 * Models the NOR flash as a host array behind the driver's entry points and its memory window.
 * JrwQspiOpen and JrwQspiClose switch between command mode and window mode. Erases, programs and
 * status reads demand command mode, and window reads demand window mode; each rule is enforced
 * with FUZZ_CHECK, so misuse stops the process. Every erase or program passes through
 * operation_fails, which numbers it, may fail it and arms the busy count that JrwQspiGetStatus
 * counts down. A dirty bitset lets qspi_reset restore the erased state by rewriting only touched
 * sectors.
 */
#include "fuzz/harness/fuzz_qspi.h"

#include <bitset>
#include <cstring>

#include "Board/Jrw_Qspi.h"
#include "bsp_memory_windows.h"
#include "fuzz/harness/fuzz_check.h"

namespace tlq::fuzz {
namespace {

constexpr uint32_t kSectors = TLQ_QSPI_WINDOW_SIZE / JRW_QSPI_SECTOR_BYTES;

uint8_t g_cells[TLQ_QSPI_WINDOW_SIZE];
std::bitset<kSectors> g_dirty; // sectors with a programmed cell since the last reset
bool g_initialised;
bool g_command_mode;
uint32_t g_operations;
uint32_t g_failing;
uint32_t g_busy_reads; // after each operation
uint32_t g_busy;       // left of the current operation

bool inside(uint32_t address, uint32_t bytes) {
    // Uses the same subtraction form as the data flash, so address plus bytes never wraps.
    return address >= TLQ_QSPI_WINDOW_ADDRESS && bytes <= TLQ_QSPI_WINDOW_SIZE &&
           address - TLQ_QSPI_WINDOW_ADDRESS <= TLQ_QSPI_WINDOW_SIZE - bytes;
}

bool operation_fails() {
    // The busy count is armed even when the operation fails, so status reads after a failure still
    // report busy.
    g_busy = g_busy_reads;
    return ++g_operations == g_failing;
}

} // namespace

void qspi_reset() {
    // The whole array is set to 0xFF only on the first reset; later resets rewrite just the dirty
    // sectors.
    if (!g_initialised) {
        std::memset(g_cells, 0xFF, sizeof(g_cells));
        g_initialised = true;
    }
    for (uint32_t s = 0; s < kSectors; ++s) {
        if (g_dirty[s]) {
            std::memset(g_cells + size_t{s} * JRW_QSPI_SECTOR_BYTES, 0xFF, JRW_QSPI_SECTOR_BYTES);
        }
    }
    g_dirty.reset();
    g_command_mode = false;
    g_operations = 0;
    g_failing = 0;
    g_busy_reads = 0;
    g_busy = 0;
}

void qspi_faults(uint32_t failing, uint32_t busy_reads) {
    g_failing = failing;
    g_busy_reads = busy_reads;
}

void qspi_fill(uint32_t address, uint32_t bytes, uint8_t value) {
    FUZZ_CHECK(inside(address, bytes));
    const uint32_t offset = address - TLQ_QSPI_WINDOW_ADDRESS;
    std::memset(g_cells + offset, value, bytes);
    // Every sector the range touches is marked. With 64 KiB sectors, offset 0xFFFF and 2 bytes
    // mark sectors 0 and 1.
    for (uint32_t s = offset / JRW_QSPI_SECTOR_BYTES; s <= (offset + bytes - 1) / JRW_QSPI_SECTOR_BYTES;
         ++s) {
        g_dirty[s] = true;
    }
}

const uint8_t* qspi_cells(uint32_t address) {
    return inside(address, 1) ? g_cells + (address - TLQ_QSPI_WINDOW_ADDRESS) : nullptr;
}

uint32_t qspi_operations() {
    return g_operations;
}

bool qspi_command_mode() {
    return g_command_mode;
}

} // namespace tlq::fuzz

using namespace tlq::fuzz;

uint32_t JrwQspiOpen(void) {
    g_command_mode = true;
    return 0;
}

uint32_t JrwQspiClose(void) {
    g_command_mode = false;
    return 0;
}

uint32_t JrwQspiSectorErase(uint32_t address) {
    FUZZ_CHECK(g_command_mode);
    FUZZ_CHECK(address % JRW_QSPI_SECTOR_BYTES == 0 && inside(address, JRW_QSPI_SECTOR_BYTES));
    if (operation_fails()) {
        return 1;
    }
    const uint32_t offset = address - TLQ_QSPI_WINDOW_ADDRESS;
    std::memset(g_cells + offset, 0xFF, JRW_QSPI_SECTOR_BYTES);
    // The sector is now all 0xFF, so reset has nothing to rewrite there.
    g_dirty[offset / JRW_QSPI_SECTOR_BYTES] = false;
    return 0;
}

uint32_t JrwQspiPageProgram(uint32_t address, const uint8_t* source, uint32_t count) {
    FUZZ_CHECK(g_command_mode);
    FUZZ_CHECK(source != nullptr && count >= 1 && count <= JRW_QSPI_PAGE_BYTES);
    // A program stays within its page (the device would wrap to the page's start).
    FUZZ_CHECK(inside(address, count) && address % JRW_QSPI_PAGE_BYTES + count <= JRW_QSPI_PAGE_BYTES);
    if (operation_fails()) {
        return 1;
    }
    const uint32_t offset = address - TLQ_QSPI_WINDOW_ADDRESS;
    for (uint32_t i = 0; i < count; ++i) {
        // AND only clears bits: a cell holding 0xF0 programmed with 0x3C becomes 0x30, and only an
        // erase brings back 0xFF.
        g_cells[offset + i] &= source[i];
    }
    // Only the sector holding the program's first byte is marked.
    g_dirty[offset / JRW_QSPI_SECTOR_BYTES] = true;
    return 0;
}

uint32_t JrwQspiGetStatus(bool* write_in_progress) {
    FUZZ_CHECK(g_command_mode);
    *write_in_progress = g_busy > 0;
    // With busy_reads 2, the first two reads after an operation report busy and the third reports
    // idle.
    if (g_busy > 0) {
        --g_busy;
    }
    return 0;
}

bool JrwQspiIsMemoryWindowReadable(void) {
    return !g_command_mode;
}

const uint8_t* tlq_qspi_window(uint32_t address) {
    FUZZ_CHECK(!g_command_mode); // the window faults in command mode
    return qspi_cells(address);
}

uint32_t tlq_qspi_window_read32(uint32_t address) {
    const uint8_t* p = tlq_qspi_window(address);
    FUZZ_CHECK(p != nullptr && inside(address, 4));
    uint32_t value = 0;
    // Copied in host byte order.
    std::memcpy(&value, p, sizeof(value));
    return value;
}
