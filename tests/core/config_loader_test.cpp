// The power-on load's choices over preset data-flash images: which copy it loads, whether it
// repairs, rebuilds or refuses, and what that leaves in flash. Each row is its own boot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "tests/support/config_boot.h"
#include "tests/support/config_images.h"
#include "tests/support/temp_dir.h"

namespace {

using tlq::test::configured_record;
using tlq::test::copy_image;
using tlq::test::flash_image;

// Where the loaded record is expected to come from: the bytes of copy 0, the bytes of copy 1, or
// the factory defaults that AppConfigBuildFactoryDefaults builds with argument 0.
enum Source { kCopy0, kCopy1, kDefaults };

// One table row, run as its own power-on boot: the two copy images and the fill byte go into the
// flash file, and the rest is checked against the load's report.
struct LoaderCase {
    const char* name;
    std::string copy0;
    std::string copy1;
    char blank;
    Source source;
    // Compared for equality with StartupEvents, so a row with 0 also demands that no event bit is
    // set.
    std::uint32_t events;
    bool operational;
    std::uint32_t state;
    bool rewrites; // both copies written (64 erases and 64 writes)
};

// Applies change to a copy of r and returns that copy, so each const variant below is built in one
// expression; the captureless lambdas convert to the function pointer.
S_Config with(S_Config r, void (*change)(S_Config&)) {
    change(r);
    return r;
}

// A record of the earlier release: version word 1, no fingerprint, a valid CRC.
S_Config earlier_release_record() {
    S_Config r = configured_record(4);
    r.Sys_ConfigVersion = 1;
    // Together with the version word of 1, zeroing these spare words removes the current
    // fingerprint, since the fingerprint test breaks it through each of them; the row using this
    // record expects factory defaults.
    r.Sys_SystemSpares[0] = r.Sys_SystemSpares[1] = r.Sys_SystemSpares[2] = 0;
    return r;
}

TEST(ConfigLoader, ChoosesRepairsOrRebuildsTheCopies) {
    constexpr std::uint32_t FD = CONFIG_EVENT_FACTORY_DEFAULTS;
    constexpr std::uint32_t RR = CONFIG_EVENT_REDUNDANCY_REPAIRED;
    constexpr std::uint32_t SF = CONFIG_EVENT_STORAGE_FAILURE;
    constexpr std::uint32_t COMMITTED = CONFIG_PERSISTENCE_COMMITTED;
    // g6 differs from g5 in generation and set point; g5b keeps g5's generation but not its bytes,
    // which the row expects to raise the storage-failure event.
    const S_Config g5 = configured_record(5);
    const S_Config g6 = with(configured_record(6), [](S_Config& r) { r.MainTemp_SetPoint = 40.0f; });
    const S_Config g5b = with(configured_record(5), [](S_Config& r) { r.Door_1_ClosedCounts = 1300; });
    // Generation 0xFFFFFFFF against generation 1: two rows expect generation 1 to win from either
    // copy slot, so the comparison treats 1 as following 0xFFFFFFFF.
    const S_Config top = configured_record(0xFFFFFFFFu);
    const S_Config one = with(configured_record(1), [](S_Config& r) { r.Sys_SerialNumber = 1; });
    // CRC and fingerprint hold but loop seconds 0 fails semantic validation, so the copy is loaded
    // yet the unit stays not operational and nothing is rewritten.
    const S_Config bad = with(configured_record(5), [](S_Config& r) { r.MainTemp_LoopSeconds = 0; });
    // Generation 0 is rejected even with a good CRC, so the row with it in copy 0 loads copy 1 and
    // rewrites both copies.
    const S_Config gen0 = configured_record(0);
    const std::string zeros(VEEPROM_SIZEOF_STRUCTURE, '\0');

    // Equal generations with equal bytes load copy 1 with no event and no rewrite; every row that
    // rewrites writes both copies from the chosen record.
    const LoaderCase cases[] = {
        {"blank flash", "", "", '\xFF', kDefaults, FD, true, COMMITTED, true},
        {"all-zero flash: the CRC holds but no fingerprint", zeros, zeros, '\0', kDefaults, FD, true,
         COMMITTED, true},
        {"only copy 0 valid", copy_image(g5), "", '\xFF', kCopy0, RR, true, COMMITTED, true},
        {"only copy 1 valid", "", copy_image(g5), '\xFF', kCopy1, RR, true, COMMITTED, true},
        {"copy 0 newer", copy_image(g6), copy_image(g5), '\xFF', kCopy0, RR, true, COMMITTED, true},
        {"copy 1 newer", copy_image(g5), copy_image(g6), '\xFF', kCopy1, RR, true, COMMITTED, true},
        {"generation 1 is newer than 0xFFFFFFFF", copy_image(top), copy_image(one), '\xFF', kCopy1, RR, true,
         COMMITTED, true},
        {"0xFFFFFFFF is older than 1, whichever copy", copy_image(one), copy_image(top), '\xFF', kCopy0, RR,
         true, COMMITTED, true},
        {"same generation, same record", copy_image(g5), copy_image(g5), '\xFF', kCopy1, 0, true, COMMITTED,
         false},
        {"same generation, different records", copy_image(g5), copy_image(g5b), '\xFF', kCopy1, SF, false,
         CONFIG_PERSISTENCE_FAILED_STORAGE, false},
        {"bad CRC in the newer copy", copy_image(g6, true), copy_image(g5), '\xFF', kCopy1, RR, true,
         COMMITTED, true},
        {"bad CRC in both", copy_image(g6, true), copy_image(g5, true), '\xFF', kDefaults, FD, true,
         COMMITTED, true},
        {"generation 0 is never valid", copy_image(gen0), copy_image(g5), '\xFF', kCopy1, RR, true, COMMITTED,
         true},
        {"earlier release's record", copy_image(earlier_release_record()),
         copy_image(earlier_release_record()), '\xFF', kDefaults, FD, true, COMMITTED, true},
        {"valid copies with findings: loaded, not repaired, not operational", copy_image(bad),
         copy_image(bad), '\xFF', kCopy1, 0, false, CONFIG_PERSISTENCE_FAILED_INVALID, false},
        {"a single copy with findings is not repaired", copy_image(bad), "", '\xFF', kCopy0, 0, false,
         CONFIG_PERSISTENCE_FAILED_INVALID, false},
    };

    tlq::test::TempDir dir;
    sim::board().config().data_dir = dir.path();
    sim::BootHarness harness{64 * 1024};
    // One harness and temp directory serve every row; each row overwrites dataflash.bin before its
    // power-on, so it starts from its own image.
    for (const LoaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        tlq::test::TempDir::write(dir.file("dataflash.bin"), flash_image(c.copy0, c.copy1, c.blank));
        const sim::BootResult boot = harness.boot(sim::ResetKind::PowerOn, [] {
            tlq::test::load_configuration_in_boot();
            tlq::test::report_configuration_load();
        });
        ASSERT_EQ(sim::BootEnd::Deadline, boot.end);
        tlq::test::ConfigLoad r;
        ASSERT_TRUE(tlq::test::read_configuration_load(harness, r));

        std::string expected;
        if (c.source == kDefaults) {
            S_Config d;
            AppConfigBuildFactoryDefaults(&d, 0);
            expected = tlq::test::record_bytes(d);
        } else {
            // Copy images begin with the record, and the first sizeof(S_Config) bytes are what the
            // load must have kept.
            expected = (c.source == kCopy0 ? c.copy0 : c.copy1).substr(0, sizeof(S_Config));
        }
        EXPECT_TRUE(tlq::test::same_bytes(expected, tlq::test::record_bytes(r.loaded)));
        EXPECT_EQ(c.events, r.status.StartupEvents);
        EXPECT_EQ(c.operational, r.operational);
        EXPECT_EQ(c.state, r.persistence.State);
        EXPECT_EQ(c.operational ? 0u : 1u, r.persistence.HeatingInhibited);
        // A rewrite costs 64 erases and 64 writes; a row without one must leave flash untouched.
        EXPECT_EQ(c.rewrites ? 64u : 0u, r.erases);
        EXPECT_EQ(c.rewrites ? 64u : 0u, r.writes);
        EXPECT_EQ(POWER_ON_EEPROM_OK, r.power_on_status);
        if (c.rewrites) {
            EXPECT_TRUE(r.valid0 && r.valid1 && r.copies_equal);
        }
        // CommittedGeneration follows the loaded record's Sys_UpdateCount unless storage failed:
        // "copy 1 newer" expects 6, and the conflicting generation-5 row expects 0.
        const bool storage_valid = (c.events & SF) == 0;
        EXPECT_EQ(storage_valid ? r.loaded.Sys_UpdateCount : 0u, r.persistence.CommittedGeneration);
    }
}

} // namespace

namespace {

// The commit diagnostic lives in RAM that start-up does not clear: a warm reset keeps the last
// commit's stage for the start-up status; after a power-on it holds unknown bytes, which are not
// published.
TEST(ConfigLoader, CommitDiagnosticSurvivesAWarmResetOnly) {
    tlq::test::TempDir dir;
    sim::board().config().data_dir = dir.path();
    sim::BootHarness harness{64 * 1024};
    const S_Config unit = configured_record(5);
    tlq::test::TempDir::write(dir.file("dataflash.bin"), flash_image(copy_image(unit), copy_image(unit)));
    // The first boot commits one change and ends with a software reset, so the following warm boot
    // still finds this commit's diagnostic in RAM.
    ASSERT_EQ(sim::BootEnd::SoftwareReset, harness
                                               .boot(sim::ResetKind::PowerOn,
                                                     [] {
                                                         tlq::test::load_configuration_in_boot();
                                                         gRamConfig.MainTemp_SetPoint = 38.0f;
                                                         SaveConfigToEeprom();
                                                         sim::end_boot(sim::BootEnd::SoftwareReset);
                                                     })
                                               .end);
    struct Seen {
        S_ConfigCommitDiagnostic diagnostic;
        S_ConfigPersistenceStatus status;
    };
    // Each call is a fresh boot of the given kind over the flash the first boot committed; the
    // body captures the diagnostic and the status right after the load.
    auto load = [&](sim::ResetKind kind) {
        harness.boot(kind, [] {
            tlq::test::load_configuration_in_boot();
            Seen seen;
            seen.diagnostic = gConfigCommitDiagnostic;
            AppConfigGetPersistenceStatus(&seen.status);
            sim::boot_report(&seen, sizeof(seen));
        });
        Seen seen;
        // Zeroed first so a short report leaves zeros instead of stack bytes; the size mismatch is
        // still flagged, and min keeps the copy inside both buffers.
        std::memset(&seen, 0, sizeof(seen));
        const std::string bytes = harness.report();
        EXPECT_EQ(sizeof(seen), bytes.size());
        std::memcpy(&seen, bytes.data(), std::min(bytes.size(), sizeof(seen)));
        return seen;
    };
    // After the software reset, a warm boot keeps the diagnostic: magic present, one attempt, and
    // stage complete at VEEPROM_BLOCK_1. The status repeats that stage and reports generation 6,
    // one above the loaded 5.
    const Seen warm = load(sim::ResetKind::Warm);
    EXPECT_EQ(CONFIG_COMMIT_DIAGNOSTIC_MAGIC, warm.diagnostic.Magic);
    EXPECT_EQ(1u, warm.diagnostic.Attempt);
    EXPECT_EQ(CONFIG_COMMIT_STAGE_COMPLETE, warm.diagnostic.Stage);
    EXPECT_EQ(VEEPROM_BLOCK_1, warm.diagnostic.FlashAddress);
    EXPECT_EQ(CONFIG_COMMIT_STAGE_COMPLETE, warm.status.LastStage);
    EXPECT_EQ(6u, warm.status.CommittedGeneration);

    // A power-on must not publish the diagnostic: the magic is absent and stage and error read 0,
    // while the state still reads committed.
    const Seen cold = load(sim::ResetKind::PowerOn);
    EXPECT_NE(CONFIG_COMMIT_DIAGNOSTIC_MAGIC, cold.diagnostic.Magic);
    EXPECT_EQ(0u, cold.status.LastStage);
    EXPECT_EQ(0u, cold.status.LastError);
    EXPECT_EQ(CONFIG_PERSISTENCE_COMMITTED, cold.status.State);
}

} // namespace
