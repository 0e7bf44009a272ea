// Directories: locating entries in the fixed root of FAT12/16 and in cluster chains, reading live
// entries with their long names (a long name counts only when its slots are complete, in order
// and carry the short entry's checksum), looking names up, resolving paths, adding entries with
// a generated short name and removing them. A directory never grows beyond 65536 entries, so a
// damaged chain that loops ends a listing instead of running for ever.
#include <string.h>

#include "fx_internal.h"

namespace fx {

namespace {

constexpr ULONG kTailRange = 512; // numeric tails tried for one basis before a hashed basis

// Maps a directory id to its first cluster. Id 0 becomes the FAT32 root cluster; on FAT12/16 it
// stays 0, which dir_locate and dir_extend treat as the fixed root area. Every other id is already
// its first cluster.
ULONG first_cluster_of(const FX_MEDIA* media, ULONG dir) {
    return dir == 0 && media->fx_media_fat_type == 32 ? media->fx_media_root_cluster_32 : dir;
}

// Directory clusters name the root as 0 (and FAT32 entries may name its cluster).
ULONG dir_id(const FX_MEDIA* media, ULONG cluster) {
    // Inverse of first_cluster_of. For example, on FAT32 with the root at cluster 2, an entry
    // naming cluster 2 yields id 0, so both forms compare equal to the root.
    return media->fx_media_fat_type == 32 && cluster == media->fx_media_root_cluster_32 ? 0 : cluster;
}

// Where the thirteen characters of a long-name slot lie in it.
constexpr UCHAR kLfnOffsets[kLfnChars] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};

// Copies a slot's 13 UTF-16 units in name order. dir_next points `out` at (ordinal-1)*13, so
// ordinal 2 fills units 13..25 whatever order the slots are met in.
void lfn_units(const UCHAR* e, uint16_t* out) {
    for (UINT i = 0; i < kLfnChars; ++i) {
        out[i] = static_cast<uint16_t>(le16(e + kLfnOffsets[i]));
    }
}

// Builds one long-name slot. Flag 0x40 marks the highest ordinal, which dir_add writes first. Past
// the name, the first unit is 0x0000 and the rest are 0xFFFF. Example: length 15, ordinal 2 covers
// positions 13..25: units 13 and 14 are name, 15 is 0, and 16..25 are 0xFFFF.
void lfn_fill(UCHAR* e, const uint16_t* name, UINT length, UINT ordinal, bool last, UCHAR checksum) {
    memset(e, 0, kEntryBytes);
    e[0] = static_cast<UCHAR>(ordinal | (last ? 0x40u : 0u));
    e[11] = kAttrLongName;
    e[13] = checksum;
    for (UINT i = 0; i < kLfnChars; ++i) {
        const UINT pos = (ordinal - 1) * kLfnChars + i;
        const uint32_t unit = pos < length ? name[pos] : (pos == length ? 0x0000u : 0xFFFFu);
        put16(e + kLfnOffsets[i], unit);
    }
}

} // namespace

// The returned pointer points into a cache slot. It stays meaningful only until another cache_get
// reuses that slot. A caller that changes the bytes must pass `slot` to cache_dirty, or the change
// is never written back.
UINT dir_entry_at(FX_MEDIA* media, DirCursor* cursor, ULONG index, UCHAR** entry, ULONG* slot) {
    ULONG sector = 0;
    ULONG offset = 0;
    UINT status = dir_locate(media, cursor, index, &sector, &offset);
    if (status != FX_SUCCESS) {
        return status;
    }
    status = cache_get(media, sector, FX_DIRECTORY_SECTOR, Fill::Read, slot);
    if (status == FX_SUCCESS) {
        *entry = cache_data(media, *slot) + offset;
    }
    return status;
}

namespace {

// Whether `raw` is the short name `basis` with a numeric tail below kTailRange: marks it used.
void note_tail(const UCHAR* raw, const UCHAR* basis, UCHAR* used) {
    // Takes the last '~' among the eight name bytes. A '~' at position 7, or none at all (tilde
    // stays 8), leaves no room for digits, so the entry cannot carry a tail.
    ULONG tilde = 8;
    for (ULONG i = 0; i < 8; ++i) {
        if (raw[i] == '~') {
            tilde = i;
        }
    }
    if (tilde >= 7) {
        return;
    }
    ULONG n = 0;
    for (ULONG i = tilde + 1; i < 8 && raw[i] != ' '; ++i) {
        if (raw[i] < '0' || raw[i] > '9') {
            return;
        }
        n = n * 10 + (raw[i] - '0');
    }
    // The `used` bitmap covers only tails 1..511, so 0 and larger numbers are ignored.
    if (n == 0 || n >= kTailRange) {
        return;
    }
    UCHAR candidate[11];
    name_with_tail(basis, n, candidate);
    // Rebuilding the candidate from the basis and comparing all 11 bytes, extension included,
    // ensures "ABCDEF~3" counts only for its own basis.
    if (memcmp(candidate, raw, 11) == 0) {
        used[n / 8] = static_cast<UCHAR>(used[n / 8] | (1u << (n % 8)));
    }
}

// Tries the long name first, then the short name as displayed. A lookup therefore finds an entry
// by either form.
bool matches(const DirEntry& e, const uint16_t* name, UINT length) {
    if (e.long_length != 0 && name_equal(e.long_name, e.long_length, name, length)) {
        return true;
    }
    uint16_t shown[13];
    const UINT n = name_short_display(e.raw, shown);
    return name_equal(shown, n, name, length);
}

// Requires the volume bit without the directory bit. Long-name slots never reach this test,
// because dir_next consumes them.
bool is_label(const UCHAR* raw) {
    return (raw[11] & (FX_VOLUME | FX_DIRECTORY)) == FX_VOLUME;
}

// One pass over a directory for a new entry: whether the name exists, the first run of `needed`
// free slots between live entries (or where the free tail starts) and, with a basis, the tails
// taken.
struct Scan {
    // Once set, scan returns at once, and `run` and `used` are incomplete.
    bool exists;
    bool run_found;
    ULONG run;  // first slot of the run
    ULONG tail; // first slot after the last live entry
    // Bit n is set when tail n of the basis is already in use.
    UCHAR used[kTailRange / 8];
};

// The slots between `tail` and the next live entry's first slot are free, deleted, or orphaned
// long-name slots that dir_next dropped, so all can be reused. Example: a live entry ends at slot
// 1, so `tail` is 2, and the next starts at slot 5. That gap is 3, so with `needed` 3 the run
// starts at 2. With no fitting gap, `run` is the tail, past the last live entry.
UINT scan(FX_MEDIA* media, ULONG dir, const uint16_t* name, UINT length, ULONG needed, const UCHAR* basis,
          Scan* out) {
    memset(out, 0, sizeof(*out));
    DirCursor cursor;
    dir_start(&cursor, dir);
    DirEntry e;
    for (;;) {
        const UINT status = dir_next(media, &cursor, &e);
        if (status == FX_NO_MORE_ENTRIES) {
            break;
        }
        if (status != FX_SUCCESS) {
            return status;
        }
        if (!out->run_found && e.first_slot - out->tail >= needed) {
            out->run_found = true;
            out->run = out->tail;
        }
        out->tail = e.short_slot + 1;
        // Dot entries and labels still occupy slots and advance `tail`, but they are never
        // compared or checked for tails.
        if (entry_is_dot(e.raw) || is_label(e.raw)) {
            continue;
        }
        if (matches(e, name, length)) {
            out->exists = true;
            return FX_SUCCESS;
        }
        if (basis != nullptr) {
            note_tail(e.raw, basis, out->used);
        }
    }
    if (!out->run_found) {
        out->run = out->tail;
    }
    return FX_SUCCESS;
}

// Adds clusters to a cluster directory until slot `last` exists.
UINT dir_extend(FX_MEDIA* media, ULONG dir, ULONG last) {
    // The fixed FAT12/16 root has no chain to grow.
    const ULONG first = first_cluster_of(media, dir);
    if (first == 0 || last >= kMaxDirEntries) {
        return FX_NO_MORE_SPACE; // the fixed root is full, or the directory at its largest
    }
    // Each pass locates `last` from a fresh cursor. If the slot now exists, dir_locate's
    // FX_SUCCESS is returned. Otherwise one cluster is appended and the loop repeats, so a `last`
    // lying several clusters past the end adds several clusters. Any other error is returned as
    // is.
    for (;;) {
        DirCursor cursor;
        dir_start(&cursor, dir);
        ULONG sector = 0;
        ULONG offset = 0;
        UINT status = dir_locate(media, &cursor, last, &sector, &offset);
        if (status != FX_NO_MORE_ENTRIES) {
            return status;
        }
        // The cursor stopped on the directory's last cluster.
        ULONG cluster = 0;
        status = fat_allocate(media, &cluster);
        if (status != FX_SUCCESS) {
            return status;
        }
        // The new cluster is zeroed on the media before the FAT links it.
        for (ULONG s = 0; s < media->fx_media_sectors_per_cluster; ++s) {
            ULONG slot = 0;
            status =
                cache_get(media, cluster_sector(media, cluster) + s, FX_DIRECTORY_SECTOR, Fill::Zero, &slot);
            if (status == FX_SUCCESS) {
                // Writing each zeroed sector at once means the new cluster already reads as zeros
                // before the FAT link below makes it part of the directory.
                status = cache_write_now(media, slot);
            }
            if (status != FX_SUCCESS) {
                return status;
            }
        }
        // `cursor.cluster` is the cluster on which dir_locate ran off the chain, so the new
        // cluster is linked after it.
        status = fat_set(media, cursor.cluster, cluster);
        if (status != FX_SUCCESS) {
            return status;
        }
    }
}

} // namespace

// Cluster 0 marks the cursor as not yet positioned, so the next dir_locate starts from the
// directory's first cluster.
void dir_start(DirCursor* cursor, ULONG dir) {
    cursor->dir = dir;
    cursor->index = 0;
    cursor->cluster = 0;
    cursor->cluster_index = 0;
}

// For the fixed root, the index maps straight to a sector. With 512-byte sectors, index 37 gives
// root start + 2, offset 160. In a chain, the cursor remembers one cluster and its position.
// Forward moves walk on from it, and backward moves restart at the first cluster. Example: 128
// entries per cluster, index 300, gives cluster 2, in_cluster 44, sector +2, offset 384.
UINT dir_locate(FX_MEDIA* media, DirCursor* cursor, ULONG index, ULONG* sector, ULONG* offset) {
    if (index >= kMaxDirEntries) {
        return FX_NO_MORE_ENTRIES;
    }
    const ULONG bps = media->fx_media_bytes_per_sector;
    const ULONG first = first_cluster_of(media, cursor->dir);
    if (first == 0) {
        if (index >= media->fx_media_root_sectors * (bps / kEntryBytes)) {
            return FX_NO_MORE_ENTRIES;
        }
        *sector = volume_sector(media, media->fx_media_root_sector_start + index / (bps / kEntryBytes));
        *offset = index % (bps / kEntryBytes) * kEntryBytes;
        return FX_SUCCESS;
    }
    const ULONG per_cluster = cluster_bytes(media) / kEntryBytes;
    const ULONG wanted = index / per_cluster;
    if (cursor->cluster == 0 || wanted < cursor->cluster_index) {
        if (!cluster_valid(media, first)) {
            return FX_FILE_CORRUPT;
        }
        cursor->cluster = first;
        cursor->cluster_index = 0;
    }
    while (cursor->cluster_index < wanted) {
        ULONG next = 0;
        const UINT status = fat_next(media, cursor->cluster, &next);
        if (status != FX_SUCCESS) {
            return status;
        }
        // Running off the chain gives FX_NO_MORE_ENTRIES, with the cursor left on the last
        // cluster. dir_add reads this status as "extend", and dir_extend links from that cluster.
        if (next == 0) {
            return FX_NO_MORE_ENTRIES;
        }
        cursor->cluster = next;
        ++cursor->cluster_index;
    }
    const ULONG in_cluster = index % per_cluster;
    *sector = cluster_sector(media, cursor->cluster) + in_cluster / (bps / kEntryBytes);
    *offset = in_cluster % (bps / kEntryBytes) * kEntryBytes;
    return FX_SUCCESS;
}

// Comparing all 11 bytes keeps names such as ".A" from counting as dot entries.
bool entry_is_dot(const UCHAR* raw) {
    static const UCHAR kDot[11] = {'.', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    static const UCHAR kDotDot[11] = {'.', '.', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    return memcmp(raw, kDot, 11) == 0 || memcmp(raw, kDotDot, 11) == 0;
}

// Skips free slots and gathers long-name slots into media scratch [1]. A slot flagged 0x40 starts
// a name at its ordinal. Each later slot must be one ordinal lower and carry the same checksum, or
// the name is dropped. `entry->long_name` points into that shared buffer, so the next dir_next
// call overwrites it.
UINT dir_next(FX_MEDIA* media, DirCursor* cursor, DirEntry* entry) {
    uint16_t* name = media->fx_media_name_scratch[1];
    UINT expected = 0; // ordinal of the last long-name slot taken, 0: no long name under way
    UINT slots = 0;
    UCHAR checksum = 0;
    ULONG first_slot = 0;
    for (;;) {
        const ULONG index = cursor->index;
        UCHAR* e = nullptr;
        ULONG slot = 0;
        UINT status = dir_entry_at(media, cursor, index, &e, &slot);
        if (status != FX_SUCCESS) {
            return status;
        }
        // The cursor does not move past the end marker, so repeated calls keep reporting
        // FX_NO_MORE_ENTRIES.
        if (e[0] == kEntryEnd) {
            return FX_NO_MORE_ENTRIES;
        }
        cursor->index = index + 1;
        if (e[0] == kEntryFree) {
            expected = 0;
            continue;
        }
        // The mask drops the two top attribute bits before testing for the long-name combination.
        if ((e[11] & 0x3Fu) == kAttrLongName) {
            const UINT ordinal = e[0] & 0x1Fu;
            if ((e[0] & 0x40u) != 0 && ordinal >= 1 && ordinal <= kMaxLfnEntries) {
                expected = ordinal;
                slots = ordinal;
                checksum = e[13];
                first_slot = index;
                lfn_units(e, name + (ordinal - 1) * kLfnChars);
            } else if (expected > 1 && ordinal == expected - 1 && (e[0] & 0x40u) == 0 && e[13] == checksum) {
                expected = ordinal;
                lfn_units(e, name + (ordinal - 1) * kLfnChars);
            } else {
                expected = 0;
            }
            continue;
        }
        memcpy(entry->raw, e, kEntryBytes);
        ULONG sector = 0;
        ULONG offset = 0;
        (void)dir_locate(media, cursor, index, &sector, &offset);
        entry->sector = sector;
        entry->offset = offset;
        entry->short_slot = index;
        entry->first_slot = index;
        entry->long_length = 0;
        entry->long_name = name;
        // The long name is attached only when every ordinal down to 1 arrived and its checksum
        // matches the short entry's name.
        if (expected == 1 && checksum == name_checksum(e)) {
            UINT length = 0;
            // The name ends at the first 0 unit or when the slots run out. A 26-unit name in two
            // slots has no terminator and gets length 26.
            while (length < slots * kLfnChars && name[length] != 0) {
                ++length;
            }
            // A long name that is empty or too long is dropped; the entry is still returned with
            // only its short name.
            if (length > 0 && length <= kMaxNameUnits) {
                entry->long_length = length;
                entry->first_slot = first_slot;
            }
        }
        return FX_SUCCESS;
    }
}

// A linear search. On success, `entry` holds the match with its sector, offset and slot range,
// ready for dir_remove. When the directory runs out, the result is FX_NOT_FOUND.
UINT dir_find(FX_MEDIA* media, ULONG dir, const uint16_t* name, UINT length, DirEntry* entry) {
    DirCursor cursor;
    dir_start(&cursor, dir);
    for (;;) {
        const UINT status = dir_next(media, &cursor, entry);
        if (status == FX_NO_MORE_ENTRIES) {
            return FX_NOT_FOUND;
        }
        if (status != FX_SUCCESS) {
            return status;
        }
        if (!entry_is_dot(entry->raw) && !is_label(entry->raw) && matches(*entry, name, length)) {
            return FX_SUCCESS;
        }
    }
}

UINT dir_of_entry(FX_MEDIA* media, const DirEntry* entry, ULONG* dir) {
    if ((entry_attributes(entry->raw) & FX_DIRECTORY) == 0) {
        return FX_NOT_DIRECTORY;
    }
    const ULONG cluster = entry_cluster(media, entry->raw);
    // A dot entry naming cluster 0 refers to the root, as a first-level directory's ".." does.
    if (entry_is_dot(entry->raw) && cluster == 0) {
        *dir = 0;
        return FX_SUCCESS;
    }
    if (!cluster_valid(media, cluster)) {
        return FX_FILE_CORRUPT;
    }
    *dir = dir_id(media, cluster);
    return FX_SUCCESS;
}

namespace {

// The parent of a directory, from its ".." entry.
UINT parent_of(FX_MEDIA* media, ULONG dir, ULONG* parent) {
    // The root is its own parent, so "/.." stays at the root.
    if (dir == 0) {
        *parent = 0;
        return FX_SUCCESS;
    }
    DirCursor cursor;
    dir_start(&cursor, dir);
    UCHAR* e = nullptr;
    ULONG slot = 0;
    const UINT status = dir_entry_at(media, &cursor, 1, &e, &slot);
    if (status != FX_SUCCESS) {
        // A directory too short to hold slot 1 has no ".." entry and is reported as corrupt.
        return status == FX_NO_MORE_ENTRIES ? FX_FILE_CORRUPT : status;
    }
    if (e[0] != '.' || e[1] != '.' || (e[11] & FX_DIRECTORY) == 0) {
        return FX_FILE_CORRUPT;
    }
    const ULONG cluster = entry_cluster(media, e);
    if (cluster != 0 && !cluster_valid(media, cluster)) {
        return FX_FILE_CORRUPT;
    }
    *parent = dir_id(media, cluster);
    return FX_SUCCESS;
}

bool separator(CHAR c) {
    return c == '\\' || c == '/';
}

} // namespace

// Starts at the default directory, or at the root when the path opens with a separator. It
// descends through every component but the last and returns the last one decoded into scratch [0].
// "." is skipped and ".." moves to the parent. Example: "a/.." finds a, steps back to the start
// directory, then reaches the end with names_dir true and length 0.
UINT path_resolve(FX_MEDIA* media, const CHAR* path, Resolved* out) {
    out->parent = 0;
    out->name = media->fx_media_name_scratch[0];
    out->length = 0;
    out->names_dir = false;
    if (path == nullptr) {
        return FX_PTR_ERROR;
    }
    ULONG length = 0;
    while (path[length] != 0) {
        // The path must be shorter than FX_MAXIMUM_PATH characters.
        if (++length >= FX_MAXIMUM_PATH) {
            return FX_INVALID_PATH;
        }
    }
    ULONG dir = media->fx_media_default_dir_cluster;
    ULONG at = 0;
    if (length > 0 && separator(path[0])) {
        dir = 0;
    }
    uint16_t* name = media->fx_media_name_scratch[0];
    for (;;) {
        while (at < length && separator(path[at])) {
            ++at;
        }
        if (at == length) {
            // No component left: the path names the directory reached.
            out->parent = dir;
            out->name = name;
            out->length = 0;
            out->names_dir = true;
            return FX_SUCCESS;
        }
        ULONG end = at;
        while (end < length && !separator(path[end])) {
            ++end;
        }
        ULONG rest = end;
        while (rest < length && separator(path[rest])) {
            ++rest;
        }
        UINT units = 0;
        UINT status = name_decode(path + at, static_cast<UINT>(end - at), name, &units);
        if (status != FX_SUCCESS) {
            return status;
        }
        if (name_is_dot(name, units)) {
            if (units == 2) {
                status = parent_of(media, dir, &dir);
                if (status != FX_SUCCESS) {
                    return status;
                }
            }
            at = rest;
            continue;
        }
        // Only trailing separators may follow this component, so "/a/b/" returns parent a and name
        // "b".
        if (rest == length) {
            out->parent = dir;
            out->name = name;
            out->length = units;
            out->names_dir = false;
            return FX_SUCCESS;
        }
        DirEntry e;
        status = dir_find(media, dir, name, units, &e);
        // A missing intermediate component, or one that is not a directory, makes the path itself
        // invalid.
        if (status == FX_NOT_FOUND) {
            return FX_INVALID_PATH;
        }
        if (status != FX_SUCCESS) {
            return status;
        }
        status = dir_of_entry(media, &e, &dir);
        if (status != FX_SUCCESS) {
            return status == FX_NOT_DIRECTORY ? FX_INVALID_PATH : status;
        }
        at = rest;
    }
}

// A path that resolves to a directory, such as "a/." or "/", has no final name to look up and is
// rejected.
UINT path_find(FX_MEDIA* media, const CHAR* path, DirEntry* entry, Resolved* resolved) {
    const UINT status = path_resolve(media, path, resolved);
    if (status != FX_SUCCESS) {
        return status;
    }
    if (resolved->names_dir) {
        return FX_INVALID_NAME;
    }
    return dir_find(media, resolved->parent, resolved->name, resolved->length, entry);
}

// A name that fits 8.3 as given needs no long-name slots. Otherwise it takes ceil(length/13)
// slots, so 20 units need 2 slots plus the short entry. Each scan checks for the name, finds a run
// and records taken tails. The lowest free tail 1..511 wins. The entries are written through the
// cache and only marked dirty. The short entry's sector and offset go back to the caller.
UINT dir_add(FX_MEDIA* media, ULONG dir, const uint16_t* name, UINT length, const UCHAR* proto, ULONG* sector,
             ULONG* offset) {
    UCHAR short_name[11];
    UINT lfn = 0;
    UCHAR basis[11];
    const bool plain = name_is_short(name, length, short_name);
    if (!plain) {
        lfn = (length + kLfnChars - 1) / kLfnChars;
        name_short_basis(name, length, basis);
    }
    Scan found;
    UINT status = FX_SUCCESS;
    for (ULONG attempt = 0;; ++attempt) {
        status = scan(media, dir, name, length, lfn + 1, plain ? nullptr : basis, &found);
        if (status != FX_SUCCESS) {
            return status;
        }
        if (found.exists) {
            return FX_ALREADY_CREATED;
        }
        if (plain) {
            break;
        }
        ULONG tail = 1;
        while (tail < kTailRange && (found.used[tail / 8] & (1u << (tail % 8))) != 0) {
            ++tail;
        }
        if (tail < kTailRange) {
            name_with_tail(basis, tail, short_name);
            break;
        }
        // Allows the first basis plus at most eight hashed ones, each with a different hash seed.
        if (attempt == 8) {
            return FX_NO_MORE_SPACE;
        }
        // Every tail of this basis is taken: a basis of two characters and a hash of the name.
        ULONG hash = 5381 + attempt * 7919;
        for (UINT i = 0; i < length; ++i) {
            hash = hash * 33 + name[i];
        }
        static const CHAR kHex[] = "0123456789ABCDEF";
        // The low 16 bits of the hash become hex digits in positions 2..5. Blanking 6 and 7 leaves
        // room for the tail, and a one-character basis gets '_' in position 1.
        for (UINT i = 2; i < 6; ++i) {
            basis[i] = static_cast<UCHAR>(kHex[(hash >> (4 * (i - 2))) & 0xF]);
        }
        basis[6] = ' ';
        basis[7] = ' ';
        if (basis[1] == ' ') {
            basis[1] = '_';
        }
    }
    const ULONG needed = lfn + 1;
    const ULONG last = found.run + needed - 1;
    // Rejected here, before dir_extend allocates anything.
    if (last >= kMaxDirEntries) {
        return FX_NO_MORE_SPACE;
    }
    DirCursor cursor;
    dir_start(&cursor, dir);
    ULONG s = 0;
    ULONG o = 0;
    // FX_NO_MORE_ENTRIES means slot `last` is not there yet. Past the fixed root, dir_extend then
    // answers FX_NO_MORE_SPACE.
    status = dir_locate(media, &cursor, last, &s, &o);
    if (status == FX_NO_MORE_ENTRIES) {
        status = dir_extend(media, dir, last);
    }
    if (status != FX_SUCCESS) {
        return status;
    }
    const UCHAR checksum = name_checksum(short_name);
    dir_start(&cursor, dir);
    for (ULONG i = 0; i < needed; ++i) {
        UCHAR* e = nullptr;
        ULONG slot = 0;
        status = dir_entry_at(media, &cursor, found.run + i, &e, &slot);
        if (status != FX_SUCCESS) {
            return status;
        }
        if (i < lfn) {
            // Ordinals descend from `lfn`, and the first slot carries the 0x40 flag, which is the
            // order dir_next accepts.
            const UINT ordinal = lfn - static_cast<UINT>(i);
            lfn_fill(e, name, length, ordinal, i == 0, checksum);
        } else {
            memcpy(e, proto, kEntryBytes);
            memcpy(e, short_name, 11);
            e[12] = 0;
            (void)dir_locate(media, &cursor, found.run + i, sector, offset);
        }
        cache_dirty(media, slot);
    }
    if (!found.run_found) {
        // The entries went where the directory ended: the slot after them ends it again.
        UCHAR* e = nullptr;
        ULONG slot = 0;
        status = dir_entry_at(media, &cursor, found.run + needed, &e, &slot);
        // The slot after the new entries must read as the end marker, or stale bytes there would
        // be listed. When no such slot exists, the chain's end ends the listing instead.
        if (status == FX_SUCCESS && e[0] != kEntryEnd) {
            e[0] = kEntryEnd;
            cache_dirty(media, slot);
        } else if (status != FX_SUCCESS && status != FX_NO_MORE_ENTRIES) {
            return status;
        }
    }
    return FX_SUCCESS;
}

// Frees every slot from the first long-name slot to the short entry. The slot numbers come from
// `entry`, so it must come from this directory with no change since. Clusters are left untouched.
UINT dir_remove(FX_MEDIA* media, ULONG dir, const DirEntry* entry) {
    DirCursor cursor;
    dir_start(&cursor, dir);
    for (ULONG index = entry->first_slot; index <= entry->short_slot; ++index) {
        UCHAR* e = nullptr;
        ULONG slot = 0;
        const UINT status = dir_entry_at(media, &cursor, index, &e, &slot);
        if (status != FX_SUCCESS) {
            return status;
        }
        e[0] = kEntryFree;
        cache_dirty(media, slot);
    }
    return FX_SUCCESS;
}

// Any live entry other than "." and "..", a label included, makes the directory non-empty.
UINT dir_is_empty(FX_MEDIA* media, ULONG dir) {
    DirCursor cursor;
    dir_start(&cursor, dir);
    DirEntry e;
    for (;;) {
        const UINT status = dir_next(media, &cursor, &e);
        if (status == FX_NO_MORE_ENTRIES) {
            return FX_SUCCESS;
        }
        if (status != FX_SUCCESS) {
            return status;
        }
        if (!entry_is_dot(e.raw)) {
            return FX_DIR_NOT_EMPTY;
        }
    }
}

// Packs the FAT date and time fields, with seconds halved. Example: 2 March, FX_BASE_YEAR+5,
// 13:45:31 gives date 2626 and time 28079. The getters' statuses are ignored.
void now_stamp(uint32_t* date, uint32_t* time) {
    UINT year = FX_BASE_YEAR, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    (void)fx_system_date_get(&year, &month, &day);
    (void)fx_system_time_get(&hour, &minute, &second);
    *date = (year - FX_BASE_YEAR) << 9 | month << 5 | day;
    *time = hour << 11 | minute << 5 | second / 2;
}

} // namespace fx
