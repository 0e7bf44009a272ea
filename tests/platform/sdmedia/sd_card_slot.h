// A fixture with the board's SD card slot: card images in a temporary folder, the model reset to
// its defaults, the clock at zero, and the block media closed again after each test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "sf_block_media_sdmmc.h"
#include "sim/board/board.h"
#include "sim/core/power.h"
#include "sim/core/virtual_clock.h"
#include "sim/devices/sd_card_image.h"
#include "tests/support/temp_dir.h"

namespace tlq::test {

class SdCardSlot : public ::testing::Test {
  protected:
    void SetUp() override {
        sim::clock().reset();
        sim::power().set_plan({});
        card().remove();
        card().faults() = {};
        card().timing() = {};
        card().before_write() = nullptr;
        card().power_on();
    }
    void TearDown() override {
        media()->p_api->close(media()->p_ctrl);
        card().remove();
    }

  public:
    static sim::SdCard& card() { return sim::board().sd_card(); }
    static const sf_block_media_instance_t* media() { return &g_sf_block_media_sdmmc; }

    // A sparse card image with its own identity (serial number `serial`).
    std::string make_image(const std::string& name, std::uint64_t sectors, std::uint32_t serial = 1,
                           sim::SdCardKind kind = sim::SdCardKind::SdMemory) {
        const std::string path = dir.file(name);
        std::string error;
        const sim::SdCardProperties p{sim::SdCid::make(0x1B, "SM", "EB1QT", 0x30, serial, 2021, 11), kind,
                                      false};
        EXPECT_TRUE(sim::create_sd_image(path, sectors, p, error)) << error;
        return path;
    }
    void insert(const std::string& name, std::uint64_t sectors = 4096, std::uint32_t serial = 1) {
        ASSERT_TRUE(card().insert(make_image(name, sectors, serial)));
    }

    ssp_err_t open() { return media()->p_api->open(media()->p_ctrl, media()->p_cfg); }
    ssp_err_t close() { return media()->p_api->close(media()->p_ctrl); }
    ssp_err_t read(void* dest, std::uint32_t sector, std::uint32_t count) {
        return media()->p_api->read(media()->p_ctrl, static_cast<std::uint8_t*>(dest), sector, count);
    }
    ssp_err_t write(const void* source, std::uint32_t sector, std::uint32_t count = 1) {
        return media()->p_api->write(media()->p_ctrl, static_cast<const std::uint8_t*>(source), sector,
                                     count);
    }
    template <typename T> ssp_err_t ioctl(ssp_command_t command, T* out) {
        return media()->p_api->ioctl(media()->p_ctrl, command, out);
    }

    TempDir dir;
};

} // namespace tlq::test
