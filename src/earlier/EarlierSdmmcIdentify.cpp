// The SD/MMC driver's card identification step as the platform's driver has it, without our later
// change that keeps the card's identity (CID): the earlier release reads no card identity.
#include <string.h>

#include "r_sdmmc.h"

void r_sdmmc_card_identify(sdmmc_instance_ctrl_t* p_ctrl, uint32_t const response[4]) {
    (void)response;
    memset(&p_ctrl->cid, 0, sizeof(p_ctrl->cid));
}
