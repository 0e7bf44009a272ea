// Detection of the card in the slot (SD Card Thread only): a FAT volume is recognised through the
// file system and reported as needing initialization; any other card is probed as raw media
// through the store session, and the store is opened when the card holds a commissioned one.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "fx_api.h"
#include "sdcard/SdCardStatus.h"
#include "vendor/jrw_embedded_log_store/core/status.h"

// The SD card's FAT media (`g_fx_media_sd`), set at thread start.
extern FX_MEDIA* sdCard_ptr;
// Target of sector-0 reads.
extern uint8_t gSdHealthCheckBuffer[512];
// Buffer of the file system's fault tolerance while a FAT card is open.
extern uint8_t gSdFaultTolerantBuffer[4096];

// Full detection: start-up and re-detection.
void detectAndClassifySdCard(void);
// Opens the card as a FAT volume; returns the file-system status (0: a FAT card, left open).
UINT openSdCardMedia(void);
// Records a card that opened as a FAT volume: it needs initialization; the media is closed.
void classifySdCardFatVolume(void);
// The raw probe of a card that did not open as FAT.
void probeJrwMediaAfterFilexFailure(void);
// Closes the FAT media when it is open (aborts it when the close fails).
void closeSdCardMedia(void);
// The card fails as a FAT volume in service (not reached in this release).
void setSdCardIoError(uint32_t status);
// Driver status of a one-sector read of sector 0 through the FAT media's block media.
uint32_t probeSdCardMedia(void);

// Reads and decodes the CID the driver kept into gSdCardIdentity.
void captureSdCardIdentity(void);
// The same with the CID read afresh from the identified card: a card pulled or swapped since its
// identification answers nothing, and the identity is then cleared with that status.
void captureSdCardIdentityFromCard(void);
// Zeroes the identity and keeps `driver_status`.
void clearSdCardIdentity(uint32_t driver_status);
// `byte` when it is printable ASCII (32 to 126), else '?'.
char sdCidPrintable(uint8_t byte);

// Publishes the store session's result into the media status with `state` and `status`.
void copyJrwQualificationStatus(E_JrwMediaState state, jrw_status status);
// The media state a store status stands for (older and prototype media by the session's flags).
E_JrwMediaState classifyJrwOpenStatus(jrw_status status);
// What the session found on the media for a store status (see E_JrwMediaContent).
E_JrwMediaContent classifyJrwMediaContent(jrw_status status);
// Sets the detection status (one publication).
void setSdCardDetectionStatus(E_SdCardDetectionState state, uint32_t identity_valid,
                              uint32_t sector_read_valid);
// Sets what the media holds.
void setJrwMediaContent(E_JrwMediaContent content);

// A card whose commissioning failed after it had been written to stays "needs initialization",
// by its CID, until a commissioning of it succeeds.
void sdCardRememberFailedCommissioning(const uint8_t cid[SD_CARD_CID_RAW_LENGTH]);
void sdCardForgetFailedCommissioning(const uint8_t cid[SD_CARD_CID_RAW_LENGTH]);
bool sdCardCommissioningFailedBefore(const S_SdCardIdentity* identity);

// A card that takes no writes (its write protection is on, or a write to it failed) is out of
// service with an I/O error that the screens and a host read: card state, detection, media status
// (`status`, the platform's `driver_status`, what the card holds), gSdCardLastStatus and the SD
// error bit. The session lets the card go, and the card is held as classified.
void sdCardRefuseUnwritableCard(jrw_status status, uint32_t driver_status, bool write_protected);
// A card a write failed on is remembered by its identity and not taken into service again until
// a write to it succeeds (detection tries one) or a commissioning of it succeeds.
void sdCardRememberFailedWrite(const S_SdCardIdentity* identity);
void sdCardForgetFailedWrite(const S_SdCardIdentity* identity);
bool sdCardWriteFailedBefore(const S_SdCardIdentity* identity);

// Cards held as classified (SdCardHeldCard.cpp): detection is not repeated while the same card
// stays in the slot with the same write protection and nothing else changed its state.
typedef enum E_SdCardHoldCheck : uint8_t {
    SD_CARD_NOT_HELD = 0,
    SD_CARD_HELD_UNCHANGED = 1, // the card is still there as it was: nothing to detect
    SD_CARD_HELD_CHANGED = 2,   // the hold ended: detect the card again
} E_SdCardHoldCheck;
// Holds the card as detection or a refusal left it.
void sdCardHoldAsClassified(void);
void sdCardHoldWriteRefused(bool write_protected);
void sdCardReleaseHold(void);
// Identifies the card in the slot anew (no store open, no media read) and compares it.
E_SdCardHoldCheck sdCardCheckHeldCard(void);
