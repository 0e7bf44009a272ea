// Cards the service keeps as they were classified, and cards that failed a write.
//
// Detection of a card that cannot log until something changes (a card that awaits initialization,
// a store that was never proven, a store left in the qualification layout that no run holds, a
// card that takes no writes) is not repeated while that card
// stays in the slot: each time the loop would detect it again, the card is only identified anew
// (no store open, nothing read from the media) and its identity and write protection compared
// with what they were when it was held. A pulled or different card, a changed write protection,
// or a change of the card or media state by anything else (a commissioning, a diagnostic) ends
// the hold, and the card is detected again. A card held after a failed write is asked to take a
// write each time (sector 0 written back as it is) and detected again once it does.
#include <string.h>

#include "core/AppVariables.h"
#include "r_sdmmc.h"
#include "sdcard/SdCardDetection.h"
#include "sf_block_media_sdmmc.h"
#include "store/JrwLogStoreQualification.h"
#include "synergy_gen/common_data.h"

namespace {

// An identity as far as telling cards apart goes: the CID, or none (an eMMC device keeps none).
struct S_CardKey {
    uint32_t Available;
    uint8_t Raw[SD_CARD_CID_RAW_LENGTH];
};

struct S_HeldCard {
    bool Held;
    S_CardKey Card;
    bool WriteProtectionKnown;
    bool WriteProtected;
    E_SdCardState CardState;
    E_JrwMediaState MediaState;
};

S_HeldCard mHeldCard;

// The last card a write failed on.
S_CardKey mFailedWriteCard;
bool mFailedWriteCardValid;

S_CardKey keyOf(const S_SdCardIdentity* identity) {
    S_CardKey key;
    memset(&key, 0, sizeof(key));
    key.Available = identity->Available != 0 ? 1u : 0u;
    if (key.Available != 0) {
        memcpy(key.Raw, identity->Raw, SD_CARD_CID_RAW_LENGTH);
    }
    return key;
}

bool sameCard(const S_CardKey& a, const S_CardKey& b) {
    return a.Available == b.Available && memcmp(a.Raw, b.Raw, SD_CARD_CID_RAW_LENGTH) == 0;
}

// Reads sector 0 of the open media and writes it back unchanged: true when the card took it.
bool cardTakesAWrite(const sf_block_media_instance_t& media) {
    return media.p_api->read(media.p_ctrl, gSdHealthCheckBuffer, 0, 1) == SSP_SUCCESS &&
           media.p_api->write(media.p_ctrl, gSdHealthCheckBuffer, 0, 1) == SSP_SUCCESS;
}

// Identifies the card in the slot anew and compares it with the held one: unchanged when the
// same card answers with the same write protection and, when a write to it failed before, still
// takes no write.
E_SdCardHoldCheck checkCardInSlot(void) {
    const sf_block_media_instance_t& media = g_sf_block_media_sdmmc;
    if (media.p_api->open(media.p_ctrl, media.p_cfg) != SSP_SUCCESS) {
        return SD_CARD_HELD_CHANGED; // no card answers (a failed open leaves the media closed)
    }
    sdmmc_cid_t cid;
    memset(&cid, 0, sizeof(cid));
    S_CardKey card;
    memset(&card, 0, sizeof(card));
    if (R_SDMMC_CidGet(g_sdmmc.p_ctrl, &cid) == SSP_SUCCESS && cid.valid != 0) {
        card.Available = 1;
        memcpy(card.Raw, cid.raw, SD_CARD_CID_RAW_LENGTH);
    }
    bool write_protected = false;
    E_SdCardHoldCheck result = SD_CARD_HELD_CHANGED;
    if (media.p_api->ioctl(media.p_ctrl, SSP_COMMAND_GET_WRITE_PROTECTED, &write_protected) == SSP_SUCCESS &&
        sameCard(card, mHeldCard.Card) &&
        (!mHeldCard.WriteProtectionKnown || write_protected == mHeldCard.WriteProtected)) {
        result = SD_CARD_HELD_UNCHANGED;
        mHeldCard.WriteProtectionKnown = true;
        mHeldCard.WriteProtected = write_protected;
        // A card held after a failed write is detected again once a write to it succeeds.
        if (!write_protected && mFailedWriteCardValid && sameCard(card, mFailedWriteCard) &&
            cardTakesAWrite(media)) {
            mFailedWriteCardValid = false;
            result = SD_CARD_HELD_CHANGED;
        }
    }
    (void)media.p_api->close(media.p_ctrl);
    return result;
}

void hold(bool write_protection_known, bool write_protected) {
    mHeldCard.Held = true;
    mHeldCard.Card = keyOf(&gSdCardIdentity);
    mHeldCard.WriteProtectionKnown = write_protection_known;
    mHeldCard.WriteProtected = write_protected;
    mHeldCard.CardState = static_cast<E_SdCardState>(gSdCardState);
    mHeldCard.MediaState = gJrwMediaStatus.State;
}

} // namespace

void sdCardHoldAsClassified(void) {
    hold(false, false);
}

void sdCardHoldWriteRefused(bool write_protected) {
    hold(true, write_protected);
}

void sdCardReleaseHold(void) {
    mHeldCard.Held = false;
}

E_SdCardHoldCheck sdCardCheckHeldCard(void) {
    if (!mHeldCard.Held) {
        return SD_CARD_NOT_HELD;
    }
    mHeldCard.Held = false;
    // Something else changed the card's state since it was held, or holds the card now.
    if (gSdCardState != mHeldCard.CardState || gJrwMediaStatus.State != mHeldCard.MediaState ||
        gJrwQualification.block_media_open || g_fx_media_sd.fx_media_id == FX_MEDIA_ID) {
        return SD_CARD_HELD_CHANGED;
    }
    const E_SdCardHoldCheck result = checkCardInSlot();
    mHeldCard.Held = result == SD_CARD_HELD_UNCHANGED;
    return result;
}

void sdCardRememberFailedWrite(const S_SdCardIdentity* identity) {
    mFailedWriteCard = keyOf(identity);
    mFailedWriteCardValid = true;
}

void sdCardForgetFailedWrite(const S_SdCardIdentity* identity) {
    if (sdCardWriteFailedBefore(identity)) {
        mFailedWriteCardValid = false;
    }
}

bool sdCardWriteFailedBefore(const S_SdCardIdentity* identity) {
    return mFailedWriteCardValid && sameCard(mFailedWriteCard, keyOf(identity));
}
