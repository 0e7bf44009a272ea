// A device in host memory behind the file system's driver contract.
#include "platform/fs/host/fx_ram_media.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace tlq::host {

// The vector's bytes start zeroed: 2048 sectors of 512 give an image of 1,048,576 bytes.
FxRamMedia::FxRamMedia(std::uint64_t sectors, std::uint32_t size)
    : sector_size(size), bytes_(sectors * size) {}

// Starts from an empty dense device and turns it into chunks; sectors() then reports
// sparse_sectors_ while bytes_ stays empty.
FxRamMedia FxRamMedia::sparse(std::uint64_t sectors, std::uint32_t size) {
    FxRamMedia m(0, size);
    m.sparse_ = true;
    m.sparse_sectors_ = sectors;
    return m;
}

// A dense device indexes bytes_ with no range check, so callers keep n below sectors(). A sparse
// one maps n to chunk n / 128 at offset (n % 128) × sector_size: sector 300 lands in chunk 2 at 44
// × 512 = 22528. A chunk is allocated zeroed on first touch, by a read as well as a write.
std::uint8_t* FxRamMedia::sector(std::uint64_t n) {
    if (!sparse_) {
        return bytes_.data() + n * sector_size;
    }
    std::unique_ptr<std::uint8_t[]>& chunk = chunks_[n / kChunkSectors];
    if (!chunk) {
        chunk = std::make_unique<std::uint8_t[]>(kChunkSectors * sector_size); // zeroed
    }
    return chunk.get() + (n % kChunkSectors) * sector_size;
}

bool FxRamMedia::load(const std::string& path) {
    if (sparse_) {
        return false;
    }
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return false;
    }
    // The stream was opened at the end, so tellg gives the file's size and bytes_ takes exactly
    // that length.
    bytes_.resize(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
    // A short read, or a size that is not a whole number of sectors, returns false, but bytes_
    // keeps what was read.
    return static_cast<bool>(in) && bytes_.size() % sector_size == 0;
}

bool FxRamMedia::save(const std::string& path) const {
    if (sparse_) {
        {
            // Each touched chunk is written at its own offset and untouched ones are skipped; the
            // inner scope closes the stream before resize_file, so its buffered data reaches the
            // file first.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            for (const auto& [index, chunk] : chunks_) {
                out.seekp(static_cast<std::streamoff>(index * kChunkSectors * sector_size));
                out.write(reinterpret_cast<const char*>(chunk.get()),
                          static_cast<std::streamsize>(kChunkSectors * sector_size));
            }
            if (!out) {
                return false;
            }
        }
        std::error_code error;
        // Gives the file the device's full length even when its last sectors were never touched.
        std::filesystem::resize_file(path, sparse_sectors_ * sector_size, error);
        return !error;
    }
    // Blocks of zeros stay holes of a sparse file: images are mostly empty.
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        constexpr std::size_t kBlock = 4096;
        static constexpr std::uint8_t zeros[kBlock] = {};
        // The last block may be short: 5000 bytes give blocks of 4096 and 904. All-zero blocks are
        // skipped and rely on the seeks and the final resize to read back as zeros.
        for (std::size_t at = 0; at < bytes_.size(); at += kBlock) {
            const std::size_t n = std::min(kBlock, bytes_.size() - at);
            if (std::memcmp(bytes_.data() + at, zeros, n) != 0) {
                out.seekp(static_cast<std::streamoff>(at));
                out.write(reinterpret_cast<const char*>(bytes_.data() + at), static_cast<std::streamsize>(n));
            }
        }
        if (!out) {
            return false;
        }
    }
    std::error_code error;
    std::filesystem::resize_file(path, bytes_.size(), error);
    return !error;
}

namespace {

UINT transfer(FxRamMedia& m, FX_MEDIA* media, bool write) {
    const std::uint64_t first = media->fx_media_driver_logical_sector;
    const std::uint64_t count = media->fx_media_driver_sectors;
    // The range check comes before any counting: a zero count, or 1020 + 8 on a 1024-sector
    // device, sets request_outside_device and counts no request.
    if (count == 0 || first + count > m.sectors()) {
        m.request_outside_device = true;
        return FX_IO_ERROR;
    }
    if (!write) {
        ++m.read_requests;
        // After a cut the whole read fails, though it still counts as a request, unless
        // cut_stops_reads was cleared.
        if (m.cut_done && m.cut_stops_reads) {
            return FX_IO_ERROR;
        }
        // A failing sector anywhere in the range fails the read before any byte is copied, so the
        // caller's buffer is untouched and sector_reads does not grow.
        for (std::uint64_t s = first; s < first + count; ++s) {
            if (static_cast<std::int64_t>(s) == m.failing_read_sector) {
                return FX_IO_ERROR;
            }
        }
        for (std::uint64_t i = 0; i < count; ++i) {
            std::memcpy(media->fx_media_driver_buffer + i * m.sector_size, m.sector(first + i),
                        m.sector_size);
        }
        m.sector_reads += count;
        return FX_SUCCESS;
    }
    ++m.write_requests;
    // Sector by sector, so that a cut can fall inside a request of several sectors.
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t s = first + i;
        // The cut refuses the write that would be number cut_at_write: with 3 set and two sectors
        // written, 2 + 1 >= 3 stops the third. Sectors written earlier in the same request stay,
        // and cut_done then refuses every later write.
        if (m.cut_done || (m.cut_at_write != 0 && m.sector_writes + 1 >= m.cut_at_write)) {
            m.cut_done = true;
            return FX_IO_ERROR;
        }
        // A failing sector stops the request there without setting cut_done, so later writes go
        // on; the sectors before it in the request are already written and counted.
        if (static_cast<std::int64_t>(s) == m.failing_write_sector) {
            return FX_IO_ERROR;
        }
        std::memcpy(m.sector(s), media->fx_media_driver_buffer + i * m.sector_size, m.sector_size);
        ++m.sector_writes;
        if (m.keep_write_log) {
            // Logs the sector narrowed to 32 bits with the sector type the file system gave the
            // request, in the order the sectors were written.
            m.write_log.push_back({static_cast<std::uint32_t>(s), media->fx_media_driver_sector_type});
        }
    }
    return FX_SUCCESS;
}

} // namespace

void fx_ram_media_driver(FX_MEDIA* media) {
    auto& m = *static_cast<FxRamMedia*>(media->fx_media_driver_info);
    // The hook runs before anything else, so it can set faults such as pulled for the very request
    // it sees.
    if (m.before_request) {
        m.before_request(media);
    }
    UINT status = FX_SUCCESS;
    // A pulled device fails every request, init included, and counts none of them.
    if (m.pulled) {
        status = FX_IO_ERROR;
    } else {
        switch (media->fx_media_driver_request) {
        case FX_DRIVER_INIT:
            ++m.inits;
            if (m.init_fails) {
                status = FX_IO_ERROR;
                break;
            }
            // With report_size false the file system is told 0 sectors; the count is narrowed to
            // ULONG.
            media->fx_media_driver_total_sectors = m.report_size ? static_cast<ULONG>(m.sectors()) : 0;
            media->fx_media_driver_sector_size = m.sector_size;
            media->fx_media_driver_write_protect = m.write_protect ? 1 : 0;
            media->fx_media_driver_free_sector_update = m.release_sectors ? 1 : 0;
            break;
        case FX_DRIVER_UNINIT:
            ++m.uninits;
            break;
        case FX_DRIVER_READ:
        case FX_DRIVER_BOOT_READ:
            status = transfer(m, media, false);
            break;
        case FX_DRIVER_WRITE:
        case FX_DRIVER_BOOT_WRITE:
            // Write protection refuses the write before transfer, so it counts neither as a
            // request nor toward the cut.
            status = m.write_protect ? FX_IO_ERROR : transfer(m, media, true);
            break;
        case FX_DRIVER_FLUSH:
            ++m.flushes;
            // Flushes succeed until the cut and fail from then on.
            status = m.cut_done ? FX_IO_ERROR : FX_SUCCESS;
            break;
        case FX_DRIVER_RELEASE_SECTORS:
            ++m.releases;
            break;
        case FX_DRIVER_ABORT:
            ++m.aborts;
            break;
        default:
            status = FX_IO_ERROR;
            break;
        }
    }
    // The status is stored for every request, including unknown ones, which get FX_IO_ERROR.
    media->fx_media_driver_status = status;
}

} // namespace tlq::host
