/*
 * Maps a device's non-volatile storage either from a file or from an anonymous shared region. Each
 * open call first closes any earlier mapping, and close() clears the pointer and size that
 * is_open() and size() report.
 */
#include "sim/core/nv_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace sim {

bool NvFile::open(const std::string& path, std::size_t size, std::uint8_t fill, bool sparse) {
    close();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    struct stat st = {};
    if (fstat(fd, &st) != 0) {
        ::close(fd);
        return false;
    }
    created_ = static_cast<std::size_t>(st.st_size) != size;
    // Truncating to 0 before extending drops the old contents, so a resized file reads as zeros
    // until filled.
    if (created_ && (ftruncate(fd, 0) != 0 || ftruncate(fd, static_cast<off_t>(size)) != 0)) {
        ::close(fd);
        return false;
    }
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (p == MAP_FAILED) {
        return false;
    }
    data_ = static_cast<std::uint8_t*>(p);
    size_ = size;
    // A sparse file with fill 0 already reads as zeros after ftruncate, so the write is skipped;
    // open(path, n, 0xFF, true) still writes n bytes of 0xFF.
    if (created_ && !(sparse && fill == 0)) {
        std::memset(data_, fill, size_);
    }
    return true;
}

bool NvFile::open_anonymous(std::size_t size, std::uint8_t fill) {
    close();
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
        return false;
    }
    data_ = static_cast<std::uint8_t*>(p);
    size_ = size;
    created_ = true;
    if (fill != 0) { // a new anonymous mapping reads as zeros; leaving it untouched keeps forks cheap
        std::memset(data_, fill, size_);
    }
    return true;
}

void NvFile::close() {
    if (data_ != nullptr) {
        munmap(data_, size_);
    }
    data_ = nullptr;
    size_ = 0;
}

} // namespace sim
