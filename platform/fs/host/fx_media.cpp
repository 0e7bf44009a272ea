// The file system's start and media open on the host. No media driver is attached yet, so the
// open of a volume fails with an I/O error, as it does for a card without a FAT volume.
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
void fx_host_reset() {
    g_initialize_count = 0;
    g_initialize_caller = "";
}
} // namespace tlq::host

extern "C" {

VOID fx_system_initialize(VOID) {
    ++g_initialize_count;
    const TX_THREAD* caller = tx_thread_identify();
    g_initialize_caller = caller != nullptr ? caller->tx_thread_name : "";
}

UINT fx_media_open(FX_MEDIA* media, const CHAR* name, VOID (*driver)(FX_MEDIA* media), VOID* driver_info,
                   VOID* memory, ULONG memory_size) {
    if (media == nullptr || memory == nullptr || memory_size == 0) {
        return FX_PTR_ERROR;
    }
    media->fx_media_id = 0;
    media->fx_media_name = name;
    media->fx_media_driver_entry = driver;
    media->fx_media_driver_info = driver_info;
    media->fx_media_memory_buffer = static_cast<UCHAR*>(memory);
    media->fx_media_memory_size = memory_size;
    return FX_IO_ERROR;
}

} // extern "C"
