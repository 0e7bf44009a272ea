// CRC-32 of the configuration copies, the NV RAM blocks and the update images: polynomial
// 0x04C11DB7, not reflected, a seed per calculation, no final inversion, over little-endian
// 32-bit words each taken from bit 31 down. The CRC unit computes it; when the unit is not
// available (it failed to open or refuses the calculation) the same value is computed in
// software, so a failed unit never makes good data look corrupt.
//
// The unit keeps the running value in its registers while it is fed, and several threads use it
// (the configuration commit on the Misc thread, the System Monitor, the USB thread): each
// calculation runs with interrupts disabled, so that no other calculation can start in the middle
// of it.
#pragma once

#include <stdint.h>

uint32_t AppCrc32Words(const void* words, uint32_t num_words, uint32_t seed);
// One calculation on the unit alone, made atomic in the same way: false (and *result untouched)
// when the unit is not available, for callers that treat that as a failure.
bool AppCrc32WordsOnUnit(const void* words, uint32_t num_words, uint32_t seed, uint32_t* result);
uint32_t AppCrc32WordsSoftware(const void* words, uint32_t num_words, uint32_t seed);
