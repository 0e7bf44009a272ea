// Format: one FAT volume of a given size at a given device sector, its type chosen by the
// cluster count that the geometry gives (FAT12 below 4085 clusters, FAT16 below 65525, else
// FAT32), with a partition table in sector 0 when the volume does not start there. The FATs and
// the root are cleared before the boot sector is written, the partition table last.
#include <string.h>

#include "fx_internal.h"

namespace fx {
namespace {

// The outcome of planning one FAT type: reserved sectors, root entries and their sectors (0 on
// FAT32), sectors per FAT, and data clusters.
struct Layout {
    UINT type;
    ULONG reserved;
    ULONG root_entries;
    ULONG root_sectors;
    ULONG fat_size;
    ULONG clusters;
};

ULONG64 fat_bytes(UINT type, ULONG64 entries) {
    // FAT12 takes 1.5 bytes per entry, rounded up; for example, 5 entries need 8 bytes.
    return type == 12 ? (entries * 3 + 1) / 2 : entries * (type == 16 ? 2 : 4);
}

bool plan(UINT type, ULONG total, ULONG bps, ULONG spc, ULONG fats, ULONG entries, Layout* out) {
    out->type = type;
    out->fat_size = 0;
    out->clusters = 0;
    // FAT32 reserves 32 sectors, room for the boot sector, FSInfo at 1 and the backup boot at 6.
    // Other types reserve only the boot sector.
    out->reserved = type == 32 ? 32 : 1;
    ULONG root_entries = 0;
    if (type != 32) {
        root_entries = entries != 0 ? entries : (type == 12 ? 224 : 512);
        const ULONG per_sector = bps / kEntryBytes;
        // The root is rounded up to whole sectors. With 512-byte sectors (16 entries each), 100
        // entries become 112. The cap keeps the count within the boot sector's 16-bit field.
        root_entries = (root_entries + per_sector - 1) / per_sector * per_sector;
        if (root_entries > 0xFFFFu - per_sector) {
            return false;
        }
    }
    out->root_entries = root_entries;
    out->root_sectors = root_entries * kEntryBytes / bps;
    // The FAT size is found by iteration, since the FAT's own sectors reduce the clusters it must
    // map. Example: FAT16, 100000 sectors, 4 per cluster, 2 FATs, 32 root sectors. Starting at 1
    // gives 24991 clusters and needs 98 sectors. At 98 there are 24942 clusters, which need 98, so
    // it settles.
    ULONG64 fat_size = 1;
    for (int round = 0; round < 64; ++round) {
        const ULONG64 fixed = out->reserved + fats * fat_size + out->root_sectors;
        // Nothing would be left for data.
        if (fixed >= total) {
            return false;
        }
        const ULONG64 clusters = (total - fixed) / spc;
        const ULONG64 need = (fat_bytes(type, clusters + 2) + bps - 1) / bps;
        if (need <= fat_size) {
            out->fat_size = static_cast<ULONG>(fat_size);
            out->clusters = static_cast<ULONG>(clusters);
            break;
        }
        fat_size = need;
    }
    // Fails when there were no clusters or 64 rounds did not settle.
    if (out->fat_size == 0 || out->clusters == 0) {
        return false;
    }
    // Each type accepts only its own cluster range, so a geometry fits at most one type.
    switch (type) {
    case 12:
        return out->clusters < 4085;
    case 16:
        return out->clusters >= 4085 && out->clusters < 65525;
    default:
        return out->clusters >= 65525 && out->clusters <= 0x0FFFFFF5u;
    }
}

// Writes `count` sectors from `first`: zeros, except that `head` (if any) fills the first one.
UINT clear(FX_MEDIA* media, ULONG first, ULONG count, const UCHAR* head, ULONG head_bytes, UINT type) {
    const ULONG bps = media->fx_media_bytes_per_sector;
    UCHAR* buffer = media->fx_media_memory_buffer;
    // Sectors written per driver call. fx_media_format ensures the buffer holds at least one.
    const ULONG per_write = media->fx_media_memory_size / bps;
    ULONG done = 0;
    while (done < count) {
        ULONG n = count - done < per_write ? count - done : per_write;
        memset(buffer, 0, n * bps);
        // The head goes only at the start of the first chunk; all later sectors are zero.
        if (done == 0 && head != nullptr) {
            memcpy(buffer, head, head_bytes);
        }
        const UINT status = driver_write(media, first + done, n, buffer, type);
        if (status != FX_SUCCESS) {
            return status;
        }
        done += n;
    }
    return FX_SUCCESS;
}

void label_of(const CHAR* volume_name, UCHAR* label) {
    memset(label, ' ', 11);
    if (volume_name == nullptr || volume_name[0] == 0) {
        memcpy(label, "NO NAME    ", 11);
        return;
    }
    for (ULONG i = 0; i < 11 && volume_name[i] != 0; ++i) {
        const UCHAR c = static_cast<UCHAR>(volume_name[i]);
        // Lower case becomes upper case and non-printable bytes become '_'. At most 11 characters
        // are kept, padded with spaces.
        label[i] =
            c >= 'a' && c <= 'z' ? static_cast<UCHAR>(c - ('a' - 'A')) : (c < 0x20 || c > 0x7E ? '_' : c);
    }
}

void boot_sector(UCHAR* s, const Layout& l, ULONG bps, ULONG spc, ULONG fats, ULONG hidden, ULONG total,
                 UINT heads, UINT sectors_per_track, ULONG volume_id, const UCHAR* label) {
    memset(s, 0, bps);
    // Jump instruction and OEM name, then the BIOS parameter block at its standard offsets.
    s[0] = 0xEB;
    s[1] = l.type == 32 ? 0x58 : 0x3C;
    s[2] = 0x90;
    memcpy(s + 3, "MSWIN4.1", 8);
    put16(s + 11, bps);
    s[13] = static_cast<UCHAR>(spc);
    put16(s + 14, l.reserved);
    s[16] = static_cast<UCHAR>(fats);
    put16(s + 17, l.root_entries);
    // The 16-bit total-sectors field is used only below 0x10000 and never on FAT32. Otherwise the
    // 32-bit field at 32 carries the total.
    const bool small = l.type != 32 && total < 0x10000u;
    put16(s + 19, small ? total : 0);
    s[21] = 0xF8;
    put16(s + 22, l.type == 32 ? 0 : l.fat_size);
    put16(s + 24, sectors_per_track);
    put16(s + 26, heads);
    put32(s + 28, hidden);
    put32(s + 32, small ? 0 : total);
    UCHAR* tail = s + 36;
    if (l.type == 32) {
        put32(s + 36, l.fat_size);
        put32(s + 44, 2); // root cluster
        put16(s + 48, 1); // FSInfo
        put16(s + 50, 6); // backup boot sector
        tail = s + 64;
    }
    // Drive number, extended boot signature, volume id, label and type string. This block sits at
    // 36, or at 64 on FAT32.
    tail[0] = 0x80;
    tail[2] = 0x29;
    put32(tail + 3, volume_id);
    memcpy(tail + 7, label, 11);
    memcpy(tail + 18, l.type == 12 ? "FAT12   " : (l.type == 16 ? "FAT16   " : "FAT32   "), 8);
    s[510] = 0x55;
    s[511] = 0xAA;
}

UINT format(FX_MEDIA* media, const CHAR* volume_name, ULONG fats, ULONG entries, ULONG hidden, ULONG total,
            ULONG bps, ULONG spc, UINT heads, UINT sectors_per_track) {
    Layout l{};
    // The first type whose plan holds wins, tried in the order FAT12, FAT16, FAT32.
    if (!plan(12, total, bps, spc, fats, entries, &l) && !plan(16, total, bps, spc, fats, entries, &l) &&
        !plan(32, total, bps, spc, fats, entries, &l)) {
        return FX_INVALID_OPTION;
    }
    media->fx_media_hidden_sectors = hidden;
    media->fx_media_total_sectors = total;
    media->fx_media_bytes_per_sector = bps;
    uint32_t date = 0;
    uint32_t time = 0;
    now_stamp(&date, &time);
    UCHAR label[11];
    label_of(volume_name, label);
    UCHAR head[16];
    // The first FAT entries: the media byte with all ones, then end of chain. FAT32 also ends
    // cluster 2, which becomes the root.
    const ULONG eoc = l.type == 12 ? 0xFFFu : (l.type == 16 ? 0xFFFFu : 0x0FFFFFFFu);
    ULONG head_bytes = 0;
    if (l.type == 12) {
        head[0] = 0xF8;
        head[1] = 0xFF;
        head[2] = 0xFF;
        head_bytes = 3;
    } else if (l.type == 16) {
        put16(head, 0xFFF8u);
        put16(head + 2, eoc);
        head_bytes = 4;
    } else {
        put32(head, 0x0FFFFFF8u);
        put32(head + 4, eoc);
        put32(head + 8, eoc); // the root's cluster
        head_bytes = 12;
    }
    // Clears the reserved sectors after the boot sector, which are none on FAT12 and FAT16.
    UINT status = clear(media, hidden + 1, l.reserved - 1, nullptr, 0, FX_BOOT_SECTOR);
    for (ULONG copy = 0; copy < fats && status == FX_SUCCESS; ++copy) {
        status = clear(media, hidden + l.reserved + copy * l.fat_size, l.fat_size, head, head_bytes,
                       FX_FAT_SECTOR);
    }
    const ULONG data_start = l.reserved + fats * l.fat_size + l.root_sectors;
    UCHAR entry[kEntryBytes] = {};
    ULONG entry_bytes = 0;
    // A volume-label entry is written only for a given name.
    if (volume_name != nullptr && volume_name[0] != 0) {
        memcpy(entry, label, 11);
        entry[11] = FX_VOLUME;
        put16(entry + 22, time);
        put16(entry + 24, date);
        entry_bytes = kEntryBytes;
    }
    if (status == FX_SUCCESS) {
        // The FAT32 root is one cluster at the start of the data area (cluster 2). Other types
        // clear their fixed root region after the FATs.
        status = l.type == 32
                     ? clear(media, hidden + data_start, spc, entry, entry_bytes, FX_DIRECTORY_SECTOR)
                     : clear(media, hidden + l.reserved + fats * l.fat_size, l.root_sectors, entry,
                             entry_bytes, FX_DIRECTORY_SECTOR);
    }
    UCHAR* s = media->fx_media_memory_buffer;
    if (status == FX_SUCCESS && l.type == 32) {
        memset(s, 0, bps);
        // FSInfo: its signatures, a free count of clusters - 1 (the root holds cluster 2), and a
        // next-free hint of 3. It is written at sector 1 and its backup at 7.
        put32(s, 0x41615252u);
        put32(s + 484, 0x61417272u);
        put32(s + 488, l.clusters - 1);
        put32(s + 492, 3);
        put32(s + 508, 0xAA550000u);
        status = driver_write(media, hidden + 1, 1, s, FX_BOOT_SECTOR);
        if (status == FX_SUCCESS) {
            status = driver_write(media, hidden + 7, 1, s, FX_BOOT_SECTOR);
        }
    }
    const ULONG volume_id = date << 16 | time;
    if (status == FX_SUCCESS) {
        boot_sector(s, l, bps, spc, fats, hidden, total, heads, sectors_per_track, volume_id, label);
        if (l.type == 32) {
            // The backup boot sector is written first and the primary last, so the volume reads as
            // formatted only once everything else is on the media.
            status = driver_write(media, hidden + 6, 1, s, FX_BOOT_SECTOR);
        }
        if (status == FX_SUCCESS) {
            status = driver_write(media, hidden, 1, s, FX_BOOT_SECTOR);
        }
    }
    if (status == FX_SUCCESS && hidden != 0) {
        // A partition table with the one FAT partition.
        memset(s, 0, bps);
        // A single entry at 446: start and length in its last eight bytes, type byte by FAT type.
        // driver_write_raw is needed because sector 0 lies outside the volume.
        UCHAR* p = s + 446;
        p[1] = 0xFE;
        p[2] = 0xFF;
        p[3] = 0xFF;
        p[4] = l.type == 12 ? 0x01 : (l.type == 16 ? 0x0E : 0x0C);
        p[5] = 0xFE;
        p[6] = 0xFF;
        p[7] = 0xFF;
        put32(p + 8, hidden);
        put32(p + 12, total);
        s[510] = 0x55;
        s[511] = 0xAA;
        status = driver_write_raw(media, 0, 1, s, FX_BOOT_SECTOR);
    }
    return status;
}

bool power_of_two(ULONG v) {
    return v != 0 && (v & (v - 1)) == 0;
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" UINT fx_media_format(FX_MEDIA* media, VOID (*driver)(FX_MEDIA* media), VOID* driver_info,
                                UCHAR* memory, UINT memory_size, const CHAR* volume_name, UINT number_of_fats,
                                UINT directory_entries, UINT hidden_sectors, ULONG total_sectors,
                                UINT bytes_per_sector, UINT sectors_per_cluster, UINT heads,
                                UINT sectors_per_track) {
    if (memory == nullptr) {
        return FX_PTR_ERROR;
    }
    // Sector size a power of two from 512 up, up to 128 sectors per cluster as a power of two, 1
    // to 4 FATs, and a volume that ends within 32 bits.
    if (bytes_per_sector < 512 || bytes_per_sector > FX_MAX_SECTOR_SIZE || !power_of_two(bytes_per_sector) ||
        !power_of_two(sectors_per_cluster) || sectors_per_cluster > 128 || number_of_fats == 0 ||
        number_of_fats > 4 || total_sectors == 0 || uint64_t{hidden_sectors} + total_sectors > 0xFFFFFFFFu) {
        return FX_INVALID_OPTION;
    }
    if (memory_size < bytes_per_sector) {
        return FX_BUFFER_ERROR;
    }
    UINT status = media_begin(media, driver, driver_info, memory, memory_size);
    if (status != FX_SUCCESS) {
        return status;
    }
    const ULONG device = media->fx_media_driver_total_sectors;
    const ULONG sector_size =
        media->fx_media_driver_sector_size == 0 ? 512 : media->fx_media_driver_sector_size;
    if (sector_size != bytes_per_sector ||
        (device != 0 && uint64_t{hidden_sectors} + total_sectors > device)) {
        status = FX_INVALID_OPTION;
    } else {
        status = format(media, volume_name, number_of_fats, directory_entries, hidden_sectors, total_sectors,
                        bytes_per_sector, sectors_per_cluster, heads, sectors_per_track);
    }
    (void)driver_request(media, FX_DRIVER_FLUSH);
    (void)driver_request(media, FX_DRIVER_UNINIT);
    // Whatever the outcome, the driver is flushed and stopped, the cache dropped and the lock
    // released, so format never leaves the media open.
    cache_invalidate(media);
    unlock(media);
    return status;
}
