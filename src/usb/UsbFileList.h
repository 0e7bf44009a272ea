// The file lists of the committed drive: the update images (".imx" names) and the sound clips
// (W00.WAV to W24.WAV) found in its root directory, listed once at the start of each session.
//
// The directory listing takes the size of gCurrentFileName: a name of 50 characters or more does
// not fit it with its terminating zero and is skipped, never cut (a cut name would name another
// file or none). A name with a character FAT does not allow in a name (a control character or
// one of " * / : < > ? \ |, from a damaged directory) is not listed either: a path separator in
// it would make a job open another path than the entry's.
#pragma once

#include <stdint.h>

#include "tx_api.h"

// Lists the root of `media` into the lists; 0 after a complete listing (an empty root too), or
// the file system's status of a failed directory read (counted in usbx_app_error_count).
UINT makeFileList(void);
// Puts gCurrentFileName into the list its name belongs to, if there is room.
void testAndSaveFilename(void);
// 1 when the name is longer than 4 characters and ends in ".imx" in any case.
uint32_t isUsbUpdateImageName(const uint8_t* name, uint32_t length);
// 1 with the clip number when the name is W, two digits, ".WAV" (any case) and the number is
// below 25.
uint32_t getUsbWaveFileNumber(const uint8_t* name, uint32_t length, uint32_t* number);
void eraseUpdateFileName(uint32_t slot);
