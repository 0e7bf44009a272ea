// The SD/MMC host driver (instance g_sdmmc) over a fuzz target's card: the driver's card
// identification step at open is the firmware's own (r_sdmmc_card_identify keeps the CID), fed
// with the identification the target gives (card kind, the CID response as the controller's four
// response registers hold it, the capacity in sectors as the card's CSD gives it). The card's
// sectors are kept sparsely; sectors never written read as the given blank byte. Every transfer
// the firmware asks for must lie inside the card.
#pragma once

#include <cstdint>

#include "r_sdmmc_api.h"

namespace tlq::fuzz {

struct SdIdentification {
    bool answers = true; // false: no card answers the identification
    sdmmc_card_type_t kind = SDMMC_CARD_TYPE_SD;
    uint32_t response[4] = {};
    uint32_t sector_count = 0;
    uint8_t blank = 0;
};

// A new card in the slot, the driver closed.
void sd_card_insert(const SdIdentification& card);
// The card's sector `sector` (512 bytes) for the target to change.
uint8_t* sd_card_sector(uint32_t sector);

} // namespace tlq::fuzz
