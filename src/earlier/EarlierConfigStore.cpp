// The earlier release's configuration copies in data flash: the same two 2048-byte copies with the
// CRC at offset 2044, but a copy counts as valid by its version word (1) and its CRC alone, each
// save writes copy 0 and then copy 1 in one erase and one write each, and the power-on load
// prefers copy 1. Nothing is read back, numbered or published.
//
// A save whose copy 1 fails after copy 0 was written leaves copy 1 holding the previous record,
// which the next power-on loads (and copies over the newer copy 0): the earlier release behaves so,
// and this build keeps it.
#include <cstring>

#include "core/AppVariables.h"
#include "bsp_api.h"
#include "core/AppVeeprom.h"
#include "earlier/EarlierConfig.h"
#include "synergy_gen/hal_data.h"

namespace {

// The serial number of the factory defaults built at a power-on without a valid copy.
constexpr uint32_t kDefaultSerialNumber = 1000;

// Writes `record` as the copy at `copy_address`: erased in one call and written in one call, each
// with interrupts disabled. The flash driver's status.
uint32_t writeCopy(uint32_t copy_address, const S_Config* record) {
    memset(&mSaveBlock, 0, sizeof(mSaveBlock));
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    memcpy(&mSaveBlock.Copy.Record, record, sizeof(S_Config));
    tx_interrupt_control(posture);
    mSaveBlock.Copy.Crc = configCopyCrc(&mSaveBlock);
    UINT lock = tx_interrupt_control(TX_INT_DISABLE);
    uint32_t error = g_flash_hp.p_api->erase(g_flash_hp.p_ctrl, copy_address, VEEPROM_BLOCKS_PER_STRUCTURE);
    tx_interrupt_control(lock);
    if (error != SSP_SUCCESS) {
        return error;
    }
    lock = tx_interrupt_control(TX_INT_DISABLE);
    error = g_flash_hp.p_api->write(g_flash_hp.p_ctrl, reinterpret_cast<uintptr_t>(mSaveBlock.Bytes),
                                    copy_address, VEEPROM_SIZEOF_STRUCTURE);
    tx_interrupt_control(lock);
    return error;
}

} // namespace

bool configBlockIsValid(uint32_t copy) {
    const U_Config* block = configBlock(copy);
    return block != nullptr && block->Copy.Record.Sys_ConfigVersion == APP_CONFIG_VERSION &&
           block->Copy.Crc == configCopyCrc(block);
}

uint32_t saveConfigToDataFlash(uint32_t copy_address) {
    return writeCopy(copy_address, &gRamConfig);
}

bool commitConfigSnapshot(const S_Config* record) {
    const uint32_t first = writeCopy(VEEPROM_BLOCK_0, record);
    const uint32_t second = writeCopy(VEEPROM_BLOCK_1, record);
    return first == SSP_SUCCESS && second == SSP_SUCCESS;
}

bool SaveConfigToEeprom(void) {
    const uint32_t first = saveConfigToDataFlash(VEEPROM_BLOCK_0);
    const uint32_t second = saveConfigToDataFlash(VEEPROM_BLOCK_1);
    gLastConfigCommitSucceeded = first == SSP_SUCCESS && second == SSP_SUCCESS;
    return gLastConfigCommitSucceeded;
}

void PowerOnGetConfig(void) {
    gConfigBlock_0 = configBlock(0);
    gConfigBlock_1 = configBlock(1);
    const bool valid0 = configBlockIsValid(0);
    const bool valid1 = configBlockIsValid(1);
    bool storage_valid = true;
    bool defaults = false;
    if (valid1) {
        gRamConfig = gConfigBlock_1->Copy.Record;
        if (!valid0) {
            storage_valid = saveConfigToDataFlash(VEEPROM_BLOCK_0) == SSP_SUCCESS;
        }
    } else if (valid0) {
        gRamConfig = gConfigBlock_0->Copy.Record;
        storage_valid = saveConfigToDataFlash(VEEPROM_BLOCK_1) == SSP_SUCCESS;
    } else {
        AppConfigBuildFactoryDefaults(&gRamConfig, kDefaultSerialNumber);
        defaults = true;
    }
    S_ConfigSemanticStatus status = {};
    mConfigWorkB = gRamConfig;
    AppConfigValidateSemantics(&mConfigWorkB, &status);
    status.Changed = 0;
    if (defaults) {
        status.StartupEvents |= CONFIG_EVENT_FACTORY_DEFAULTS;
    }
    if (!storage_valid) {
        status.StartupEvents |= CONFIG_EVENT_STORAGE_FAILURE;
    }
    AppConfigPublishSemanticStatus(&status);
    gConfigOperational = status.Findings == 0;
    publishConfigStartupStatus(storage_valid, &status);
    AppPowerOnStatusSet(POWER_ON_EEPROM_OK);
}

void earlierKeepMachineTypeTlq(void) {
    if (gRamConfig.Sys_MachineType == MACHINE_TYPE_TLQ) {
        return;
    }
    gRamConfig.Sys_MachineType = MACHINE_TYPE_TLQ;
    gRamConfig.CO2_IsEnabled = 0;
    gRamConfig.DoorTemp_IsEnabled = 0;
    gRamConfig.O2_IsEnabled = 0;
    gRamConfig.Rh_IsEnabled = 0;
    gIsSaveConfigToEeprom = 1;
}
