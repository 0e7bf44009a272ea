// The touch panel of the simulated board alone, for tests that drive it without firmware or
// kernel: a fresh clock, the ports and external interrupts at power-on, no touches, `chip` fitted.
#pragma once

#include "sim/board/board.h"

namespace tlq::test {

inline void power_on_touch_panel(sim::TouchChip chip) {
    sim::clock().reset();
    sim::Board& b = sim::board();
    b.ports().power_on();
    b.external_irqs().power_on();
    b.touch().script().clear();
    b.touch().power_on(chip, b.ports(), b.external_irqs(), 0);
}

} // namespace tlq::test
