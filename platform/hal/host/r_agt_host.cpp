// The low-power timer driver on the simulated board: it programs the AGT registers, which the
// board's timer model serves.
#include "r_agt.h"
#include "r_agt_registers.h"
#include "platform/hal/host/driver_state.h"

namespace {

// A control block counts as open only while its opened field holds this mark, so zero after a
// close reads as not open.
constexpr uint32_t kOpened = 0x41475454u; // "AGTT"
constexpr uint64_t kPclkbHz = 60'000'000;

// Only channels 0 and 1 exist. agt_open rejects the null this returns for any other channel, so
// start and stop trust the channel that open stored.
R_AGT_Type* regs_of(uint8_t channel) {
    return channel == 0 ? R_AGT0 : channel == 1 ? R_AGT1 : nullptr;
}

// Reload value for the configured period, in counts of the channel's source.
uint32_t reload_of(const timer_cfg_t& cfg, agt_count_source_t source) {
    // Raw counts pass through with no minus one; a raw period of 0 is then refused by agt_open.
    if (cfg.unit == TIMER_UNIT_PERIOD_RAW_COUNTS) {
        return cfg.period;
    }
    // Multiplying before dividing in 64 bits keeps precision. For example, 1 ms on PCLKB gives
    // 60'000'000 / 1'000 = 60000 counts, so the reload is 59999; 1 s on the subclock gives 32768
    // counts, so the reload is 32767.
    uint64_t hz = source == AGT_COUNT_SOURCE_SUBCLOCK ? 32768 : kPclkbHz;
    uint64_t counts = 0;
    switch (cfg.unit) {
    case TIMER_UNIT_PERIOD_NSEC:
        counts = cfg.period * hz / 1'000'000'000;
        break;
    case TIMER_UNIT_PERIOD_USEC:
        counts = cfg.period * hz / 1'000'000;
        break;
    case TIMER_UNIT_PERIOD_MSEC:
        counts = cfg.period * hz / 1'000;
        break;
    case TIMER_UNIT_PERIOD_SEC:
        counts = cfg.period * hz;
        break;
    case TIMER_UNIT_FREQUENCY_HZ:
        // A rate of 1000 Hz on PCLKB gives 60000 counts; 0 Hz gives 0, avoiding a division by
        // zero.
        counts = cfg.period == 0 ? 0 : hz / cfg.period;
        break;
    default:
        break;
    }
    // The counter runs reload plus one counts per period. A period shorter than one count, such as
    // 10 ns on the subclock, gives 0 here.
    return counts == 0 ? 0 : static_cast<uint32_t>(counts - 1);
}

ssp_err_t agt_start(timer_ctrl_t* p_ctrl) {
    if (const ssp_err_t err = tlq::host::check_open(p_ctrl, kOpened); err != SSP_SUCCESS) {
        return err;
    }
    regs_of(p_ctrl->channel)->AGTCR = R_AGT_AGTCR_TSTART;
    return SSP_SUCCESS;
}

ssp_err_t agt_open(timer_ctrl_t* p_ctrl, timer_cfg_t const* p_cfg) {
    if (const ssp_err_t err = tlq::host::check_can_open(p_ctrl, p_cfg, kOpened); err != SSP_SUCCESS) {
        return err;
    }
    R_AGT_Type* regs = regs_of(p_cfg->channel);
    const auto* ext = static_cast<const timer_on_agt_cfg_t*>(p_cfg->p_extend);
    const agt_count_source_t source = ext != nullptr ? ext->count_source : AGT_COUNT_SOURCE_PCLKB;
    const uint32_t reload = reload_of(*p_cfg, source);
    // A reload of 0 is refused as well as anything above 16 bits. For example, 10 ms on PCLKB
    // gives 599999 and is rejected.
    if (regs == nullptr || reload == 0 || reload > 0xFFFFu) {
        return SSP_ERR_INVALID_ARGUMENT;
    }
    // The counter is stopped before the mode and reload are changed.
    regs->AGTCR = 0;
    regs->AGTMR1 = static_cast<uint8_t>(static_cast<unsigned>(source) << R_AGT_AGTMR1_TCK_Pos);
    regs->AGTMR2 = 0;
    regs->AGT = static_cast<uint16_t>(reload);
    p_ctrl->channel = p_cfg->channel;
    p_ctrl->p_callback = p_cfg->p_callback;
    p_ctrl->p_context = p_cfg->p_context;
    p_ctrl->opened = kOpened;
    // Autostart runs only after the mark is set, because agt_start checks it.
    return p_cfg->autostart ? agt_start(p_ctrl) : SSP_SUCCESS;
}

ssp_err_t agt_stop(timer_ctrl_t* p_ctrl) {
    if (const ssp_err_t err = tlq::host::check_open(p_ctrl, kOpened); err != SSP_SUCCESS) {
        return err;
    }
    regs_of(p_ctrl->channel)->AGTCR = 0;
    return SSP_SUCCESS;
}

// The mark is cleared only if stopping succeeded; closing an unopened control block returns
// not-open and changes nothing.
ssp_err_t agt_close(timer_ctrl_t* p_ctrl) {
    const ssp_err_t err = agt_stop(p_ctrl);
    if (err == SSP_SUCCESS) {
        p_ctrl->opened = 0;
    }
    return err;
}

} // namespace

const timer_api_t g_timer_on_agt = {agt_open, agt_start, agt_stop, agt_close};
