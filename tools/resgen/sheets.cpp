/*
 * Renders PNG preview sheets: a grid of every pixelmap, decoded back from its compressed data, and
 * a page showing every glyph of every font inside its line box. Both draw into an in-memory opaque
 * RGB Picture through blend, which clips to the picture bounds. text lays glyph coverage maps
 * along a baseline, and write_png passes the finished rows to libpng. Decoding the RLE data,
 * rather than drawing the art directly, makes the pixelmap sheet show exactly what the compressed
 * bytes hold.
 */
#include "sheets.h"

#include "rle.h"

#include <png.h>

#include <algorithm>
#include <cstdio>

namespace resgen {

namespace {

// An opaque RGB picture.
struct Picture {
    int width;
    int height;
    // Row-major, three bytes per pixel in R, G, B order.
    std::vector<std::uint8_t> rgb;

    Picture(int w, int h, std::uint32_t colour)
        : width(w), height(h), rgb(static_cast<std::size_t>(w) * h * 3) {
        for (std::size_t i = 0; i < rgb.size(); i += 3) {
            rgb[i] = static_cast<std::uint8_t>(colour >> 16);
            rgb[i + 1] = static_cast<std::uint8_t>(colour >> 8);
            rgb[i + 2] = static_cast<std::uint8_t>(colour);
        }
    }

    // Blends 0xRRGGBB with `alpha` (0..255) over the pixel.
    void blend(int x, int y, std::uint32_t colour, unsigned alpha) {
        if (x < 0 || y < 0 || x >= width || y >= height) {
            return;
        }
        std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        for (int k = 0; k < 3; ++k) {
            const unsigned c = (colour >> (16 - 8 * k)) & 0xFF;
            // Rounded integer mix: alpha 255 gives the colour and 0 keeps the pixel. Example: c
            // 255 over p 0 at alpha 128 gives (32640 + 127) / 255 = 128.
            p[k] = static_cast<std::uint8_t>((c * alpha + p[k] * (255 - alpha) + 127) / 255);
        }
    }

    // Opaquely fills the half-open box [x0, x1) × [y0, y1); blend clips it to the picture.
    void fill(int x0, int y0, int x1, int y1, std::uint32_t colour) {
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                blend(x, y, colour, 255);
            }
        }
    }
};

// Draws s one byte at a time and skips any character the font lacks, without advancing. Each
// coverage byte is used as alpha. The glyph box starts leading pixels right of the pen, with its
// top row ascent rows above the baseline.
void text(Picture& pic, const Font& font, const std::string& s, int x, int baseline, std::uint32_t colour) {
    for (const char ch : s) {
        const Glyph* g = font.find(static_cast<unsigned char>(ch));
        if (g == nullptr) {
            continue;
        }
        for (int r = 0; r < g->height; ++r) {
            for (int c = 0; c < g->width; ++c) {
                pic.blend(x + g->leading + c, baseline - g->ascent + r, colour,
                          g->map[static_cast<std::size_t>(r) * g->width + c]);
            }
        }
        x += g->advance;
    }
}

bool write_png(const std::string& path, const Picture& pic, std::string& error) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        error = "cannot write " + path;
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by longjmp back to this point, which frees the libpng structures and
    // closes the file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        error = "libpng failed on " + path;
        return false;
    }
    png_init_io(png, f);
    // 8-bit RGB, not interlaced, matching Picture's byte layout.
    png_set_IHDR(png, info, static_cast<png_uint_32>(pic.width), static_cast<png_uint_32>(pic.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (int y = 0; y < pic.height; ++y) {
        // Each row is width × 3 bytes of rgb.
        png_write_row(png, &pic.rgb[static_cast<std::size_t>(y) * pic.width * 3]);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return true;
}

// The straight ARGB pixels of a pixelmap, decoded from its compressed data.
bool decode(const CompressedPixelmap& p, std::vector<std::uint32_t>& argb) {
    // Fails unless the data expands to exactly width × height pixels.
    const PixelmapArt& art = *p.art;
    const std::size_t count = static_cast<std::size_t>(art.width) * art.height;
    std::vector<std::uint8_t> bytes;
    if (!rle_expand(p.data, pixel_bytes(art.format), count, bytes)) {
        return false;
    }
    argb.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (art.format == Format::Rgb565) {
            // RGB565 pixels are stored low byte first. Each channel is widened to 8 bits by
            // repeating its top bits, so 31 and 63 both become 255; the result is always opaque.
            const unsigned v = bytes[2 * i] | (bytes[2 * i + 1] << 8);
            const unsigned r = (v >> 11) & 0x1F, g = (v >> 5) & 0x3F, b = v & 0x1F;
            argb[i] = 0xFF000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) |
                      ((b << 3) | (b >> 2));
        } else {
            // Any other format is read as four bytes, lowest first, giving B, G, R, A in
            // 0xAARRGGBB.
            argb[i] = bytes[4 * i] | (bytes[4 * i + 1] << 8) | (bytes[4 * i + 2] << 16) |
                      (static_cast<std::uint32_t>(bytes[4 * i + 3]) << 24);
        }
    }
    return true;
}

// A cell is 214 wide; its 124-pixel image box has 44 pixels below for two label lines.
constexpr int kCellWidth = 214;
constexpr int kImageBox = 124;
constexpr int kCellHeight = kImageBox + 44;
constexpr int kSheetColumns = 6;

} // namespace

bool write_pixelmap_sheet(const std::string& path, const std::vector<CompressedPixelmap>& pixelmaps,
                          const Font& label_font, std::string& error) {
    // Rounded up, so 13 pixelmaps give 3 rows.
    const int rows = (static_cast<int>(pixelmaps.size()) + kSheetColumns - 1) / kSheetColumns;
    Picture pic(kCellWidth * kSheetColumns, kCellHeight * rows, 0x303438);
    for (std::size_t n = 0; n < pixelmaps.size(); ++n) {
        const CompressedPixelmap& p = pixelmaps[n];
        std::vector<std::uint32_t> argb;
        if (!decode(p, argb)) {
            error = "pixelmap " + p.art->name + " does not decode";
            return false;
        }
        const int w = p.art->width, h = p.art->height;
        int scale = 1;
        // Finds the smallest whole divisor that fits the image in 200 × 120. Example: 480 × 272
        // needs scale 3, giving 160 × 90. Columns and rows left over by the division are dropped.
        while (w / scale > kCellWidth - 14 || h / scale > kImageBox - 4) {
            ++scale;
        }
        const int sw = w / scale, sh = h / scale;
        const int cx = static_cast<int>(n % kSheetColumns) * kCellWidth;
        const int cy = static_cast<int>(n / kSheetColumns) * kCellHeight;
        // Centres the scaled image in the cell; the image box starts 4 pixels below the cell top.
        const int ox = cx + (kCellWidth - sw) / 2, oy = cy + 4 + (kImageBox - 4 - sh) / 2;
        // A checkerboard shows what is transparent.
        for (int y = 0; y < sh; ++y) {
            for (int x = 0; x < sw; ++x) {
                pic.blend(ox + x, oy + y, ((x / 6 + y / 6) % 2) ? 0xC8C8C8 : 0xFFFFFF, 255);
                // Box-filters each scale × scale block. Colour is averaged weighted by alpha, so
                // transparent pixels do not darken edges; the block's alpha is the mean alpha.
                unsigned sum[4] = {0, 0, 0, 0};
                for (int dy = 0; dy < scale; ++dy) {
                    for (int dx = 0; dx < scale; ++dx) {
                        const std::uint32_t v =
                            argb[static_cast<std::size_t>(y * scale + dy) * w + x * scale + dx];
                        const unsigned a = v >> 24;
                        sum[0] += a;
                        for (int k = 0; k < 3; ++k) {
                            sum[k + 1] += ((v >> (16 - 8 * k)) & 0xFF) * a;
                        }
                    }
                }
                // A fully transparent block leaves only the checkerboard.
                if (sum[0] == 0) {
                    continue;
                }
                std::uint32_t colour = 0;
                for (int k = 0; k < 3; ++k) {
                    colour |= (sum[k + 1] / sum[0]) << (16 - 8 * k);
                }
                // sum[0] is at most 255 × scale², so this alpha stays within 0..255.
                pic.blend(ox + x, oy + y, colour, sum[0] / static_cast<unsigned>(scale * scale));
            }
        }
        char label[64];
        // The first line shows the id and size, the second the short name; the baselines are 14
        // and 33 pixels below the image box.
        std::snprintf(label, sizeof label, "%d  %dx%d", p.art->id, w, h);
        text(pic, label_font, label, cx + 6, cy + kImageBox + 14, 0xFFFFFF);
        text(pic, label_font, short_name(p.art->name), cx + 6, cy + kImageBox + 33, 0xA8E0FF);
    }
    return write_png(path, pic, error);
}

// Needs at least one font; the first font is used for the titles. The layout pass below must
// repeat the drawing pass's wrapping exactly, or glyphs fall outside the computed height.
bool write_font_sheet(const std::string& path, const std::vector<Font>& fonts, std::string& error) {
    constexpr int kWidth = 1500;
    const Font& label = fonts.front();
    // Lay the glyphs out first to know the height.
    int height = 8;
    std::vector<int> tops;
    for (const Font& f : fonts) {
        tops.push_back(height);
        height += 24;
        int x = 10;
        for (const Glyph& g : f.glyphs) {
            // The cell fits the wider of the advance and the ink extent, plus 6. The box is drawn
            // 4 narrower, so boxes are 4 pixels apart.
            const int w = std::max(g.advance, g.width + std::max(0, g.leading)) + 6;
            // Wraps when the cell would cross the 10-pixel right margin.
            if (x + w > kWidth - 10) {
                x = 10;
                height += f.recipe.line_height + 6;
            }
            x += w;
        }
        // Each font takes a 24-pixel title band, its glyph rows and an 18-pixel gap after the last
        // row.
        height += f.recipe.line_height + 18;
    }
    Picture pic(kWidth, height, 0x101828);
    for (std::size_t n = 0; n < fonts.size(); ++n) {
        const Font& f = fonts[n];
        char title[160];
        std::snprintf(title, sizeof title, "%s  line height %d  baseline %d  (%s at %d px)",
                      f.recipe.symbol.c_str(), f.recipe.line_height, f.recipe.baseline, f.recipe.face.c_str(),
                      f.pixel_size);
        // The title baseline sits 15 pixels below the font's top, inside its 24-pixel band.
        text(pic, label, title, 10, tops[n] + 15, 0xA8E0FF);
        int x = 10, top = tops[n] + 24;
        for (const Glyph& g : f.glyphs) {
            const int w = std::max(g.advance, g.width + std::max(0, g.leading)) + 6;
            if (x + w > kWidth - 10) {
                x = 10;
                top += f.recipe.line_height + 6;
            }
            // The line box, its baseline and the glyph.
            pic.fill(x, top, x + w - 4, top + f.recipe.line_height, 0x1E2C48);
            pic.fill(x, top + f.recipe.baseline, x + w - 4, top + f.recipe.baseline + 1, 0x3C5A8C);
            for (int r = 0; r < g.height; ++r) {
                for (int c = 0; c < g.width; ++c) {
                    // The glyph starts 1 pixel inside its box, plus leading; its top row is ascent
                    // rows above the drawn baseline.
                    pic.blend(x + 1 + g.leading + c, top + f.recipe.baseline - g.ascent + r, 0xFFFFFF,
                              g.map[static_cast<std::size_t>(r) * g.width + c]);
                }
            }
            x += w;
        }
    }
    return write_png(path, pic, error);
}

} // namespace resgen
