// The touch panel framework: open and close through the chip driver, and its reading thread.
#include <cstring>

#include "platform/frameworks/host/frameworks_host.h"
#include "platform/hal/host/driver_state.h"
#include "sf_touch_panel_v2_api.h"

namespace {

// The control's opened field holds this marker from a successful open until close.
constexpr uint32_t kOpened = 0x4F50454Eu; // "OPEN"

// One thread, stack and running control are shared by every control, so the thread serves
// whichever control started it last.
TX_THREAD g_thread;
unsigned char g_stack[1024];
sf_touch_panel_v2_ctrl_t* g_running_ctrl = nullptr;
tlq::host::TouchFrameworkCounts g_counts;

// Reads a report, hands it on, sleeps out the update period; until the framework is closed.
void touch_thread(ULONG) {
    // The entry input is unused; the control comes from g_running_ctrl, which start sets before
    // creating the thread.
    sf_touch_panel_v2_ctrl_t* ctrl = g_running_ctrl;
    const sf_touch_panel_v2_cfg_t* cfg = ctrl->p_cfg;
    const sf_touch_panel_chip_instance_t* chip = cfg->p_chip;
    // With 100 ticks a second and 60 Hz the period is 1 tick, because the division truncates; an
    // update_hz of 0 counts as 1, giving one report a second.
    const ULONG period = TX_TIMER_TICKS_PER_SECOND / (cfg->update_hz != 0 ? cfg->update_hz : 1u);
    // The thread ends when close clears running, or at once if the chip has no payloadGet.
    while (ctrl->running != 0 && chip->p_api->payloadGet != nullptr) {
        sf_touch_panel_v2_callback_args_t args = {};
        args.p_context = cfg->p_context;
        const ssp_err_t err = chip->p_api->payloadGet(chip->p_ctrl, &args.payload);
        // Checked again after the read, which may block, so a report read during a close is
        // neither counted nor handed on.
        if (ctrl->running == 0) {
            break;
        }
        if (err == SSP_SUCCESS) {
            ++g_counts.reports;
            if (cfg->p_callback != nullptr) {
                cfg->p_callback(&args);
            }
        } else {
            // A failed read is counted and the loop keeps going after its sleep.
            ++g_counts.failed_reads;
        }
        tx_thread_sleep(period);
    }
}

ssp_err_t touch_open(sf_touch_panel_v2_ctrl_t* p_ctrl, sf_touch_panel_v2_cfg_t const* p_cfg) {
    if (const ssp_err_t err = tlq::host::check_can_open(p_ctrl, p_cfg, kOpened); err != SSP_SUCCESS) {
        return err;
    }
    if (p_cfg->p_chip == nullptr || p_cfg->p_chip->p_api == nullptr ||
        p_cfg->p_chip->p_api->open == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    // The injected fault comes before the chip open, so a failed open leaves the chip closed.
    if (tlq::host::framework_faults().touch_panel_open_fails) {
        return SSP_ERR_ASSERTION;
    }
    const ssp_err_t err = p_cfg->p_chip->p_api->open(p_cfg->p_chip->p_ctrl, p_cfg->p_chip->p_cfg);
    if (err != SSP_SUCCESS) {
        return err;
    }
    p_ctrl->p_cfg = p_cfg;
    // Open does not start the reading thread; start does.
    p_ctrl->running = 0;
    p_ctrl->opened = kOpened;
    return SSP_SUCCESS;
}

ssp_err_t touch_start(sf_touch_panel_v2_ctrl_t* p_ctrl) {
    if (const ssp_err_t err = tlq::host::check_open(p_ctrl, kOpened); err != SSP_SUCCESS) {
        return err;
    }
    if (p_ctrl->running != 0) {
        return SSP_ERR_IN_USE;
    }
    // Set before the create because TX_AUTO_START can run the thread at once, and it reads this.
    g_running_ctrl = p_ctrl;
    p_ctrl->running = 1;
    std::memset(&g_thread, 0, sizeof(g_thread));
    const UINT status =
        tx_thread_create(&g_thread, "Touch Panel Thread", touch_thread, 0, g_stack, sizeof(g_stack),
                         p_ctrl->p_cfg->priority, p_ctrl->p_cfg->priority, 1, TX_AUTO_START);
    // A failed create undoes the running state, so start can be tried again.
    if (status != TX_SUCCESS) {
        p_ctrl->running = 0;
        g_running_ctrl = nullptr;
        return SSP_ERR_ASSERTION;
    }
    return SSP_SUCCESS;
}

ssp_err_t touch_close(sf_touch_panel_v2_ctrl_t* p_ctrl) {
    if (const ssp_err_t err = tlq::host::check_open(p_ctrl, kOpened); err != SSP_SUCCESS) {
        return err;
    }
    // The thread is not deleted here; it stops at its next check of running, after its current
    // read or sleep.
    p_ctrl->running = 0;
    p_ctrl->opened = 0;
    const sf_touch_panel_chip_instance_t* chip = p_ctrl->p_cfg->p_chip;
    return chip->p_api->close != nullptr ? chip->p_api->close(chip->p_ctrl) : SSP_SUCCESS;
}

} // namespace

namespace tlq::host {
const TouchFrameworkCounts& touch_framework_counts() {
    return g_counts;
}
} // namespace tlq::host

// The order follows sf_touch_panel_v2_api_t: open, start, close.
const sf_touch_panel_v2_api_t g_sf_touch_panel_v2_on_sf_touch_panel_v2 = {touch_open, touch_start,
                                                                          touch_close};
