// Sound clip loading: the clip files W00.WAV .. W24.WAV listed from the drive's root are checked
// completely, then the QSPI flash's sound area is erased, the clips are written one after another
// on 256-byte page boundaries and last the index (start addresses and byte counts) is written and
// read back. The player (misc/MiscAudioPlayer.h) reads clips through that index.
//
// Accepted clip: RIFF/WAVE, PCM, mono, 44100 samples per second, 16 bits, and a "data" chunk whose
// 8-byte header ends within the first 900 bytes of the file, with an even, non-zero byte count
// that lies inside the file. The player is held (no clip plays, none starts) from the erase until
// the index is written, and the flash is back in memory-window mode on every exit.
//
// Progress (gGenericProgressPercent): 0..100 through the check, erase and write passes; 1000 on
// success; 902 no drive or no clip listed; 901 a clip missing, doubled, unreadable or refused, or
// the clips too large together (the sound area is untouched then); 900 the flash failed (erase,
// program, ready time-out, a page beyond the area, an index that does not read back).
#pragma once

#include <stdint.h>

#include "misc/MiscAudioPlayer.h"

#define AUDIO_QSPI_TABLE_WORDS 64u
#define AUDIO_QSPI_PAGE_BYTES 256u
#define AUDIO_QSPI_SECTOR_COUNT 56u
#define AUDIO_QSPI_SECTOR_BYTES 0x10000u
#define AUDIO_QSPI_AREA_END 0x60800000u
// Clip numbers 0..24: as many as the clip list holds.
#define AUDIO_CLIP_NUMBERS 25u
// The header is checked on the first 1024 bytes; the "data" chunk header must end within 900.
#define AUDIO_WAVE_HEADER_READ_BYTES 1024u
#define AUDIO_WAVE_DATA_CHUNK_LIMIT 900u
#define AUDIO_IMAGE_BUF_BYTES 1030u
// Polls of the flash's write-in-progress bit before an erase or a page program counts as failed.
#define AUDIO_QSPI_READY_POLLS 10000000u

// File headers and page data of the clip job.
extern uint8_t imageBuf[AUDIO_IMAGE_BUF_BYTES];

// USB Thread: loads the listed clips (request gIsLoadAudioFiles).
void readAndSaveAudioFiles(void);
// The offset of the first sample byte when the header in imageBuf[0 .. bytes_read) is accepted,
// else 0. *byte_count is the "data" length when a "data" chunk was found, else 0.
uint32_t isValidWaveFileHeader(uint32_t bytes_read, uint32_t* byte_count);
