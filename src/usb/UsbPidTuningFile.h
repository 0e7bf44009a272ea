// The PID tuning file: the USB Thread appends each buffer of tuning records the control thread
// hands over (chamber/PidTuneRecording.h, docs/pid-tuning.md) as text lines to a file in the
// drive's root, "MainPid YYYY-MM-DD hh-mm.txt" after the time the recording was started (handed
// over with its first records), the header lines written at its first save. Every save ends by giving the
// buffer back to the control thread and releasing the NV RAM gate; failures are only counted in
// usbx_app_error_count.
//
// A recording always gets a file of its own: when the name built at its first save is taken
// already (two recordings started in the same minute), the name gets a suffix
// "-2", "-3", ... before ".txt" instead of writing into the older file.
#pragma once

#include <stdint.h>

#include "supervision/NvRam.h" // the NV RAM gate: gNvRamUseState, NV_RAM_NORMAL_USE

#define PID_TUNE_FILE_NAME_BYTES 50u
// Suffixes tried after the plain name before the first save fails.
#define PID_TUNE_FILE_NAME_SUFFIXES 99u
#define PID_TUNE_LINE_BYTES 200u

// 1 until the file of the current recording exists with its header (set from the hand-over's
// first-records mark).
extern volatile uint32_t gIsFirstTuningSave;
extern char gPidTuneFileName[PID_TUNE_FILE_NAME_BYTES];

// USB Thread: saves the handed-over buffer (request gIsWritePidTuningFile).
void savePidTuningRecordsToFile(void);
