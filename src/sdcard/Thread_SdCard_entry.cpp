// Body of the thread: for now it creates the SD log queue, marks its start-up and idles; nothing
// takes records from the queue yet.
#include "core/AppVariables.h"
#include "sdcard/SdCardService.h"
#include "synergy_gen/Thread_SdCard.h"
#include "synergy_gen/common_data.h"

void g_fx_media_sd_err_callback(void* p_instance, void* p_data) {
    (void)p_instance;
    gSdCardLastStatus = *static_cast<const UINT*>(p_data);
}

void Thread_SdCard_entry(void) {
    SdCardCreateLogQueue();
    AppPowerOnStatusSet(POWER_ON_SD_CARD_OK);
    for (;;) {
        tx_thread_sleep(TX_TIMER_TICKS_PER_SECOND);
    }
}
