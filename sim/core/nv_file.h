// A file of the data folder mapped into memory, shared with the file: what a device writes into
// it survives the process, so a power cut (the process ending at once) keeps exactly what was
// written before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace sim {

class NvFile {
  public:
    NvFile() = default;
    NvFile(const NvFile&) = delete;
    NvFile& operator=(const NvFile&) = delete;
    ~NvFile() { close(); }

    // Maps `path`, creating it with `size` bytes of `fill` when it does not exist or has another
    // size. With `sparse`, a new file is extended without writing (it reads as zeros and costs no
    // disk until written). Returns false on any system error.
    bool open(const std::string& path, std::size_t size, std::uint8_t fill, bool sparse = false);
    // Maps an anonymous region instead of a file (state that lives only for this process tree).
    bool open_anonymous(std::size_t size, std::uint8_t fill);
    void close();

    bool is_open() const { return data_ != nullptr; }
    std::uint8_t* data() { return data_; }
    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    // True when open() made a new file rather than reusing one.
    bool created() const { return created_; }

  private:
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    bool created_ = false;
};

} // namespace sim
