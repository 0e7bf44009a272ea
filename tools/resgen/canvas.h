// A drawing surface for the artwork: straight-alpha colours, premultiplied pixels in double
// precision, shapes given as signed distance functions so that every edge is anti-aliased by its
// exact pixel coverage. Deterministic: the same calls give the same pixels.
#pragma once

#include "glyphs.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace resgen {

struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
};

// 0xRRGGBB, opaque unless `alpha` says otherwise.
Rgba rgb(std::uint32_t hex, double alpha = 1.0);
// The colour of an RGB565 value of the colour table.
Rgba rgb565(std::uint32_t value);
Rgba mix(Rgba a, Rgba b, double t);
Rgba with_alpha(Rgba c, double alpha);

// A shape: signed distance in pixels from a point to its outline (negative inside) and the box
// outside which it is surely empty.
struct Shape {
    std::function<double(double, double)> distance;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

Shape rect(double x0, double y0, double x1, double y1);
Shape round_rect(double x0, double y0, double x1, double y1, double radius);
Shape circle(double cx, double cy, double radius);
Shape ring(double cx, double cy, double radius, double width);
Shape segment(double ax, double ay, double bx, double by, double width);
// A closed polygon of points {x0, y0, x1, y1, ...} (even-odd inside).
Shape polygon(std::vector<double> points);
// A polyline of round-capped strokes.
Shape stroke(const std::vector<double>& points, double width);
Shape unite(Shape a, Shape b);
Shape subtract(Shape a, Shape b);
Shape intersect(Shape a, Shape b);
Shape offset(Shape s, double dx, double dy);
// The shape made `r` pixels thicker all round.
Shape grow(Shape s, double r);
// The shape mirrored about the vertical line x = axis.
Shape mirror_x(Shape s, double axis);
// The shape turned by `degrees` clockwise about (cx, cy).
Shape rotate(Shape s, double cx, double cy, double degrees);

using Paint = std::function<Rgba(double, double)>;
Paint solid(Rgba c);
// A top-to-bottom gradient from `top` at y0 to `bottom` at y1.
Paint vertical(Rgba top, Rgba bottom, double y0, double y1);

class Canvas {
  public:
    Canvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }

    void fill(const Shape& shape, const Paint& paint);
    void fill(const Shape& shape, Rgba colour) { fill(shape, solid(colour)); }
    // Cuts the shape out: what lies under it becomes transparent by its coverage.
    void erase(const Shape& shape);
    // Every pixel, no edges.
    void clear(Rgba colour);
    // A text line in `font`, its baseline at y; `align` -1 left of x, 0 centred on x, 1 right of x.
    void text(const Font& font, const std::string& utf8, double x, double baseline, Rgba colour,
              int align = 0);
    // The width of a text line in pixels.
    static int text_width(const Font& font, const std::string& utf8);

    // Straight ARGB, 0xAARRGGBB, rounded; fully transparent pixels are 0.
    std::vector<std::uint32_t> argb() const;

  private:
    void blend(int x, int y, Rgba c, double coverage);

    int width_;
    int height_;
    std::vector<double> px_; // premultiplied a, r, g, b per pixel
};

} // namespace resgen
