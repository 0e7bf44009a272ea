// Picture sheets of the generated resources as PNG files: every pixelmap decoded from its
// compressed data, labelled with its id and name, and every font's glyph set.
#pragma once

#include "emit.h"
#include "glyphs.h"

#include <string>
#include <vector>

namespace resgen {

bool write_pixelmap_sheet(const std::string& path, const std::vector<CompressedPixelmap>& pixelmaps,
                          const Font& label_font, std::string& error);
bool write_font_sheet(const std::string& path, const std::vector<Font>& fonts, std::string& error);

} // namespace resgen
