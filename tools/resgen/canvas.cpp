/*
 * Implements a small vector rasteriser. Colour helpers build straight-alpha Rgba values. Shape
 * builders return a Shape whose distance lambda gives a signed distance and whose box bounds the
 * drawn area, and the combinators wrap earlier shapes by capturing them by value. Canvas keeps one
 * premultiplied a, r, g, b quadruple of doubles per pixel: fill and erase walk only the pixels of
 * the shape's box, turn the distance at each pixel centre into a coverage, and blend or cut by it.
 * text stamps Glyph coverage maps through the same blend, and argb turns the buffer into straight
 * 8-bit ARGB at the end.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace resgen {

// Each byte is scaled to 0..1, so 0x336699 gives r 0.2, g 0.4, b 0.6.
Rgba rgb(std::uint32_t hex, double alpha) {
    return {((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0, alpha};
}

Rgba rgb565(std::uint32_t v) {
    // Red and blue have five bits and green six, each divided by its largest value, so 0xF800
    // gives r 1, g 0, b 0; the result is always opaque.
    return {((v >> 11) & 0x1F) / 31.0, ((v >> 5) & 0x3F) / 63.0, (v & 0x1F) / 31.0, 1.0};
}

Rgba mix(Rgba a, Rgba b, double t) {
    // Linear interpolation of every channel including alpha: t 0 gives a and t 1 gives b. t is not
    // clamped here.
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba with_alpha(Rgba c, double alpha) {
    c.a = alpha;
    return c;
}

Shape rect(double x0, double y0, double x1, double y1) {
    return round_rect(x0, y0, x1, y1, 0);
}

Shape round_rect(double x0, double y0, double x1, double y1, double radius) {
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    // Half sizes of the inner box whose corners are the centres of the rounding; the distance is
    // taken to that box and then reduced by the radius.
    const double hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
    return {[=](double x, double y) {
                const double qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
                const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
                // Outside the inner box this is the Euclidean distance past it; inside, it is the
                // larger (least negative) axis gap. For rect(0, 0, 10, 4) at (5, 2), qx is -5 and
                // qy is -2, so the result is -2, two pixels inside.
                return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - radius;
            },
            x0, y0, x1, y1};
}

Shape circle(double cx, double cy, double radius) {
    // The box is the square around the circle.
    return {[=](double x, double y) { return std::hypot(x - cx, y - cy) - radius; }, cx - radius, cy - radius,
            cx + radius, cy + radius};
}

Shape ring(double cx, double cy, double radius, double width) {
    const double outer = radius + width / 2;
    // Distance to the centre line at `radius`, less half the width, so the band spans radius -
    // width/2 to radius + width/2.
    return {[=](double x, double y) { return std::fabs(std::hypot(x - cx, y - cy) - radius) - width / 2; },
            cx - outer, cy - outer, cx + outer, cy + outer};
}

namespace {

double segment_distance(double x, double y, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    // t is the projection of the point onto the segment, as a fraction of its length; a
    // zero-length segment measures to its first end.
    double t = len2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / len2 : 0;
    // Clamping makes an end the nearest point whenever the projection falls beyond it, which gives
    // round caps.
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
}

struct Bounds {
    double x0, y0, x1, y1;
};

// The box around the points {x0, y0, x1, y1, ...}.
Bounds bounds(const std::vector<double>& p) {
    // Starts from an inverted box so that the first point sets all four edges. The loop ignores a
    // trailing odd value.
    Bounds b{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
             -std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()};
    for (std::size_t i = 0; i + 1 < p.size(); i += 2) {
        b.x0 = std::min(b.x0, p[i]);
        b.x1 = std::max(b.x1, p[i]);
        b.y0 = std::min(b.y0, p[i + 1]);
        b.y1 = std::max(b.y1, p[i + 1]);
    }
    return b;
}

} // namespace

Shape segment(double ax, double ay, double bx, double by, double width) {
    return stroke({ax, ay, bx, by}, width);
}

Shape polygon(std::vector<double> p) {
    const Bounds b = bounds(p);
    return {[p](double x, double y) {
                const std::size_t n = p.size() / 2;
                double d = std::numeric_limits<double>::max();
                bool inside = false;
                // j trails i by one and starts at the last point, so the closing edge from the
                // last point back to the first is included.
                for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
                    const double xi = p[2 * i], yi = p[2 * i + 1], xj = p[2 * j], yj = p[2 * j + 1];
                    d = std::min(d, segment_distance(x, y, xi, yi, xj, yj));
                    // Even-odd ray cast: an edge counts when it straddles the horizontal line
                    // through the point and crosses it to the right of x. The straddle test
                    // ensures yj differs from yi before the division.
                    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) {
                        inside = !inside;
                    }
                }
                // The unsigned distance to the nearest edge, negated inside.
                return inside ? -d : d;
            },
            b.x0, b.y0, b.x1, b.y1};
}

Shape stroke(const std::vector<double>& p, double width) {
    // The box of the points, grown by half the width on every side, bounds the band.
    const Bounds b = bounds(p);
    const double h = width / 2;
    return {[p, h](double x, double y) {
                double d = std::numeric_limits<double>::max();
                // Consecutive point pairs form segments. Fewer than two points give no segment,
                // which leaves d at the largest double and the shape empty.
                for (std::size_t i = 0; i + 3 < p.size(); i += 2) {
                    d = std::min(d, segment_distance(x, y, p[i], p[i + 1], p[i + 2], p[i + 3]));
                }
                // Subtracting half the width turns the centre line into a band with round joins
                // and caps.
                return d - h;
            },
            b.x0 - h, b.y0 - h, b.x1 + h, b.y1 + h};
}

Shape unite(Shape a, Shape b) {
    // The smaller distance is negative wherever either one is, so the result covers both shapes;
    // the box is the union of the two boxes.
    return {[a, b](double x, double y) { return std::min(a.distance(x, y), b.distance(x, y)); },
            std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

Shape subtract(Shape a, Shape b) {
    // Negating b's distance swaps its inside and outside, so the larger value is negative only
    // inside a and outside b. a's box is kept because the cut can only shrink a.
    return {[a, b](double x, double y) { return std::max(a.distance(x, y), -b.distance(x, y)); }, a.x0, a.y0,
            a.x1, a.y1};
}

Shape intersect(Shape a, Shape b) {
    // Negative only inside both shapes. The box is the overlap, which comes out inverted when the
    // boxes are disjoint, and then fill's loops do not run.
    return {[a, b](double x, double y) { return std::max(a.distance(x, y), b.distance(x, y)); },
            std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

Shape offset(Shape s, double dx, double dy) {
    // Sampling at the point moved back by (dx, dy) moves the shape forward by that amount.
    return {[s, dx, dy](double x, double y) { return s.distance(x - dx, y - dy); }, s.x0 + dx, s.y0 + dy,
            s.x1 + dx, s.y1 + dy};
}

Shape grow(Shape s, double r) {
    // Lowering every distance by r moves the zero contour r pixels outwards.
    return {[s, r](double x, double y) { return s.distance(x, y) - r; }, s.x0 - r, s.y0 - r, s.x1 + r,
            s.y1 + r};
}

Shape mirror_x(Shape s, double axis) {
    // x is reflected before sampling, and the box's left and right edges swap: a box from 14 to 57
    // about axis 35 becomes 13 to 56.
    return {[s, axis](double x, double y) { return s.distance(2 * axis - x, y); }, 2 * axis - s.x1, s.y0,
            2 * axis - s.x0, s.y1};
}

Shape rotate(Shape s, double cx, double cy, double degrees) {
    // c and n are the cosine and sine of the angle in radians.
    const double a = degrees * 3.14159265358979323846 / 180, c = std::cos(a), n = std::sin(a);
    // The new box is the square around the old box corner farthest from the centre, which holds
    // the turned shape at any angle.
    const double r = std::max({std::hypot(s.x0 - cx, s.y0 - cy), std::hypot(s.x1 - cx, s.y0 - cy),
                               std::hypot(s.x0 - cx, s.y1 - cy), std::hypot(s.x1 - cx, s.y1 - cy)});
    return {[s, cx, cy, c, n](double x, double y) {
                const double dx = x - cx, dy = y - cy;
                // Each point is turned back by the angle before sampling, which turns the shape
                // forward; with y growing downwards, a positive angle looks clockwise.
                return s.distance(cx + dx * c + dy * n, cy - dx * n + dy * c);
            },
            cx - r, cy - r, cx + r, cy + r};
}

Paint solid(Rgba c) {
    return [c](double, double) { return c; };
}

Paint vertical(Rgba top, Rgba bottom, double y0, double y1) {
    // t runs from 0 at y0 to 1 at y1 and is clamped, so points above y0 take `top` and points
    // below y1 take `bottom`.
    return [=](double, double y) { return mix(top, bottom, std::clamp((y - y0) / (y1 - y0), 0.0, 1.0)); };
}

// Every double starts at zero, so a new canvas is fully transparent.
Canvas::Canvas(int width, int height)
    : width_(width), height_(height), px_(static_cast<std::size_t>(width) * height * 4, 0.0) {}

void Canvas::blend(int x, int y, Rgba c, double coverage) {
    // Pixels are stored row by row with a, r, g, b adjacent; x and y must lie on the canvas.
    double* p = &px_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    const double a = c.a * coverage;
    // Source-over in premultiplied form: each channel becomes the colour times the effective
    // alpha, plus the old value times 1 - a. Opaque red at coverage 0.5 on an empty pixel gives a
    // 0.5 and r 0.5, which argb reads back as alpha 128 and red 255.
    p[0] = a + p[0] * (1 - a);
    p[1] = c.r * a + p[1] * (1 - a);
    p[2] = c.g * a + p[2] * (1 - a);
    p[3] = c.b * a + p[3] * (1 - a);
}

namespace {

struct Box {
    int x0, y0, x1, y1;
};

Box pixel_box(const Shape& s, int width, int height) {
    // The shape's box is rounded outwards with one pixel to spare and clamped to the canvas, with
    // exclusive ends. A box edge at 2.3 starts the loop at pixel 1.
    return {std::max(0, static_cast<int>(std::floor(s.x0)) - 1),
            std::max(0, static_cast<int>(std::floor(s.y0)) - 1),
            std::min(width, static_cast<int>(std::ceil(s.x1)) + 1),
            std::min(height, static_cast<int>(std::ceil(s.y1)) + 1)};
}

} // namespace

void Canvas::fill(const Shape& shape, const Paint& paint) {
    const Box b = pixel_box(shape, width_, height_);
    for (int y = b.y0; y < b.y1; ++y) {
        for (int x = b.x0; x < b.x1; ++x) {
            const double cx = x + 0.5, cy = y + 0.5;
            // A linear ramp one pixel wide. A pixel centre on the outline gets coverage 0.5, one
            // half a pixel inside is fully covered, and one half a pixel outside is untouched.
            const double coverage = std::clamp(0.5 - shape.distance(cx, cy), 0.0, 1.0);
            // Skipping zero coverage means paint is never evaluated for untouched pixels.
            if (coverage > 0) {
                blend(x, y, paint(cx, cy), coverage);
            }
        }
    }
}

void Canvas::erase(const Shape& shape) {
    const Box b = pixel_box(shape, width_, height_);
    for (int y = b.y0; y < b.y1; ++y) {
        for (int x = b.x0; x < b.x1; ++x) {
            const double coverage = std::clamp(0.5 - shape.distance(x + 0.5, y + 0.5), 0.0, 1.0);
            double* p = &px_[(static_cast<std::size_t>(y) * width_ + x) * 4];
            for (int k = 0; k < 4; ++k) {
                // Scaling all four premultiplied channels by the same factor lowers alpha but
                // keeps the straight colour, so a fully covered pixel becomes transparent.
                p[k] *= 1 - coverage;
            }
        }
    }
}

void Canvas::clear(Rgba c) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            double* p = &px_[(static_cast<std::size_t>(y) * width_ + x) * 4];
            // Overwrites rather than blends, storing the colour premultiplied by its alpha.
            p[0] = c.a;
            p[1] = c.r * c.a;
            p[2] = c.g * c.a;
            p[3] = c.b * c.a;
        }
    }
}

namespace {

std::vector<std::uint32_t> decode_utf8(const std::string& s) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out.push_back(c);
            i += 1;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < s.size()) {
            // Only two-byte sequences are decoded: five bits come from the lead byte and six from
            // the next, so C2 B0 gives 0xB0. The second byte's form is not checked.
            out.push_back(((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu));
            i += 2;
        } else {
            i += 1; // only Latin-1 is drawn
        }
    }
    return out;
}

} // namespace

int Canvas::text_width(const Font& font, const std::string& utf8) {
    int w = 0;
    for (const std::uint32_t c : decode_utf8(utf8)) {
        // Only code points the font has add their advance.
        if (const Glyph* g = font.find(c)) {
            w += g->advance;
        }
    }
    return w;
}

void Canvas::text(const Font& font, const std::string& utf8, double x, double baseline, Rgba colour,
                  int align) {
    const int w = text_width(font, utf8);
    // The pen starts at x, or half the width left of x, or the full width left of x. With x 35 and
    // width 21 centred, this gives 24.5, which rounds away from zero to 25.
    int pen = static_cast<int>(std::lround(align < 0 ? x : align == 0 ? x - w / 2.0 : x - w));
    const int base = static_cast<int>(std::lround(baseline));
    for (const std::uint32_t c : decode_utf8(utf8)) {
        const Glyph* g = font.find(c);
        if (g == nullptr) {
            continue;
        }
        for (int row = 0; row < g->height; ++row) {
            for (int col = 0; col < g->width; ++col) {
                // leading shifts the bitmap right of the pen, and ascent lifts its top row above
                // the baseline.
                const int px = pen + g->leading + col, py = base - g->ascent + row;
                const std::uint8_t cov = g->map[static_cast<std::size_t>(row) * g->width + col];
                // Pixels off the canvas are clipped one at a time, so text may overhang the edges.
                if (cov != 0 && px >= 0 && py >= 0 && px < width_ && py < height_) {
                    // The 8-bit map value becomes a 0..1 coverage, which blend multiplies by the
                    // colour's own alpha.
                    blend(px, py, colour, cov / 255.0);
                }
            }
        }
        pen += g->advance;
    }
}

std::vector<std::uint32_t> Canvas::argb() const {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width_) * height_);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double* p = &px_[i * 4];
        const auto a = static_cast<std::uint32_t>(std::lround(std::clamp(p[0], 0.0, 1.0) * 255));
        // A pixel whose alpha rounds to zero is written as 0 whatever colour it held, so the
        // division below only runs for pixels with some alpha.
        if (a == 0) {
            out[i] = 0;
            continue;
        }
        std::uint32_t v = a << 24;
        for (int k = 1; k < 4; ++k) {
            // Dividing by alpha undoes the premultiplication; k 1, 2 and 3 are red, green and
            // blue, shifted by 16, 8 and 0 bits.
            const double c = std::clamp(p[k] / p[0], 0.0, 1.0);
            v |= static_cast<std::uint32_t>(std::lround(c * 255)) << (8 * (3 - k));
        }
        out[i] = v;
    }
    return out;
}

} // namespace resgen
