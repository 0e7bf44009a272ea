// The little of the platform the touch chip driver reaches besides its bus and interrupt, for the
// fuzz target alone (the replay in the tests links the real ones): sleeps and the I/O ports do
// nothing.
#include "r_ioport_api.h"
#include "tx_api.h"

extern "C" UINT tx_thread_sleep(ULONG) {
    return TX_SUCCESS;
}

namespace {
ssp_err_t no_init(ioport_cfg_t const*) {
    return SSP_SUCCESS;
}
ssp_err_t no_read(ioport_port_pin_t, ioport_level_t* level) {
    *level = IOPORT_LEVEL_HIGH;
    return SSP_SUCCESS;
}
ssp_err_t no_write(ioport_port_pin_t, ioport_level_t) {
    return SSP_SUCCESS;
}
ssp_err_t no_direction(ioport_port_pin_t, ioport_direction_t) {
    return SSP_SUCCESS;
}
ssp_err_t no_cfg(ioport_port_pin_t, uint32_t) {
    return SSP_SUCCESS;
}
} // namespace

const ioport_api_t g_ioport_on_ioport = {no_init, no_read, no_write, no_direction, no_cfg};
