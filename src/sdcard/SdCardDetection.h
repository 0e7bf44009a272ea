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
