/*
 * Carries touch reports from the touch panel framework's callback to the HMI thread. The callback
 * first records each report as the panel's last report, then acquires a message buffer, fills it
 * as a touch message and posts it to the HMI queue. The HMI thread pends on that queue, copies the
 * report out and gives the buffer back. The last report is written and copied only with interrupts
 * disabled, so a reader never gets a payload, tick and count from different reports.
 */
#include "ui/frame/HmiTouchMessages.h"

#include "synergy_gen/Thread_HMI.h"
#include "synergy_gen/message_data.h"

namespace {

hmi_touch_last_report_t gTouchLastReport; // under an interrupt lock

// INVALID and NONE reports carry nothing and leave the last report as it was.
void lastReportSet(const sf_touch_panel_v2_payload_t& payload) {
    if (payload.event_type == SF_TOUCH_PANEL_V2_EVENT_INVALID ||
        payload.event_type == SF_TOUCH_PANEL_V2_EVENT_NONE) {
        return;
    }
    // The tick is read before interrupts are disabled, so the locked section holds only the three
    // stores.
    const ULONG tick = tx_time_get();
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    gTouchLastReport.payload = payload;
    gTouchLastReport.tick = tick;
    // Each recorded report raises the count by one, so 0 means nothing recorded yet; it wraps
    // after ULONG's maximum.
    ++gTouchLastReport.count;
    tx_interrupt_control(posture);
}

} // namespace

void HmiTouchLastReportGet(hmi_touch_last_report_t* p_report) {
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    *p_report = gTouchLastReport;
    tx_interrupt_control(posture);
}

void touch_panel_0_callback(sf_touch_panel_v2_callback_args_t* p_args) {
    // Recorded before any buffer is sought, so a report dropped below still shows here.
    lastReportSet(p_args->payload);
    const UINT wait = TOUCH_MESSAGE_WAIT_TICKS;
    sf_message_header_t* p_header = NULL;
    const sf_message_acquire_cfg_t acquire = {false};
    // No buffer within TOUCH_MESSAGE_WAIT_TICKS: the report is dropped and nothing else happens.
    if (g_sf_message.p_api->bufferAcquire(g_sf_message.p_ctrl, &p_header, &acquire, wait) != SSP_SUCCESS) {
        return;
    }
    touch_payload_t* p_message = (touch_payload_t*)p_header;
    p_message->header.event_class = SF_MESSAGE_EVENT_CLASS_TOUCH;
    p_message->header.event_class_instance = 0u;
    p_message->header.event_code = SF_MESSAGE_EVENT_NEW_DATA;
    p_message->payload = p_args->payload;
    const sf_message_post_cfg_t post = {SF_MESSAGE_PRIORITY_NORMAL, NULL, NULL};
    sf_message_post_err_t post_err = {NULL};
    if (g_sf_message.p_api->post(g_sf_message.p_ctrl, p_header, &post, &post_err, wait) != SSP_SUCCESS) {
        // The buffer is still ours: back to the pool.
        g_sf_message.p_api->bufferRelease(g_sf_message.p_ctrl, p_header, SF_MESSAGE_RELEASE_OPTION_NONE);
    }
}

ssp_err_t HmiTouchMessagePend(hmi_touch_message_t* p_message, ULONG wait_option) {
    sf_message_header_t* p_header = NULL;
    ssp_err_t err =
        g_sf_message.p_api->pend(g_sf_message.p_ctrl, &Thread_HMI_message_queue, &p_header, wait_option);
    if (err != SSP_SUCCESS) {
        return err;
    }
    p_message->is_touch = p_header->event_class == SF_MESSAGE_EVENT_CLASS_TOUCH &&
                          p_header->event_code == SF_MESSAGE_EVENT_NEW_DATA;
    if (p_message->is_touch) {
        p_message->payload = ((touch_payload_t const*)p_header)->payload;
    }
    // The buffer goes back for touch and other messages alike; a failed release is returned even
    // though is_touch and payload are already filled.
    return g_sf_message.p_api->bufferRelease(g_sf_message.p_ctrl, p_header, SF_MESSAGE_RELEASE_OPTION_NONE);
}
