// When the hour files may be used, and what a card that fails under them becomes, in each
// release: the current release holds a FAT card only in the card state SD_CARD_STATE_READY (which
// its detection never leaves in place) and takes a failing one out of service; the earlier release
// keeps the FAT volume the platform's start opened for as long as it runs and only counts and
// flags its failures.
#include "core/AppRelease.h"
#include "core/AppVariables.h"
#include "fx_api.h"
#include "legacy/LegacyFatLog.h"
#include "sdcard/SdCardDetection.h"

bool legacyFatLogCardReady(void) {
    if constexpr (kAppEarlierRelease) {
        return gIsSdCardAvailable == 1u && sdCard_ptr != nullptr && sdCard_ptr->fx_media_id == FX_MEDIA_ID;
    } else {
        return gSdCardState == SD_CARD_STATE_READY;
    }
}

void legacyFatLogCardFailed(uint32_t status) {
    if constexpr (kAppEarlierRelease) {
        mSdErrorCount = mSdErrorCount + 1u;
        gSdCardLastStatus = status;
        AppSystemErrorSet(SYS_ERR_BIT_SD_CARD_SYSTEM);
    } else {
        setSdCardIoError(status);
    }
}
