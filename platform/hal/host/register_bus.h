// Host side of memory-mapped registers: each register block object of the platform is attached
// to the device model that serves it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sim/core/virtual_clock.h"

namespace tlq::hal {

// Time the CPU spends on one peripheral register access.
constexpr sim::Nanos kRegisterAccessTime = 100;

class RegisterHandler {
  public:
    virtual ~RegisterHandler() = default;
    // `stored` is the register's own storage: what was last written, unless the handler keeps it
    // otherwise. Offsets are from the start of the block.
    virtual std::uint32_t read(std::uint32_t offset, unsigned bytes, std::uint32_t stored) {
        (void)offset;
        (void)bytes;
        return stored;
    }
    // Returns the value to keep in the register's storage.
    virtual std::uint32_t write(std::uint32_t offset, unsigned bytes, std::uint32_t value) {
        (void)offset;
        (void)bytes;
        return value;
    }
};

// Attaches `handler` to the block object at [block, block + size). A block without a handler
// behaves as plain memory.
void attach_registers(void* block, std::size_t size, RegisterHandler* handler);
void detach_registers(void* block);

template <typename Block> void attach_registers(Block& block, RegisterHandler* handler) {
    attach_registers(static_cast<void*>(&block), sizeof(Block), handler);
}

// The handler serving the block that starts at `block`, or nullptr.
RegisterHandler* attached_handler(const void* block);

// Serves a block with another handler while it lives (a test's script), then gives the block
// back to the handler it had.
template <typename Block> class ScopedRegisterHandler {
  public:
    ScopedRegisterHandler(Block& block, RegisterHandler* handler)
        : block_(block), previous_(attached_handler(&block)) {
        attach_registers(block_, handler);
    }
    ~ScopedRegisterHandler() { attach_registers(block_, previous_); }
    ScopedRegisterHandler(const ScopedRegisterHandler&) = delete;
    ScopedRegisterHandler& operator=(const ScopedRegisterHandler&) = delete;

  private:
    Block& block_;
    RegisterHandler* previous_;
};

} // namespace tlq::hal
