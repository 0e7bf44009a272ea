// The SD card of the earlier release 00.04.11 (docs/earlier-release.md): the card is the FAT volume
// the platform's start opens; its SD Card Thread keeps it for as long as it runs and serves single
// request words, one per pass: a day load, the periodic and the event record (written to the hour
// files of both mirrors), the chart load, the export and the erase of all log records, which
// formats the card as a FAT volume with a marker file.
#pragma once

#include <stdint.h>

#include "chamber/AppLogRecord.h"
#include "tx_api.h"

// ----- requests of the SD Card Thread (set by other threads, cleared by the SD Card Thread) -----
extern volatile uint32_t gIsSavePeriodicLog; // the periodic record is ready in gLogRecordToSave
// (gIsSaveEventLog, core/AppVariables.h: the event record is ready in gEventLogRecordToSave)
// (gIsNewLoadLogRecords and gIsEraseAllLogRecords: legacy/LegacyFatLog.h; gIsLoadNewChartLogs:
// sdcard/SdCardChartCache.h; gIsNewUsbExportLogProcess: sdcard/SdCardExport.h)
// 1 while the SD Card Thread works on the card for a request.
extern volatile uint32_t gIsSdCardBusy;
// (The records of the two words: gLogRecordToSave, chamber/PeriodicLogRecord.h, and
// gEventLogRecordToSave, supervision/Supervision.h.)

// ----- the card -----
// The longest the thread waits for the card (in 1-tick sleeps) before it takes it anyway: for a
// request, and for a day of the chart load.
#define EARLIER_CARD_CLAIM_TICKS 90000u
#define EARLIER_CHART_CLAIM_TICKS 3000u
// Waits while the card is busy and no export runs, at most `ticks`, then marks it busy.
void earlierClaimSdCard(uint32_t ticks);
void earlierReleaseSdCard(void);

// Takes the staged record of a request word into `out` and clears the word, in one step (SD Card
// Thread): gIsSavePeriodicLog with gLogRecordToSave, gIsSaveEventLog with gEventLogRecordToSave.
// False, and nothing taken, while the word is not set.
bool earlierTakePeriodicRecord(S_LogRecord* out);
bool earlierTakeEventRecord(S_LogRecord* out);

// The thread's start-up and one pass of its loop (sleep included).
void earlierSdCardStartup(void);
void earlierSdCardPass(void);

// Writes `record` to the hour files of mirror A, then B, when its time lies in the window; a
// failure is counted in mSdErrorCount and flags the SD card in gMainSystemErrors. True when at
// least one mirror took the record; a record neither took is counted in
// gEarlierLogRecordsNotWritten.
bool saveEarlierLogRecord(const S_LogRecord* record);
// Records of this power-up that no hour file took: no FAT volume in use, a card pulled, full or
// failing, or a time outside the hour files' window. Written by the SD Card Thread only; one word,
// read whole by other threads and a debugger.
extern volatile uint32_t gEarlierLogRecordsNotWritten;

// ----- the chart window -----
// (powerOnInitChartRecords rebuilds the window and loads it; loadAllChartLogs loads the days that
// are not loaded yet: sdcard/SdCardChartCache.h.)
// Fills every blank stretch between the window's first and last record (the earlier release's
// rule: the set point, temperature and flags of the record before are held when either side reads
// 5.0 degrees or less, else the temperature runs straight from one side to the other).
void fillEarlierChartGaps(void);

// ----- the erase of all log records: a FAT format of the card -----
#define EARLIER_FORMAT_MARKER_FILE "\\kvsdfmt.txt"
#define EARLIER_FORMAT_VOLUME_NAME "Volume 1"
// The volume's sectors: 0x394000 of 512 bytes, or the card's sectors when it has fewer.
#define EARLIER_FORMAT_SECTORS 0x394000u
#define EARLIER_FORMAT_ROOT_ENTRIES 256u
// The status the media error hook receives for a format that failed.
#define EARLIER_FORMAT_FAILED_STATUS 50000u
// Formats the card (run by the SD Card Thread for gIsEraseAllLogRecords), then opens it again and
// writes the marker file; the progress word ends at 1000 or, after a failed step, 901. The time
// and status of the attempt go to Log_LastFmtTimestamp and Log_LastFmtStatus.
void formatSDCard(void);
// The volume's sectors for a card of `card_sectors` (0: unknown).
uint32_t earlierFormatSectors(uint32_t card_sectors);
