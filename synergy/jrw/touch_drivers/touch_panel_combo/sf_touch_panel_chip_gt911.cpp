/*
 * Reads GT911 touch reports for the combined driver. Each request waits in combo_begin_report,
 * reads the status register, and reads the first touch point into the control block only when a
 * finger is counted. It then clears the status and turns the result, with the previous report,
 * into an event.
 */
#include "sf_touch_panel_chip_gt911.h"

#include "sf_touch_panel_combo_private.h"

// Open, close and version stay NULL here, because combo_open copies only payloadGet and reset from
// this table.
const sf_touch_panel_chip_api_t g_sf_touch_panel_chip_gt911 = {
    NULL, gt911_payload_get, gt911_reset, NULL, NULL,
};

namespace {

const uint8_t kTouchInfoReg[2] = {(uint8_t)(GT911_REG_TOUCH_INFO >> 8),
                                  (uint8_t)(GT911_REG_TOUCH_INFO & 0xFFu)};
const uint8_t kTouch1Reg[2] = {(uint8_t)(GT911_REG_TOUCH_1 >> 8), (uint8_t)(GT911_REG_TOUCH_1 & 0xFFu)};

// Example: low 0x20 and high 0x03 give 0x0320, that is 800.
int16_t little_endian16(uint8_t low, uint8_t high) {
    return (int16_t)(uint16_t)((uint16_t)high << 8 | low);
}

} // namespace

ssp_err_t gt911_payload_get(sf_touch_panel_chip_ctrl_t* p_chip_ctrl, sf_touch_panel_v2_payload_t* p_payload) {
    sf_touch_panel_combo_instance_ctrl_t* p_ctrl =
        static_cast<sf_touch_panel_combo_instance_ctrl_t*>(p_chip_ctrl);
    const ssp_err_t err = combo_begin_report(p_ctrl, p_payload);
    if (err != SSP_SUCCESS) {
        return err;
    }

    uint8_t touch_info = 0;
    if (combo_register_read(p_ctrl, kTouchInfoReg, sizeof(kTouchInfoReg), &touch_info, 1) != SSP_SUCCESS) {
        return combo_report_failed(p_ctrl);
    }
    // With no report ready, this returns success with combo_begin_report's INVALID payload, and
    // last_payload is left untouched for the next decision.
    if ((touch_info & GT911_TOUCH_INFO_BUFFER_READY) == 0u) {
        return SSP_SUCCESS;
    }
    const bool touched = (touch_info & GT911_TOUCH_INFO_TOUCHES) != 0u;
    // Without a touch, gt911_point keeps the last position read, so the UP event below is reported
    // there.
    if (touched && combo_register_read(p_ctrl, kTouch1Reg, sizeof(kTouch1Reg), p_ctrl->gt911_point,
                                       sizeof(p_ctrl->gt911_point)) != SSP_SUCCESS) {
        return combo_report_failed(p_ctrl);
    }
    // Writing 0 to the status register lets the chip write its next report. If this write fails,
    // the whole report is read again at the next call.
    uint8_t clear[3] = {kTouchInfoReg[0], kTouchInfoReg[1], 0x00u};
    if (combo_register_write(p_ctrl, clear, sizeof(clear)) != SSP_SUCCESS) {
        return combo_report_failed(p_ctrl);
    }

    const int16_t x = little_endian16(p_ctrl->gt911_point[1], p_ctrl->gt911_point[2]);
    const int16_t y = little_endian16(p_ctrl->gt911_point[3], p_ctrl->gt911_point[4]);
    sf_touch_panel_v2_event_t event;
    // Example: after DOWN at 100, 200, a touch at 100, 200 gives HOLD and one at 101, 200 gives
    // MOVE. No touch after MOVE gives UP.
    if (touched) {
        event =
            combo_finger_was_down(p_ctrl) ? combo_contact_event(p_ctrl, x, y) : SF_TOUCH_PANEL_V2_EVENT_DOWN;
    } else {
        event = combo_finger_was_down(p_ctrl) ? SF_TOUCH_PANEL_V2_EVENT_UP : SF_TOUCH_PANEL_V2_EVENT_NONE;
    }
    combo_report(p_ctrl, p_payload, event, x, y);
    return SSP_SUCCESS;
}

ssp_err_t gt911_reset(sf_touch_panel_chip_ctrl_t* p_chip_ctrl) {
    sf_touch_panel_combo_instance_ctrl_t* p_ctrl =
        static_cast<sf_touch_panel_combo_instance_ctrl_t*>(p_chip_ctrl);
    g_ioport_on_ioport.pinWrite(p_ctrl->res_pin, IOPORT_LEVEL_LOW);
    g_ioport_on_ioport.pinCfg(p_ctrl->int_pin, IOPORT_CFG_PORT_DIRECTION_OUTPUT | IOPORT_CFG_PORT_OUTPUT_LOW);
    tx_thread_sleep(1);
    g_ioport_on_ioport.pinWrite(p_ctrl->res_pin, IOPORT_LEVEL_HIGH);
    tx_thread_sleep(1);
    g_ioport_on_ioport.pinCfg(p_ctrl->int_pin, IOPORT_CFG_PORT_DIRECTION_INPUT | IOPORT_CFG_IRQ_ENABLE);
    tx_thread_sleep(1);
    return SSP_SUCCESS;
}
