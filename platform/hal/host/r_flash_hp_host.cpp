// The flash driver on the simulated board's data flash.
#include "r_flash_api.h"
#include "sim/board/board.h"
#include "platform/hal/host/driver_state.h"

namespace {

using sim::DataFlash;

constexpr uint32_t kOpened = 0x464C4153u; // "FLAS"

// The model's OK and address-error results map directly; any other status becomes the failure code
// the caller gives, a write or erase failure.
ssp_err_t status_of(int model_status, ssp_err_t failed) {
    switch (model_status) {
    case DataFlash::kOk:
        return SSP_SUCCESS;
    case DataFlash::kErrorAddress:
        return SSP_ERR_INVALID_ADDRESS;
    default:
        return failed;
    }
}

ssp_err_t flash_open(flash_ctrl_t* p_ctrl, flash_cfg_t const* p_cfg) {
    if (const ssp_err_t err = tlq::host::check_can_open(p_ctrl, p_cfg, kOpened); err != SSP_SUCCESS) {
        return err;
    }
    // With the injected open fault set, the control block is left unopened.
    if (sim::board().data_flash().faults().open_fails) {
        return SSP_ERR_ASSERTION;
    }
    p_ctrl->opened = kOpened;
    return SSP_SUCCESS;
}

ssp_err_t flash_write(flash_ctrl_t* p_ctrl, uintptr_t src_address, uint32_t flash_address,
                      uint32_t num_bytes) {
    // Checked by hand so that a zero source address is an assertion failure even when the driver
    // is not open.
    if (p_ctrl == nullptr || src_address == 0) {
        return SSP_ERR_ASSERTION;
    }
    if (p_ctrl->opened != kOpened) {
        return SSP_ERR_NOT_OPEN;
    }
    // Only whole 4-byte units are accepted, so 6 bytes is refused. The flash address range is left
    // to the model, whose address error comes back as an invalid address.
    if (num_bytes == 0 || num_bytes % 4u != 0) {
        return SSP_ERR_INVALID_SIZE;
    }
    const int status =
        sim::board().data_flash().write(reinterpret_cast<const void*>(src_address), flash_address, num_bytes);
    return status_of(status, SSP_ERR_WRITE_FAILED);
}

ssp_err_t flash_erase(flash_ctrl_t* p_ctrl, uint32_t address, uint32_t num_blocks) {
    if (const ssp_err_t err = tlq::host::check_open(p_ctrl, kOpened); err != SSP_SUCCESS) {
        return err;
    }
    // The address and block count go to the model unchecked; its status decides the result.
    return status_of(sim::board().data_flash().erase(address, num_blocks), SSP_ERR_ERASE_FAILED);
}

// Closing a driver that is not open is not an error.
ssp_err_t flash_close(flash_ctrl_t* p_ctrl) {
    if (p_ctrl == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    p_ctrl->opened = 0;
    return SSP_SUCCESS;
}

ssp_err_t flash_update_clock(flash_ctrl_t* p_ctrl) {
    if (const ssp_err_t err = tlq::host::check_open(p_ctrl, kOpened); err != SSP_SUCCESS) {
        return err;
    }
    // Only the injected fault can make this fail; nothing else is reprogrammed.
    return sim::board().data_flash().faults().clock_update_fails ? SSP_ERR_ASSERTION : SSP_SUCCESS;
}

} // namespace

const flash_api_t g_flash_on_flash_hp = {
    flash_open, flash_write, flash_erase, flash_close, flash_update_clock,
};

// Gives a direct read pointer into the data flash. It is null when the model is not attached or
// outside kBaseAddress to kBaseAddress plus kSize, and the lower-bound test keeps the subtraction
// from wrapping.
const uint8_t* flash_data_flash_view(uint32_t address) {
    const DataFlash& flash = sim::board().data_flash();
    if (!flash.attached() || address < DataFlash::kBaseAddress ||
        address - DataFlash::kBaseAddress >= DataFlash::kSize) {
        return nullptr;
    }
    return flash.memory() + (address - DataFlash::kBaseAddress);
}
