// Touch reports on their way to the operator interface: the touch panel framework's callback
// posts each report as a touch message to the HMI thread's queue, and the HMI thread takes them
// from there.
//
// For the consumer: HmiTouchMessagePend waits on "HMI Display Thread Message Queue", gives the
// message buffer back and hands over the report when the message was a touch message. The report
// is the chip's, unchanged: DOWN when a finger lands, HOLD or MOVE while it stays (ten reports a
// second), UP when it lifts, and INVALID or NONE, which carry nothing. The pen events the GUI
// gets are made from these (DOWN a pen down, HOLD and MOVE a pen drag, UP a pen up).
//
// Only the touch panel framework's thread posts, only the HMI thread pends. The panel's last report
// is written by the touch panel framework's thread and read by the HMI thread.
#pragma once

#include <stddef.h>

#include "sf_message_api.h"
#include "sf_touch_panel_v2_api.h"
#include "tx_api.h"

// A touch message: the header says class touch, instance 0, code new data; then the report.
typedef struct st_touch_payload {
    sf_message_header_t header;
    sf_touch_panel_v2_payload_t payload;
} touch_payload_t;

static_assert(sizeof(sf_message_header_t) == 4, "message header: class, instance, 16-bit code");
static_assert(offsetof(sf_message_header_t, event_code) == 2,
              "message header: code after class and instance");
static_assert(offsetof(touch_payload_t, payload) == 4, "touch message: the report follows the header");
static_assert(offsetof(sf_touch_panel_v2_payload_t, y) == 2 &&
                  offsetof(sf_touch_panel_v2_payload_t, event_type) == 4,
              "touch report: x, y, event type");
static_assert(sizeof(touch_payload_t) <= 24, "a touch message fits a message buffer");

// Waiting for a message buffer and for room in the queue, in ticks: a report that finds neither
// in this time is dropped, an UP report as well, so the touch panel's thread never hangs on a pool
// that other threads keep busy. What a dropped report said is not lost: the panel's last report
// (below) tells the HMI thread.
#define TOUCH_MESSAGE_WAIT_TICKS 10u

// The touch panel's last DOWN, UP, HOLD or MOVE report as the callback got it, whether or not its message
// reached the queue, with the tick it came at and the number of reports so far (0: none yet). The callback
// writes it before it posts, under an interrupt lock; HmiTouchLastReportGet copies it under one.
typedef struct st_hmi_touch_last_report {
    sf_touch_panel_v2_payload_t payload;
    ULONG tick;
    ULONG count;
} hmi_touch_last_report_t;

void HmiTouchLastReportGet(hmi_touch_last_report_t* p_report);

typedef struct st_hmi_touch_message {
    bool is_touch; // a touch message with a new report; anything else was only released
    sf_touch_panel_v2_payload_t payload;
} hmi_touch_message_t;

// Waits up to `wait_option` ticks for the next message of the HMI queue and releases its buffer.
// Returns the status of the pend or of the release (SSP_SUCCESS, or SSP_ERR_TIMEOUT when nothing
// came).
ssp_err_t HmiTouchMessagePend(hmi_touch_message_t* p_message, ULONG wait_option);
