// The USB drive service (USB Thread): what other threads, a test host and a debugger see of it.
//
// The USB Thread alone opens files on the drive. Other threads read the published words below
// (single aligned 32-bit words: a reader sees the old or the new value whole) and raise requests
// by writing a request word last, after its parameters; the USB Thread serves at most one request
// per pass, in the order of the table in UsbRequests.h, and clears the word.
#pragma once

#include <stdint.h>

#include "core/AppVariables.h"

#include "fx_api.h"

// ----- published words -----
// 1 while a drive is committed and its session runs.
extern volatile uint32_t gIsUsbStickMounted;
// The FAT media of the committed drive, taken by the USB Thread when the session begins; every
// file operation of the service uses it.
extern FX_MEDIA* media;
// Incremented at every commit; never 0 for a committed session.
extern volatile uint32_t gUsbMediaSessionGeneration;
// Status of the media look-up made at the last insertion; 0 after a removal.
extern volatile uint32_t gUsbMediaEventLastStatus;
// Committed drives and removals seen since start.
extern volatile uint32_t gPlugEventCount;
extern volatile uint32_t gUnPlugEventCount;
// Application-level USB errors (failed clock set at session start, failed directory reads, ...).
extern volatile uint32_t usbx_app_error_count;
// 1 when a firmware update failed after it had erased the sound area of the QSPI flash: the
// alarm sound clips are gone until they are loaded again (the operator interface says so). 0
// again once a job has written the sound area completely.
extern volatile uint32_t gUsbSoundClipsLost;

// ----- request words served by the USB Thread (order of service) -----
// Diagnostics started by a test host or a debugger (acted on when non-zero).
extern volatile uint32_t gUsbVbusDiagnosticCommand;
extern volatile uint32_t gUsbWriteSizeDiagnosticCommand;
// Operator requests (acted on only when exactly 1).
extern volatile uint32_t gIsSaveCodeImage;  // running-image backup
extern volatile uint32_t gIsUpdateCode;     // firmware update of gUpdateFileNameIndex
extern volatile uint32_t gIsLoadAudioFiles; // sound clip loading
// gIsWritePidTuningFile (PID tuning file) is declared with the tuning buffers.
// Export staged by the SD Card Thread; cleared only after the export job returned.
extern volatile uint32_t gIsNewSaveLogRecordsFromSdToUsb;

#define USB_VBUS_DIAGNOSTIC_RUN 0x56425453u
#define USB_WRITE_SIZE_DIAGNOSTIC_RUN_1M 0x5557314Du
#define USB_WRITE_SIZE_DIAGNOSTIC_RUN_7M 0x5557374Du

// ----- file lists of the committed drive (filled at the start of each session) -----
#define USB_FILE_NAME_BYTES 50u
#define USB_UPDATE_FILE_SLOTS 10u
#define USB_UPDATE_FILE_LISTED_MAX 9u
#define USB_WAVE_FILE_SLOTS 25u
#define USB_WAVE_FILE_NAME_BYTES 10u
#define USB_WAVE_FILE_LISTED_MAX 25u // every clip number 0..24

extern uint8_t gCurrentFileName[USB_FILE_NAME_BYTES];
extern uint8_t gUpdateFileNameList[USB_UPDATE_FILE_SLOTS][USB_FILE_NAME_BYTES];
extern volatile uint32_t gNumberOfUpdateFileNames;
extern uint8_t gWaveFileNameList[USB_WAVE_FILE_SLOTS][USB_WAVE_FILE_NAME_BYTES];
extern volatile uint32_t gNumberOfWaveFileNames;
// The update-list entry the operator chose.
extern volatile uint32_t gUpdateFileNameIndex;

// ----- progress of the USB jobs (shown by the operator interface) -----
// 0..99 while a job runs; 900, 901, 902 for the failure classes; 1000 for success.
#define GENERIC_PROGRESS_FAILED_STORAGE 900u
#define GENERIC_PROGRESS_FAILED_CHECK 901u
#define GENERIC_PROGRESS_FAILED_OTHER 902u
#define GENERIC_PROGRESS_SUCCESS 1000u
// The progress words themselves, gGenericProgressPercent and gGenericProgressStep, are shared
// with the SD card service: core/AppVariables.h.
