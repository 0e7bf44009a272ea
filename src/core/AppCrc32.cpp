/*
 * Computes the word-wise CRC-32 on the CRC unit, with interrupts held off around the call, and
 * falls back to a bitwise software loop of the same value when the unit reports an error.
 */
#include "core/AppCrc32.h"

#include <string.h>

#include "synergy_gen/hal_data.h"
#include "tx_api.h"

uint32_t AppCrc32WordsSoftware(const void* words, uint32_t num_words, uint32_t seed) {
    const uint8_t* bytes = static_cast<const uint8_t*>(words);
    uint32_t crc = seed;
    for (uint32_t i = 0; i < num_words; ++i) {
        uint32_t word;
        memcpy(&word, bytes + 4u * i, sizeof(word)); // the words lie little-endian in memory
        crc ^= word;
        // Each word is XORed into the running value, then 32 shifts feed bits out from bit 31,
        // applying the polynomial when the bit shifted out was set.
        for (int bit = 0; bit < 32; ++bit) {
            crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
        }
    }
    return crc;
}

bool AppCrc32WordsOnUnit(const void* words, uint32_t num_words, uint32_t seed, uint32_t* result) {
    uint32_t crc = 0;
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    const ssp_err_t err = g_crc.p_api->calculate(g_crc.p_ctrl, words, num_words, seed, &crc);
    tx_interrupt_control(posture);
    if (err != SSP_SUCCESS) {
        return false;
    }
    *result = crc;
    return true;
}

uint32_t AppCrc32Words(const void* words, uint32_t num_words, uint32_t seed) {
    uint32_t result = 0;
    // On failure the unit leaves result at 0, which is ignored.
    if (AppCrc32WordsOnUnit(words, num_words, seed, &result)) {
        return result;
    }
    return AppCrc32WordsSoftware(words, num_words, seed);
}
