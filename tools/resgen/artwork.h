// Our artwork of the display's pixelmaps: one drawing per pixelmap id, from what its name says it
// shows, and the pixel stream of each in the pixelmap's format.
#pragma once

#include "canvas.h"
#include "glyphs.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace resgen {

// The fonts the artwork writes its labels with.
struct ArtFonts {
    const Font& system;
    const Font& bold24;
    const Font& bold30;
    const Font& bold36;
    const Font& bold50;
};

// The colours of the artwork, taken from the colour table where it has them.
namespace palette {
inline const Rgba navy = rgb565(0x000C);
inline const Rgba light_blue = rgb565(0x057D);
inline const Rgba dark_blue = rgb565(0x03D7);
inline const Rgba light_grey = rgb565(0xCE79);
inline const Rgba dark_grey = rgb565(0x73CF);
inline const Rgba white = rgb565(0xF79E);
inline const Rgba black = rgb(0x000000);
inline const Rgba yellow = rgb565(0xFE20);
inline const Rgba red = rgb565(0xF800);
inline const Rgba green = rgb565(0x2444);
inline const Rgba orange = rgb(0xFF7A1A);
} // namespace palette

enum class Format { Argb, ArgbOpaque, Rgb565 };

struct PixelmapArt {
    int id = 0;
    std::string name; // after GX_PIXELMAP_ID_ (or the whole macro for ids 1 to 4)
    int width = 0;
    int height = 0;
    Format format = Format::Argb;
    std::function<void(Canvas&, const ArtFonts&)> draw;
};

// Ids 1 to 115 in order.
std::vector<PixelmapArt> pixelmap_art();
// The parts of the list: the small images (icons.cpp) and the large ones (backgrounds.cpp).
void add_icons(std::vector<PixelmapArt>& out);
void add_backgrounds(std::vector<PixelmapArt>& out);

// The pixelmap's pixels in its format: 32-bit 0xAARRGGBB or 16-bit RGB565, little-endian.
std::vector<std::uint8_t> pixel_stream(const PixelmapArt& art, const Canvas& canvas);
int pixel_bytes(Format f);

} // namespace resgen
