/*
 * Sets up the Misc thread and the audio playback framework it opens. Playback drives g_audio_dac
 * at g_audio_timer's rate and reports through the Misc thread's message queue. The thread passes
 * the start-up gate before opening playback, because that queue is created during the gate's
 * common start.
 */
#include "synergy_gen/Thread_Misc.h"

#include "synergy_gen/common_data.h"
#include "synergy_gen/hal_data.h"
#include "synergy_gen/message_data.h"

TX_THREAD Thread_Misc;
uint8_t Thread_Misc_stack[THREAD_MISC_STACK_BYTES] __attribute__((aligned(8)));

namespace {
sf_audio_playback_ctrl_t g_sf_audio_playback_ctrl;
// At AUDIO_SAMPLE_RATE_HZ = 44100, one sample lasts about 22.7 µs.
const sf_audio_playback_cfg_t g_sf_audio_playback_cfg = {4,
                                                         AUDIO_SAMPLE_RATE_HZ,
                                                         &g_audio_timer,
                                                         &g_audio_dac,
                                                         &Thread_Misc_message_queue,
                                                         sf_audio_playback_callback,
                                                         nullptr};
} // namespace

const sf_audio_playback_instance_t g_sf_audio_playback = {&g_sf_audio_playback_ctrl, &g_sf_audio_playback_cfg,
                                                          &g_sf_audio_playback_on_sf_audio_playback};

// Only open is called here; a failure stops at the error trap.
void sf_audio_playback_init(void) {
    const ssp_err_t err =
        g_sf_audio_playback.p_api->open(g_sf_audio_playback.p_ctrl, g_sf_audio_playback.p_cfg);
    if (err != SSP_SUCCESS) {
        synergy_gen_error_trap(&g_sf_audio_playback, err);
    }
}

namespace {

void Thread_Misc_func(ULONG thread_input) {
    (void)thread_input;
    tx_startup_common_init();
    sf_audio_playback_init();
    Thread_Misc_entry();
}

} // namespace

// The counter is raised before creation so the start-up gate counts this thread among those it
// releases.
void Thread_Misc_create(void) {
    g_ssp_common_thread_count = g_ssp_common_thread_count + 1u;
    const UINT err = tx_thread_create(&Thread_Misc, "Misc Thread", Thread_Misc_func, 0, Thread_Misc_stack,
                                      sizeof(Thread_Misc_stack), THREAD_MISC_PRIORITY, THREAD_MISC_PRIORITY,
                                      1, TX_AUTO_START);
    if (err != TX_SUCCESS) {
        synergy_gen_error_trap(&Thread_Misc, err);
    }
}
