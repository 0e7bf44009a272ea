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

// The watch on firmware writes (tx_sim_explore_watch_writes).
bool g_watch_armed = false;
std::uintptr_t g_watch_first = 0;
std::uintptr_t g_watch_end = 0;
void (*g_watch_fn)(void*) = nullptr;
void* g_watch_context = nullptr;

// A write of `size` bytes at `address` is about to happen.
inline void watch(const void* address, std::size_t size) {
    if (!g_watch_armed) {
        return;
    }
    const auto first = reinterpret_cast<std::uintptr_t>(address);
    if (first + size <= g_watch_first || first >= g_watch_end) {
        return;
    }
    g_watch_armed = false; // the function's own writes are not watched
    g_watch_fn(g_watch_context);
    g_watch_armed = g_watch_fn != nullptr;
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
    void __tsan_write##size(void* address) {                                                                 \
        point();                                                                                             \
        watch(address, size);                                                                                \
    }                                                                                                        \
    void __tsan_unaligned_read##size(void*) {                                                                \
        point();                                                                                             \
    }                                                                                                        \
    void __tsan_unaligned_write##size(void* address) {                                                       \
        point();                                                                                             \
        watch(address, size);                                                                                \
    }                                                                                                        \
    void __tsan_volatile_read##size(void*) {                                                                 \
        point();                                                                                             \
    }                                                                                                        \
    void __tsan_volatile_write##size(void* address) {                                                        \
        point();                                                                                             \
        watch(address, size);                                                                                \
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
void __tsan_write_range(void* address, unsigned long size) {
    point();
    watch(address, size);
}
void __tsan_vptr_read(void**) {
    point();
}
void __tsan_vptr_update(void**, void*) {
    point();
}

void* tlq_explore_memcpy(void* to, const void* from, std::size_t size) {
    if (!tlq_explore_active && !g_watch_armed) {
        return std::memcpy(to, from, size);
    }
    auto* d = static_cast<unsigned char*>(to);
    const auto* s = static_cast<const unsigned char*>(from);
    for (std::size_t done = 0; done < size; done += kWord) {
        const std::size_t n = size - done < kWord ? size - done : kWord;
        point();
        watch(d + done, n);
        std::memcpy(d + done, s + done, n);
    }
    return to;
}

void* tlq_explore_memmove(void* to, const void* from, std::size_t size) {
    if ((!tlq_explore_active && !g_watch_armed) || to == from || size == 0) {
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
        watch(d + left, n);
        std::memmove(d + left, s + left, n);
    }
    return to;
}

void* tlq_explore_memset(void* to, int value, std::size_t size) {
    if (!tlq_explore_active && !g_watch_armed) {
        return std::memset(to, value, size);
    }
    auto* d = static_cast<unsigned char*>(to);
    for (std::size_t done = 0; done < size; done += kWord) {
        point();
        watch(d + done, size - done < kWord ? size - done : kWord);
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

void tx_sim_explore_watch_writes(const volatile void* address, std::size_t size, void (*fn)(void*),
                                 void* context) {
    g_watch_first = reinterpret_cast<std::uintptr_t>(address);
    g_watch_end = g_watch_first + size;
    g_watch_fn = fn;
    g_watch_context = context;
    g_watch_armed = fn != nullptr && size != 0;
}

void tx_sim_explore_watch_off() {
    g_watch_armed = false;
    g_watch_fn = nullptr;
}
