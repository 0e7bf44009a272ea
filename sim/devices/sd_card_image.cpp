/*
 * Builds, fills and inspects card image files. create_sd_image makes a sparse file of zero sectors
 * and then stores the card's properties beside it, fill_sd_image_random overwrites a range of
 * sectors with bytes that depend only on the seed and the sector number, parse_sd_size turns size
 * text into a sector count, and describe_sd_sector names a sector by the signatures it carries.
 */
#include "sim/devices/sd_card_image.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace sim {
namespace {

std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

// A SplitMix64 step: it advances the state by a fixed increment and mixes the result, so repeated
// calls on one state give a fixed sequence of 64-bit words.
std::uint64_t splitmix(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace

bool create_sd_image(const std::string& image, std::uint64_t sectors, const SdCardProperties& properties,
                     std::string& error) {
    // Sector numbers must fit 32 bits, so 2^32 sectors is rejected; the bound also keeps sectors *
    // 512 well inside 64 bits for ftruncate.
    if (sectors == 0 || sectors > 0xFFFFFFFFull) {
        error = "a card has 1 to 2^32-1 sectors";
        return false;
    }
    const int fd = ::open(image.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // Extending a freshly truncated file leaves it as a hole, so the image takes no disk space and
    // every sector reads as zeros.
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(sectors * SdCard::kSectorSize)) != 0) {
        error = image + ": " + std::strerror(errno);
        if (fd >= 0) {
            ::close(fd);
        }
        return false;
    }
    ::close(fd);
    // The image file already exists at this point, so a failure here leaves it on disk without
    // properties.
    if (!save_sd_properties(image, properties)) {
        error = sd_properties_path(image) + ": cannot write";
        return false;
    }
    return true;
}

bool fill_sd_image_random(const std::string& image, std::uint32_t seed, std::uint64_t first,
                          std::uint64_t count, std::string& error) {
    const int fd = ::open(image.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        error = image + ": " + std::strerror(errno);
        return false;
    }
    constexpr std::uint64_t kChunk = 2048; // sectors per write
    std::vector<std::uint8_t> buffer(kChunk * SdCard::kSectorSize);
    bool ok = true;
    // Works in chunks of 2048 sectors, the last one shorter: count 5000 gives 2048, 2048 and 904.
    // The loop stops after the first failed write.
    for (std::uint64_t s = first; s < first + count && ok; s += kChunk) {
        const std::uint64_t n = std::min(kChunk, first + count - s);
        for (std::uint64_t i = 0; i < n; ++i) {
            // The state depends only on the seed (upper 32 bits) and the absolute sector index, so
            // the bytes do not depend on `first` or on the chunking: seed 1, sector 3 starts from
            // 0x100000003.
            std::uint64_t state = (std::uint64_t{seed} << 32) ^ (s + i);
            // 64 words of 8 bytes fill one sector, copied in host byte order.
            for (std::uint32_t w = 0; w < SdCard::kSectorSize / 8; ++w) {
                const std::uint64_t v = splitmix(state);
                std::memcpy(&buffer[i * SdCard::kSectorSize + w * 8], &v, 8);
            }
        }
        const std::size_t bytes = static_cast<std::size_t>(n * SdCard::kSectorSize);
        // A short write counts as a failure.
        ok = ::pwrite(fd, buffer.data(), bytes, static_cast<off_t>(s * SdCard::kSectorSize)) ==
             static_cast<ssize_t>(bytes);
    }
    ::close(fd);
    if (!ok) {
        error = image + ": write failed";
    }
    return ok;
}

bool parse_sd_size(const std::string& text, std::uint64_t& sectors) {
    if (text == "min") {
        sectors = kSdMinStoreSectors;
        return true;
    }
    char* end = nullptr;
    errno = 0;
    // No digits leaves `end` at the start; a number too large for unsigned long long sets errno.
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (end == text.c_str() || errno != 0) {
        return false;
    }
    const std::string unit(end);
    struct Unit {
        const char* name;
        std::uint64_t bytes;
    };
    static const Unit kUnits[] = {
        {"", 1},
        {"K", 1ull << 10},
        {"M", 1ull << 20},
        {"G", 1ull << 30},
        {"T", 1ull << 40},
        {"KB", 1000ull},
        {"MB", 1000000ull},
        {"GB", 1000000000ull},
        {"TB", 1000000000000ull},
    };
    // The "s" suffix counts sectors directly, so no byte conversion or overflow check applies.
    if (unit == "s") {
        sectors = value;
        return true;
    }
    for (const Unit& u : kUnits) {
        if (unit == u.name) {
            // Rejects sizes whose byte count overflows 64 bits. Bytes are rounded down to whole
            // sectors: "3M" gives 6144 sectors, "1000" gives 1 and "100" gives 0.
            if (value > ~0ull / u.bytes) {
                return false;
            }
            sectors = value * u.bytes / SdCard::kSectorSize;
            return true;
        }
    }
    return false;
}

std::string describe_sd_sector(const std::uint8_t* sector) {
    bool zero = true;
    // Stops at the first non-zero byte.
    for (std::uint32_t i = 0; i < SdCard::kSectorSize && zero; ++i) {
        zero = sector[i] == 0;
    }
    if (zero) {
        return "blank (all zero)";
    }
    if (le32(sector) == 0x3254434Au) {
        return "triple-circular log store superblock (JCT2)";
    }
    if (std::memcmp(sector, "JRWLOG01", 8) == 0) {
        return "single-copy record log superblock (JRWLOG01)";
    }
    // The last two bytes of a boot sector carry the 0x55 0xAA signature; the FAT type text sits at
    // offset 82 for FAT32 and 54 for FAT12/16.
    if (sector[510] == 0x55 && sector[511] == 0xAA) {
        if (std::memcmp(sector + 82, "FAT32", 5) == 0) {
            return "FAT32 boot sector";
        }
        if (std::memcmp(sector + 54, "FAT", 3) == 0) {
            return "FAT12/16 boot sector";
        }
        return "boot sector or partition table";
    }
    return "unrecognised data";
}

} // namespace sim
