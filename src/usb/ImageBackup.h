// Backup of the running image to the drive (USB Thread): the code flash and 4 MiB of the QSPI
// flash from the sound area on, written as an update image under a temporary name and then
// swapped in for the final name. A previous file of the final name is moved to the backup name
// until the new one is in place, and put back when the swap fails, so that the drive keeps either
// the previous image or the new one under the final name. (The earlier release writes the final
// name directly.)
#pragma once

#include <stdint.h>

#include "core/AppRelease.h"

#define USB_IMAGE_FINAL_FILE_NAME APP_IMAGE_FILE_NAME
#define USB_IMAGE_TEMP_FILE_NAME "TLQ_IMAGE.TMP"
#define USB_IMAGE_BACKUP_FILE_NAME "TLQ_IMAGE.BAK"
#define USB_IMAGE_VERSION_TEXT APP_VERSION_TEXT
// Ends the title after the version and the file name.
#define USB_IMAGE_RIGHTS_NOTICE "Copyright ZOZU. All rights reserved."
#define USB_IMAGE_SOUND_ADDRESS 0x60480000u
#define USB_IMAGE_SOUND_BYTES 0x400000u
#define USB_IMAGE_FILE_BYTES 0x800100u

// Writes the backup; the progress word ends at 1000, or 900 for a drive failure and 901 when
// the sensor thread does not stop or the CRC unit fails.
void saveUpdateImageToUSB(void);
