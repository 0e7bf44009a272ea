/*
 * Starts playback of a message's sample buffer on the board's audio output and counts the starts
 * it accepts. The done handler it registers sends each played buffer back to the framework's
 * configured callback through audio_buffer_played. The message buffer is handed back whether the
 * data is accepted or not.
 */
#include "platform/frameworks/host/sf_audio_and_messages.h"

#include <cstdint>

#include "sim/board/board.h"

namespace tlq::host {
namespace {

constexpr uint32_t kOpened = 0x4F50454Eu; // "OPEN", as the frameworks' opens mark their controls

unsigned g_audio_starts = 0;

// Called by the audio output when a queued buffer has been played. It does nothing once the
// control is closed or has no callback, so a buffer that finishes after close reaches no one.
void audio_buffer_played(void* context) {
    auto* ctrl = static_cast<sf_audio_playback_ctrl_t*>(context);
    if (ctrl->opened != kOpened || ctrl->p_cfg == nullptr || ctrl->p_cfg->p_callback == nullptr) {
        return;
    }
    sf_audio_playback_callback_args_t args = {ctrl->p_cfg->p_context};
    ctrl->p_cfg->p_callback(&args);
}

} // namespace

ssp_err_t audio_playback_start(sf_audio_playback_ctrl_t* p_ctrl, sf_audio_playback_data_t* p_data,
                               UINT timeout) {
    (void)timeout;
    if (p_ctrl == nullptr || p_data == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    if (p_ctrl->opened != kOpened) {
        return SSP_ERR_NOT_OPEN;
    }
    // Data is accepted only as 16-bit signed samples in an even byte count, with a pointer unless
    // it is empty. For example, 6 bytes queue 3 samples, while 5 bytes are refused.
    const bool valid = p_data->header.event_code == SF_MESSAGE_EVENT_AUDIO_START &&
                       p_data->type.scale_bits_max == 16 && p_data->type.is_signed != 0 &&
                       (p_data->size_bytes % 2u) == 0 &&
                       (p_data->p_data != nullptr || p_data->size_bytes == 0);
    if (valid) {
        ++g_audio_starts;
        sim::AudioOut& out = sim::board().audio();
        // The handler is set again on each accepted start, so the control of the latest start gets
        // the done reports.
        out.set_done_handler(&audio_buffer_played, p_ctrl);
        out.queue(static_cast<const std::int16_t*>(p_data->p_data), p_data->size_bytes / 2u);
    }
    message_buffer_give_back(&p_data->header);
    return valid ? SSP_SUCCESS : SSP_ERR_INVALID_ARGUMENT;
}

unsigned audio_playback_starts() {
    return g_audio_starts;
}

} // namespace tlq::host
