// FAT file system: FAT12, FAT16 and FAT32 volumes with long file names, reached through a media
// driver, on media with or without a partition table (the first FAT partition of a master boot
// record). docs/fat.md describes the layer: calls, statuses, the sector cache, power-loss rules
// and limits.
//
// Media driver contract. A driver is a function `void driver(FX_MEDIA* media)` that serves one
// request per call: it reads `fx_media_driver_request` and the request fields, does the work and
// sets `fx_media_driver_status` to FX_SUCCESS, or to FX_IO_ERROR (any non-zero value is a
// failure). Sector numbers are absolute sectors of the device; the file system finds the volume
// itself. Requests:
//   FX_DRIVER_INIT             start the device; the driver may set fx_media_driver_write_protect,
//                              fx_media_driver_free_sector_update, fx_media_driver_total_sectors
//                              (0: unknown) and fx_media_driver_sector_size (0: 512).
//   FX_DRIVER_UNINIT           stop the device (after a close, an abort or a failed open).
//   FX_DRIVER_BOOT_READ        read sector 0 of the device into fx_media_driver_buffer.
//   FX_DRIVER_READ             read fx_media_driver_sectors sectors from
//                              fx_media_driver_logical_sector into fx_media_driver_buffer.
//   FX_DRIVER_WRITE            write them from fx_media_driver_buffer; the request ends when the
//                              device holds the data (the file system orders its writes for power
//                              loss on that promise).
//   FX_DRIVER_BOOT_WRITE       write the boot sector (format).
//   FX_DRIVER_FLUSH            write back anything the device itself still buffers.
//   FX_DRIVER_RELEASE_SECTORS  the sectors no longer hold data (sent only when the driver set
//                              fx_media_driver_free_sector_update); the status is not used.
//   FX_DRIVER_ABORT            the media is being abandoned (fx_media_abort); the status is not used.
// fx_media_driver_sector_type tells what a read or write holds (boot, FAT, directory, data). The
// buffer may have any alignment; a driver whose device needs aligned buffers copies.
//
// Serialisation. Every call on a media, and on a file of that media, holds the media's lock for
// its whole length, so calls from several threads run one after the other. fx_media_close and
// fx_media_abort take the same lock: they wait for a call in progress to end, and every call that
// comes afterwards, or that was waiting, finds the media closed and returns FX_MEDIA_NOT_OPEN
// (0x11) without touching the driver or the media's memory. A file opened before a close stays
// closed for good, even when the same record is opened again. A device that fails under a call
// makes it return FX_IO_ERROR (0x90). The record of a media must not be cleared or reused for
// something else while any thread may still call on it; closing it is enough.
#pragma once

#include <stdint.h>

#include "tx_api.h"

typedef uint64_t ULONG64;

// ----- statuses -----
#define FX_SUCCESS ((UINT)0x00)
#define FX_MEDIA_INVALID ((UINT)0x02)   // no FAT volume on the media (boot sector or geometry)
#define FX_NOT_FOUND ((UINT)0x04)       // no such file or directory
#define FX_NOT_A_FILE ((UINT)0x05)      // a file call named a directory (or the volume label)
#define FX_ACCESS_ERROR ((UINT)0x06)    // the entry is open, or open the wrong way for the call
#define FX_NOT_OPEN ((UINT)0x07)        // the file record is not open
#define FX_FILE_CORRUPT ((UINT)0x08)    // a chain, entry or length on the media is damaged
#define FX_END_OF_FILE ((UINT)0x09)     // read at the end of the file: nothing read
#define FX_NO_MORE_SPACE ((UINT)0x0A)   // no free cluster, a full fixed root, or a 4 GiB file
#define FX_ALREADY_CREATED ((UINT)0x0B) // the name exists
#define FX_INVALID_NAME ((UINT)0x0C)    // empty, too long, or a character FAT does not allow
#define FX_INVALID_PATH ((UINT)0x0D)    // a directory of the path is missing or the path too long
#define FX_NOT_DIRECTORY ((UINT)0x0E)   // a directory call named a file
#define FX_NO_MORE_ENTRIES ((UINT)0x0F) // directory listing: no further entry
#define FX_DIR_NOT_EMPTY ((UINT)0x10)
#define FX_MEDIA_NOT_OPEN ((UINT)0x11) // the media is not open (or was closed during the wait)
#define FX_INVALID_YEAR ((UINT)0x12)
#define FX_INVALID_MONTH ((UINT)0x13)
#define FX_INVALID_DAY ((UINT)0x14)
#define FX_INVALID_HOUR ((UINT)0x15)
#define FX_INVALID_MINUTE ((UINT)0x16)
#define FX_INVALID_SECOND ((UINT)0x17)
#define FX_PTR_ERROR ((UINT)0x18)         // a null pointer, or an open of a media that is open
#define FX_INVALID_ATTR ((UINT)0x19)      // attributes other than read-only, hidden, system, archive
#define FX_BUFFER_ERROR ((UINT)0x21)      // media memory smaller than one sector
#define FX_WRITE_PROTECT ((UINT)0x23)     // write-protected media, or a read-only entry changed
#define FX_INVALID_OPTION ((UINT)0x24)    // an open or seek mode, or a format geometry, that is invalid
#define FX_SECTOR_INVALID ((UINT)0x89)    // a sector outside the volume was about to be written: refused
#define FX_IO_ERROR ((UINT)0x90)          // the driver failed
#define FX_NOT_ENOUGH_MEMORY ((UINT)0x91) // media check: scratch memory too small for the volume

// ----- media check: what fx_media_check found (bits of its errors word) -----
#define FX_FAT_CHAIN_ERROR ((ULONG)0x01)    // a damaged link, or a cluster in two chains (or a loop)
#define FX_DIRECTORY_ERROR ((ULONG)0x02)    // a directory entry that names no usable chain
#define FX_LOST_CLUSTER_ERROR ((ULONG)0x04) // a cluster in use that no entry reaches
#define FX_FILE_SIZE_ERROR ((ULONG)0x08)    // a file whose chain does not match its size

// ----- media driver -----
#define FX_DRIVER_READ ((UINT)0)
#define FX_DRIVER_WRITE ((UINT)1)
#define FX_DRIVER_FLUSH ((UINT)2)
#define FX_DRIVER_ABORT ((UINT)3)
#define FX_DRIVER_INIT ((UINT)4)
#define FX_DRIVER_BOOT_READ ((UINT)5)
#define FX_DRIVER_RELEASE_SECTORS ((UINT)6)
#define FX_DRIVER_BOOT_WRITE ((UINT)7)
#define FX_DRIVER_UNINIT ((UINT)8)

#define FX_UNKNOWN_SECTOR ((UINT)0)
#define FX_BOOT_SECTOR ((UINT)1)
#define FX_FAT_SECTOR ((UINT)2)
#define FX_DIRECTORY_SECTOR ((UINT)3)
#define FX_DATA_SECTOR ((UINT)4)

// ----- identifiers, modes, attributes, limits -----
#define FX_MEDIA_ID ((ULONG)0x4D454449)        // "MEDI": the media is open
#define FX_MEDIA_CLOSED_ID ((ULONG)0x4D454443) // "MEDC": the media was closed
#define FX_FILE_ID ((ULONG)0x46494C45)         // "FILE": the file is open
#define FX_FILE_CLOSED_ID ((ULONG)0x46494C43)  // "FILC"

#define FX_OPEN_FOR_READ ((UINT)0)
#define FX_OPEN_FOR_WRITE ((UINT)1) // reads and writes; keeps the content; position 0
#define FX_OPEN_FOR_READ_FAST ((UINT)2)

#define FX_SEEK_BEGIN ((UINT)0)
#define FX_SEEK_END ((UINT)1)     // offset back from the end
#define FX_SEEK_FORWARD ((UINT)2) // offset forward from the current position
#define FX_SEEK_BACK ((UINT)3)    // offset back from the current position

#define FX_READ_ONLY ((UINT)0x01)
#define FX_HIDDEN ((UINT)0x02)
#define FX_SYSTEM ((UINT)0x04)
#define FX_VOLUME ((UINT)0x08)
#define FX_DIRECTORY ((UINT)0x10)
#define FX_ARCHIVE ((UINT)0x20)

#define FX_MAX_LONG_NAME_LEN 256u    // a name's bytes with its terminating zero
#define FX_NAME_SCRATCH_UNITS 260u   // twenty long-name slots of thirteen characters
#define FX_MAXIMUM_PATH 512u         // a path's bytes with its terminating zero
#define FX_MAX_CACHE_SECTORS 64u     // sectors of the media memory used as cache, at most
#define FX_MAX_SECTOR_SIZE 4096u     // bytes per sector: 512, 1024, 2048 or 4096
#define FX_MAX_FILE_SIZE 0xFFFFFFFFu // FAT keeps 32-bit sizes

// The date and time the file system stamps on what it writes (years FX_BASE_YEAR..FX_MAXIMUM_YEAR).
#define FX_BASE_YEAR 1980u
#define FX_MAXIMUM_YEAR 2107u

// ----- records -----

// One sector of the media memory as the cache knows it (internal).
typedef struct FX_CACHE_SLOT_STRUCT {
    ULONG fx_cache_sector; // absolute device sector
    ULONG fx_cache_age;    // larger is more recent
    UCHAR fx_cache_valid;
    UCHAR fx_cache_dirty;
    UCHAR fx_cache_type; // FX_..._SECTOR
    UCHAR fx_cache_reserved;
} FX_CACHE_SLOT;

struct FX_FILE_STRUCT;

typedef struct FX_MEDIA_STRUCT {
    // FX_MEDIA_ID while open; FX_MEDIA_CLOSED_ID after a close or abort (0 before the first open).
    ULONG fx_media_id;
    const CHAR* fx_media_name;

    // ----- driver request fields (see the contract above) -----
    VOID (*fx_media_driver_entry)(struct FX_MEDIA_STRUCT* media);
    VOID* fx_media_driver_info; // the driver's own word, given at open
    UINT fx_media_driver_request;
    UINT fx_media_driver_status;
    UCHAR* fx_media_driver_buffer;
    ULONG fx_media_driver_logical_sector;
    ULONG fx_media_driver_sectors;
    UINT fx_media_driver_sector_type;
    UINT fx_media_driver_write_protect;      // set by the driver at init: 1 refuses every change
    UINT fx_media_driver_free_sector_update; // set by the driver at init: 1 asks for releases
    ULONG fx_media_driver_total_sectors;     // set by the driver at init: device size, 0 unknown
    ULONG fx_media_driver_sector_size;       // set by the driver at init: 0 means 512

    // ----- the volume (valid while open) -----
    UINT fx_media_fat_type;             // 12, 16 or 32
    ULONG fx_media_hidden_sectors;      // device sector of the volume's boot sector
    ULONG fx_media_total_sectors;       // sectors of the volume
    ULONG fx_media_bytes_per_sector;    // 512, 1024, 2048 or 4096
    ULONG fx_media_sectors_per_cluster; // 1 to 128
    ULONG fx_media_reserved_sectors;    // before the first FAT
    ULONG fx_media_number_of_FATs;      // copies kept
    ULONG fx_media_active_FAT;          // the copy read (FAT32 without mirroring), else 0
    UINT fx_media_FAT_mirrored;         // 1: every copy written
    ULONG fx_media_sectors_per_FAT;     //
    ULONG fx_media_root_sector_start;   // FAT12/16: first root sector (volume-relative)
    ULONG fx_media_root_sectors;        // FAT12/16: root sectors (0 on FAT32)
    ULONG fx_media_root_cluster_32;     // FAT32: first cluster of the root
    ULONG fx_media_data_sector_start;   // first sector of cluster 2 (volume-relative)
    ULONG fx_media_total_clusters;      // clusters 2 .. total + 1 exist
    ULONG fx_media_FSInfo_sector;       // FAT32: volume-relative, 0 when there is none
    ULONG fx_media_available_clusters;  // free clusters, when known
    UINT fx_media_available_known;      // 1 once counted
    // FAT32: the FSInfo free count found at open, kept up to date with every allocation and
    // release; what the next write-back puts back while the session has not counted.
    ULONG fx_media_fsinfo_free_clusters;
    UINT fx_media_fsinfo_free_valid;     // 1 when the count found at open was a count (not "unknown")
    ULONG fx_media_cluster_search_start; // where the next allocation looks first
    ULONG fx_media_default_dir_cluster;  // the default directory (0: the root)
    ULONG fx_media_open_generation;      // advanced at every open; files carry theirs

    // ----- counters (cleared at open) -----
    ULONG fx_media_driver_read_requests;
    ULONG fx_media_driver_write_requests;
    ULONG fx_media_sectors_read;
    ULONG fx_media_sectors_written;
    ULONG fx_media_data_sectors_written;
    ULONG fx_media_fat_sectors_written; // every copy counted
    ULONG fx_media_directory_sectors_written;
    ULONG fx_media_boot_sectors_written; // boot, FSInfo and partition sectors
    ULONG fx_media_cache_hits;
    ULONG fx_media_cache_misses;
    ULONG fx_media_names_skipped; // directory entries left out of a listing: name too long for the buffer

    // ----- internal state -----
    TX_SEMAPHORE fx_media_lock;
    ULONG fx_media_lock_ready;
    UCHAR* fx_media_memory_buffer;
    ULONG fx_media_memory_size;
    ULONG fx_media_cache_slots;
    ULONG fx_media_cache_clock;
    FX_CACHE_SLOT fx_media_cache[FX_MAX_CACHE_SECTORS];
    UINT fx_media_fsinfo_state; // FAT32: what the free count on the media says (internal)
    struct FX_FILE_STRUCT* fx_media_opened_file_list;
    ULONG fx_media_search_dir; // listing: the directory listed and the position of its next entry
    ULONG fx_media_search_index;
    ULONG fx_media_search_cluster;
    ULONG fx_media_search_cluster_index;
    UINT fx_media_search_active;
    uint16_t fx_media_name_scratch[2][FX_NAME_SCRATCH_UNITS];
} FX_MEDIA;

typedef struct FX_FILE_STRUCT {
    ULONG fx_file_id; // FX_FILE_ID while open
    UINT fx_file_open_mode;
    ULONG64 fx_file_current_file_size;
    ULONG64 fx_file_current_file_offset;

    // ----- internal state -----
    FX_MEDIA* fx_file_media_ptr;
    ULONG fx_file_media_generation;
    ULONG fx_file_dir_sector; // absolute sector of the short entry
    ULONG fx_file_dir_offset; // byte offset of the short entry in that sector
    ULONG fx_file_first_cluster;
    ULONG fx_file_cluster_count; // clusters in the chain
    ULONG fx_file_last_cluster;
    ULONG fx_file_committed_last; // last cluster of the chain as the media records it (0: none)
    ULONG fx_file_pending_first;  // first cluster added after it, linked at the next commit (0: none)
    ULONG fx_file_cursor_cluster; // cluster number fx_file_cursor_index of the chain
    ULONG fx_file_cursor_index;
    UINT fx_file_modified;
    UINT fx_file_attributes;
    struct FX_FILE_STRUCT* fx_file_next_opened;
} FX_FILE;

#ifdef __cplusplus
extern "C" {
#endif

// ----- system -----
VOID fx_system_initialize(VOID);
UINT fx_system_date_set(UINT year, UINT month, UINT day);
UINT fx_system_time_set(UINT hour, UINT minute, UINT second);
UINT fx_system_date_get(UINT* year, UINT* month, UINT* day);
UINT fx_system_time_get(UINT* hour, UINT* minute, UINT* second);

// ----- media -----
// Opens the FAT volume of the device behind `driver`. `memory` (at least one sector, 4-byte
// aligned) becomes the media's sector cache; up to FX_MAX_CACHE_SECTORS sectors of it are used.
// FX_IO_ERROR when the driver fails, FX_MEDIA_INVALID when no FAT volume is found; a failed open
// leaves the driver stopped.
UINT fx_media_open(FX_MEDIA* media, const CHAR* name, VOID (*driver)(FX_MEDIA* media), VOID* driver_info,
                   VOID* memory, ULONG memory_size);
// Writes back what the cache holds (open files keep their state) and closes; the driver is
// stopped. A write-back failure returns FX_IO_ERROR and leaves the media open (see fx_media_abort).
UINT fx_media_close(FX_MEDIA* media);
// Closes without writing anything.
UINT fx_media_abort(FX_MEDIA* media);
// Writes back the cache and the directory entries of files open for writing, then asks the
// driver to flush.
UINT fx_media_flush(FX_MEDIA* media);
// Formats the device as one FAT volume of `total_sectors` sectors that starts at device sector
// `hidden_sectors` (with a partition table in sector 0 when that is not 0). The FAT type follows
// from the cluster count; FAT32 keeps its root in a cluster and ignores `directory_entries`.
UINT fx_media_format(FX_MEDIA* media, VOID (*driver)(FX_MEDIA* media), VOID* driver_info, UCHAR* memory,
                     UINT memory_size, const CHAR* volume_name, UINT number_of_fats, UINT directory_entries,
                     UINT hidden_sectors, ULONG total_sectors, UINT bytes_per_sector,
                     UINT sectors_per_cluster, UINT heads, UINT sectors_per_track);
// Free bytes; the first call of an open counts the free clusters over the whole FAT.
UINT fx_media_extended_space_available(FX_MEDIA* media, ULONG64* available_bytes);
UINT fx_media_space_available(FX_MEDIA* media, ULONG* available_bytes); // saturates at 0xFFFFFFFF
// Checks the volume: every directory walked, every chain followed once, the FAT compared with
// what the entries name; the findings (FX_..._ERROR bits, 0 for a sound volume) in
// `errors_detected`. Reports only: `error_correction` must be 0 (FX_INVALID_OPTION otherwise).
// `scratch_memory` holds one bit per cluster plus 16 bytes per directory level
// (FX_NOT_ENOUGH_MEMORY when the volume or its depth needs more). FX_ACCESS_ERROR while a file
// of the media is open. Reads only; the device's failure is returned as FX_IO_ERROR.
UINT fx_media_check(FX_MEDIA* media, UCHAR* scratch_memory, ULONG scratch_memory_size, ULONG error_correction,
                    ULONG* errors_detected);
// Accepted for compatibility: this layer keeps no journal and writes nothing for it.
UINT fx_fault_tolerant_enable(FX_MEDIA* media, VOID* memory, UINT memory_size);

// ----- directories -----
// Paths use "\" or "/"; a leading separator starts at the root, otherwise at the default
// directory. Names compare without regard to the case of ASCII letters. Names are UTF-8.
UINT fx_directory_default_set(FX_MEDIA* media, const CHAR* path); // null or "\" is the root
UINT fx_directory_create(FX_MEDIA* media, const CHAR* path);      // FX_ALREADY_CREATED when it exists
UINT fx_directory_delete(FX_MEDIA* media, const CHAR* path);      // only when empty
UINT fx_directory_rename(FX_MEDIA* media, const CHAR* old_path, const CHAR* new_name); // same parent
// 0 when the path names a directory, FX_NOT_DIRECTORY for a file, FX_NOT_FOUND.
UINT fx_directory_name_test(FX_MEDIA* media, const CHAR* path);
UINT fx_directory_attributes_read(FX_MEDIA* media, const CHAR* path, UINT* attributes);
UINT fx_directory_attributes_set(FX_MEDIA* media, const CHAR* path, UINT attributes);
// Listing of the default directory, one entry per call: the long name when there is one, else
// the short name. The volume label and the "." and ".." entries are not listed. An entry whose
// name and terminating zero do not fit in `name_size` bytes is skipped (counted in
// fx_media_names_skipped), never cut. FX_NO_MORE_ENTRIES after the last entry.
UINT fx_directory_first_entry_find(FX_MEDIA* media, CHAR* name, UINT name_size);
UINT fx_directory_next_entry_find(FX_MEDIA* media, CHAR* name, UINT name_size);
// The same with the entry's attributes, size and modification time (any output may be null).
UINT fx_directory_first_full_entry_find(FX_MEDIA* media, CHAR* name, UINT name_size, UINT* attributes,
                                        ULONG64* size, UINT* year, UINT* month, UINT* day, UINT* hour,
                                        UINT* minute, UINT* second);
UINT fx_directory_next_full_entry_find(FX_MEDIA* media, CHAR* name, UINT name_size, UINT* attributes,
                                       ULONG64* size, UINT* year, UINT* month, UINT* day, UINT* hour,
                                       UINT* minute, UINT* second);
// Attributes, size and modification time of the entry a path names (any output may be null).
UINT fx_directory_information_get(FX_MEDIA* media, const CHAR* path, UINT* attributes, ULONG64* size,
                                  UINT* year, UINT* month, UINT* day, UINT* hour, UINT* minute, UINT* second);

// ----- files -----
UINT fx_file_create(FX_MEDIA* media, const CHAR* path); // empty file; FX_ALREADY_CREATED when it exists
// FX_OPEN_FOR_WRITE neither truncates nor appends: the position starts at 0. A file open for
// writing cannot be opened again; a file open for reading cannot be opened for writing.
UINT fx_file_open(FX_MEDIA* media, FX_FILE* file, const CHAR* path, UINT open_type);
// Writes the file's entry (size, time) and everything the cache holds for the media.
UINT fx_file_close(FX_FILE* file);
// Reads from the position; FX_END_OF_FILE with 0 bytes at the end of the file.
UINT fx_file_read(FX_FILE* file, VOID* buffer, ULONG request_size, ULONG* actual_size);
// Writes all bytes at the position or none: FX_NO_MORE_SPACE when the clusters or the 4 GiB size
// limit do not allow the whole write.
UINT fx_file_write(FX_FILE* file, const VOID* buffer, ULONG size);
// Positions beyond the end stop at the end.
UINT fx_file_seek(FX_FILE* file, ULONG byte_offset);
UINT fx_file_extended_seek(FX_FILE* file, ULONG64 byte_offset);
UINT fx_file_relative_seek(FX_FILE* file, ULONG byte_offset, UINT seek_from);
UINT fx_file_extended_relative_seek(FX_FILE* file, ULONG64 byte_offset, UINT seek_from);
// Shortens a file open for writing and frees the clusters beyond the new size; a larger size
// changes nothing. The position moves to the new end when it lay beyond it.
UINT fx_file_truncate(FX_FILE* file, ULONG size);
UINT fx_file_extended_truncate(FX_FILE* file, ULONG64 size);
UINT fx_file_truncate_release(FX_FILE* file, ULONG size);
UINT fx_file_extended_truncate_release(FX_FILE* file, ULONG64 size);
// Renames or moves a file that is not open; FX_ALREADY_CREATED when the new name exists,
// FX_NOT_FOUND when the old one does not.
UINT fx_file_rename(FX_MEDIA* media, const CHAR* old_path, const CHAR* new_path);
UINT fx_file_delete(FX_MEDIA* media, const CHAR* path); // FX_ACCESS_ERROR while open
UINT fx_file_attributes_read(FX_MEDIA* media, const CHAR* path, UINT* attributes);
UINT fx_file_attributes_set(FX_MEDIA* media, const CHAR* path, UINT attributes);

#ifdef __cplusplus
}
#endif
