// The small pixelmaps: 70 x 70 buttons, navigation icons, indicators and masks, the radio and
// check-box images and the maker's word mark.
#include "artwork.h"

#include <cmath>

namespace resgen {

namespace {

using namespace palette;

// The colours of a button face: the gradient's top and bottom, and the colour of its symbol or
// label.
struct Scheme {
    Rgba top;
    Rgba bottom;
    Rgba symbol;
};

const Scheme kBlue = {light_blue, dark_blue, white};
const Scheme kGrey = {rgb(0x9AA0A8), rgb(0x555B63), rgb(0xC8CCD0)};
const Scheme kRed = {rgb(0xF04848), rgb(0xA80000), white};
const Scheme kGreen = {rgb(0x45C455), rgb(0x1B7A2A), white};
const Scheme kYellow = {rgb(0xFFE34D), rgb(0xDDA200), rgb(0x202020)};
const Scheme kBlack = {rgb(0x3A3A3A), rgb(0x050505), white};
const Scheme kWhite = {rgb(0xFFFFFF), rgb(0xC4CAD2), rgb(0x202020)};
const Scheme kOrange = {rgb(0xFFA040), rgb(0xD05000), white};

// Leaves two pixels round the 70 x 70 canvas for the shadow and rim; `right` moves the right edge,
// which two of the tiles set to 67.
Shape tile_shape(double right = 68) {
    return round_rect(2, 2, right, 68, 12);
}

// A rounded 70 x 70 button face: soft shadow, gradient, light rim.
void tile(Canvas& c, const Scheme& s, double right = 68) {
    // The shadow is drawn first, as the tile shape moved 1.5 pixels down at 35 % black, so only
    // its lower edge shows beneath the face.
    c.fill(offset(tile_shape(right), 0, 1.5), rgb(0x000000, 0.35));
    c.fill(tile_shape(right), vertical(s.top, s.bottom, 2, 68));
    // The tile minus a copy inset by two pixels leaves a two-pixel band, which is lightened with
    // 35 % white.
    c.fill(subtract(tile_shape(right), round_rect(4, 4, right - 2, 66, 10)), rgb(0xFFFFFF, 0.35));
}

// A round badge for the generic icons.
void badge(Canvas& c, const Scheme& s) {
    c.fill(offset(circle(35, 35, 31), 0, 1.5), rgb(0x000000, 0.35));
    // The gradient spans the disc's own height, from 4 to 66.
    c.fill(circle(35, 35, 31), vertical(s.top, s.bottom, 4, 66));
    // Radius 30 and width 2 put the rim from 29 to 31, on the disc's edge.
    c.fill(ring(35, 35, 30, 2), rgb(0xFFFFFF, 0.35));
}

// A symbol with a dark outline so that it reads on any indicator colour.
void outlined(Canvas& c, const Shape& s, Rgba fill, Rgba edge) {
    // The symbol grown by 2.5 pixels is laid down first, so once the symbol is drawn on top only a
    // 2.5-pixel band of edge colour shows.
    c.fill(grow(s, 2.5), edge);
    c.fill(s, fill);
}

Shape arrow_right() {
    // A shaft from x 14 to 36, 12 pixels high about y 35, and a head reaching x 57.
    return polygon({14, 29, 36, 29, 36, 17, 57, 35, 36, 53, 36, 41, 14, 41});
}
Shape arrow_left() {
    // Mirrored about the canvas centre line, so the left arrow spans 13 to 56.
    return mirror_x(arrow_right(), 35);
}
Shape arrow_up() {
    // rotate turns clockwise for positive angles, so -90 turns the right-pointing arrow up and 90
    // turns it down.
    return rotate(arrow_right(), 35, 35, -90);
}
Shape arrow_down() {
    return rotate(arrow_right(), 35, 35, 90);
}
Shape cross(double inset = 20, double width = 9) {
    // Two diagonals between corners `inset` pixels in from the edges; the default runs from 20 to
    // 50 on both axes.
    return unite(segment(inset, inset, 70 - inset, 70 - inset, width),
                 segment(70 - inset, inset, inset, 70 - inset, width));
}
Shape check() {
    return stroke({17, 36, 30, 49, 54, 22}, 9);
}
Shape minus_bar(double half = 18) {
    // An 8-pixel-high bar centred on y 35, running from 35 - half to 35 + half.
    return round_rect(35 - half, 31, 35 + half, 39, 2);
}
Shape plus_sign(double half = 18) {
    return unite(minus_bar(half), round_rect(31, 35 - half, 39, 35 + half, 2));
}
Shape magnifier(bool plus) {
    Shape sign = round_rect(21, 28, 39, 32, 1);
    if (plus) {
        sign = unite(sign, round_rect(28, 21, 32, 39, 1));
    }
    // A ring centred at (30, 30) for the lens, a handle towards the lower right, and the minus or
    // plus sign inside the lens.
    return unite(unite(ring(30, 30, 14, 6), segment(41, 41, 56, 56, 10)), sign);
}
Shape speaker() {
    return polygon({13, 28, 23, 28, 35, 16, 35, 54, 23, 42, 13, 42});
}
Shape sound_waves() {
    const Shape wedge = polygon({36, 35, 70, 6, 70, 64});
    // The wedge opens rightwards from the speaker's front and keeps only the right-hand arcs of
    // two rings.
    return unite(intersect(ring(36, 35, 10, 4), wedge), intersect(ring(36, 35, 19, 4), wedge));
}
Shape chevrons(bool right) {
    // Two left-pointing strokes 15 pixels apart; the right-pointing pair is their mirror image.
    const Shape left = unite(stroke({38, 18, 22, 35, 38, 52}, 8), stroke({53, 18, 37, 35, 53, 52}, 8));
    return right ? mirror_x(left, 35) : left;
}
Shape house() {
    const Shape body = polygon({35, 12, 59, 34, 52, 34, 52, 57, 18, 57, 18, 34, 11, 34});
    // The doorway reaches down to the body's bottom edge at 57, so it opens the base.
    return subtract(body, rect(30, 42, 40, 57));
}
Shape gear(double cx, double cy, double radius) {
    Shape g = circle(cx, cy, radius * 0.72);
    // Eight teeth, each a bar from the centre out to the full radius, turned in 45-degree steps.
    // With radius 23, the hub is 16.56, each tooth 8.28 wide, and the hole 6.9.
    for (int i = 0; i < 8; ++i) {
        g = unite(g, rotate(round_rect(cx - radius * 0.18, cy - radius, cx + radius * 0.18, cy, 1.5), cx, cy,
                            i * 45.0));
    }
    return subtract(g, circle(cx, cy, radius * 0.3));
}
Shape thermometer_outline(double cx, double top, double bottom) {
    // A 12-pixel-wide stem ending 4 pixels above a bulb of radius 10 centred on `bottom`.
    return unite(round_rect(cx - 6, top, cx + 6, bottom - 4, 6), circle(cx, bottom, 10));
}
Shape thermometer_mercury(double cx, double level, double bottom) {
    // A thinner column from `level` down into a smaller bulb; y grows downwards, so a smaller
    // level means a fuller thermometer.
    return unite(round_rect(cx - 2.5, level, cx + 2.5, bottom - 4, 2.5), circle(cx, bottom, 6.5));
}
void thermometer(Canvas& c, double cx, double top, double bottom, double level, Rgba body, Rgba mercury) {
    c.fill(thermometer_outline(cx, top, bottom), body);
    c.fill(thermometer_mercury(cx, level, bottom), mercury);
}
Shape bell() {
    Shape b = unite(round_rect(22, 18, 48, 50, 12), round_rect(16, 44, 54, 50, 3));
    b = unite(b, circle(35, 16, 4));
    return unite(b, circle(35, 54, 5));
}
Shape chart_lines() {
    // The axes are stroked as an L, then a zig-zag line of four segments is drawn over them.
    return unite(stroke({15, 14, 15, 56, 57, 56}, 5), stroke({20, 46, 28, 33, 37, 40, 46, 23, 55, 28}, 4.5));
}
Shape info() {
    return unite(ring(35, 35, 24, 4.5), unite(circle(35, 23, 4.5), round_rect(31, 31, 39, 51, 2)));
}
Shape wrench() {
    // A disc with a notch cut out by a triangle opening to the upper right forms the open jaw.
    const Shape jaw = subtract(circle(47, 23, 11), polygon({47, 23, 70, 6, 70, 18}));
    return subtract(unite(segment(20, 50, 42, 28, 9), jaw), circle(50, 20, 5));
}
Shape upload() {
    // The arrow is rotated to point up and raised by 4 pixels to clear the bar at the bottom.
    return unite(
        offset(rotate(polygon({14, 30, 36, 30, 36, 20, 54, 35, 36, 50, 36, 40, 14, 40}), 35, 35, -90), 0, -4),
        round_rect(14, 53, 56, 59, 2));
}
Shape export_tray() {
    const Shape tray = stroke({13, 40, 13, 57, 57, 57, 57, 40}, 5);
    // This arrow points down into an open tray and is raised by 6 pixels.
    return unite(
        tray,
        offset(rotate(polygon({16, 30, 34, 30, 34, 21, 50, 35, 34, 49, 34, 40, 16, 40}), 35, 35, 90), 0, -6));
}
Shape legend_rows() {
    // The zero-size rectangle seeds the union: its distance is at least 0.7 at every pixel centre,
    // so it adds no coverage.
    Shape s = rect(0, 0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        s = unite(s, round_rect(30, 19 + i * 14, 56, 24 + i * 14, 2));
    }
    return s;
}
void legend_swatches(Canvas& c) {
    const Rgba colours[3] = {light_blue, yellow, red};
    for (int i = 0; i < 3; ++i) {
        c.fill(rect(14, 16 + i * 14, 25, 27 + i * 14), white);
        // Each swatch is a white 11-pixel square with an 8-pixel colour square set 1.5 pixels
        // inside it.
        c.fill(rect(15.5, 17.5 + i * 14, 23.5, 25.5 + i * 14), colours[i]);
    }
}
Shape gauge() {
    // Keeps the ring above y 44, a little more than its upper half about the centre at 42.
    const Shape arc = intersect(ring(35, 42, 21, 6), rect(0, 0, 70, 44));
    return unite(unite(arc, segment(35, 42, 48, 27, 4.5)), circle(35, 42, 5));
}
Shape heater_waves(double amplitude) {
    Shape s = rect(0, 0, 0, 0);
    for (int k = 0; k < 3; ++k) {
        std::vector<double> pts;
        const double x = 21 + k * 14;
        for (int i = 0; i <= 24; ++i) {
            // 25 points from y 14 to 56, spaced 1.75 pixels apart.
            const double y = 14 + i * 42.0 / 24;
            // The sine repeats every twelve points, which is 21 pixels, so each line makes two
            // full waves over its height.
            pts.push_back(x + amplitude * std::sin(i * 3.14159265358979 / 6));
            pts.push_back(y);
        }
        // Three lines, at x 21, 35 and 49.
        s = unite(s, stroke(pts, 5));
    }
    return s;
}
Shape door_ajar() {
    // A frame open at the bottom, stroked as three sides.
    const Shape frame = stroke({17, 60, 17, 11, 53, 11, 53, 60}, 4);
    const Shape door = polygon({19, 13, 40, 20, 40, 64, 19, 59});
    return unite(frame, subtract(door, circle(35, 40, 2.5)));
}

Shape door_closed() {
    const Shape frame = stroke({17, 60, 17, 11, 53, 11, 53, 60}, 4);
    // The closed door fills the frame, with its knob hole on the right.
    return unite(frame, subtract(rect(23, 16, 47, 60), circle(42, 39, 2.5)));
}
// The mark of a failed sensor: a dark disc with a white cross and a light rim, readable on every
// indicator colour.
void fault_mark(Canvas& c, double cx, double cy, double r) {
    // The halo is drawn first and the disc, 2.5 pixels smaller, on top of it, so a light rim
    // remains.
    c.fill(circle(cx, cy, r + 2.5), rgb(0xFFFFFF, 0.9));
    c.fill(circle(cx, cy, r), rgb(0x101010));
    // The cross arms reach 0.45 of the radius from the centre and are 0.32 of it wide; radius 12
    // gives 5.4 and 3.84.
    const double d = r * 0.45;
    c.fill(unite(segment(cx - d, cy - d, cx + d, cy + d, r * 0.32),
                 segment(cx + d, cy - d, cx - d, cy + d, r * 0.32)),
           white);
}

using Draw = std::function<void(Canvas&, const ArtFonts&)>;

// Every entry added here is 70 x 70, in ARGB unless `f` says otherwise; the 16 x 16 and 170 x 25
// images are pushed directly.
void add(std::vector<PixelmapArt>& out, int id, const char* name, Draw draw, Format f = Format::Argb) {
    out.push_back({id, name, 70, 70, f, std::move(draw)});
}

Draw plain_tile(Scheme s, double right = 68) {
    return [s, right](Canvas& c, const ArtFonts&) { tile(c, s, right); };
}
// symbol is a function, so the shape is built only when the pixelmap is drawn.
Draw tile_with(Scheme s, std::function<Shape()> symbol) {
    return [s, symbol](Canvas& c, const ArtFonts&) {
        tile(c, s);
        c.fill(symbol(), s.symbol);
    };
}
Draw tile_label(Scheme s, const char* label) {
    return [s, label](Canvas& c, const ArtFonts& f) {
        tile(c, s);
        // Labels longer than two characters use the 24 font on baseline 44, and shorter ones the
        // 36 font on baseline 48, both centred at x 35.
        const Font& font = std::string(label).size() > 2 ? f.bold24 : f.bold36;
        c.text(font, label, 35, std::string(label).size() > 2 ? 44 : 48, s.symbol);
    };
}
Draw badge_with(std::function<Shape()> symbol) {
    return [symbol](Canvas& c, const ArtFonts&) {
        badge(c, kBlue);
        c.fill(symbol(), white);
    };
}

// A mask over the heater bars: an opaque face with windows cut out where the bars show.
Draw heater_mask(Rgba face, Rgba rim, std::function<Shape()> windows) {
    // The face and rim cover the whole canvas, then erase makes the windows transparent by their
    // coverage.
    return [face, rim, windows](Canvas& c, const ArtFonts&) {
        c.fill(round_rect(0, 0, 70, 70, 10), face);
        // A two-pixel rim: the outer rounded square minus a copy inset by 2.
        c.fill(subtract(round_rect(0, 0, 70, 70, 10), round_rect(2, 2, 68, 68, 8)), rim);
        c.erase(windows());
    };
}
Shape three_slots() {
    // Three 12-pixel-wide slots, at x 9, 29 and 49.
    Shape s = round_rect(9, 7, 21, 63, 5);
    s = unite(s, round_rect(29, 7, 41, 63, 5));
    return unite(s, round_rect(49, 7, 61, 63, 5));
}
Shape flame() {
    return polygon({35, 8, 46, 22, 52, 36, 50, 50, 42, 60, 35, 62, 28, 60, 20, 50, 18, 36, 24, 24, 30, 30});
}

void radio(Canvas& c, bool on) {
    // A 1.3-pixel grey border around a light disc; the dot is drawn only when on.
    c.fill(circle(8, 8, 7.5), rgb(0x606870));
    c.fill(circle(8, 8, 6.2), vertical(rgb(0xE8ECF0), rgb(0xFFFFFF), 2, 14));
    if (on) {
        c.fill(circle(8, 8, 3.6), dark_blue);
    }
}

void checkbox(Canvas& c, bool on) {
    // The background fills every pixel first, so no pixel of the checkbox stays transparent.
    c.clear(rgb565(0xE71C));
    c.fill(rect(1, 1, 15, 15), rgb(0x606870));
    c.fill(rect(2, 2, 14, 14), rgb(0xFFFFFF));
    if (on) {
        c.fill(stroke({4.5, 8.5, 7, 11, 11.5, 5}, 2.2), rgb(0x000000));
    }
}

void word_mark(Canvas& c, const ArtFonts& f) {
    const char* letters = "RIZODOZ";
    int width = 0;
    for (const char* p = letters; *p; ++p) {
        // Each letter adds its advance plus 3 pixels of spacing, the last letter included.
        width += Canvas::text_width(f.bold24, std::string(1, *p)) + 3;
    }
    // Adding back the trailing 3 pixels centres the letters within the 170-pixel width.
    double x = (170 - width + 3) / 2.0;
    for (const char* p = letters; *p; ++p) {
        const std::string s(1, *p);
        // Drawing letters one at a time, left-aligned at x on baseline 19, lets the extra spacing
        // fall between them.
        c.text(f.bold24, s, x, 19, white, -1);
        x += Canvas::text_width(f.bold24, s) + 3;
    }
    // After the loop, x is the start plus the total width, so the underline runs from one pixel
    // before the first letter to one pixel past the last.
    c.fill(round_rect(x - width - 1, 21.5, x - 2, 24, 1.2), light_blue);
}

} // namespace

void add_icons(std::vector<PixelmapArt>& out) {
    // The ids are given explicitly; each entry is id, macro name, width, height, format and
    // drawing function.
    out.push_back({1, "GX_PIXELMAP_RADIO_ON_ID", 16, 16, Format::Argb,
                   [](Canvas& c, const ArtFonts&) { radio(c, true); }});
    out.push_back({2, "GX_PIXELMAP_RADIO_OFF_ID", 16, 16, Format::Argb,
                   [](Canvas& c, const ArtFonts&) { radio(c, false); }});
    // The checkboxes are the only entries in RGB565.
    out.push_back({3, "GX_PIXELMAP_CHECKBOX_ON_ID", 16, 16, Format::Rgb565,
                   [](Canvas& c, const ArtFonts&) { checkbox(c, true); }});
    out.push_back({4, "GX_PIXELMAP_CHECKBOX_OFF_ID", 16, 16, Format::Rgb565,
                   [](Canvas& c, const ArtFonts&) { checkbox(c, false); }});

    add(out, 5, "GX_PIXELMAP_ID_C1_BG_GN_70X70", [](Canvas& c, const ArtFonts&) { c.clear(green); });
    add(out, 6, "GX_PIXELMAP_ID_C1_BT_BG_BLK", plain_tile(kBlack));
    add(out, 7, "GX_PIXELMAP_ID_C1_BT_BG_GN", plain_tile(kGreen));
    add(out, 8, "GX_PIXELMAP_ID_C1_BT_BG_RD", plain_tile(kRed));
    add(out, 9, "GX_PIXELMAP_ID_C1_BT_BG_WH", plain_tile(kWhite));
    add(out, 10, "GX_PIXELMAP_ID_C1_BT_BG_YL", plain_tile(kYellow));
    add(out, 11, "GX_PIXELMAP_ID_C1_H_IN_ACTIVE", [](Canvas& c, const ArtFonts&) {
        tile(c, kBlack);
        // A wider orange glow at 35 % sits behind the waves.
        c.fill(grow(heater_waves(4), 2), rgb(0xFF5000, 0.35));
        c.fill(heater_waves(4), orange);
    });
    add(out, 12, "GX_PIXELMAP_ID_C1_H_IN_ACT_BG_2",
        [](Canvas& c, const ArtFonts&) { c.fill(round_rect(0, 0, 70, 70, 10), rgb(0x1C1C1C)); });
    add(out, 13, "GX_PIXELMAP_ID_C1_H_IN_ACT_FILL_T", [](Canvas& c, const ArtFonts&) { c.clear(orange); });
    // The masks differ in face, rim and windows: a flame, a disc, three slots or one large rounded
    // window.
    add(out, 14, "GX_PIXELMAP_ID_C1_H_IN_ACT_MASK", heater_mask(rgb(0x2A2A2A), dark_grey, flame));
    add(out, 15, "GX_PIXELMAP_ID_C1_H_IN_ACT_MAS_2",
        heater_mask(dark_blue, light_blue, [] { return circle(35, 37, 24); }));
    add(out, 16, "GX_PIXELMAP_ID_C1_H_IN_ACT_MAS_3", heater_mask(rgb(0x000000), dark_grey, three_slots));
    add(out, 17, "GX_PIXELMAP_ID_C1_H_IN_ACT_MAS_BLK",
        heater_mask(rgb(0x000000), rgb(0x000000), [] { return round_rect(9, 7, 61, 63, 6); }));
    add(out, 18, "GX_PIXELMAP_ID_C1_H_IN_ACT_MAS_WH", heater_mask(rgb(0xF0F0F0), light_grey, three_slots));
    add(out, 19, "GX_PIXELMAP_ID_C1_H_IN_ALRT_HIGH", [](Canvas& c, const ArtFonts&) {
        // A dark outline 2.5 pixels wide round the thermometer, drawn before it.
        c.fill(grow(thermometer_outline(27, 10, 52), 2.5), rgb(0x101010));
        // The mercury is high, at level 14, and the arrow points up.
        thermometer(c, 27, 10, 52, 14, white, red);
        outlined(c, polygon({50, 12, 61, 28, 54, 28, 54, 44, 46, 44, 46, 28, 39, 28}), white, rgb(0x101010));
    });
    add(out, 20, "GX_PIXELMAP_ID_C1_H_IN_ALRT_HIGH_R", plain_tile(kRed));
    add(out, 21, "GX_PIXELMAP_ID_C1_H_IN_ALRT_LOW", [](Canvas& c, const ArtFonts&) {
        c.fill(grow(thermometer_outline(27, 10, 52), 2.5), rgb(0x101010));
        // The mercury is low, at level 40, and the arrow points down.
        thermometer(c, 27, 10, 52, 40, white, light_blue);
        outlined(c, polygon({50, 58, 61, 42, 54, 42, 54, 26, 46, 26, 46, 42, 39, 42}), white, rgb(0x101010));
    });
    add(out, 22, "GX_PIXELMAP_ID_C1_H_IN_ALRT_LOW_Y", plain_tile(kYellow));
    add(out, 24, "GX_PIXELMAP_ID_C1_H_NV_SETALM", tile_with(kBlue, bell));
    add(out, 25, "GX_PIXELMAP_ID_C1_H_NV_SETCAL", tile_with(kBlue, gauge));
    add(out, 26, "GX_PIXELMAP_ID_C1_H_NV_SETSP", [](Canvas& c, const ArtFonts&) {
        tile(c, kBlue);
        thermometer(c, 28, 12, 52, 28, white, red);
        // A small triangle pointing left towards the thermometer.
        c.fill(polygon({58, 22, 58, 38, 44, 30}), white);
    });
    // Draws nothing, so the pixelmap stays fully transparent.
    add(out, 30, "GX_PIXELMAP_ID_CLEAR_70X70", [](Canvas&, const ArtFonts&) {});
    add(out, 31, "GX_PIXELMAP_ID_ICON_HELP", [](Canvas& c, const ArtFonts& f) {
        badge(c, kBlue);
        c.text(f.bold36, "?", 35, 48, white);
    });
    add(out, 32, "GX_PIXELMAP_ID_ICON_LEFTARROW", badge_with(arrow_left));
    add(out, 33, "GX_PIXELMAP_ID_ICON_PAN_LEFT", badge_with([] { return chevrons(false); }));
    add(out, 34, "GX_PIXELMAP_ID_ICON_PAN_RIGHT", badge_with([] { return chevrons(true); }));
    add(out, 35, "GX_PIXELMAP_ID_ICON_ZOOM_IN", badge_with([] { return magnifier(true); }));
    add(out, 36, "GX_PIXELMAP_ID_ICON_ZOOM_OUT", badge_with([] { return magnifier(false); }));
    add(out, 55, "GX_PIXELMAP_ID_S_BT_ARRDN", tile_with(kBlue, arrow_down));
    add(out, 56, "GX_PIXELMAP_ID_S_BT_ARRDN_NB",
        [](Canvas& c, const ArtFonts&) { outlined(c, arrow_down(), white, rgb(0x000000, 0.6)); });
    add(out, 57, "GX_PIXELMAP_ID_S_BT_ARRUP", tile_with(kBlue, arrow_up));
    add(out, 58, "GX_PIXELMAP_ID_S_BT_ARRUP_NB",
        [](Canvas& c, const ArtFonts&) { outlined(c, arrow_up(), white, rgb(0x000000, 0.6)); });
    add(out, 59, "GX_PIXELMAP_ID_S_IN_ACT_BCK_MASK", [](Canvas& c, const ArtFonts&) {
        c.fill(circle(35, 35, 33), rgb(0x101820));
        // The ring cut from the dark disc leaves a transparent band from radius 17 to 27.
        c.erase(ring(35, 35, 22, 10));
    });
    add(out, 60, "GX_PIXELMAP_ID_S_IN_ACT_FNT_MASK", [](Canvas& c, const ArtFonts&) {
        c.fill(ring(35, 35, 27.5, 2), white);
        c.fill(ring(35, 35, 16.5, 2), white);
        for (int i = 0; i < 12; ++i) {
            // Twelve ticks, one every 30 degrees, each spanning 26 to 32 pixels from the centre.
            c.fill(rotate(rect(34, 3, 36, 9), 35, 35, i * 30.0), light_grey);
        }
    });
    out.push_back({61, "GX_PIXELMAP_ID_S_LO_RIZODOZ", 170, 25, Format::Argb, word_mark});
    add(out, 62, "GX_PIXELMAP_ID_S_NV_ABT", tile_with(kBlue, info));
    add(out, 63, "GX_PIXELMAP_ID_S_NV_DT", [](Canvas& c, const ArtFonts&) {
        tile(c, kBlue);
        // A calendar frame: a rounded square minus its inner area, which leaves a thicker band at
        // the top, with two tabs above it.
        c.fill(subtract(round_rect(11, 15, 47, 51, 4), round_rect(15, 25, 43, 47, 2)), white);
        c.fill(unite(round_rect(18, 10, 22, 19, 1.5), round_rect(36, 10, 40, 19, 1.5)), white);
        // A clock disc overlapping the calendar's corner, with hands in the tile's blue.
        c.fill(circle(47, 47, 14), white);
        c.fill(unite(segment(47, 47, 47, 38, 3.5), segment(47, 47, 53, 50, 3.5)), dark_blue);
    });
    add(out, 64, "GX_PIXELMAP_ID_S_NV_H_CTRL", [](Canvas& c, const ArtFonts&) {
        tile(c, kBlue);
        thermometer(c, 35, 11, 51, 26, white, red);
    });
    add(out, 65, "GX_PIXELMAP_ID_S_NV_SRV", tile_with(kBlue, wrench));
    add(out, 66, "GX_PIXELMAP_ID_S_NV_UPG", tile_with(kBlue, upload));
    add(out, 67, "GX_PIXELMAP_ID_S_NV_XLOG", tile_with(kBlue, export_tray));
    add(out, 68, "GX_PIXELMAP_ID_S_NV_XLOG_DISABLED", tile_with(kGrey, export_tray));

    add(out, 79, "GX_PIXELMAP_ID_T_BT_ARRFWD", tile_with(kBlue, arrow_right));
    add(out, 80, "GX_PIXELMAP_ID_T_BT_ARRREV", tile_with(kBlue, arrow_left));
    add(out, 81, "GX_PIXELMAP_ID_T_BT_BG_RD69", plain_tile(kRed, 67));
    add(out, 82, "GX_PIXELMAP_ID_T_BT_BG_YL69", plain_tile(kYellow, 67));
    add(out, 83, "GX_PIXELMAP_ID_T_BT_CANCEL", tile_with(kRed, [] { return cross(); }));
    add(out, 84, "GX_PIXELMAP_ID_T_BT_CHECKMARK", tile_with(kGreen, check));
    add(out, 85, "GX_PIXELMAP_ID_T_BT_MAG_MINUS", tile_with(kBlue, [] { return magnifier(false); }));
    add(out, 86, "GX_PIXELMAP_ID_T_BT_MAG_PLUS", tile_with(kBlue, [] { return magnifier(true); }));
    add(out, 87, "GX_PIXELMAP_ID_T_BT_MINUS", tile_with(kBlue, [] { return minus_bar(); }));
    add(out, 88, "GX_PIXELMAP_ID_T_BT_MUTE",
        tile_with(kBlue, [] { return unite(speaker(), sound_waves()); }));
    add(out, 89, "GX_PIXELMAP_ID_T_BT_MUTED", tile_with(kOrange, [] {
            return unite(speaker(), unite(segment(43, 27, 57, 43, 5), segment(57, 27, 43, 43, 5)));
        }));
    add(out, 90, "GX_PIXELMAP_ID_T_BT_NO", tile_label(kRed, "NO"));
    add(out, 91, "GX_PIXELMAP_ID_T_BT_OK", tile_label(kGreen, "OK"));
    add(out, 92, "GX_PIXELMAP_ID_T_BT_ONE", tile_label(kBlue, "1"));
    add(out, 93, "GX_PIXELMAP_ID_T_BT_PAN_LEFT", tile_with(kBlue, [] { return chevrons(false); }));
    add(out, 94, "GX_PIXELMAP_ID_T_BT_PAN_RIGHT", tile_with(kBlue, [] { return chevrons(true); }));
    add(out, 95, "GX_PIXELMAP_ID_T_BT_PLUS", tile_with(kBlue, [] { return plus_sign(); }));
    add(out, 96, "GX_PIXELMAP_ID_T_BT_TWO", tile_label(kBlue, "2"));
    add(out, 97, "GX_PIXELMAP_ID_T_BT_YES", tile_label(kGreen, "YES"));
    add(out, 98, "GX_PIXELMAP_ID_T_IN_DR_ALRT_AJAR",
        [](Canvas& c, const ArtFonts&) { outlined(c, door_ajar(), rgb(0x181818), rgb(0xFFFFFF, 0.9)); });
    add(out, 99, "GX_PIXELMAP_ID_T_IN_DR_ALRT_AJAR_R", plain_tile(kRed));
    add(out, 100, "GX_PIXELMAP_ID_T_IN_DR_ALRT_AJAR_W", plain_tile(kWhite));
    add(out, 101, "GX_PIXELMAP_ID_T_IN_DR_ALRT_AJAR_Y", plain_tile(kYellow));
    add(out, 102, "GX_PIXELMAP_ID_T_NV_GRF", tile_with(kBlue, chart_lines));
    add(out, 103, "GX_PIXELMAP_ID_T_NV_GRF_DISABLED", tile_with(kGrey, chart_lines));
    add(out, 104, "GX_PIXELMAP_ID_T_NV_HOME", tile_with(kBlue, house));
    add(out, 105, "GX_PIXELMAP_ID_T_NV_LEGEND", [](Canvas& c, const ArtFonts&) {
        tile(c, kBlue);
        legend_swatches(c);
        c.fill(legend_rows(), white);
    });
    add(out, 106, "GX_PIXELMAP_ID_T_NV_SETTINGS", tile_with(kBlue, [] { return gear(35, 35, 23); }));
    add(out, 107, "GX_PIXELMAP_ID_T_NV_TEMPCTRL", [](Canvas& c, const ArtFonts&) {
        tile(c, kBlue);
        thermometer(c, 27, 11, 51, 24, white, red);
        // A small gear at the lower right, beside the thermometer.
        c.fill(gear(48, 44, 12), white);
    });
    add(out, 108, "GX_PIXELMAP_ID_T_NV_XLOG", tile_with(kBlue, export_tray));
    add(out, 113, "GX_PIXELMAP_ID_U_CLR_70X70", [](Canvas&, const ArtFonts&) {});
    // The failed sensors, on the door and temperature indicators.
    add(out, 114, "GX_PIXELMAP_ID_T_IN_DR_ALRT_SENSOR", [](Canvas& c, const ArtFonts&) {
        outlined(c, door_closed(), rgb(0x181818), rgb(0xFFFFFF, 0.9));
        // The fault mark sits over the lower right of the door.
        fault_mark(c, 50, 50, 12);
    });
    add(out, 115, "GX_PIXELMAP_ID_C1_H_IN_ALRT_SENSOR", [](Canvas& c, const ArtFonts&) {
        c.fill(grow(thermometer_outline(27, 10, 52), 2.5), rgb(0x101010));
        thermometer(c, 27, 10, 52, 32, white, red);
        // The mercury stands at 32, with the fault mark to the right of the thermometer.
        fault_mark(c, 50, 28, 12);
    });
}

} // namespace resgen
