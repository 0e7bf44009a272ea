// The resource tool regenerates the committed glyph and pixel data byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Folder the tool reads its faces from; the two faces checked below must be present or the test is
// skipped instead of failing.
constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu";

std::string contents(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Plain file names only, without descending into subfolders; a std::set sorts them, so two folders
// compare equal whatever order the directory iterator yields.
std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        names.insert(e.path().filename().string());
    }
    return names;
}

TEST(ResourceRegeneration, ToolWritesTheCommittedDataAgain) {
#ifndef TLQ_RESGEN
    GTEST_SKIP() << "tlq-resgen was not built: FreeType or libpng missing (scripts/deps.sh installs them)";
#else
    if (!fs::exists(fs::path(kFontDir) / "DejaVuSans.ttf") ||
        !fs::exists(fs::path(kFontDir) / "DejaVuSansCondensed-Bold.ttf")) {
        GTEST_SKIP()
            << "the DejaVu faces are missing (Debian packages fonts-dejavu-core and fonts-dejavu-extra; "
               "scripts/deps.sh installs them)";
    }
    // The process id keeps concurrent runs apart; remove_all clears anything left under the same
    // name before the tool writes.
    const fs::path out = fs::temp_directory_path() / ("tlq-resgen-" + std::to_string(::getpid()));
    fs::remove_all(out);
    fs::create_directories(out);
    const std::string command =
        std::string(TLQ_RESGEN) + " --fonts " + kFontDir + " --out " + out.string() + " >/dev/null";
    // std::system returns 0 only when the tool exits with success; its output is discarded, and
    // the command is printed on failure.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const fs::path committed = fs::path(TLQ_REPO_DIR) / "src/ui/resources";
    // Comparing the name sets first catches a file the tool added or dropped, which the byte
    // comparison loop below would not notice.
    EXPECT_EQ(names_in(out), names_in(committed));
    for (const std::string& name : names_in(out)) {
        EXPECT_TRUE(contents(out / name) == contents(committed / name))
            << name << " differs from the committed file";
    }
    fs::remove_all(out);
#endif
}

} // namespace
