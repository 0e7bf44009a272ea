// The message framework's buffer pool and the audio playback framework's playback on the host.
// The functions fill the frameworks' interface tables; the counts are for tests.
#pragma once

#include "sf_audio_playback_api.h"
#include "sf_message_api.h"

namespace tlq::host {

// Called by the message framework's open: the work memory becomes the pool of buffers.
void message_pool_open(sf_message_ctrl_t* p_ctrl);
ssp_err_t message_buffer_acquire(sf_message_ctrl_t* p_ctrl, sf_message_header_t** pp_buffer,
                                 sf_message_acquire_cfg_t const* p_cfg, UINT wait_option);
ssp_err_t message_buffer_release(sf_message_ctrl_t* p_ctrl, sf_message_header_t* p_buffer);
unsigned message_buffers_total();
unsigned message_buffers_in_use();

// Plays the message's buffer in place on the board's sound output: D/A converter 0 fed at the
// configured rate; each played buffer is reported to the configured callback, in interrupt
// context. The message buffer goes back to the pool at once.
ssp_err_t audio_playback_start(sf_audio_playback_ctrl_t* p_ctrl, sf_audio_playback_data_t* p_data,
                               UINT timeout);
unsigned audio_playback_starts();

} // namespace tlq::host
