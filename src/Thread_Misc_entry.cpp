// Body of the thread: for now it idles.
#include "AppVariables.h"
#include "Thread_Misc.h"

void sf_audio_playback_callback(sf_audio_playback_callback_args_t* p_args) {
    (void)p_args;
}

void Thread_Misc_entry(void) {
    for (;;) {
        tx_thread_sleep(TX_TIMER_TICKS_PER_SECOND);
    }
}
