/*
 * Sets up the message framework's routing: two single-word queues, one for the HMI thread and one
 * for the Misc thread. Subscriber lists send touch-class messages to the HMI queue and
 * audio-playback messages to the Misc queue. sf_message_init creates both queues before opening
 * the framework, because the lists point at them. It runs inside the gate's common start.
 */
#include "synergy_gen/message_data.h"

#include "synergy_gen/common_data.h"

TX_QUEUE Thread_HMI_message_queue;
TX_QUEUE Thread_Misc_message_queue;

namespace {

// Each message is TX_1_ULONG, so each queue holds THREAD_MESSAGE_QUEUE_MESSAGES messages.
ULONG g_hmi_queue_memory[THREAD_MESSAGE_QUEUE_MESSAGES];
ULONG g_misc_queue_memory[THREAD_MESSAGE_QUEUE_MESSAGES];
uint8_t g_sf_message_work_buffer[SF_MESSAGE_WORK_BUFFER_BYTES] __attribute__((aligned(4)));

const sf_message_subscriber_t g_hmi_subscriber = {&Thread_HMI_message_queue};
const sf_message_subscriber_t g_misc_subscriber = {&Thread_Misc_message_queue};
const sf_message_subscriber_t* const g_touch_subscribers[] = {&g_hmi_subscriber};
const sf_message_subscriber_t* const g_audio_subscribers[] = {&g_misc_subscriber};
const sf_message_subscriber_list_t g_touch_list = {SF_MESSAGE_EVENT_CLASS_TOUCH, 1, g_touch_subscribers};
const sf_message_subscriber_list_t g_audio_list = {SF_MESSAGE_EVENT_CLASS_AUDIO_PLAYBACK, 1,
                                                   g_audio_subscribers};
// The null entry ends the array of lists.
const sf_message_subscriber_list_t* const g_subscriber_lists[] = {&g_touch_list, &g_audio_list, nullptr};

sf_message_ctrl_t g_sf_message_ctrl;
const sf_message_cfg_t g_sf_message_cfg = {
    g_sf_message_work_buffer,
    sizeof(g_sf_message_work_buffer),
    SF_MESSAGE_BUFFER_BYTES,
    g_subscriber_lists,
};

} // namespace

const sf_message_instance_t g_sf_message = {&g_sf_message_ctrl, &g_sf_message_cfg,
                                            &g_sf_message_on_sf_message};

// Both queues must exist before g_sf_message opens, since its subscriber lists refer to them. A
// failed creation stops at the error trap.
void g_message_init(void) {
    UINT err = tx_queue_create(&Thread_HMI_message_queue, "HMI Display Thread Message Queue", TX_1_ULONG,
                               g_hmi_queue_memory, sizeof(g_hmi_queue_memory));
    if (err != TX_SUCCESS) {
        synergy_gen_error_trap(&Thread_HMI_message_queue, err);
    }
    err = tx_queue_create(&Thread_Misc_message_queue, "Misc Thread Message Queue", TX_1_ULONG,
                          g_misc_queue_memory, sizeof(g_misc_queue_memory));
    if (err != TX_SUCCESS) {
        synergy_gen_error_trap(&Thread_Misc_message_queue, err);
    }
}

// Queues first, then open; a failed open stops at the error trap.
void sf_message_init(void) {
    g_message_init();
    const ssp_err_t err = g_sf_message.p_api->open(g_sf_message.p_ctrl, g_sf_message.p_cfg);
    if (err != SSP_SUCCESS) {
        synergy_gen_error_trap(&g_sf_message, err);
    }
}
