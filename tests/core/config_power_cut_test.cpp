// Power cuts over every commit of the configuration: a cut before each data-flash erase and
// write of the commit, and each of those operations torn half-way, then a power-on. The loaded
// configuration is always valid and is the record before the commit or the record committed,
// never defaults while a valid copy existed, and the power-on leaves both copies equal.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "sim/core/power.h"
#include "tests/support/config_boot.h"
#include "tests/support/config_images.h"
#include "tests/support/temp_dir.h"

namespace {

using tlq::test::configured_record;
using tlq::test::copy_image;
using tlq::test::flash_image;
using tlq::test::record_bytes;

constexpr std::uint64_t kCommitOperations = 2 * 2 * VEEPROM_BLOCKS_PER_STRUCTURE; // 2 copies, erase + write

struct Scenario {
    const char* name;
    std::string image;
    void (*action)(); // after the power-on load
    std::string before;
    std::string after;
    // Which record a power-on after a cut at operation k (torn or not) finds.
    std::function<bool(std::uint64_t k, bool torn)> finds_after;
    bool valid_copy_before;
};

class ConfigPowerCut : public ::testing::Test {
  protected:
    void SetUp() override { sim::board().config().data_dir = dir.path(); }
    void TearDown() override { sim::power().set_plan({}); }

    // Each boot checks the power-on after the previous cut, then runs the scenario again from its
    // image up to the next cut: one boot per cut point.
    void sweep(const Scenario& s) {
        tlq::test::TempDir::write(dir.file("dataflash.bin"), s.image);
        g_image = s.image;
        g_action = s.action;

        // Without a cut: the scenario's commit is exactly one commit of both copies.
        ASSERT_EQ(sim::BootEnd::Deadline, run(false, {}, true));
        std::uint64_t operations = 0;
        ASSERT_EQ(sizeof(operations), harness.report().size());
        std::memcpy(&operations, harness.report().data(), sizeof(operations));
        ASSERT_EQ(kCommitOperations, operations);

        std::string expected = s.after;
        std::string after_what = "the commit without a cut";
        int cut_points = 0;
        for (std::uint64_t k = 1; k <= operations + 1; ++k) {
            for (const bool torn : {false, true}) {
                const bool cut = k <= operations;
                sim::PowerCutPlan plan;
                plan.armed = cut;
                plan.device = sim::NvDevice::DataFlash;
                plan.at_operation = k;
                plan.tear = torn;
                const sim::BootEnd end = run(true, plan, cut);
                {
                    SCOPED_TRACE(std::string(s.name) + ": power-on after " + after_what);
                    check_power_on(s, expected);
                }
                if (!cut) {
                    EXPECT_EQ(sim::BootEnd::Deadline, end);
                    break;
                }
                ASSERT_EQ(sim::BootEnd::PowerCut, end);
                expected = s.finds_after(k, torn) ? s.after : s.before;
                after_what = "a cut at operation " + std::to_string(k) + (torn ? ", torn" : "");
                ++cut_points;
                if (HasFailure()) {
                    return;
                }
            }
        }
        EXPECT_EQ(static_cast<int>(2 * kCommitOperations), cut_points);
        std::printf("%s: %d cut points covered\n", s.name, cut_points);
    }

    // A boot: the power-on load reported first when `verify`, then the scenario from its image
    // with `plan`, when `scenario`.
    sim::BootEnd run(bool verify, const sim::PowerCutPlan& plan, bool scenario) {
        g_verify = verify;
        g_plan = plan;
        g_scenario = scenario;
        sim::power().set_plan({});
        return harness
            .boot(sim::ResetKind::PowerOn,
                  [] {
                      if (g_verify) {
                          tlq::test::load_configuration_in_boot();
                          tlq::test::report_configuration_load();
                      }
                      if (!g_scenario) {
                          return;
                      }
                      sim::board().power_on(sim::ResetKind::PowerOn);
                      std::memcpy(sim::board().data_flash().image(), g_image.data(), g_image.size());
                      sim::power().set_plan(g_plan);
                      tlq::test::load_configuration_in_boot(); // counts operations from here
                      g_action();
                      if (!g_verify) {
                          const std::uint64_t operations =
                              sim::power().operations(sim::NvDevice::DataFlash, sim::NvOp::Erase) +
                              sim::power().operations(sim::NvDevice::DataFlash, sim::NvOp::Write);
                          sim::boot_report(&operations, sizeof(operations));
                      }
                  })
            .end;
    }

    void check_power_on(const Scenario& s, const std::string& expected) {
        tlq::test::ConfigLoad r;
        const std::string report = harness.report();
        ASSERT_GE(report.size(), sizeof(r));
        std::memcpy(&r, report.data(), sizeof(r));
        EXPECT_TRUE(tlq::test::same_bytes(expected, record_bytes(r.loaded)));
        EXPECT_TRUE(r.operational);
        EXPECT_EQ(0u, r.status.Findings);
        if (s.valid_copy_before) {
            EXPECT_EQ(0u, r.status.StartupEvents & CONFIG_EVENT_FACTORY_DEFAULTS);
        }
        EXPECT_TRUE(r.valid0 && r.valid1 && r.copies_equal);
    }

    static inline std::string g_image;
    static inline void (*g_action)() = nullptr;
    static inline bool g_verify = false;
    static inline bool g_scenario = false;
    static inline sim::PowerCutPlan g_plan;

    tlq::test::TempDir dir;
    sim::BootHarness harness{64 * 1024};
};

S_Config unit() {
    return configured_record(5);
}

S_Config saved_unit() {
    S_Config r = configured_record(6);
    r.MainTemp_SetPoint = 39.5f;
    return r;
}

std::string both_copies(const S_Config& r) {
    return flash_image(copy_image(r), copy_image(r));
}

// Copy 0 is written first (equal generations), so the commit is visible once copy 0 is complete.
bool after_copy0(std::uint64_t k, bool) {
    return k > kCommitOperations / 2;
}

TEST_F(ConfigPowerCut, Save) {
    sweep({"save", both_copies(unit()),
           [] {
               gRamConfig.MainTemp_SetPoint = 39.5f;
               SaveConfigToEeprom();
           },
           record_bytes(unit()), record_bytes(saved_unit()), after_copy0, true});
}

TEST_F(ConfigPowerCut, PowerOnRepair) {
    // Copy 0 holds the newer record; the power-on rewrites copy 1 first, then copy 0.
    sweep({"power-on repair", flash_image(copy_image(saved_unit()), copy_image(unit())), [] {},
           record_bytes(saved_unit()), record_bytes(saved_unit()), [](std::uint64_t, bool) { return true; },
           true});
}

TEST_F(ConfigPowerCut, FullFactoryReset) {
    S_Config defaults;
    AppConfigBuildFactoryDefaults(&defaults, 0);
    defaults.R_RTC__RADJ_b_PMADJ = unit().R_RTC__RADJ_b_PMADJ;
    defaults.R_RTC__RADJ_b_ADJ = unit().R_RTC__RADJ_b_ADJ;
    // The defaults carry generation 1: while copy 1 still holds the previous record whole, that
    // older record is the newer generation and wins.
    sweep({"full factory reset", both_copies(unit()), [] { InitConfigToFactoryDefaults(0); },
           record_bytes(unit()), record_bytes(defaults),
           [](std::uint64_t k, bool torn) {
               return k > kCommitOperations / 2 + 1 || (k == kCommitOperations / 2 + 1 && torn);
           },
           true});
}

TEST_F(ConfigPowerCut, SoftFactoryReset) {
    sim::BootHarness reference{64 * 1024};
    tlq::test::TempDir scratch;
    sim::board().config().data_dir = scratch.path();
    // The merged record, as the reset builds it without a cut.
    tlq::test::TempDir::write(scratch.file("dataflash.bin"), both_copies(unit()));
    ASSERT_EQ(sim::BootEnd::Deadline, reference
                                          .boot(sim::ResetKind::PowerOn,
                                                [] {
                                                    tlq::test::load_configuration_in_boot();
                                                    InitConfigToSoftFactoryDefaults(0);
                                                    sim::boot_report(&gRamConfig, sizeof(gRamConfig));
                                                })
                                          .end);
    const std::string merged = reference.report();
    ASSERT_EQ(sizeof(S_Config), merged.size());
    S_Config m;
    std::memcpy(&m, merged.data(), sizeof(m));
    ASSERT_EQ(6u, m.Sys_UpdateCount);
    ASSERT_EQ(unit().Sys_SerialNumber, m.Sys_SerialNumber);
    ASSERT_STREQ(unit().PartId, m.PartId);
    sim::board().config().data_dir = dir.path();

    sweep({"soft factory reset", both_copies(unit()), [] { InitConfigToSoftFactoryDefaults(0); },
           record_bytes(unit()), merged, after_copy0, true});
}

TEST_F(ConfigPowerCut, FirstPowerOnOfABlankUnit) {
    S_Config defaults;
    AppConfigBuildFactoryDefaults(&defaults, 0);
    sweep({"first power-on", flash_image("", ""), [] {}, record_bytes(defaults), record_bytes(defaults),
           [](std::uint64_t, bool) { return true; }, false});
}

} // namespace
