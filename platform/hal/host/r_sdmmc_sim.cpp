// The SD/MMC host driver on the simulated board: commands go to the card model in the slot.
#include <cstring>

#include "r_sdmmc.h"
#include "sim/board/board.h"
#include "sim/core/cpu_time.h"

namespace {

// Time the driver spends on a call that needs no bus traffic.
constexpr sim::Nanos kDriverCall = 2 * sim::kMicrosecond;

// Maps card model results to driver errors. Any other positive code is cast through unchanged, and
// any other non-positive code becomes SSP_ERR_TIMEOUT.
ssp_err_t from_card(int result) {
    switch (result) {
    case sim::SdCard::kOk:
        return SSP_SUCCESS;
    case sim::SdCard::kWriteProtected:
        return SSP_ERR_CARD_WRITE_PROTECTED;
    case sim::SdCard::kOutOfRange:
        return SSP_ERR_INVALID_ARGUMENT;
    case sim::SdCard::kNoResponse:
        return SSP_ERR_TIMEOUT;
    default:
        return result > 0 ? static_cast<ssp_err_t>(result) : SSP_ERR_TIMEOUT;
    }
}

// The checks every transfer makes before the bus is used.
ssp_err_t check_transfer(sdmmc_ctrl_t* p_ctrl, void const* p_buffer, uint32_t start_sector,
                         uint32_t sector_count) {
    // Arguments are checked before driver state, so a null buffer is reported even when the driver
    // is closed.
    if (p_ctrl == nullptr || p_buffer == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    if (p_ctrl->open != SDMMC_OPEN) {
        return SSP_ERR_NOT_ENABLED;
    }
    if (!p_ctrl->initialized) {
        return SSP_ERR_CARD_NOT_READY;
    }
    // start_sector is checked first so that the subtraction cannot wrap. Example: with 1000
    // sectors, start 990 and count 20 fail because 20 > 1000 - 990 = 10, while the sum start +
    // count could overflow for a start near 2^32.
    if (sector_count == 0 || sector_count > SDMMC_MAX_TRANSFER_SECTORS ||
        start_sector >= p_ctrl->sector_count || sector_count > p_ctrl->sector_count - start_sector) {
        return SSP_ERR_INVALID_ARGUMENT;
    }
    // Transfers of more than one sector go by DMA in 32-bit words.
    if (sector_count > 1 && reinterpret_cast<uintptr_t>(p_buffer) % 4u != 0) {
        return SSP_ERR_INVALID_ARGUMENT;
    }
    return SSP_SUCCESS;
}

} // namespace

// Checks the configuration, clears the control block, then identifies the card. Only after that
// succeeds are initialized and open set.
ssp_err_t R_SDMMC_Open(sdmmc_ctrl_t* p_ctrl, sdmmc_cfg_t const* p_cfg) {
    if (p_ctrl == nullptr || p_cfg == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    if (p_ctrl->open == SDMMC_OPEN) {
        return SSP_ERR_IN_USE;
    }
    // Only channel 0 with the fixed sector size is supported.
    if (p_cfg->channel != 0 || p_cfg->block_size != SDMMC_SECTOR_SIZE) {
        return SSP_ERR_INVALID_ARGUMENT;
    }
    // Clearing before identify means a failed open leaves the block zeroed and not open, so Open
    // can simply be retried.
    std::memset(p_ctrl, 0, sizeof(*p_ctrl));
    sim::SdCard::Identification id;
    const int result = sim::board().sd_card().identify(id);
    if (result != sim::SdCard::kOk) {
        return from_card(result);
    }
    p_ctrl->channel = p_cfg->channel;
    p_ctrl->card_type = id.kind == sim::SdCardKind::Emmc ? SDMMC_CARD_TYPE_MMC : SDMMC_CARD_TYPE_SD;
    p_ctrl->sector_count = id.sector_count;
    p_ctrl->sector_size = SDMMC_SECTOR_SIZE;
    // The session returned by identify is passed to every later card call.
    p_ctrl->card_session = id.session;
    // Runs with the block already filled in, and is given the raw identification response.
    r_sdmmc_card_identify(p_ctrl, id.response);
    p_ctrl->initialized = true;
    p_ctrl->open = SDMMC_OPEN;
    return SSP_SUCCESS;
}

ssp_err_t R_SDMMC_Close(sdmmc_ctrl_t* p_ctrl) {
    if (p_ctrl == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    if (p_ctrl->open != SDMMC_OPEN) {
        return SSP_ERR_NOT_ENABLED;
    }
    // Costs a fixed driver time, then zeroes the block, so a later Open starts from a clean state.
    sim::io_wait(kDriverCall);
    std::memset(p_ctrl, 0, sizeof(*p_ctrl));
    return SSP_SUCCESS;
}

ssp_err_t R_SDMMC_Read(sdmmc_ctrl_t* p_ctrl, uint8_t* p_dest, uint32_t start_sector, uint32_t sector_count) {
    const ssp_err_t err = check_transfer(p_ctrl, p_dest, start_sector, sector_count);
    if (err != SSP_SUCCESS) {
        return err;
    }
    // The whole range goes to the card model in one call.
    return from_card(sim::board().sd_card().read(p_ctrl->card_session, start_sector, sector_count, p_dest));
}

ssp_err_t R_SDMMC_Write(sdmmc_ctrl_t* p_ctrl, uint8_t const* p_source, uint32_t start_sector,
                        uint32_t sector_count) {
    const ssp_err_t err = check_transfer(p_ctrl, p_source, start_sector, sector_count);
    if (err != SSP_SUCCESS) {
        return err;
    }
    // Writes go one sector per call and stop at the first failure, leaving earlier sectors
    // written. Example: writing 4 sectors from sector 10 with a failure at 12 leaves 10 and 11
    // written.
    for (uint32_t i = 0; i < sector_count; ++i) {
        const int result = sim::board().sd_card().write(p_ctrl->card_session, start_sector + i,
                                                        p_source + std::size_t{i} * SDMMC_SECTOR_SIZE);
        if (result != sim::SdCard::kOk) {
            return from_card(result);
        }
    }
    return SSP_SUCCESS;
}

ssp_err_t R_SDMMC_Control(sdmmc_ctrl_t* p_ctrl, ssp_command_t command, void* p_data) {
    // p_data is required for every command, including ones that end as unsupported.
    if (p_ctrl == nullptr || p_data == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    if (p_ctrl->open != SDMMC_OPEN) {
        return SSP_ERR_NOT_ENABLED;
    }
    switch (command) {
    case SSP_COMMAND_GET_SECTOR_COUNT:
        // These queries answer from the control block and charge only the fixed driver time.
        sim::io_wait(kDriverCall);
        *static_cast<uint32_t*>(p_data) = p_ctrl->sector_count;
        return SSP_SUCCESS;
    case SSP_COMMAND_GET_SECTOR_SIZE:
        sim::io_wait(kDriverCall);
        *static_cast<uint32_t*>(p_data) = p_ctrl->sector_size;
        return SSP_SUCCESS;
    case SSP_COMMAND_GET_WRITE_PROTECTED: {
        // No write-protect pin: the card's own status says whether it takes writes.
        bool protected_card = false;
        const int result = sim::board().sd_card().status(p_ctrl->card_session, protected_card);
        if (result != sim::SdCard::kOk) {
            return from_card(result);
        }
        *static_cast<bool*>(p_data) = protected_card;
        return SSP_SUCCESS;
    }
    }
    // Any command not handled above ends here.
    return SSP_ERR_UNSUPPORTED;
}

// Needs only the card session recorded by Open, and passes the card's result through from_card.
ssp_err_t r_sdmmc_cid_send(sdmmc_instance_ctrl_t* p_ctrl, uint32_t response[4]) {
    if (p_ctrl == nullptr || response == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    return from_card(sim::board().sd_card().send_cid(p_ctrl->card_session, response));
}

ssp_err_t R_SDMMC_VersionGet(ssp_version_t* p_version) {
    if (p_version == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    *p_version = ssp_version_t{0, 1, 0, 1};
    return SSP_SUCCESS;
}

const sdmmc_api_t g_sdmmc_on_sdmmc = {
    R_SDMMC_Open, R_SDMMC_Close, R_SDMMC_Read, R_SDMMC_Write, R_SDMMC_Control, R_SDMMC_VersionGet,
};

namespace {
sdmmc_instance_ctrl_t g_sdmmc_ctrl;
// Fixed configuration of the single instance: channel 0, a 4-bit bus and the standard sector size.
const sdmmc_cfg_t g_sdmmc_cfg = {0, SDMMC_BUS_WIDTH_4_BITS, SDMMC_SECTOR_SIZE, false, false};
} // namespace

// The instance bundles the control block, that configuration and the API table.
const sdmmc_instance_t g_sdmmc = {&g_sdmmc_ctrl, &g_sdmmc_cfg, &g_sdmmc_on_sdmmc};
