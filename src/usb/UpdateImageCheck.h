// Whole-file acceptance of an update image, in this order: open, read the 256-byte header, header
// CRC (under the stop handshake), layout against the file size, machine mask against the
// configured machine type, payload CRCs. There is no proof of origin beyond these checks.
#pragma once

#include <stdint.h>

#include "fx_api.h"

typedef enum E_UpdateImageVerdict {
    UPDATE_IMAGE_ACCEPTED = 0,
    UPDATE_IMAGE_OPEN_FAILED = 1,
    UPDATE_IMAGE_HEADER_READ_FAILED = 2,
    UPDATE_IMAGE_HANDSHAKE_FAILED = 3, // the sensor thread did not stop
    UPDATE_IMAGE_HEADER_CRC = 4,
    UPDATE_IMAGE_LAYOUT = 5,
    UPDATE_IMAGE_MACHINE = 6,
    UPDATE_IMAGE_PAYLOAD = 7,
} E_UpdateImageVerdict;

// The verdict and file-system status of the last check (for a debugger and the tests).
typedef struct S_UpdateImageCheckStatus {
    uint32_t Verdict; // E_UpdateImageVerdict
    uint32_t Status;  // file-system status of a failed open or read, else 0
    uint32_t Checks;  // checks run since start
} S_UpdateImageCheckStatus;
extern S_UpdateImageCheckStatus gUpdateImageCheckStatus;

// Bytes 8 to 15 of the title of the last image whose header CRC matched, and a terminating zero
// (the version digits of an image the backup wrote). Nothing reads it in this release.
#define UPDATE_IO_TARGET_VERSION_BYTES 10u
extern uint8_t gIoTargetSoftwareVersion[UPDATE_IO_TARGET_VERSION_BYTES];

// Checks the file `name` on `check_media` with `file` as its record; fills gUpdateHeader. When
// the result is not UPDATE_IMAGE_OPEN_FAILED the file is open and the caller closes it; an
// accepted file is positioned at the code image (offset 256). A file whose layout is valid has
// its size stored as ImageBytes of the transfer metrics.
E_UpdateImageVerdict checkUpdateImageFile(FX_MEDIA* check_media, const char* name, FX_FILE* file);
