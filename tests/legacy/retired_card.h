// Helpers of the retired services' tests over FAT volumes in memory: little-endian fields of the
// bytes a test expects on the card, and the ready-FAT branch's passes.
#pragma once

#include <cstdint>
#include <string>

#include "legacy/SdRetiredServices.h"

namespace tlq::test {

inline void put32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<char>(v >> (8 * i));
    }
}
inline void put64(std::string& b, std::size_t at, std::uint64_t v) {
    put32(b, at, static_cast<std::uint32_t>(v));
    put32(b, at + 4, static_cast<std::uint32_t>(v >> 32));
}

// Passes of the ready-FAT branch until `done` or `limit` passes; the passes taken.
template <typename Done> int passes_until(Done done, int limit) {
    int n = 0;
    while (!done() && n < limit) {
        serviceSdRetiredFatCardWork();
        ++n;
    }
    return n;
}

} // namespace tlq::test
