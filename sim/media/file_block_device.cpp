/*
 * Implements the jrw block-device callbacks over one file descriptor. The trampolines cast the
 * context back to FileBlockDevice, reads and writes go through pread/pwrite at block offsets,
 * flush does nothing, and geometry reports the configured count and size.
 */
#include "sim/media/file_block_device.h"

#include <fcntl.h>
#include <unistd.h>

namespace sim {

namespace {

jrw_status file_read(void* context, uint64_t first_block, uint32_t block_count, uint8_t* destination) {
    return static_cast<FileBlockDevice*>(context)->read(first_block, block_count, destination);
}

jrw_status file_write(void* context, uint64_t first_block, uint32_t block_count, const uint8_t* source) {
    return static_cast<FileBlockDevice*>(context)->write(first_block, block_count, source);
}

// Writes go straight to the file with pwrite, so this object holds nothing to flush.
jrw_status file_flush(void*) {
    return JRW_STATUS_OK;
}

jrw_status file_geometry(void* context, jrw_block_geometry* geometry) {
    if (geometry == nullptr) {
        return JRW_STATUS_INVALID_ARGUMENT;
    }
    auto* self = static_cast<FileBlockDevice*>(context);
    *geometry = jrw_block_geometry{self->block_count(), self->block_size(), 1, false};
    return JRW_STATUS_OK;
}

} // namespace

FileBlockDevice::FileBlockDevice(const std::string& path, uint64_t block_count, uint32_t block_size)
    : block_count_(block_count), block_size_(block_size) {
    // ftruncate extends the file to its full size without writing data. If it fails, the
    // descriptor is closed, ok() is false and every read and write returns OUT_OF_RANGE.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT, 0644);
    if (fd_ >= 0 && ::ftruncate(fd_, static_cast<off_t>(block_count * block_size)) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

FileBlockDevice::~FileBlockDevice() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

jrw_block_device FileBlockDevice::device() {
    return jrw_block_device{this, file_read, file_write, file_flush, file_geometry, nullptr};
}

jrw_status FileBlockDevice::read(uint64_t first_block, uint32_t block_count, uint8_t* destination) {
    // Subtracting instead of adding avoids overflow. With 100 blocks, first block 98 and count 3
    // give 3 > 2, so the call is refused.
    if (fd_ < 0 || destination == nullptr || block_count == 0 || first_block >= block_count_ ||
        block_count > block_count_ - first_block) {
        return JRW_STATUS_OUT_OF_RANGE;
    }
    size_t bytes = static_cast<size_t>(block_count) * block_size_;
    // A short transfer is an I/O error and leaves the counters unchanged.
    if (::pread(fd_, destination, bytes, static_cast<off_t>(first_block * block_size_)) !=
        static_cast<ssize_t>(bytes)) {
        return JRW_STATUS_IO_ERROR;
    }
    read_commands_ += 1;
    read_blocks_ += block_count;
    return JRW_STATUS_OK;
}

jrw_status FileBlockDevice::write(uint64_t first_block, uint32_t block_count, const uint8_t* source) {
    if (fd_ < 0 || source == nullptr || block_count == 0 || first_block >= block_count_ ||
        block_count > block_count_ - first_block) {
        return JRW_STATUS_OUT_OF_RANGE;
    }
    size_t bytes = static_cast<size_t>(block_count) * block_size_;
    if (::pwrite(fd_, source, bytes, static_cast<off_t>(first_block * block_size_)) !=
        static_cast<ssize_t>(bytes)) {
        return JRW_STATUS_IO_ERROR;
    }
    write_commands_ += 1;
    return JRW_STATUS_OK;
}

} // namespace sim
