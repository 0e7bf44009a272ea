// Configuration records and data-flash images for tests, built independently of the firmware's
// own encoder: the CRC here is the byte form of the copies' CRC (polynomial 0x04C11DB7, not
// reflected, no final inversion, bytes of each 4-byte group taken in the order 3, 2, 1, 0).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "core/AppVeeprom.h"
#include "sim/devices/data_flash.h"

namespace tlq::test {

inline std::uint32_t reference_crc(const std::uint8_t* bytes, std::size_t size, std::uint32_t seed) {
    std::uint32_t crc = seed;
    for (std::size_t group = 0; group + 4 <= size; group += 4) {
        for (int k = 3; k >= 0; --k) {
            crc ^= static_cast<std::uint32_t>(bytes[group + static_cast<std::size_t>(k)]) << 24;
            for (int bit = 0; bit < 8; ++bit) {
                crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
            }
        }
    }
    return crc;
}

// A configured unit's record at generation `generation`.
inline S_Config configured_record(std::uint32_t generation) {
    S_Config r;
    AppConfigBuildFactoryDefaults(&r, 0);
    r.Sys_UpdateCount = generation;
    r.Sys_SerialNumber = 41234;
    r.Sys_ModelNumber = 7;
    std::strcpy(r.PartId, "TLQ-170-A");
    r.Ui_AccessCodes.Operator = 1357;
    r.Door_1_ClosedCounts = 1200;
    r.Door_1_AjarCounts = 3400;
    r.Is_4_20_Calibrated = 3;
    r.Counts_4_ma_Out = 812;
    r.Counts_20_ma_Out = 4010;
    r.MainTemp_SetPoint = 41.5f;
    r.MainTemp_Offset = -0.4f;
    r.R_RTC__RADJ_b_PMADJ = 1;
    r.R_RTC__RADJ_b_ADJ = 17;
    return r;
}

// One copy as it lies in data flash.
inline std::string copy_image(const S_Config& record, bool break_crc = false) {
    std::string copy(VEEPROM_SIZEOF_STRUCTURE, '\0');
    std::memcpy(copy.data(), &record, sizeof(record));
    std::uint32_t crc =
        reference_crc(reinterpret_cast<const std::uint8_t*>(copy.data()), VEEPROM_SIZEOF_CONFIG_DATA, 0);
    if (break_crc) {
        crc ^= 0x00010000u;
    }
    std::memcpy(copy.data() + VEEPROM_SIZEOF_CONFIG_DATA, &crc, sizeof(crc));
    return copy;
}

// A whole data-flash image: blank, with the given copies in place (empty string: blank copy).
inline std::string flash_image(const std::string& copy0, const std::string& copy1, char blank = '\xFF') {
    std::string image(sim::DataFlash::kSize, blank);
    if (!copy0.empty()) {
        image.replace(0, copy0.size(), copy0);
    }
    if (!copy1.empty()) {
        image.replace(VEEPROM_BLOCK_1 - VEEPROM_BLOCK_0, copy1.size(), copy1);
    }
    return image;
}

// Equal byte strings, or where the first difference lies.
inline ::testing::AssertionResult same_bytes(const std::string& expected, const std::string& actual) {
    if (expected == actual) {
        return ::testing::AssertionSuccess();
    }
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) {
        ++at;
    }
    return ::testing::AssertionFailure()
           << "sizes " << expected.size() << " and " << actual.size() << ", first difference at byte " << at;
}

inline std::string record_bytes(const S_Config& r) {
    return std::string(reinterpret_cast<const char*>(&r), sizeof(r));
}

} // namespace tlq::test
