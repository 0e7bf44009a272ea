// The port pins of the fuzz targets (instance g_ioport): a pin holds the level the target set
// (an input) or the firmware drove (an output).
#pragma once

#include "r_ioport_api.h"

namespace tlq::fuzz {

// Every pin low.
void pins_reset();
void set_pin(ioport_port_pin_t pin, ioport_level_t level);
ioport_level_t pin_level(ioport_port_pin_t pin);

} // namespace tlq::fuzz
