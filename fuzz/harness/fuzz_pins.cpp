// The port pins of the fuzz targets (instance g_ioport).
#include "fuzz/harness/fuzz_pins.h"

#include <cstring>

#include "synergy_gen/hal_data.h"

namespace tlq::fuzz {
namespace {

// Holds one level per pin value, zeroed by pins_reset. Pin values of 0x1000 or more fall outside
// the table.
ioport_level_t g_levels[0x1000];

ssp_err_t pins_init(ioport_cfg_t const*) {
    return SSP_SUCCESS;
}

ssp_err_t pin_read(ioport_port_pin_t pin, ioport_level_t* level) {
    // An out-of-range pin or a null level pointer gives SSP_ERR_ASSERTION and writes nothing.
    if (level == nullptr || pin >= sizeof(g_levels) / sizeof(g_levels[0])) {
        return SSP_ERR_ASSERTION;
    }
    *level = g_levels[pin];
    return SSP_SUCCESS;
}

ssp_err_t pin_write(ioport_port_pin_t pin, ioport_level_t level) {
    if (pin >= sizeof(g_levels) / sizeof(g_levels[0])) {
        return SSP_ERR_ASSERTION;
    }
    g_levels[pin] = level;
    return SSP_SUCCESS;
}

// Direction and configuration are accepted and ignored, so any pin takes both set_pin and
// pin_write levels.
ssp_err_t pin_direction(ioport_port_pin_t, ioport_direction_t) {
    return SSP_SUCCESS;
}

ssp_err_t pin_cfg(ioport_port_pin_t, uint32_t) {
    return SSP_SUCCESS;
}

const ioport_api_t kPins = {pins_init, pin_read, pin_write, pin_direction, pin_cfg};

} // namespace

void set_pin(ioport_port_pin_t pin, ioport_level_t level) {
    (void)pin_write(pin, level);
}

ioport_level_t pin_level(ioport_port_pin_t pin) {
    // Starts low, so an out-of-range pin reads low.
    ioport_level_t level = IOPORT_LEVEL_LOW;
    (void)pin_read(pin, &level);
    return level;
}

void pins_reset() {
    std::memset(g_levels, 0, sizeof(g_levels));
}

} // namespace tlq::fuzz

const ioport_instance_t g_ioport = {&tlq::fuzz::kPins};
