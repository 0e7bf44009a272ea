/*
 * Stands in for the SD/MMC host driver with a sparse in-memory card. sd_card_insert stores the
 * identification and empties the sector map. card_open copies the kind and capacity into the
 * shared control block and runs the firmware's r_sdmmc_card_identify on the given CID response.
 * Reads and writes then pass through transfer_checks, which fails the fuzz run on any transfer
 * outside the card. g_sdmmc joins that control block, the fixed configuration and the function
 * table.
 */
#include "fuzz/sdcard/sd_card_fake.h"

#include <array>
#include <cstring>
#include <map>

#include "fuzz/harness/fuzz_check.h"
#include "r_sdmmc.h"

namespace tlq::fuzz {
namespace {

SdIdentification g_card;
std::map<uint32_t, std::array<uint8_t, SDMMC_SECTOR_SIZE>> g_sectors;
sdmmc_instance_ctrl_t g_ctrl;
const sdmmc_cfg_t kCfg = {0, SDMMC_BUS_WIDTH_4_BITS, SDMMC_SECTOR_SIZE, false, false};

ssp_err_t transfer_checks(sdmmc_ctrl_t* ctrl, const void* buffer, uint32_t start, uint32_t count) {
    if (ctrl == nullptr || buffer == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    if (ctrl->open != SDMMC_OPEN) {
        return SSP_ERR_NOT_ENABLED;
    }
    // The firmware keeps its transfers inside the card and within one command.
    FUZZ_CHECK(count >= 1 && count <= SDMMC_MAX_TRANSFER_SECTORS);
    // The check is written as count <= sector_count - start so start + count cannot overflow;
    // start < sector_count is tested first, so the subtraction cannot wrap.
    FUZZ_CHECK(start < ctrl->sector_count && count <= ctrl->sector_count - start);
    // Multi-sector buffers must be 4-byte aligned; a single-sector buffer may sit at any address.
    FUZZ_CHECK(count == 1 || reinterpret_cast<uintptr_t>(buffer) % 4u == 0);
    return SSP_SUCCESS;
}

ssp_err_t card_open(sdmmc_ctrl_t* ctrl, sdmmc_cfg_t const* cfg) {
    if (ctrl == nullptr || cfg == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    if (ctrl->open == SDMMC_OPEN) {
        return SSP_ERR_IN_USE;
    }
    // The control block is cleared before the answer check, so a card that times out leaves it not
    // open and with zero capacity.
    std::memset(ctrl, 0, sizeof(*ctrl));
    if (!g_card.answers) {
        return SSP_ERR_TIMEOUT;
    }
    ctrl->card_type = g_card.kind;
    ctrl->sector_count = g_card.sector_count;
    ctrl->sector_size = SDMMC_SECTOR_SIZE;
    r_sdmmc_card_identify(ctrl, g_card.response);
    ctrl->initialized = true;
    ctrl->open = SDMMC_OPEN;
    return SSP_SUCCESS;
}

ssp_err_t card_close(sdmmc_ctrl_t* ctrl) {
    if (ctrl == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    if (ctrl->open != SDMMC_OPEN) {
        return SSP_ERR_NOT_ENABLED;
    }
    std::memset(ctrl, 0, sizeof(*ctrl));
    return SSP_SUCCESS;
}

ssp_err_t card_read(sdmmc_ctrl_t* ctrl, uint8_t* destination, uint32_t start, uint32_t count) {
    if (const ssp_err_t err = transfer_checks(ctrl, destination, start, count); err != SSP_SUCCESS) {
        return err;
    }
    for (uint32_t i = 0; i < count; ++i) {
        auto it = g_sectors.find(start + i);
        uint8_t* out = destination + size_t{i} * SDMMC_SECTOR_SIZE;
        if (it == g_sectors.end()) {
            // A sector missing from the map is filled with the blank byte without being added, so
            // reads never grow the map.
            std::memset(out, g_card.blank, SDMMC_SECTOR_SIZE);
        } else {
            std::memcpy(out, it->second.data(), SDMMC_SECTOR_SIZE);
        }
    }
    return SSP_SUCCESS;
}

ssp_err_t card_write(sdmmc_ctrl_t* ctrl, uint8_t const* source, uint32_t start, uint32_t count) {
    if (const ssp_err_t err = transfer_checks(ctrl, source, start, count); err != SSP_SUCCESS) {
        return err;
    }
    for (uint32_t i = 0; i < count; ++i) {
        // sd_card_sector creates a missing sector, blank-filled, and the copy then overwrites all
        // 512 bytes.
        std::memcpy(sd_card_sector(start + i), source + size_t{i} * SDMMC_SECTOR_SIZE, SDMMC_SECTOR_SIZE);
    }
    return SSP_SUCCESS;
}

ssp_err_t card_control(sdmmc_ctrl_t* ctrl, ssp_command_t command, void* data) {
    if (ctrl == nullptr || data == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    if (ctrl->open != SDMMC_OPEN) {
        return SSP_ERR_NOT_ENABLED;
    }
    switch (command) {
    case SSP_COMMAND_GET_SECTOR_COUNT:
        *static_cast<uint32_t*>(data) = ctrl->sector_count;
        return SSP_SUCCESS;
    case SSP_COMMAND_GET_SECTOR_SIZE:
        *static_cast<uint32_t*>(data) = ctrl->sector_size;
        return SSP_SUCCESS;
    case SSP_COMMAND_GET_WRITE_PROTECTED:
        *static_cast<bool*>(data) = false;
        return SSP_SUCCESS;
    }
    // Commands other than the three handled fall through to SSP_ERR_UNSUPPORTED.
    return SSP_ERR_UNSUPPORTED;
}

ssp_err_t card_version(ssp_version_t* version) {
    if (version == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    *version = ssp_version_t{0, 1, 0, 1};
    return SSP_SUCCESS;
}

const sdmmc_api_t kDriver = {card_open, card_close, card_read, card_write, card_control, card_version};

} // namespace

void sd_card_insert(const SdIdentification& card) {
    g_card = card;
    g_sectors.clear();
    // Resetting the control block drops the previous card's open state along with its sectors.
    g_ctrl = sdmmc_instance_ctrl_t{};
}

uint8_t* sd_card_sector(uint32_t sector) {
    auto it = g_sectors.find(sector);
    if (it == g_sectors.end()) {
        // The pointer returned stays valid across later inserts into the map, because std::map
        // never moves its elements; only sd_card_insert's clear invalidates it.
        it = g_sectors.emplace(sector, std::array<uint8_t, SDMMC_SECTOR_SIZE>{}).first;
        it->second.fill(g_card.blank);
    }
    return it->second.data();
}

} // namespace tlq::fuzz

const sdmmc_instance_t g_sdmmc = {&tlq::fuzz::g_ctrl, &tlq::fuzz::kCfg, &tlq::fuzz::kDriver};

// SEND_CID to the card in the slot: the identification the target gave.
ssp_err_t r_sdmmc_cid_send(sdmmc_instance_ctrl_t* p_ctrl, uint32_t response[4]) {
    if (p_ctrl == nullptr || response == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    // As in card_open, a card that does not answer times out here too.
    if (!tlq::fuzz::g_card.answers) {
        return SSP_ERR_TIMEOUT;
    }
    std::memcpy(response, tlq::fuzz::g_card.response, sizeof(tlq::fuzz::g_card.response));
    return SSP_SUCCESS;
}
