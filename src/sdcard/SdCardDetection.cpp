// Detection and classification of the card in the slot.
#include "sdcard/SdCardDetection.h"

#include <string.h>

#include "clock/RtcClock.h"
#include "core/AppVariables.h"
#include "qualification/JrwSdqJournal.h"
#include "sdcard/SdCardChartCache.h"
#include "sdcard/SdCardCommissioning.h"
#include "sdcard/SdCardService.h"
#include "sf_block_media_sdmmc.h"
#include "store/JrwLogStoreDiagnostics.h"
#include "synergy_gen/common_data.h"
#include "tx_api.h"

uint8_t gSdHealthCheckBuffer[512] __attribute__((aligned(4)));

namespace {

// Reads sector 0 through the session's device; on failure the adapter's status and sector go
// into the session's result.
jrw_status readSectorZero(void) {
    jrw_log_qualification& s = gJrwQualification;
    const jrw_status status = s.device.read(s.device.context, 0, 1, gSdHealthCheckBuffer);
    if (status != JRW_STATUS_OK) {
        s.result.last_ssp_status = s.adapter.last_ssp_status;
        s.result.first_error_sector = s.adapter.last_physical_sector;
    }
    return status;
}

// The card cannot be used for logging: card and detection states for `status`, session ended.
void refuseProbedCard(jrw_status status) {
    const uint32_t identity = gSdCardIdentity.Available;
    gIsSdCardAvailable = 0;
    sdCardStatusWriteBegin();
    if (status == JRW_STATUS_IO_ERROR) {
        setSdCardDetectionStatus(identity != 0 ? SD_CARD_DETECTION_READ_ERROR : SD_CARD_DETECTION_NO_RESPONSE,
                                 identity, 0);
        gSdCardState = identity != 0 ? SD_CARD_STATE_IO_ERROR : SD_CARD_STATE_UNAVAILABLE;
    } else {
        setSdCardDetectionStatus(SD_CARD_DETECTION_NEEDS_INITIALIZATION, identity,
                                 gSdCardDetectionStatus.SectorReadValid);
        gSdCardState = SD_CARD_STATE_UNAVAILABLE;
    }
    sdCardStatusWriteEnd();
    (void)JrwLogQualificationEnd(&gJrwQualification);
}

// Whether the card with its store open takes writes: 0 when it does, else the platform's status of
// the refusal. The card's write protection is asked; a card a write failed on before must take
// one: sector 0 is written back with the bytes it holds (the store keeps a second copy of it at
// the card's end).
uint32_t cardRefusesWrites(bool* write_protected) {
    jrw_log_qualification& s = gJrwQualification;
    const sf_block_media_instance_t* media = s.adapter.block_media;
    bool protected_card = false;
    const ssp_err_t query =
        media->p_api->ioctl(media->p_ctrl, SSP_COMMAND_GET_WRITE_PROTECTED, &protected_card);
    *write_protected = query == SSP_SUCCESS && protected_card;
    if (query != SSP_SUCCESS) {
        return static_cast<uint32_t>(query);
    }
    if (protected_card) {
        return static_cast<uint32_t>(SSP_ERR_CARD_WRITE_PROTECTED);
    }
    if (!sdCardWriteFailedBefore(&gSdCardIdentity)) {
        return 0;
    }
    jrw_status status = readSectorZero();
    if (status == JRW_STATUS_OK) {
        status = s.device.write(s.device.context, 0, 1, gSdHealthCheckBuffer);
    }
    if (status != JRW_STATUS_OK) {
        return s.adapter.last_ssp_status != 0 ? s.adapter.last_ssp_status : static_cast<uint32_t>(status);
    }
    sdCardForgetFailedWrite(&gSdCardIdentity);
    return 0;
}

} // namespace

void detectAndClassifySdCard(void) {
    sdCardReleaseHold();
    // A session that still holds the card (a failed append, a card pulled while logging) is ended
    // first: the file system's open needs the block media, and a FAT card put in after a failure
    // must be recognised as one.
    if (gJrwQualification.block_media_open) {
        (void)JrwLogQualificationEnd(&gJrwQualification);
    }
    if (openSdCardMedia() == FX_SUCCESS) {
        classifySdCardFatVolume();
        sdCardHoldAsClassified(); // it awaits initialization
        return;
    }
    gSdCardFormatStatus = gSdCardLastStatus;
    probeJrwMediaAfterFilexFailure();
}

void probeJrwMediaAfterFilexFailure(void) {
    gSdCardState = SD_CARD_STATE_OPENING;
    memset(&gJrwQualification, 0, sizeof(gJrwQualification));
    sdCardStatusWriteBegin();
    copyJrwQualificationStatus(JRW_MEDIA_STATE_PROBING, JRW_STATUS_OK);
    gJrwMediaStatus.Content = JRW_MEDIA_CONTENT_UNCHECKED;
    sdCardStatusWriteEnd();

    jrw_status status = JrwLogQualificationBegin(&gJrwQualification, &g_sf_block_media_sdmmc);
    if (status == JRW_STATUS_OK) {
        captureSdCardIdentity();
        status = readSectorZero();
        if (status == JRW_STATUS_OK) {
            setSdCardDetectionStatus(gSdCardDetectionStatus.State, gSdCardDetectionStatus.IdentityValid, 1);
            const ULONG start = tx_time_get();
            status = JrwLogQualificationOpen(&gJrwQualification);
            gJrwLastOpenTicks = tx_time_get() - start;
        }
    }
    E_JrwMediaContent content = classifyJrwMediaContent(status);
    // A store that opens is used only when it carries the proof of a finished commissioning, and
    // not when this card's last commissioning failed: either is a store that was never proven,
    // and stays so until the card is commissioned or another card is put in.
    bool hold = false;
    if (status == JRW_STATUS_OK &&
        (sdCardCommissioningFailedBefore(&gSdCardIdentity) || !jrwCommissioningProven(&gJrwQualification))) {
        status = JRW_STATUS_CORRUPT;
        content = JRW_MEDIA_CONTENT_STORE_NOT_OPENED;
        hold = true;
    }
    bool write_protected = false;
    const uint32_t write_refusal = status == JRW_STATUS_OK ? cardRefusesWrites(&write_protected) : 0;
    if (write_refusal != 0) {
        sdCardRefuseUnwritableCard(JRW_STATUS_IO_ERROR, write_refusal, write_protected);
        return;
    }
    // The small layout the wrap diagnostic leaves keeps a few minutes of records: it serves the
    // qualification run that holds the card (its journal is stored), never normal logging. Such a
    // card stays as it is until it is commissioned or another card is put in: it is held, not
    // opened again at every re-detection.
    if (status == JRW_STATUS_OK && gJrwQualification.store.qualification_media && !jrwSdqJournalStored()) {
        status = JRW_STATUS_CORRUPT;
        content = JRW_MEDIA_CONTENT_QUALIFICATION_LAYOUT;
        hold = true;
    }
    sdCardStatusWriteBegin();
    copyJrwQualificationStatus(classifyJrwOpenStatus(status), status);
    gJrwMediaStatus.Content = content;
    sdCardStatusWriteEnd();
    if (status != JRW_STATUS_OK) {
        refuseProbedCard(status);
        // Older and prototype media await initialization like a FAT card.
        const E_JrwMediaState state = gJrwMediaStatus.State;
        if (hold || state == JRW_MEDIA_STATE_JRW1_NEEDS_INITIALIZATION ||
            state == JRW_MEDIA_STATE_JRW2_PROTOTYPE_NEEDS_INITIALIZATION) {
            sdCardHoldAsClassified();
        }
        return;
    }

    JrwLogDiagnosticsRun(&gJrwQualification, &gJrwDiagnosticResult);
    sdCardStatusWriteBegin();
    gJrwMediaStatus.DiagnosticsPassed = gJrwDiagnosticResult.passed;
    gJrwMediaStatus.DiagnosticsFailed = gJrwDiagnosticResult.failed;
    gSdCardLastStatus = 0;
    if (gSdLogQueueReady) {
        AppSystemErrorClear(SYS_ERR_BIT_SD_CARD_SYSTEM);
    }
    setSdCardDetectionStatus(SD_CARD_DETECTION_READY, gSdCardIdentity.Available, 1);
    gSdCardState = SD_CARD_STATE_RAW_JRW;
    sdCardStatusWriteEnd();
    chartCacheStoreOpened();
}

void sdCardRefuseUnwritableCard(jrw_status status, uint32_t driver_status, bool write_protected) {
    jrw_log_qualification_status& r = gJrwQualification.result;
    r.last_ssp_status = driver_status;
    const uint32_t identity = gSdCardIdentity.Available;
    gIsSdCardAvailable = 0;
    gSdCardLastStatus = driver_status;
    sdCardStatusWriteBegin();
    copyJrwQualificationStatus(classifyJrwOpenStatus(status), status);
    gJrwMediaStatus.Content = JRW_MEDIA_CONTENT_STORE_WRITE_REFUSED;
    setSdCardDetectionStatus(SD_CARD_DETECTION_READ_ERROR, identity, gSdCardDetectionStatus.SectorReadValid);
    gSdCardState = status == JRW_STATUS_IO_ERROR ? SD_CARD_STATE_IO_ERROR : SD_CARD_STATE_UNAVAILABLE;
    sdCardStatusWriteEnd();
    AppSystemErrorSet(SYS_ERR_BIT_SD_CARD_SYSTEM);
    (void)JrwLogQualificationEnd(&gJrwQualification);
    sdCardHoldWriteRefused(write_protected);
}

void setSdCardIoError(uint32_t status) {
    gSdCardLastStatus = status;
    gSdCardIoFailures = gSdCardIoFailures + 1u;
    AppSystemErrorSet(SYS_ERR_BIT_SD_CARD_SYSTEM);
    sdCardStatusWriteBegin();
    setSdCardDetectionStatus(SD_CARD_DETECTION_READ_ERROR, 0, 0);
    clearSdCardIdentity(status);
    sdCardStatusWriteEnd();
    closeSdCardMedia();
    gIsSdCardAvailable = 0;
    gSdCardState = SD_CARD_STATE_IO_ERROR;
}

// The platform's start-up open of the FAT media failed (every boot with a card that is no FAT
// volume): runs once in the common start-up, before the SD Card Thread.
void g_fx_media_sd_err_callback(void* p_instance, void* p_data) {
    (void)p_instance;
    const UINT status = p_data != nullptr ? *static_cast<const UINT*>(p_data) : FX_IO_ERROR;
    gSdCardLastStatus = status;
    if (gJrwMediaStatus.State == JRW_MEDIA_STATE_JRW_READY &&
        gJrwQualification.result.state == JRW_LOG_QUALIFICATION_STORE_OPEN &&
        gJrwQualification.store.is_open) {
        return;
    }
    sdCardStatusWriteBegin();
    setSdCardDetectionStatus(
        gSdCardIdentity.Available != 0 ? SD_CARD_DETECTION_READ_ERROR : SD_CARD_DETECTION_NO_RESPONSE, 0, 0);
    clearSdCardIdentity(status);
    sdCardStatusWriteEnd();
    gIsSdCardAvailable = 0;
    gSdCardState = SD_CARD_STATE_UNAVAILABLE;
    AppSystemErrorSet(SYS_ERR_BIT_SD_CARD_SYSTEM);
}
