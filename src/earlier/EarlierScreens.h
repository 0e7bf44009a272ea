// The earlier release's own screen actions (docs/earlier-release.md). GUI system thread only.
#pragma once

// Service 471: asks whether to erase all log records and start over (back: the settings menu).
void appEraseLogRecordsConfirm(void);
// Its confirm button: the progress screen of the erase, then the SD Card Thread's erase request
// (a FAT format of the card).
void appTwoBtnStartEraseLogRecords(void);
