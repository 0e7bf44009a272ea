// FAT entries and chains: reading and writing entries of FAT12, FAT16 and FAT32 through the
// cache, following chains with every link checked, allocating and freeing clusters, counting the
// free ones and the FAT32 FSInfo free count.
#include "fx_internal.h"

namespace fx {

namespace {

// The three marks are checked at offsets 0, 484 and 508 before a sector is treated as FSInfo;
// kFsInfoUnknown is the free count written while the true one is not known.
constexpr ULONG kFsInfoLead = 0x41615252u;
constexpr ULONG kFsInfoStruct = 0x61417272u;
constexpr ULONG kFsInfoTrail = 0xAA550000u;
constexpr ULONG kFsInfoUnknown = 0xFFFFFFFFu;

// Byte offset of a cluster's entry in the FAT.
ULONG entry_offset(const FX_MEDIA* media, ULONG cluster) {
    switch (media->fx_media_fat_type) {
    case 12:
        return cluster + cluster / 2;
    case 16:
        return cluster * 2;
    default:
        return cluster * 4;
    }
}

// The entry lies in the active FAT copy, after the reserved sectors; for example, 512-byte
// sectors, 32 reserved sectors, active FAT 0 and byte 1000 give relative sector 33, which
// volume_sector then maps.
ULONG fat_sector(const FX_MEDIA* media, ULONG byte_offset) {
    return volume_sector(media, media->fx_media_reserved_sectors +
                                    media->fx_media_active_FAT * media->fx_media_sectors_per_FAT +
                                    byte_offset / media->fx_media_bytes_per_sector);
}

// The cached FAT byte at an offset.
UINT fat_byte(FX_MEDIA* media, ULONG byte_offset, UCHAR** byte, ULONG* slot) {
    // Returns a pointer into the cache slot; it stays valid only until the cache reuses that slot.
    const UINT status = cache_get(media, fat_sector(media, byte_offset), FX_FAT_SECTOR, Fill::Read, slot);
    if (status == FX_SUCCESS) {
        *byte = cache_data(media, *slot) + byte_offset % media->fx_media_bytes_per_sector;
    }
    return status;
}

// Any value at or above this counts as end of chain, while fat_eoc is the single value written to
// mark one.
ULONG eoc_first(const FX_MEDIA* media) {
    switch (media->fx_media_fat_type) {
    case 12:
        return 0xFF8u;
    case 16:
        return 0xFFF8u;
    default:
        return 0x0FFFFFF8u;
    }
}

// Counts free entries in [first, last], or finds the first one when `find` is set.
UINT scan_free(FX_MEDIA* media, ULONG first, ULONG last, bool find, ULONG* found, ULONG* count) {
    const ULONG width = media->fx_media_fat_type == 32 ? 4 : 2;
    ULONG cluster = first;
    while (cluster <= last) {
        // FAT12 entries can straddle sectors, so each one goes through fat_get.
        if (media->fx_media_fat_type == 12) {
            ULONG value = 0;
            const UINT status = fat_get(media, cluster, &value);
            if (status != FX_SUCCESS) {
                return status;
            }
            if (value == 0) {
                ++*count;
                if (find) {
                    *found = cluster;
                    return FX_SUCCESS;
                }
            }
            ++cluster;
            continue;
        }
        // FAT16 and FAT32: one cached sector at a time.
        const ULONG offset = entry_offset(media, cluster);
        ULONG slot = 0;
        UCHAR* byte = nullptr;
        const UINT status = fat_byte(media, offset, &byte, &slot);
        if (status != FX_SUCCESS) {
            return status;
        }
        // This is the number of entries left in the current sector: with 512-byte sectors, FAT16
        // cluster 200 sits at byte 400, leaving (512 - 400) / 2 = 56 entries, clusters 200 to 255,
        // read from one cached sector.
        const ULONG in_sector =
            (media->fx_media_bytes_per_sector - offset % media->fx_media_bytes_per_sector) / width;
        for (ULONG i = 0; i < in_sector && cluster <= last; ++i, ++cluster, byte += width) {
            // The top four bits of a FAT32 entry are masked off before testing for free.
            const ULONG value = width == 4 ? (le32(byte) & 0x0FFFFFFFu) : le16(byte);
            if (value == 0) {
                ++*count;
                if (find) {
                    *found = cluster;
                    return FX_SUCCESS;
                }
            }
        }
    }
    return FX_SUCCESS;
}

} // namespace

ULONG fat_eoc(const FX_MEDIA* media) {
    switch (media->fx_media_fat_type) {
    case 12:
        return 0xFFFu;
    case 16:
        return 0xFFFFu;
    default:
        return 0x0FFFFFFFu;
    }
}

UINT fat_get(FX_MEDIA* media, ULONG cluster, ULONG* value) {
    const ULONG offset = entry_offset(media, cluster);
    UCHAR* byte = nullptr;
    ULONG slot = 0;
    UINT status = fat_byte(media, offset, &byte, &slot);
    if (status != FX_SUCCESS) {
        return status;
    }
    switch (media->fx_media_fat_type) {
    case 12: {
        const ULONG low = *byte;
        // The entry may straddle two sectors.
        status = fat_byte(media, offset + 1, &byte, &slot);
        if (status != FX_SUCCESS) {
            return status;
        }
        const ULONG both = low | static_cast<ULONG>(*byte) << 8;
        *value = (cluster & 1) ? both >> 4 : both & 0xFFFu;
        break;
    }
    case 16:
        *value = le16(byte);
        break;
    default:
        *value = le32(byte) & 0x0FFFFFFFu;
        break;
    }
    return FX_SUCCESS;
}

UINT fat_set(FX_MEDIA* media, ULONG cluster, ULONG value) {
    // The unknown count is written straight to the media before the FAT change is dirtied, and
    // state 1 keeps later changes from writing it again.
    if (media->fx_media_fsinfo_state == 0 && media->fx_media_FSInfo_sector != 0) {
        // The first change of the FAT since the FSInfo count was last written: the media says
        // "unknown" until the next write-back ends with the true count.
        const UINT status = fsinfo_write(media, false);
        if (status != FX_SUCCESS) {
            return status;
        }
    }
    const ULONG offset = entry_offset(media, cluster);
    UCHAR* byte = nullptr;
    ULONG slot = 0;
    UINT status = fat_byte(media, offset, &byte, &slot);
    if (status != FX_SUCCESS) {
        return status;
    }
    switch (media->fx_media_fat_type) {
    case 12:
        // An odd cluster keeps the low nibble of its first byte, which belongs to the even cluster
        // before it; an even cluster keeps the high nibble of its second byte, which belongs to
        // the next odd cluster.
        if (cluster & 1) {
            *byte = static_cast<UCHAR>((*byte & 0x0Fu) | ((value << 4) & 0xF0u));
        } else {
            *byte = static_cast<UCHAR>(value);
        }
        cache_dirty(media, slot);
        status = fat_byte(media, offset + 1, &byte, &slot);
        if (status != FX_SUCCESS) {
            return status;
        }
        if (cluster & 1) {
            *byte = static_cast<UCHAR>(value >> 4);
        } else {
            *byte = static_cast<UCHAR>((*byte & 0xF0u) | ((value >> 8) & 0x0Fu));
        }
        break;
    case 16:
        put16(byte, value);
        break;
    default:
        // The top four bits are reserved and kept.
        put32(byte, (le32(byte) & 0xF0000000u) | (value & 0x0FFFFFFFu));
        break;
    }
    cache_dirty(media, slot);
    return FX_SUCCESS;
}

UINT fat_next(FX_MEDIA* media, ULONG cluster, ULONG* next) {
    if (!cluster_valid(media, cluster)) {
        return FX_FILE_CORRUPT;
    }
    ULONG value = 0;
    const UINT status = fat_get(media, cluster, &value);
    if (status != FX_SUCCESS) {
        return status;
    }
    // An end-of-chain value is reported as next = 0 with success.
    if (value >= eoc_first(media)) {
        *next = 0;
        return FX_SUCCESS;
    }
    // A link that fails cluster_valid is reported as corruption instead of being followed.
    if (!cluster_valid(media, value)) {
        return FX_FILE_CORRUPT;
    }
    *next = value;
    return FX_SUCCESS;
}

UINT fat_allocate(FX_MEDIA* media, ULONG* cluster) {
    // Clusters are numbered from 2, so the last one is total_clusters + 1.
    const ULONG last = media->fx_media_total_clusters + 1;
    ULONG start = media->fx_media_cluster_search_start;
    if (!cluster_valid(media, start)) {
        start = 2;
    }
    ULONG found = 0;
    ULONG count = 0;
    // The search runs from the saved start to the last cluster, then wraps to cover 2 through
    // start - 1.
    UINT status = scan_free(media, start, last, true, &found, &count);
    if (status == FX_SUCCESS && found == 0 && start > 2) {
        status = scan_free(media, 2, start - 1, true, &found, &count);
    }
    if (status != FX_SUCCESS) {
        return status;
    }
    if (found == 0) {
        // When nothing is free, both known counts are set to 0.
        if (media->fx_media_available_known) {
            media->fx_media_available_clusters = 0;
        }
        if (media->fx_media_fsinfo_free_valid) {
            media->fx_media_fsinfo_free_clusters = 0;
        }
        return FX_NO_MORE_SPACE;
    }
    status = fat_set(media, found, fat_eoc(media));
    if (status != FX_SUCCESS) {
        return status;
    }
    if (media->fx_media_available_known && media->fx_media_available_clusters > 0) {
        --media->fx_media_available_clusters;
    }
    if (media->fx_media_fsinfo_free_valid && media->fx_media_fsinfo_free_clusters > 0) {
        --media->fx_media_fsinfo_free_clusters;
    }
    // The next search starts after the cluster just found, or wraps to 2 when that cluster was the
    // last one.
    media->fx_media_cluster_search_start = found + 1 <= last ? found + 1 : 2;
    *cluster = found;
    return FX_SUCCESS;
}

UINT fat_free_chain(FX_MEDIA* media, ULONG first) {
    ULONG cluster = first;
    // The step limit stops a chain that loops back on itself from running forever.
    for (ULONG steps = 0; cluster_valid(media, cluster) && steps < media->fx_media_total_clusters; ++steps) {
        ULONG value = 0;
        UINT status = fat_get(media, cluster, &value);
        if (status != FX_SUCCESS) {
            return status;
        }
        if (value == 0) {
            break; // already free: a damaged chain ends here
        }
        status = fat_set(media, cluster, 0);
        if (status != FX_SUCCESS) {
            return status;
        }
        free_counts_add(media, 1);
        // Whatever the cache still holds of the cluster's data is dropped with it.
        cache_discard(media, cluster_sector(media, cluster), media->fx_media_sectors_per_cluster);
        driver_release(media, cluster_sector(media, cluster), media->fx_media_sectors_per_cluster);
        // The end-of-chain cluster is freed before the loop stops.
        if (value >= eoc_first(media)) {
            break;
        }
        cluster = value;
    }
    return FX_SUCCESS;
}

// Only counts that are already known are raised; an unknown count stays unknown.
void free_counts_add(FX_MEDIA* media, ULONG clusters) {
    if (media->fx_media_available_known) {
        media->fx_media_available_clusters += clusters;
    }
    if (media->fx_media_fsinfo_free_valid) {
        media->fx_media_fsinfo_free_clusters += clusters;
    }
}

// A full scan from cluster 2 to the last cluster; afterwards the available count is known.
UINT fat_count_free(FX_MEDIA* media) {
    ULONG found = 0;
    ULONG count = 0;
    const UINT status = scan_free(media, 2, media->fx_media_total_clusters + 1, false, &found, &count);
    if (status == FX_SUCCESS) {
        media->fx_media_available_clusters = count;
        media->fx_media_available_known = 1;
    }
    return status;
}

// A known write stores the available count if that is known, otherwise the last FSInfo count, and
// resets state to 0; an unknown write stores kFsInfoUnknown and sets state to 1. Offset 492 gets
// the next search start, and the sector is written at once.
UINT fsinfo_write(FX_MEDIA* media, bool known) {
    ULONG slot = 0;
    const UINT status = cache_get(media, volume_sector(media, media->fx_media_FSInfo_sector), FX_BOOT_SECTOR,
                                  Fill::Read, &slot);
    if (status != FX_SUCCESS) {
        return status;
    }
    UCHAR* s = cache_data(media, slot);
    // A sector without all three marks is not rewritten, and clearing fx_media_FSInfo_sector stops
    // fat_set from trying again.
    if (le32(s) != kFsInfoLead || le32(s + 484) != kFsInfoStruct || le32(s + 508) != kFsInfoTrail) {
        media->fx_media_FSInfo_sector = 0; // not an FSInfo sector after all: left alone
        media->fx_media_fsinfo_state = 0;
        return FX_SUCCESS;
    }
    ULONG count = kFsInfoUnknown;
    if (known) {
        count = media->fx_media_available_known ? media->fx_media_available_clusters
                                                : media->fx_media_fsinfo_free_clusters;
        media->fx_media_fsinfo_free_clusters = count;
        media->fx_media_fsinfo_free_valid = 1;
    }
    put32(s + 488, count);
    put32(s + 492, media->fx_media_cluster_search_start);
    media->fx_media_fsinfo_state = known ? 0 : 1;
    return cache_write_now(media, slot);
}

UINT fsinfo_write_true_count(FX_MEDIA* media) {
    // If neither count is known, a full scan supplies the count before it is written.
    if (!media->fx_media_available_known && !media->fx_media_fsinfo_free_valid) {
        // The count the media had said "unknown" already when it was opened: counted once.
        const UINT status = fat_count_free(media);
        if (status != FX_SUCCESS) {
            return status;
        }
    }
    return fsinfo_write(media, true);
}

} // namespace fx
