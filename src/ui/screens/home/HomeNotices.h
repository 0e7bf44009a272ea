// The home screen's notices, looked at once a second: an SD card that is missing, unreadable or
// not initialized (while the configuration is operational), and a configuration that failed
// validation or could not be saved (while it is not). A notice replaces the home screen by the
// message screen; its button or its time-out brings the home screen back.
//
// Each SD reason is shown once until the card has been ready again, on the third refresh that sees
// it, and only when a second look right then agrees; each failed configuration transaction is
// shown once, when two consecutive status snapshots agree. GUI system thread only.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "core/AppVeeprom.h"
#include "sdcard/SdCardStatus.h"
#include "ui/tables/TLQ_Gui_resources.h"

typedef enum E_SdHomeWarningReason {
    SD_HOME_WARNING_NONE = 0,
    SD_HOME_WARNING_NEEDS_INITIALIZATION = 1,
    SD_HOME_WARNING_READ_ERROR = 2,
    SD_HOME_WARNING_NO_RESPONSE = 3,
    SD_HOME_WARNING_UNSUPPORTED = 4,
    SD_HOME_WARNING_CORRUPT = 5,
    // A card that can be read but takes no writes (write-protected, or worn into read-only mode):
    // its fault is not a read error, and the card must be replaced.
    SD_HOME_WARNING_WRITE_REFUSED = 6,
} E_SdHomeWarningReason;
#define SD_HOME_WARNING_LAST SD_HOME_WARNING_WRITE_REFUSED

#define SD_MISSING_HOME_REFRESH_DELAY 3u

extern uint32_t mSdWarningReasonShown;          // E_SdHomeWarningReason last shown
extern uint32_t mSdMissingHomeRefreshes;        // refreshes that saw a reason not yet shown
extern uint32_t mConfigWarningTransactionShown; // configuration transaction last announced

// What a look at the card finds.
typedef struct S_SdHomeLook {
    uint32_t CardState; // E_SdCardState
    S_SdCardDetectionStatus Detection;
    S_JrwMediaStatus Media;
} S_SdHomeLook;
// False when no consistent look could be taken (the SD Card Thread was changing its status).
typedef bool (*SdHomeLookFn)(S_SdHomeLook* look);
typedef void (*ConfigStatusFn)(S_ConfigPersistenceStatus* status);
typedef bool (*OperationalFn)(void);

// The card as the SD card service reports it, in one try (the GUI thread never waits for the SD
// Card Thread): false while it is changing its status.
bool appSdCardLook(S_SdHomeLook* look);

// The reason a look at the card gives, first match wins: none while the card is ready, being
// probed or initialized, or not yet checked; needs initialization; refuses writes (the media holds
// a commissioned store the card would not write); read error (the card answered, reading failed);
// no response (no card answered: an empty slot or a card that does not identify, whose raw probe
// also ends in a media I/O error); read error for any other media I/O error; unsupported; corrupt.
E_SdHomeWarningReason classifySdHomeWarning(uint32_t sdState, const S_SdCardDetectionStatus* detection,
                                            const S_JrwMediaStatus* media);
// One refresh of the SD notice over `look` (called once, and once more when a reason is due):
// the reason to show now, or SD_HOME_WARNING_NONE. A refresh without a consistent look changes
// nothing.
E_SdHomeWarningReason sdHomeNoticeDue(SdHomeLookFn look, OperationalFn operational);
// One refresh of the configuration notice: the failed state to announce
// (CONFIG_PERSISTENCE_FAILED_INVALID or _STORAGE), or 0.
uint32_t configHomeNoticeDue(ConfigStatusFn status, OperationalFn operational);
// The notice texts.
const char* sdHomeNoticeText(E_SdHomeWarningReason reason);
const char* configHomeNoticeText(uint32_t state);
// The font of the notices' text: the longest needs the smaller one to fit the message screen.
#define HOME_NOTICE_FONT GX_FONT_ID_NS_BOLD_24

// The home screen's refresh: the SD notice while the configuration is operational, else the
// configuration notice; each opens the message screen when due.
void serviceSdMissingHomeNotice(void);
void serviceConfigRecoveryHomeNotice(void);
