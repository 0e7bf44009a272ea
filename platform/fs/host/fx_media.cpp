// The file system's start, and for now a media layer that opens no volume: every open fails with
// an I/O error, as it does for a card without a FAT volume, and every other call finds the media
// not open.
#include "fx_api.h"
#include "sf_el_fx.h"
#include "platform/fs/host/fx_host.h"

namespace {
// Counts the calls of fx_system_initialize since start-up or the last fx_host_reset; nothing else
// changes it.
unsigned g_initialize_count = 0;
// Holds the calling thread's own name pointer, not a copy of the text, and stays "" when the start
// ran outside a thread.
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

// Every call counts, so a second start shows as a count of 2 rather than being ignored;
// tx_thread_identify gives null outside a thread, which keeps the caller "".
VOID fx_system_initialize(VOID) {
    ++g_initialize_count;
    const TX_THREAD* caller = tx_thread_identify();
    g_initialize_caller = caller != nullptr ? caller->tx_thread_name : "";
}

UINT fx_media_open(FX_MEDIA* media, const CHAR* name, VOID (*driver)(FX_MEDIA* media), VOID* driver_info,
                   VOID* memory, ULONG memory_size) {
    // The pointer checks come first, so a null media or buffer, or a zero size, gives FX_PTR_ERROR
    // and leaves the record untouched.
    if (media == nullptr || memory == nullptr || memory_size == 0) {
        return FX_PTR_ERROR;
    }
    // The record keeps the caller's arguments but stays marked closed, and the open then fails
    // with FX_IO_ERROR whatever the driver is; the driver is never called.
    media->fx_media_id = FX_MEDIA_CLOSED_ID;
    media->fx_media_name = name;
    media->fx_media_driver_entry = driver;
    media->fx_media_driver_info = driver_info;
    media->fx_media_memory_buffer = static_cast<UCHAR*>(memory);
    media->fx_media_memory_size = memory_size;
    return FX_IO_ERROR;
}

// Reports an I/O error for every request without reading the driver information, so any instance
// pointer, null included, gives the same result.
VOID SF_EL_FX_BlockDriver(FX_MEDIA* media) {
    media->fx_media_driver_status = FX_IO_ERROR;
}

// Each generated function takes the media first, then the listed parameter types unnamed and
// unread, and returns FX_PTR_ERROR for a null media and FX_MEDIA_NOT_OPEN otherwise; ##__VA_ARGS__
// drops the comma when no types follow the name, as for fx_media_close.
#define FX_STUB_MEDIA(name, ...)                                                                             \
    UINT name(FX_MEDIA* media, ##__VA_ARGS__) {                                                              \
        return media == nullptr ? FX_PTR_ERROR : FX_MEDIA_NOT_OPEN;                                          \
    }
// The same for calls on a file: null gives FX_PTR_ERROR and anything else FX_NOT_OPEN, since no
// open here can succeed.
#define FX_STUB_FILE(name, ...)                                                                              \
    UINT name(FX_FILE* file, ##__VA_ARGS__) {                                                                \
        return file == nullptr ? FX_PTR_ERROR : FX_NOT_OPEN;                                                 \
    }

// fx_file_open comes from the media macro, so it fails with FX_MEDIA_NOT_OPEN without touching the
// FX_FILE it is given.
FX_STUB_MEDIA(fx_media_close)
FX_STUB_MEDIA(fx_media_abort)
FX_STUB_MEDIA(fx_media_flush)
FX_STUB_MEDIA(fx_media_extended_space_available, ULONG64*)
FX_STUB_MEDIA(fx_media_space_available, ULONG*)
FX_STUB_MEDIA(fx_fault_tolerant_enable, VOID*, UINT)
FX_STUB_MEDIA(fx_directory_default_set, const CHAR*)
FX_STUB_MEDIA(fx_directory_create, const CHAR*)
FX_STUB_MEDIA(fx_directory_delete, const CHAR*)
FX_STUB_MEDIA(fx_directory_rename, const CHAR*, const CHAR*)
FX_STUB_MEDIA(fx_directory_name_test, const CHAR*)
FX_STUB_MEDIA(fx_directory_attributes_read, const CHAR*, UINT*)
FX_STUB_MEDIA(fx_directory_attributes_set, const CHAR*, UINT)
FX_STUB_MEDIA(fx_directory_first_entry_find, CHAR*, UINT)
FX_STUB_MEDIA(fx_directory_next_entry_find, CHAR*, UINT)
FX_STUB_MEDIA(fx_directory_first_full_entry_find, CHAR*, UINT, UINT*, ULONG64*, UINT*, UINT*, UINT*, UINT*,
              UINT*, UINT*)
FX_STUB_MEDIA(fx_directory_next_full_entry_find, CHAR*, UINT, UINT*, ULONG64*, UINT*, UINT*, UINT*, UINT*,
              UINT*, UINT*)
FX_STUB_MEDIA(fx_directory_information_get, const CHAR*, UINT*, ULONG64*, UINT*, UINT*, UINT*, UINT*, UINT*,
              UINT*)
FX_STUB_MEDIA(fx_file_create, const CHAR*)
FX_STUB_MEDIA(fx_file_open, FX_FILE*, const CHAR*, UINT)
FX_STUB_MEDIA(fx_file_rename, const CHAR*, const CHAR*)
FX_STUB_MEDIA(fx_file_delete, const CHAR*)
FX_STUB_MEDIA(fx_file_attributes_read, const CHAR*, UINT*)
FX_STUB_MEDIA(fx_file_attributes_set, const CHAR*, UINT)
FX_STUB_FILE(fx_file_close)
FX_STUB_FILE(fx_file_read, VOID*, ULONG, ULONG*)
FX_STUB_FILE(fx_file_write, const VOID*, ULONG)
FX_STUB_FILE(fx_file_seek, ULONG)
FX_STUB_FILE(fx_file_extended_seek, ULONG64)
FX_STUB_FILE(fx_file_relative_seek, ULONG, UINT)
FX_STUB_FILE(fx_file_extended_relative_seek, ULONG64, UINT)
FX_STUB_FILE(fx_file_truncate, ULONG)
FX_STUB_FILE(fx_file_extended_truncate, ULONG64)
FX_STUB_FILE(fx_file_truncate_release, ULONG)
FX_STUB_FILE(fx_file_extended_truncate_release, ULONG64)

UINT fx_media_format(FX_MEDIA* media, VOID (*)(FX_MEDIA*), VOID*, UCHAR*, UINT, const CHAR*, UINT, UINT, UINT,
                     ULONG, UINT, UINT, UINT, UINT) {
    // Formatting fails like an open: a null media is a pointer error, any other an I/O error, and
    // none of the arguments is read.
    return media == nullptr ? FX_PTR_ERROR : FX_IO_ERROR;
}

} // extern "C"
