// The update image (".imx"): a 256-byte header, the 4 MiB code image and an optional sound
// image, and the checks that decide whether a file may be installed: layout against the file
// size, format version, machine mask, header CRC and payload CRCs.
//
// CRC rule (header, code image and sound image alike): CRC-32 polynomial 0x04C11DB7, not
// reflected, seed 57, no final inversion, over consecutive little-endian 32-bit words each taken
// from bit 31 down; a trailing part of fewer than four bytes is not fed. A region read in pieces
// is fed piece by piece, the result of one piece seeding the next. The CRC unit computes it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "fx_api.h"

#define TLQ_UPDATE_HEADER_BYTES 256u
#define TLQ_UPDATE_TITLE_BYTES 128u
#define TLQ_UPDATE_HEADER_CRC_BYTES 252u // bytes 0..251 are covered by the header CRC
#define TLQ_UPDATE_FORMAT_VERSION 1u
#define TLQ_UPDATE_MAIN_MAX_BYTES 0x400000u  // the whole code flash
#define TLQ_UPDATE_AUDIO_MAX_BYTES 0x480000u // the QSPI sound image at most
#define TLQ_UPDATE_BLOCK_SIZE 1024u
#define CRC_SEED_FOR_UPDATE 57u
#define IMX_USB_TRANSFER_BYTES 1024u
#define UPDATE_FOR_TLQ_BIT 0x1u
#define UPDATE_FOR_VUNE_BIT 0x2u

typedef struct S_UpdateHeaderStructure {
    uint8_t Title[TLQ_UPDATE_TITLE_BYTES];
    uint32_t UpdateVersion;
    uint32_t MachineMask;
    uint32_t MainCodeLength;
    uint32_t MainCodeCrc;
    uint32_t IoCodeLength;
    uint32_t IoCodeCrc;
    uint32_t AudioLength;
    uint32_t AudioCrc;
    uint32_t Spares[23];
    uint32_t Crc;
} S_UpdateHeaderStructure;

static_assert(sizeof(S_UpdateHeaderStructure) == TLQ_UPDATE_HEADER_BYTES, "update header size");
static_assert(offsetof(S_UpdateHeaderStructure, UpdateVersion) == 128, "update header layout");
static_assert(offsetof(S_UpdateHeaderStructure, MachineMask) == 132, "update header layout");
static_assert(offsetof(S_UpdateHeaderStructure, MainCodeLength) == 136, "update header layout");
static_assert(offsetof(S_UpdateHeaderStructure, MainCodeCrc) == 140, "update header layout");
static_assert(offsetof(S_UpdateHeaderStructure, IoCodeLength) == 144, "update header layout");
static_assert(offsetof(S_UpdateHeaderStructure, IoCodeCrc) == 148, "update header layout");
static_assert(offsetof(S_UpdateHeaderStructure, AudioLength) == 152, "update header layout");
static_assert(offsetof(S_UpdateHeaderStructure, AudioCrc) == 156, "update header layout");
static_assert(offsetof(S_UpdateHeaderStructure, Spares) == 160, "update header layout");
static_assert(offsetof(S_UpdateHeaderStructure, Crc) == 252, "update header layout");

// The header of the file being checked or written.
extern S_UpdateHeaderStructure gUpdateHeader;

// Decodes the 256 header bytes as stored (little-endian fields).
void updateHeaderDecode(const uint8_t* bytes, S_UpdateHeaderStructure* header);
void updateHeaderEncode(const S_UpdateHeaderStructure* header, uint8_t* bytes);

// 1 when version, lengths and the sound CRC rule hold and the file size is exactly the header
// plus both images; else 0.
uint32_t isTlqUpdateLayoutValid(const S_UpdateHeaderStructure* header, uint64_t file_size);
// 1 when the machine mask names the machine type (MACHINE_TYPE_TLQ needs bit 0, MACHINE_TYPE_VUNE
// bit 1; any other type fits nothing).
uint32_t isTlqUpdateMachineAccepted(uint32_t machine_mask, uint32_t machine_type);
// CRC of `length` bytes (whole words only) chained from `seed`; 0 when the CRC unit fails.
uint32_t updateImageCrc(const void* data, uint32_t length, uint32_t seed, uint32_t* result);
// CRC of header bytes 0..251 (the stored bytes); 0 when the CRC unit fails.
uint32_t updateHeaderCrc(const uint8_t* header_bytes, uint32_t* result);

// Reads `length` bytes from the file's position in pieces of at most 1024 bytes and chains the
// CRC over them from seed 57. 1 with the CRC; 0 on a missing argument, a failed or short read or
// a CRC unit error. A length of 0 gives CRC 0.
uint32_t calculateUpdateFileRegionCrc(FX_FILE* file, uint32_t length, uint32_t* result);
// 1 when the code and sound images of the open file match the header's CRCs (under the stop
// handshake with the sensor thread); the file is left positioned at offset 256.
uint32_t preflightTlqUpdatePayloads(FX_FILE* file, const S_UpdateHeaderStructure* header);
