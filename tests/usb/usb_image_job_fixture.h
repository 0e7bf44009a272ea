// A unit on the simulated board with a USB drive plugged in from power-on, for the image jobs:
// drive and image building, boots with a scenario, and the unit's non-volatile memories read back
// from its data folder after a boot.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "sim/devices/code_flash.h"
#include "sim/media/usb_drive_image.h"
#include "tests/support/firmware_scenario.h"
#include "tests/support/temp_dir.h"

namespace tlq::test {

// Bytes of a deterministic pattern (a xorshift stream from `seed`).
inline std::string pattern_bytes(std::size_t size, std::uint32_t seed) {
    std::string out(size, '\0');
    std::uint32_t x = seed;
    for (std::size_t i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out[i] = static_cast<char>(x);
    }
    return out;
}

class UsbImageJobTest : public ::testing::Test {
  protected:
    static constexpr std::uint32_t kCodeBytes = sim::CodeFlash::kSize;

    void SetUp() override {
        sim::board().config().data_dir = dir.file("unit");
        sim::board().config().usb_plan.clear();
        drive = dir.file("drive.img");
        ASSERT_TRUE(sim::make_usb_drive_image(drive, 64, 32));
    }
    void TearDown() override {
        sim::board().config().usb_plan.clear();
        sim::board().usb().remove();
    }

    // Packs an image from `code` (and `sound` when not empty) and puts it on the drive as `name`.
    void put_image(const std::string& name, const std::string& code, const std::string& sound,
                   const std::string& extra_args = "") {
        const std::string code_file = dir.file("code.bin");
        TempDir::write(code_file, code);
        std::string args = "--code " + code_file + " " + extra_args;
        if (!sound.empty()) {
            const std::string sound_file = dir.file("sound.bin");
            TempDir::write(sound_file, sound);
            args += " --sound " + sound_file;
        }
        const std::string image = dir.file(name);
        ASSERT_EQ(0, std::system((std::string(TLQ_IMXPACK) + " " + args + " " + image).c_str()));
        ASSERT_TRUE(sim::usb_drive_put(drive, image, "/" + name));
    }

    sim::BootResult boot(FirmwareScenario scenario, sim::ResetKind kind = sim::ResetKind::PowerOn) {
        sim::board().config().usb_plan = {{0, drive}};
        return boot_firmware(harness, kind, std::move(scenario));
    }

    std::string unit_file(const std::string& name) const { return TempDir::read(dir.file("unit/" + name)); }
    std::string code_flash() const { return unit_file("code-flash.bin").substr(0, kCodeBytes); }
    std::string qspi(std::uint32_t offset, std::uint32_t size) const {
        return unit_file("qspi-nor.bin").substr(offset, size);
    }
    static std::string factory_code() {
        std::string out(kCodeBytes, '\0');
        sim::CodeFlash::factory_image(reinterpret_cast<std::uint8_t*>(out.data()));
        return out;
    }
    // A file of the drive ("" when it is not there).
    std::string drive_file(const std::string& name) {
        const std::string out = dir.file("from-drive.bin");
        return sim::usb_drive_get(drive, "/" + name, out) ? TempDir::read(out) : std::string();
    }

    TempDir dir;
    std::string drive;
    sim::BootHarness harness{64 * 1024};
};

} // namespace tlq::test
