// Writes the generated resource data as C++ source in the layout clang-format keeps.
#pragma once

#include "artwork.h"
#include "glyphs.h"

#include <cstdint>
#include <string>
#include <vector>

namespace resgen {

struct GeneratedFile {
    std::string name; // file name inside the output folder
    std::string text;
};

struct CompressedPixelmap {
    const PixelmapArt* art;
    std::vector<std::uint8_t> data;
};

std::vector<GeneratedFile> emit_fonts(const std::vector<Font>& fonts);
std::vector<GeneratedFile> emit_pixelmaps(const std::vector<CompressedPixelmap>& pixelmaps);

// The macro name without its GX_PIXELMAP_ID_ or GX_PIXELMAP_ prefix.
std::string short_name(const std::string& macro);

} // namespace resgen
