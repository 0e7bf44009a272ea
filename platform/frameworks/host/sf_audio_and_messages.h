// The audio playback framework's playback on the host (the message framework's pool is in
// sf_message_host.h). The functions fill the framework's interface table; the counts are for tests.
#pragma once

#include "platform/frameworks/host/sf_message_host.h"
#include "sf_audio_playback_api.h"

namespace tlq::host {

// Plays the message's buffer in place on the board's sound output: D/A converter 0 fed at the
// configured rate; each played buffer is reported to the configured callback, in interrupt
// context. The message buffer goes back to the pool at once.
ssp_err_t audio_playback_start(sf_audio_playback_ctrl_t* p_ctrl, sf_audio_playback_data_t* p_data,
                               UINT timeout);
unsigned audio_playback_starts();

} // namespace tlq::host
