// The SD card as a FAT volume: recognised through the file system, then closed again (the log
// never lives on a FAT volume in this release).
#include <string.h>

#include "core/AppVariables.h"
#include "sdcard/SdCardDetection.h"
#include "sf_block_media_sdmmc.h"
#include "sf_el_fx.h"
#include "synergy_gen/common_data.h"

FX_MEDIA* sdCard_ptr;
uint8_t gSdFaultTolerantBuffer[4096] __attribute__((aligned(4)));

namespace {

// Media memory of the detection's own opens (the generated start-up open has its own).
uint8_t mSdMediaMemory[G_FX_MEDIA_SD_MEMORY_BYTES] __attribute__((aligned(4)));

} // namespace

void closeSdCardMedia(void) {
    if (g_fx_media_sd.fx_media_id != FX_MEDIA_ID) {
        return;
    }
    if (fx_media_close(&g_fx_media_sd) != FX_SUCCESS && g_fx_media_sd.fx_media_id == FX_MEDIA_ID) {
        fx_media_abort(&g_fx_media_sd);
    }
}

UINT openSdCardMedia(void) {
    gSdCardState = SD_CARD_STATE_OPENING;
    setSdCardDetectionStatus(SD_CARD_DETECTION_CHECKING, 0, 0);
    gSdCardOpenAttempts = gSdCardOpenAttempts + 1u;
    clearSdCardIdentity(SSP_ERR_NOT_ENABLED);
    closeSdCardMedia();
    // The same open as the generated start-up open, without its error hook: a card that is no FAT
    // volume is the normal case here.
    UINT status = fx_media_open(&g_fx_media_sd, "g_fx_media_sd", SF_EL_FX_BlockDriver,
                                const_cast<sf_block_media_instance_t*>(&g_sf_block_media_sdmmc),
                                mSdMediaMemory, sizeof(mSdMediaMemory));
    gSdCardLastStatus = status;
    if (status != FX_SUCCESS) {
        gSdCardState = SD_CARD_STATE_UNAVAILABLE;
        return status;
    }
    captureSdCardIdentity();
    status = fx_fault_tolerant_enable(&g_fx_media_sd, gSdFaultTolerantBuffer, sizeof(gSdFaultTolerantBuffer));
    if (status == FX_SUCCESS) {
        status = fx_directory_default_set(&g_fx_media_sd, "\\");
    }
    gSdCardLastStatus = status;
    if (status != FX_SUCCESS) {
        closeSdCardMedia();
        gSdCardState = SD_CARD_STATE_IO_ERROR;
        return status;
    }
    gSdCardState = SD_CARD_STATE_READY;
    setSdCardDetectionStatus(SD_CARD_DETECTION_NEEDS_INITIALIZATION, gSdCardIdentity.Available, 1);
    return FX_SUCCESS;
}

void classifySdCardFatVolume(void) {
    strncpy(sd_volume, g_fx_media_sd.fx_media_name != nullptr ? g_fx_media_sd.fx_media_name : "",
            sizeof(sd_volume) - 1);
    sd_volume[sizeof(sd_volume) - 1] = '\0';
    UINT attributes = 0;
    gSdCardFormatStatus = fx_file_attributes_read(&g_fx_media_sd, "\\kvsdfmt.txt", &attributes);
    closeSdCardMedia();
    gSdCardState = SD_CARD_STATE_UNAVAILABLE;
    sdCardStatusWriteBegin();
    setSdCardDetectionStatus(SD_CARD_DETECTION_NEEDS_INITIALIZATION, gSdCardIdentity.Available, 1);
    gJrwMediaStatus.State = JRW_MEDIA_STATE_FAT32_NEEDS_INITIALIZATION;
    gJrwMediaStatus.JrwStatus = JRW_STATUS_CORRUPT;
    gJrwMediaStatus.Content = JRW_MEDIA_CONTENT_FAT_VOLUME;
    sdCardStatusWriteEnd();
}

uint32_t probeSdCardMedia(void) {
    // Reached only while the card is held as a FAT volume, whose driver keeps the block media open.
    const sf_block_media_instance_t& media = g_sf_block_media_sdmmc;
    return media.p_api->read(media.p_ctrl, gSdHealthCheckBuffer, 0, 1);
}
