// FocalTech FT5x06 reports. Registers have 8-bit addresses:
//   0x03 first touch point, four bytes: event in bits 7..6 and x bits 11..8 in bits 3..0; x bits
//        7..0; touch id in bits 7..4 and y bits 11..8 in bits 3..0; y bits 7..0
//   0xA3 chip identification
// The point's event: 0 down, 1 up, 2 contact, 3 no event.
#pragma once

#include "sf_touch_panel_v2_api.h"

#define FT5X06_REG_TOUCH1_XH 0x03u
#define FT5X06_REG_OP_ID_G_CIPHER 0xA3u

#define FT5X06_DOWN 0u
#define FT5X06_UP 1u
#define FT5X06_CONTACT 2u

// Only `payloadGet` and `reset`: the combined driver installs them when it detects an FT5x06.
extern const sf_touch_panel_chip_api_t g_sf_touch_panel_chip_ft5x06;

// Waits for the touch interrupt and reads one report: DOWN and UP as the chip says, HOLD or MOVE
// for a contact, INVALID for no event; the position is reported (and remembered) for every one.
ssp_err_t ft5x06_payload_get(sf_touch_panel_chip_ctrl_t* p_ctrl, sf_touch_panel_v2_payload_t* p_payload);
ssp_err_t ft5x06_reset(sf_touch_panel_chip_ctrl_t* p_ctrl);
