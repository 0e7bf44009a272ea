#include "sim/devices/crc_unit.h"

namespace sim {

int CrcUnit::open() {
    if (faults_.open_fails) {
        return 1;
    }
    open_ = true;
    return 0;
}

int CrcUnit::close() {
    open_ = false;
    return 0;
}

void CrcUnit::power_on() {
    open_ = false;
    calculations_ = 0;
}

int CrcUnit::calculate(const std::uint32_t* words, std::size_t count, std::uint32_t seed,
                       std::uint32_t* result) {
    if (!open_ || faults_.calculate_fails || result == nullptr) {
        return 1;
    }
    ++calculations_;
    *result = compute(words, count, seed);
    return 0;
}

std::uint32_t CrcUnit::compute(const std::uint32_t* words, std::size_t count, std::uint32_t seed) {
    std::uint32_t crc = seed;
    for (std::size_t i = 0; i < count; ++i) {
        crc ^= words[i];
        for (int bit = 0; bit < 32; ++bit) {
            crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
        }
    }
    return crc;
}

} // namespace sim
