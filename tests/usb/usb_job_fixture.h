// What the USB job tests share: a fixture that boots the whole firmware with the unit's data in a
// temporary folder and the USB plan of the test, and the output of a host command (mtools, tlq-sim).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

#include "tests/support/firmware_scenario.h"
#include "tests/support/temp_dir.h"

namespace tlq::test {

inline std::string run_output(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) {
        return out;
    }
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), p)) > 0) {
        out.append(buffer, n);
    }
    pclose(p);
    return out;
}

class UsbJobTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sim::board().config().data_dir = dir.file("unit");
        sim::board().config().usb_plan.clear();
        sim::board().config().world_time_at_power_on = 0;
    }
    void TearDown() override {
        sim::board().config().usb_plan.clear();
        sim::board().usb().remove();
    }
    void boot(FirmwareScenario s) {
        ASSERT_EQ(sim::BootEnd::Deadline, boot_firmware(harness, sim::ResetKind::PowerOn, std::move(s)).end);
    }
    TempDir dir;
    sim::BootHarness harness{64 * 1024};
};

} // namespace tlq::test
