// Files: create, open (with the whole chain checked against the size), read, write, seek,
// truncate and close. A file open for writing keeps the clusters it adds apart from the chain the
// media records until it is committed (close, flush, truncate): the new clusters form a chain of
// their own, linked to the recorded tail only when the data and that chain are on the media, and
// the directory entry follows last. A power loss in between leaves clusters that no entry names,
// which FAT allows, never an entry that names clusters without their data.
#include <string.h>

#include "fx_internal.h"

namespace fx {

namespace {

bool writable(const FX_MEDIA* media) {
    return media->fx_media_driver_write_protect == 0;
}

// The cluster after `cluster` in the file's chain, following the link not yet recorded.
UINT file_next(FX_FILE* file, ULONG cluster, ULONG* next) {
    // pending_first is nonzero only while clusters added since the last commit are not yet linked
    // in the FAT. At the committed tail the FAT still reads end of chain, so the walk must jump to
    // them from here.
    if (file->fx_file_pending_first != 0 && cluster == file->fx_file_committed_last) {
        *next = file->fx_file_pending_first;
        return FX_SUCCESS;
    }
    return fat_next(file->fx_file_media_ptr, cluster, next);
}

// Cluster number `index` of the file's chain (index < cluster count).
UINT walk_to(FX_FILE* file, ULONG index, ULONG* cluster) {
    // The cluster count bounds the walk, so a FAT link running past the file's own clusters is
    // never followed.
    if (index >= file->fx_file_cluster_count) {
        return FX_FILE_CORRUPT;
    }
    // The cursor keeps the last cluster reached and its index, so sequential access costs one FAT
    // step per new cluster. A target behind the cursor, or a cursor cleared to 0 by grow's
    // rollback or by truncate, restarts from the first cluster. For example, with the cursor at
    // index 5, index 7 takes two steps, while index 3 takes three steps from the start.
    if (file->fx_file_cursor_cluster == 0 || index < file->fx_file_cursor_index) {
        file->fx_file_cursor_cluster = file->fx_file_first_cluster;
        file->fx_file_cursor_index = 0;
    }
    while (file->fx_file_cursor_index < index) {
        ULONG next = 0;
        const UINT status = file_next(file, file->fx_file_cursor_cluster, &next);
        if (status != FX_SUCCESS) {
            return status;
        }
        // An end of chain before the index the count promises means the chain and the count
        // disagree.
        if (next == 0) {
            return FX_FILE_CORRUPT;
        }
        file->fx_file_cursor_cluster = next;
        ++file->fx_file_cursor_index;
    }
    *cluster = file->fx_file_cursor_cluster;
    return FX_SUCCESS;
}

// Where byte `offset` of the file lies, and how many whole sectors from there are contiguous
// on the media (up to `wanted`).
UINT locate(FX_FILE* file, ULONG64 offset, ULONG wanted, ULONG* sector, ULONG* in_sector, ULONG* run) {
    FX_MEDIA* media = file->fx_file_media_ptr;
    const ULONG bps = media->fx_media_bytes_per_sector;
    const ULONG cb = cluster_bytes(media);
    // Example: 512-byte sectors and 4 per cluster give 2048-byte clusters. Offset 5000 is chain
    // index 2, 904 bytes in, which is sector 1 of that cluster at byte 392.
    const ULONG index = static_cast<ULONG>(offset / cb);
    const ULONG in_cluster = static_cast<ULONG>(offset % cb);
    ULONG cluster = 0;
    UINT status = walk_to(file, index, &cluster);
    if (status != FX_SUCCESS) {
        return status;
    }
    *sector = cluster_sector(media, cluster) + in_cluster / bps;
    *in_sector = in_cluster % bps;
    // Sectors left in this cluster from the located one: 3 in the example above. Each following
    // cluster whose number is exactly one more extends the run by a whole cluster, until `wanted`
    // is reached or the chain ends.
    ULONG count = media->fx_media_sectors_per_cluster - in_cluster / bps;
    ULONG at = index;
    while (count < wanted && at + 1 < file->fx_file_cluster_count) {
        ULONG next = 0;
        status = walk_to(file, at + 1, &next);
        if (status != FX_SUCCESS) {
            return status;
        }
        if (next != cluster + 1) {
            break;
        }
        cluster = next;
        ++at;
        count += media->fx_media_sectors_per_cluster;
    }
    *run = count < wanted ? count : wanted;
    return FX_SUCCESS;
}

// Walks pointers to links, so removing the head needs no special case. A record not on the list is
// only marked closed.
void unlink_file(FX_MEDIA* media, FX_FILE* file) {
    FX_FILE** link = &media->fx_media_opened_file_list;
    while (*link != nullptr) {
        if (*link == file) {
            *link = file->fx_file_next_opened;
            break;
        }
        link = &(*link)->fx_file_next_opened;
    }
    file->fx_file_id = FX_FILE_CLOSED_ID;
}

// fx_file_open uses this to refuse a record that is already open, so the list never holds one
// record twice.
bool listed(const FX_MEDIA* media, const FX_FILE* file) {
    for (const FX_FILE* f = media->fx_media_opened_file_list; f != nullptr; f = f->fx_file_next_opened) {
        if (f == file) {
            return true;
        }
    }
    return false;
}

// Adds clusters until the chain holds `needed`; all or none.
UINT grow(FX_FILE* file, ULONG needed) {
    FX_MEDIA* media = file->fx_file_media_ptr;
    // Tail and count are saved so a failure can put the chain back exactly as it was.
    const ULONG old_last = file->fx_file_last_cluster;
    const ULONG old_count = file->fx_file_cluster_count;
    ULONG first_new = 0;
    bool linked_in_fat = false; // the first new cluster hangs on the old tail through the FAT
    UINT status = FX_SUCCESS;
    // Allocates one cluster at a time. When the chain already holds `needed`, nothing happens and
    // the call succeeds.
    while (status == FX_SUCCESS && file->fx_file_cluster_count < needed) {
        ULONG cluster = 0;
        status = fat_allocate(media, &cluster);
        if (status != FX_SUCCESS) {
            break;
        }
        const ULONG prev = file->fx_file_last_cluster;
        // An empty file gets its first cluster directly; the entry names it only when committed.
        // The first cluster added past the committed tail is only remembered in pending_first, so
        // the recorded chain on the media is untouched. Any later cluster is linked in the FAT to
        // its predecessor, itself an uncommitted cluster.
        if (prev == 0) {
            file->fx_file_first_cluster = cluster;
        } else if (prev == file->fx_file_committed_last && file->fx_file_pending_first == 0) {
            file->fx_file_pending_first = cluster;
        } else {
            status = fat_set(media, prev, cluster);
            if (status != FX_SUCCESS) {
                (void)fat_set(media, cluster, 0);
                free_counts_add(media, 1);
                break;
            }
            // True only when this call's first cluster was attached through fat_set, that is, hung
            // on a pending cluster from an earlier write. That cluster's link is then reset to end
            // of chain on rollback.
            linked_in_fat = linked_in_fat || first_new == 0;
        }
        if (first_new == 0) {
            first_new = cluster;
        }
        file->fx_file_last_cluster = cluster;
        ++file->fx_file_cluster_count;
    }
    if (status == FX_SUCCESS) {
        return FX_SUCCESS;
    }
    // Give back what this call took.
    if (first_new != 0) {
        (void)fat_free_chain(media, first_new);
        if (linked_in_fat) {
            (void)fat_set(media, old_last, fat_eoc(media));
        }
        // These fields are cleared only if this call set them. An earlier pending_first is another
        // value and stays.
        if (file->fx_file_pending_first == first_new) {
            file->fx_file_pending_first = 0;
        }
        if (file->fx_file_first_cluster == first_new) {
            file->fx_file_first_cluster = 0;
        }
    }
    file->fx_file_last_cluster = old_last;
    file->fx_file_cluster_count = old_count;
    // The cursor may point into clusters just freed.
    file->fx_file_cursor_cluster = 0;
    return status;
}

UINT update_entry(FX_FILE* file) {
    FX_MEDIA* media = file->fx_file_media_ptr;
    ULONG slot = 0;
    // The short entry is read through the cache. The offsets below are the fields of a FAT short
    // directory entry.
    const UINT status = cache_get(media, file->fx_file_dir_sector, FX_DIRECTORY_SECTOR, Fill::Read, &slot);
    if (status != FX_SUCCESS) {
        return status;
    }
    UCHAR* e = cache_data(media, slot) + file->fx_file_dir_offset;
    const ULONG first = file->fx_file_first_cluster;
    put16(e + 26, first);
    // High half of the first cluster only on FAT32. Elsewhere the field is zero.
    put16(e + 20, media->fx_media_fat_type == 32 ? first >> 16 : 0);
    // The size is stored as 32 bits.
    put32(e + 28, static_cast<ULONG>(file->fx_file_current_file_size));
    uint32_t date = 0;
    uint32_t time = 0;
    now_stamp(&date, &time);
    put16(e + 22, time);
    put16(e + 24, date);
    // Write time and date at 22 and 24, last access date at 18.
    put16(e + 18, date);
    e[11] = static_cast<UCHAR>(e[11] | FX_ARCHIVE);
    // The entry is only marked dirty. It reaches the media in the caller's write-back, after data
    // and FAT.
    cache_dirty(media, slot);
    return FX_SUCCESS;
}

} // namespace

// An open file is matched by the sector and offset of its short entry, so two paths to one entry
// count as the same file.
bool file_is_open(FX_MEDIA* media, ULONG sector, ULONG offset, bool* for_write) {
    for (FX_FILE* f = media->fx_media_opened_file_list; f != nullptr; f = f->fx_file_next_opened) {
        if (f->fx_file_dir_sector == sector && f->fx_file_dir_offset == offset) {
            *for_write = f->fx_file_open_mode == FX_OPEN_FOR_WRITE;
            return true;
        }
    }
    return false;
}

UINT file_commit(FX_FILE* file) {
    FX_MEDIA* media = file->fx_file_media_ptr;
    // A file open for reading has nothing to commit.
    if (file->fx_file_open_mode != FX_OPEN_FOR_WRITE) {
        return FX_SUCCESS;
    }
    UINT status = FX_SUCCESS;
    if (file->fx_file_pending_first != 0) {
        // The data and the new chain reach the media before the link to them.
        status = cache_write_back_fat(media);
        if (status == FX_SUCCESS) {
            // The link from the committed tail to the new chain enters the FAT only after that
            // flush. On any failure pending_first stays set, so a later commit tries again.
            status = fat_set(media, file->fx_file_committed_last, file->fx_file_pending_first);
        }
        if (status != FX_SUCCESS) {
            return status;
        }
        file->fx_file_pending_first = 0;
    }
    if (file->fx_file_modified) {
        status = update_entry(file);
        if (status != FX_SUCCESS) {
            return status;
        }
        file->fx_file_modified = 0;
    }
    // The whole chain is now recorded, so the next grow starts a new pending chain after the
    // current last cluster.
    file->fx_file_committed_last = file->fx_file_last_cluster;
    // Writes the link and the entry in the cache's order: data, FAT, then directories.
    return cache_write_back(media);
}

} // namespace fx

using namespace fx;

extern "C" {

UINT fx_file_create(FX_MEDIA* media, const CHAR* path) {
    UINT status = lock_media(media);
    if (status != FX_SUCCESS) {
        return status;
    }
    Resolved r;
    // Write protection is checked before the path is looked at.
    status = writable(media) ? path_resolve(media, path, &r) : FX_WRITE_PROTECT;
    // A path naming a directory itself, or "." or "..", cannot become a file.
    if (status == FX_SUCCESS && (r.names_dir || name_is_dot(r.name, r.length))) {
        status = FX_INVALID_NAME;
    }
    if (status == FX_SUCCESS) {
        // The prototype has no first cluster and size 0. It carries creation time and date at 14
        // and 16, access date at 18, and write time and date at 22 and 24. dir_add supplies the
        // name.
        UCHAR proto[kEntryBytes] = {};
        uint32_t date = 0;
        uint32_t time = 0;
        now_stamp(&date, &time);
        proto[11] = FX_ARCHIVE;
        put16(proto + 14, time);
        put16(proto + 16, date);
        put16(proto + 18, date);
        put16(proto + 22, time);
        put16(proto + 24, date);
        ULONG sector = 0;
        ULONG offset = 0;
        status = dir_add(media, r.parent, r.name, r.length, proto, &sector, &offset);
        if (status == FX_SUCCESS) {
            // The new entry goes to the media at once; create does not open the file.
            status = cache_write_back(media);
        }
    }
    unlock(media);
    return status;
}

UINT fx_file_open(FX_MEDIA* media, FX_FILE* file, const CHAR* path, UINT open_type) {
    if (file == nullptr || path == nullptr) {
        return FX_PTR_ERROR;
    }
    UINT status = lock_media(media);
    if (status != FX_SUCCESS) {
        return status;
    }
    DirEntry e;
    Resolved r;
    // Every open type above FX_OPEN_FOR_READ_FAST is refused.
    if (open_type > FX_OPEN_FOR_READ_FAST) {
        status = FX_INVALID_OPTION;
    } else if (listed(media, file)) {
        status = FX_PTR_ERROR;
    } else if (open_type == FX_OPEN_FOR_WRITE && !writable(media)) {
        status = FX_WRITE_PROTECT;
    } else {
        status = path_find(media, path, &e, &r);
        // A path that resolves to a directory itself is reported as not a file rather than as an
        // invalid name.
        if (status == FX_INVALID_NAME && r.names_dir) {
            status = FX_NOT_A_FILE;
        }
    }
    ULONG first = 0;
    ULONG count = 0;
    ULONG last = 0;
    if (status == FX_SUCCESS) {
        const UINT attributes = entry_attributes(e.raw);
        bool open_for_write = false;
        if ((attributes & (FX_DIRECTORY | FX_VOLUME)) != 0) {
            status = FX_NOT_A_FILE;
        } else if (open_type == FX_OPEN_FOR_WRITE && (attributes & FX_READ_ONLY) != 0) {
            status = FX_ACCESS_ERROR;
        } else if (file_is_open(media, e.sector, e.offset, &open_for_write) &&
                   (open_for_write || open_type == FX_OPEN_FOR_WRITE)) {
            status = FX_ACCESS_ERROR;
        }
    }
    ULONG size = 0;
    if (status == FX_SUCCESS) {
        // The chain must be a chain and hold the size.
        size = le32(e.raw + 28);
        first = entry_cluster(media, e.raw);
        // An empty file has no cluster. A nonzero size without one is corruption.
        if (first == 0) {
            status = size == 0 ? FX_SUCCESS : FX_FILE_CORRUPT;
        } else if (!cluster_valid(media, first)) {
            status = FX_FILE_CORRUPT;
        } else {
            ULONG cluster = first;
            count = 1;
            for (;;) {
                ULONG next = 0;
                status = fat_next(media, cluster, &next);
                // fat_next gives 0 at the end of the chain, or a failure status for a damaged
                // link; either ends the walk.
                if (status != FX_SUCCESS || next == 0) {
                    break;
                }
                // A chain longer than the volume's cluster count must revisit a cluster.
                if (++count > media->fx_media_total_clusters) {
                    status = FX_FILE_CORRUPT; // the chain loops
                    break;
                }
                cluster = next;
            }
            last = cluster;
            // The chain must hold the size. Example: 4096-byte clusters and size 10000 need three
            // clusters, so a chain of two fails. A longer chain is accepted. The 64-bit product
            // cannot overflow.
            if (status == FX_SUCCESS && ULONG64{count} * cluster_bytes(media) < size) {
                status = FX_FILE_CORRUPT;
            }
        }
    }
    if (status == FX_SUCCESS) {
        // Zeroing the record starts the offset, cursor, pending link and modified flag at 0.
        memset(static_cast<void*>(file), 0, sizeof(*file));
        file->fx_file_open_mode = open_type;
        file->fx_file_current_file_size = size;
        file->fx_file_media_ptr = media;
        // The session number lets lock_file refuse a file opened before the media record was
        // reopened.
        file->fx_file_media_generation = media->fx_media_open_generation;
        file->fx_file_dir_sector = e.sector;
        file->fx_file_dir_offset = e.offset;
        file->fx_file_first_cluster = first;
        file->fx_file_cluster_count = count;
        file->fx_file_last_cluster = last;
        // At open the whole chain is the recorded one.
        file->fx_file_committed_last = last;
        file->fx_file_attributes = entry_attributes(e.raw);
        file->fx_file_next_opened = media->fx_media_opened_file_list;
        media->fx_media_opened_file_list = file;
        file->fx_file_id = FX_FILE_ID;
    }
    unlock(media);
    return status;
}

UINT fx_file_close(FX_FILE* file) {
    if (file == nullptr) {
        return FX_PTR_ERROR;
    }
    if (file->fx_file_id != FX_FILE_ID) {
        return FX_NOT_OPEN;
    }
    UINT status = lock_file(file);
    if (status != FX_SUCCESS) {
        // The media was closed under the file: nothing is left to write.
        file->fx_file_id = FX_FILE_CLOSED_ID;
        return status;
    }
    FX_MEDIA* media = file->fx_file_media_ptr;
    if (file->fx_file_open_mode == FX_OPEN_FOR_WRITE) {
        // A writer commits its pending chain and entry, then asks the driver to flush. A reader is
        // only unlinked.
        status = file_commit(file);
        if (status == FX_SUCCESS) {
            status = driver_request(media, FX_DRIVER_FLUSH);
        }
    }
    // The record leaves the open list even when the commit failed.
    unlink_file(media, file);
    unlock(media);
    return status;
}

UINT fx_file_read(FX_FILE* file, VOID* buffer, ULONG request_size, ULONG* actual_size) {
    if (buffer == nullptr || actual_size == nullptr) {
        return FX_PTR_ERROR;
    }
    *actual_size = 0;
    UINT status = lock_file(file);
    if (status != FX_SUCCESS) {
        return status;
    }
    FX_MEDIA* media = file->fx_file_media_ptr;
    const ULONG bps = media->fx_media_bytes_per_sector;
    const ULONG64 size = file->fx_file_current_file_size;
    ULONG64 offset = file->fx_file_current_file_offset;
    // At or past the end, a zero-byte request succeeds and any other returns FX_END_OF_FILE with
    // nothing read.
    if (offset >= size) {
        unlock(media);
        return request_size == 0 ? FX_SUCCESS : FX_END_OF_FILE;
    }
    // The request is clamped to the bytes left before the end of the file.
    ULONG left = size - offset < request_size ? static_cast<ULONG>(size - offset) : request_size;
    UCHAR* out = static_cast<UCHAR*>(buffer);
    while (left > 0) {
        ULONG sector = 0;
        ULONG in_sector = 0;
        ULONG run = 0;
        status = locate(file, offset, left / bps, &sector, &in_sector, &run);
        if (status != FX_SUCCESS) {
            break;
        }
        ULONG n = 0;
        // On a sector boundary with at least a whole sector left, the run goes straight into the
        // caller's buffer. Any dirty cached copy of those sectors is written first, so the media
        // holds what the cache would have given.
        if (in_sector == 0 && left >= bps) {
            status = cache_write_range(media, sector, run);
            if (status == FX_SUCCESS) {
                status = driver_read(media, sector, run, out, FX_DATA_SECTOR);
            }
            n = run * bps;
        } else {
            ULONG slot = 0;
            status = cache_get(media, sector, FX_DATA_SECTOR, Fill::Read, &slot);
            // Bytes taken from this sector: up to its end or up to what is left.
            n = bps - in_sector < left ? bps - in_sector : left;
            if (status == FX_SUCCESS) {
                memcpy(out, cache_data(media, slot) + in_sector, n);
            }
        }
        if (status != FX_SUCCESS) {
            break;
        }
        out += n;
        left -= n;
        offset += n;
        *actual_size += n;
    }
    // The offset is kept even after a failure, so it matches the bytes reported in actual_size.
    file->fx_file_current_file_offset = offset;
    unlock(media);
    return status;
}

UINT fx_file_write(FX_FILE* file, const VOID* buffer, ULONG size) {
    if (buffer == nullptr) {
        return FX_PTR_ERROR;
    }
    UINT status = lock_file(file);
    if (status != FX_SUCCESS) {
        return status;
    }
    FX_MEDIA* media = file->fx_file_media_ptr;
    const ULONG bps = media->fx_media_bytes_per_sector;
    const ULONG cb = cluster_bytes(media);
    ULONG64 offset = file->fx_file_current_file_offset;
    const ULONG64 size_before = file->fx_file_current_file_size;
    if (file->fx_file_open_mode != FX_OPEN_FOR_WRITE) {
        status = FX_ACCESS_ERROR;
    } else if (!writable(media)) {
        status = FX_WRITE_PROTECT;
    } else if (offset + size > FX_MAX_FILE_SIZE) {
        status = FX_NO_MORE_SPACE;
    } else {
        // Clusters needed to hold the end, rounded up. Example: 2048-byte clusters, offset 1000,
        // size 3000 give end 4000 and 2 clusters. grow takes all of them or none, so a full volume
        // fails before any byte is written.
        status = grow(file, static_cast<ULONG>((offset + size + cb - 1) / cb));
    }
    const UCHAR* in = static_cast<const UCHAR*>(buffer);
    // When any check or the growth failed, the copy loop is skipped entirely.
    ULONG left = status == FX_SUCCESS ? size : 0;
    while (left > 0) {
        ULONG sector = 0;
        ULONG in_sector = 0;
        ULONG run = 0;
        status = locate(file, offset, left / bps, &sector, &in_sector, &run);
        if (status != FX_SUCCESS) {
            break;
        }
        ULONG n = 0;
        if (in_sector == 0 && left >= bps) {
            // Cached copies of these sectors would be stale once written directly, so they are
            // dropped first.
            cache_discard(media, sector, run);
            status = driver_write(media, sector, run, in, FX_DATA_SECTOR);
            n = run * bps;
        } else {
            // Bytes of the sector beyond the old end of the file are not read: they hold nothing.
            const Fill fill = offset - in_sector >= size_before ? Fill::Zero : Fill::Read;
            ULONG slot = 0;
            status = cache_get(media, sector, FX_DATA_SECTOR, fill, &slot);
            n = bps - in_sector < left ? bps - in_sector : left;
            if (status == FX_SUCCESS) {
                memcpy(cache_data(media, slot) + in_sector, in, n);
                // A sector filled to its end leaves at once; only the sector being filled waits.
                if (in_sector + n == bps) {
                    // Otherwise the partly filled sector stays dirty in the cache until a commit
                    // or a later write fills it.
                    status = cache_write_now(media, slot);
                } else {
                    cache_dirty(media, slot);
                }
            }
        }
        if (status != FX_SUCCESS) {
            break;
        }
        in += n;
        left -= n;
        offset += n;
        // The size rises chunk by chunk, so a later failure leaves it covering only the bytes
        // written.
        if (offset > file->fx_file_current_file_size) {
            file->fx_file_current_file_size = offset;
        }
        // Marks the entry to be rewritten at the next commit.
        file->fx_file_modified = 1;
    }
    file->fx_file_current_file_offset = offset;
    unlock(media);
    return status;
}

UINT fx_file_extended_relative_seek(FX_FILE* file, ULONG64 byte_offset, UINT seek_from) {
    const UINT status = lock_file(file);
    if (status != FX_SUCCESS) {
        return status;
    }
    const ULONG64 size = file->fx_file_current_file_size;
    const ULONG64 at = file->fx_file_current_file_offset;
    UINT result = FX_SUCCESS;
    // Every mode clamps the result into 0..size; no position past the end is possible. Example
    // with size 100 and offset 40: forward 80 gives 100, back 50 gives 0, end 30 gives 70.
    switch (seek_from) {
    case FX_SEEK_BEGIN:
        file->fx_file_current_file_offset = byte_offset < size ? byte_offset : size;
        break;
    case FX_SEEK_END:
        file->fx_file_current_file_offset = byte_offset < size ? size - byte_offset : 0;
        break;
    case FX_SEEK_FORWARD:
        // size - at cannot wrap: read, write, seek and truncate all keep the offset at or below
        // the size.
        file->fx_file_current_file_offset = byte_offset < size - at ? at + byte_offset : size;
        break;
    case FX_SEEK_BACK:
        file->fx_file_current_file_offset = byte_offset < at ? at - byte_offset : 0;
        break;
    default:
        result = FX_INVALID_OPTION;
        break;
    }
    unlock(file->fx_file_media_ptr);
    return result;
}

UINT fx_file_relative_seek(FX_FILE* file, ULONG byte_offset, UINT seek_from) {
    // The 32-bit forms widen their offset and share the same code.
    return fx_file_extended_relative_seek(file, byte_offset, seek_from);
}

UINT fx_file_extended_seek(FX_FILE* file, ULONG64 byte_offset) {
    return fx_file_extended_relative_seek(file, byte_offset, FX_SEEK_BEGIN);
}

UINT fx_file_seek(FX_FILE* file, ULONG byte_offset) {
    return fx_file_extended_relative_seek(file, byte_offset, FX_SEEK_BEGIN);
}

UINT fx_file_extended_truncate(FX_FILE* file, ULONG64 size) {
    UINT status = lock_file(file);
    if (status != FX_SUCCESS) {
        return status;
    }
    FX_MEDIA* media = file->fx_file_media_ptr;
    // Only shrinking changes anything. A size at or above the current one succeeds without a
    // change.
    if (file->fx_file_open_mode != FX_OPEN_FOR_WRITE) {
        status = FX_ACCESS_ERROR;
    } else if (!writable(media)) {
        status = FX_WRITE_PROTECT;
    } else if (size < file->fx_file_current_file_size) {
        // Everything on the media first; then the entry with the new size; then the FAT.
        status = file_commit(file);
        const ULONG cb = cluster_bytes(media);
        // Clusters that still hold the new size, rounded up. Example: 2048-byte clusters and size
        // 5000 keep 3. Size 0 keeps none, and the whole chain is freed from the first cluster.
        const ULONG keep = static_cast<ULONG>((size + cb - 1) / cb);
        ULONG tail = 0;
        ULONG free_from = 0;
        if (status == FX_SUCCESS && keep > 0) {
            status = walk_to(file, keep - 1, &tail);
            if (status == FX_SUCCESS) {
                // The cluster after the new tail is where freeing starts; it is 0 when the chain
                // already ends there.
                status = fat_next(media, tail, &free_from);
            }
        } else {
            free_from = file->fx_file_first_cluster;
        }
        if (status == FX_SUCCESS) {
            file->fx_file_current_file_size = size;
            if (keep == 0) {
                file->fx_file_first_cluster = 0;
            }
            file->fx_file_modified = 1;
            // The entry with the smaller size, and no first cluster when none is kept, is on the
            // media before the FAT changes. A power loss then leaves unnamed clusters, never an
            // entry naming freed ones.
            status = update_entry(file);
        }
        if (status == FX_SUCCESS) {
            file->fx_file_modified = 0;
            status = cache_write_back(media);
        }
        if (status == FX_SUCCESS && keep > 0 && free_from != 0) {
            // The chain is cut at the new tail before the clusters past it are freed.
            status = fat_set(media, tail, fat_eoc(media));
        }
        if (status == FX_SUCCESS && free_from != 0) {
            status = fat_free_chain(media, free_from);
        }
        if (status == FX_SUCCESS) {
            file->fx_file_cluster_count = keep;
            file->fx_file_last_cluster = tail;
            // What remains is fully recorded, so tail is both the last and the committed last. The
            // cursor is cleared because it may point into freed clusters.
            file->fx_file_committed_last = tail;
            file->fx_file_cursor_cluster = 0;
            // The position is pulled back inside the shorter file.
            if (file->fx_file_current_file_offset > size) {
                file->fx_file_current_file_offset = size;
            }
            status = cache_write_back(media);
        }
    }
    unlock(media);
    return status;
}

UINT fx_file_truncate(FX_FILE* file, ULONG size) {
    // The plain, release and 32-bit forms all run the same truncation, which always frees the
    // clusters past the new end.
    return fx_file_extended_truncate(file, size);
}

UINT fx_file_truncate_release(FX_FILE* file, ULONG size) {
    return fx_file_extended_truncate(file, size);
}

UINT fx_file_extended_truncate_release(FX_FILE* file, ULONG64 size) {
    return fx_file_extended_truncate(file, size);
}

} // extern "C"
