#pragma once
// Little-endian field codecs, byte by byte, so no alignment is required.

#include <cstdint>

uint16_t jrw_decode_u16_le(const uint8_t* bytes);
uint32_t jrw_decode_u32_le(const uint8_t* bytes);
uint64_t jrw_decode_u64_le(const uint8_t* bytes);
void jrw_encode_u16_le(uint8_t* bytes, uint16_t value);
void jrw_encode_u32_le(uint8_t* bytes, uint32_t value);
void jrw_encode_u64_le(uint8_t* bytes, uint64_t value);
