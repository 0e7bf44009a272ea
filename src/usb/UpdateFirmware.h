// Firmware update from an update image on the drive (USB Thread): the file is checked whole,
// its code image is staged in the QSPI NOR flash and verified, then its sound image, and the
// code flash is rewritten from the staged copy by a routine running from RAM, which resets the
// unit. Until that hand-over the running firmware and its code flash are untouched: every
// failure ends with a progress failure code and the unit keeps running.
//
// Order of the work, shown in gGenericProgressStep: 1 open, 2 header and its CRC, 3 layout,
// machine and the payload CRCs, 4 erase of the staging area, 5 programming of the code image,
// 6 its CRC, then erase, programming and CRC of the sound area, 10 the hand-over. The sound area
// is erased only once the code image is staged and verified, so that a refused or failing image
// leaves the alarm sound clips in place; when a failure comes after the sound area was erased,
// gUsbSoundClipsLost tells the operator interface that the clips are gone until they are loaded
// again.
//
// The sound player is held off the QSPI flash for the whole of the QSPI work, and the flash is
// back in memory-window mode on every way out.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "fx_api.h"

// QSPI layout of an update (memory-window addresses).
#define TLQ_UPDATE_QSPI_SOUND_ADDRESS 0x60480000u
#define TLQ_UPDATE_QSPI_SECTORS 144u           // every byte an update may write
#define TLQ_UPDATE_QSPI_STAGING_SECTORS 64u    // the code image's 4 MiB
#define TLQ_UPDATE_QSPI_SOUND_FIRST_SECTOR 72u // the sound area starts at 0x60480000
#define TLQ_UPDATE_QSPI_READY_POLLS 10000000u

// Runs the update of gUpdateFileNameList[gUpdateFileNameIndex]; returns only when it failed.
void updateFirmware(void);

// Reads `length` bytes from the file's position in pieces of at most 1024 bytes and programs them
// to the QSPI flash from `destination`; progress bytes done x 100 / length after each piece. 1, or
// 0 on a failed or short read or a failed programming.
uint32_t programUpdateRegionFromFile(FX_FILE* file, uint32_t destination, uint32_t length);
// Programs 1024 bytes from `source` as four page programs. 1, or 0 on the first failure.
uint32_t programUpdateQspiBlock(uint32_t destination, const uint8_t* source);
// 1 once the flash reports no write in progress; 0 after TLQ_UPDATE_QSPI_READY_POLLS polls.
uint32_t waitForUpdateQspiReady(void);

// The hand-over: flash driver refreshed, watchdog refreshed, metrics finished as successful, then
// the RAM routine with `validation_key`. The routine never returns with the agreed key; if it
// returns, nothing was installed and the update ends as a failure (902).
void updateFirmwareHandOver(uint32_t validation_key);
