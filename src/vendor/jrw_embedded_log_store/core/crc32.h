#pragma once
// CRC-32/ISO-HDLC: reflected polynomial 0xEDB88320, initial value and final XOR 0xFFFFFFFF.
// Every on-media format of the log store and several records of the SD service use it.

#include <cstddef>
#include <cstdint>

// CRC of `length` bytes; a null pointer or a zero length gives 0.
uint32_t jrw_crc32(const uint8_t* bytes, size_t length);

// The same value computed bit by bit without a table; the reference the fast form is checked
// against.
uint32_t jrw_crc32_bitwise(const uint8_t* bytes, size_t length);
