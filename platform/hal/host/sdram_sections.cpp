// The firmware's named SDRAM sections laid out in the simulated SDRAM, as the board's linker lays
// them out in the real one: one after the other from the start of the SDRAM, each on a 64-byte
// boundary, in the order the firmware first uses them.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bsp_memory_windows.h"
#include "bsp_sdram_section.h"
#include "sim/board/board.h"

namespace {

constexpr std::size_t kMaxSections = 16;
constexpr std::size_t kAlignment = 64;

struct Section {
    const char* name;
    std::size_t offset;
    std::size_t bytes;
};

struct Layout {
    Section sections[kMaxSections];
    std::size_t count = 0;
    std::size_t used = 0;
};

Layout& layout() {
    static Layout l;
    return l;
}

[[noreturn]] void refuse(const char* name, std::size_t bytes, const char* why) {
    std::fprintf(stderr, "SDRAM section %s (%zu bytes): %s\n", name, bytes, why);
    std::abort();
}

} // namespace

uint8_t* tlq_sdram_section(const char* name, size_t bytes) {
    Layout& l = layout();
    for (std::size_t i = 0; i < l.count; ++i) {
        if (std::strcmp(l.sections[i].name, name) == 0) {
            if (l.sections[i].bytes != bytes) {
                refuse(name, bytes, "defined twice with different sizes");
            }
            return tlq_sdram(TLQ_SDRAM_ADDRESS + static_cast<uint32_t>(l.sections[i].offset));
        }
    }
    if (l.count == kMaxSections) {
        refuse(name, bytes, "too many sections");
    }
    const std::size_t offset = (l.used + kAlignment - 1) / kAlignment * kAlignment;
    if (offset + bytes > sim::SdramController::kSize) {
        refuse(name, bytes, "does not fit the SDRAM");
    }
    l.sections[l.count++] = Section{name, offset, bytes};
    l.used = offset + bytes;
    return tlq_sdram(TLQ_SDRAM_ADDRESS + static_cast<uint32_t>(offset));
}
