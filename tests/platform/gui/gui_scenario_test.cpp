// Screenshots from a scenario of the whole firmware: taken in the boot at their virtual time.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/firmware_scenario.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(GuiScenario, AScenarioTakesScreenshotsAtItsTimes) {
    tlq::test::TempDir dir;
    sim::board().config().data_dir = dir.path();
    sim::board().config().world_time_at_power_on = 0;
    tlq::test::FirmwareScenario s;
    s.run_for = 2 * sim::kSecond;
    s.at.push_back(tlq::test::screenshot_at(sim::kSecond, dir.file("one-second.png")));
    sim::BootHarness harness;
    EXPECT_EQ(sim::BootEnd::Deadline, tlq::test::boot_firmware(harness, sim::ResetKind::PowerOn, s).end);
    EXPECT_EQ(std::string::npos, harness.report().find("screenshot-error")) << harness.report();
    EXPECT_TRUE(std::filesystem::exists(dir.file("one-second.png")));
}

} // namespace
