/*
 * Routes simulated peripheral register accesses. Each access costs CPU time and is matched to the
 * attached block that contains its address. A block's handler may replace the value read or the
 * value stored, while blocks without a handler behave as plain memory. Attachments live in a fixed
 * table searched linearly behind a one-entry cache of the last block hit. Attach and detach clear
 * that cache because they move table entries.
 */
#include "register_bus.h"

#include <cstring>

#include "sim/core/cpu_time.h"
#include "tlq_register.h"

namespace tlq::hal {
namespace {

// One registered block, covering the bytes [base, base + size), with its handler, which may be
// null.
struct Attachment {
    std::uint8_t* base;
    std::size_t size;
    RegisterHandler* handler;
};

// When all 64 entries are used, attach_registers silently drops a new block.
constexpr int kMaxBlocks = 64;
Attachment g_blocks[kMaxBlocks];
int g_block_count = 0;

// The block of the last access: polling loops read one register many times in a row.
const Attachment* g_last = nullptr;

// Tries the cached block first, then scans the table and caches any hit. Returns nullptr for an
// address outside every block.
const Attachment* find(const void* reg) {
    const auto* p = static_cast<const std::uint8_t*>(reg);
    if (g_last != nullptr && p >= g_last->base && p < g_last->base + g_last->size) {
        return g_last;
    }
    for (int i = 0; i < g_block_count; ++i) {
        if (p >= g_blocks[i].base && p < g_blocks[i].base + g_blocks[i].size) {
            g_last = &g_blocks[i];
            return g_last;
        }
    }
    return nullptr;
}

// Register storage is read and written at its own width. Fixed-size copies compile to single
// moves, where a copy of a run-time size goes through the library for every access.
template <typename T> std::uint32_t load_as(const void* reg) {
    T v = 0;
    std::memcpy(&v, reg, sizeof v);
    return v;
}

template <typename T> void store_as(void* reg, std::uint32_t value) {
    const auto v = static_cast<T>(value);
    std::memcpy(reg, &v, sizeof v);
}

// Any width other than 1 or 2 is handled as 4 bytes.
std::uint32_t load(const void* reg, unsigned bytes) {
    return bytes == 1   ? load_as<std::uint8_t>(reg)
           : bytes == 2 ? load_as<std::uint16_t>(reg)
                        : load_as<std::uint32_t>(reg);
}

void store(void* reg, unsigned bytes, std::uint32_t value) {
    if (bytes == 1) {
        store_as<std::uint8_t>(reg, value);
    } else if (bytes == 2) {
        store_as<std::uint16_t>(reg, value);
    } else {
        store_as<std::uint32_t>(reg, value);
    }
}

} // namespace

// Detaching first makes a reattach replace the block's entry rather than add a duplicate;
// ScopedRegisterHandler relies on this to swap handlers.
void attach_registers(void* block, std::size_t size, RegisterHandler* handler) {
    g_last = nullptr;
    detach_registers(block);
    if (g_block_count < kMaxBlocks) {
        g_blocks[g_block_count++] = Attachment{static_cast<std::uint8_t*>(block), size, handler};
    }
}

void detach_registers(void* block) {
    g_last = nullptr;
    for (int i = 0; i < g_block_count; ++i) {
        if (g_blocks[i].base == block) {
            // The last entry fills the gap, so the table order is not kept. The cache was cleared
            // above because it may point at the moved entry.
            g_blocks[i] = g_blocks[--g_block_count];
            return;
        }
    }
}

RegisterHandler* attached_handler(const void* block) {
    for (int i = 0; i < g_block_count; ++i) {
        if (g_blocks[i].base == block) {
            return g_blocks[i].handler;
        }
    }
    return nullptr;
}

// Loads storage before asking the handler, so the handler sees the last stored value and decides
// what the CPU reads. A read never changes storage.
std::uint32_t register_read(const void* reg, unsigned bytes) {
    sim::cpu_wait(kRegisterAccessTime);
    const std::uint32_t stored = load(reg, bytes);
    const Attachment* a = find(reg);
    if (a == nullptr || a->handler == nullptr) {
        return stored;
    }
    return a->handler->read(static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(reg) - a->base),
                            bytes, stored);
}

// The handler's return value, not the written value, is what gets stored. Example: the reset
// status handler stores what the board reads back after the write.
void register_write(void* reg, unsigned bytes, std::uint32_t value) {
    sim::cpu_wait(kRegisterAccessTime);
    const Attachment* a = find(reg);
    if (a != nullptr && a->handler != nullptr) {
        value = a->handler->write(static_cast<std::uint32_t>(static_cast<std::uint8_t*>(reg) - a->base),
                                  bytes, value);
    }
    store(reg, bytes, value);
}

} // namespace tlq::hal
