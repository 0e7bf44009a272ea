// Where the toolkit draws a widget's text, worked out with its own glyph advances and its own line
// breaking (the routine the multi-line widgets draw with): the lines a text is drawn in at the
// widget's width, font and whitespace, the ink of each glyph where it lands, and the widgets of
// the same screen that the toolkit draws after the text and that cover part of that ink.
//
// A text fits its widget when every glyph's ink lies inside the widget's client area, no word is
// cut between characters, and the lines a multi-line widget draws (a view: from the top to its
// last line with ink, at the font's line height plus the line space; a multi-line button: every
// line at the line height) take no more than the area's height. A text is clear when nothing
// drawn after it covers its ink: no button, key, image, input box or bar (their rectangle), and
// no other text (its ink; of a pair of texts on one rectangle the screens fill only one).
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "gx_api.h"
#include "gx_internal.h"

namespace tlq::test::text_layout {

// A box of pixels, inclusive; empty until something is added.
struct Box {
    bool any = false;
    int left = 0, top = 0, right = 0, bottom = 0;

    void add(int l, int t, int r, int b) {
        if (!any) {
            *this = {true, l, t, r, b};
            return;
        }
        left = std::min(left, l);
        top = std::min(top, t);
        right = std::max(right, r);
        bottom = std::max(bottom, b);
    }
    void add(const Box& other) {
        if (other.any) {
            add(other.left, other.top, other.right, other.bottom);
        }
    }
    bool intersects(const Box& o) const {
        return any && o.any && left <= o.right && o.left <= right && top <= o.bottom && o.top <= bottom;
    }
    // The part inside `r`.
    Box clipped(const GX_RECTANGLE& r) const {
        Box c = *this;
        c.left = std::max(left, static_cast<int>(r.gx_rectangle_left));
        c.top = std::max(top, static_cast<int>(r.gx_rectangle_top));
        c.right = std::min(right, static_cast<int>(r.gx_rectangle_right));
        c.bottom = std::min(bottom, static_cast<int>(r.gx_rectangle_bottom));
        c.any = any && c.left <= c.right && c.top <= c.bottom;
        return c;
    }
    std::string str() const {
        char buffer[64];
        std::snprintf(buffer, sizeof(buffer), "%d,%d..%d,%d", left, top, right, bottom);
        return any ? buffer : "nothing";
    }
};

// The ink of a text: one box per glyph.
struct Ink {
    std::vector<Box> glyphs;

    Box bounds() const {
        Box b;
        for (const Box& g : glyphs) {
            b.add(g);
        }
        return b;
    }
    void add(const Ink& other) { glyphs.insert(glyphs.end(), other.glyphs.begin(), other.glyphs.end()); }
    Ink clipped(const GX_RECTANGLE& r) const {
        Ink c;
        for (const Box& g : glyphs) {
            const Box k = g.clipped(r);
            if (k.any) {
                c.glyphs.push_back(k);
            }
        }
        return c;
    }
    bool intersects(const Box& box) const {
        return std::any_of(glyphs.begin(), glyphs.end(), [&box](const Box& g) { return g.intersects(box); });
    }
    bool intersects(const Ink& other) const {
        return std::any_of(other.glyphs.begin(), other.glyphs.end(),
                           [this](const Box& g) { return intersects(g); });
    }
};

inline Box box_of(const GX_RECTANGLE& r) {
    Box b;
    b.add(r.gx_rectangle_left, r.gx_rectangle_top, r.gx_rectangle_right, r.gx_rectangle_bottom);
    return b;
}

inline std::string string_of(GX_RESOURCE_ID id) {
    GX_CONST GX_CHAR* text = nullptr;
    gx_system_string_get(id, &text);
    return text != nullptr ? text : "";
}

inline bool is_text_view(const GX_WIDGET* w) {
    return w->gx_widget_type == GX_TYPE_MULTI_LINE_TEXT_VIEW;
}

// Kinds that draw a text of a string id or a copied text, and their font.
inline bool draws_text(const GX_WIDGET* w) {
    switch (w->gx_widget_type) {
    case GX_TYPE_PROMPT:
    case GX_TYPE_PIXELMAP_PROMPT:
    case GX_TYPE_TEXT_BUTTON:
    case GX_TYPE_MULTI_LINE_TEXT_BUTTON:
    case GX_TYPE_MULTI_LINE_TEXT_VIEW:
        return true;
    default:
        return false;
    }
}

inline GX_RESOURCE_ID font_of(const GX_WIDGET* w) {
    switch (w->gx_widget_type) {
    case GX_TYPE_PROMPT:
    case GX_TYPE_PIXELMAP_PROMPT:
        return reinterpret_cast<const GX_PROMPT*>(w)->gx_prompt_font_id;
    case GX_TYPE_TEXT_BUTTON:
    case GX_TYPE_MULTI_LINE_TEXT_BUTTON:
        return reinterpret_cast<const GX_TEXT_BUTTON*>(w)->gx_text_button_font_id;
    case GX_TYPE_MULTI_LINE_TEXT_VIEW:
        return reinterpret_cast<const GX_MULTI_LINE_TEXT_VIEW*>(w)->gx_multi_line_text_view_font_id;
    default:
        return 0;
    }
}

// The string id a widget starts with in the tables (0: none).
inline GX_RESOURCE_ID text_id_of(const GX_WIDGET* w) {
    switch (w->gx_widget_type) {
    case GX_TYPE_PROMPT:
    case GX_TYPE_PIXELMAP_PROMPT:
        return reinterpret_cast<const GX_PROMPT*>(w)->gx_prompt_text_id;
    case GX_TYPE_TEXT_BUTTON:
    case GX_TYPE_MULTI_LINE_TEXT_BUTTON:
        return reinterpret_cast<const GX_TEXT_BUTTON*>(w)->gx_text_button_text_id;
    case GX_TYPE_MULTI_LINE_TEXT_VIEW:
        return reinterpret_cast<const GX_MULTI_LINE_TEXT_VIEW*>(w)->gx_multi_line_text_view_text_id;
    default:
        return 0;
    }
}

// The text a widget draws now (by id or copied).
inline std::string text_now(GX_WIDGET* w) {
    GX_CONST GX_CHAR* text = nullptr;
    switch (w->gx_widget_type) {
    case GX_TYPE_PROMPT:
    case GX_TYPE_PIXELMAP_PROMPT:
        gx_prompt_text_get(reinterpret_cast<GX_PROMPT*>(w), &text);
        break;
    case GX_TYPE_TEXT_BUTTON:
    case GX_TYPE_MULTI_LINE_TEXT_BUTTON:
        gx_text_button_text_get(reinterpret_cast<GX_TEXT_BUTTON*>(w), &text);
        break;
    case GX_TYPE_MULTI_LINE_TEXT_VIEW: {
        auto* view = reinterpret_cast<GX_MULTI_LINE_TEXT_VIEW*>(w);
        return view->gx_multi_line_text_view_text_id != 0 ? string_of(view->gx_multi_line_text_view_text_id)
                                                          : std::string(view->gx_multi_line_text_view_text);
    }
    default:
        break;
    }
    return text != nullptr ? text : "";
}

// The ink of the glyphs of `text[0, n)` drawn as the toolkit draws one line aligned by `style` in
// `row` (text_draw_aligned: the pen starts where the toolkit's alignment puts it).
inline Ink line_ink(GX_CONST GX_FONT* f, const char* text, unsigned n, const GX_RECTANGLE& row, ULONG style) {
    Ink ink;
    const int x = gx::text_aligned_x(f, row, style, text, n);
    const int baseline =
        row.gx_rectangle_top + (gx::rect_height(row) - f->gx_font_line_height) / 2 + f->gx_font_baseline;
    unsigned pos = 0;
    int pen = x;
    while (pos < n) {
        GX_CONST GX_GLYPH* g = gx::glyph_find(f, gx::utf8_next(text, n, &pos));
        if (g == nullptr) {
            continue;
        }
        pen += f->gx_font_prespace;
        if (g->gx_glyph_map != nullptr && g->gx_glyph_width > 0 && g->gx_glyph_height > 0) {
            const int l = pen + g->gx_glyph_leading;
            const int t = baseline - g->gx_glyph_ascent;
            Box glyph;
            glyph.add(l, t, l + g->gx_glyph_width - 1, t + g->gx_glyph_height - 1);
            ink.glyphs.push_back(glyph);
        }
        pen += g->gx_glyph_advance + f->gx_font_postspace;
    }
    return ink;
}

// One line as the widget draws it: the part of the text and the row it is aligned in.
struct Line {
    unsigned start = 0, length = 0;
    GX_RECTANGLE row = {};
    Ink ink;
};

// The area a widget draws its text in (a view's client area inside its whitespace).
inline GX_RECTANGLE text_area(const GX_WIDGET* w) {
    GX_RECTANGLE area = gx::client_area(w);
    if (is_text_view(w)) {
        const int ws =
            reinterpret_cast<const GX_MULTI_LINE_TEXT_VIEW*>(w)->gx_multi_line_text_view_whitespace;
        area.gx_rectangle_left = static_cast<GX_VALUE>(area.gx_rectangle_left + ws);
        area.gx_rectangle_top = static_cast<GX_VALUE>(area.gx_rectangle_top + ws);
        area.gx_rectangle_right = static_cast<GX_VALUE>(area.gx_rectangle_right - ws);
        area.gx_rectangle_bottom = static_cast<GX_VALUE>(area.gx_rectangle_bottom - ws);
    }
    return area;
}

// The lines `text` is drawn in by `w` with font `f`, as the widget's draw function lays them out:
// a view breaks at carriage returns and wraps at its width, from its top, one line a pitch (every
// line, also those below its bottom, which it clips); a multi-line button breaks only at carriage
// returns and centres the block; every other kind draws one line centred in its client area.
inline std::vector<Line> drawn_lines(const GX_WIDGET* w, GX_CONST GX_FONT* f, const std::string& text) {
    std::vector<Line> lines;
    const GX_RECTANGLE area = text_area(w);
    const unsigned length = static_cast<unsigned>(text.size());
    const int lh = f->gx_font_line_height;
    const auto add = [&](unsigned start, unsigned n, int top) {
        Line line;
        line.start = start;
        line.length = n;
        line.row = {area.gx_rectangle_left, static_cast<GX_VALUE>(top), area.gx_rectangle_right,
                    static_cast<GX_VALUE>(top + lh - 1)};
        line.ink = line_ink(f, text.c_str() + start, n, line.row, w->gx_widget_style);
        lines.push_back(line);
    };
    if (is_text_view(w)) {
        const int pitch =
            lh + reinterpret_cast<const GX_MULTI_LINE_TEXT_VIEW*>(w)->gx_multi_line_text_view_line_space;
        gx::LineBreaker breaker(f, text.c_str(), length, gx::rect_width(area));
        unsigned start = 0;
        unsigned n = 0;
        int top = area.gx_rectangle_top;
        while (breaker.next(&start, &n)) {
            add(start, n, top);
            top += pitch > 0 ? pitch : 1;
        }
    } else if (w->gx_widget_type == GX_TYPE_MULTI_LINE_TEXT_BUTTON) {
        std::vector<std::pair<unsigned, unsigned>> parts;
        gx::LineBreaker breaker(f, text.c_str(), length, 0);
        unsigned start = 0;
        unsigned n = 0;
        while (breaker.next(&start, &n)) {
            parts.emplace_back(start, n);
        }
        int top = area.gx_rectangle_top + (gx::rect_height(area) - static_cast<int>(parts.size()) * lh) / 2;
        for (const auto& [s, len] : parts) {
            add(s, len, top);
            top += lh;
        }
    } else {
        Line line;
        line.start = 0;
        line.length = length;
        line.row = area;
        line.ink = line_ink(f, text.c_str(), length, area, w->gx_widget_style);
        lines.push_back(line);
    }
    return lines;
}

struct Fit {
    bool ok = true;
    std::string why;
    Ink ink; // every glyph where it is drawn, clipped to the widget's area
    int lines = 0;
};

// Measures `text` drawn by `w` in font `font_id` (0: the widget's own).
inline Fit measure(const GX_WIDGET* w, const std::string& text, GX_RESOURCE_ID font_id = 0) {
    Fit fit;
    GX_CONST GX_FONT* f = gx::font(font_id != 0 ? font_id : font_of(w));
    if (f == nullptr) {
        fit.ok = false;
        fit.why = "no font";
        return fit;
    }
    const GX_RECTANGLE area = text_area(w);
    const std::vector<Line> lines = drawn_lines(w, f, text);
    char buffer[240];
    int last_with_ink = -1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        const std::string part = text.substr(line.start, line.length);
        // A wrapped line must end at a space or a break, never inside a word.
        const unsigned end = line.start + line.length;
        if (is_text_view(w) && end < text.size() && line.length > 0 && text[end] != ' ' &&
            text[end] != '\r' && text[end] != '\n' && text[end - 1] != ' ') {
            fit.ok = false;
            fit.why += "a word is cut after \"" + part + "\"; ";
        }
        const Box b = line.ink.bounds();
        if (!b.any) {
            continue;
        }
        last_with_ink = static_cast<int>(i);
        fit.ink.add(line.ink.clipped(area));
        if (b.left < area.gx_rectangle_left || b.right > area.gx_rectangle_right) {
            fit.ok = false;
            std::snprintf(buffer, sizeof(buffer), "\"%s\" spans x %d..%d in %d..%d; ", part.c_str(), b.left,
                          b.right, area.gx_rectangle_left, area.gx_rectangle_right);
            fit.why += buffer;
        }
        if (b.top < area.gx_rectangle_top || b.bottom > area.gx_rectangle_bottom) {
            fit.ok = false;
            std::snprintf(buffer, sizeof(buffer), "\"%s\" spans y %d..%d in %d..%d; ", part.c_str(), b.top,
                          b.bottom, area.gx_rectangle_top, area.gx_rectangle_bottom);
            fit.why += buffer;
        }
    }
    // The height the lines take against the height of the area.
    const int lh = f->gx_font_line_height;
    int needed = 0;
    if (is_text_view(w)) {
        fit.lines = last_with_ink + 1;
        const int pitch =
            lh + reinterpret_cast<const GX_MULTI_LINE_TEXT_VIEW*>(w)->gx_multi_line_text_view_line_space;
        needed = fit.lines > 0 ? (fit.lines - 1) * pitch + lh : 0;
    } else if (w->gx_widget_type == GX_TYPE_MULTI_LINE_TEXT_BUTTON) {
        fit.lines = static_cast<int>(lines.size());
        needed = fit.lines * lh;
    } else {
        fit.lines = last_with_ink + 1; // one line, checked by its ink alone
    }
    if (needed > gx::rect_height(area)) {
        fit.ok = false;
        std::snprintf(buffer, sizeof(buffer), "%d lines of %d pixels take %d of %d rows; ", fit.lines, lh,
                      needed, gx::rect_height(area));
        fit.why += buffer;
    }
    return fit;
}

// ----- what is drawn after a widget -----

inline bool is_window(const GX_WIDGET* w) {
    return w->gx_widget_type == GX_TYPE_WINDOW || w->gx_widget_type == GX_TYPE_ROOT_WINDOW;
}

inline bool transparent(const GX_WIDGET* w) {
    return (w->gx_widget_style & GX_STYLE_TRANSPARENT) != 0;
}

// What `w` itself draws over what lies below it (children aside), clipped to its ancestors:
// a window that is not transparent, its area; a label (a text kind without an id and without an
// image or fill), the ink of its text; anything else (buttons, keys, images, input boxes, bars),
// its rectangle.
inline Ink drawn_cover(GX_WIDGET* w) {
    Ink cover;
    if ((w->gx_widget_status & GX_STATUS_HIDDEN) != 0) {
        return cover;
    }
    bool label = false;   // draws only its text
    bool nothing = false; // draws nothing of its own
    switch (w->gx_widget_type) {
    case GX_TYPE_WINDOW:
    case GX_TYPE_ROOT_WINDOW:
        nothing = transparent(w);
        break;
    case GX_TYPE_PROMPT:
    case GX_TYPE_MULTI_LINE_TEXT_VIEW:
        label = transparent(w);
        break;
    case GX_TYPE_TEXT_BUTTON:
    case GX_TYPE_MULTI_LINE_TEXT_BUTTON:
        label = transparent(w) && w->gx_widget_id == 0;
        break;
    case GX_TYPE_PIXELMAP_PROMPT: {
        const auto* p = reinterpret_cast<const GX_PIXELMAP_PROMPT*>(w);
        label = transparent(w) && w->gx_widget_id == 0 && p->gx_normal_left_pixelmap_id == 0 &&
                p->gx_normal_fill_pixelmap_id == 0 && p->gx_normal_right_pixelmap_id == 0;
        break;
    }
    case GX_TYPE_PIXELMAP_BUTTON: {
        // A transparent holder of other widgets, without an image or an id.
        const auto* b = reinterpret_cast<const GX_PIXELMAP_BUTTON*>(w);
        nothing = transparent(w) && w->gx_widget_id == 0 && b->gx_pixelmap_button_normal_id == 0;
        break;
    }
    default:
        break;
    }
    if (label) {
        cover = measure(w, text_now(w)).ink;
    } else if (!nothing) {
        cover.glyphs.push_back(box_of(w->gx_widget_size));
    }
    for (const GX_WIDGET* a = w->gx_widget_parent; a != nullptr && !cover.glyphs.empty();
         a = a->gx_widget_parent) {
        cover = cover.clipped(a->gx_widget_size);
    }
    return cover;
}

// True for the second of a pair of text widgets of one kind on one rectangle (a text by id and a
// text set at run time): the screens fill one of them and leave the other empty.
inline bool paired(const GX_WIDGET* a, const GX_WIDGET* b) {
    const GX_RECTANGLE& r = a->gx_widget_size;
    const GX_RECTANGLE& s = b->gx_widget_size;
    return draws_text(a) && a->gx_widget_type == b->gx_widget_type &&
           r.gx_rectangle_left == s.gx_rectangle_left && r.gx_rectangle_top == s.gx_rectangle_top &&
           r.gx_rectangle_right == s.gx_rectangle_right && r.gx_rectangle_bottom == s.gx_rectangle_bottom;
}

// Adds to `out` every widget of the subtree of `w` (itself included) whose drawing covers part
// of `ink`, the ink of `text`'s text.
inline void covers_in_subtree(GX_WIDGET* w, const GX_WIDGET* text, const Ink& ink,
                              std::vector<std::string>* out) {
    if ((w->gx_widget_status & GX_STATUS_HIDDEN) != 0) {
        return;
    }
    const Ink cover = paired(text, w) ? Ink{} : drawn_cover(w);
    if (cover.intersects(ink)) {
        out->push_back(std::string(w->gx_widget_name) + " (" + cover.bounds().str() + ")");
    }
    for (GX_WIDGET* c = w->gx_widget_first_child; c != nullptr; c = c->gx_widget_next) {
        covers_in_subtree(c, text, ink, out);
    }
}

// The widgets of `w`'s screen drawn after `w` (its children, its later siblings and those of each
// of its ancestors, with their subtrees) that cover part of `ink`, with what they cover.
inline std::vector<std::string> drawn_over(GX_WIDGET* w, const Ink& ink) {
    std::vector<std::string> over;
    for (GX_WIDGET* c = w->gx_widget_first_child; c != nullptr; c = c->gx_widget_next) {
        covers_in_subtree(c, w, ink, &over);
    }
    for (GX_WIDGET* at = w;
         at->gx_widget_parent != nullptr && at->gx_widget_parent->gx_widget_type != GX_TYPE_ROOT_WINDOW;
         at = at->gx_widget_parent) {
        for (GX_WIDGET* s = at->gx_widget_next; s != nullptr; s = s->gx_widget_next) {
            covers_in_subtree(s, w, ink, &over);
        }
    }
    return over;
}

// The text `text` in `w` (font `font_id`, 0: the widget's own): what keeps it from being read
// whole where it is drawn, or an empty text.
inline std::string problems(GX_WIDGET* w, const std::string& text, GX_RESOURCE_ID font_id = 0) {
    const Fit fit = measure(w, text, font_id);
    std::string why = fit.why;
    for (const std::string& over : drawn_over(w, fit.ink)) {
        why += "drawn under " + over + "; ";
    }
    return why;
}

// Every text `screen` shows now (a widget's text as it is set, in the font it has): what keeps
// each from being read whole, a line for each text; empty when every text is.
inline std::string screen_problems(GX_WIDGET* screen) {
    std::string out;
    for (GX_WIDGET* w = screen->gx_widget_first_child; w != nullptr; w = w->gx_widget_next) {
        if ((w->gx_widget_status & GX_STATUS_HIDDEN) != 0) {
            continue;
        }
        if (draws_text(w)) {
            const std::string text = text_now(w);
            const std::string why = text.empty() ? "" : problems(w, text);
            if (!why.empty()) {
                out += std::string(w->gx_widget_name) + " \"" + text + "\": " + why + "\n";
            }
        }
        out += screen_problems(w);
    }
    return out;
}

} // namespace tlq::test::text_layout
