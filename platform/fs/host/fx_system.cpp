// The file system's start on the host, counted for the start-up tests.
#include "fx_api.h"
#include "platform/fs/host/fx_host.h"

namespace {
unsigned g_initialize_count = 0;
const char* g_initialize_caller = "";
} // namespace

namespace tlq::host {
unsigned fx_system_initialize_count() {
    return g_initialize_count;
}
const char* fx_system_initialize_caller() {
    return g_initialize_caller;
}
void fx_media_record_end(FX_MEDIA* media) {
    if (media->fx_media_id == FX_MEDIA_ID) {
        (void)fx_media_abort(media);
    }
    // A lock of an earlier kernel run (the kernel was reset since) is gone already.
    if (media->fx_media_lock_ready != 0 && tx_semaphore_info_get(&media->fx_media_lock, nullptr, nullptr,
                                                                 nullptr, nullptr, nullptr) == TX_SUCCESS) {
        (void)tx_semaphore_delete(&media->fx_media_lock);
    }
    media->fx_media_lock_ready = 0;
}

void fx_host_reset() {
    g_initialize_count = 0;
    g_initialize_caller = "";
}
} // namespace tlq::host

extern "C" VOID fx_system_initialize(VOID) {
    ++g_initialize_count;
    const TX_THREAD* caller = tx_thread_identify();
    g_initialize_caller = caller != nullptr ? caller->tx_thread_name : "";
}
