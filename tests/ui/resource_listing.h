// The independent listing of the display resources (resource_listing.txt), read for the tests.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace resource_listing {

struct Entry {
    std::string kind; // string, color, font, pixelmap
    int id = 0;
    std::string macro;
    std::vector<std::string> fields; // the tab-separated fields after the macro
};

// The entries of one kind, in file order; empty when the file cannot be read.
inline std::vector<Entry> of_kind(const std::string& kind) {
    std::ifstream file(TLQ_REPO_DIR "/tests/ui/resource_listing.txt");
    std::vector<Entry> out;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::vector<std::string> cells;
        std::stringstream s(line);
        std::string cell;
        while (std::getline(s, cell, '\t')) {
            cells.push_back(cell);
        }
        if (line.back() == '\t') {
            cells.emplace_back();
        }
        if (cells.size() < 3 || cells[0] != kind) {
            continue;
        }
        out.push_back({cells[0], std::stoi(cells[1]), cells[2], {cells.begin() + 3, cells.end()}});
    }
    return out;
}

// A listed text with its \r and \\ escapes resolved.
inline std::string unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            out += text[i + 1] == 'r' ? '\r' : text[i + 1];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace resource_listing
