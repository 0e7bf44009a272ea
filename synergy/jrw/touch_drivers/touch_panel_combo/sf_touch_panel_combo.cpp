// The combined driver: open with chip detection, close, version, and the parts both chips share.
#include "sf_touch_panel_combo.h"

#include <string.h>

#include "sf_touch_panel_chip_ft5x06.h"
#include "sf_touch_panel_chip_gt911.h"
#include "sf_touch_panel_combo_private.h"

// This table is writable because combo_open fills payloadGet and reset with the detected chip's
// functions.
sf_touch_panel_chip_api_t g_sf_touch_panel_combo = {
    combo_open, NULL, NULL, combo_close, combo_versionGet,
};

// combo_reopen_i2c changes only the slave field of this copy, and the bus device reads it at each
// open.
i2c_cfg_t g_sf_touch_panel_combo_i2c_ll_cfg;

namespace {

// The bus device's own settings, kept when the device is pointed at the writable copy, so that a
// later open starts from them again.
i2c_cfg_t const* s_configured_i2c_cfg;

// This is compared with the four bytes read from the GT911 product identification register.
const uint8_t kGt911Identification[4] = {'9', '1', '1', '\0'};

sf_touch_panel_combo_instance_ctrl_t* combo_ctrl(sf_touch_panel_chip_ctrl_t* p_ctrl) {
    return static_cast<sf_touch_panel_combo_instance_ctrl_t*>(p_ctrl);
}

// Closes the bus device; an aborted close is repeated once.
ssp_err_t close_i2c(sf_i2c_instance_t const* p_device) {
    ssp_err_t err = p_device->p_api->close(p_device->p_ctrl);
    if (err == SSP_ERR_ABORTED) {
        err = p_device->p_api->close(p_device->p_ctrl);
    }
    return err;
}

} // namespace

// Every control field is set before the first step that can fail, so a failed open still leaves a
// defined state.
ssp_err_t combo_open(sf_touch_panel_chip_ctrl_t* p_chip_ctrl, sf_touch_panel_chip_cfg_t const* p_chip_cfg) {
    sf_touch_panel_combo_instance_ctrl_t* p_ctrl = combo_ctrl(p_chip_ctrl);
    sf_touch_panel_combo_cfg_t const* p_cfg = static_cast<sf_touch_panel_combo_cfg_t const*>(p_chip_cfg);
    if (p_ctrl == NULL || p_cfg == NULL || p_cfg->p_lower_lvl_framewrk == NULL ||
        p_cfg->p_lower_lvl_irq == NULL) {
        return SSP_ERR_ASSERTION;
    }
    // INVALID is none of HOLD, MOVE or DOWN, so the first touch after opening is reported as DOWN.
    p_ctrl->last_payload.event_type = SF_TOUCH_PANEL_V2_EVENT_INVALID;
    p_ctrl->last_payload.x = -1;
    p_ctrl->last_payload.y = -1;
    p_ctrl->res_pin = p_cfg->res_pin;
    p_ctrl->int_pin = p_cfg->int_pin;
    p_ctrl->gt911_addr = p_cfg->gt911_addr;
    p_ctrl->p_lower_lvl_framewrk = p_cfg->p_lower_lvl_framewrk;
    p_ctrl->p_lower_lvl_irq = p_cfg->p_lower_lvl_irq;
    p_ctrl->chip = SF_TOUCH_PANEL_COMBO_CHIP_UNKNOWN;
    // Cleared so that the first payloadGet waits for an interrupt.
    p_ctrl->read_again = false;
    memset(p_ctrl->gt911_point, 0, sizeof(p_ctrl->gt911_point));

    // The device works on a writable copy of its settings from now on.
    sf_i2c_instance_t const* p_device = p_cfg->p_lower_lvl_framewrk;
    // On a later open the device already points at the copy, so the saved original is kept. Only a
    // device still on its own settings updates it.
    if (p_device->p_cfg->p_lower_lvl_cfg != &g_sf_touch_panel_combo_i2c_ll_cfg) {
        s_configured_i2c_cfg = p_device->p_cfg->p_lower_lvl_cfg;
    }
    // This is reached when the device has no settings of its own, or already points at the copy
    // with nothing saved.
    if (s_configured_i2c_cfg == NULL) {
        return SSP_ERR_ASSERTION;
    }
    // The copy is refreshed at each open, so a slave address left by an earlier open returns to
    // the configured one.
    g_sf_touch_panel_combo_i2c_ll_cfg = *s_configured_i2c_cfg;
    p_device->p_cfg->p_lower_lvl_cfg = &g_sf_touch_panel_combo_i2c_ll_cfg;
    // The first open uses the configured address, which the config treats as the FT5x06's.
    ssp_err_t err = p_device->p_api->open(p_device->p_ctrl, p_device->p_cfg);
    if (err != SSP_SUCCESS) {
        return err;
    }

    // Resetting the GT911 way selects its address and is a plain reset for the FT5x06.
    gt911_reset(p_ctrl);

    sf_touch_panel_combo_chip_t chip = SF_TOUCH_PANEL_COMBO_CHIP_UNKNOWN;
    // The chip test reopens the bus at each address it tries and leaves it at the last one tried.
    err = combo_chip_test(p_ctrl, p_cfg, &chip);
    if (err != SSP_SUCCESS) {
        return err;
    }
    p_ctrl->chip = chip;
    // Both functions are installed before the interrupt opens, so the framework never calls a NULL
    // entry.
    if (chip == SF_TOUCH_PANEL_COMBO_CHIP_FT5X06) {
        g_sf_touch_panel_combo.payloadGet = g_sf_touch_panel_chip_ft5x06.payloadGet;
        g_sf_touch_panel_combo.reset = g_sf_touch_panel_chip_ft5x06.reset;
    } else {
        // A GT911, or nothing that answered: driven as a GT911.
        g_sf_touch_panel_combo.payloadGet = g_sf_touch_panel_chip_gt911.payloadGet;
        g_sf_touch_panel_combo.reset = g_sf_touch_panel_chip_gt911.reset;
        // When the GT911 test fails, the bus is left at the FT5x06 address, so it is moved back to
        // the GT911 address here.
        err = combo_reopen_i2c(p_ctrl, p_cfg, p_cfg->gt911_addr);
        if (err != SSP_SUCCESS) {
            return err;
        }
    }

    // The interrupt is opened last. If it fails, the bus stays open and the chip's functions stay
    // installed.
    sf_external_irq_instance_t const* p_irq = p_cfg->p_lower_lvl_irq;
    return p_irq->p_api->open(p_irq->p_ctrl, p_irq->p_cfg);
}

ssp_err_t combo_chip_test(sf_touch_panel_combo_instance_ctrl_t* p_ctrl,
                          sf_touch_panel_combo_cfg_t const* p_cfg, sf_touch_panel_combo_chip_t* p_chip) {
    *p_chip = SF_TOUCH_PANEL_COMBO_CHIP_UNKNOWN;
    // The GT911 address is probed first; its reset has just selected that address.
    ssp_err_t err = combo_reopen_i2c(p_ctrl, p_cfg, p_cfg->gt911_addr);
    if (err != SSP_SUCCESS) {
        return err;
    }
    const uint8_t id_reg[2] = {(uint8_t)(GT911_REG_COORD_INFO >> 8), (uint8_t)(GT911_REG_COORD_INFO & 0xFFu)};
    uint8_t id[sizeof(kGt911Identification)] = {0};
    // A failed read and a wrong identification both fall through to the FT5x06 test.
    if (combo_register_read(p_ctrl, id_reg, sizeof(id_reg), id, sizeof(id)) == SSP_SUCCESS &&
        memcmp(id, kGt911Identification, sizeof(id)) == 0) {
        *p_chip = SF_TOUCH_PANEL_COMBO_CHIP_GT911;
        return SSP_SUCCESS;
    }

    // The FT5x06 is probed at the device's own configured address, kept in s_configured_i2c_cfg.
    err = combo_reopen_i2c(p_ctrl, p_cfg, (uint8_t)s_configured_i2c_cfg->slave);
    if (err != SSP_SUCCESS) {
        return err;
    }
    sf_i2c_instance_t const* p_device = p_ctrl->p_lower_lvl_framewrk;
    uint8_t cipher_reg = FT5X06_REG_OP_ID_G_CIPHER;
    // The register address is sent with the restart flag set. No answer leaves the chip unknown,
    // yet detection still succeeds.
    if (p_device->p_api->write(p_device->p_ctrl, &cipher_reg, 1, true, I2C_TIMEOUT) != SSP_SUCCESS) {
        return SSP_SUCCESS; // nothing answers at the FT5x06 address
    }
    uint8_t cipher = 0;
    // The value read is not checked; any answer marks an FT5x06.
    if (p_device->p_api->read(p_device->p_ctrl, &cipher, 1, false, I2C_TIMEOUT) == SSP_SUCCESS) {
        *p_chip = SF_TOUCH_PANEL_COMBO_CHIP_FT5X06;
    }
    return SSP_SUCCESS;
}

ssp_err_t combo_reopen_i2c(sf_touch_panel_combo_instance_ctrl_t* p_ctrl,
                           sf_touch_panel_combo_cfg_t const* p_cfg, uint8_t address) {
    (void)p_cfg;
    sf_i2c_instance_t const* p_device = p_ctrl->p_lower_lvl_framewrk;
    const ssp_err_t err = close_i2c(p_device);
    // SSP_ERR_NOT_OPEN is accepted, so a device that was never opened can still be opened at the
    // new address.
    if (err != SSP_SUCCESS && err != SSP_ERR_NOT_OPEN) {
        return err;
    }
    // This works only while the device's settings point at the copy, which combo_open arranges
    // before any reopen.
    g_sf_touch_panel_combo_i2c_ll_cfg.slave = address;
    return p_device->p_api->open(p_device->p_ctrl, p_device->p_cfg);
}

ssp_err_t combo_close(sf_touch_panel_chip_ctrl_t* p_chip_ctrl) {
    sf_touch_panel_combo_instance_ctrl_t* p_ctrl = combo_ctrl(p_chip_ctrl);
    if (p_ctrl == NULL || p_ctrl->p_lower_lvl_irq == NULL || p_ctrl->p_lower_lvl_framewrk == NULL) {
        return SSP_ERR_ASSERTION;
    }
    sf_external_irq_instance_t const* p_irq = p_ctrl->p_lower_lvl_irq;
    // The interrupt is closed first. If that fails, the bus stays open and the chip is not held in
    // reset.
    const ssp_err_t err = p_irq->p_api->close(p_irq->p_ctrl);
    if (err != SSP_SUCCESS) {
        return err;
    }
    // The chip is held in reset for 2 ticks before the bus closes.
    g_ioport_on_ioport.pinWrite(p_ctrl->res_pin, IOPORT_LEVEL_LOW);
    tx_thread_sleep(2);
    return close_i2c(p_ctrl->p_lower_lvl_framewrk);
}

ssp_err_t combo_versionGet(ssp_version_t* p_version) {
    if (p_version == NULL) {
        return SSP_ERR_ASSERTION;
    }
    p_version->code_version_major = 1u;
    p_version->code_version_minor = 0u;
    p_version->api_version_major = 2u;
    p_version->api_version_minor = 0u;
    return SSP_SUCCESS;
}

// ----- shared by the chip drivers -----

ssp_err_t combo_register_read(sf_touch_panel_combo_instance_ctrl_t* p_ctrl, uint8_t const* p_reg,
                              uint32_t reg_bytes, uint8_t* p_dest, uint32_t bytes) {
    sf_i2c_instance_t const* p_device = p_ctrl->p_lower_lvl_framewrk;
    uint8_t reg[2];
    uint8_t data[8];
    // The limits are 2 address bytes and 8 data bytes, which fits the 8-byte GT911 touch point
    // exactly; larger requests touch no bus.
    if (reg_bytes > sizeof(reg) || bytes > sizeof(data)) {
        return SSP_ERR_INVALID_SIZE;
    }
    memcpy(reg, p_reg, reg_bytes);
    // The address write ends with a restart, then the read ends with a stop. The first failure
    // skips the rest.
    if (p_device->p_api->write(p_device->p_ctrl, reg, reg_bytes, true, I2C_TIMEOUT) != SSP_SUCCESS ||
        p_device->p_api->read(p_device->p_ctrl, data, bytes, false, I2C_TIMEOUT) != SSP_SUCCESS) {
        return SF_TOUCH_PANEL_COMBO_ERR_I2C;
    }
    // The data is copied out only after both transfers succeed, so a failure leaves p_dest as it
    // was.
    memcpy(p_dest, data, bytes);
    return SSP_SUCCESS;
}

ssp_err_t combo_register_write(sf_touch_panel_combo_instance_ctrl_t* p_ctrl, uint8_t* p_bytes,
                               uint32_t bytes) {
    sf_i2c_instance_t const* p_device = p_ctrl->p_lower_lvl_framewrk;
    // p_bytes must start with the register address followed by the data; a single write ends with
    // a stop.
    if (p_device->p_api->write(p_device->p_ctrl, p_bytes, bytes, false, I2C_TIMEOUT) != SSP_SUCCESS) {
        return SF_TOUCH_PANEL_COMBO_ERR_I2C;
    }
    return SSP_SUCCESS;
}

ssp_err_t combo_begin_report(sf_touch_panel_combo_instance_ctrl_t* p_ctrl,
                             sf_touch_panel_v2_payload_t* p_payload) {
    // read_again works only once: the flag is cleared here, and only a new failure sets it again.
    if (p_ctrl->read_again) {
        p_ctrl->read_again = false;
    } else {
        sf_external_irq_instance_t const* p_irq = p_ctrl->p_lower_lvl_irq;
        // A failed wait returns before the payload is touched.
        const ssp_err_t err = p_irq->p_api->wait(p_irq->p_ctrl, TX_WAIT_FOREVER);
        if (err != SSP_SUCCESS) {
            return err;
        }
    }
    // When the chip has no report ready, the caller returns this INVALID payload unchanged.
    p_payload->event_type = SF_TOUCH_PANEL_V2_EVENT_INVALID;
    p_payload->x = 0;
    p_payload->y = 0;
    return SSP_SUCCESS;
}

ssp_err_t combo_report_failed(sf_touch_panel_combo_instance_ctrl_t* p_ctrl) {
    p_ctrl->read_again = true;
    return SF_TOUCH_PANEL_COMBO_ERR_I2C;
}

sf_touch_panel_v2_event_t combo_contact_event(sf_touch_panel_combo_instance_ctrl_t const* p_ctrl, int16_t x,
                                              int16_t y) {
    // The comparison uses exact equality, so a single unit of change in x or y gives MOVE.
    const bool same = x == p_ctrl->last_payload.x && y == p_ctrl->last_payload.y;
    return same ? SF_TOUCH_PANEL_V2_EVENT_HOLD : SF_TOUCH_PANEL_V2_EVENT_MOVE;
}

bool combo_finger_was_down(sf_touch_panel_combo_instance_ctrl_t const* p_ctrl) {
    const sf_touch_panel_v2_event_t last = p_ctrl->last_payload.event_type;
    return last == SF_TOUCH_PANEL_V2_EVENT_HOLD || last == SF_TOUCH_PANEL_V2_EVENT_MOVE ||
           last == SF_TOUCH_PANEL_V2_EVENT_DOWN;
}

void combo_report(sf_touch_panel_combo_instance_ctrl_t* p_ctrl, sf_touch_panel_v2_payload_t* p_payload,
                  sf_touch_panel_v2_event_t event, int16_t x, int16_t y) {
    p_payload->event_type = event;
    p_payload->x = x;
    p_payload->y = y;
    // Storing the report here feeds combo_finger_was_down and combo_contact_event at the next
    // call.
    p_ctrl->last_payload = *p_payload;
}
