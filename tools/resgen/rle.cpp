/*
 * Packs a stream of fixed-size pixels into the header-byte packets of rle.h, and unpacks them
 * again. rle_compress walks the pixels once; at each position it picks either a repeat packet or a
 * literal packet of up to 128 pixels. rle_expand replays the packets and checks the result against
 * the expected pixel count.
 */
#include "rle.h"

#include <algorithm>
#include <cstring>

namespace resgen {

namespace {

// The 7-bit count field holds count − 1, so one packet covers 1 to 128 pixels; runs and literals
// are both capped here.
constexpr std::size_t kMaxPacket = 128;

bool same(const std::uint8_t* a, const std::uint8_t* b, int n) {
    return std::memcmp(a, b, static_cast<std::size_t>(n)) == 0;
}

} // namespace

std::vector<std::uint8_t> rle_compress(const std::vector<std::uint8_t>& pixels, int pixel_bytes) {
    // Trailing bytes that do not fill a whole pixel are ignored.
    const std::size_t n = pixels.size() / static_cast<std::size_t>(pixel_bytes);
    const auto at = [&](std::size_t i) { return pixels.data() + i * static_cast<std::size_t>(pixel_bytes); };
    // A repeat is worth a packet of its own from two pixels on (from three for one-byte pixels).
    const std::size_t min_run = pixel_bytes == 1 ? 3 : 2;
    // Counts the pixels from i that equal pixel i, without passing the end or kMaxPacket; the
    // result is always at least 1.
    const auto run_length = [&](std::size_t i) {
        std::size_t r = 1;
        while (i + r < n && r < kMaxPacket && same(at(i), at(i + r), pixel_bytes)) {
            ++r;
        }
        return r;
    };
    std::vector<std::uint8_t> out;
    std::size_t i = 0;
    while (i < n) {
        const std::size_t r = run_length(i);
        if (r >= min_run) {
            // Example: five equal two-byte pixels give header 0x84, then that pixel once.
            out.push_back(static_cast<std::uint8_t>(0x80 | (r - 1)));
            out.insert(out.end(), at(i), at(i) + pixel_bytes);
            i += r;
            continue;
        }
        std::size_t lit = 1;
        // A literal grows until the next position starts a run long enough for a repeat packet.
        // With two-byte pixels, A B C C gives a literal A B (header 0x01), then a repeat of C
        // (0x81).
        while (i + lit < n && lit < kMaxPacket && run_length(i + lit) < min_run) {
            ++lit;
        }
        out.push_back(static_cast<std::uint8_t>(lit - 1));
        out.insert(out.end(), at(i), at(i + lit));
        i += lit;
    }
    return out;
}

bool rle_expand(const std::vector<std::uint8_t>& data, int pixel_bytes, std::size_t pixel_count,
                std::vector<std::uint8_t>& pixels) {
    const auto pb = static_cast<std::size_t>(pixel_bytes);
    pixels.clear();
    std::size_t i = 0;
    while (i < data.size()) {
        const std::uint8_t h = data[i++];
        const std::size_t count = (h & 0x7Fu) + 1u;
        // A packet that would go past pixel_count is rejected before anything is copied.
        if (pixels.size() / pb + count > pixel_count) {
            return false;
        }
        if (h & 0x80) {
            if (i + pb > data.size()) {
                return false;
            }
            for (std::size_t k = 0; k < count; ++k) {
                pixels.insert(pixels.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
                              data.begin() + static_cast<std::ptrdiff_t>(i + pb));
            }
            i += pb;
        } else {
            if (i + count * pb > data.size()) {
                return false;
            }
            pixels.insert(pixels.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
                          data.begin() + static_cast<std::ptrdiff_t>(i + count * pb));
            i += count * pb;
        }
    }
    // Data that runs out early leaves too few pixels, which fails here.
    return pixels.size() == pixel_count * pb;
}

} // namespace resgen
