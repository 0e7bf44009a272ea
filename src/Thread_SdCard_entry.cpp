// Body of the thread: for now it marks its start-up and idles.
#include "AppVariables.h"
#include "Thread_SdCard.h"
#include "common_data.h"

void g_fx_media_sd_err_callback(void* p_instance, void* p_data) {
    (void)p_instance;
    gSdCardLastStatus = *static_cast<const UINT*>(p_data);
}

void Thread_SdCard_entry(void) {
    AppPowerOnStatusSet(POWER_ON_SD_CARD_OK);
    for (;;) {
        tx_thread_sleep(TX_TIMER_TICKS_PER_SECOND);
    }
}
