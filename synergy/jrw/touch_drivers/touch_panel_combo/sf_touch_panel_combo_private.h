// What the two chip drivers share: register transfers on the bus device, the wait for the touch
// interrupt and the rules that turn positions into report events.
#pragma once

#include "sf_touch_panel_combo.h"

// Writes the register address (with a repeated start) and reads `bytes` of data from it.
// SF_TOUCH_PANEL_COMBO_ERR_I2C when either transfer fails; `p_dest` is then left as it was.
ssp_err_t combo_register_read(sf_touch_panel_combo_instance_ctrl_t* p_ctrl, uint8_t const* p_reg,
                              uint32_t reg_bytes, uint8_t* p_dest, uint32_t bytes);
// Writes the register address and the data in one transfer.
ssp_err_t combo_register_write(sf_touch_panel_combo_instance_ctrl_t* p_ctrl, uint8_t* p_bytes,
                               uint32_t bytes);

// Starts a report: waits, without limit, for the touch interrupt (unless the last report could
// not be read), then sets the payload to INVALID at 0, 0.
ssp_err_t combo_begin_report(sf_touch_panel_combo_instance_ctrl_t* p_ctrl,
                             sf_touch_panel_v2_payload_t* p_payload);
// After a failed transfer: the report stays in the chip and is read at the next call.
ssp_err_t combo_report_failed(sf_touch_panel_combo_instance_ctrl_t* p_ctrl);

// The finger is still down after the previous report: HOLD at the previous position, else MOVE.
sf_touch_panel_v2_event_t combo_contact_event(sf_touch_panel_combo_instance_ctrl_t const* p_ctrl, int16_t x,
                                              int16_t y);
// Whether the previous report left the finger on the panel (HOLD, MOVE or DOWN).
bool combo_finger_was_down(sf_touch_panel_combo_instance_ctrl_t const* p_ctrl);
// Reports `event` at x, y and remembers it as the previous report.
void combo_report(sf_touch_panel_combo_instance_ctrl_t* p_ctrl, sf_touch_panel_v2_payload_t* p_payload,
                  sf_touch_panel_v2_event_t event, int16_t x, int16_t y);
