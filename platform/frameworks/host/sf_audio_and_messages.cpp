#include "platform/frameworks/host/sf_audio_and_messages.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "sim/board/board.h"

namespace tlq::host {
namespace {

constexpr uint32_t kOpened = 0x4F50454Eu; // "OPEN", as the frameworks' opens mark their controls
constexpr std::uintptr_t kAlignment = alignof(sf_audio_playback_data_t) > 8
                                          ? alignof(sf_audio_playback_data_t)
                                          : 8;

struct Pool {
    sf_message_ctrl_t* ctrl = nullptr;
    std::uint8_t* base = nullptr;
    std::uint32_t stride = 0;
    std::vector<bool> used;
    TX_SEMAPHORE free_buffers;
};

Pool g_pool;
unsigned g_audio_starts = 0;

std::uintptr_t align_up(std::uintptr_t v) {
    return (v + kAlignment - 1) & ~(kAlignment - 1);
}

void audio_buffer_played(void* context) {
    auto* ctrl = static_cast<sf_audio_playback_ctrl_t*>(context);
    if (ctrl->opened != kOpened || ctrl->p_cfg == nullptr || ctrl->p_cfg->p_callback == nullptr) {
        return;
    }
    sf_audio_playback_callback_args_t args = {ctrl->p_cfg->p_context};
    ctrl->p_cfg->p_callback(&args);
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
    const std::uint32_t count = end > base ? static_cast<std::uint32_t>((end - base) / g_pool.stride) : 0;
    g_pool.used.assign(count, false);
    std::memset(&g_pool.free_buffers, 0, sizeof(g_pool.free_buffers));
    tx_semaphore_create(&g_pool.free_buffers, "Message buffers", count);
}

ssp_err_t message_buffer_acquire(sf_message_ctrl_t* p_ctrl, sf_message_header_t** pp_buffer,
                                 sf_message_acquire_cfg_t const* p_cfg, UINT wait_option) {
    (void)p_cfg;
    if (p_ctrl == nullptr || pp_buffer == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    if (p_ctrl->opened != kOpened || p_ctrl != g_pool.ctrl) {
        return SSP_ERR_NOT_OPEN;
    }
    if (tx_semaphore_get(&g_pool.free_buffers, wait_option) != TX_SUCCESS) {
        return SSP_ERR_TIMEOUT;
    }
    for (std::size_t i = 0; i < g_pool.used.size(); ++i) {
        if (!g_pool.used[i]) {
            g_pool.used[i] = true;
            auto* header = reinterpret_cast<sf_message_header_t*>(g_pool.base + i * g_pool.stride);
            std::memset(header, 0, sizeof(*header));
            *pp_buffer = header;
            return SSP_SUCCESS;
        }
    }
    return SSP_ERR_TIMEOUT;
}

ssp_err_t message_buffer_release(sf_message_ctrl_t* p_ctrl, sf_message_header_t* p_buffer) {
    if (p_ctrl == nullptr || p_buffer == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    if (p_ctrl->opened != kOpened || p_ctrl != g_pool.ctrl) {
        return SSP_ERR_NOT_OPEN;
    }
    const auto* p = reinterpret_cast<const std::uint8_t*>(p_buffer);
    if (p < g_pool.base || (p - g_pool.base) % g_pool.stride != 0 ||
        static_cast<std::size_t>((p - g_pool.base) / g_pool.stride) >= g_pool.used.size()) {
        return SSP_ERR_INVALID_POINTER;
    }
    const std::size_t i = static_cast<std::size_t>((p - g_pool.base) / g_pool.stride);
    if (!g_pool.used[i]) {
        return SSP_ERR_INVALID_ARGUMENT;
    }
    g_pool.used[i] = false;
    tx_semaphore_put(&g_pool.free_buffers);
    return SSP_SUCCESS;
}

unsigned message_buffers_total() {
    return static_cast<unsigned>(g_pool.used.size());
}

unsigned message_buffers_in_use() {
    unsigned n = 0;
    for (bool u : g_pool.used) {
        n += u ? 1u : 0u;
    }
    return n;
}

ssp_err_t audio_playback_start(sf_audio_playback_ctrl_t* p_ctrl, sf_audio_playback_data_t* p_data,
                               UINT timeout) {
    (void)timeout;
    if (p_ctrl == nullptr || p_data == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    if (p_ctrl->opened != kOpened) {
        return SSP_ERR_NOT_OPEN;
    }
    const bool valid = p_data->header.event_code == SF_MESSAGE_EVENT_AUDIO_START &&
                       p_data->type.scale_bits_max == 16 && p_data->type.is_signed != 0 &&
                       (p_data->size_bytes % 2u) == 0 &&
                       (p_data->p_data != nullptr || p_data->size_bytes == 0);
    if (valid) {
        ++g_audio_starts;
        sim::AudioOut& out = sim::board().audio();
        out.set_done_handler(&audio_buffer_played, p_ctrl);
        out.queue(static_cast<const std::int16_t*>(p_data->p_data), p_data->size_bytes / 2u);
    }
    if (g_pool.ctrl != nullptr) {
        message_buffer_release(g_pool.ctrl, &p_data->header);
    }
    return valid ? SSP_SUCCESS : SSP_ERR_INVALID_ARGUMENT;
}

unsigned audio_playback_starts() {
    return g_audio_starts;
}

} // namespace tlq::host
