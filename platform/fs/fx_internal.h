// Internals of the FAT layer shared by its source files: byte codecs, the media lock, driver
// requests, the sector cache, FAT entries and chains, names, directories and the boot sector.
// Every function here runs with the media's lock held (except the lock itself and the pure
// decoders).
#pragma once

#include <stdint.h>

#include "fx_api.h"

namespace fx {

// ----- little-endian fields -----
inline uint32_t le16(const UCHAR* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}
inline uint32_t le32(const UCHAR* p) {
    return le16(p) | le16(p + 2) << 16;
}
inline void put16(UCHAR* p, uint32_t v) {
    p[0] = static_cast<UCHAR>(v);
    p[1] = static_cast<UCHAR>(v >> 8);
}
inline void put32(UCHAR* p, uint32_t v) {
    put16(p, v);
    put16(p + 2, v >> 16);
}

// ----- directory entry layout -----
constexpr ULONG kEntryBytes = 32;
constexpr ULONG kMaxDirEntries = 65536; // entries a directory may hold
constexpr UINT kAttrLongName = 0x0F;
constexpr UCHAR kEntryFree = 0xE5;
constexpr UCHAR kEntryEnd = 0x00;
constexpr UINT kLfnChars = 13;         // UCS-2 characters per long-name entry
constexpr UINT kMaxLfnEntries = 20;    // 255 characters
constexpr UINT kMaxNameUnits = 255;    // UCS-2 units of a long name
constexpr UCHAR kCaseLowerBase = 0x08; // reserved byte 12: base of the short name in lower case
constexpr UCHAR kCaseLowerExt = 0x10;  // extension in lower case

// ----- lock (fx_lock.cpp) -----
// Takes the media's lock; FX_SUCCESS only when the media is open (the lock is then held).
UINT lock_media(FX_MEDIA* media);
// The same for a file: the file open, its media open and opened in the same session.
UINT lock_file(FX_FILE* file);
void unlock(FX_MEDIA* media);
// Creates the lock of a media record that has none; false when the kernel refuses.
bool lock_prepare(FX_MEDIA* media);
// Takes the lock without looking at the media's state (open, format, close); false when the kernel
// refuses it (no lock is then held).
bool lock_take(FX_MEDIA* media);

// ----- driver requests (fx_io.cpp) -----
UINT driver_request(FX_MEDIA* media, UINT request);
UINT driver_read(FX_MEDIA* media, ULONG sector, ULONG count, UCHAR* buffer, UINT type);
// Refuses (FX_SECTOR_INVALID) any sector outside the open volume.
UINT driver_write(FX_MEDIA* media, ULONG sector, ULONG count, const UCHAR* buffer, UINT type);
// Writes without the volume check: format and the partition table.
UINT driver_write_raw(FX_MEDIA* media, ULONG sector, ULONG count, const UCHAR* buffer, UINT type);
void driver_release(FX_MEDIA* media, ULONG sector, ULONG count);
inline ULONG volume_sector(const FX_MEDIA* media, ULONG relative) {
    return media->fx_media_hidden_sectors + relative;
}
inline ULONG cluster_bytes(const FX_MEDIA* media) {
    return media->fx_media_sectors_per_cluster * media->fx_media_bytes_per_sector;
}
inline bool cluster_valid(const FX_MEDIA* media, ULONG cluster) {
    return cluster >= 2 && cluster - 2 < media->fx_media_total_clusters;
}
// Absolute first sector of a valid cluster.
inline ULONG cluster_sector(const FX_MEDIA* media, ULONG cluster) {
    return volume_sector(media, media->fx_media_data_sector_start +
                                    (cluster - 2) * media->fx_media_sectors_per_cluster);
}

// ----- sector cache (fx_cache.cpp) -----
enum class Fill { Read, Zero };
// The cache slot holding `sector` (read from the media, or zero-filled without a read).
UINT cache_get(FX_MEDIA* media, ULONG sector, UINT type, Fill fill, ULONG* slot);
inline UCHAR* cache_data(FX_MEDIA* media, ULONG slot) {
    return media->fx_media_memory_buffer + slot * media->fx_media_bytes_per_sector;
}
void cache_dirty(FX_MEDIA* media, ULONG slot);
// Write-through of a slot just filled (boot and FSInfo sectors, zeroed directory clusters).
UINT cache_write_now(FX_MEDIA* media, ULONG slot);
// Drops cached copies of sectors about to be overwritten whole.
void cache_discard(FX_MEDIA* media, ULONG sector, ULONG count);
// Writes dirty cached copies of these sectors (before they are read past the cache).
UINT cache_write_range(FX_MEDIA* media, ULONG sector, ULONG count);
// Writes every dirty sector in the order that keeps the volume consistent for power loss: data,
// then FAT, then directories; then the FSInfo free count.
UINT cache_write_back(FX_MEDIA* media);
// Writes the dirty data and FAT sectors only.
UINT cache_write_back_fat(FX_MEDIA* media);
void cache_invalidate(FX_MEDIA* media);

// ----- FAT (fx_fat.cpp) -----
UINT fat_get(FX_MEDIA* media, ULONG cluster, ULONG* value);
UINT fat_set(FX_MEDIA* media, ULONG cluster, ULONG value);
ULONG fat_eoc(const FX_MEDIA* media);
// The cluster after `cluster`: 0 at the end of the chain; FX_FILE_CORRUPT for a free, reserved,
// bad or out-of-range link.
UINT fat_next(FX_MEDIA* media, ULONG cluster, ULONG* next);
// A free cluster, marked as the end of a chain.
UINT fat_allocate(FX_MEDIA* media, ULONG* cluster);
// Frees a chain from `first` (stops quietly at a damaged link).
UINT fat_free_chain(FX_MEDIA* media, ULONG first);
UINT fat_count_free(FX_MEDIA* media);
// Clusters given back to the free pool outside fat_free_chain: both free counts follow.
void free_counts_add(FX_MEDIA* media, ULONG clusters);
// FAT32: writes the FSInfo free count (`known` false writes "unknown"; `known` writes the counted
// count, else the one carried on from the FSInfo found at open).
UINT fsinfo_write(FX_MEDIA* media, bool known);
// FAT32, at the end of a write-back after the FAT changed: the true free count back on the media
// (counted first when the session has neither counted nor found a count at open).
UINT fsinfo_write_true_count(FX_MEDIA* media);

// ----- boot sector (fx_boot.cpp) -----
struct Geometry {
    UINT fat_type;
    ULONG bytes_per_sector;
    ULONG sectors_per_cluster;
    ULONG reserved_sectors;
    ULONG number_of_fats;
    ULONG sectors_per_fat;
    ULONG root_entries;
    ULONG root_sectors;
    ULONG total_sectors;
    ULONG data_sector_start;
    ULONG total_clusters;
    ULONG root_cluster;
    ULONG fsinfo_sector;
    ULONG active_fat;
    bool mirrored;
};
// Decodes a FAT boot sector; false when it is not one this layer can use.
bool boot_decode(const UCHAR* sector, ULONG sector_size, Geometry* out);
// The first FAT partition of a partition table in sector 0: its first sector and size.
bool mbr_first_fat_partition(const UCHAR* sector, ULONG* start, ULONG* count);

// ----- names (fx_name.cpp) -----
// One component of a path, as UCS-2 with ASCII letters kept as given.
struct Name {
    uint16_t* units;
    UINT length;
};
// Decodes `bytes` of UTF-8 into `out` (room for kMaxNameUnits); strips trailing blanks and dots
// unless the whole name is "." or "..". FX_INVALID_NAME for an empty result, a character FAT
// does not allow or a name over 255 characters.
UINT name_decode(const CHAR* bytes, UINT count, uint16_t* out, UINT* length);
uint16_t fold(uint16_t unit);
bool name_equal(const uint16_t* a, UINT a_length, const uint16_t* b, UINT b_length);
// The 11-byte short form when the name is a valid upper-case 8.3 name as it stands.
bool name_is_short(const uint16_t* units, UINT length, UCHAR* short_name);
// The basis of a generated short name (no numeric tail yet) and whether it lost nothing.
void name_short_basis(const uint16_t* units, UINT length, UCHAR* basis);
// `basis` with the numeric tail "~n" (1 <= n <= 999999).
void name_with_tail(const UCHAR* basis, ULONG n, UCHAR* out);
UCHAR name_checksum(const UCHAR* short_name);
// The short name as shown ("NAME.EXT", with the lower-case flags of byte 12), as UCS-2.
UINT name_short_display(const UCHAR* entry, uint16_t* out);
// UCS-2 to UTF-8 with a terminating zero; false when it does not fit in `size` bytes, or when a
// unit is one a name of the calls cannot hold (a character FAT does not allow, a surrogate).
bool name_encode(const uint16_t* units, UINT length, CHAR* out, UINT size);

// ----- directories (fx_dir.cpp) -----
// A position in a directory: `dir` is its first cluster (0: the root).
struct DirCursor {
    ULONG dir;
    ULONG index;         // entry index
    ULONG cluster;       // cluster holding the entry (cluster directories)
    ULONG cluster_index; // its index in the chain
};
void dir_start(DirCursor* cursor, ULONG dir);
// Sector and offset of entry `index` (FX_NO_MORE_ENTRIES past the directory's end).
UINT dir_locate(FX_MEDIA* media, DirCursor* cursor, ULONG index, ULONG* sector, ULONG* offset);

// The cached slot `index` of the directory (FX_NO_MORE_ENTRIES past its end).
UINT dir_entry_at(FX_MEDIA* media, DirCursor* cursor, ULONG index, UCHAR** entry, ULONG* slot);

// One live entry of a directory with its long name.
struct DirEntry {
    UCHAR raw[32]; // the short entry
    ULONG sector;  // where the short entry is
    ULONG offset;
    ULONG first_slot;    // index of its first long-name slot (or of the short entry)
    ULONG short_slot;    // index of the short entry
    UINT long_length;    // 0: no long name
    uint16_t* long_name; // the media's scratch buffer
};
// The next live entry from `cursor` (volume labels included, deleted and long-name slots not);
// the cursor moves past it. FX_NO_MORE_ENTRIES at the end.
UINT dir_next(FX_MEDIA* media, DirCursor* cursor, DirEntry* entry);
inline ULONG entry_cluster(const FX_MEDIA* media, const UCHAR* raw) {
    ULONG c = le16(raw + 26);
    if (media->fx_media_fat_type == 32) {
        c |= le16(raw + 20) << 16;
    }
    return c;
}
inline UINT entry_attributes(const UCHAR* raw) {
    return raw[11];
}
bool entry_is_dot(const UCHAR* raw);
// Looks `name` up in directory `dir`.
UINT dir_find(FX_MEDIA* media, ULONG dir, const uint16_t* name, UINT length, DirEntry* entry);

// A path resolved to its directory and last component.
struct Resolved {
    ULONG parent;   // directory holding the last component
    uint16_t* name; // the last component (media scratch 0), empty for the root itself
    UINT length;
    bool names_dir; // no last component: the path names directory `parent` itself
};
UINT path_resolve(FX_MEDIA* media, const CHAR* path, Resolved* out);
// Resolves a path to an existing entry (FX_NOT_FOUND, FX_INVALID_PATH ...).
UINT path_find(FX_MEDIA* media, const CHAR* path, DirEntry* entry, Resolved* resolved);
// First cluster of the directory a resolved path names (root or a directory entry).
UINT dir_of_entry(FX_MEDIA* media, const DirEntry* entry, ULONG* dir);

// Creates the entries of `name` in `dir` from the 32-byte short entry `proto` (its name is
// replaced); FX_ALREADY_CREATED when the name exists. Returns where the short entry went.
UINT dir_add(FX_MEDIA* media, ULONG dir, const uint16_t* name, UINT length, const UCHAR* proto, ULONG* sector,
             ULONG* offset);
// Marks the slots of an entry free.
UINT dir_remove(FX_MEDIA* media, ULONG dir, const DirEntry* entry);
// FX_SUCCESS when the directory holds nothing but "." and "..".
UINT dir_is_empty(FX_MEDIA* media, ULONG dir);
// The FAT date and time of now from the file system's clock.
void now_stamp(uint32_t* date, uint32_t* time);
bool name_is_dot(const uint16_t* units, UINT length);

// ----- media (fx_media.cpp) -----
// Clears a media record for an open or a format, keeping its lock and its session counter.
void media_reset(FX_MEDIA* media);
// The start of an open or a format: checks, the lock taken, the record reset, the driver started.
// On FX_SUCCESS the lock is held; on a failure it is not (FX_IO_ERROR: the driver did not start).
UINT media_begin(FX_MEDIA* media, VOID (*driver)(FX_MEDIA* media), VOID* driver_info, VOID* memory,
                 ULONG memory_size);

// ----- files (fx_file.cpp) -----
// Writes the entry of a file open for writing (chain linked first) and what the cache holds.
UINT file_commit(FX_FILE* file);
bool file_is_open(FX_MEDIA* media, ULONG sector, ULONG offset, bool* for_write);

} // namespace fx
