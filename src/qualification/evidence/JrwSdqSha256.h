// SHA-256 (FIPS 180-4) for the evidence files and the firmware digest: a small context of static
// size, fed in pieces of any length, no heap.
#pragma once

#include <stddef.h>
#include <stdint.h>

#define JRW_SDQ_SHA256_DIGEST_BYTES 32u
#define JRW_SDQ_SHA256_BLOCK_BYTES 64u
// Lower-case hexadecimal text of a digest and its end.
#define JRW_SDQ_SHA256_TEXT_BYTES 65u

typedef struct S_JrwSdqSha256 {
    uint32_t State[8];
    uint64_t Bytes; // bytes taken so far
    uint32_t Used;  // bytes waiting in Buffer
    uint8_t Buffer[JRW_SDQ_SHA256_BLOCK_BYTES];
} S_JrwSdqSha256;
static_assert(sizeof(S_JrwSdqSha256) == 112, "SHA-256 context layout");

void jrwSdqShaInit(S_JrwSdqSha256* context);
void jrwSdqShaUpdate(S_JrwSdqSha256* context, const void* data, size_t length);
// Pads, compresses the last block(s) and writes the digest (big-endian state words).
void jrwSdqShaFinal(S_JrwSdqSha256* context, uint8_t digest[JRW_SDQ_SHA256_DIGEST_BYTES]);
// Compresses one 64-byte block into the state.
void jrwSdqShaTransform(S_JrwSdqSha256* context, const uint8_t block[JRW_SDQ_SHA256_BLOCK_BYTES]);
uint32_t jrwSdqShaRotate(uint32_t value, uint32_t bits); // rotate right

// Lower-case hexadecimal text of a digest (64 characters and the end).
void jrwSdqUsbHex(const uint8_t digest[JRW_SDQ_SHA256_DIGEST_BYTES], char text[JRW_SDQ_SHA256_TEXT_BYTES]);
// Upper-case hexadecimal text of a 16-byte CID (32 characters and the end).
void jrwSdqUsbRawCid(const uint8_t cid[16], char text[33]);
