/*
 * Simulates the data flash as a host array behind the flash API. Writes and erases first check the
 * control block's opened marker, the size and the address, then go through operation(), which
 * numbers them and applies the configured fault. A failing operation returns an error before any
 * byte changes. The cut operation applies half its bytes and throws RunEnds, so the run ends with
 * the flash torn partway through. All state lives in namespace-scope globals that persist across
 * calls until data_flash_reset restores them.
 */
#include "fuzz/harness/fuzz_data_flash.h"

#include <cstring>

#include "fuzz/harness/fuzz_kernel.h"
#include "synergy_gen/hal_data.h"

namespace tlq::fuzz {
namespace {

constexpr uint32_t kOpened = 0x464C4153u; // "FLAS"
constexpr uint8_t kErased = 0xFF;

uint8_t g_memory[FLASH_DATA_FLASH_SIZE];
flash_ctrl_t g_ctrl;
const flash_cfg_t kCfg = {false, nullptr};
uint32_t g_operations;
uint32_t g_failing;
uint32_t g_cut;
bool g_cut_happened;

// The offset is compared against the window size minus bytes, so address plus bytes is never
// formed and cannot wrap. With the 64 KiB window, offset 0xFFF0 passes with 16 bytes and fails
// with 17.
bool inside(uint32_t address, uint32_t bytes) {
    return address >= FLASH_DATA_FLASH_START && bytes <= FLASH_DATA_FLASH_SIZE &&
           address - FLASH_DATA_FLASH_START <= FLASH_DATA_FLASH_SIZE - bytes;
}

// Counts the operation: false when it fails; a cut ends the run after `half` has run.
template <typename Half> bool operation(Half half) {
    // The counter rises before the checks, so the first operation is number 1 and a fault setting
    // of 0 never matches. The cut is tested first, so when both settings name the same operation,
    // the cut wins.
    ++g_operations;
    if (g_operations == g_cut) {
        g_cut_happened = true;
        half();
        throw RunEnds{};
    }
    return g_operations != g_failing;
}

ssp_err_t flash_open(flash_ctrl_t* ctrl, flash_cfg_t const* cfg) {
    if (ctrl == nullptr || cfg == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    // A block that is already opened refuses a second open; data_flash_reset zeroes the block so
    // the next run can open again.
    if (ctrl->opened == kOpened) {
        return SSP_ERR_ALREADY_OPEN;
    }
    ctrl->opened = kOpened;
    return SSP_SUCCESS;
}

ssp_err_t flash_write(flash_ctrl_t* ctrl, uintptr_t source, uint32_t address, uint32_t bytes) {
    if (ctrl == nullptr || source == 0) {
        return SSP_ERR_ASSERTION;
    }
    if (ctrl->opened != kOpened) {
        return SSP_ERR_NOT_OPEN;
    }
    if (bytes == 0 || bytes % 4u != 0) {
        return SSP_ERR_INVALID_SIZE;
    }
    if (!inside(address, bytes)) {
        return SSP_ERR_INVALID_ADDRESS;
    }
    uint8_t* cells = g_memory + (address - FLASH_DATA_FLASH_START);
    const auto* from = reinterpret_cast<const uint8_t*>(source);
    // The erased-cell check runs before operation(), so a write refused for programmed cells is
    // neither counted nor able to fail or be cut.
    for (uint32_t i = 0; i < bytes; ++i) {
        if (cells[i] != kErased) {
            return SSP_ERR_WRITE_FAILED;
        }
    }
    // When this write is the cut, an 8-byte write leaves only its first 4 bytes before RunEnds
    // leaves.
    if (!operation([&] { std::memcpy(cells, from, bytes / 2); })) {
        return SSP_ERR_WRITE_FAILED;
    }
    std::memcpy(cells, from, bytes);
    return SSP_SUCCESS;
}

ssp_err_t flash_erase(flash_ctrl_t* ctrl, uint32_t address, uint32_t blocks) {
    if (ctrl == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    if (ctrl->opened != kOpened) {
        return SSP_ERR_NOT_OPEN;
    }
    // For example, 2 blocks at an address that is a multiple of the block size erase 2 × 64 = 128
    // cells.
    const uint32_t bytes = blocks * FLASH_DATA_FLASH_BLOCK_SIZE;
    if (blocks == 0 || address % FLASH_DATA_FLASH_BLOCK_SIZE != 0 || !inside(address, bytes)) {
        return SSP_ERR_INVALID_ADDRESS;
    }
    uint8_t* cells = g_memory + (address - FLASH_DATA_FLASH_START);
    // A failed erase changes no cell; a cut erase sets only the first half of the range to 0xFF.
    if (!operation([&] { std::memset(cells, kErased, bytes / 2); })) {
        return SSP_ERR_ERASE_FAILED;
    }
    std::memset(cells, kErased, bytes);
    return SSP_SUCCESS;
}

ssp_err_t flash_close(flash_ctrl_t* ctrl) {
    if (ctrl == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    ctrl->opened = 0;
    return SSP_SUCCESS;
}

ssp_err_t flash_clock(flash_ctrl_t* ctrl) {
    // Succeeds only while the block holds the opened marker.
    return ctrl != nullptr && ctrl->opened == kOpened ? SSP_SUCCESS : SSP_ERR_NOT_OPEN;
}

const flash_api_t kFlash = {flash_open, flash_write, flash_erase, flash_close, flash_clock};

} // namespace

void data_flash_reset() {
    std::memset(g_memory, kErased, sizeof(g_memory));
    g_ctrl = flash_ctrl_t{};
    g_operations = 0;
    g_failing = 0;
    g_cut = 0;
    g_cut_happened = false;
}

// Returns null for any address outside the window. Inside it, returns a pointer into the array
// that a target may read or change directly.
uint8_t* data_flash(uint32_t address) {
    return inside(address, 1) ? g_memory + (address - FLASH_DATA_FLASH_START) : nullptr;
}

void data_flash_faults(uint32_t failing, uint32_t cut) {
    g_failing = failing;
    g_cut = cut;
}

uint32_t data_flash_operations() {
    return g_operations;
}

bool data_flash_cut_happened() {
    return g_cut_happened;
}

} // namespace tlq::fuzz

const flash_instance_t g_flash_hp = {&tlq::fuzz::g_ctrl, &tlq::fuzz::kCfg, &tlq::fuzz::kFlash};

// Gives the firmware's memory-window reads the same cells that the driver writes.
const uint8_t* flash_data_flash_view(uint32_t address) {
    return tlq::fuzz::data_flash(address);
}
