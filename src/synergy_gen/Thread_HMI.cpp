#include "synergy_gen/Thread_HMI.h"

#include "synergy_gen/common_data.h"

TX_THREAD Thread_HMI;
uint8_t Thread_HMI_stack[THREAD_H_M_I_STACK_BYTES] __attribute__((aligned(8)));

namespace {
sf_touch_panel_v2_ctrl_t g_sf_touch_panel_v2_0_ctrl;
const sf_touch_panel_v2_cfg_t g_sf_touch_panel_v2_0_cfg = {800, 480, 2, 10, touch_panel_0_callback, nullptr};
} // namespace

const sf_touch_panel_v2_instance_t g_sf_touch_panel_v2_0 = {
    &g_sf_touch_panel_v2_0_ctrl, &g_sf_touch_panel_v2_0_cfg, &g_sf_touch_panel_v2_on_sf_touch_panel_v2};

void sf_touch_panel_v2_init0(void) {
    ssp_err_t err =
        g_sf_touch_panel_v2_0.p_api->open(g_sf_touch_panel_v2_0.p_ctrl, g_sf_touch_panel_v2_0.p_cfg);
    if (err != SSP_SUCCESS) {
        synergy_gen_error_trap(&g_sf_touch_panel_v2_0, err);
    }
    err = g_sf_touch_panel_v2_0.p_api->start(g_sf_touch_panel_v2_0.p_ctrl);
    if (err != SSP_SUCCESS) {
        synergy_gen_error_trap(&g_sf_touch_panel_v2_0, err);
    }
}

namespace {

void Thread_HMI_func(ULONG thread_input) {
    (void)thread_input;
    tx_startup_common_init();
    sf_touch_panel_v2_init0();
    Thread_HMI_entry();
}

} // namespace

void Thread_HMI_create(void) {
    g_ssp_common_thread_count = g_ssp_common_thread_count + 1u;
    const UINT err = tx_thread_create(&Thread_HMI, "HMI Display Thread", Thread_HMI_func, 0, Thread_HMI_stack,
                                      sizeof(Thread_HMI_stack), THREAD_H_M_I_PRIORITY, THREAD_H_M_I_PRIORITY,
                                      1, TX_AUTO_START);
    if (err != TX_SUCCESS) {
        synergy_gen_error_trap(&Thread_HMI, err);
    }
}
