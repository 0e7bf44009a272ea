// The I/O ports on the simulated board's port model.
#include "r_ioport_api.h"
#include "sim/board/board.h"

namespace {

// Applies the pin entries in order, setting the direction first and then the initial level for
// outputs only. A null pin table is accepted when the pin count is 0.
ssp_err_t ioport_init(ioport_cfg_t const* p_cfg) {
    if (p_cfg == nullptr || (p_cfg->number_of_pins > 0 && p_cfg->p_pin_cfg_data == nullptr)) {
        return SSP_ERR_ASSERTION;
    }
    sim::IoPorts& ports = sim::board().ports();
    for (uint16_t i = 0; i < p_cfg->number_of_pins; ++i) {
        const ioport_pin_cfg_t& pin = p_cfg->p_pin_cfg_data[i];
        const bool output = pin.direction == IOPORT_DIRECTION_OUTPUT;
        ports.set_output(pin.pin, output);
        if (output) {
            ports.write(pin.pin, pin.initial_level == IOPORT_LEVEL_HIGH);
        }
    }
    return SSP_SUCCESS;
}

// Returns the port model's level for the pin whatever its direction.
ssp_err_t ioport_pin_read(ioport_port_pin_t pin, ioport_level_t* p_level) {
    if (p_level == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    *p_level = sim::board().ports().read(pin) ? IOPORT_LEVEL_HIGH : IOPORT_LEVEL_LOW;
    return SSP_SUCCESS;
}

// Any level other than IOPORT_LEVEL_HIGH drives the pin low.
ssp_err_t ioport_pin_write(ioport_port_pin_t pin, ioport_level_t level) {
    sim::board().ports().write(pin, level == IOPORT_LEVEL_HIGH);
    return SSP_SUCCESS;
}

ssp_err_t ioport_pin_direction_set(ioport_port_pin_t pin, ioport_direction_t direction) {
    sim::board().ports().set_output(pin, direction == IOPORT_DIRECTION_OUTPUT);
    return SSP_SUCCESS;
}

// The level is set before the direction, so that a pin turned into an output starts at it.
ssp_err_t ioport_pin_cfg(ioport_port_pin_t pin, uint32_t cfg) {
    sim::IoPorts& ports = sim::board().ports();
    // Without the output flag, the pin becomes an input and IOPORT_CFG_PORT_OUTPUT_HIGH has no
    // effect.
    const bool output = (cfg & IOPORT_CFG_PORT_DIRECTION_OUTPUT) != 0;
    if (output) {
        ports.write(pin, (cfg & IOPORT_CFG_PORT_OUTPUT_HIGH) != 0);
    }
    ports.set_output(pin, output);
    // Every call also sets the pin's external-interrupt function, so a configuration without
    // IOPORT_CFG_IRQ_ENABLE switches it off.
    sim::board().external_irqs().set_pin_function(pin, (cfg & IOPORT_CFG_IRQ_ENABLE) != 0);
    return SSP_SUCCESS;
}

} // namespace

// Exported table of the five entry points; the functions above are internal to this file.
const ioport_api_t g_ioport_on_ioport = {ioport_init, ioport_pin_read, ioport_pin_write,
                                         ioport_pin_direction_set, ioport_pin_cfg};
