// The door line's UART (instance g_uart9) for the door fuzz target: it only opens and closes,
// strictly (a second open or a close of a closed channel fails as on the board); the target hands
// the characters and line errors to the receive callback itself.
#pragma once

namespace tlq::fuzz {

// Closed, as after reset.
void door_uart_reset();
bool door_uart_open();

} // namespace tlq::fuzz
