#include "sim/core/firmware_state.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" {
// Bounds of the gathered sections, provided by the linker when the libraries are linked in.
extern std::uint8_t __start_tlq_fw_data[] __attribute__((weak));
extern std::uint8_t __stop_tlq_fw_data[] __attribute__((weak));
extern std::uint8_t __start_tlq_fw_bss[] __attribute__((weak));
extern std::uint8_t __stop_tlq_fw_bss[] __attribute__((weak));
extern std::uint8_t __start_tlq_pf_data[] __attribute__((weak));
extern std::uint8_t __stop_tlq_pf_data[] __attribute__((weak));
extern std::uint8_t __start_tlq_pf_bss[] __attribute__((weak));
extern std::uint8_t __stop_tlq_pf_bss[] __attribute__((weak));
extern std::uint8_t __start_tlq_noinit[] __attribute__((weak));
extern std::uint8_t __stop_tlq_noinit[] __attribute__((weak));
}

namespace sim {
namespace {

struct Region {
    std::uint8_t* start;
    std::size_t size;
    std::uint8_t* image; // reset image; nullptr: all zeros
};

Region region(std::uint8_t* start, std::uint8_t* stop) {
    const std::size_t size =
        start != nullptr && stop != nullptr && stop > start ? static_cast<std::size_t>(stop - start) : 0;
    return Region{start, size, nullptr};
}

// Loops that the address sanitizer does not check: sanitized builds put poisoned red zones
// between globals, and these loops cover whole sections, red zones included. Volatile accesses
// keep the compiler from turning them into library calls (which the sanitizer checks); they go
// a word at a time where the section is word-aligned, as the sections are, then byte by byte.
constexpr std::size_t kWord = sizeof(std::uint64_t);

__attribute__((no_sanitize("address"))) bool word_aligned(const Region& r) {
    return reinterpret_cast<std::uintptr_t>(r.start) % kWord == 0;
}

__attribute__((no_sanitize("address"))) std::uint64_t image_word(const Region& r, std::size_t at) {
    std::uint64_t w = 0;
    if (r.image != nullptr) {
        std::memcpy(&w, r.image + at, kWord);
    }
    return w;
}

__attribute__((no_sanitize("address"))) bool holds_image(const Region& r) {
    std::size_t i = 0;
    if (word_aligned(r)) {
        const volatile std::uint64_t* words = reinterpret_cast<const volatile std::uint64_t*>(r.start);
        for (; i + kWord <= r.size; i += kWord) {
            if (words[i / kWord] != image_word(r, i)) {
                return false;
            }
        }
    }
    const volatile std::uint8_t* p = r.start;
    for (; i < r.size; ++i) {
        if (p[i] != (r.image != nullptr ? r.image[i] : 0)) {
            return false;
        }
    }
    return true;
}

__attribute__((no_sanitize("address"))) void restore_image(const Region& r) {
    std::size_t i = 0;
    if (word_aligned(r)) {
        volatile std::uint64_t* words = reinterpret_cast<volatile std::uint64_t*>(r.start);
        for (; i + kWord <= r.size; i += kWord) {
            words[i / kWord] = image_word(r, i);
        }
    }
    volatile std::uint8_t* p = r.start;
    for (; i < r.size; ++i) {
        p[i] = r.image != nullptr ? r.image[i] : 0;
    }
}

__attribute__((no_sanitize("address"))) void take_image(Region& r) {
    if (r.size == 0 || r.image != nullptr) {
        return;
    }
    r.image = static_cast<std::uint8_t*>(std::malloc(r.size));
    if (r.image == nullptr) {
        std::abort();
    }
    const volatile std::uint8_t* p = r.start;
    for (std::size_t i = 0; i < r.size; ++i) {
        r.image[i] = p[i];
    }
}

Region g_fw_data;
Region g_fw_bss;
Region g_pf_data;
Region g_pf_bss;

// The firmware has no dynamic initialisation, so the loader's image of its memory is its reset
// image; taken before main. The zeroed part is taken too: the address sanitizer marks each
// global it registers in a byte of its own there before any constructor of ours runs.
__attribute__((constructor)) void take_firmware_image() {
    g_fw_data = region(__start_tlq_fw_data, __stop_tlq_fw_data);
    g_fw_bss = region(__start_tlq_fw_bss, __stop_tlq_fw_bss);
    g_pf_data = region(__start_tlq_pf_data, __stop_tlq_pf_data);
    g_pf_bss = region(__start_tlq_pf_bss, __stop_tlq_pf_bss);
    take_image(g_fw_data);
    take_image(g_fw_bss);
}

} // namespace

bool firmware_state_known() {
    return firmware_state_size() != 0;
}

std::size_t firmware_state_size() {
    return g_fw_data.size + g_fw_bss.size;
}

bool firmware_state_pristine() {
    return holds_image(g_fw_data) && holds_image(g_fw_bss);
}

void reset_firmware_state() {
    restore_image(g_fw_data);
    restore_image(g_fw_bss);
    restore_image(region(__start_tlq_noinit, __stop_tlq_noinit));
}

void take_platform_reset_image() {
    take_image(g_pf_data);
    take_image(g_pf_bss);
}

void reset_platform_state() {
    if ((g_pf_data.size != 0 && g_pf_data.image == nullptr) ||
        (g_pf_bss.size != 0 && g_pf_bss.image == nullptr)) {
        std::abort(); // take_platform_reset_image() must come first
    }
    restore_image(g_pf_data);
    restore_image(g_pf_bss);
}

} // namespace sim
