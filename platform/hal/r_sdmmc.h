// The SD/MMC host driver and the board's instance of it (host channel 0, 4-bit bus, 512-byte
// blocks, no card-detect and no write-protect pin).
#pragma once

#include "r_sdmmc_api.h"

extern const sdmmc_api_t g_sdmmc_on_sdmmc;
extern const sdmmc_instance_t g_sdmmc;

ssp_err_t R_SDMMC_Open(sdmmc_ctrl_t* p_ctrl, sdmmc_cfg_t const* p_cfg);
ssp_err_t R_SDMMC_Close(sdmmc_ctrl_t* p_ctrl);
ssp_err_t R_SDMMC_Read(sdmmc_ctrl_t* p_ctrl, uint8_t* p_dest, uint32_t start_sector, uint32_t sector_count);
ssp_err_t R_SDMMC_Write(sdmmc_ctrl_t* p_ctrl, uint8_t const* p_source, uint32_t start_sector,
                        uint32_t sector_count);
ssp_err_t R_SDMMC_Control(sdmmc_ctrl_t* p_ctrl, ssp_command_t command, void* p_data);
ssp_err_t R_SDMMC_VersionGet(ssp_version_t* p_version);

// Keeps the CID of an SD memory card from the response to the all-cards identification command:
// `response` holds register bits 8 to 127 in the host controller's four response registers, least
// significant byte first. Part of the card identification step at open.
void r_sdmmc_card_identify(sdmmc_instance_ctrl_t* p_ctrl, uint32_t const response[4]);

// CRC-7 of the SD protocol (x^7 + x^3 + 1, initial 0, most significant bit first).
uint8_t r_sdmmc_crc7(uint8_t const* p_bytes, uint32_t length);

// Copies the CID kept at the last identification: SSP_ERR_ASSERTION for a null argument,
// SSP_ERR_NOT_ENABLED when the driver is not open, SSP_ERR_CARD_NOT_READY when no card is
// identified or no CID was kept (eMMC), else SSP_SUCCESS.
ssp_err_t R_SDMMC_CidGet(sdmmc_ctrl_t* p_ctrl, sdmmc_cid_t* p_cid);

// The driver's command that reads the CID register of the identified card by its address
// (SEND_CID, the card deselected for it and selected again): the response registers as at
// identification, or the status of a card that does not answer (a card pulled or swapped answers
// no command until it is identified again).
ssp_err_t r_sdmmc_cid_send(sdmmc_instance_ctrl_t* p_ctrl, uint32_t response[4]);

// Reads the CID afresh from the identified SD memory card (r_sdmmc_cid_send), so that a card
// pulled or swapped since the identification is told: SSP_ERR_ASSERTION for a null argument,
// SSP_ERR_NOT_ENABLED when the driver is not open, SSP_ERR_CARD_NOT_READY when no card is
// identified or it keeps no CID (eMMC), the command's status when the card does not answer, else
// SSP_SUCCESS. The kept CID is left as it is.
ssp_err_t R_SDMMC_CidRead(sdmmc_ctrl_t* p_ctrl, sdmmc_cid_t* p_cid);
