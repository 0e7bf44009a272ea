// Calls on directory entries: delete, rename, attributes, information, directory create, delete
// and test, and the listing of the default directory. Every call that changes a directory writes
// the cache back before it returns, in the order data, FAT, directories; an entry that goes away
// leaves the media before the FAT frees its clusters, so a power loss leaves lost clusters at
// worst, never an entry naming free clusters.
#include <string.h>

#include "fx_internal.h"

namespace fx {
namespace {

// Each call that changes the media checks this before looking anything up, so a write-protected
// device reports FX_WRITE_PROTECT even for a path that does not exist.
bool writable(const FX_MEDIA* media) {
    return media->fx_media_driver_write_protect == 0;
}

// File turns away both directories and volume entries, Directory needs the directory bit, and Any
// accepts every entry that path_find returns, volume labels included.
enum class Kind { File, Directory, Any };

// Finds an existing entry of the kind asked for.
UINT find_entry(FX_MEDIA* media, const CHAR* path, Kind kind, DirEntry* e, Resolved* r) {
    UINT status = path_find(media, path, e, r);
    // A path that names a directory as a whole, rather than an entry inside one, shows up as
    // FX_INVALID_NAME with r->names_dir set; a file call reports that as FX_NOT_A_FILE, and the
    // other kinds keep FX_INVALID_NAME.
    if (status == FX_INVALID_NAME && r->names_dir) {
        return kind == Kind::File ? FX_NOT_A_FILE : FX_INVALID_NAME;
    }
    if (status != FX_SUCCESS) {
        return status;
    }
    const UINT attributes = entry_attributes(e->raw);
    if (kind == Kind::File && (attributes & (FX_DIRECTORY | FX_VOLUME)) != 0) {
        return FX_NOT_A_FILE;
    }
    if (kind == Kind::Directory && (attributes & FX_DIRECTORY) == 0) {
        return FX_NOT_DIRECTORY;
    }
    return FX_SUCCESS;
}

// The mode that file_is_open writes into for_write is ignored, so a handle open for reading blocks
// a change just as one open for writing does.
bool entry_open(FX_MEDIA* media, const DirEntry& e) {
    bool for_write = false;
    return file_is_open(media, e.sector, e.offset, &for_write);
}

// An existing entry of that kind that may be changed: the device writable, the entry not open.
UINT find_changeable(FX_MEDIA* media, const CHAR* path, Kind kind, DirEntry* e, Resolved* r) {
    if (!writable(media)) {
        return FX_WRITE_PROTECT;
    }
    const UINT status = find_entry(media, path, kind, e, r);
    if (status != FX_SUCCESS) {
        return status;
    }
    // Write protection is checked before the lookup and the open check after it, so a missing path
    // on a protected device still reports FX_WRITE_PROTECT.
    return entry_open(media, *e) ? FX_ACCESS_ERROR : FX_SUCCESS;
}

UINT remove_entry(FX_MEDIA* media, const CHAR* path, Kind kind) {
    DirEntry e;
    Resolved r;
    UINT status = find_changeable(media, path, kind, &e, &r);
    if (status != FX_SUCCESS) {
        return status;
    }
    // A read-only entry cannot be deleted even on a writable device, and the error is the same one
    // a protected device gives.
    if ((entry_attributes(e.raw) & FX_READ_ONLY) != 0) {
        return FX_WRITE_PROTECT;
    }
    // The first cluster is read from the entry before dir_remove, because the chain is freed only
    // once the removal has been written back.
    const ULONG first = entry_cluster(media, e.raw);
    if (kind == Kind::Directory) {
        ULONG dir = 0;
        // Only an empty directory may be removed; both a failed lookup of its cluster and a
        // non-empty directory return here before anything changes.
        status = dir_of_entry(media, &e, &dir);
        if (status == FX_SUCCESS) {
            status = dir_is_empty(media, dir);
        }
        if (status != FX_SUCCESS) {
            return status;
        }
        // A default directory that is being removed is reset to 0, so later listings and lookups
        // do not start in clusters that are about to be freed.
        if (media->fx_media_default_dir_cluster == dir) {
            media->fx_media_default_dir_cluster = 0;
        }
        // A listing that is still active is dropped, so a following next-entry call restarts
        // instead of resuming a cursor that may point into the freed clusters.
        media->fx_media_search_active = 0;
    }
    status = dir_remove(media, r.parent, &e);
    if (status == FX_SUCCESS) {
        status = cache_write_back(media);
    }
    // An entry without a valid first cluster has no chain to free and skips the second write-back.
    if (status == FX_SUCCESS && cluster_valid(media, first)) {
        status = fat_free_chain(media, first);
        if (status == FX_SUCCESS) {
            status = cache_write_back(media);
        }
    }
    return status;
}

UINT rename_entry(FX_MEDIA* media, const CHAR* old_path, const CHAR* new_path, Kind kind) {
    DirEntry old_entry;
    Resolved r;
    UINT status = find_changeable(media, old_path, kind, &old_entry, &r);
    if (status != FX_SUCCESS) {
        return status;
    }
    // r is reused for the new path, so the old parent is kept here.
    const ULONG old_parent = r.parent;
    status = path_resolve(media, new_path, &r);
    if (status != FX_SUCCESS) {
        return status;
    }
    // The new path must name an entry, and not a directory as a whole or a dot name.
    if (r.names_dir || name_is_dot(r.name, r.length)) {
        return FX_INVALID_NAME;
    }
    if (kind == Kind::Directory && r.parent != old_parent) {
        return FX_INVALID_PATH; // a directory keeps its parent (its ".." entry stays right)
    }
    DirEntry existing;
    // A match that is the renamed entry itself, at the same sector and offset, is not a clash; any
    // other existing entry with the new name is.
    status = dir_find(media, r.parent, r.name, r.length, &existing);
    if (status == FX_SUCCESS &&
        (existing.sector != old_entry.sector || existing.offset != old_entry.offset)) {
        return FX_ALREADY_CREATED;
    }
    if (status != FX_SUCCESS && status != FX_NOT_FOUND) {
        return status;
    }
    // The old name leaves the media first: a power loss in between loses the name, never makes
    // two entries share one chain.
    UCHAR first_bytes[kMaxLfnEntries + 1];
    // This counts the long-name slots plus the short slot; for example, first_slot 10 and
    // short_slot 12 give 3 slots. first_bytes holds at most kMaxLfnEntries + 1 of them.
    const ULONG slots = old_entry.short_slot - old_entry.first_slot + 1;
    DirCursor cursor;
    dir_start(&cursor, old_parent);
    // The first byte of every slot is saved before dir_remove, so restore_old can put each one
    // back.
    for (ULONG i = 0; i < slots; ++i) {
        UCHAR* e = nullptr;
        ULONG slot = 0;
        status = dir_entry_at(media, &cursor, old_entry.first_slot + i, &e, &slot);
        if (status != FX_SUCCESS) {
            return status;
        }
        first_bytes[i] = e[0];
    }
    // The old entry as it was, back in the cache (and on the media with the next write-back).
    auto restore_old = [&] {
        dir_start(&cursor, old_parent);
        for (ULONG i = 0; i < slots; ++i) {
            UCHAR* e = nullptr;
            ULONG slot = 0;
            if (dir_entry_at(media, &cursor, old_entry.first_slot + i, &e, &slot) == FX_SUCCESS) {
                e[0] = first_bytes[i];
                cache_dirty(media, slot);
            }
        }
    };
    status = dir_remove(media, old_parent, &old_entry);
    if (status == FX_SUCCESS) {
        status = cache_write_back(media);
        if (status != FX_SUCCESS) {
            // The removal did not reach the media: a later write-back must not lose the name.
            restore_old();
        }
    }
    if (status != FX_SUCCESS) {
        return status;
    }
    ULONG sector = 0;
    ULONG offset = 0;
    // The new entry is built from the old raw entry, so it keeps the attributes, size, dates and
    // first cluster under the new name.
    status = dir_add(media, r.parent, r.name, r.length, old_entry.raw, &sector, &offset);
    // Only these two statuses leave the old entry restored; other dir_add errors return with the
    // old name already removed from the media.
    if (status == FX_NO_MORE_SPACE || status == FX_ALREADY_CREATED) {
        restore_old(); // nothing was written for the new name: the old one comes back
    }
    // The write-back runs on every path, including after a restore; a dir_add error takes
    // precedence over the write-back's own status.
    const UINT written = cache_write_back(media);
    return status != FX_SUCCESS ? status : written;
}

UINT set_attributes(FX_MEDIA* media, const CHAR* path, UINT attributes, Kind kind) {
    // Only the read-only, hidden, system and archive bits may be set; any other bit is refused
    // before the media is touched.
    if ((attributes & ~(FX_READ_ONLY | FX_HIDDEN | FX_SYSTEM | FX_ARCHIVE)) != 0) {
        return FX_INVALID_ATTR;
    }
    DirEntry e;
    Resolved r;
    UINT status = find_changeable(media, path, kind, &e, &r);
    if (status != FX_SUCCESS) {
        return status;
    }
    ULONG slot = 0;
    // The entry's sector is read through the cache again, so the attribute byte is changed in the
    // cached copy that gets written back.
    status = cache_get(media, e.sector, FX_DIRECTORY_SECTOR, Fill::Read, &slot);
    if (status != FX_SUCCESS) {
        return status;
    }
    UCHAR* raw = cache_data(media, slot) + e.offset;
    // The directory and volume bits are kept from the entry and every other bit is replaced; for
    // example, a hidden directory given FX_READ_ONLY ends with FX_DIRECTORY | FX_READ_ONLY, and
    // hidden is cleared.
    raw[11] = static_cast<UCHAR>((raw[11] & (FX_DIRECTORY | FX_VOLUME)) | attributes);
    cache_dirty(media, slot);
    return cache_write_back(media);
}

// Unpacks a raw directory entry into whichever outputs are non-null; callers pass null for details
// they do not want.
void information(const UCHAR* raw, UINT* attributes, ULONG64* size, UINT* year, UINT* month, UINT* day,
                 UINT* hour, UINT* minute, UINT* second) {
    // Date packs year offset in bits 9-15, month in 5-8 and day in 0-4; time packs hour in 11-15,
    // minute in 5-10 and seconds/2 in 0-4. For example, date 0x4A6F gives FX_BASE_YEAR+37, month
    // 3, day 15, and time 0x7BC5 gives 15:30:10.
    const ULONG date = le16(raw + 24);
    const ULONG time = le16(raw + 22);
    if (attributes != nullptr) {
        *attributes = raw[11];
    }
    if (size != nullptr) {
        *size = le32(raw + 28);
    }
    if (year != nullptr) {
        *year = FX_BASE_YEAR + (date >> 9);
    }
    if (month != nullptr) {
        *month = (date >> 5) & 0x0F;
    }
    if (day != nullptr) {
        *day = date & 0x1F;
    }
    if (hour != nullptr) {
        *hour = time >> 11;
    }
    if (minute != nullptr) {
        *minute = (time >> 5) & 0x3F;
    }
    if (second != nullptr) {
        *second = (time & 0x1F) * 2;
    }
}

UINT list_entry(FX_MEDIA* media, bool first, CHAR* name, UINT name_size, UINT* attributes, ULONG64* size,
                UINT* year, UINT* month, UINT* day, UINT* hour, UINT* minute, UINT* second) {
    // The name buffer is required; every detail output may be null.
    if (name == nullptr) {
        return FX_PTR_ERROR;
    }
    UINT status = lock_media(media);
    if (status != FX_SUCCESS) {
        return status;
    }
    DirCursor cursor;
    // A fresh scan of the default directory starts on a first call, when no listing is saved, or
    // when the default directory has changed since the saved cursor was taken.
    if (first || !media->fx_media_search_active ||
        media->fx_media_search_dir != media->fx_media_default_dir_cluster) {
        dir_start(&cursor, media->fx_media_default_dir_cluster);
    } else {
        cursor.dir = media->fx_media_search_dir;
        cursor.index = media->fx_media_search_index;
        cursor.cluster = media->fx_media_search_cluster;
        cursor.cluster_index = media->fx_media_search_cluster_index;
    }
    DirEntry e;
    for (;;) {
        status = dir_next(media, &cursor, &e);
        if (status != FX_SUCCESS) {
            break;
        }
        // Dot entries are skipped, and so are volume labels: entries with the volume bit but not
        // the directory bit.
        if (entry_is_dot(e.raw) || (e.raw[11] & (FX_VOLUME | FX_DIRECTORY)) == FX_VOLUME) {
            continue;
        }
        uint16_t shown[13];
        const uint16_t* units = e.long_name;
        UINT length = e.long_length;
        // An entry without a long name is listed under the display form of its short name.
        if (length == 0) {
            length = name_short_display(e.raw, shown);
            units = shown;
        }
        // An entry whose name does not fit name_size is counted in fx_media_names_skipped and
        // passed over, and the scan moves on to the next entry.
        if (!name_encode(units, length, name, name_size)) {
            // Never cut: a cut name would open nothing or another file.
            ++media->fx_media_names_skipped;
            continue;
        }
        information(e.raw, attributes, size, year, month, day, hour, minute, second);
        break;
    }
    // The cursor is saved on every exit, including the end of the directory, so the next call
    // resumes from this point.
    media->fx_media_search_dir = cursor.dir;
    media->fx_media_search_index = cursor.index;
    media->fx_media_search_cluster = cursor.cluster;
    media->fx_media_search_cluster_index = cursor.cluster_index;
    media->fx_media_search_active = 1;
    unlock(media);
    // The status is the one from dir_next, so the end of the directory or a read error ends the
    // listing.
    return status;
}

// Unlike the changing calls, this needs neither a writable device nor a closed entry.
UINT read_attributes(FX_MEDIA* media, const CHAR* path, UINT* attributes, Kind kind) {
    if (attributes == nullptr) {
        return FX_PTR_ERROR;
    }
    DirEntry e;
    Resolved r;
    const UINT status = find_entry(media, path, kind, &e, &r);
    if (status == FX_SUCCESS) {
        *attributes = entry_attributes(e.raw);
    }
    return status;
}

// Runs `call` with the media's lock held.
template <typename Call> UINT locked(FX_MEDIA* media, Call call) {
    // If the lock cannot be taken, its status is returned and call never runs.
    UINT status = lock_media(media);
    if (status == FX_SUCCESS) {
        status = call();
        unlock(media);
    }
    return status;
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" {

UINT fx_file_delete(FX_MEDIA* media, const CHAR* path) {
    return locked(media, [&] { return remove_entry(media, path, Kind::File); });
}

UINT fx_directory_delete(FX_MEDIA* media, const CHAR* path) {
    return locked(media, [&] { return remove_entry(media, path, Kind::Directory); });
}

UINT fx_file_rename(FX_MEDIA* media, const CHAR* old_path, const CHAR* new_path) {
    return locked(media, [&] { return rename_entry(media, old_path, new_path, Kind::File); });
}

UINT fx_directory_rename(FX_MEDIA* media, const CHAR* old_path, const CHAR* new_name) {
    return locked(media, [&] { return rename_entry(media, old_path, new_name, Kind::Directory); });
}

UINT fx_file_attributes_set(FX_MEDIA* media, const CHAR* path, UINT attributes) {
    return locked(media, [&] { return set_attributes(media, path, attributes, Kind::File); });
}

UINT fx_directory_attributes_set(FX_MEDIA* media, const CHAR* path, UINT attributes) {
    return locked(media, [&] { return set_attributes(media, path, attributes, Kind::Directory); });
}

UINT fx_file_attributes_read(FX_MEDIA* media, const CHAR* path, UINT* attributes) {
    return locked(media, [&] { return read_attributes(media, path, attributes, Kind::File); });
}

UINT fx_directory_attributes_read(FX_MEDIA* media, const CHAR* path, UINT* attributes) {
    return locked(media, [&] { return read_attributes(media, path, attributes, Kind::Directory); });
}

UINT fx_directory_information_get(FX_MEDIA* media, const CHAR* path, UINT* attributes, ULONG64* size,
                                  UINT* year, UINT* month, UINT* day, UINT* hour, UINT* minute,
                                  UINT* second) {
    return locked(media, [&] {
        DirEntry e;
        Resolved r;
        // Kind::Any lets this report on a file as well as a directory.
        const UINT status = find_entry(media, path, Kind::Any, &e, &r);
        if (status == FX_SUCCESS) {
            information(e.raw, attributes, size, year, month, day, hour, minute, second);
        }
        return status;
    });
}

UINT fx_directory_name_test(FX_MEDIA* media, const CHAR* path) {
    UINT status = lock_media(media);
    if (status != FX_SUCCESS) {
        return status;
    }
    Resolved r;
    status = path_resolve(media, path, &r);
    // A path that names a directory as a whole succeeds without a lookup; otherwise dir_find's
    // status is returned, such as FX_NOT_FOUND for an absent name.
    if (status == FX_SUCCESS && !r.names_dir) {
        DirEntry e;
        status = dir_find(media, r.parent, r.name, r.length, &e);
        if (status == FX_SUCCESS && (entry_attributes(e.raw) & FX_DIRECTORY) == 0) {
            status = FX_NOT_DIRECTORY;
        }
    }
    unlock(media);
    return status;
}

UINT fx_directory_create(FX_MEDIA* media, const CHAR* path) {
    UINT status = lock_media(media);
    if (status != FX_SUCCESS) {
        return status;
    }
    Resolved r;
    DirEntry e;
    // Write protection is checked before the path is resolved.
    status = writable(media) ? path_resolve(media, path, &r) : FX_WRITE_PROTECT;
    if (status == FX_SUCCESS && r.names_dir) {
        status = FX_ALREADY_CREATED;
    }
    if (status == FX_SUCCESS) {
        status = dir_find(media, r.parent, r.name, r.length, &e);
        // An existing name becomes FX_ALREADY_CREATED, a missing one is the success case, and any
        // other lookup error passes through.
        status = status == FX_SUCCESS ? FX_ALREADY_CREATED : (status == FX_NOT_FOUND ? FX_SUCCESS : status);
    }
    ULONG cluster = 0;
    if (status == FX_SUCCESS) {
        // The new cluster comes back from fat_allocate already marked as end of chain.
        status = fat_allocate(media, &cluster);
    }
    UCHAR proto[kEntryBytes] = {};
    if (status == FX_SUCCESS) {
        uint32_t date = 0;
        uint32_t time = 0;
        now_stamp(&date, &time);
        // The prototype entry carries the directory attribute, a creation time and date, an access
        // date, a write time and date, and the first cluster; the high half of the cluster is
        // stored only on FAT32.
        proto[11] = FX_DIRECTORY;
        put16(proto + 14, time);
        put16(proto + 16, date);
        put16(proto + 18, date);
        put16(proto + 22, time);
        put16(proto + 24, date);
        put16(proto + 26, cluster);
        put16(proto + 20, media->fx_media_fat_type == 32 ? cluster >> 16 : 0);
        // The new directory's cluster, with "." and "..", is on the media before anything names it.
        for (ULONG s = 0; s < media->fx_media_sectors_per_cluster && status == FX_SUCCESS; ++s) {
            ULONG slot = 0;
            status =
                cache_get(media, cluster_sector(media, cluster) + s, FX_DIRECTORY_SECTOR, Fill::Zero, &slot);
            if (status == FX_SUCCESS && s == 0) {
                UCHAR* dot = cache_data(media, slot);
                memcpy(dot, proto, kEntryBytes);
                // The dot names are padded with spaces across all 11 name bytes and take the times
                // and cluster fields of the prototype.
                memset(dot, ' ', 11);
                dot[0] = '.';
                memcpy(dot + kEntryBytes, proto, kEntryBytes);
                memset(dot + kEntryBytes, ' ', 11);
                dot[kEntryBytes] = '.';
                dot[kEntryBytes + 1] = '.';
                // ".." holds the parent's cluster number, with the high half only on FAT32.
                const ULONG parent = r.parent;
                put16(dot + kEntryBytes + 26, parent);
                put16(dot + kEntryBytes + 20, media->fx_media_fat_type == 32 ? parent >> 16 : 0);
            }
            if (status == FX_SUCCESS) {
                status = cache_write_now(media, slot);
            }
        }
        ULONG sector = 0;
        ULONG offset = 0;
        if (status == FX_SUCCESS) {
            status = dir_add(media, r.parent, r.name, r.length, proto, &sector, &offset);
        }
        // On any failure after allocation the cluster is freed again in the FAT and the free
        // counts are raised by one; a failure from fat_set itself is ignored.
        if (status != FX_SUCCESS) {
            (void)fat_set(media, cluster, 0);
            free_counts_add(media, 1);
        }
        const UINT written = cache_write_back(media);
        status = status != FX_SUCCESS ? status : written;
    }
    unlock(media);
    return status;
}

// The short forms pass null for every detail, so only the name is filled.
UINT fx_directory_first_entry_find(FX_MEDIA* media, CHAR* name, UINT name_size) {
    return list_entry(media, true, name, name_size, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr);
}

UINT fx_directory_next_entry_find(FX_MEDIA* media, CHAR* name, UINT name_size) {
    return list_entry(media, false, name, name_size, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr);
}

UINT fx_directory_first_full_entry_find(FX_MEDIA* media, CHAR* name, UINT name_size, UINT* attributes,
                                        ULONG64* size, UINT* year, UINT* month, UINT* day, UINT* hour,
                                        UINT* minute, UINT* second) {
    return list_entry(media, true, name, name_size, attributes, size, year, month, day, hour, minute, second);
}

UINT fx_directory_next_full_entry_find(FX_MEDIA* media, CHAR* name, UINT name_size, UINT* attributes,
                                       ULONG64* size, UINT* year, UINT* month, UINT* day, UINT* hour,
                                       UINT* minute, UINT* second) {
    return list_entry(media, false, name, name_size, attributes, size, year, month, day, hour, minute,
                      second);
}

} // extern "C"
