// A unit's data flash and configuration store, in this test process: the board powered on over
// a temporary data folder, the flash driver and the CRC unit opened as start-up opens them.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/AppVariables.h"
#include "core/AppVeeprom.h"
#include "synergy_gen/hal_data.h"
#include "sim/board/board.h"
#include "tests/support/config_images.h"
#include "tests/support/temp_dir.h"

namespace tlq::test {

// Each test starts from its own empty data folder with no flash or CRC faults planted, and from a
// board that has just powered on. Derived fixtures call open_crc when a test needs the CRC unit
// open.
class ConfigStoreTest : public ::testing::Test {
  protected:
    // Faults are cleared before power_on so that start-up runs without failures. The flash driver
    // is then closed and reopened, and the reopen must succeed whatever state start-up left it in.
    void SetUp() override {
        sim::board().config().data_dir = dir.path();
        sim::board().data_flash().faults() = {};
        sim::board().crc().faults() = {};
        ASSERT_TRUE(sim::board().power_on(sim::ResetKind::PowerOn));
        g_flash_hp.p_api->close(g_flash_hp.p_ctrl);
        ASSERT_EQ(SSP_SUCCESS, g_flash_hp.p_api->open(g_flash_hp.p_ctrl, g_flash_hp.p_cfg));
    }

    // The close result is ignored, so this works whether or not the unit is already open. Only the
    // reopen is checked.
    static void open_crc() {
        g_crc.p_api->close(g_crc.p_ctrl);
        ASSERT_EQ(SSP_SUCCESS, g_crc.p_api->open(g_crc.p_ctrl, g_crc.p_cfg));
    }

    // The image must cover the whole simulated data flash; a shorter or longer string fails the
    // test before anything is copied.
    static void set_image(const std::string& image) {
        ASSERT_EQ(sim::DataFlash::kSize, image.size());
        std::memcpy(sim::board().data_flash().image(), image.data(), image.size());
    }
    // Copy 0 starts at offset 0. Any other number selects the copy that starts
    // VEEPROM_SIZEOF_STRUCTURE bytes in.
    static std::string copy_bytes(int copy) {
        const auto* base = sim::board().data_flash().memory() + (copy == 0 ? 0 : VEEPROM_SIZEOF_STRUCTURE);
        return std::string(reinterpret_cast<const char*>(base), VEEPROM_SIZEOF_STRUCTURE);
    }
    static std::string stored_record(int copy) { return copy_bytes(copy).substr(0, sizeof(S_Config)); }
    static std::uint64_t erases() { return sim::board().data_flash().erase_count(); }
    static std::uint64_t writes() { return sim::board().data_flash().write_count(); }
    static S_ConfigPersistenceStatus persistence() {
        S_ConfigPersistenceStatus s;
        AppConfigGetPersistenceStatus(&s);
        return s;
    }

    // A member, so each test gets a fresh folder that exists before SetUp points the board at it.
    TempDir dir;
};

} // namespace tlq::test
