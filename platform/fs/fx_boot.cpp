// Decoding of a FAT boot sector and of a partition table, with every field checked: whatever the
// bytes, the geometry that comes out keeps the FATs, the root and every cluster inside the volume.
#include "fx_internal.h"

namespace fx {

namespace {

// True only for a nonzero value with a single bit set: 8 & 7 is 0 and passes, 12 & 11 is 8 and
// fails. Zero is refused first because 0 & (0 - 1) is also 0.
bool power_of_two(ULONG v) {
    return v != 0 && (v & (v - 1)) == 0;
}

// Any type not listed, including extended partitions, is passed over by mbr_first_fat_partition.
bool fat_partition_type(UCHAR type) {
    switch (type) {
    case 0x01: // FAT12
    case 0x04: // FAT16 below 32 MiB
    case 0x06: // FAT16
    case 0x0B: // FAT32 (CHS)
    case 0x0C: // FAT32 (LBA)
    case 0x0E: // FAT16 (LBA)
    case 0x11:
    case 0x14:
    case 0x16:
    case 0x1B:
    case 0x1C:
    case 0x1E: // the same types hidden
        return true;
    default:
        return false;
    }
}

} // namespace

// On a false return after the type is chosen, g is already partly written, so callers use g only
// when this returns true.
bool boot_decode(const UCHAR* s, ULONG sector_size, Geometry* g) {
    // A sector shorter than 512 bytes is refused before bytes 510 and 511 are read.
    if (sector_size < 512 || s[510] != 0x55 || s[511] != 0xAA) {
        return false;
    }
    if (!((s[0] == 0xEB && s[2] == 0x90) || s[0] == 0xE9)) {
        return false;
    }
    const ULONG bps = le16(s + 11);
    const ULONG spc = s[13];
    const ULONG reserved = le16(s + 14);
    const ULONG fats = s[16];
    const ULONG root_entries = le16(s + 17);
    const ULONG total16 = le16(s + 19);
    const ULONG fat16_size = le16(s + 22);
    const ULONG total32 = le32(s + 32);
    // The recorded sector size must equal the device's. spc 0 fails power_of_two, which keeps the
    // later division by spc from dividing by zero.
    if (bps != sector_size || !power_of_two(bps) || bps > FX_MAX_SECTOR_SIZE || !power_of_two(spc) ||
        spc > 128 || reserved == 0 || fats == 0 || fats > 4) {
        return false;
    }
    // A zero 16-bit field defers to its 32-bit counterpart. The sums are 64-bit, so a large fats *
    // fat_size cannot wrap below total and slip past the check.
    const uint64_t total = total16 != 0 ? total16 : total32;
    const uint64_t fat_size = fat16_size != 0 ? fat16_size : le32(s + 36);
    // Rounds up, so a partly used root sector still counts as a whole sector.
    const uint64_t root_sectors = (uint64_t{root_entries} * kEntryBytes + bps - 1) / bps;
    const uint64_t data_start = reserved + fats * fat_size + root_sectors;
    if (total == 0 || fat_size == 0 || data_start >= total) {
        return false;
    }
    const uint64_t clusters = (total - data_start) / spc;
    if (clusters == 0) {
        return false;
    }
    // The type follows from the cluster count alone: 4084 clusters make FAT12, 4085 make FAT16 and
    // 65525 make FAT32.
    g->fat_type = clusters < 4085 ? 12 : (clusters < 65525 ? 16 : 32);
    g->bytes_per_sector = bps;
    g->sectors_per_cluster = spc;
    g->reserved_sectors = reserved;
    g->number_of_fats = fats;
    g->sectors_per_fat = static_cast<ULONG>(fat_size);
    g->root_entries = root_entries;
    g->root_sectors = static_cast<ULONG>(root_sectors);
    g->total_sectors = static_cast<ULONG>(total);
    g->data_sector_start = static_cast<ULONG>(data_start);
    g->root_cluster = 0;
    g->fsinfo_sector = 0;
    g->active_fat = 0;
    g->mirrored = true;
    // With bit 7 of the flags set, only the copy named by the low four bits is used, and that copy
    // must exist.
    if (g->fat_type == 32) {
        const ULONG flags = le16(s + 40);
        if (fat16_size != 0 || root_entries != 0 || le16(s + 42) != 0) {
            return false;
        }
        g->mirrored = (flags & 0x80u) == 0;
        g->active_fat = g->mirrored ? 0 : (flags & 0x0Fu);
        if (g->active_fat >= fats) {
            return false;
        }
        const ULONG fsinfo = le16(s + 48);
        // An FSInfo sector of 0, or one outside the reserved area, is dropped to 0 rather than
        // failing the decode.
        g->fsinfo_sector = fsinfo != 0 && fsinfo < reserved ? fsinfo : 0;
        g->root_cluster = le32(s + 44);
    } else if (root_entries == 0 || fat16_size == 0) {
        return false;
    }
    // Never more clusters than the FAT can describe.
    const uint64_t fat_bytes = fat_size * bps;
    // FAT12 packs two entries into three bytes, and the first two entries are not clusters. For
    // example, a 512-byte FAT12 FAT holds 341 entries, which allows 339 clusters.
    const uint64_t entries = g->fat_type == 12 ? fat_bytes * 2 / 3 : fat_bytes / (g->fat_type == 16 ? 2 : 4);
    if (entries < 3) {
        return false;
    }
    const uint64_t usable = clusters < entries - 2 ? clusters : entries - 2;
    const uint64_t limit = g->fat_type == 12 ? 0xFF4u : (g->fat_type == 16 ? 0xFFF4u : 0x0FFFFFF5u);
    g->total_clusters = static_cast<ULONG>(usable < limit ? usable : limit);
    // The FAT32 root must be a cluster that exists, numbered 2 to total_clusters + 1. Values 0 and
    // 1 are refused before the subtraction, so it cannot wrap.
    if (g->fat_type == 32 && (g->root_cluster < 2 || g->root_cluster - 2 >= g->total_clusters)) {
        return false;
    }
    return true;
}

// Picks the first entry in table order that has a FAT type, is nonempty and ends within 32-bit
// sector numbers. On false, start and count are left untouched.
bool mbr_first_fat_partition(const UCHAR* s, ULONG* start, ULONG* count) {
    if (s[510] != 0x55 || s[511] != 0xAA) {
        return false;
    }
    for (ULONG i = 0; i < 4; ++i) {
        const UCHAR* e = s + 446 + 16 * i;
        if ((e[0] & 0x7Fu) != 0) {
            return false; // not a partition table
        }
    }
    for (ULONG i = 0; i < 4; ++i) {
        const UCHAR* e = s + 446 + 16 * i;
        const ULONG lba = le32(e + 8);
        const ULONG sectors = le32(e + 12);
        // An lba of 0 is refused. The 64-bit sum keeps a partition whose end passes 0xFFFFFFFF
        // from wrapping around and passing the check.
        if (fat_partition_type(e[4]) && lba != 0 && sectors != 0 && lba + uint64_t{sectors} <= 0xFFFFFFFFu) {
            *start = lba;
            *count = sectors;
            return true;
        }
    }
    return false;
}

} // namespace fx
