// The media check: walks every directory from the root, follows every chain once and compares
// the FAT with what the entries name. It reports, and changes nothing: chains that are damaged or
// shared (FX_FAT_CHAIN_ERROR), directory entries that name no usable chain (FX_DIRECTORY_ERROR),
// clusters in use that no entry names (FX_LOST_CLUSTER_ERROR), files whose chain does not match
// their size (FX_FILE_SIZE_ERROR).
//
// The caller's scratch memory holds one bit per cluster (clusters already met), then the stack
// of directories being walked (one cursor per level).
#include <string.h>

#include "fx_api.h"
#include "fx_internal.h"

namespace fx {
namespace {

struct Check {
    FX_MEDIA* media;
    UCHAR* seen; // one bit per cluster number
    UCHAR* stack;
    ULONG depth_limit;
    ULONG errors;
};

bool seen(const Check& c, ULONG cluster) {
    return (c.seen[cluster / 8] & (1u << (cluster % 8))) != 0;
}
void mark(Check& c, ULONG cluster) {
    c.seen[cluster / 8] = static_cast<UCHAR>(c.seen[cluster / 8] | (1u << (cluster % 8)));
}

// Follows the chain from `first`, marking its clusters; its length in `count`. A damaged link or a
// cluster met before (two chains sharing it, or a loop) ends the walk with a chain error: false.
// Only a failing device is returned as a status.
UINT follow_chain(Check& c, ULONG first, ULONG* count, bool* whole) {
    *count = 0;
    *whole = false;
    ULONG cluster = first;
    while (cluster != 0) {
        if (!cluster_valid(c.media, cluster) || seen(c, cluster)) {
            c.errors |= FX_FAT_CHAIN_ERROR;
            return FX_SUCCESS;
        }
        mark(c, cluster);
        *count = *count + 1;
        ULONG next = 0;
        const UINT status = fat_next(c.media, cluster, &next);
        if (status == FX_FILE_CORRUPT) {
            c.errors |= FX_FAT_CHAIN_ERROR;
            return FX_SUCCESS;
        }
        if (status != FX_SUCCESS) {
            return status;
        }
        cluster = next;
    }
    *whole = true;
    return FX_SUCCESS;
}

// One entry of a directory: its chain; for a subdirectory, whether to walk it (`descend`).
UINT check_entry(Check& c, const DirEntry& entry, bool* descend) {
    *descend = false;
    const UINT attributes = entry_attributes(entry.raw);
    if ((attributes & FX_VOLUME) != 0 || entry_is_dot(entry.raw)) {
        return FX_SUCCESS;
    }
    const ULONG first = entry_cluster(c.media, entry.raw);
    ULONG count = 0;
    bool whole = false;
    if ((attributes & FX_DIRECTORY) != 0) {
        if (first == 0 || (c.media->fx_media_fat_type == 32 && first == c.media->fx_media_root_cluster_32)) {
            c.errors |= FX_DIRECTORY_ERROR;
            return FX_SUCCESS;
        }
        const UINT status = follow_chain(c, first, &count, &whole);
        *descend = status == FX_SUCCESS && whole;
        return status;
    }
    const ULONG64 size = le32(entry.raw + 28);
    if (first == 0) {
        if (size != 0) {
            c.errors |= FX_FILE_SIZE_ERROR;
        }
        return FX_SUCCESS;
    }
    const UINT status = follow_chain(c, first, &count, &whole);
    const ULONG64 bytes = cluster_bytes(c.media);
    if (status == FX_SUCCESS && whole && ULONG64{count} != (size + bytes - 1) / bytes) {
        c.errors |= FX_FILE_SIZE_ERROR;
    }
    return status;
}

void push(Check& c, ULONG depth, const DirCursor& cursor) {
    memcpy(c.stack + depth * sizeof(DirCursor), &cursor, sizeof(DirCursor));
}
void peek(const Check& c, ULONG depth, DirCursor* cursor) {
    memcpy(cursor, c.stack + depth * sizeof(DirCursor), sizeof(DirCursor));
}

// Every directory from the root, depth first.
UINT walk(Check& c) {
    if (c.media->fx_media_fat_type == 32) {
        ULONG count = 0;
        bool whole = false;
        const UINT status = follow_chain(c, c.media->fx_media_root_cluster_32, &count, &whole);
        if (status != FX_SUCCESS || !whole) {
            return status;
        }
    }
    DirCursor cursor;
    dir_start(&cursor, 0);
    push(c, 0, cursor);
    ULONG depth = 1;
    while (depth > 0) {
        peek(c, depth - 1, &cursor);
        DirEntry entry;
        UINT status = dir_next(c.media, &cursor, &entry);
        if (status == FX_NO_MORE_ENTRIES || status == FX_FILE_CORRUPT) {
            if (status == FX_FILE_CORRUPT) {
                c.errors |= FX_DIRECTORY_ERROR;
            }
            depth = depth - 1;
            continue;
        }
        if (status != FX_SUCCESS) {
            return status;
        }
        push(c, depth - 1, cursor);
        bool descend = false;
        status = check_entry(c, entry, &descend);
        if (status != FX_SUCCESS) {
            return status;
        }
        if (descend) {
            if (depth >= c.depth_limit) {
                return FX_NOT_ENOUGH_MEMORY;
            }
            DirCursor child;
            dir_start(&child, entry_cluster(c.media, entry.raw));
            push(c, depth, child);
            depth = depth + 1;
        }
    }
    return FX_SUCCESS;
}

// Clusters the FAT holds in use (neither free nor marked bad) that no chain reached.
UINT find_lost(Check& c) {
    const ULONG bad = fat_eoc(c.media) - 8u;
    for (ULONG cluster = 2; cluster < c.media->fx_media_total_clusters + 2; ++cluster) {
        if (seen(c, cluster)) {
            continue;
        }
        ULONG value = 0;
        const UINT status = fat_get(c.media, cluster, &value);
        if (status != FX_SUCCESS) {
            return status;
        }
        if (value != 0 && value != bad) {
            c.errors |= FX_LOST_CLUSTER_ERROR;
            return FX_SUCCESS;
        }
    }
    return FX_SUCCESS;
}

} // namespace
} // namespace fx

UINT fx_media_check(FX_MEDIA* media, UCHAR* scratch_memory, ULONG scratch_memory_size, ULONG error_correction,
                    ULONG* errors_detected) {
    using namespace fx;
    if (scratch_memory == nullptr || errors_detected == nullptr) {
        return FX_PTR_ERROR;
    }
    if (error_correction != 0) {
        return FX_INVALID_OPTION; // this check reports; it corrects nothing
    }
    UINT status = lock_media(media);
    if (status != FX_SUCCESS) {
        return status;
    }
    if (media->fx_media_opened_file_list != nullptr) {
        unlock(media);
        return FX_ACCESS_ERROR; // files open: their chains are not what the entries say yet
    }
    const ULONG bitmap = ((media->fx_media_total_clusters + 2u + 7u) / 8u + 3u) / 4u * 4u;
    if (scratch_memory_size < bitmap + sizeof(DirCursor)) {
        unlock(media);
        return FX_NOT_ENOUGH_MEMORY;
    }
    memset(scratch_memory, 0, bitmap);
    Check c{media, scratch_memory, scratch_memory + bitmap,
            static_cast<ULONG>((scratch_memory_size - bitmap) / sizeof(DirCursor)), 0};
    status = walk(c);
    if (status == FX_SUCCESS) {
        status = find_lost(c);
    }
    unlock(media);
    *errors_detected = c.errors;
    return status;
}
