// Sound clip files as a drive carries them: a WAV header with its "fmt " chunk, an optional
// chunk before "data", and samples made from a seed, written onto a fresh FAT drive image.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sim/media/usb_drive_image.h"

namespace tlq::test::clips {

struct Wav {
    std::uint32_t data_bytes = 2000;
    std::uint32_t rate = 44100;
    std::uint16_t channels = 1;
    std::uint16_t bits = 16;
    std::uint32_t extra_chunk = 0; // bytes of a "LIST" chunk before "data" (its header not counted)
    std::int64_t declared = -1;    // "data" length written, when not data_bytes
    std::uint32_t seed = 1;
};

inline void put16(std::string& s, std::size_t at, std::uint32_t v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>(v >> 8 & 0xFF);
}
inline void put32(std::string& s, std::size_t at, std::uint32_t v) {
    put16(s, at, v & 0xFFFF);
    put16(s, at + 2, v >> 16);
}

inline std::string sample_bytes(std::uint32_t bytes, std::uint32_t seed) {
    std::string s(bytes, '\0');
    for (std::uint32_t i = 0; i < bytes; ++i) {
        s[i] = static_cast<char>((i * 7u + seed * 131u + (i >> 8) * 3u) & 0xFF);
    }
    return s;
}

inline std::string make_wav(const Wav& w) {
    const std::uint32_t list = w.extra_chunk != 0 ? 8 + w.extra_chunk : 0;
    std::string h(36 + list + 8, '\0');
    std::memcpy(h.data(), "RIFF", 4);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    put32(h, 16, 16);
    put16(h, 20, 1);
    put16(h, 22, w.channels);
    put32(h, 24, w.rate);
    put32(h, 28, w.rate * w.channels * w.bits / 8);
    put16(h, 32, w.channels * w.bits / 8);
    put16(h, 34, w.bits);
    if (list != 0) {
        std::memcpy(h.data() + 36, "LIST", 4);
        put32(h, 40, w.extra_chunk);
        std::fill(h.begin() + 44, h.begin() + 44 + w.extra_chunk, 'x');
    }
    std::memcpy(h.data() + 36 + list, "data", 4);
    put32(h, 40 + list, w.declared >= 0 ? static_cast<std::uint32_t>(w.declared) : w.data_bytes);
    std::string file = h + sample_bytes(w.data_bytes, w.seed);
    put32(file, 4, static_cast<std::uint32_t>(file.size() - 8));
    return file;
}

struct ClipFile {
    std::string name;
    Wav wav;
};

inline bool make_clip_drive(const std::string& path, const std::vector<ClipFile>& files) {
    if (!sim::make_usb_drive_image(path, 16, 16)) {
        return false;
    }
    for (const ClipFile& f : files) {
        if (!sim::usb_drive_put_bytes(path, "/" + f.name, make_wav(f.wav))) {
            return false;
        }
    }
    return true;
}

} // namespace tlq::test::clips
