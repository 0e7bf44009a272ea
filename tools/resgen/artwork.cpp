/*
 * Turns each pixelmap drawing into the bytes of its format and gathers the full pixelmap list.
 * pixelmap_art merges the icon and background parts and sorts them by id, so the order in which
 * the parts add entries does not matter; pixel_stream walks the canvas pixels and packs each one
 * as RGB565 or 32-bit, low byte first.
 */
#include "artwork.h"

#include <algorithm>
#include <map>

namespace resgen {

int pixel_bytes(Format f) {
    return f == Format::Rgb565 ? 2 : 4;
}

std::vector<std::uint8_t> pixel_stream(const PixelmapArt& art, const Canvas& canvas) {
    std::vector<std::uint8_t> out;
    for (std::uint32_t p : canvas.argb()) {
        if (art.format == Format::Rgb565) {
            const std::uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // Keeps the top 5, 6 and 5 bits: 0xFF8040 gives r 31, g 32, b 8, so v is 0xFC08,
            // written as 0x08 then 0xFC.
            const auto v = static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
            out.push_back(static_cast<std::uint8_t>(v & 0xFF));
            out.push_back(static_cast<std::uint8_t>(v >> 8));
            continue;
        }
        if (art.format == Format::ArgbOpaque) {
            p |= 0xFF000000u;
        }
        for (int k = 0; k < 4; ++k) {
            out.push_back(static_cast<std::uint8_t>(p >> (8 * k)));
        }
    }
    return out;
}

std::vector<PixelmapArt> pixelmap_art() {
    std::vector<PixelmapArt> all;
    add_icons(all);
    add_backgrounds(all);
    std::sort(all.begin(), all.end(), [](const PixelmapArt& a, const PixelmapArt& b) { return a.id < b.id; });
    return all;
}

} // namespace resgen
