// The card tool: sizes, sparse creation with an identity, random fill, and what it reports.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "sim/devices/sd_card.h"
#include "sim/devices/sd_card_image.h"
#include "tests/support/temp_dir.h"

namespace {

// Runs the tool with `args`; returns its exit status and output.
int run_tool(const std::string& args, std::string& output) {
    // Clearing first lets each test reuse one string across many runs without earlier output
    // leaking into later `find` checks.
    output.clear();
    // Merging stderr into stdout captures the tool's error messages, such as the "use --force"
    // hint checked below, in `output`.
    FILE* pipe = popen((std::string(TLQ_SDCARD_TOOL) + " " + args + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    char chunk[512];
    // `fgets` reads at most 511 characters per call, so a long line arrives in several chunks that
    // are joined in order.
    while (std::fgets(chunk, sizeof(chunk), pipe) != nullptr) {
        output += chunk;
    }
    const int status = pclose(pipe);
    // A tool killed by a signal yields -1, which no normal exit status (0..255) can match.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Worked sizes: "1G" is 2^30 / 512 = 2097152 sectors, "1GB" is 10^9 / 512 = 1953125, a bare "1024"
// is bytes (2 sectors), and an "s" suffix counts sectors. An unknown suffix, empty text or a
// suffix with no digits are refused.
TEST(SdCardTool, SizesParseInBytesSectorsOrTheStoresMinimum) {
    struct Case {
        const char* text;
        bool ok;
        std::uint64_t sectors;
    };
    for (const Case c :
         {Case{"min", true, 860182}, Case{"1G", true, 2097152}, Case{"1GB", true, 1953125},
          Case{"512M", true, 1048576}, Case{"860182s", true, 860182}, Case{"32G", true, 67108864},
          Case{"1024", true, 2}, Case{"1Q", false, 0}, Case{"", false, 0}, Case{"G", false, 0}}) {
        std::uint64_t sectors = 0;
        EXPECT_EQ(c.ok, sim::parse_sd_size(c.text, sectors)) << c.text;
        if (c.ok) {
            EXPECT_EQ(c.sectors, sectors) << c.text;
        }
    }
}

TEST(SdCardTool, CreatesSparseCardsAndReportsThem) {
    tlq::test::TempDir dir;
    const std::string image = dir.file("card.img");
    std::string out;
    ASSERT_EQ(0, run_tool("create " + image + " --size min --serial 0x1234", out)) << out;
    struct stat st = {};
    ASSERT_EQ(0, stat(image.c_str(), &st));
    // The file's apparent size is the full card: 860182 sectors of 512 bytes.
    EXPECT_EQ(860182ull * 512, static_cast<std::uint64_t>(st.st_size));
    // `st_blocks` counts 512-byte units, so less than 1 MiB actually allocated shows the image was
    // created sparse.
    EXPECT_LT(st.st_blocks * 512, 1 << 20);
    sim::SdCardProperties p;
    ASSERT_TRUE(sim::load_sd_properties(image, p));
    EXPECT_EQ(0x1234u, p.cid.serial());

    ASSERT_EQ(0, run_tool("info " + image, out)) << out;
    EXPECT_NE(std::string::npos, out.find("sectors      860182")) << out;
    // The serial given as 0x1234 is printed padded to eight hex digits.
    EXPECT_NE(std::string::npos, out.find("serial 0x00001234")) << out;
    EXPECT_NE(std::string::npos, out.find("store layout fits (140 segments per lane)")) << out;
    EXPECT_NE(std::string::npos, out.find("sector 0      blank (all zero)")) << out;

    ASSERT_EQ(0, run_tool("set " + image + " --write-protect on", out)) << out;
    ASSERT_EQ(0, run_tool("info " + image, out));
    EXPECT_NE(std::string::npos, out.find("SD memory card, write-protected")) << out;

    // 100M is below the minimum card, so it needs `--force`; 33G is refused outright.
    EXPECT_NE(0, run_tool("create " + dir.file("small.img") + " --size 100M", out));
    EXPECT_NE(std::string::npos, out.find("use --force")) << out;
    EXPECT_NE(0, run_tool("create " + dir.file("big.img") + " --size 33G", out));
    ASSERT_EQ(0, run_tool("create " + dir.file("small.img") + " --size 100M --force", out)) << out;
}

TEST(SdCardTool, FormatsStoresAndWritesOlderRecordLogs) {
    tlq::test::TempDir dir;
    std::string out;
    // "1GB" is 1953125 sectors, and the store's lane layout reported below is laid out on that
    // size.
    ASSERT_EQ(0, run_tool("create " + dir.file("store.img") + " --size 1GB --format", out)) << out;
    ASSERT_EQ(0, run_tool("info " + dir.file("store.img"), out)) << out;
    EXPECT_NE(std::string::npos, out.find("sector 0      triple-circular log store superblock (JCT2)"))
        << out;
    EXPECT_NE(std::string::npos, out.find("log store    OK")) << out;
    EXPECT_NE(std::string::npos, out.find("lane 2: 317 segments from block 1298433")) << out;

    // `--legacy 1100` writes an older single-copy log holding 1100 records, which the triple-copy
    // store check reports as corrupt.
    ASSERT_EQ(0, run_tool("create " + dir.file("old.img") + " --size min --legacy 1100", out)) << out;
    ASSERT_EQ(0, run_tool("info " + dir.file("old.img"), out)) << out;
    EXPECT_NE(std::string::npos, out.find("log store    CORRUPT")) << out;
    EXPECT_NE(std::string::npos,
              out.find("single-copy media 1.0: 420 segments of 2048 blocks, 1100 records, segment 1 open"))
        << out;
}

TEST(SdCardTool, RandomFillCoversTheEndsAndRepeatsForASeed) {
    tlq::test::TempDir dir;
    std::string out;
    // Both images use seed 9, so matching sectors between them show the fill depends only on the
    // seed.
    for (const char* name : {"r1.img", "r2.img"}) {
        ASSERT_EQ(0, run_tool("create " + dir.file(name) + " --size min --random 9 --random-span 1", out))
            << out;
    }
    sim::SdCard card, same;
    ASSERT_TRUE(card.insert(dir.file("r1.img")));
    ASSERT_TRUE(same.insert(dir.file("r2.img")));
    std::uint8_t sector[512], again[512];
    // 860181 is the last sector; 860181 - 2047 = 858134 starts the last 2048-sector run, so both
    // ends of each filled run are sampled.
    for (const std::uint32_t s : {0u, 1u, 2047u, 860181u - 2047u, 860181u}) {
        ASSERT_TRUE(card.peek(s, sector));
        ASSERT_TRUE(same.peek(s, again));
        EXPECT_EQ("unrecognised data", sim::describe_sd_sector(sector)) << s;
        EXPECT_EQ(0, std::memcmp(sector, again, 512)) << s;
    }
    // After the loop, `sector` still holds sector 860181, which is compared with sector 1.
    ASSERT_TRUE(card.peek(1, again));
    EXPECT_NE(0, std::memcmp(sector, again, 512)); // sectors differ from each other
    // Sector 2048 lies just past the first filled run and stays zero, so the fill does not cover
    // the whole card.
    ASSERT_TRUE(card.peek(2048, sector));
    EXPECT_EQ("blank (all zero)", sim::describe_sd_sector(sector));
}

} // namespace
