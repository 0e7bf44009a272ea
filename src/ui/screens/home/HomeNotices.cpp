/*
 * Decides when the home screen opens an SD card notice or a configuration notice, and opens it as
 * a message screen over MainScreen. On each refresh, serviceSdMissingHomeNotice hands
 * appSdCardLook to sdHomeNoticeDue, which classifies the look with classifySdHomeWarning and
 * counts refreshes until a second look confirms it. serviceConfigRecoveryHomeNotice hands the
 * persistence status to configHomeNoticeDue, which compares two snapshots. The three file-scope
 * counters carry the state from one refresh to the next: the reason last shown, the refreshes seen
 * towards it, and the configuration transaction last announced.
 */
#include "ui/screens/home/HomeNotices.h"

#include "core/AppRelease.h"
#include "core/AppVariables.h"
#include "sdcard/SdCardPublication.h"
#include "ui/frame/HMI_MainEventHandler.h"
#include "ui/screens/messages/MsgNavScreen.h"
#include "ui/service/SdCardScreens.h"
#include "ui/tables/TLQ_Gui_specifications.h"

// Set back to SD_HOME_WARNING_NONE only when a look finds the card ready, so a reason already
// shown stays suppressed through probing and unchecked phases.
uint32_t mSdWarningReasonShown;
// Counts up on each refresh that sees an unshown reason. It is reset to 0 when the card is ready
// or the second look disagrees, but not when a reason is shown.
uint32_t mSdMissingHomeRefreshes;
// Compared with each failed transaction, so that one transaction is announced once.
uint32_t mConfigWarningTransactionShown;

namespace {

// Same readiness test as the first branch of classifySdHomeWarning; it tells a ready card apart
// from the other cases that also classify as none.
bool cardReady(const S_SdHomeLook& l) {
    return l.CardState == SD_CARD_STATE_READY ||
           (l.CardState == SD_CARD_STATE_RAW_JRW && l.Media.State == JRW_MEDIA_STATE_JRW_READY);
}

E_SdHomeWarningReason reasonOf(const S_SdHomeLook& l) {
    return classifySdHomeWarning(l.CardState, &l.Detection, &l.Media);
}

// Indexed by E_SdHomeWarningReason, so the order must follow the enum: entry 0 stands for
// SD_HOME_WARNING_NONE and entry 6 for SD_HOME_WARNING_WRITE_REFUSED.
const char* const kSdTexts[] = {
    "",
    "SD card is installed but is not ready.\r\rJRW media 2.0 initialization is required before logging.\r"
    "Temperature control remains active.\r\rPress Cancel to leave the card unchanged.\rPress Check to "
    "FORMAT.",
    "SD card read error.\r\rThe card responded, but required sectors could not be read.\r"
    "Temperature control remains active.",
    "No response was detected from an SD card.\r\rData logging and chart history are unavailable.\r"
    "Temperature control remains active.",
    "The installed SD media format is not supported.\r\rData logging and chart history are unavailable.\r"
    "Temperature control remains active.",
    "The installed SD media could not be validated.\r\rData logging and chart history are unavailable.\r"
    "Temperature control remains active.",
    "The SD card refuses writes.\r\rThe card can be read, but no log data can be stored on it.\r"
    "Replace the SD card to resume logging.\rTemperature control remains active.",
};
// The build fails if a reason is added to the enum without a text, which also keeps
// sdHomeNoticeText's bound equal to SD_HOME_WARNING_LAST + 1.
static_assert(sizeof(kSdTexts) / sizeof(kSdTexts[0]) == SD_HOME_WARNING_LAST + 1u, "a text for every reason");

// Opens the message screen over MainScreen with the warning title, the text in HOME_NOTICE_FONT,
// and a function and picture for each of its two buttons. The returned screen is not kept.
void openNotice(const char* text, T_ScreenFunc left, GX_RESOURCE_ID left_pixelmap, T_ScreenFunc right,
                GX_RESOURCE_ID right_pixelmap) {
    (void)newMsgNavScreenWithFont(ALL_ACCESS, GX_STRING_ID_T_WARNING, gx_widget_of(&MainScreen), left,
                                  left_pixelmap, right, right_pixelmap, 0, text, HOME_NOTICE_FONT);
}

} // namespace

// Reads the published status without waiting. An odd gSdCardStatusSequence means a write is under
// way, so the look gives up at once. Both copies must succeed, and the sequence must read the same
// after them as before; otherwise a write overlapped the copies and the look is rejected.
bool appSdCardLook(S_SdHomeLook* look) {
    if constexpr (kAppEarlierRelease) {
        // The earlier release has no SD card service of the store to look at: no store notices.
        (void)look;
        // With no look ever taken, sdHomeNoticeDue returns none on every refresh in this release.
        return false;
    } else {
        look->CardState = gSdCardState;
        const uint32_t before = gSdCardStatusSequence;
        if ((before & 1u) != 0u ||
            !sdCardPublicationTryCopy(&look->Detection, &gSdCardDetectionStatus, sizeof(look->Detection),
                                      &gSdCardStatusSequence) ||
            !sdCardPublicationTryCopy(&look->Media, &gJrwMediaStatus, sizeof(look->Media),
                                      &gSdCardStatusSequence)) {
            return false;
        }
        return gSdCardStatusSequence == before;
    }
}

void serviceSdMissingHomeNotice(void) {
    // A reason other than none has already been recorded as shown by sdHomeNoticeDue, so each
    // notice opens once.
    const E_SdHomeWarningReason reason = sdHomeNoticeDue(appSdCardLook, AppConfigIsOperational);
    if (reason == SD_HOME_WARNING_NONE) {
        return;
    }
    if constexpr (!kAppEarlierRelease) { // (the earlier release has no store notices)
        // Only this reason gets the two-button notice. In the earlier release appSdCardLook makes
        // every reason none, so this point is never reached there.
        if (reason == SD_HOME_WARNING_NEEDS_INITIALIZATION) {
            // Cancel goes home; the check mark enters the card's initialization dialogue (its own
            // warnings and the factory level follow there).
            openNotice(sdHomeNoticeText(reason), appMain, GX_PIXELMAP_ID_T_BT_CANCEL,
                       appJrwMediaHomeFirstWarning, GX_PIXELMAP_ID_T_BT_CHECKMARK);
            return;
        }
    }
    // Every other reason uses the OK button, which returns home through appMain; the left slot
    // gets doNothingFunction with picture 0.
    openNotice(sdHomeNoticeText(reason), doNothingFunction, 0, appMain, GX_PIXELMAP_ID_T_BT_OK);
}

void serviceConfigRecoveryHomeNotice(void) {
    const uint32_t state = configHomeNoticeDue(AppConfigGetPersistenceStatus, AppConfigIsOperational);
    // A nonzero state is a failed state whose transaction has not been announced yet.
    if (state != 0u) {
        openNotice(configHomeNoticeText(state), doNothingFunction, 0, appMain, GX_PIXELMAP_ID_T_BT_OK);
    }
}

E_SdHomeWarningReason classifySdHomeWarning(uint32_t sdState, const S_SdCardDetectionStatus* detection,
                                            const S_JrwMediaStatus* media) {
    // Example of the order: detection NO_RESPONSE with media IO_ERROR gives NO_RESPONSE, unless
    // sdState is SD_CARD_STATE_IO_ERROR, in which case the read-error test comes first and gives
    // READ_ERROR.
    const E_JrwMediaState m = media->State;
    const E_SdCardDetectionState d = detection->State;
    if (sdState == SD_CARD_STATE_READY ||
        (sdState == SD_CARD_STATE_RAW_JRW && m == JRW_MEDIA_STATE_JRW_READY)) {
        return SD_HOME_WARNING_NONE;
    }
    // A probe or an initialization still in progress gives no reason yet, whatever the detection
    // says.
    if (m == JRW_MEDIA_STATE_PROBING || m == JRW_MEDIA_STATE_INITIALIZE_PENDING ||
        m == JRW_MEDIA_STATE_INITIALIZING) {
        return SD_HOME_WARNING_NONE;
    }
    if (d == SD_CARD_DETECTION_UNCHECKED || d == SD_CARD_DETECTION_CHECKING) {
        return SD_HOME_WARNING_NONE;
    }
    if (d == SD_CARD_DETECTION_NEEDS_INITIALIZATION) {
        return SD_HOME_WARNING_NEEDS_INITIALIZATION;
    }
    // A card that reads but refuses every write is out of service with an I/O error like an
    // unreadable one; what it needs (a new card) differs.
    if (media->Content == JRW_MEDIA_CONTENT_STORE_WRITE_REFUSED) {
        return SD_HOME_WARNING_WRITE_REFUSED;
    }
    if (d == SD_CARD_DETECTION_READ_ERROR || sdState == SD_CARD_STATE_IO_ERROR) {
        return SD_HOME_WARNING_READ_ERROR;
    }
    // No card answered (an empty slot, a card that does not identify): the raw probe that follows
    // fails with an I/O error too, and the media's I/O error must not name it a read error.
    if (d == SD_CARD_DETECTION_NO_RESPONSE) {
        return SD_HOME_WARNING_NO_RESPONSE;
    }
    if (m == JRW_MEDIA_STATE_IO_ERROR) {
        return SD_HOME_WARNING_READ_ERROR;
    }
    if (m == JRW_MEDIA_STATE_UNSUPPORTED) {
        return SD_HOME_WARNING_UNSUPPORTED;
    }
    if (m == JRW_MEDIA_STATE_CORRUPT_OR_UNKNOWN) {
        return SD_HOME_WARNING_CORRUPT;
    }
    // Any other combination, such as a media state not tested above, shows nothing.
    return SD_HOME_WARNING_NONE;
}

E_SdHomeWarningReason sdHomeNoticeDue(SdHomeLookFn look, OperationalFn operational) {
    S_SdHomeLook first;
    if (!look(&first)) {
        return SD_HOME_WARNING_NONE;
    }
    const E_SdHomeWarningReason reason = reasonOf(first);
    if (reason == SD_HOME_WARNING_NONE) {
        // A none reason from probing or an unchecked card keeps the shown reason, so the same
        // fault returning after a re-probe is not shown again; only a ready card re-arms it.
        if (cardReady(first)) {
            mSdMissingHomeRefreshes = 0;
            mSdWarningReasonShown = SD_HOME_WARNING_NONE;
        }
        return SD_HOME_WARNING_NONE;
    }
    if (reason == mSdWarningReasonShown) {
        return SD_HOME_WARNING_NONE;
    }
    // Trace with SD_MISSING_HOME_REFRESH_DELAY at 3: the first and second counted refreshes return
    // at the next test, and the third goes on to the second look.
    mSdMissingHomeRefreshes = mSdMissingHomeRefreshes + 1u;
    if (mSdMissingHomeRefreshes < SD_MISSING_HOME_REFRESH_DELAY) {
        return SD_HOME_WARNING_NONE;
    }
    S_SdHomeLook second;
    if (!look(&second)) {
        return SD_HOME_WARNING_NONE; // looked at again at the next refresh
    }
    // The second look must give the same reason and card state while the configuration is still
    // operational. Otherwise the count restarts, and three more refreshes are needed.
    if (reasonOf(second) != reason || second.CardState != first.CardState || !operational()) {
        mSdMissingHomeRefreshes = 0;
        return SD_HOME_WARNING_NONE;
    }
    // Once the reason is recorded here, later refreshes stop at the shown-reason test.
    mSdWarningReasonShown = reason;
    return reason;
}

uint32_t configHomeNoticeDue(ConfigStatusFn status, OperationalFn operational) {
    S_ConfigPersistenceStatus a;
    status(&a);
    const bool failed =
        a.State == CONFIG_PERSISTENCE_FAILED_INVALID || a.State == CONFIG_PERSISTENCE_FAILED_STORAGE;
    // Only a terminal failure that inhibits heating and belongs to a transaction not yet announced
    // passes; any pending or successful state returns 0.
    if (a.Terminal == 0u || !failed || a.HeatingInhibited == 0u ||
        a.Transaction == mConfigWarningTransactionShown) {
        return 0;
    }
    S_ConfigPersistenceStatus b;
    // A second snapshot taken at once must match the first in sequence, transaction and state,
    // must still be terminal and inhibiting, and the configuration must not be operational. Any
    // change leaves the decision to the next refresh.
    status(&b);
    if (b.Sequence != a.Sequence || b.Transaction != a.Transaction || b.State != a.State ||
        b.Terminal == 0u || b.HeatingInhibited == 0u || operational()) {
        return 0;
    }
    mConfigWarningTransactionShown = b.Transaction;
    return b.State;
}

const char* sdHomeNoticeText(E_SdHomeWarningReason reason) {
    // Casting to unsigned also puts negative values out of range, so any reason past the table
    // gives the empty text.
    return (unsigned)reason < sizeof(kSdTexts) / sizeof(kSdTexts[0]) ? kSdTexts[reason] : "";
}

const char* configHomeNoticeText(uint32_t state) {
    if (state == CONFIG_PERSISTENCE_FAILED_INVALID) {
        return "Configuration validation failed.\r\rHeating is disabled because the active configuration is "
               "unsafe.\rUse service code 473 for status or 504 for factory reset.";
    }
    if (state == CONFIG_PERSISTENCE_FAILED_STORAGE) {
        return "Configuration save failed after 3 attempts.\r\rHeating is disabled because the setting is "
               "not "
               "durable.\rUse service code 473 for status or 504 for factory reset.";
    }
    // Any other state, 0 included, gives the empty text.
    return "";
}
