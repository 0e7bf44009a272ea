// The message framework's buffer pool, posting and pending on the host. The functions fill the
// framework's interface table; the counts and the post log are for tests.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "sf_message_api.h"
#include "sim/core/virtual_clock.h"

namespace tlq::host {

// Called by the message framework's open: the work memory becomes the pool of buffers.
void message_pool_open(sf_message_ctrl_t* p_ctrl);
ssp_err_t message_buffer_acquire(sf_message_ctrl_t* p_ctrl, sf_message_header_t** pp_buffer,
                                 sf_message_acquire_cfg_t const* p_cfg, UINT wait_option);
ssp_err_t message_buffer_release(sf_message_ctrl_t* p_ctrl, sf_message_header_t* p_buffer,
                                 sf_message_release_option_t option);
ssp_err_t message_post(sf_message_ctrl_t* p_ctrl, sf_message_header_t* p_buffer,
                       sf_message_post_cfg_t const* p_cfg, sf_message_post_err_t* p_post_err,
                       UINT wait_option);
ssp_err_t message_pend(sf_message_ctrl_t* p_ctrl, TX_QUEUE* p_queue, sf_message_header_t** pp_buffer,
                       UINT wait_option);

// A framework that takes a message over (the audio playback) gives its buffer back through this.
ssp_err_t message_buffer_give_back(sf_message_header_t* p_buffer);

unsigned message_buffers_total();
unsigned message_buffers_in_use();

// Every message a post put into a subscriber's queue, with the virtual time and the buffer's
// bytes at that moment; and the posts that failed (a queue stayed full).
struct PostedMessage {
    sim::Nanos time;
    TX_QUEUE* queue;
    std::array<std::uint8_t, 24> bytes;
};
const std::vector<PostedMessage>& message_posts();
unsigned message_post_failures();

} // namespace tlq::host
