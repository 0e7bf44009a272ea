/*
 * Keeps golden frame hashes in a text file of "name hash" lines under the source folder.
 * expect_golden compares a hash with its entry. When TLQ_GUI_GOLDEN_UPDATE is "1", it instead
 * rewrites the file with that entry replaced and saves the panel's PNG.
 */
#include "tests/platform/gui/gui_golden.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "sim/board/board.h"

namespace guitest {

namespace {

std::string golden_file() {
    return source_dir() + "/tests/platform/gui/golden_hashes.txt";
}

// Reads name and hash pairs until the first one fails; a missing file gives an empty map, and a
// repeated name keeps its last hash.
std::map<std::string, std::string> read_golden() {
    std::map<std::string, std::string> entries;
    std::ifstream in(golden_file());
    std::string name;
    std::string hash;
    while (in >> name >> hash) {
        entries[name] = hash;
    }
    return entries;
}

// 16 lowercase hex digits, zero-padded: 255 gives 00000000000000ff.
std::string hex(std::uint64_t v) {
    char text[24];
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(v));
    return text;
}

} // namespace

std::string source_dir() {
    const char* env = std::getenv("TLQ_SOURCE_DIR");
    return env != nullptr ? env : TLQ_GUI_SOURCE_DIR;
}

// Only the exact value "1" turns updating on.
bool updating_golden() {
    const char* env = std::getenv("TLQ_GUI_GOLDEN_UPDATE");
    return env != nullptr && std::string(env) == "1";
}

void expect_golden(const std::string& name, std::uint64_t hash, const std::string& png_path) {
    if (updating_golden()) {
        std::map<std::string, std::string> entries = read_golden();
        entries[name] = hex(hash);
        std::ofstream out(golden_file(), std::ios::trunc);
        // Rewritten from the map, so entries stay sorted and the others keep their hashes.
        for (const auto& [n, h] : entries) {
            out << n << " " << h << "\n";
        }
        // Empty or absolute paths are kept; others are joined to the source folder.
        const std::string png =
            png_path.empty() || png_path[0] == '/' ? png_path : source_dir() + "/" + png_path;
        std::string error;
        EXPECT_TRUE(sim::board().lcd().save_png(png, &error)) << png << ": " << error;
        std::printf("golden %s = %s, picture %s\n", name.c_str(), hex(hash).c_str(), png.c_str());
        return;
    }
    const std::map<std::string, std::string> entries = read_golden();
    const auto it = entries.find(name);
    ASSERT_NE(entries.end(), it) << "no golden entry " << name << " (see docs/gui.md)";
    EXPECT_EQ(it->second, hex(hash)) << "the picture " << name
                                     << " changed; if on purpose, regenerate it (docs/gui.md)";
}

} // namespace guitest
