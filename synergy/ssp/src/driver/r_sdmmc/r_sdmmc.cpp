// Our change to the SD/MMC driver: the card identity register (CID) of an SD memory card is kept
// when the card is identified, so that the application can tell one card from another, and can be
// read back at any time without bus traffic; and it can be read afresh from the identified card,
// which tells a card pulled or swapped since.
#include "r_sdmmc.h"

#include <string.h>

uint8_t r_sdmmc_crc7(uint8_t const* p_bytes, uint32_t length) {
    uint8_t crc = 0;
    for (uint32_t i = 0; i < length; i++) {
        uint8_t byte = p_bytes[i];
        for (int bit = 0; bit < 8; bit++) {
            uint8_t const feedback = static_cast<uint8_t>(((crc >> 6) ^ (byte >> 7)) & 1u);
            crc = static_cast<uint8_t>((crc << 1) & 0x7Fu);
            if (feedback != 0u) {
                crc = static_cast<uint8_t>(crc ^ 0x09u);
            }
            byte = static_cast<uint8_t>(byte << 1);
        }
    }
    return crc;
}

namespace {

// The register from the response: the controller drops the CRC byte, its registers hold register
// bits 8..127, least significant byte first, so response byte 14 is the manufacturer id.
void cidFromResponse(uint32_t const response[4], sdmmc_cid_t* p_cid) {
    for (uint32_t i = 0; i < 15u; i++) {
        uint32_t const k = 14u - i;
        p_cid->raw[i] = static_cast<uint8_t>(response[k / 4u] >> (8u * (k % 4u)));
    }
    p_cid->raw[15] = static_cast<uint8_t>((r_sdmmc_crc7(p_cid->raw, 15u) << 1) | 1u);
    p_cid->valid = 1u;
}

} // namespace

void r_sdmmc_card_identify(sdmmc_instance_ctrl_t* p_ctrl, uint32_t const response[4]) {
    memset(&p_ctrl->cid, 0, sizeof(p_ctrl->cid));
    if (p_ctrl->card_type != SDMMC_CARD_TYPE_SD) {
        return; // an eMMC device's identity is not kept
    }
    cidFromResponse(response, &p_ctrl->cid);
}

ssp_err_t R_SDMMC_CidGet(sdmmc_ctrl_t* p_ctrl, sdmmc_cid_t* p_cid) {
    if (p_ctrl == NULL || p_cid == NULL) {
        return SSP_ERR_ASSERTION;
    }
    if (p_ctrl->open != SDMMC_OPEN) {
        return SSP_ERR_NOT_ENABLED;
    }
    if (!p_ctrl->initialized || p_ctrl->cid.valid == 0u) {
        return SSP_ERR_CARD_NOT_READY;
    }
    memcpy(p_cid, &p_ctrl->cid, sizeof(*p_cid));
    return SSP_SUCCESS;
}

ssp_err_t R_SDMMC_CidRead(sdmmc_ctrl_t* p_ctrl, sdmmc_cid_t* p_cid) {
    if (p_ctrl == NULL || p_cid == NULL) {
        return SSP_ERR_ASSERTION;
    }
    if (p_ctrl->open != SDMMC_OPEN) {
        return SSP_ERR_NOT_ENABLED;
    }
    if (!p_ctrl->initialized || p_ctrl->cid.valid == 0u) {
        return SSP_ERR_CARD_NOT_READY;
    }
    uint32_t response[4] = {0u, 0u, 0u, 0u};
    ssp_err_t const err = r_sdmmc_cid_send(p_ctrl, response);
    if (err != SSP_SUCCESS) {
        return err;
    }
    memset(p_cid, 0, sizeof(*p_cid));
    cidFromResponse(response, p_cid);
    return SSP_SUCCESS;
}
