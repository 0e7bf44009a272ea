/*
 * Drives one touch controller for the combo touch panel: it fills the chip table with a payload
 * reader and a reset, leaving its other three entries NULL. The payload reader opens a report,
 * reads one touch point and passes the decoded event and coordinates on to the shared combo
 * reporting code.
 */
#include "sf_touch_panel_chip_ft5x06.h"

#include "sf_touch_panel_combo_private.h"

const sf_touch_panel_chip_api_t g_sf_touch_panel_chip_ft5x06 = {
    NULL, ft5x06_payload_get, ft5x06_reset, NULL, NULL,
};

ssp_err_t ft5x06_payload_get(sf_touch_panel_chip_ctrl_t* p_chip_ctrl,
                             sf_touch_panel_v2_payload_t* p_payload) {
    sf_touch_panel_combo_instance_ctrl_t* p_ctrl =
        static_cast<sf_touch_panel_combo_instance_ctrl_t*>(p_chip_ctrl);
    const ssp_err_t err = combo_begin_report(p_ctrl, p_payload);
    if (err != SSP_SUCCESS) {
        return err;
    }

    const uint8_t reg = FT5X06_REG_TOUCH1_XH;
    uint8_t point[4] = {0};
    // A failed register read is handed to combo_report_failed, whose status becomes the result.
    if (combo_register_read(p_ctrl, &reg, 1, point, sizeof(point)) != SSP_SUCCESS) {
        return combo_report_failed(p_ctrl);
    }
    // Each coordinate has 12 bits: the low nibble of the first byte and the whole second byte, so
    // 0x45 and 0x10 give 0x510, which is 1296.
    const int16_t x = (int16_t)((point[0] & 0x0Fu) << 8 | point[1]);
    const int16_t y = (int16_t)((point[2] & 0x0Fu) << 8 | point[3]);
    sf_touch_panel_v2_event_t event = SF_TOUCH_PANEL_V2_EVENT_INVALID;
    // The top two bits of the first byte select the event; a value matching no case stays INVALID
    // and is still reported.
    switch (point[0] >> 6) {
    case FT5X06_DOWN:
        event = SF_TOUCH_PANEL_V2_EVENT_DOWN;
        break;
    case FT5X06_UP:
        event = SF_TOUCH_PANEL_V2_EVENT_UP;
        break;
    case FT5X06_CONTACT:
        event = combo_contact_event(p_ctrl, x, y);
        break;
    default:
        break;
    }
    combo_report(p_ctrl, p_payload, event, x, y);
    return SSP_SUCCESS;
}

ssp_err_t ft5x06_reset(sf_touch_panel_chip_ctrl_t* p_chip_ctrl) {
    sf_touch_panel_combo_instance_ctrl_t* p_ctrl =
        static_cast<sf_touch_panel_combo_instance_ctrl_t*>(p_chip_ctrl);
    // The reset pin is held low for one thread-sleep tick, then released and given one more tick
    // before the call returns.
    g_ioport_on_ioport.pinWrite(p_ctrl->res_pin, IOPORT_LEVEL_LOW);
    tx_thread_sleep(1);
    g_ioport_on_ioport.pinWrite(p_ctrl->res_pin, IOPORT_LEVEL_HIGH);
    tx_thread_sleep(1);
    return SSP_SUCCESS;
}
