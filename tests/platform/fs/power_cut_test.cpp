// Power cut, or the drive pulled, at every sector write of a file write: a new file written in
// pieces and closed, and a file appended to and closed. After each cut the volume passes
// fsck.fat -n, or shows only what FAT itself allows after a cut (clusters no entry names, and
// the two FAT copies differing while the first is intact); files closed before the cut read back
// byte for byte, and the file being written holds either its old or its new content.
//
// One window FAT cannot close: a file whose recorded chain grows needs the link from its old last
// cluster (a FAT sector) and its new size (a directory sector) written apart. The layer writes
// the two one right after the other, so a cut between them (at most one cut point per FAT copy)
// leaves the file at its old size and content with the new clusters hanging after its end, which
// fsck.fat reports as a chain longer than the size. The test allows exactly that, for that file,
// at no more cut points than there are FAT copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sstream>

#include "tests/platform/fs/fat_support.h"

namespace tlq::test {
namespace {

struct Scenario {
    const char* name;
    const char* path;
    std::string before; // content before the write ("" and absent for a new file)
    std::function<void(Volume&)> run;
    std::string after;
    int commits = 1;                // times the recorded chain may grow (close, flushes)
    std::size_t cache_sectors = 16; // the media memory, in sectors
};

// Lines of fsck.fat -n that do not describe damage: its banner and summary, and what a cut may
// leave on any FAT volume.
bool allowed_line(const std::string& line) {
    static const char* const kAllowed[] = {
        "fsck.fat ",
        "Reclaimed ",                           // clusters no entry names
        "FATs differ but appear to be intact.", // a cut between the writes of the two copies
        "  Using first FAT.",
        "Leaving filesystem unchanged.",
        "Free cluster summary uninitialized", // FSInfo count marked unknown during the write
    };
    if (line.empty() || line.find(": ") != std::string::npos) {
        return line.empty() || line.find(" files, ") != std::string::npos;
    }
    for (const char* prefix : kAllowed) {
        if (line.rfind(prefix, 0) == 0) {
            return true;
        }
    }
    return false;
}

class PowerCut : public ::testing::TestWithParam<ImageSpec> {
  protected:
    void SetUp() override {
        image = dir.file("volume.img");
        make_image(image, GetParam());
        Volume v;
        ASSERT_TRUE(v.load(image));
        ASSERT_EQ(FX_SUCCESS, v.open());
        ASSERT_EQ(FX_SUCCESS, fx_directory_create(v.media(), "\\keep"));
        for (const auto& [path, bytes] : closed) {
            ASSERT_EQ(FX_SUCCESS, v.write_file(path, bytes, 700));
        }
        ASSERT_EQ(FX_SUCCESS, v.write_file("\\log.csv", old_log));
        ASSERT_EQ(FX_SUCCESS, v.close());
        pristine = v.ram.bytes();
    }

    void sweep(const Scenario& s) {
        // A run without a cut counts the writes.
        Volume dry(s.cache_sectors);
        dry.ram.bytes() = pristine;
        ASSERT_EQ(FX_SUCCESS, dry.open());
        // With the free count known, FAT32's FSInfo count is written at each write-back too.
        ULONG64 free_bytes = 0;
        ASSERT_EQ(FX_SUCCESS, fx_media_extended_space_available(dry.media(), &free_bytes));
        const std::uint64_t before = dry.ram.sector_writes;
        s.run(dry);
        ASSERT_EQ(FX_SUCCESS, dry.close());
        const std::uint64_t writes = dry.ram.sector_writes - before;
        ASSERT_GT(writes, 3u);
        ASSERT_TRUE(dry.save(image));
        const ToolRun clean = fsck(image, GetParam());
        EXPECT_EQ(0, clean.code) << clean.output; // without a cut, nothing at all
        std::string content;
        ASSERT_EQ(FX_SUCCESS, dry.open());
        ASSERT_EQ(FX_SUCCESS, dry.read_file(s.path, &content));
        ASSERT_EQ(s.after, content);
        std::printf("%s: %llu cut points\n", s.name, static_cast<unsigned long long>(writes));
        Volume v(s.cache_sectors);
        v.ram.bytes() = pristine;
        v.ram.keep_write_log = true;
        for (std::uint64_t k = 1; k <= writes; ++k) {
            SCOPED_TRACE(std::string(s.name) + ": cut at write " + std::to_string(k) + " of " +
                         std::to_string(writes));
            // Back to the state before the write: the sectors the last run wrote come back.
            for (const auto& w : v.ram.write_log) {
                std::copy_n(pristine.begin() + std::ptrdiff_t{w.sector} * 512, 512, v.ram.sector(w.sector));
            }
            v.ram.write_log.clear();
            v.ram.cut_done = false;
            v.ram.cut_at_write = 0;
            ASSERT_EQ(FX_SUCCESS, v.open());
            ASSERT_EQ(FX_SUCCESS, fx_media_extended_space_available(v.media(), &free_bytes));
            v.ram.cut_at_write = v.ram.sector_writes + k;
            s.run(v);
            fx_media_abort(v.media());
            ASSERT_TRUE(v.save(image));
            const std::map<std::string, std::string> files = mcopy_all(image, GetParam());
            const ToolRun r = fsck(image, GetParam());
            std::istringstream lines(r.output);
            std::vector<std::string> text;
            for (std::string line; std::getline(lines, line);) {
                text.push_back(line);
            }
            // The window of a growing recorded chain: the file at a recorded size, longer chain.
            const std::string recorded =
                files.count(s.path) != 0 ? std::to_string(files.at(s.path).size()) : std::string("none");
            for (std::size_t i = 1; i + 1 < text.size(); ++i) {
                if (text[i].find("cluster chain length is > ") != std::string::npos &&
                    text[i - 1] == s.path && text[i + 1] == "  Truncating file to " + recorded + " bytes.") {
                    ++window_cuts;
                    text[i - 1].clear();
                    text[i].clear();
                    text[i + 1].clear();
                }
            }
            for (const std::string& line : text) {
                EXPECT_TRUE(allowed_line(line)) << r.output;
            }
            for (const auto& [path, bytes] : closed) {
                EXPECT_EQ(1u, files.count(path)) << path;
                if (files.count(path) != 0) {
                    EXPECT_EQ(bytes, files.at(path)) << path;
                }
            }
            // Absent (a new file), or a state that was recorded: the old content, the content at a
            // flush, or the new content; always a beginning of the new content.
            if (files.count(s.path) != 0) {
                const std::string& got = files.at(s.path);
                EXPECT_GE(got.size(), s.before.size());
                EXPECT_EQ(s.after.substr(0, got.size()), got);
                if (s.commits == 1) {
                    EXPECT_TRUE(got == s.before || got == s.after);
                }
            } else {
                EXPECT_TRUE(s.before.empty());
            }
        }
        EXPECT_LE(window_cuts, GetParam().fats * s.commits);
    }

    TempDir dir;
    std::string image;
    std::vector<std::uint8_t> pristine;
    int window_cuts = 0;
    const std::map<std::string, std::string> closed = {
        {"/keep/closed before.txt", pattern(3000, 1)},
        {"/closed.bin", pattern(1025, 2)},
    };
    const std::string old_log = pattern(1500, 3);
};

TEST_P(PowerCut, NewFileWrittenInPiecesAndClosed) {
    const std::string bytes = pattern(9000, 4);
    sweep({"new file", "/new file.bin", "",
           [bytes](Volume& v) {
               fx_file_create(v.media(), "\\new file.bin");
               FX_FILE f{};
               if (fx_file_open(v.media(), &f, "\\new file.bin", FX_OPEN_FOR_WRITE) == FX_SUCCESS) {
                   for (std::size_t at = 0; at < bytes.size(); at += 1000) {
                       fx_file_write(&f, bytes.data() + at,
                                     static_cast<ULONG>(std::min<std::size_t>(1000, bytes.size() - at)));
                   }
                   fx_file_close(&f);
               }
           },
           bytes});
}

TEST_P(PowerCut, FileAppendedToAndClosed) {
    const std::string more = pattern(4000, 5);
    sweep({"append", "/log.csv", old_log,
           [more](Volume& v) {
               FX_FILE f{};
               if (fx_file_open(v.media(), &f, "\\log.csv", FX_OPEN_FOR_WRITE) == FX_SUCCESS) {
                   fx_file_relative_seek(&f, 0, FX_SEEK_END);
                   for (std::size_t at = 0; at < more.size(); at += 100) {
                       fx_file_write(&f, more.data() + at, 100);
                   }
                   fx_file_close(&f);
               }
           },
           old_log + more});
}

// A cache of one sector that must give sectors back in the middle of the writes, and flushes that
// record the chain while the file stays open.
TEST_P(PowerCut, FileFlushedWhileOpenWithAOneSectorCache) {
    const std::string bytes = pattern(7000, 6);
    sweep({"flushed", "/log.csv", old_log,
           [bytes](Volume& v) {
               FX_FILE f{};
               if (fx_file_open(v.media(), &f, "\\log.csv", FX_OPEN_FOR_WRITE) == FX_SUCCESS) {
                   fx_file_relative_seek(&f, 0, FX_SEEK_END);
                   for (std::size_t at = 0; at < bytes.size(); at += 700) {
                       fx_file_write(&f, bytes.data() + at, 700);
                       if (at % 2100 == 0) {
                           fx_media_flush(v.media());
                       }
                   }
                   fx_file_close(&f);
               }
           },
           old_log + bytes, 5, 1});
}

INSTANTIATE_TEST_SUITE_P(Volumes, PowerCut,
                         ::testing::Values(ImageSpec{12, 2048}, ImageSpec{16, 8192, 2}, ImageSpec{32, 40960}),
                         [](const ::testing::TestParamInfo<ImageSpec>& info) { return info.param.name(); });

} // namespace
} // namespace tlq::test
