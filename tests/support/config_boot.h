// A power-on of the unit that only loads its configuration, run in its own boot so that every
// load starts from the firmware's reset state: what it loaded and what it did to the copies.
#pragma once

#include <cstring>
#include <string>

#include "core/AppVariables.h"
#include "core/AppVeeprom.h"
#include "synergy_gen/hal_data.h"
#include "sim/board/board.h"
#include "sim/core/boot_harness.h"

namespace tlq::test {

struct ConfigLoad {
    S_Config loaded;
    S_ConfigSemanticStatus status;
    S_ConfigPersistenceStatus persistence;
    bool operational;
    bool valid0;
    bool valid1;
    bool copies_equal;
    std::uint64_t erases;
    std::uint64_t writes;
    std::uint32_t power_on_status;
};

// Runs in a boot: the drivers opened as start-up opens them, then the power-on load. The board's
// power-on resets the units, so a second load in one boot opens the drivers again.
inline void load_configuration_in_boot() {
    sim::board().power_on(sim::boot_reset_kind());
    g_flash_hp.p_api->close(g_flash_hp.p_ctrl);
    g_flash_hp.p_api->open(g_flash_hp.p_ctrl, g_flash_hp.p_cfg);
    g_crc.p_api->close(g_crc.p_ctrl);
    g_crc.p_api->open(g_crc.p_ctrl, g_crc.p_cfg);
    PowerOnGetConfig();
}

inline void report_configuration_load() {
    ConfigLoad r;
    std::memset(&r, 0, sizeof(r));
    r.loaded = gRamConfig;
    r.status = gConfigSemanticStatus;
    AppConfigGetPersistenceStatus(&r.persistence);
    r.operational = AppConfigIsOperational();
    r.valid0 = configBlockIsValid(0);
    r.valid1 = configBlockIsValid(1);
    r.copies_equal = std::memcmp(configBlock(0), configBlock(1), VEEPROM_SIZEOF_STRUCTURE) == 0;
    r.erases = sim::board().data_flash().erase_count();
    r.writes = sim::board().data_flash().write_count();
    r.power_on_status = gPowerOnStatus;
    sim::boot_report(&r, sizeof(r));
}

inline bool read_configuration_load(const sim::BootHarness& harness, ConfigLoad& out) {
    const std::string report = harness.report();
    if (report.size() != sizeof(out)) {
        return false;
    }
    std::memcpy(&out, report.data(), sizeof(out));
    return true;
}

} // namespace tlq::test
