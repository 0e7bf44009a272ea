// The sector cache in the media memory. It keeps FAT and directory sectors, and data sectors that
// a call fills only in part, until they must leave. A write-back writes dirty sectors in the
// order that keeps the volume consistent when power fails between two writes: file data first,
// then FAT sectors (every copy of one sector one after the other), then directory sectors.
//
// A victim is a clean slot when there is one (the least recently used), else the least recently
// used dirty FAT sector, else a dirty data sector, else a directory sector. A FAT sector may go
// ahead of data because no directory entry names a cluster before its file is committed (the
// chain a file adds stays apart from the recorded one until then); a directory sector goes only
// after every dirty data and FAT sector, since it may name clusters that only the FAT allocates.
#include <string.h>

#include "fx_internal.h"

namespace fx {

namespace {

// Order of eviction among dirty sectors.
UINT rank(UINT type) {
    switch (type) {
    case FX_FAT_SECTOR:
        return 0;
    case FX_DATA_SECTOR:
        return 1;
    case FX_DIRECTORY_SECTOR:
        return 2;
    default:
        return 3;
    }
}

UINT slot_write(FX_MEDIA* media, ULONG slot) {
    FX_CACHE_SLOT& s = media->fx_media_cache[slot];
    const UCHAR* data = cache_data(media, slot);
    if (s.fx_cache_type == FX_FAT_SECTOR) {
        // The slot holds a sector of the active copy; every mirrored copy gets the same bytes.
        const ULONG fat_size = media->fx_media_sectors_per_FAT;
        const ULONG base = s.fx_cache_sector - media->fx_media_active_FAT * fat_size;
        for (ULONG copy = 0; copy < media->fx_media_number_of_FATs; ++copy) {
            if (!media->fx_media_FAT_mirrored && copy != media->fx_media_active_FAT) {
                continue;
            }
            const UINT status = driver_write(media, base + copy * fat_size, 1, data, FX_FAT_SECTOR);
            if (status != FX_SUCCESS) {
                return status;
            }
        }
    } else {
        const UINT status = driver_write(media, s.fx_cache_sector, 1, data, s.fx_cache_type);
        if (status != FX_SUCCESS) {
            return status;
        }
    }
    s.fx_cache_dirty = 0;
    return FX_SUCCESS;
}

ULONG find(const FX_MEDIA* media, ULONG sector) {
    for (ULONG i = 0; i < media->fx_media_cache_slots; ++i) {
        const FX_CACHE_SLOT& s = media->fx_media_cache[i];
        if (s.fx_cache_valid && s.fx_cache_sector == sector) {
            return i;
        }
    }
    return media->fx_media_cache_slots;
}

ULONG victim(const FX_MEDIA* media) {
    ULONG best = 0;
    UINT best_class = 0xFFFFFFFFu;
    ULONG best_age = 0;
    for (ULONG i = 0; i < media->fx_media_cache_slots; ++i) {
        const FX_CACHE_SLOT& s = media->fx_media_cache[i];
        if (!s.fx_cache_valid) {
            return i;
        }
        const UINT cls = s.fx_cache_dirty ? 1 + rank(s.fx_cache_type) : 0;
        if (cls < best_class || (cls == best_class && s.fx_cache_age < best_age)) {
            best = i;
            best_class = cls;
            best_age = s.fx_cache_age;
        }
    }
    return best;
}

UINT write_class(FX_MEDIA* media, UINT type) {
    for (ULONG i = 0; i < media->fx_media_cache_slots; ++i) {
        const FX_CACHE_SLOT& s = media->fx_media_cache[i];
        if (s.fx_cache_valid && s.fx_cache_dirty && s.fx_cache_type == type) {
            const UINT status = slot_write(media, i);
            if (status != FX_SUCCESS) {
                return status;
            }
        }
    }
    return FX_SUCCESS;
}

} // namespace

UINT cache_get(FX_MEDIA* media, ULONG sector, UINT type, Fill fill, ULONG* slot) {
    ULONG i = find(media, sector);
    if (i < media->fx_media_cache_slots) {
        FX_CACHE_SLOT& s = media->fx_media_cache[i];
        if (!s.fx_cache_dirty) {
            s.fx_cache_type = static_cast<UCHAR>(type);
        }
        if (fill == Fill::Zero) {
            memset(cache_data(media, i), 0, media->fx_media_bytes_per_sector);
        }
        s.fx_cache_age = ++media->fx_media_cache_clock;
        ++media->fx_media_cache_hits;
        *slot = i;
        return FX_SUCCESS;
    }
    ++media->fx_media_cache_misses;
    i = victim(media);
    FX_CACHE_SLOT& s = media->fx_media_cache[i];
    if (s.fx_cache_valid && s.fx_cache_dirty) {
        UINT status = FX_SUCCESS;
        if (s.fx_cache_type == FX_DIRECTORY_SECTOR) {
            status = cache_write_back_fat(media);
        }
        if (status == FX_SUCCESS) {
            status = slot_write(media, i);
        }
        if (status != FX_SUCCESS) {
            return status;
        }
    }
    s.fx_cache_valid = 0;
    UCHAR* data = cache_data(media, i);
    if (fill == Fill::Read) {
        const UINT status = driver_read(media, sector, 1, data, type);
        if (status != FX_SUCCESS) {
            return status;
        }
    } else {
        memset(data, 0, media->fx_media_bytes_per_sector);
    }
    s.fx_cache_sector = sector;
    s.fx_cache_valid = 1;
    s.fx_cache_dirty = 0;
    s.fx_cache_type = static_cast<UCHAR>(type);
    s.fx_cache_age = ++media->fx_media_cache_clock;
    *slot = i;
    return FX_SUCCESS;
}

void cache_dirty(FX_MEDIA* media, ULONG slot) {
    media->fx_media_cache[slot].fx_cache_dirty = 1;
}

UINT cache_write_now(FX_MEDIA* media, ULONG slot) {
    return slot_write(media, slot);
}

void cache_discard(FX_MEDIA* media, ULONG sector, ULONG count) {
    for (ULONG i = 0; i < media->fx_media_cache_slots; ++i) {
        FX_CACHE_SLOT& s = media->fx_media_cache[i];
        if (s.fx_cache_valid && s.fx_cache_sector >= sector && s.fx_cache_sector - sector < count) {
            s.fx_cache_valid = 0;
            s.fx_cache_dirty = 0;
        }
    }
}

UINT cache_write_range(FX_MEDIA* media, ULONG sector, ULONG count) {
    for (ULONG i = 0; i < media->fx_media_cache_slots; ++i) {
        const FX_CACHE_SLOT& s = media->fx_media_cache[i];
        if (s.fx_cache_valid && s.fx_cache_dirty && s.fx_cache_sector >= sector &&
            s.fx_cache_sector - sector < count) {
            const UINT status = slot_write(media, i);
            if (status != FX_SUCCESS) {
                return status;
            }
        }
    }
    return FX_SUCCESS;
}

UINT cache_write_back_fat(FX_MEDIA* media) {
    const UINT status = write_class(media, FX_DATA_SECTOR);
    return status != FX_SUCCESS ? status : write_class(media, FX_FAT_SECTOR);
}

UINT cache_write_back(FX_MEDIA* media) {
    UINT status = cache_write_back_fat(media);
    if (status == FX_SUCCESS) {
        status = write_class(media, FX_DIRECTORY_SECTOR);
    }
    if (status == FX_SUCCESS && media->fx_media_fsinfo_state != 0) {
        status = fsinfo_write_true_count(media);
    }
    return status;
}

void cache_invalidate(FX_MEDIA* media) {
    for (ULONG i = 0; i < FX_MAX_CACHE_SECTORS; ++i) {
        media->fx_media_cache[i] = FX_CACHE_SLOT{};
    }
}

} // namespace fx
