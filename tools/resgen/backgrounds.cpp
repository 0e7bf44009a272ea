// The large pixelmaps: full-screen backgrounds laid out for the screens that show them, the
// selector frames, the chart legend, the task bar and the transparent and black fillers.
#include "artwork.h"

namespace resgen {

namespace {

using namespace palette;

using Draw = std::function<void(Canvas&, const ArtFonts&)>;

// kBodyTop and kBodyBottom are the ends of the body gradient; kField fills entry fields and
// selector value bands; kPanel is panel's default fill.
const Rgba kBodyTop = rgb(0x0B2C6B);
const Rgba kBodyBottom = rgb(0x020A26);
const Rgba kField = rgb(0x031433);
const Rgba kPanel = rgb(0x123A80, 0.55);

// The body of every screen: a dark blue gradient.
void body(Canvas& c) {
    // The gradient spans the canvas's full height, so a pixelmap of any size runs from the top
    // colour to the bottom colour.
    c.fill(rect(0, 0, c.width(), c.height()), vertical(kBodyTop, kBodyBottom, 0, c.height()));
}

// The header band behind the logo, the model and the crumb texts.
void header(Canvas& c) {
    // A band from y 0 to 35, with a light blue line from 35 to 37 beneath it.
    c.fill(rect(0, 0, c.width(), 35), vertical(rgb(0x1E4E9A), rgb(0x0D2F6E), 0, 35));
    c.fill(rect(0, 35, c.width(), 37), light_blue);
}

// The band behind the task buttons.
void footer(Canvas& c, double top = 400) {
    // An 80-high band starting at top; the default 400 puts it at the bottom of an 800 x 480
    // screen, and the task bar passes 0 to fill its own 80 rows. A 1.5-pixel line marks its top
    // edge.
    c.fill(rect(0, top, c.width(), top + 80), vertical(rgb(0x0A2456), rgb(0x030B22), top, top + 80));
    c.fill(rect(0, top, c.width(), top + 1.5), with_alpha(light_blue, 0.6));
}

void screen(Canvas& c) {
    // The order matters: body covers the whole canvas, so header and footer have to come after it.
    body(c);
    header(c);
    footer(c);
}

void panel(Canvas& c, double x0, double y0, double x1, double y1, Rgba fill = kPanel) {
    // The edge is the outer rounded rectangle minus one inset by 2 with radius 10 instead of 12,
    // leaving a ring 2 pixels wide; light_panel, field and key use the same subtraction.
    c.fill(round_rect(x0, y0, x1, y1, 12), fill);
    c.fill(subtract(round_rect(x0, y0, x1, y1, 12), round_rect(x0 + 2, y0 + 2, x1 - 2, y1 - 2, 10)),
           with_alpha(light_blue, 0.8));
}

// A light plate under dark text, as the selectors' title bands are: the message and about texts
// are black.
void light_panel(Canvas& c, double x0, double y0, double x1, double y1) {
    // The shadow is the same shape moved 3 down and drawn first, so the plate hides all of it but
    // a strip along the bottom.
    c.fill(offset(round_rect(x0, y0, x1, y1, 12), 0, 3), rgb(0x000000, 0.4));
    c.fill(round_rect(x0, y0, x1, y1, 12), vertical(rgb(0xF4F7FB), rgb(0xC9D2DF), y0, y1));
    c.fill(subtract(round_rect(x0, y0, x1, y1, 12), round_rect(x0 + 2, y0 + 2, x1 - 2, y1 - 2, 10)),
           with_alpha(light_blue, 0.9));
}

// A dark entry field with a light edge.
void field(Canvas& c, double x0, double y0, double x1, double y1) {
    c.fill(round_rect(x0, y0, x1, y1, 6), kField);
    c.fill(subtract(round_rect(x0, y0, x1, y1, 6), round_rect(x0 + 2, y0 + 2, x1 - 2, y1 - 2, 4)),
           light_grey);
}

// A key face over the widget rectangle (inclusive corners, as the screen tables give them).
void key(Canvas& c, double l, double t, double r, double b, bool filled) {
    // Only the left and top are moved in by one: the table rectangle {286, 259, 355, 308} gives a
    // face from (287, 260) to (355, 308). Filled keys get a shadow 2 below and a gradient over t
    // to b; unfilled keys get only a flat tint.
    const Shape face = round_rect(l + 1, t + 1, r, b, 9);
    if (filled) {
        c.fill(offset(face, 0, 2), rgb(0x000000, 0.45));
        c.fill(face, vertical(rgb(0x2F6FC0), rgb(0x10347A), t, b));
    } else {
        c.fill(face, rgb(0x1A4A9A, 0.35));
    }
    // The inner shape is inset 2 from the face on every side, so the edge ring is 2 pixels wide.
    c.fill(subtract(face, round_rect(l + 3, t + 3, r - 2, b - 2, 7)), with_alpha(light_blue, 0.9));
}

Shape left_arrow(double cx, double cy, double s) {
    // The tip is at cx - s, the head reaches back to cx - 0.1s at 0.75s either side, and the shaft
    // runs 0.3s either side to cx + s. Right arrows are this shape passed through mirror_x.
    return polygon({cx - s, cy, cx - s * 0.1, cy - s * 0.75, cx - s * 0.1, cy - s * 0.3, cx + s, cy - s * 0.3,
                    cx + s, cy + s * 0.3, cx - s * 0.1, cy + s * 0.3, cx - s * 0.1, cy + s * 0.75});
}

Shape backspace(double cx, double cy, double s) {
    // A left-pointing pentagon from cx - s to cx + s, with an X of two strokes 0.14s wide cut out
    // of it, centred 0.25s right of cx.
    const Shape body = polygon({cx - s, cy, cx - s * 0.45, cy - s * 0.6, cx + s, cy - s * 0.6, cx + s,
                                cy + s * 0.6, cx - s * 0.45, cy + s * 0.6});
    const double k = s * 0.3, x = cx + s * 0.25;
    return subtract(body, unite(segment(x - k, cy - k, x + k, cy + k, s * 0.14),
                                segment(x + k, cy - k, x - k, cy + k, s * 0.14)));
}

Shape shift_arrow(double cx, double cy, double s) {
    // An arrow outline: the inner arrow is inset by fixed pixel amounts and shrunk half a pixel
    // more by grow, so subtracting it leaves only the border filled.
    const Shape outer = polygon({cx, cy - s, cx + s, cy, cx + s * 0.45, cy, cx + s * 0.45, cy + s * 0.8,
                                 cx - s * 0.45, cy + s * 0.8, cx - s * 0.45, cy, cx - s, cy});
    return subtract(outer, grow(polygon({cx, cy - s + 6, cx + s - 8, cy - 2, cx + s * 0.45 - 3, cy - 2,
                                         cx + s * 0.45 - 3, cy + s * 0.8 - 3, cx - s * 0.45 + 3,
                                         cy + s * 0.8 - 3, cx - s * 0.45 + 3, cy - 2, cx - s + 8, cy - 2}),
                                -0.5));
}

Shape up_arrow(double cx, double cy, double s) {
    // The head spans 0.8s either side and the stem 0.3s; down_arrow uses the same points with y
    // reflected about cy.
    return polygon({cx, cy - s, cx + s * 0.8, cy, cx + s * 0.3, cy, cx + s * 0.3, cy + s, cx - s * 0.3,
                    cy + s, cx - s * 0.3, cy, cx - s * 0.8, cy});
}

Shape down_arrow(double cx, double cy, double s) {
    return polygon({cx, cy + s, cx + s * 0.8, cy, cx + s * 0.3, cy, cx + s * 0.3, cy - s, cx - s * 0.3,
                    cy - s, cx - s * 0.3, cy, cx - s * 0.8, cy});
}

// A round button with a symbol, in a 70 x 70 cell at (x, y).
void round_button(Canvas& c, double x, double y, const Shape& symbol) {
    // The shadow circle sits 2 below the face; the face gradient runs from y + 5 to y + 65, the
    // face's own height at radius 30 about y + 35, and a light ring lies just inside its edge.
    c.fill(circle(x + 35, y + 37, 30), rgb(0x000000, 0.4));
    c.fill(circle(x + 35, y + 35, 30), vertical(light_blue, dark_blue, y + 5, y + 65));
    c.fill(ring(x + 35, y + 35, 29, 2), rgb(0xFFFFFF, 0.4));
    c.fill(symbol, white);
}

// A selector frame of width w at (x, y), 210 high: a light title band, a dark value band and a
// row of buttons: down and up at the ends, or one round "cycle" button in the middle.
void selector(Canvas& c, double x, double y, double w, bool cycle) {
    // The shadow covers only the title and value bands, rows 0 to 140; the buttons in rows 140 to
    // 210 cast their own.
    c.fill(offset(round_rect(x, y, x + w, y + 140, 12), 0, 3), rgb(0x000000, 0.4));
    c.fill(round_rect(x, y, x + w, y + 70, 12), vertical(rgb(0xEEF2F7), rgb(0xC5CEDB), y, y + 70));
    // Squares off the lower corners of the rounded title band so it meets the value band flat at y
    // + 70.
    c.fill(rect(x, y + 58, x + w, y + 70), rgb(0xC5CEDB));
    c.fill(rect(x, y + 70, x + w, y + 140), kField);
    c.fill(subtract(rect(x, y + 70, x + w, y + 140), rect(x + 2, y + 72, x + w - 2, y + 138)), light_blue);
    if (cycle) {
        // cx is the left edge of a 70-wide cell centred in the frame; w 182 puts it at x + 56.
        const double cx = x + w / 2 - 35;
        // A ring of radius 15 about the button centre with a wedge cut out towards the upper
        // right; with the triangle below as its head, it forms the cycle symbol.
        const Shape arc = subtract(ring(cx + 35, y + 175, 15, 6),
                                   polygon({cx + 35, y + 175, cx + 70, y + 140, cx + 70, y + 165}));
        const Shape head = polygon({cx + 43, y + 153, cx + 57, y + 160, cx + 45, y + 169});
        round_button(c, cx, y + 140, unite(arc, head));
        return;
    }
    // Each symbol sits at the centre of its 70 x 70 cell: x + 35 across and y + 140 + 35 = y + 175
    // down.
    round_button(c, x, y + 140, down_arrow(x + 35, y + 175, 17));
    round_button(c, x + w - 70, y + 140, up_arrow(x + w - 35, y + 175, 17));
}

void selectors(Canvas& c, std::initializer_list<double> xs, double w) {
    for (double x : xs) {
        // On the full screens every frame starts at y 110, so it spans rows 110 to 320.
        selector(c, x, 110, w, false);
    }
}

void letter_spaced(Canvas& c, const Font& font, const char* text, double cx, double baseline, double spacing,
                   Rgba colour) {
    // Starts at -spacing so n letters add only n - 1 gaps: three letters with spacing 14 come out
    // 28 wider than their glyphs.
    double width = -spacing;
    for (const char* p = text; *p; ++p) {
        width += Canvas::text_width(font, std::string(1, *p)) + spacing;
    }
    double x = cx - width / 2;
    for (const char* p = text; *p; ++p) {
        // Each letter is drawn alone at its own x, which then advances by its width plus the
        // spacing, keeping the row centred on cx.
        c.text(font, std::string(1, *p), x, baseline, colour, -1);
        x += Canvas::text_width(font, std::string(1, *p)) + spacing;
    }
}

// The chart legend: the column colours and the two traces.
void legend(Canvas& c, const ArtFonts& f) {
    // A light plate with a 2-pixel dark blue edge, radii 10 and 8.
    c.fill(round_rect(0, 0, 493, 182, 10), rgb(0xF4F6FA));
    c.fill(subtract(round_rect(0, 0, 493, 182, 10), round_rect(2, 2, 491, 180, 8)), dark_blue);
    const struct {
        Rgba colour;
        const char* text;
    } columns[] = {{rgb(0x000000), "Normal"},
                   {light_blue, "Door open"},
                   {yellow, "Warning"},
                   {red, "Error"},
                   {dark_grey, "Power off / on"}};
    for (int i = 0; i < 5; ++i) {
        // Rows are 32 apart from y 14 and each swatch is 24 square, so the fifth row ends at 166;
        // the grey ring around each swatch is one pixel wide.
        const double y = 14 + i * 32;
        c.fill(rect(16, y, 40, y + 24), columns[i].colour);
        c.fill(subtract(rect(15, y - 1, 41, y + 25), rect(16, y, 40, y + 24)), rgb(0x505860));
        c.text(f.bold24, columns[i].text, 52, y + 20, rgb(0x101820), -1);
    }
    // A vertical divider at x 252 to 254 between the column colours and the two traces.
    c.fill(rect(252, 14, 254, 170), light_grey);
    c.fill(segment(272, 40, 316, 40, 4), red);
    c.text(f.bold24, "Set point", 328, 48, rgb(0x101820), -1);
    // A zig-zag through five points for the measured temperature, set against the straight red
    // set-point line above it.
    c.fill(stroke({272, 96, 283, 88, 294, 100, 305, 86, 316, 92}, 4), green);
    c.text(f.bold24, "Temperature", 328, 100, rgb(0x101820), -1);
}

// Format defaults to Argb; in add_backgrounds only ids 37, 40 and 78 pass ArgbOpaque.
void add(std::vector<PixelmapArt>& out, int id, const char* name, int w, int h, Draw draw,
         Format f = Format::Argb) {
    out.push_back({id, name, w, h, f, std::move(draw)});
}

// Draws nothing, so the clear fillers keep the canvas as it comes.
void nothing(Canvas&, const ArtFonts&) {}

} // namespace

void add_backgrounds(std::vector<PixelmapArt>& out) {
    // A small dark panel with a white stem and bulb, red inside the bulb, and a white triangle
    // pointing left beside them.
    add(out, 23, "GX_PIXELMAP_ID_C1_H_MA_SP", 280, 70, [](Canvas& c, const ArtFonts&) {
        panel(c, 0, 0, 280, 70, rgb(0x0A2A66));
        c.fill(round_rect(12, 33, 22, 52, 5), white);
        c.fill(circle(17, 53, 8), white);
        c.fill(circle(17, 53, 5), red);
        c.fill(polygon({40, 20, 40, 36, 28, 28}), white);
    });
    add(out, 27, "GX_PIXELMAP_ID_CLEAR_119X249", 119, 249, nothing);
    add(out, 28, "GX_PIXELMAP_ID_CLEAR_220X60", 220, 60, nothing);
    add(out, 29, "GX_PIXELMAP_ID_CLEAR_570X60", 570, 60, nothing);
    // Only the body gradient, with no header or footer.
    add(
        out, 37, "GX_PIXELMAP_ID_MAIN_2", 800, 480, [](Canvas& c, const ArtFonts&) { body(c); },
        Format::ArgbOpaque);
    add(out, 38, "GX_PIXELMAP_ID_S_BG_10KB", 800, 480, [](Canvas& c, const ArtFonts&) {
        screen(c);
        field(c, 256, 77, 546, 115);
        // The twelve keys as the screen gives their corners, three to a row; the rows are listed
        // in the order 259, 200, 142, 317, not top to bottom.
        const double keys[12][4] = {{286, 259, 355, 308}, {365, 259, 434, 308}, {445, 259, 514, 308},
                                    {286, 200, 355, 249}, {365, 201, 434, 250}, {444, 200, 513, 249},
                                    {285, 142, 354, 191}, {365, 142, 434, 191}, {444, 142, 513, 191},
                                    {285, 317, 354, 366}, {365, 317, 434, 366}, {445, 317, 514, 366}};
        for (const auto& k : keys) {
            key(c, k[0], k[1], k[2], k[3], true);
        }
        // A backspace key right of the entry field, then keys left and right of the digit grid;
        // the right arrow is left_arrow mirrored about its own centre x of 587, so it stays in
        // place.
        key(c, 567, 67, 636, 126, true);
        c.fill(backspace(602, 97, 22), white);
        key(c, 179, 141, 248, 200, true);
        c.fill(left_arrow(214, 171, 22), white);
        key(c, 552, 143, 621, 202, true);
        c.fill(mirror_x(left_arrow(587, 173, 22), 587), white);
    });
    add(out, 39, "GX_PIXELMAP_ID_S_BG_ABOUT", 800, 480, [](Canvas& c, const ArtFonts&) {
        screen(c);
        // The labels and values (black) on a light plate, the maker's text (white) below it.
        light_panel(c, 16, 56, 784, 288);
        panel(c, 16, 296, 784, 392);
    });
    add(
        out, 40, "GX_PIXELMAP_ID_S_BG_FDN", 800, 480, [](Canvas& c, const ArtFonts&) { screen(c); },
        Format::ArgbOpaque);
    add(out, 41, "GX_PIXELMAP_ID_S_BG_GRF_LEG3", 493, 182, legend);
    add(out, 42, "GX_PIXELMAP_ID_S_BG_KB", 800, 480, [](Canvas& c, const ArtFonts&) {
        screen(c);
        field(c, 7, 93, 710, 137);
        // Three rows of ten keys, each 69 wide and 80 apart, running from x 5 to 794.
        const double rows[][3] = {{148, 191, 0}, {200, 243, 0}, {251, 294, 0}};
        for (const auto& r : rows) {
            for (int i = 0; i < 10; ++i) {
                key(c, 5 + i * 80, r[0], 74 + i * 80, r[1], false);
            }
        }
        // A fourth row of nine keys moved 40 to the right, which centres it under the ten above:
        // both rows are centred on x 399.5.
        for (int i = 0; i < 9; ++i) {
            key(c, 45 + i * 80, 302, 114 + i * 80, 345, false);
        }
        const double bottom[7][2] = {{125, 194}, {203, 274}, {282, 354}, {363, 435},
                                     {443, 514}, {524, 593}, {604, 673}};
        for (const auto& k : bottom) {
            key(c, k[0], 353, k[1], 396, false);
        }
        // A key right of the entry field; the bottom row below holds shift, left, a wide key from
        // 283 to 515, right and backspace.
        key(c, 725, 92, 794, 138, false);
        key(c, 124, 406, 195, 463, false);
        c.fill(shift_arrow(160, 433, 17), white);
        key(c, 203, 406, 276, 463, false);
        c.fill(left_arrow(240, 435, 18), white);
        key(c, 283, 406, 515, 463, false);
        key(c, 521, 406, 594, 463, false);
        c.fill(mirror_x(left_arrow(558, 435, 18), 558), white);
        key(c, 603, 406, 674, 463, false);
        c.fill(backspace(639, 435, 20), white);
    });
    add(out, 43, "GX_PIXELMAP_ID_S_BG_MAIN_SCN", 800, 480, [](Canvas& c, const ArtFonts&) {
        screen(c);
        panel(c, 170, 62, 640, 264);
        panel(c, 256, 268, 544, 345, rgb(0x0A2A66));
        // A dark strip across rows 348 to 395, just above the footer at 400.
        c.fill(rect(0, 348, 800, 395), rgb(0x000000, 0.25));
    });
    add(out, 44, "GX_PIXELMAP_ID_S_BG_MAIN_SCN_EVAL", 800, 480, [](Canvas& c, const ArtFonts&) {
        screen(c);
        panel(c, 170, 62, 640, 264);
        panel(c, 256, 268, 544, 345, rgb(0x0A2A66));
        // The evaluation screen adds two side panels, left and right of the lower centre panel.
        panel(c, 8, 270, 200, 345);
        panel(c, 600, 270, 792, 345);
    });
    add(out, 45, "GX_PIXELMAP_ID_S_BG_MSGLG", 800, 480, [](Canvas& c, const ArtFonts&) {
        screen(c);
        light_panel(c, 22, 56, 778, 372);
    });
    add(out, 46, "GX_PIXELMAP_ID_S_BG_MSGSM", 800, 480, [](Canvas& c, const ArtFonts&) {
        screen(c);
        panel(c, 100, 140, 700, 340);
    });
    add(out, 47, "GX_PIXELMAP_ID_S_BG_PR", 800, 480, [](Canvas& c, const ArtFonts&) {
        screen(c);
        panel(c, 10, 46, 790, 290);
        field(c, 153, 289, 656, 350);
    });
    add(out, 48, "GX_PIXELMAP_ID_S_BG_SL5UD_142", 800, 480, [](Canvas& c, const ArtFonts&) {
        screen(c);
        // Five 142-wide frames at the given x positions; the last one ends at 780.
        selectors(c, {20, 172, 324, 486, 638}, 142);
    });
    add(out, 49, "GX_PIXELMAP_ID_S_BG_SLCUUU_182", 800, 480, [](Canvas& c, const ArtFonts&) {
        screen(c);
        // The first frame is the cycle kind; the other three have up and down buttons, and all
        // four are 182 wide.
        selector(c, 21, 110, 182, true);
        selectors(c, {213, 407, 597}, 182);
    });
    add(out, 50, "GX_PIXELMAP_ID_S_BG_SLUD_246", 800, 480, [](Canvas& c, const ArtFonts&) {
        screen(c);
        panel(c, 16, 60, 504, 384);
        // One 246-wide selector right of the panel, ending at 766.
        selectors(c, {520}, 246);
    });
    add(out, 51, "GX_PIXELMAP_ID_S_BG_SLUD_375", 800, 480, [](Canvas& c, const ArtFonts&) {
        screen(c);
        selectors(c, {212}, 375);
    });
    add(out, 52, "GX_PIXELMAP_ID_S_BG_SLUD_760", 800, 480, [](Canvas& c, const ArtFonts&) {
        screen(c);
        selectors(c, {20}, 760);
    });
    add(out, 53, "GX_PIXELMAP_ID_S_BG_SM_MSG", 600, 100,
        [](Canvas& c, const ArtFonts&) { panel(c, 0, 0, 600, 100, rgb(0x0A2A66)); });
    add(out, 54, "GX_PIXELMAP_ID_S_BG_SPLASH", 800, 480, [](Canvas& c, const ArtFonts& f) {
        body(c);
        // A second gradient laid over the body in the lower half, from y 240 to 480.
        c.fill(rect(0, 0, 800, 480), vertical(rgb(0x000000, 0), rgb(0x00ADEF, 0.18), 240, 480));
        // The name is centred on x 400 with extra space between the letters, and a light blue bar
        // sits below it.
        letter_spaced(c, f.bold50, "RIZODOZ", 400, 232, 14, white);
        c.fill(round_rect(230, 254, 570, 260, 3), light_blue);
        c.text(f.bold24, "Laboratory Incubator", 400, 300, light_grey);
    });
    // Pairs of id and frame width; each frame is drawn at the origin of its own 210-high pixelmap.
    const int frames[][2] = {{69, 182}, {70, 210}};
    const char* frame_names[] = {"GX_PIXELMAP_ID_S_SL_CYL_182", "GX_PIXELMAP_ID_S_SL_CYL_210"};
    for (int i = 0; i < 2; ++i) {
        const int w = frames[i][1];
        add(out, frames[i][0], frame_names[i], w, 210,
            [w](Canvas& c, const ArtFonts&) { selector(c, 0, 0, w, true); });
    }
    // Ids 71 to 77 with their widths; all are up/down frames 210 high.
    const int updn[][2] = {{71, 142}, {72, 182}, {73, 210}, {74, 246}, {75, 375}, {76, 720}, {77, 760}};
    const char* updn_names[] = {"GX_PIXELMAP_ID_S_SL_UPDN_142", "GX_PIXELMAP_ID_S_SL_UPDN_182",
                                "GX_PIXELMAP_ID_S_SL_UPDN_210", "GX_PIXELMAP_ID_S_SL_UPDN_246",
                                "GX_PIXELMAP_ID_S_SL_UPDN_375", "GX_PIXELMAP_ID_S_SL_UPDN_720",
                                "GX_PIXELMAP_ID_S_SL_UPDN_760"};
    for (int i = 0; i < 7; ++i) {
        const int w = updn[i][1];
        add(out, updn[i][0], updn_names[i], w, 210,
            [w](Canvas& c, const ArtFonts&) { selector(c, 0, 0, w, false); });
    }
    add(
        out, 78, "GX_PIXELMAP_ID_T_BG_TASKBAR", 800, 80, [](Canvas& c, const ArtFonts&) { footer(c, 0); },
        Format::ArgbOpaque);
    // Filled black, unlike the clear fillers, which are left as the canvas comes.
    add(out, 109, "GX_PIXELMAP_ID_U_BLK_570X60", 570, 60,
        [](Canvas& c, const ArtFonts&) { c.clear(rgb(0x000000)); });
    add(out, 110, "GX_PIXELMAP_ID_U_CLR_119X249", 119, 249, nothing);
    add(out, 111, "GX_PIXELMAP_ID_U_CLR_220X60", 220, 60, nothing);
    add(out, 112, "GX_PIXELMAP_ID_U_CLR_400X200", 400, 200, nothing);
}

} // namespace resgen
