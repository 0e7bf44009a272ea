// The media status as the store session leaves it, how a store status classifies the card, and
// the cards whose commissioning failed.
#include <string.h>

#include "sdcard/SdCardDetection.h"
#include "store/JrwLogStoreQualification.h"

namespace {

// CID of the card whose last commissioning failed after it had written to it.
uint8_t mFailedCommissioningCid[SD_CARD_CID_RAW_LENGTH];
// Only one CID is kept. A new failure overwrites it, and only a forget call with the same CID
// clears this flag.
bool mFailedCommissioningCidValid;

} // namespace

// Copies the session result into the published media block inside one write bracket, so readers
// see fields from a single result. DiagnosticsPassed, DiagnosticsFailed, InitializationPhase and
// Content are not touched and keep their earlier values.
void copyJrwQualificationStatus(E_JrwMediaState state, jrw_status status) {
    const jrw_log_qualification_status& r = gJrwQualification.result;
    sdCardStatusWriteBegin();
    S_JrwMediaStatus& m = gJrwMediaStatus;
    m.State = state;
    m.JrwStatus = status;
    m.SspStatus = r.last_ssp_status;
    m.FirstErrorSector = r.first_error_sector;
    m.SectorCount = r.sector_count;
    m.AcknowledgedRecords = r.acknowledged_records;
    m.IteratedRecords = r.iterated_records;
    m.LastLaneMask = r.last_lane_mask;
    // The lane count of 3 matches the fixed size of both RetiredSegments arrays.
    for (uint32_t lane = 0; lane < 3; ++lane) {
        m.RetiredSegments[lane] = r.retired_segments[lane];
    }
    m.MismatchCount = r.mismatch_count;
    m.LostCount = r.lost_count;
    m.ReplaceMedia = r.replace_media;
    sdCardStatusWriteEnd();
}

E_JrwMediaState classifyJrwOpenStatus(jrw_status status) {
    switch (status) {
    case JRW_STATUS_OK:
        return JRW_MEDIA_STATE_JRW_READY;
    case JRW_STATUS_UNSUPPORTED:
        // When both media flags are set, the legacy check comes first and wins.
        if (gJrwQualification.result.legacy_media_1) {
            return JRW_MEDIA_STATE_JRW1_NEEDS_INITIALIZATION;
        }
        if (gJrwQualification.result.prototype_media_2_without_durable_retirement) {
            return JRW_MEDIA_STATE_JRW2_PROTOTYPE_NEEDS_INITIALIZATION;
        }
        return JRW_MEDIA_STATE_UNSUPPORTED;
    case JRW_STATUS_IO_ERROR:
        return JRW_MEDIA_STATE_IO_ERROR;
    // Any status not listed here, including ones added later, reads as corrupt or unknown.
    default:
        return JRW_MEDIA_STATE_CORRUPT_OR_UNKNOWN;
    }
}

// The order of the checks matters. An I/O error wins over everything, and the legacy or prototype
// flags win over an OK status. For example, legacy_media_1 set with JRW_STATUS_OK gives
// JRW_MEDIA_CONTENT_LEGACY_STORE.
E_JrwMediaContent classifyJrwMediaContent(jrw_status status) {
    const jrw_log_qualification_status& r = gJrwQualification.result;
    if (status == JRW_STATUS_IO_ERROR) {
        return JRW_MEDIA_CONTENT_UNREADABLE;
    }
    if (r.legacy_media_1) {
        return JRW_MEDIA_CONTENT_LEGACY_STORE;
    }
    if (r.prototype_media_2_without_durable_retirement) {
        return JRW_MEDIA_CONTENT_PROTOTYPE_STORE;
    }
    if (status == JRW_STATUS_OK) {
        return JRW_MEDIA_CONTENT_STORE;
    }
    // The open names the media generation only after it decoded a valid superblock (a format
    // never gives generation 0): a store is there even though it did not open.
    return gJrwQualification.store.media_generation != 0 ? JRW_MEDIA_CONTENT_STORE_NOT_OPENED
                                                         : JRW_MEDIA_CONTENT_NOTHING_RECOGNISED;
}

void setSdCardDetectionStatus(E_SdCardDetectionState state, uint32_t identity_valid,
                              uint32_t sector_read_valid) {
    // All three detection fields change under one bracket, so a reader never sees a new state with
    // old validity flags.
    sdCardStatusWriteBegin();
    gSdCardDetectionStatus.State = state;
    gSdCardDetectionStatus.IdentityValid = identity_valid;
    gSdCardDetectionStatus.SectorReadValid = sector_read_valid;
    sdCardStatusWriteEnd();
}

void setJrwMediaContent(E_JrwMediaContent content) {
    sdCardStatusWriteBegin();
    gJrwMediaStatus.Content = content;
    sdCardStatusWriteEnd();
}

void sdCardRememberFailedCommissioning(const uint8_t cid[SD_CARD_CID_RAW_LENGTH]) {
    memcpy(mFailedCommissioningCid, cid, SD_CARD_CID_RAW_LENGTH);
    mFailedCommissioningCidValid = true;
}

void sdCardForgetFailedCommissioning(const uint8_t cid[SD_CARD_CID_RAW_LENGTH]) {
    // A different CID leaves the remembered failure in place.
    if (mFailedCommissioningCidValid && memcmp(mFailedCommissioningCid, cid, SD_CARD_CID_RAW_LENGTH) == 0) {
        mFailedCommissioningCidValid = false;
    }
}

bool sdCardCommissioningFailedBefore(const S_SdCardIdentity* identity) {
    // A card whose CID was not decoded never matches, even if the bytes left in Raw happen to be
    // equal.
    return mFailedCommissioningCidValid && identity->Available != 0 &&
           memcmp(mFailedCommissioningCid, identity->Raw, SD_CARD_CID_RAW_LENGTH) == 0;
}
