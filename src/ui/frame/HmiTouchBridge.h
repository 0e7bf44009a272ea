// The touch bridge's last step: the HMI thread takes the touch reports off its queue (see
// ui/HmiTouchMessages.h for how they get there) and turns them into the GUI's pen events.
//
// A pen-up must reach the GUI, or a held repeat button would go on repeating. The callback never
// drops an UP report; beyond that the HMI thread keeps the pen state it forwarded: while the pen
// is down and no report arrives for HMI_PEN_UP_GAP_TICKS (five report periods, as when the panel's
// bus fails at the lift) it sends the pen-up itself, at the last point; and a pen-up the GUI's
// event queue refuses is sent again on the next tick.
#pragma once

#include <stdbool.h>

#include "gx_api.h"
#include "sf_touch_panel_v2_api.h"

// Silence while the pen is down after which the HMI thread sends the pen-up itself.
#define HMI_PEN_UP_GAP_TICKS 50u

// The event record the HMI thread fills for each report (HMI thread only).
extern GX_EVENT g_gx_event;

// Fills `p_gx_event` from a touch report: down gives a pen-down, up a pen-up, hold and move a
// pen-drag, at the report's point; returns false for reports that give no event (invalid, none).
bool ssp_touch_to_guix(const sf_touch_panel_v2_payload_t* p_touch, GX_EVENT* p_gx_event);

// The HMI thread's loop: waits for the next touch report (or the pen-up gap), converts it and
// sends the pen event to the GUI. Never returns.
void hmiTouchBridgeRun(void);
