// The message and audio playback frameworks' open and close on the host.
#include "platform/frameworks/host/frameworks_host.h"
#include "platform/frameworks/host/sf_audio_and_messages.h"
#include "sf_audio_playback_api.h"
#include "sf_message_api.h"
#include "platform/hal/host/driver_state.h"

namespace {

constexpr uint32_t kOpened = 0x4F50454Eu; // "OPEN"

// Tests set these faults through framework_faults(). They are checked only after the argument and
// already-open checks, so those errors still win over an injected failure.
tlq::host::FrameworkFaults g_faults;
unsigned g_message_opens = 0;

ssp_err_t message_open(sf_message_ctrl_t* p_ctrl, sf_message_cfg_t const* p_cfg) {
    if (p_ctrl == nullptr || p_cfg == nullptr || p_cfg->p_work_memory_start == nullptr ||
        p_cfg->buffer_size == 0) {
        return SSP_ERR_ASSERTION;
    }
    if (p_ctrl->opened == kOpened) {
        return SSP_ERR_ALREADY_OPEN;
    }
    if (g_faults.message_open_fails) {
        return SSP_ERR_ASSERTION;
    }
    // The subscriber lists form a null-terminated array, and a null array means there are none.
    // Every group entry up to number_of_nodes needs a queue, otherwise open fails before any state
    // changes.
    for (auto list = p_cfg->pp_subscriber_lists; list != nullptr && *list != nullptr; ++list) {
        for (uint16_t i = 0; i < (*list)->number_of_nodes; ++i) {
            if ((*list)->pp_subscriber_group[i] == nullptr ||
                (*list)->pp_subscriber_group[i]->p_queue == nullptr) {
                return SSP_ERR_ASSERTION;
            }
        }
    }
    p_ctrl->p_cfg = p_cfg;
    // The buffer count rounds down: for example, 1000 bytes of 64-byte buffers gives 15. A
    // buffer_size of zero was refused above.
    p_ctrl->buffer_count = p_cfg->work_memory_size_bytes / p_cfg->buffer_size;
    tlq::host::message_pool_open(p_ctrl);
    p_ctrl->opened = kOpened;
    // Only opens that succeed are counted.
    ++g_message_opens;
    return SSP_SUCCESS;
}

ssp_err_t message_close(sf_message_ctrl_t* p_ctrl) {
    if (const ssp_err_t err = tlq::host::check_open(p_ctrl, kOpened); err != SSP_SUCCESS) {
        return err;
    }
    // Close clears the mark and leaves the pool as it is.
    p_ctrl->opened = 0;
    return SSP_SUCCESS;
}

// The lower level: the D/A converter and the timer that paces it, opened and started together.
ssp_err_t audio_lower_level_close(sf_audio_playback_cfg_t const* p_cfg) {
    const timer_instance_t* timer = p_cfg->p_lower_lvl_timer;
    const dac_instance_t* dac = p_cfg->p_lower_lvl_dac;
    (void)timer->p_api->stop(timer->p_ctrl);
    const ssp_err_t timer_err = timer->p_api->close(timer->p_ctrl);
    (void)dac->p_api->stop(dac->p_ctrl);
    const ssp_err_t dac_err = dac->p_api->close(dac->p_ctrl);
    // Both closes are tried even if the first fails. When both fail, the timer's error is
    // returned.
    return timer_err != SSP_SUCCESS ? timer_err : dac_err;
}

ssp_err_t audio_lower_level_open(sf_audio_playback_cfg_t const* p_cfg) {
    const timer_instance_t* timer = p_cfg->p_lower_lvl_timer;
    const dac_instance_t* dac = p_cfg->p_lower_lvl_dac;
    // The timer must count in hertz at exactly the sampling rate, and the converter must take
    // flush-left data. Otherwise nothing is opened.
    if (timer->p_cfg->unit != TIMER_UNIT_FREQUENCY_HZ || timer->p_cfg->period != p_cfg->sampling_rate_hz ||
        dac->p_cfg->data_format != DAC_DATA_FORMAT_FLUSH_LEFT) {
        return SSP_ERR_INVALID_ARGUMENT;
    }
    ssp_err_t err = dac->p_api->open(dac->p_ctrl, dac->p_cfg);
    if (err != SSP_SUCCESS) {
        return err;
    }
    // The converter is opened first. If the timer then fails to open, the converter is closed
    // again so nothing is left half open.
    err = timer->p_api->open(timer->p_ctrl, timer->p_cfg);
    if (err != SSP_SUCCESS) {
        (void)dac->p_api->close(dac->p_ctrl);
        return err;
    }
    err = dac->p_api->start(dac->p_ctrl);
    if (err == SSP_SUCCESS) {
        err = timer->p_api->start(timer->p_ctrl);
    }
    // A failure to start either part closes both. audio_lower_level_close stops and closes both
    // even if only the converter started.
    if (err != SSP_SUCCESS) {
        (void)audio_lower_level_close(p_cfg);
    }
    return err;
}

ssp_err_t audio_open(sf_audio_playback_ctrl_t* p_ctrl, sf_audio_playback_cfg_t const* p_cfg) {
    if (const ssp_err_t err = tlq::host::check_can_open(p_ctrl, p_cfg, kOpened); err != SSP_SUCCESS) {
        return err;
    }
    if (p_cfg->p_lower_lvl_timer == nullptr || p_cfg->p_lower_lvl_dac == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    if (g_faults.audio_playback_open_fails) {
        return SSP_ERR_ASSERTION;
    }
    if (const ssp_err_t err = audio_lower_level_open(p_cfg); err != SSP_SUCCESS) {
        return err;
    }
    // p_cfg is stored only once the lower level runs, because audio_close uses it to close that
    // same lower level.
    p_ctrl->p_cfg = p_cfg;
    p_ctrl->opened = kOpened;
    return SSP_SUCCESS;
}

ssp_err_t audio_close(sf_audio_playback_ctrl_t* p_ctrl) {
    if (const ssp_err_t err = tlq::host::check_open(p_ctrl, kOpened); err != SSP_SUCCESS) {
        return err;
    }
    // The control is marked closed even when closing the lower level fails; that error is still
    // returned.
    p_ctrl->opened = 0;
    return audio_lower_level_close(p_ctrl->p_cfg);
}

} // namespace

namespace tlq::host {
FrameworkFaults& framework_faults() {
    return g_faults;
}
unsigned message_framework_open_count() {
    return g_message_opens;
}
} // namespace tlq::host

// Open and close are defined here. The buffer, post and pend entries come from the host message
// pool.
const sf_message_api_t g_sf_message_on_sf_message = {
    message_open,
    message_close,
    tlq::host::message_buffer_acquire,
    tlq::host::message_buffer_release,
    tlq::host::message_post,
    tlq::host::message_pend,
};
// The start entry plays buffers on the board's audio output.
const sf_audio_playback_api_t g_sf_audio_playback_on_sf_audio_playback = {audio_open, audio_close,
                                                                          tlq::host::audio_playback_start};
