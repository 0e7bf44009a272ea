// The general-purpose timers on the simulated board: channel 0 paces the sound output (its
// event starts a data transfer to D/A converter 0, no interrupt), channel 3 is the 1 ms timer,
// channel 4 the control timer.
#include "r_timer_api.h"
#include "sim/board/board.h"
#include "platform/hal/host/driver_state.h"

namespace {

// Value kept in the control block's opened field. Open, start, stop and close compare against it
// to tell an opened block from one that is unopened or closed, and close sets the field back to 0.
constexpr uint32_t kOpened = 0x47505454u; // "GPTT"
// Channel 0 has no timer model: opening it only sets the audio output's sample period, and start
// and stop drive that output's clock.
constexpr uint8_t kSoundChannel = 0;

// Maps a channel to its timer model. Every channel other than 3 or 4, channel 0 included, yields
// nullptr, which gpt_open turns into SSP_ERR_INVALID_ARGUMENT.
sim::GptTimer* timer_of(uint8_t channel) {
    switch (channel) {
    case 3:
        return &sim::board().ms_timer();
    case 4:
        return &sim::board().control_timer();
    default:
        return nullptr;
    }
}

// Converts the configured period to nanoseconds, and both open paths reject a result of 0.
// Example: period 500 in TIMER_UNIT_PERIOD_USEC gives 500 * kMicrosecond, and period 1000 in
// TIMER_UNIT_FREQUENCY_HZ gives kSecond / 1000, one millisecond.
sim::Nanos period_of(const timer_cfg_t& cfg) {
    const sim::Nanos p = cfg.period;
    switch (cfg.unit) {
    case TIMER_UNIT_PERIOD_NSEC:
        return p;
    case TIMER_UNIT_PERIOD_USEC:
        return p * sim::kMicrosecond;
    case TIMER_UNIT_PERIOD_MSEC:
        return p * sim::kMillisecond;
    case TIMER_UNIT_PERIOD_SEC:
        return p * sim::kSecond;
    case TIMER_UNIT_FREQUENCY_HZ:
        // A frequency of 0 would divide by zero, so it maps to the rejected period 0.
        return p == 0 ? 0 : sim::kSecond / p;
    case TIMER_UNIT_PERIOD_RAW_COUNTS:
        return 0; // counts of the source: not for these timers
    }
    // Reached only for a unit value outside the enumerators handled above.
    return 0;
}

// The timer's interrupt: the driver calls the configured callback.
void expired(void* context) {
    // The context is the control block registered in gpt_open, so the callback receives the user's
    // p_context from it, not the control block itself.
    const auto* ctrl = static_cast<const timer_ctrl_t*>(context);
    timer_callback_args_t args = {ctrl->p_context, TIMER_EVENT_EXPIRED};
    ctrl->p_callback(&args);
}

// Declared ahead so both open paths can honour autostart.
ssp_err_t gpt_start(timer_ctrl_t* p_ctrl);

// Channel 0: the sound output's sample clock.
ssp_err_t sound_clock_open(timer_ctrl_t* p_ctrl, timer_cfg_t const* p_cfg) {
    const sim::Nanos period = period_of(*p_cfg);
    // No callback is required on this path; the callback fields are cleared below instead.
    if (p_cfg->mode != TIMER_MODE_PERIODIC || period == 0) {
        return SSP_ERR_INVALID_ARGUMENT;
    }
    sim::AudioOut& out = sim::board().audio();
    // A nonzero sample period marks the clock as taken by an earlier open. gpt_close resets it to
    // 0 to free the channel.
    if (out.sample_period() != 0) {
        return SSP_ERR_IN_USE;
    }
    out.set_sample_period(period);
    p_ctrl->channel = kSoundChannel;
    p_ctrl->p_callback = nullptr;
    p_ctrl->p_context = nullptr;
    p_ctrl->opened = kOpened;
    return p_cfg->autostart ? gpt_start(p_ctrl) : SSP_SUCCESS;
}

ssp_err_t gpt_open(timer_ctrl_t* p_ctrl, timer_cfg_t const* p_cfg) {
    if (p_ctrl == nullptr || p_cfg == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    // A block that is still open must be closed before it can be opened again.
    if (p_ctrl->opened == kOpened) {
        return SSP_ERR_ALREADY_OPEN;
    }
    // Channel 0 branches off before the callback check, since it never raises an interrupt.
    if (p_cfg->channel == kSoundChannel) {
        return sound_clock_open(p_ctrl, p_cfg);
    }
    if (p_cfg->p_callback == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    sim::GptTimer* timer = timer_of(p_cfg->channel);
    const sim::Nanos period = period_of(*p_cfg);
    if (timer == nullptr || p_cfg->mode != TIMER_MODE_PERIODIC || period == 0) {
        return SSP_ERR_INVALID_ARGUMENT;
    }
    // expired reads the callback and context from p_ctrl, so they are filled in before the timer
    // model is handed p_ctrl.
    p_ctrl->channel = p_cfg->channel;
    p_ctrl->p_callback = p_cfg->p_callback;
    p_ctrl->p_context = p_cfg->p_context;
    // On a nonzero result from the timer model, opened stays unset, so the same block can be
    // opened again later.
    if (timer->open(period, p_cfg->irq_ipl, &expired, p_ctrl) != 0) {
        return SSP_ERR_IN_USE;
    }
    p_ctrl->opened = kOpened;
    return p_cfg->autostart ? gpt_start(p_ctrl) : SSP_SUCCESS;
}

ssp_err_t gpt_start(timer_ctrl_t* p_ctrl) {
    if (const ssp_err_t err = tlq::host::check_open(p_ctrl, kOpened); err != SSP_SUCCESS) {
        return err;
    }
    if (p_ctrl->channel == kSoundChannel) {
        sim::board().audio().start_clock();
        return SSP_SUCCESS;
    }
    // timer_of is not null here, because only channels 3 and 4 reach the opened state outside the
    // channel 0 path.
    return timer_of(p_ctrl->channel)->start() == 0 ? SSP_SUCCESS : SSP_ERR_IN_USE;
}

ssp_err_t gpt_stop(timer_ctrl_t* p_ctrl) {
    if (const ssp_err_t err = tlq::host::check_open(p_ctrl, kOpened); err != SSP_SUCCESS) {
        return err;
    }
    if (p_ctrl->channel == kSoundChannel) {
        sim::board().audio().stop_clock();
        return SSP_SUCCESS;
    }
    timer_of(p_ctrl->channel)->stop();
    return SSP_SUCCESS;
}

// Close accepts an unopened block and only clears the mark, so closing twice still returns
// SSP_SUCCESS.
ssp_err_t gpt_close(timer_ctrl_t* p_ctrl) {
    if (p_ctrl == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    if (p_ctrl->opened == kOpened && p_ctrl->channel == kSoundChannel) {
        sim::board().audio().stop_clock();
        // Resetting the sample period to 0 frees channel 0 for the next sound_clock_open.
        sim::board().audio().set_sample_period(0);
    } else if (p_ctrl->opened == kOpened) {
        timer_of(p_ctrl->channel)->close();
    }
    p_ctrl->opened = 0;
    return SSP_SUCCESS;
}

} // namespace

const timer_api_t g_timer_on_gpt = {gpt_open, gpt_start, gpt_stop, gpt_close};
