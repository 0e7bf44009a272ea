// The independent listing of the display's screens (screen_listing.txt), read for the tests: the
// screen table and every widget row as the layout gives them, with the templates expanded into
// the screens that use them and a screen that repeats another's tree given its own rows.
#pragma once

#include <cstdlib>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace screen_listing {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Rect&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << r.left << "," << r.top << "," << r.right << "," << r.bottom;
}

inline Rect rect_of(const std::string& text) {
    Rect r;
    char comma = 0;
    std::stringstream s(text);
    s >> r.left >> comma >> r.top >> comma >> r.right >> comma >> r.bottom;
    return r;
}

struct Screen {
    int index = 0;
    std::string name, handler, wallpaper, style;
    int fill = 0;
};

struct Widget {
    int depth = 0; // 0: a child of the screen
    std::string name, kind, id, content, font, style;
    Rect rect;
};

struct Template {
    Rect rect;
    int fill = 0;
    std::vector<Widget> rows;
};

struct Listing {
    std::vector<Screen> screens;
    std::map<std::string, std::vector<Widget>> rows; // by screen, as listed
    std::map<std::string, std::string> same_as;
    std::map<std::string, Template> templates;

    // The widgets of `screen` in creation order (depth first, children after their parent), the
    // templates' own widgets following each template row, moved to the instance's place.
    std::vector<Widget> widgets_of(const std::string& screen) const {
        const auto same = same_as.find(screen);
        const std::string& source = same != same_as.end() ? same->second : screen;
        std::vector<Widget> out;
        const auto it = rows.find(source);
        if (it == rows.end()) {
            return out;
        }
        for (const Widget& w : it->second) {
            out.push_back(w);
            if (w.kind != "template") {
                continue;
            }
            const Template& t = templates.at(w.content.substr(std::string("template ").size()));
            const int dx = w.rect.left - t.rect.left;
            const int dy = w.rect.top - t.rect.top;
            for (Widget inner : t.rows) {
                inner.depth += w.depth + 1;
                inner.rect = {inner.rect.left + dx, inner.rect.top + dy, inner.rect.right + dx,
                              inner.rect.bottom + dy};
                out.push_back(inner);
            }
        }
        return out;
    }
};

inline std::vector<std::string> cells_of(const std::string& line) {
    std::vector<std::string> cells;
    std::stringstream s(line);
    std::string cell;
    while (std::getline(s, cell, '\t')) {
        cells.push_back(cell);
    }
    if (!line.empty() && line.back() == '\t') {
        cells.emplace_back();
    }
    return cells;
}

inline Listing read() {
    Listing listing;
    std::ifstream file(TLQ_REPO_DIR "/tests/ui/screens/screen_listing.txt");
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::vector<std::string> c = cells_of(line);
        if (c[0] == "screen" && c.size() == 7) {
            listing.screens.push_back(
                {std::atoi(c[1].c_str()), c[2], c[3], c[4], c[6], std::atoi(c[5].c_str())});
        } else if (c[0] == "template" && c.size() == 4) {
            listing.templates[c[1]].rect = rect_of(c[2]);
            listing.templates[c[1]].fill = std::atoi(c[3].c_str());
        } else if (c[0] == "same" && c.size() == 3) {
            listing.same_as[c[1]] = c[2];
        } else if (c[0] == "widget" && c.size() == 10) {
            Widget w;
            w.depth = std::atoi(c[2].c_str());
            w.name = c[3];
            w.kind = c[4];
            w.id = c[5];
            w.rect = rect_of(c[6]);
            w.content = c[7];
            w.font = c[8];
            w.style = c[9];
            if (listing.templates.count(c[1]) != 0) {
                listing.templates[c[1]].rows.push_back(w);
            } else {
                listing.rows[c[1]].push_back(w);
            }
        }
    }
    return listing;
}

// The words of a comma-separated field, trimmed.
inline std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream s(text);
    std::string word;
    while (std::getline(s, word, ',')) {
        const auto first = word.find_first_not_of(' ');
        const auto last = word.find_last_not_of(' ');
        if (first != std::string::npos) {
            out.push_back(word.substr(first, last - first + 1));
        }
    }
    return out;
}

} // namespace screen_listing
