/*
 * Runs the message framework's buffer pool on the host. Opening the pool cuts the work memory into
 * 8-byte-aligned buffers, with a counting semaphore holding one token per free buffer. Acquire
 * takes a token and the first buffer with no holders. Post adds one hold per subscriber queue it
 * sends the buffer's offset to, logs each send, and drops the poster's hold unless it asked to
 * keep the buffer. Pend turns a received offset back into a pointer, and release or give_back
 * drops one hold; the token returns when the last hold goes. All state is one global pool, so only
 * the control opened last passes check_pool.
 */
#include "platform/frameworks/host/sf_message_host.h"

#include <algorithm>
#include <cstring>

#include "sim/core/virtual_clock.h"

namespace tlq::host {
namespace {

constexpr uint32_t kOpened = 0x4F50454Eu; // "OPEN", as the frameworks' opens mark their controls
// Both the pool's base and its stride are rounded up to this.
constexpr std::uintptr_t kAlignment = 8;

// A buffer is free when nobody holds it; the poster's hold ends at a successful post unless it
// asked to keep the buffer.
struct Buffer {
    // The acquirer plus one per queued message not yet released; the semaphore's count matches the
    // number of buffers at zero.
    std::uint8_t holders = 0;
    // When set, a successful post leaves the poster's hold in place, and the poster must release
    // the buffer itself.
    bool keep = false;
};

struct Pool {
    // The only control check_pool accepts; a later open replaces it.
    sf_message_ctrl_t* ctrl = nullptr;
    std::uint8_t* base = nullptr;
    // buffer_size rounded up to 8, so 20 becomes 24.
    std::uint32_t stride = 0;
    std::vector<Buffer> buffers;
    TX_SEMAPHORE free_buffers;
};

Pool g_pool;
// Cleared by every pool open.
std::vector<PostedMessage> g_posts;
unsigned g_post_failures = 0;

std::uintptr_t align_up(std::uintptr_t v) {
    // Example: 13 gives (13 + 7) & ~7 = 16, and 16 stays 16.
    return (v + kAlignment - 1) & ~(kAlignment - 1);
}

ssp_err_t check_pool(const sf_message_ctrl_t* p_ctrl) {
    if (p_ctrl == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    return p_ctrl->opened == kOpened && p_ctrl == g_pool.ctrl ? SSP_SUCCESS : SSP_ERR_NOT_OPEN;
}

// The index of a held buffer of an open pool.
ssp_err_t index_of(const sf_message_ctrl_t* p_ctrl, const sf_message_header_t* p_buffer,
                   std::size_t* p_index) {
    if (const ssp_err_t err = check_pool(p_ctrl); err != SSP_SUCCESS) {
        return err;
    }
    const auto* p = reinterpret_cast<const std::uint8_t*>(p_buffer);
    // The pointer must sit exactly on a buffer start: with stride 24, base+48 is index 2 and
    // base+50 is rejected.
    if (p < g_pool.base || (p - g_pool.base) % g_pool.stride != 0) {
        return SSP_ERR_INVALID_POINTER;
    }
    const auto i = static_cast<std::size_t>((p - g_pool.base) / g_pool.stride);
    // A buffer past the end or with no holders is rejected, so releasing the same hold twice fails
    // the second time.
    if (i >= g_pool.buffers.size() || g_pool.buffers[i].holders == 0) {
        return SSP_ERR_INVALID_POINTER;
    }
    *p_index = i;
    return SSP_SUCCESS;
}

void drop_hold(std::size_t i) {
    // The token goes back only when the last hold ends.
    if (--g_pool.buffers[i].holders == 0) {
        tx_semaphore_put(&g_pool.free_buffers);
    }
}

const sf_message_subscriber_list_t* subscribers_of(std::uint8_t event_class) {
    // The list array ends at a null entry, and the first list with the event class wins.
    for (auto list = g_pool.ctrl->p_cfg->pp_subscriber_lists; list != nullptr && *list != nullptr; ++list) {
        if ((*list)->event_class == event_class) {
            return *list;
        }
    }
    return nullptr;
}

} // namespace

void message_pool_open(sf_message_ctrl_t* p_ctrl) {
    const sf_message_cfg_t& cfg = *p_ctrl->p_cfg;
    const auto start = reinterpret_cast<std::uintptr_t>(cfg.p_work_memory_start);
    const std::uintptr_t base = align_up(start);
    const std::uintptr_t end = start + cfg.work_memory_size_bytes;
    g_pool.ctrl = p_ctrl;
    g_pool.base = reinterpret_cast<std::uint8_t*>(base);
    g_pool.stride = static_cast<std::uint32_t>(align_up(cfg.buffer_size));
    // Example: start 0x1003, 100 bytes, buffer_size 20 gives base 0x1008, end 0x1067 and stride
    // 24, so 95 / 24 = 3 buffers; memory smaller than the alignment gap gives 0.
    const std::uint32_t count = end > base ? static_cast<std::uint32_t>((end - base) / g_pool.stride) : 0;
    g_pool.buffers.assign(count, Buffer{});
    // The control block is cleared before every create, so a reopened pool gets a semaphore
    // counting its new buffers.
    std::memset(&g_pool.free_buffers, 0, sizeof(g_pool.free_buffers));
    tx_semaphore_create(&g_pool.free_buffers, "Message buffers", count);
    g_posts.clear();
    g_post_failures = 0;
}

ssp_err_t message_buffer_acquire(sf_message_ctrl_t* p_ctrl, sf_message_header_t** pp_buffer,
                                 sf_message_acquire_cfg_t const* p_cfg, UINT wait_option) {
    if (pp_buffer == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    if (const ssp_err_t err = check_pool(p_ctrl); err != SSP_SUCCESS) {
        return err;
    }
    // A token guarantees some buffer has no holders; wait_option is passed to the wait as given.
    if (tx_semaphore_get(&g_pool.free_buffers, wait_option) != TX_SUCCESS) {
        return SSP_ERR_TIMEOUT;
    }
    for (std::size_t i = 0; i < g_pool.buffers.size(); ++i) {
        if (g_pool.buffers[i].holders == 0) {
            // With no acquire configuration the buffer is not kept.
            g_pool.buffers[i] = Buffer{1, p_cfg != nullptr && p_cfg->buffer_keep};
            auto* header = reinterpret_cast<sf_message_header_t*>(g_pool.base + i * g_pool.stride);
            // Only the header is zeroed; the payload keeps whatever bytes were there.
            std::memset(header, 0, sizeof(*header));
            *pp_buffer = header;
            return SSP_SUCCESS;
        }
    }
    return SSP_ERR_TIMEOUT;
}

ssp_err_t message_buffer_release(sf_message_ctrl_t* p_ctrl, sf_message_header_t* p_buffer,
                                 sf_message_release_option_t option) {
    // Only SF_MESSAGE_RELEASE_OPTION_NONE is accepted.
    if (p_buffer == nullptr || option != SF_MESSAGE_RELEASE_OPTION_NONE) {
        return SSP_ERR_ASSERTION;
    }
    std::size_t i = 0;
    if (const ssp_err_t err = index_of(p_ctrl, p_buffer, &i); err != SSP_SUCCESS) {
        return err;
    }
    drop_hold(i);
    return SSP_SUCCESS;
}

ssp_err_t message_post(sf_message_ctrl_t* p_ctrl, sf_message_header_t* p_buffer,
                       sf_message_post_cfg_t const* p_cfg, sf_message_post_err_t* p_post_err,
                       UINT wait_option) {
    if (p_buffer == nullptr || p_cfg == nullptr || p_cfg->priority != SF_MESSAGE_PRIORITY_NORMAL) {
        return SSP_ERR_ASSERTION;
    }
    std::size_t i = 0;
    if (const ssp_err_t err = index_of(p_ctrl, p_buffer, &i); err != SSP_SUCCESS) {
        return err;
    }
    const sf_message_subscriber_list_t* list = subscribers_of(p_buffer->event_class);
    // A class with no subscribers fails before any hold changes.
    if (list == nullptr || list->number_of_nodes == 0) {
        return SSP_ERR_INVALID_ARGUMENT;
    }
    Buffer& buffer = g_pool.buffers[i];
    // The queue carries a one-word reference: the buffer's offset in the pool.
    const ULONG reference = static_cast<ULONG>(i * g_pool.stride);
    for (uint16_t n = 0; n < list->number_of_nodes; ++n) {
        TX_QUEUE* queue = list->pp_subscriber_group[n]->p_queue;
        // The subscriber's hold is counted before the send, so it is already in place when the
        // subscriber can pend and release it.
        ++buffer.holders;
        // On a failed send, earlier queues keep their holds and log entries, and the poster keeps
        // its hold and still owns the buffer.
        if (tx_queue_send(queue, &reference, wait_option) != TX_SUCCESS) {
            --buffer.holders;
            ++g_post_failures;
            if (p_post_err != nullptr) {
                p_post_err->p_queue = queue;
            }
            return SSP_ERR_TIMEOUT;
        }
        PostedMessage posted{sim::clock().now(), queue, {}};
        // At most 24 bytes are copied, or one stride if that is smaller.
        std::memcpy(posted.bytes.data(), p_buffer, std::min<std::size_t>(posted.bytes.size(), g_pool.stride));
        g_posts.push_back(posted);
    }
    // The callback runs after every send and before the poster's hold drops, so the buffer is
    // still held while it runs.
    if (p_cfg->p_callback != nullptr) {
        sf_message_callback_args_t args = {p_buffer, p_cfg->p_context};
        p_cfg->p_callback(&args);
    }
    if (!buffer.keep) {
        drop_hold(i);
    }
    return SSP_SUCCESS;
}

ssp_err_t message_pend(sf_message_ctrl_t* p_ctrl, TX_QUEUE* p_queue, sf_message_header_t** pp_buffer,
                       UINT wait_option) {
    if (p_queue == nullptr || pp_buffer == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    if (const ssp_err_t err = check_pool(p_ctrl); err != SSP_SUCCESS) {
        return err;
    }
    ULONG reference = 0;
    const UINT status = tx_queue_receive(p_queue, &reference, wait_option);
    if (status != TX_SUCCESS) {
        // An empty queue, including a no-wait pend, maps to a timeout; pend adds no hold, since
        // the post already counted it.
        return status == TX_QUEUE_EMPTY ? SSP_ERR_TIMEOUT : SSP_ERR_ASSERTION;
    }
    *pp_buffer = reinterpret_cast<sf_message_header_t*>(g_pool.base + reference);
    return SSP_SUCCESS;
}

ssp_err_t message_buffer_give_back(sf_message_header_t* p_buffer) {
    // For frameworks without a message control; it releases through the pool's current control.
    return g_pool.ctrl == nullptr
               ? SSP_ERR_NOT_OPEN
               : message_buffer_release(g_pool.ctrl, p_buffer, SF_MESSAGE_RELEASE_OPTION_NONE);
}

unsigned message_buffers_total() {
    return static_cast<unsigned>(g_pool.buffers.size());
}

unsigned message_buffers_in_use() {
    // A buffer is in use while it has at least one holder.
    return static_cast<unsigned>(std::count_if(g_pool.buffers.begin(), g_pool.buffers.end(),
                                               [](const Buffer& b) { return b.holders > 0; }));
}

const std::vector<PostedMessage>& message_posts() {
    return g_posts;
}

unsigned message_post_failures() {
    return g_post_failures;
}

} // namespace tlq::host
