// Media driver of the file system over a block-media instance (the SD card's block media): the
// media's driver information is the `sf_block_media_instance_t const*` to use. Init opens the
// block media and reads its sector count, size and write protection; uninit closes it. Transfers
// are split to the block media's limits and copied through an aligned sector when the caller's
// buffer is not 4-byte aligned.
#pragma once

#include "fx_api.h"

#ifdef __cplusplus
extern "C" {
#endif

VOID SF_EL_FX_BlockDriver(FX_MEDIA* media);

#ifdef __cplusplus
}
#endif
