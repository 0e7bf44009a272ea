// SHA-256 of FIPS 180-4: initial hash values, round constants, message schedule and compression
// as the standard gives them; bytes gathered into 64-byte blocks.
#include "qualification/evidence/JrwSdqSha256.h"

#include <string.h>

namespace {

constexpr uint32_t kInitial[8] = {0x6a09e667u, 0xbb67ae85u, 0x3c6ef372u, 0xa54ff53au,
                                  0x510e527fu, 0x9b05688cu, 0x1f83d9abu, 0x5be0cd19u};

constexpr uint32_t kRound[64] = {
    0x428a2f98u, 0x71374491u, 0xb5c0fbcfu, 0xe9b5dba5u, 0x3956c25bu, 0x59f111f1u, 0x923f82a4u, 0xab1c5ed5u,
    0xd807aa98u, 0x12835b01u, 0x243185beu, 0x550c7dc3u, 0x72be5d74u, 0x80deb1feu, 0x9bdc06a7u, 0xc19bf174u,
    0xe49b69c1u, 0xefbe4786u, 0x0fc19dc6u, 0x240ca1ccu, 0x2de92c6fu, 0x4a7484aau, 0x5cb0a9dcu, 0x76f988dau,
    0x983e5152u, 0xa831c66du, 0xb00327c8u, 0xbf597fc7u, 0xc6e00bf3u, 0xd5a79147u, 0x06ca6351u, 0x14292967u,
    0x27b70a85u, 0x2e1b2138u, 0x4d2c6dfcu, 0x53380d13u, 0x650a7354u, 0x766a0abbu, 0x81c2c92eu, 0x92722c85u,
    0xa2bfe8a1u, 0xa81a664bu, 0xc24b8b70u, 0xc76c51a3u, 0xd192e819u, 0xd6990624u, 0xf40e3585u, 0x106aa070u,
    0x19a4c116u, 0x1e376c08u, 0x2748774cu, 0x34b0bcb5u, 0x391c0cb3u, 0x4ed8aa4au, 0x5b9cca4fu, 0x682e6ff3u,
    0x748f82eeu, 0x78a5636fu, 0x84c87814u, 0x8cc70208u, 0x90befffau, 0xa4506cebu, 0xbef9a3f7u, 0xc67178f2u};

const char kLowerHex[] = "0123456789abcdef";
const char kUpperHex[] = "0123456789ABCDEF";

} // namespace

// Rotates right by bits taken modulo 32. A count of 0 returns the value unchanged, because
// shifting a 32-bit value left by 32 is undefined in C++. For example, rotating 0x00000001 by 1
// gives 0x80000000.
uint32_t jrwSdqShaRotate(uint32_t value, uint32_t bits) {
    bits &= 31u;
    return bits == 0 ? value : (value >> bits) | (value << (32u - bits));
}

// Must run before the first update. It is also needed before hashing another message, because
// final leaves State holding the finished hash and Bytes holding the old length.
void jrwSdqShaInit(S_JrwSdqSha256* context) {
    memcpy(context->State, kInitial, sizeof(kInitial));
    context->Bytes = 0;
    context->Used = 0;
    memset(context->Buffer, 0, sizeof(context->Buffer));
}

// Folds one 64-byte block into State. Each group of four bytes is read big-endian, so bytes 00 01
// 02 03 give w[0] = 0x00010203.
void jrwSdqShaTransform(S_JrwSdqSha256* context, const uint8_t block[JRW_SDQ_SHA256_BLOCK_BYTES]) {
    uint32_t w[64];
    for (uint32_t i = 0; i < 16; ++i) {
        w[i] = (static_cast<uint32_t>(block[4 * i]) << 24) | (static_cast<uint32_t>(block[4 * i + 1]) << 16) |
               (static_cast<uint32_t>(block[4 * i + 2]) << 8) | static_cast<uint32_t>(block[4 * i + 3]);
    }
    // Extends the 16 block words to 64. Each new word uses the words at i-16, i-15, i-7 and i-2,
    // so they must be computed in ascending order.
    for (uint32_t i = 16; i < 64; ++i) {
        const uint32_t s0 = jrwSdqShaRotate(w[i - 15], 7) ^ jrwSdqShaRotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const uint32_t s1 = jrwSdqShaRotate(w[i - 2], 17) ^ jrwSdqShaRotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = context->State[0];
    uint32_t b = context->State[1];
    uint32_t c = context->State[2];
    uint32_t d = context->State[3];
    uint32_t e = context->State[4];
    uint32_t f = context->State[5];
    uint32_t g = context->State[6];
    uint32_t h = context->State[7];
    // Every round shifts the eight working values down by one place. Only e and a take fresh
    // values, from t1 and t2.
    for (uint32_t i = 0; i < 64; ++i) {
        const uint32_t s1 = jrwSdqShaRotate(e, 6) ^ jrwSdqShaRotate(e, 11) ^ jrwSdqShaRotate(e, 25);
        const uint32_t choice = (e & f) ^ (~e & g);
        const uint32_t t1 = h + s1 + choice + kRound[i] + w[i];
        const uint32_t s0 = jrwSdqShaRotate(a, 2) ^ jrwSdqShaRotate(a, 13) ^ jrwSdqShaRotate(a, 22);
        const uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        const uint32_t t2 = s0 + majority;
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // Adds this block's result to the chaining state. Unsigned arithmetic wraps, giving addition
    // modulo 2^32.
    context->State[0] += a;
    context->State[1] += b;
    context->State[2] += c;
    context->State[3] += d;
    context->State[4] += e;
    context->State[5] += f;
    context->State[6] += g;
    context->State[7] += h;
}

// Bytes grows by the full length before any hashing. A whole block is hashed straight from the
// caller's data only while the buffer is empty. For example, with Used 60 and length 70: 4 bytes
// complete the buffer and it is hashed, the next 64 are hashed in place, and 2 stay buffered. A
// length of 0 changes nothing.
void jrwSdqShaUpdate(S_JrwSdqSha256* context, const void* data, size_t length) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    context->Bytes += length;
    while (length > 0) {
        if (context->Used == 0 && length >= JRW_SDQ_SHA256_BLOCK_BYTES) {
            jrwSdqShaTransform(context, bytes);
            bytes += JRW_SDQ_SHA256_BLOCK_BYTES;
            length -= JRW_SDQ_SHA256_BLOCK_BYTES;
            continue;
        }
        size_t take = JRW_SDQ_SHA256_BLOCK_BYTES - context->Used;
        if (take > length) {
            take = length;
        }
        memcpy(context->Buffer + context->Used, bytes, take);
        context->Used += static_cast<uint32_t>(take);
        bytes += take;
        length -= take;
        if (context->Used == JRW_SDQ_SHA256_BLOCK_BYTES) {
            jrwSdqShaTransform(context, context->Buffer);
            context->Used = 0;
        }
    }
}

void jrwSdqShaFinal(S_JrwSdqSha256* context, uint8_t digest[JRW_SDQ_SHA256_DIGEST_BYTES]) {
    // The message length in bits, which wraps modulo 2^64.
    const uint64_t bits = context->Bytes * 8u;
    uint32_t used = context->Used;
    // Used is always below 64 here, because update hashes the buffer as soon as it fills, so the
    // 0x80 byte always fits. With Used 55, used becomes 56 and the length fits in bytes 56 to 63.
    // With Used 56, used becomes 57 and a second block is needed.
    context->Buffer[used++] = 0x80u;
    if (used > JRW_SDQ_SHA256_BLOCK_BYTES - 8u) {
        // No room for the length: this block is padded out and a block of zeros follows.
        memset(context->Buffer + used, 0, JRW_SDQ_SHA256_BLOCK_BYTES - used);
        jrwSdqShaTransform(context, context->Buffer);
        used = 0;
    }
    memset(context->Buffer + used, 0, JRW_SDQ_SHA256_BLOCK_BYTES - 8u - used);
    // Writes the bit length big-endian into the last eight bytes: i = 0 puts the lowest byte at
    // byte 63.
    for (uint32_t i = 0; i < 8; ++i) {
        context->Buffer[JRW_SDQ_SHA256_BLOCK_BYTES - 1u - i] = static_cast<uint8_t>(bits >> (8u * i));
    }
    jrwSdqShaTransform(context, context->Buffer);
    // Emits the digest big-endian, one state word after another.
    for (uint32_t i = 0; i < 8; ++i) {
        digest[4 * i] = static_cast<uint8_t>(context->State[i] >> 24);
        digest[4 * i + 1] = static_cast<uint8_t>(context->State[i] >> 16);
        digest[4 * i + 2] = static_cast<uint8_t>(context->State[i] >> 8);
        digest[4 * i + 3] = static_cast<uint8_t>(context->State[i]);
    }
    // Only Used is cleared here. State and Bytes keep their final values, so a new message needs
    // init.
    context->Used = 0;
}

// Writes lowercase hex, high nibble first, two characters per digest byte, then a terminating
// zero. For example, byte 0xA5 becomes "a5".
void jrwSdqUsbHex(const uint8_t digest[JRW_SDQ_SHA256_DIGEST_BYTES], char text[JRW_SDQ_SHA256_TEXT_BYTES]) {
    for (uint32_t i = 0; i < JRW_SDQ_SHA256_DIGEST_BYTES; ++i) {
        text[2 * i] = kLowerHex[digest[i] >> 4];
        text[2 * i + 1] = kLowerHex[digest[i] & 0xFu];
    }
    text[2 * JRW_SDQ_SHA256_DIGEST_BYTES] = '\0';
}

// Formats the 16 CID bytes the same way but in uppercase, giving 32 characters and a terminator.
// For example, 0xA5 becomes "A5".
void jrwSdqUsbRawCid(const uint8_t cid[16], char text[33]) {
    for (uint32_t i = 0; i < 16; ++i) {
        text[2 * i] = kUpperHex[cid[i] >> 4];
        text[2 * i + 1] = kUpperHex[cid[i] & 0xFu];
    }
    text[32] = '\0';
}
