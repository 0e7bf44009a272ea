// The instrumentation hooks of the schedule exploration. An exploration build (TLQ_EXPLORE)
// compiles the firmware with the compiler's thread-sanitizer instrumentation, which calls a hook
// at every function entry and exit and before every memory access, and links its block copies,
// moves, fills and compares to the word-by-word versions below. We provide the hooks ourselves
// (no sanitizer runtime is linked): each is a point where the board's CPU could be interrupted,
// and the kernel decides there, from its seeded generator, how much CPU time passed and so
// whether an interrupt is taken and a readied thread preempts (tx_sim.h).
//
// In other builds nothing calls these, and the firmware's block operations are the C library's.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "tx_explore.h"
#include "tx_sim.h"

namespace {

inline void point() {
    if (tlq_explore_active) {
        tx_sim_explore_point();
    }
}

// Block operations go one 32-bit word at a time, as the Cortex-M4's load and store loops do, with
// a point before each word.
constexpr std::size_t kWord = 4;

} // namespace

extern "C" {

void __tsan_init() {}
void __tsan_func_entry(void*) {
    point();
}
void __tsan_func_exit() {}

#define TLQ_EXPLORE_ACCESS(size)                                                                             \
    void __tsan_read##size(void*) {                                                                          \
        point();                                                                                             \
    }                                                                                                        \
    void __tsan_write##size(void*) {                                                                         \
        point();                                                                                             \
    }                                                                                                        \
    void __tsan_unaligned_read##size(void*) {                                                                \
        point();                                                                                             \
    }                                                                                                        \
    void __tsan_unaligned_write##size(void*) {                                                               \
        point();                                                                                             \
    }                                                                                                        \
    void __tsan_volatile_read##size(void*) {                                                                 \
        point();                                                                                             \
    }                                                                                                        \
    void __tsan_volatile_write##size(void*) {                                                                \
        point();                                                                                             \
    }

TLQ_EXPLORE_ACCESS(1)
TLQ_EXPLORE_ACCESS(2)
TLQ_EXPLORE_ACCESS(4)
TLQ_EXPLORE_ACCESS(8)
TLQ_EXPLORE_ACCESS(16)
#undef TLQ_EXPLORE_ACCESS

void __tsan_read_range(void*, unsigned long) {
    point();
}
void __tsan_write_range(void*, unsigned long) {
    point();
}
void __tsan_vptr_read(void**) {
    point();
}
void __tsan_vptr_update(void**, void*) {
    point();
}

void* tlq_explore_memcpy(void* to, const void* from, std::size_t size) {
    if (!tlq_explore_active) {
        return std::memcpy(to, from, size);
    }
    auto* d = static_cast<unsigned char*>(to);
    const auto* s = static_cast<const unsigned char*>(from);
    for (std::size_t done = 0; done < size; done += kWord) {
        const std::size_t n = size - done < kWord ? size - done : kWord;
        point();
        std::memcpy(d + done, s + done, n);
    }
    return to;
}

void* tlq_explore_memmove(void* to, const void* from, std::size_t size) {
    if (!tlq_explore_active || to == from || size == 0) {
        return std::memmove(to, from, size);
    }
    auto* d = static_cast<unsigned char*>(to);
    const auto* s = static_cast<const unsigned char*>(from);
    if (d < s || d >= s + size) {
        return tlq_explore_memcpy(to, from, size); // forwards is safe
    }
    for (std::size_t left = size; left > 0;) {
        const std::size_t n = left < kWord ? left : kWord;
        left -= n;
        point();
        std::memmove(d + left, s + left, n);
    }
    return to;
}

void* tlq_explore_memset(void* to, int value, std::size_t size) {
    if (!tlq_explore_active) {
        return std::memset(to, value, size);
    }
    auto* d = static_cast<unsigned char*>(to);
    for (std::size_t done = 0; done < size; done += kWord) {
        point();
        std::memset(d + done, value, size - done < kWord ? size - done : kWord);
    }
    return to;
}

int tlq_explore_memcmp(const void* a, const void* b, std::size_t size) {
    if (!tlq_explore_active) {
        return std::memcmp(a, b, size);
    }
    const auto* x = static_cast<const unsigned char*>(a);
    const auto* y = static_cast<const unsigned char*>(b);
    for (std::size_t done = 0; done < size; done += kWord) {
        point();
        if (const int c = std::memcmp(x + done, y + done, size - done < kWord ? size - done : kWord);
            c != 0) {
            return c;
        }
    }
    return 0;
}

} // extern "C"
