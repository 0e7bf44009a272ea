// Block media over the SD/MMC driver.
#include "sf_block_media_sdmmc.h"

#include "r_sdmmc.h"

namespace {

// This cast assumes every control handed to this table is the SD/MMC kind.
sf_block_media_sdmmc_instance_ctrl_t* ctrl_of(sf_block_media_ctrl_t* p_ctrl) {
    return static_cast<sf_block_media_sdmmc_instance_ctrl_t*>(p_ctrl);
}

// The lower driver of an open medium, or the status that refuses the call.
ssp_err_t lower_of(sf_block_media_ctrl_t* p_ctrl, sdmmc_instance_t const** lower) {
    if (p_ctrl == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    sf_block_media_sdmmc_instance_ctrl_t* ctrl = ctrl_of(p_ctrl);
    // A control counts as open only if it has both the open mark and a lower driver. Without
    // either, the call gets SSP_ERR_NOT_OPEN, so read, write, ioctl and close refuse a closed
    // medium before touching the driver.
    if (ctrl->open != SF_BLOCK_MEDIA_SDMMC_OPEN || ctrl->p_lower_lvl_sdmmc == nullptr) {
        return SSP_ERR_NOT_OPEN;
    }
    *lower = ctrl->p_lower_lvl_sdmmc;
    return SSP_SUCCESS;
}

ssp_err_t media_open(sf_block_media_ctrl_t* p_ctrl, sf_block_media_cfg_t const* p_cfg) {
    if (p_ctrl == nullptr || p_cfg == nullptr || p_cfg->p_extend == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    sf_block_media_sdmmc_instance_ctrl_t* ctrl = ctrl_of(p_ctrl);
    // A second open is refused without opening the lower driver again.
    if (ctrl->open == SF_BLOCK_MEDIA_SDMMC_OPEN) {
        return SSP_ERR_IN_USE;
    }
    // Only the SD/MMC sector size is accepted as block size, because sector numbers are passed to
    // the driver unchanged.
    if (p_cfg->block_size != SDMMC_SECTOR_SIZE) {
        return SSP_ERR_INVALID_ARGUMENT;
    }
    sdmmc_instance_t const* lower =
        static_cast<sf_block_media_on_sdmmc_cfg_t const*>(p_cfg->p_extend)->p_lower_lvl_sdmmc;
    if (lower == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    // The lower driver is opened before the control is marked. If that open fails, the control
    // stays closed and the driver's status is returned as it is.
    const ssp_err_t err = lower->p_api->open(lower->p_ctrl, lower->p_cfg);
    if (err != SSP_SUCCESS) {
        return err;
    }
    ctrl->p_lower_lvl_sdmmc = lower;
    ctrl->open = SF_BLOCK_MEDIA_SDMMC_OPEN;
    return SSP_SUCCESS;
}

ssp_err_t media_read(sf_block_media_ctrl_t* p_ctrl, uint8_t* p_dest, uint32_t start_sector,
                     uint32_t sector_count) {
    sdmmc_instance_t const* lower = nullptr;
    const ssp_err_t err = lower_of(p_ctrl, &lower);
    // Read, write and ioctl pass their arguments unchanged to the lower driver and return its
    // status.
    return err != SSP_SUCCESS ? err : lower->p_api->read(lower->p_ctrl, p_dest, start_sector, sector_count);
}

ssp_err_t media_write(sf_block_media_ctrl_t* p_ctrl, uint8_t const* p_source, uint32_t start_sector,
                      uint32_t sector_count) {
    sdmmc_instance_t const* lower = nullptr;
    const ssp_err_t err = lower_of(p_ctrl, &lower);
    return err != SSP_SUCCESS ? err
                              : lower->p_api->write(lower->p_ctrl, p_source, start_sector, sector_count);
}

ssp_err_t media_ioctl(sf_block_media_ctrl_t* p_ctrl, ssp_command_t command, void* p_data) {
    sdmmc_instance_t const* lower = nullptr;
    const ssp_err_t err = lower_of(p_ctrl, &lower);
    return err != SSP_SUCCESS ? err : lower->p_api->control(lower->p_ctrl, command, p_data);
}

ssp_err_t media_close(sf_block_media_ctrl_t* p_ctrl) {
    sdmmc_instance_t const* lower = nullptr;
    const ssp_err_t err = lower_of(p_ctrl, &lower);
    if (err != SSP_SUCCESS) {
        return err;
    }
    // The mark is cleared before the driver's close. The medium therefore counts as closed even
    // when the driver's close fails, and that failure is still returned.
    ctrl_of(p_ctrl)->open = 0;
    return lower->p_api->close(lower->p_ctrl);
}

ssp_err_t media_version(ssp_version_t* p_version) {
    if (p_version == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    *p_version = ssp_version_t{0, 1, 0, 1};
    return SSP_SUCCESS;
}

sf_block_media_sdmmc_instance_ctrl_t g_sf_block_media_sdmmc_ctrl;
const sf_block_media_on_sdmmc_cfg_t g_sf_block_media_sdmmc_extend = {&g_sdmmc};
const sf_block_media_cfg_t g_sf_block_media_sdmmc_cfg = {SDMMC_SECTOR_SIZE, &g_sf_block_media_sdmmc_extend};

} // namespace

const sf_block_media_api_t g_sf_block_media_on_sdmmc = {
    media_open, media_read, media_write, media_ioctl, media_close, media_version,
};

// This is the instance callers open. It bundles this file's control, the configuration that names
// g_sdmmc as the lower driver, and the API table.
const sf_block_media_instance_t g_sf_block_media_sdmmc = {
    &g_sf_block_media_sdmmc_ctrl, &g_sf_block_media_sdmmc_cfg, &g_sf_block_media_on_sdmmc};
