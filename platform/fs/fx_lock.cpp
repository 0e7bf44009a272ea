// The media lock: a kernel semaphore of count 1 in the media record, created with the first open
// and kept for the record's life, so that a thread waiting on it while another closes the media
// still finds it valid afterwards.
#include "fx_internal.h"

namespace fx {

namespace {
constexpr ULONG kLockReady = 0x4C4F434Bu; // "LOCK"
} // namespace

bool lock_prepare(FX_MEDIA* media) {
    if (media->fx_media_lock_ready == kLockReady &&
        tx_semaphore_info_get(&media->fx_media_lock, nullptr, nullptr, nullptr, nullptr, nullptr) ==
            TX_SUCCESS) {
        return true;
    }
    if (tx_semaphore_create(&media->fx_media_lock, "fx media", 1) != TX_SUCCESS) {
        return false;
    }
    media->fx_media_lock_ready = kLockReady;
    return true;
}

bool lock_take(FX_MEDIA* media) {
    return tx_semaphore_get(&media->fx_media_lock, TX_WAIT_FOREVER) == TX_SUCCESS;
}

void unlock(FX_MEDIA* media) {
    // A lock this call holds is given back; the kernel refuses only a lock that is no lock.
    (void)tx_semaphore_put(&media->fx_media_lock);
}

UINT lock_media(FX_MEDIA* media) {
    if (media == nullptr) {
        return FX_PTR_ERROR;
    }
    if (media->fx_media_id != FX_MEDIA_ID || media->fx_media_lock_ready != kLockReady || !lock_take(media)) {
        return FX_MEDIA_NOT_OPEN;
    }
    // A close may have run while this call waited.
    if (media->fx_media_id != FX_MEDIA_ID) {
        unlock(media);
        return FX_MEDIA_NOT_OPEN;
    }
    return FX_SUCCESS;
}

UINT lock_file(FX_FILE* file) {
    if (file == nullptr) {
        return FX_PTR_ERROR;
    }
    if (file->fx_file_id != FX_FILE_ID) {
        return FX_NOT_OPEN;
    }
    FX_MEDIA* media = file->fx_file_media_ptr;
    const UINT status = lock_media(media);
    if (status != FX_SUCCESS) {
        return status;
    }
    if (file->fx_file_media_generation != media->fx_media_open_generation) {
        unlock(media);
        return FX_MEDIA_NOT_OPEN;
    }
    if (file->fx_file_id != FX_FILE_ID) {
        unlock(media);
        return FX_NOT_OPEN;
    }
    return FX_SUCCESS;
}

} // namespace fx
