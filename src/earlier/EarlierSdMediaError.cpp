// The error hook of the SD card's FAT media in the earlier release: called by the platform's
// start-up open (a card that is no FAT volume, or no card) and by a failed step of the erase of all
// log records. The generated default would stop the processor at a breakpoint, before the watchdog
// runs, at every boot with such a card; instead the card is recorded as unavailable and the unit
// goes on without a log.
#include "core/AppVariables.h"
#include "fx_api.h"
#include "legacy/LegacyFatLog.h"
#include "synergy_gen/common_data.h"

void g_fx_media_sd_err_callback(void* p_instance, void* p_data) {
    (void)p_instance;
    const UINT status = p_data != nullptr ? *static_cast<const UINT*>(p_data) : FX_IO_ERROR;
    gIsSdCardAvailable = 0;
    legacyFatLogCardFailed(status);
}
