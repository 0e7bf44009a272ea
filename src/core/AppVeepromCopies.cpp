// The two configuration copies in data flash as both releases' stores see them: their addresses,
// their memory view and the CRC of a copy image.
#include "core/AppCrc32.h"
#include "core/AppVeeprom.h"
#include "synergy_gen/hal_data.h"

uint32_t configCopyAddress(uint32_t copy) {
    return copy == 0 ? VEEPROM_BLOCK_0 : VEEPROM_BLOCK_1;
}

const U_Config* configBlock(uint32_t copy) {
    return reinterpret_cast<const U_Config*>(flash_data_flash_view(configCopyAddress(copy)));
}

uint32_t configCopyCrc(const U_Config* copy) {
    return AppCrc32Words(copy->Bytes, VEEPROM_SIZEOF_CONFIG_DATA / 4u, CRC_INITIAL_SEED);
}
