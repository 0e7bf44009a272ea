// Drawing a run-length compressed pixelmap follows row and column through its packets: whatever
// the clip and wherever the map lies (partly off the canvas included), it writes exactly the
// pixels its uncompressed copy writes, with the same count, in each pixel format (a packet that
// repeats one pixel is drawn as one colour at one coverage). The blend's division by 255 is a
// multiply and a shift, equal to the division for every input.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "gx_api.h"
#include "gx_internal.h"
#include "tests/platform/gui/gui_fixture.h"

namespace {

constexpr int kMapWidth = 37;  // narrower than the longest packets: they run over several rows
constexpr int kMapHeight = 40; // tall enough for row marks
constexpr int kCanvasWidth = 64;
constexpr int kCanvasHeight = 56;

struct Format {
    const char* name;
    GX_UBYTE format;
    GX_UBYTE flags;
    unsigned bpp;
};

const Format kFormats[] = {
    {"argb with alpha", GX_COLOR_FORMAT_32ARGB, GX_PIXELMAP_ALPHA, 4},
    {"argb", GX_COLOR_FORMAT_32ARGB, 0, 4},
    {"rgb565 with key", GX_COLOR_FORMAT_565RGB, GX_PIXELMAP_TRANSPARENT, 2},
    {"alpha map", GX_COLOR_FORMAT_8BIT_ALPHAMAP, 0, 1},
};

constexpr std::uint16_t kKey = 0xF81F;

// One source pixel of the format, as bytes: `shade` picks the colour, `alpha` the coverage (the
// key colour stands for a transparent RGB565 pixel).
std::vector<GX_UBYTE> pixel(const Format& f, unsigned shade, unsigned alpha) {
    switch (f.bpp) {
    case 4:
        return {static_cast<GX_UBYTE>(shade * 37), static_cast<GX_UBYTE>(shade * 91 + 5),
                static_cast<GX_UBYTE>(255 - shade * 13), static_cast<GX_UBYTE>(alpha)};
    case 2: {
        const std::uint16_t v = alpha == 0 ? kKey : static_cast<std::uint16_t>(shade * 2741 + 1);
        return {static_cast<GX_UBYTE>(v), static_cast<GX_UBYTE>(v >> 8)};
    }
    default:
        return {static_cast<GX_UBYTE>(alpha)};
    }
}

// The picture's pixel stream: runs of one pixel and stretches where every pixel differs, of
// lengths that end anywhere in a row, some longer than a packet and than a row; coverage full,
// none and partial in both.
std::vector<std::vector<GX_UBYTE>> picture(const Format& f) {
    static const int kLengths[] = {3, 50, 1, 130, 7, 37, 2, 140, 36, 5, 74, 9, 129, 11};
    // Five coverages against seven run lengths: every coverage meets every length.
    static const unsigned kRunAlpha[] = {255, 0, 128, 77, 1};
    static const unsigned kStretchAlpha[] = {255, 255, 0, 200, 255, 13, 254};
    std::vector<std::vector<GX_UBYTE>> out;
    unsigned shade = 1;
    for (unsigned seg = 0; out.size() < static_cast<std::size_t>(kMapWidth) * kMapHeight; ++seg) {
        const int length = kLengths[seg % std::size(kLengths)];
        const bool run = seg % 2 == 0;
        const unsigned run_alpha = kRunAlpha[(seg / 2) % std::size(kRunAlpha)];
        for (int i = 0; i < length && out.size() < static_cast<std::size_t>(kMapWidth) * kMapHeight; ++i) {
            const unsigned alpha = run ? run_alpha : kStretchAlpha[out.size() % std::size(kStretchAlpha)];
            out.push_back(pixel(f, run ? shade : shade + 1 + static_cast<unsigned>(i), alpha));
        }
        shade = (shade + 3 + static_cast<unsigned>(length)) % 19 + 1;
    }
    return out;
}

std::vector<GX_UBYTE> raw(const std::vector<std::vector<GX_UBYTE>>& pixels) {
    std::vector<GX_UBYTE> out;
    for (const auto& p : pixels) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

GX_PIXELMAP map_of(const Format& f, const std::vector<GX_UBYTE>& data, bool compressed) {
    return GX_PIXELMAP{
        1,        0,           static_cast<GX_UBYTE>(f.flags | (compressed ? GX_PIXELMAP_COMPRESSED : 0)),
        f.format, data.data(), static_cast<std::uint32_t>(data.size()),
        kKey,     kMapWidth,   kMapHeight};
}

class PixelmapDrawing : public ::testing::Test {
  protected:
    void SetUp() override { gx::pixelmap_facts_reset(); }
    // Nothing learnt of this test's maps stays behind for maps that later take their addresses.
    void TearDown() override { gx::pixelmap_facts_reset(); }

    // Draws `map` at (x, y) clipped to `clip` on a canvas with a background that differs at every
    // pixel; returns the canvas and the pixels counted as written.
    static std::vector<std::uint16_t> draw(const GX_PIXELMAP& map, int x, int y, const GX_RECTANGLE& clip,
                                           ULONG* written) {
        std::vector<std::uint16_t> frame(static_cast<std::size_t>(kCanvasWidth) * kCanvasHeight);
        for (std::size_t i = 0; i < frame.size(); ++i) {
            frame[i] = static_cast<std::uint16_t>(i * 40503u + 7);
        }
        GX_CANVAS canvas = {};
        canvas.gx_canvas_memory = frame.data();
        canvas.gx_canvas_memory_size = static_cast<ULONG>(frame.size() * sizeof(std::uint16_t));
        canvas.gx_canvas_x_resolution = kCanvasWidth;
        canvas.gx_canvas_y_resolution = kCanvasHeight;
        const ULONG before = gx::g_system.statistics.pixels_written;
        EXPECT_TRUE(gx::context_push(&canvas, nullptr, clip, false));
        gx::context()->fill_color = 0x5AC3; // what an alpha map is drawn in
        gx::draw_pixelmap(x, y, &map);
        gx::context_pop();
        *written = gx::g_system.statistics.pixels_written - before;
        return frame;
    }
};

TEST_F(PixelmapDrawing, ACompressedMapDrawsWhatItsUncompressedCopyDrawsUnderEveryClip) {
    // Clip edges: on the canvas's and the map's edges, inside packets, left and right of a row's
    // packets; maps partly off the canvas on every side.
    const int kPlaces[][2] = {{0, 0}, {-6, -9}, {13, 4}, {40, 30}, {-30, 20}};
    const int kColumns[] = {0, 1, 5, 6, 13, 20, 31, 36, 37, 42, 49, 63};
    const int kRows[][2] = {{0, 55}, {0, 0}, {7, 8}, {8, 8}, {9, 30}, {15, 16}, {24, 40}, {39, 45}, {47, 55}};
    for (const Format& f : kFormats) {
        gx::pixelmap_facts_reset(); // the maps of each format take the same addresses
        const auto pixels = picture(f);
        const std::vector<GX_UBYTE> packed = guitest::compress_pixels(pixels);
        const std::vector<GX_UBYTE> plain = raw(pixels);
        const GX_PIXELMAP compressed = map_of(f, packed, true);
        const GX_PIXELMAP uncompressed = map_of(f, plain, false);
        ASSERT_LT(packed.size(), plain.size()) << f.name;
        int failures = 0;
        for (const auto& place : kPlaces) {
            for (const int left : kColumns) {
                for (const int right : kColumns) {
                    for (const auto& rows : kRows) {
                        if (right < left || failures > 3) {
                            continue;
                        }
                        const GX_RECTANGLE clip = {
                            static_cast<GX_VALUE>(left), static_cast<GX_VALUE>(rows[0]),
                            static_cast<GX_VALUE>(right), static_cast<GX_VALUE>(rows[1])};
                        ULONG written = 0;
                        ULONG expected_written = 0;
                        const auto got = draw(compressed, place[0], place[1], clip, &written);
                        const auto want = draw(uncompressed, place[0], place[1], clip, &expected_written);
                        std::ostringstream where;
                        where << f.name << ": map at " << place[0] << "," << place[1] << ", clip " << left
                              << "," << rows[0] << "-" << right << "," << rows[1];
                        for (std::size_t i = 0; i < got.size(); ++i) {
                            if (got[i] != want[i]) {
                                ADD_FAILURE() << where.str() << ": pixel " << i % kCanvasWidth << ","
                                              << i / kCanvasWidth << " is " << got[i] << ", not " << want[i];
                                ++failures;
                                break;
                            }
                        }
                        if (written != expected_written) {
                            ADD_FAILURE() << where.str() << ": " << written << " pixels written, not "
                                          << expected_written;
                            ++failures;
                        }
                    }
                }
            }
        }
    }
}

TEST(PixelmapBlend, TheMultiplyAndShiftEqualsTheRoundedDivisionBy255ForEveryInput) {
    unsigned wrong = 0;
    for (unsigned a = 0; a < 256; ++a) {
        for (unsigned s = 0; s < 256; ++s) {
            for (unsigned d = 0; d < 256; ++d) {
                const unsigned want = (s * a + d * (255u - a) + 127u) / 255u;
                if (gx::blend_channel(s, d, a) != want && wrong++ < 3) {
                    ADD_FAILURE() << "s " << s << " d " << d << " a " << a << ": "
                                  << gx::blend_channel(s, d, a) << ", not " << want;
                }
            }
        }
    }
    EXPECT_EQ(0u, wrong);
}

} // namespace
