/*
 * Sets up the HMI thread and the touch input chain it opens. The chain is an I2C bus framework
 * over the RIIC driver, an external interrupt, a touch chip driver and the touch panel framework.
 * Each has a private control block and configuration, exposed as an instance. Each configuration
 * points at the instance below it, so opening the top framework reaches down to the bus. The
 * thread passes the start-up gate, opens and starts the touch framework, then runs its body.
 */
#include "synergy_gen/Thread_HMI.h"

#include "synergy_gen/common_data.h"
#include "synergy_gen/hal_data.h"

TX_THREAD Thread_HMI;
uint8_t Thread_HMI_stack[THREAD_H_M_I_STACK_BYTES] __attribute__((aligned(8)));

// The bus shares g_i2c1_ctrl with hal_data's g_i2c1 instance, which is why that control block is
// exported there.
sf_i2c_bus_t g_sf_i2c_bus0 = {&g_i2c_master_on_riic, &g_i2c1_ctrl};

namespace {
sf_i2c_ctrl_t g_sf_i2c_device0_ctrl;
sf_i2c_cfg_t g_sf_i2c_device0_cfg = {&g_sf_i2c_bus0, &g_i2c1_cfg};

sf_external_irq_ctrl_t g_touch_irq_ctrl;
const sf_external_irq_cfg_t g_touch_irq_cfg = {&g_external_irq7};

sf_touch_panel_combo_instance_ctrl_t g_touch_panel_combo_0_ctrl;
// The configuration refers to g_sf_i2c_device0 and g_touch_irq before their definitions below; the
// header's extern declarations make that possible.
const sf_touch_panel_combo_cfg_t g_touch_panel_combo_0_cfg = {
    IOPORT_PORT_04_PIN_14, IOPORT_PORT_07_PIN_06, 0x5D, &g_sf_i2c_device0, &g_touch_irq,
};

sf_touch_panel_v2_ctrl_t g_sf_touch_panel_v2_0_ctrl;
const sf_touch_panel_v2_cfg_t g_sf_touch_panel_v2_0_cfg = {
    800, 480, 2, 10, touch_panel_0_callback, nullptr, &g_touch_panel_combo_0,
};
} // namespace

const sf_i2c_instance_t g_sf_i2c_device0 = {&g_sf_i2c_device0_ctrl, &g_sf_i2c_device0_cfg,
                                            &g_sf_i2c_on_sf_i2c};
const sf_external_irq_instance_t g_touch_irq = {&g_touch_irq_ctrl, &g_touch_irq_cfg,
                                                &g_sf_external_irq_on_sf_external_irq};
const sf_touch_panel_chip_instance_t g_touch_panel_combo_0 = {
    &g_touch_panel_combo_0_ctrl, &g_touch_panel_combo_0_cfg, &g_sf_touch_panel_combo};

const sf_touch_panel_v2_instance_t g_sf_touch_panel_v2_0 = {
    &g_sf_touch_panel_v2_0_ctrl, &g_sf_touch_panel_v2_0_cfg, &g_sf_touch_panel_v2_on_sf_touch_panel_v2};

// Open must come before start, and either failure stops at the error trap. Touch messages go to
// the HMI queue through the message framework, which the gate's common start has already opened.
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

// The counter is raised before the thread exists, so the start-up gate knows to release this
// thread. The preemption threshold equals the priority, and the time slice is one tick.
void Thread_HMI_create(void) {
    g_ssp_common_thread_count = g_ssp_common_thread_count + 1u;
    const UINT err = tx_thread_create(&Thread_HMI, "HMI Display Thread", Thread_HMI_func, 0, Thread_HMI_stack,
                                      sizeof(Thread_HMI_stack), THREAD_H_M_I_PRIORITY, THREAD_H_M_I_PRIORITY,
                                      1, TX_AUTO_START);
    if (err != TX_SUCCESS) {
        synergy_gen_error_trap(&Thread_HMI, err);
    }
}
