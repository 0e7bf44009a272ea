// The configuration copies in data flash as the start-up hook meets them: the power-on load that
// chooses, repairs or rebuilds the two copies, a second power-on, and a save transaction, with a
// data-flash operation that fails and a power cut at a chosen operation
// (fuzz/harness/fuzz_data_flash.h).
//
// Input: flags (bit 0 and 1: copy 0 and copy 1 get a good CRC after the changes, bit 2 the CRC
// unit fails, bit 3 the watchdog runs, bit 4 a save follows, bits 5-7 the edit it saves), the
// numbers of the failing operation and of the power cut during the first power-on and during the
// save (one byte each), then bytes XORed onto copy 0 and copy 1 (2048 bytes each) of a unit whose
// copy 0 is one generation newer than copy 1.
//
// Checked: the record loaded is the newer good copy, the only good one, or the factory defaults;
// the unit is operational only without findings; a record with findings is never written; a
// power-on without faults leaves both copies good and equal; a power cut or a failed operation
// never loses the configuration: the next power-on loads what the one before loaded, and after a
// save it loads the record before the save or the saved one.
#include <cstdint>
#include <cstring>

#include "core/AppVariables.h"
#include "core/AppVeeprom.h"
#include "fuzz/harness/fuzz_check.h"
#include "fuzz/harness/fuzz_crc.h"
#include "fuzz/harness/fuzz_data_flash.h"
#include "fuzz/harness/fuzz_kernel.h"
#include "synergy_gen/hal_data.h"

namespace {

constexpr size_t kHeader = 5;
constexpr uint32_t kCopyAddress[2] = {VEEPROM_BLOCK_0, VEEPROM_BLOCK_1};

U_Config* copy(int n) {
    return reinterpret_cast<U_Config*>(tlq::fuzz::data_flash(kCopyAddress[n]));
}

uint32_t stored_crc(const U_Config& c) {
    return tlq::fuzz::crc32_words(c.Bytes, VEEPROM_SIZEOF_CONFIG_DATA, CRC_INITIAL_SEED);
}

// A copy is good with the current fingerprint, a generation and its CRC.
bool good(int n) {
    const U_Config& c = *copy(n);
    const S_Config& r = c.Copy.Record;
    return r.Sys_ConfigVersion == APP_CONFIG_VERSION && r.Sys_MachineType == MACHINE_TYPE_TLQ &&
           r.Sys_SystemSpares[0] == TLQ_CONFIG_MAGIC && r.Sys_SystemSpares[1] == sizeof(S_Config) &&
           r.Sys_SystemSpares[2] == TLQ_CONFIG_LAYOUT_REVISION && r.Sys_UpdateCount != 0 &&
           c.Copy.Crc == stored_crc(c);
}

bool newer(uint32_t a, uint32_t b) {
    return static_cast<int32_t>(a - b) > 0;
}

bool same(const S_Config& a, const S_Config& b) {
    return std::memcmp(&a, &b, sizeof(S_Config)) == 0;
}

uint32_t findings(const S_Config& record) {
    S_Config checked = record;
    return AppConfigCheckSemantics(&checked).Findings;
}

// The start-up hook's part: the flash driver opened, then the load.
void power_on(uint32_t failing, uint32_t cut) {
    tlq::fuzz::kernel_reset();
    tlq::fuzz::data_flash_faults(0, 0);
    (void)g_flash_hp.p_api->close(g_flash_hp.p_ctrl);
    (void)g_flash_hp.p_api->open(g_flash_hp.p_ctrl, g_flash_hp.p_cfg);
    const uint32_t done = tlq::fuzz::data_flash_operations();
    tlq::fuzz::data_flash_faults(failing != 0 ? done + failing : 0, cut != 0 ? done + cut : 0);
    gRamConfig = S_Config{};
    gPowerOnStatus = 0;
    gConfigOperational = false;
    gConfigPersistenceStatus = S_ConfigPersistenceStatus{};
    try {
        PowerOnGetConfig();
    } catch (const tlq::fuzz::RunEnds&) {
    }
    tlq::fuzz::data_flash_faults(0, 0);
}

// Copies that were written are good and have no findings (or hold what they held).
void check_written(const U_Config before[2]) {
    for (int n = 0; n < 2; ++n) {
        if (std::memcmp(copy(n), &before[n], sizeof(U_Config)) != 0 && good(n)) {
            FUZZ_CHECK(findings(copy(n)->Copy.Record) == 0);
        }
    }
}

void edit(uint8_t kind) {
    S_Config& c = gRamConfig;
    switch (kind) {
    case 0:
        c.MainTemp_SetPoint = 30.5f;
        break;
    case 1:
        c.MainTemp_AlarmDelayMin = 25; // a finding: the save is refused
        break;
    case 2:
        std::memcpy(c.PartId, "Fuzzed part", 12);
        break;
    case 3:
        c.Sys_UpdateCount = 0xFFFFFFFFu; // the next generation wraps
        break;
    case 4:
        c.Ui_TimeZoneSeconds = 50400;
        break;
    default:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeader) {
        return 0;
    }
    const uint8_t flags = data[0];

    // The unit: copy 0 of generation 7, copy 1 of generation 6, the same record otherwise; then
    // the input's changes.
    tlq::fuzz::data_flash_reset();
    tlq::fuzz::crc_reset();
    static S_Config base;
    AppConfigBuildFactoryDefaults(&base, 1234);
    base.Sys_ModelNumber = 3;
    std::memcpy(base.PartId, "TLQ-170-3", 10);
    for (int n = 0; n < 2; ++n) {
        U_Config& c = *copy(n);
        std::memset(&c, 0, sizeof(c));
        c.Copy.Record = base;
        c.Copy.Record.Sys_UpdateCount = n == 0 ? 7 : 6;
        c.Copy.Crc = stored_crc(c);
        const size_t from = kHeader + n * sizeof(U_Config);
        for (size_t i = 0; from + i < size && i < sizeof(U_Config); ++i) {
            c.Bytes[i] ^= data[from + i];
        }
        if ((flags >> n & 1u) != 0) {
            c.Copy.Crc = stored_crc(c);
        }
    }
    tlq::fuzz::crc_unit_fails((flags & 4u) != 0);
    gIsWatchdogTimerEnabled = (flags & 8u) != 0 ? 1u : 0u;
    gConfigCommitDiagnostic = S_ConfigCommitDiagnostic{};

    // What the first power-on must load.
    const bool good0 = good(0);
    const bool good1 = good(1);
    S_Config expected;
    if (good0 &&
        (!good1 || newer(copy(0)->Copy.Record.Sys_UpdateCount, copy(1)->Copy.Record.Sys_UpdateCount))) {
        expected = copy(0)->Copy.Record;
    } else if (good1) {
        expected = copy(1)->Copy.Record;
    } else {
        AppConfigBuildFactoryDefaults(&expected, 0);
    }
    const bool equal_generations_differ =
        good0 && good1 && copy(0)->Copy.Record.Sys_UpdateCount == copy(1)->Copy.Record.Sys_UpdateCount &&
        !same(copy(0)->Copy.Record, copy(1)->Copy.Record);
    U_Config before[2] = {*copy(0), *copy(1)};

    power_on(data[1], data[2]);
    FUZZ_CHECK(same(gRamConfig, expected));
    check_written(before);
    if (!tlq::fuzz::data_flash_cut_happened()) {
        FUZZ_CHECK((gPowerOnStatus & POWER_ON_EEPROM_OK) != 0);
        FUZZ_CHECK(!gConfigOperational || gConfigSemanticStatus.Findings == 0);
        FUZZ_CHECK(gConfigOperational == AppConfigIsOperational());
    }
    const S_Config first = gRamConfig;

    // Power on again, without faults: the same configuration, and both copies good and equal
    // unless the record has findings or the copies disagree under one generation.
    before[0] = *copy(0);
    before[1] = *copy(1);
    power_on(0, 0);
    FUZZ_CHECK(same(gRamConfig, first));
    check_written(before);
    if (findings(first) == 0 && !equal_generations_differ) {
        FUZZ_CHECK(gConfigOperational);
        FUZZ_CHECK(good(0) && good(1));
        FUZZ_CHECK(same(copy(0)->Copy.Record, gRamConfig) && same(copy(1)->Copy.Record, gRamConfig));
    }
    const S_Config old = gRamConfig;

    if ((flags & 16u) == 0) {
        return 0;
    }
    // A save of an edited record, then a power-on: the record before or the one saved.
    edit(static_cast<uint8_t>(flags >> 5));
    before[0] = *copy(0);
    before[1] = *copy(1);
    const uint32_t done = tlq::fuzz::data_flash_operations();
    tlq::fuzz::data_flash_faults(data[3] != 0 ? done + data[3] : 0, data[4] != 0 ? done + data[4] : 0);
    bool saved = false;
    try {
        saved = SaveConfigToEeprom();
    } catch (const tlq::fuzz::RunEnds&) {
    }
    const bool cut = tlq::fuzz::data_flash_cut_happened();
    const S_Config attempted = mConfigWorkA;
    tlq::fuzz::data_flash_faults(0, 0);
    check_written(before);
    if (!cut && gConfigPersistenceStatus.Reason == CONFIG_PERSISTENCE_REASON_SEMANTIC) {
        FUZZ_CHECK(!saved && std::memcmp(before, copy(0), sizeof(before)) == 0);
    }
    power_on(0, 0);
    FUZZ_CHECK(same(gRamConfig, old) || same(gRamConfig, attempted));
    if (saved && !cut) {
        FUZZ_CHECK(same(gRamConfig, attempted));
    }
    return 0;
}
