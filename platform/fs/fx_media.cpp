// Media calls: open (the volume found directly in sector 0 or in the first FAT partition of a
// partition table), close, abort, flush, free space, the default directory.
#include <string.h>

#include "fx_internal.h"

namespace fx {

// The lock, its ready marker and the open generation survive the zeroing. A thread waiting on the
// semaphore still finds it valid, and files from an earlier open keep an older generation, which
// lock_file rejects.
void media_reset(FX_MEDIA* media) {
    TX_SEMAPHORE lock = media->fx_media_lock;
    const ULONG ready = media->fx_media_lock_ready;
    const ULONG generation = media->fx_media_open_generation;
    memset(static_cast<void*>(media), 0, sizeof(*media));
    media->fx_media_lock = lock;
    media->fx_media_lock_ready = ready;
    media->fx_media_open_generation = generation;
    media->fx_media_id = FX_MEDIA_CLOSED_ID;
}

// On success this returns with the media lock held, and the caller must unlock. Every failure
// after the lock is taken unlocks before returning.
UINT media_begin(FX_MEDIA* media, VOID (*driver)(FX_MEDIA* media), VOID* driver_info, VOID* memory,
                 ULONG memory_size) {
    if (media == nullptr || driver == nullptr || memory == nullptr) {
        return FX_PTR_ERROR;
    }
    if (media->fx_media_id == FX_MEDIA_ID || !lock_prepare(media) || !lock_take(media)) {
        return FX_PTR_ERROR;
    }
    // The id is checked again after the wait, because another open may have finished while this
    // call waited for the lock.
    if (media->fx_media_id == FX_MEDIA_ID) {
        unlock(media);
        return FX_PTR_ERROR;
    }
    media_reset(media);
    media->fx_media_driver_entry = driver;
    media->fx_media_driver_info = driver_info;
    media->fx_media_memory_buffer = static_cast<UCHAR*>(memory);
    media->fx_media_memory_size = memory_size;
    // The driver is initialized only after the reset and the new entry, info and memory are
    // stored, so it sees a fresh record.
    if (driver_request(media, FX_DRIVER_INIT) != FX_SUCCESS) {
        unlock(media);
        return FX_IO_ERROR;
    }
    return FX_SUCCESS;
}

namespace {

// Finds and checks the volume; the media memory holds sector 0 on entry.
UINT mount(FX_MEDIA* media, ULONG sector_size) {
    UCHAR* buffer = media->fx_media_memory_buffer;
    Geometry g;
    ULONG start = 0;
    // A limit of 0 means the driver gave no size, and then no bound is checked against it.
    ULONG limit = media->fx_media_driver_total_sectors;
    // If sector 0 does not decode as a boot record, it is read as a partition table, and the first
    // FAT partition's start and length must lie inside the limit.
    if (!boot_decode(buffer, sector_size, &g)) {
        ULONG count = 0;
        if (!mbr_first_fat_partition(buffer, &start, &count) ||
            (limit != 0 && (start >= limit || count > limit - start))) {
            return FX_MEDIA_INVALID;
        }
        const UINT status = driver_read(media, start, 1, buffer, FX_BOOT_SECTOR);
        if (status != FX_SUCCESS) {
            return status;
        }
        // The partition's own boot record must decode and must claim no more sectors than the
        // partition holds.
        if (!boot_decode(buffer, sector_size, &g) || g.total_sectors > count) {
            return FX_MEDIA_INVALID;
        }
    }
    // The sum is taken in 64 bits because sector numbers are ULONG. Example: start 2048 with
    // 0xFFFFF800 sectors reaches 2^32 and is rejected.
    if (uint64_t{start} + g.total_sectors > 0xFFFFFFFFu ||
        (limit != 0 && uint64_t{start} + g.total_sectors > limit)) {
        return FX_MEDIA_INVALID;
    }
    media->fx_media_fat_type = g.fat_type;
    media->fx_media_hidden_sectors = start;
    media->fx_media_total_sectors = g.total_sectors;
    media->fx_media_bytes_per_sector = g.bytes_per_sector;
    media->fx_media_sectors_per_cluster = g.sectors_per_cluster;
    media->fx_media_reserved_sectors = g.reserved_sectors;
    media->fx_media_number_of_FATs = g.number_of_fats;
    media->fx_media_active_FAT = g.active_fat;
    media->fx_media_FAT_mirrored = g.mirrored ? 1 : 0;
    media->fx_media_sectors_per_FAT = g.sectors_per_fat;
    // The root directory follows the reserved sectors and every FAT copy. Example: 32 reserved
    // sectors and 2 FATs of 1000 sectors each give 2032.
    media->fx_media_root_sector_start = g.reserved_sectors + g.number_of_fats * g.sectors_per_fat;
    media->fx_media_root_sectors = g.root_sectors;
    media->fx_media_root_cluster_32 = g.root_cluster;
    media->fx_media_data_sector_start = g.data_sector_start;
    media->fx_media_total_clusters = g.total_clusters;
    media->fx_media_FSInfo_sector = g.fsinfo_sector;
    media->fx_media_cluster_search_start = 2;
    // The cache takes as many whole sectors as the memory holds, up to FX_MAX_CACHE_SECTORS.
    // Example: 4096 bytes of 512-byte sectors give 8 slots.
    ULONG slots = media->fx_media_memory_size / g.bytes_per_sector;
    media->fx_media_cache_slots = slots < FX_MAX_CACHE_SECTORS ? slots : FX_MAX_CACHE_SECTORS;
    if (g.fsinfo_sector != 0) {
        // The hint of where free clusters start is taken; the free count is counted for queries.
        ULONG slot = 0;
        const UINT status =
            cache_get(media, volume_sector(media, g.fsinfo_sector), FX_BOOT_SECTOR, Fill::Read, &slot);
        if (status != FX_SUCCESS) {
            return status;
        }
        const UCHAR* s = cache_data(media, slot);
        // All three FSInfo signatures must match. Otherwise the FSInfo sector is dropped by
        // setting it to 0, and the search start stays at cluster 2.
        if (le32(s) == 0x41615252u && le32(s + 484) == 0x61417272u && le32(s + 508) == 0xAA550000u) {
            const ULONG hint = le32(s + 492);
            // A hint that is not a valid cluster is ignored.
            if (cluster_valid(media, hint)) {
                media->fx_media_cluster_search_start = hint;
            }
            // The free count is carried on as the FSInfo's own (space queries count for
            // themselves): a volume closed with a true count keeps a true one.
            const ULONG free_clusters = le32(s + 488);
            // A count above the volume's total clusters is not kept, so the FSInfo count stays
            // marked not valid.
            if (free_clusters <= g.total_clusters) {
                media->fx_media_fsinfo_free_clusters = free_clusters;
                media->fx_media_fsinfo_free_valid = 1;
            }
        } else {
            media->fx_media_FSInfo_sector = 0;
        }
    }
    return FX_SUCCESS;
}

UINT commit_open_files(FX_MEDIA* media) {
    // Files are committed one at a time and the cache is written back last. The first failure
    // stops the loop, so later files are not committed and the cache is not written back.
    for (FX_FILE* f = media->fx_media_opened_file_list; f != nullptr; f = f->fx_file_next_opened) {
        if (f->fx_file_open_mode == FX_OPEN_FOR_WRITE) {
            const UINT status = file_commit(f);
            if (status != FX_SUCCESS) {
                return status;
            }
        }
    }
    return cache_write_back(media);
}

void mark_closed(FX_MEDIA* media) {
    // The id is closed while the lock is held. lock_media checks the id again after its wait, so
    // threads queued on the lock get FX_MEDIA_NOT_OPEN. The semaphore itself is kept.
    media->fx_media_id = FX_MEDIA_CLOSED_ID;
    media->fx_media_opened_file_list = nullptr;
    cache_invalidate(media);
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" {

UINT fx_media_open(FX_MEDIA* media, const CHAR* name, VOID (*driver)(FX_MEDIA* media), VOID* driver_info,
                   VOID* memory, ULONG memory_size) {
    // From here until the unlock calls below, this thread holds the media lock taken by
    // media_begin.
    UINT status = media_begin(media, driver, driver_info, memory, memory_size);
    if (status != FX_SUCCESS) {
        return status;
    }
    media->fx_media_name = name;
    // A driver sector size of 0 means 512.
    const ULONG sector_size =
        media->fx_media_driver_sector_size == 0 ? 512 : media->fx_media_driver_sector_size;
    // The buffer must hold at least one sector. The size must then be a power of two from 512 to
    // FX_MAX_SECTOR_SIZE. Example: 1536 & 1535 is 1024, so 1536 is rejected.
    if (sector_size > memory_size) {
        status = FX_BUFFER_ERROR;
    } else if (sector_size < 512 || sector_size > FX_MAX_SECTOR_SIZE ||
               (sector_size & (sector_size - 1)) != 0) {
        status = FX_MEDIA_INVALID;
    } else {
        status = driver_read(media, 0, 1, media->fx_media_memory_buffer, FX_BOOT_SECTOR);
        if (status == FX_SUCCESS) {
            status = mount(media, sector_size);
        }
    }
    // On failure the id stays FX_MEDIA_CLOSED_ID, as media_reset set it, so the record can be
    // opened again.
    if (status != FX_SUCCESS) {
        (void)driver_request(media, FX_DRIVER_UNINIT);
        cache_invalidate(media);
        unlock(media);
        return status;
    }
    // The generation is raised before the id is set, so files from the earlier open fail
    // lock_file.
    ++media->fx_media_open_generation;
    media->fx_media_id = FX_MEDIA_ID;
    unlock(media);
    return FX_SUCCESS;
}

UINT fx_media_close(FX_MEDIA* media) {
    UINT status = lock_media(media);
    if (status != FX_SUCCESS) {
        return status;
    }
    status = commit_open_files(media);
    // If a commit fails, the media stays open and is unlocked, so the close can be tried again.
    if (status != FX_SUCCESS) {
        unlock(media);
        return status;
    }
    (void)driver_request(media, FX_DRIVER_FLUSH);
    (void)driver_request(media, FX_DRIVER_UNINIT);
    mark_closed(media);
    unlock(media);
    return FX_SUCCESS;
}

// Abort commits no files and does not write the cache back before the media is marked closed.
UINT fx_media_abort(FX_MEDIA* media) {
    const UINT status = lock_media(media);
    if (status != FX_SUCCESS) {
        return status;
    }
    (void)driver_request(media, FX_DRIVER_ABORT);
    (void)driver_request(media, FX_DRIVER_UNINIT);
    mark_closed(media);
    unlock(media);
    return FX_SUCCESS;
}

UINT fx_media_flush(FX_MEDIA* media) {
    UINT status = lock_media(media);
    if (status != FX_SUCCESS) {
        return status;
    }
    // Flush runs the same commit and write-back as close, but it leaves the media open.
    status = commit_open_files(media);
    if (status == FX_SUCCESS) {
        status = driver_request(media, FX_DRIVER_FLUSH);
    }
    unlock(media);
    return status;
}

UINT fx_media_extended_space_available(FX_MEDIA* media, ULONG64* available_bytes) {
    if (available_bytes == nullptr) {
        return FX_PTR_ERROR;
    }
    UINT status = lock_media(media);
    if (status != FX_SUCCESS) {
        return status;
    }
    // The free clusters are counted from the FAT only when the record does not already mark the
    // count as known.
    if (!media->fx_media_available_known) {
        status = fat_count_free(media);
    }
    if (status == FX_SUCCESS) {
        *available_bytes = ULONG64{media->fx_media_available_clusters} * cluster_bytes(media);
    }
    unlock(media);
    return status;
}

UINT fx_media_space_available(FX_MEDIA* media, ULONG* available_bytes) {
    if (available_bytes == nullptr) {
        return FX_PTR_ERROR;
    }
    ULONG64 bytes = 0;
    const UINT status = fx_media_extended_space_available(media, &bytes);
    if (status == FX_SUCCESS) {
        *available_bytes = bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<ULONG>(bytes);
    }
    return status;
}

UINT fx_fault_tolerant_enable(FX_MEDIA* media, VOID* memory, UINT memory_size) {
    (void)memory;
    (void)memory_size;
    const UINT status = lock_media(media);
    if (status == FX_SUCCESS) {
        unlock(media);
    }
    return status;
}

UINT fx_directory_default_set(FX_MEDIA* media, const CHAR* path) {
    UINT status = lock_media(media);
    if (status != FX_SUCCESS) {
        return status;
    }
    ULONG dir = 0;
    // A null path sets the default directory to 0.
    if (path != nullptr) {
        Resolved r;
        status = path_resolve(media, path, &r);
        if (status == FX_SUCCESS) {
            // For a path that names a directory, such as one ending in a separator, its resolved
            // parent is taken directly.
            if (r.names_dir) {
                dir = r.parent;
            } else {
                DirEntry e;
                status = dir_find(media, r.parent, r.name, r.length, &e);
                // A missing last name is reported as FX_INVALID_PATH, not as FX_NOT_FOUND.
                if (status == FX_NOT_FOUND) {
                    status = FX_INVALID_PATH;
                }
                if (status == FX_SUCCESS) {
                    status = dir_of_entry(media, &e, &dir);
                }
            }
        }
    }
    if (status == FX_SUCCESS) {
        media->fx_media_default_dir_cluster = dir;
        // Any active directory search is reset, because it belonged to the previous default
        // directory.
        media->fx_media_search_active = 0;
    }
    unlock(media);
    return status;
}

} // extern "C"
