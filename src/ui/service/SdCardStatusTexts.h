// The texts of the SD card and configuration status screens, composed from copies of the status
// blocks: the name tables of the media state and the detection state, the card identity (service
// 467), the media commissioning dashboard (service 468) and the configuration status (service
// 473). Plain functions: the screens (ui/service/SdCardScreens.h) take the copies and show the
// texts; nothing here touches the GUI layer.
#pragma once

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "core/AppVeeprom.h"
#include "sdcard/SdCardChartCache.h"
#include "sdcard/SdCardStatus.h"

// Room for a status text (the message screen shows at most this much).
#define SD_STATUS_TEXT_CHARS 512u

// "Unchecked" ... "Media I/O error"; "Unknown" for any other value.
const char* jrwMediaStateName(uint32_t state);
// "Not checked" ... "Installed - JRW 2.0 ready"; "Unknown" for any other value.
const char* appSdCardDetectionName(uint32_t state);

// The card's status and identity: the decoded CID, or the "CID: unavailable" text with the
// driver's and the store's status.
void sdCardIdentityText(const S_SdCardStatusSnapshot* status, char* text, size_t size);
// The dashboard: the media status and the chart cache's last load, and what the forward button
// does (`eligible`: the card may be initialized).
void jrwMediaDashboardText(const S_JrwMediaStatus* media, const S_JrwChartCacheStatus* chart, bool eligible,
                           char* text, size_t size);
// The configuration's validation findings and the last save's persistence status.
void configSemanticStatusText(const S_ConfigSemanticStatus* semantic, const S_ConfigPersistenceStatus* saving,
                              char* text, size_t size);
// Shown instead of a status text when the SD card service was changing the status at the moment
// of the look (the screen never waits for it).
#define SD_STATUS_BUSY_TEXT "SD card status is being updated.\r\rPress Back and open this service again."
