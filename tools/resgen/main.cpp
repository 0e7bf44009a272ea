// tlq-resgen: generates the glyph tables and the pixelmap data of the display resources as C++
// source, and optionally picture sheets of them.
//
//   tlq-resgen --fonts DIR --out DIR [--sheets DIR]
//
// --fonts: the folder of the DejaVu faces (Debian: /usr/share/fonts/truetype/dejavu);
// --out: where the generated sources go (the repository keeps them in src/ui/resources);
// --sheets: where pixelmaps.png and fonts.png go (the repository keeps them in docs/images).
// The same inputs always give the same bytes.
#include "artwork.h"
#include "emit.h"
#include "glyphs.h"
#include "rle.h"
#include "sheets.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

using namespace resgen;

namespace {

int usage() {
    std::fprintf(stderr, "usage: tlq-resgen --fonts DIR --out DIR [--sheets DIR]\n");
    return 2;
}

bool write_file(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
    return static_cast<bool>(f);
}

const Font& font_named(const std::vector<Font>& fonts, const char* symbol) {
    for (const Font& f : fonts) {
        if (f.recipe.symbol == symbol) {
            return f;
        }
    }
    return fonts.front();
}

} // namespace

int main(int argc, char** argv) {
    std::string fonts_dir, out_dir, sheets_dir;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--fonts") == 0) {
            fonts_dir = argv[i + 1];
        } else if (std::strcmp(argv[i], "--out") == 0) {
            out_dir = argv[i + 1];
        } else if (std::strcmp(argv[i], "--sheets") == 0) {
            sheets_dir = argv[i + 1];
        } else {
            return usage();
        }
    }
    if (fonts_dir.empty() || out_dir.empty() || argc % 2 == 0) {
        return usage();
    }

    std::vector<Font> fonts;
    std::string error;
    if (!rasterise_fonts(fonts_dir, fonts, error)) {
        std::fprintf(stderr, "tlq-resgen: %s\n", error.c_str());
        return 1;
    }
    const ArtFonts art_fonts{font_named(fonts, "_gx_system_font_8bpp"),
                             font_named(fonts, "THEME_1_NS_BOLD_24"), font_named(fonts, "THEME_1_NS_BOLD_30"),
                             font_named(fonts, "THEME_1_NS_BOLD_36"),
                             font_named(fonts, "THEME_1_NS_BOLD_50")};

    const std::vector<PixelmapArt> art = pixelmap_art();
    std::vector<CompressedPixelmap> pixelmaps;
    std::size_t total = 0;
    for (const PixelmapArt& a : art) {
        Canvas canvas(a.width, a.height);
        a.draw(canvas, art_fonts);
        pixelmaps.push_back({&a, rle_compress(pixel_stream(a, canvas), pixel_bytes(a.format))});
        total += pixelmaps.back().data.size();
    }

    std::vector<GeneratedFile> files = emit_fonts(fonts);
    for (GeneratedFile& f : emit_pixelmaps(pixelmaps)) {
        files.push_back(std::move(f));
    }
    for (const GeneratedFile& f : files) {
        if (!write_file(out_dir + "/" + f.name, f.text)) {
            std::fprintf(stderr, "tlq-resgen: cannot write %s/%s\n", out_dir.c_str(), f.name.c_str());
            return 1;
        }
    }
    for (const Font& f : fonts) {
        std::size_t bytes = 0;
        for (const Glyph& g : f.glyphs) {
            bytes += g.map.size();
        }
        std::printf("font %s: %s at %d px, %zu glyphs, %zu bytes of coverage\n", f.recipe.symbol.c_str(),
                    f.recipe.face.c_str(), f.pixel_size, f.glyphs.size(), bytes);
    }
    std::printf("pixelmaps: %zu, %zu bytes compressed\n", pixelmaps.size(), total);

    if (!sheets_dir.empty()) {
        if (!write_pixelmap_sheet(sheets_dir + "/pixelmaps.png", pixelmaps, art_fonts.system, error) ||
            !write_font_sheet(sheets_dir + "/fonts.png", fonts, error)) {
            std::fprintf(stderr, "tlq-resgen: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
