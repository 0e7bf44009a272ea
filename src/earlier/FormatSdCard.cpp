// The earlier release's erase of all log records: the SD card formatted as one FAT volume and the
// marker file "\kvsdfmt.txt" written on it; the marker's presence is what the about screen calls a
// good format.
#include <string.h>

#include "core/AppVariables.h"
#include "earlier/EarlierSdCard.h"
#include "fx_api.h"
#include "sdcard/SdCardDetection.h"
#include "sdcard/SdCardStatus.h"
#include "sf_block_media_sdmmc.h"
#include "sf_el_fx.h"
#include "synergy_gen/common_data.h"

FX_MEDIA* sdCard_ptr;
volatile uint32_t gSdCardFormatStatus;
char sd_volume[256];

namespace {

constexpr uint32_t kProgressClosing = 23;
constexpr uint32_t kProgressFormatting = 27;
constexpr uint32_t kProgressOpening = 69;
constexpr uint32_t kProgressFailedMedia = 901;
constexpr uint32_t kProgressFailureClasses = 900;
constexpr uint32_t kProgressDone = 1000;
constexpr uint32_t kBytesPerSector = 512;

// Work buffer of the format and media memory of the open that follows it (one sector each).
uint8_t mFormatMemory[kBytesPerSector] __attribute__((aligned(4)));
uint8_t mMediaMemory[G_FX_MEDIA_SD_MEMORY_BYTES] __attribute__((aligned(4)));

// Sectors of the card in the slot as its block media reports them; 0 when it cannot tell.
uint32_t cardSectors(void) {
    const sf_block_media_instance_t& block = g_sf_block_media_sdmmc;
    if (block.p_api->open(block.p_ctrl, block.p_cfg) != SSP_SUCCESS) {
        return 0;
    }
    uint32_t count = 0;
    if (block.p_api->ioctl(block.p_ctrl, SSP_COMMAND_GET_SECTOR_COUNT, &count) != SSP_SUCCESS) {
        count = 0;
    }
    (void)block.p_api->close(block.p_ctrl);
    return count;
}

// The format attempt's time and status go into the configuration, to be saved.
void recordAttempt(uint32_t status) {
    gRamConfig.Log_LastFmtTimestamp = gSeconds2017;
    gRamConfig.Log_LastFmtStatus = status;
    gIsSaveConfigToEeprom = 1;
}

void failFormat(uint32_t status, uint32_t hook_status) {
    recordAttempt(status);
    while (gIsSaveConfigToEeprom == 1u) {
        (void)tx_thread_sleep(1);
    }
    gGenericProgressPercent = kProgressFailedMedia;
    UINT reported = hook_status;
    g_fx_media_sd_err_callback(&g_fx_media_sd, &reported);
}

} // namespace

uint32_t earlierFormatSectors(uint32_t card_sectors) {
    // A volume never describes sectors the card does not have.
    return card_sectors != 0 && card_sectors < EARLIER_FORMAT_SECTORS ? card_sectors : EARLIER_FORMAT_SECTORS;
}

void formatSDCard(void) {
    gGenericProgressPercent = kProgressClosing;
    if (g_fx_media_sd.fx_media_id == FX_MEDIA_ID && fx_media_close(&g_fx_media_sd) != FX_SUCCESS) {
        (void)fx_media_abort(&g_fx_media_sd);
    }
    gGenericProgressPercent = kProgressFormatting;
    (void)tx_thread_sleep(2);

    const UINT formatted = fx_media_format(
        &g_fx_media_sd, SF_EL_FX_BlockDriver, const_cast<sf_block_media_instance_t*>(&g_sf_block_media_sdmmc),
        mFormatMemory, sizeof(mFormatMemory), EARLIER_FORMAT_VOLUME_NAME, 1, EARLIER_FORMAT_ROOT_ENTRIES, 0,
        earlierFormatSectors(cardSectors()), kBytesPerSector, 1, 1, 1);
    if (formatted != FX_SUCCESS) {
        failFormat(formatted, EARLIER_FORMAT_FAILED_STATUS);
        return;
    }
    gGenericProgressPercent = kProgressOpening;
    (void)tx_thread_sleep(2);

    UINT status = fx_media_open(&g_fx_media_sd, "g_fx_media_sd", SF_EL_FX_BlockDriver,
                                const_cast<sf_block_media_instance_t*>(&g_sf_block_media_sdmmc), mMediaMemory,
                                sizeof(mMediaMemory));
    if (status != FX_SUCCESS) {
        failFormat(status, status);
        return;
    }
    sdCard_ptr = &g_fx_media_sd;
    status = fx_file_create(sdCard_ptr, EARLIER_FORMAT_MARKER_FILE);
    if (status == FX_SUCCESS) {
        status = fx_media_flush(sdCard_ptr);
    }
    UINT attributes = 0;
    const UINT marker = fx_file_attributes_read(sdCard_ptr, EARLIER_FORMAT_MARKER_FILE, &attributes);
    gSdCardFormatStatus = marker;
    if (status == FX_SUCCESS) {
        status = marker;
    }
    if (status != FX_SUCCESS) {
        failFormat(status, status);
        return;
    }
    // A card that was no FAT volume at start is one now: the log goes on on it.
    gIsSdCardAvailable = 1;
    recordAttempt(0);
    if (gGenericProgressPercent < kProgressFailureClasses) {
        gGenericProgressPercent = kProgressDone;
    }
}
