// Harness of the FAT fuzz targets.
#include "fuzz_volume.h"

#include "platform/fs/host/fx_host.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace fxfuzz {

// A missing sector is created zero-filled on first access, so every call through here can grow the
// map, even when the caller only reads.
std::array<std::uint8_t, 512>& Device::sector(std::uint32_t n) {
    auto it = data.find(n);
    if (it == data.end()) {
        it = data.emplace(n, std::array<std::uint8_t, 512>{}).first;
    }
    return it->second;
}

// The FileX media driver over the Device in fx_media_driver_info: INIT reports the sector count
// and 512-byte sectors, reads and writes (boot ones included) copy whole sectors, and any other
// request succeeds doing nothing.
void driver(FX_MEDIA* media) {
    auto& device = *static_cast<Device*>(media->fx_media_driver_info);
    const std::uint32_t request = media->fx_media_driver_request;
    media->fx_media_driver_status = FX_SUCCESS;
    if (request == FX_DRIVER_INIT) {
        media->fx_media_driver_total_sectors = device.sectors;
        media->fx_media_driver_sector_size = 512;
        return;
    }
    const bool read = request == FX_DRIVER_READ || request == FX_DRIVER_BOOT_READ;
    const bool write = request == FX_DRIVER_WRITE || request == FX_DRIVER_BOOT_WRITE;
    if (!read && !write) {
        return;
    }
    const std::uint64_t first = media->fx_media_driver_logical_sector;
    const std::uint64_t count = media->fx_media_driver_sectors;
    // Counts are widened to 64 bits so first + count cannot wrap: first 0xFFFFFFFF with count 2
    // would come to 1 in 32 bits and pass the check.
    if (count == 0 || first + count > device.sectors) {
        std::abort(); // a request outside the device
    }
    // Once a volume is open, a write must stay within its hidden sectors plus its total: with 63
    // hidden and 1000 total, only sectors 63 to 1062 may be written.
    if (write && media->fx_media_id == FX_MEDIA_ID &&
        (first < media->fx_media_hidden_sectors ||
         first + count > std::uint64_t{media->fx_media_hidden_sectors} + media->fx_media_total_sectors)) {
        std::abort(); // a write outside the open volume
    }
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint8_t* buffer = media->fx_media_driver_buffer + i * 512;
        const auto n = static_cast<std::uint32_t>(first + i);
        if (read) {
            // find rather than sector(), so reading an absent sector returns zeros without adding
            // it to the map.
            auto it = device.data.find(n);
            if (it == device.data.end()) {
                std::memset(buffer, 0, 512);
            } else {
                std::memcpy(buffer, it->second.data(), 512);
            }
        } else {
            // Zero sectors are not kept, so that copies of a base volume stay small.
            static const std::uint8_t kZeros[512] = {};
            if (std::memcmp(buffer, kZeros, 512) == 0) {
                device.data.erase(n);
            } else {
                std::memcpy(device.sector(n).data(), buffer, 512);
            }
        }
    }
}

namespace {

// Working memory of eight sectors, shared by every format and open in this file, so only one media
// can be open at a time.
std::uint8_t g_memory[8 * 512] __attribute__((aligned(4)));

struct Base {
    Device device;
    Layout layout{};
};

// Creates the file (a create failure is ignored) and fills it with the pattern i * 7 cut to a
// byte; byte 40, for example, is 280, which becomes 24. Write and close results are ignored.
void put(FX_MEDIA* media, const char* path, std::size_t bytes) {
    fx_file_create(media, path);
    FX_FILE file{};
    if (fx_file_open(media, &file, path, FX_OPEN_FOR_WRITE) != FX_SUCCESS) {
        return;
    }
    std::vector<char> data(bytes);
    for (std::size_t i = 0; i < bytes; ++i) {
        data[i] = static_cast<char>(i * 7);
    }
    fx_file_write(&file, data.data(), static_cast<ULONG>(bytes));
    fx_file_close(&file);
}

// Formats a device of 4000, 40000 or 140000 sectors, adds files and directories, then records
// where the FAT, the root and "dir" lie, so targets can XOR input onto exactly those sectors.
Base make(int fat_type) {
    Base b;
    const ULONG sectors = fat_type == 12 ? 4000 : (fat_type == 16 ? 40000 : 140000);
    FX_MEDIA media{};
    fx_media_format(&media, driver, &b.device, g_memory, sizeof(g_memory), "FUZZ", 2, 64, 0, sectors, 512, 1,
                    1, 1);
    fx_media_open(&media, "base", driver, &b.device, g_memory, sizeof(g_memory));
    put(&media, "\\A.TXT", 1500);
    put(&media, "\\Long name file.bin", 3000);
    fx_directory_create(&media, "\\dir");
    put(&media, "\\dir\\inner.txt", 700);
    fx_directory_create(&media, "\\dir\\sub");
    put(&media, "\\empty", 0);
    const bool fat32 = media.fx_media_fat_type == 32;
    const std::uint32_t data_start = media.fx_media_data_sector_start;
    const std::uint32_t per_cluster = media.fx_media_sectors_per_cluster;
    b.layout.fat_first = media.fx_media_reserved_sectors;
    b.layout.fat_sectors = media.fx_media_sectors_per_FAT;
    b.layout.root_first = fat32 ? data_start : media.fx_media_root_sector_start; // FAT32: root in cluster 2
    b.layout.root_sectors = fat32 ? per_cluster : media.fx_media_root_sectors;
    fx_media_close(&media);
    tlq::host::fx_media_record_end(&media);
    // "dir" from its entry in the root.
    for (std::uint32_t s = 0; s < b.layout.root_sectors; ++s) {
        const auto& sector = b.device.sector(b.layout.root_first + s);
        for (std::uint32_t e = 0; e < 512; e += 32) {
            if (std::memcmp(sector.data() + e, "DIR        ", 11) == 0) {
                const std::uint32_t cluster = sector[e + 26] | sector[e + 27] << 8 |
                                              (fat32 ? (sector[e + 20] << 16 | sector[e + 21] << 24) : 0);
                b.layout.dir_first = data_start + (cluster - 2) * per_cluster;
                b.layout.dir_sectors = per_cluster;
            }
        }
    }
    return b;
}

// Each base is built once, on first use; targets copy the const Device they get and change only
// the copy.
const Base& base_of(int fat_type) {
    static const Base b12 = make(12);
    static const Base b16 = make(16);
    static const Base b32 = make(32);
    return fat_type == 12 ? b12 : (fat_type == 16 ? b16 : b32);
}

} // namespace

const Device& base(int fat_type) {
    return base_of(fat_type).device;
}

const Layout& layout(int fat_type) {
    return base_of(fat_type).layout;
}

// XORs at most count sectors' worth of bytes starting at sector first; byte i goes to sector first
// + i / 512 at offset i % 512, so i = 1030 lands at offset 6 of sector first + 2. Any sector it
// touches is created.
void flip(Device& device, std::uint32_t first, std::uint32_t count, const std::uint8_t* bytes,
          std::size_t size) {
    for (std::size_t i = 0; i < size && i < std::size_t{count} * 512; ++i) {
        device.sector(first + static_cast<std::uint32_t>(i / 512))[i % 512] ^= bytes[i];
    }
}

namespace {

// Reads up to 24 chunks of 3000 bytes, stopping at the first failure, then seeks to 100 bytes
// before the end and reads 200. All results are ignored, because only a crash or abort counts.
void read_some(FX_MEDIA* media, const std::string& path) {
    FX_FILE file{};
    if (fx_file_open(media, &file, path.c_str(), FX_OPEN_FOR_READ) != FX_SUCCESS) {
        return;
    }
    static char buffer[3000];
    ULONG got = 0;
    for (int i = 0; i < 24 && fx_file_read(&file, buffer, sizeof(buffer), &got) == FX_SUCCESS; ++i) {
    }
    fx_file_relative_seek(&file, 100, FX_SEEK_END);
    fx_file_read(&file, buffer, 200, &got);
    fx_file_close(&file);
}

// Collects at most 200 names, each prefixed with its directory, then sets the default back to the
// root. A directory that cannot be made the default adds nothing.
void list(FX_MEDIA* media, const char* dir, std::vector<std::string>* names) {
    if (fx_directory_default_set(media, dir) != FX_SUCCESS) {
        return;
    }
    CHAR name[64];
    UINT attributes = 0;
    ULONG64 size = 0;
    UINT status = fx_directory_first_full_entry_find(media, name, sizeof(name), &attributes, &size, nullptr,
                                                     nullptr, nullptr, nullptr, nullptr, nullptr);
    for (int i = 0; status == FX_SUCCESS && i < 200; ++i) {
        names->push_back(std::string(dir) + "\\" + name);
        status = fx_directory_next_full_entry_find(media, name, sizeof(name), &attributes, &size, nullptr,
                                                   nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    fx_directory_default_set(media, "\\");
}

} // namespace

// Opens the fuzzed volume, reads every name listed in the root and in "dir", then changes the
// volume. A failed open still ends the record of the media.
void exercise(Device& device) {
    FX_MEDIA media{};
    if (fx_media_open(&media, "fuzz", driver, &device, g_memory, sizeof(g_memory)) != FX_SUCCESS) {
        tlq::host::fx_media_record_end(&media);
        return;
    }
    std::vector<std::string> names;
    list(&media, "\\", &names);
    list(&media, "\\dir", &names);
    for (const std::string& n : names) {
        read_some(&media, n);
    }
    ULONG64 free_bytes = 0;
    fx_media_extended_space_available(&media, &free_bytes);
    FX_FILE file{};
    // Appends 2500 bytes, overwrites at offset 10, truncates to 1000, flushes, then writes again,
    // so one file grows, shrinks and is flushed midway.
    if (fx_file_open(&media, &file, "\\A.TXT", FX_OPEN_FOR_WRITE) == FX_SUCCESS) {
        static const char more[2500] = {1, 2, 3};
        fx_file_relative_seek(&file, 0, FX_SEEK_END);
        fx_file_write(&file, more, sizeof(more));
        fx_file_seek(&file, 10);
        fx_file_write(&file, more, 600);
        fx_file_truncate(&file, 1000);
        fx_media_flush(&media);
        fx_file_write(&file, more, 1200);
        fx_file_close(&file);
    }
    fx_file_rename(&media, "\\Long name file.bin", "\\dir\\moved here.bin");
    fx_file_delete(&media, "\\dir\\inner.txt");
    fx_directory_create(&media, "\\dir\\new directory");
    put(&media, "\\dir\\sub\\created.txt", 1100);
    fx_directory_delete(&media, "\\dir\\sub");
    // Deletes every listed name, including ones already renamed or deleted above; failures are
    // ignored.
    for (const std::string& n : names) {
        fx_file_delete(&media, n.c_str());
    }
    // If close fails, the media is aborted instead, and the record is ended in either case.
    if (fx_media_close(&media) != FX_SUCCESS) {
        fx_media_abort(&media);
    }
    tlq::host::fx_media_record_end(&media);
}

} // namespace fxfuzz
