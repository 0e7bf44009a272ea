// Arrays in named sections of the external SDRAM (32 MiB at 0x90000000).
//
// On the board the linker places each named section in the SDRAM; the board build report counts
// every section named ".tlq_..." against the SDRAM's 32 MiB. On the host the platform lays the
// same sections out in the simulated SDRAM, in the order they are first used, so the firmware
// reaches them only once the SDRAM controller is enabled (before that an access faults, as the
// bus does) and they hold nothing after a power-on. The layout refuses sections that do not fit
// the 32 MiB, as the board's linker would.
//
// Declare the array in a header with TLQ_SDRAM_ARRAY_EXTERN and define it once with
// TLQ_SDRAM_ARRAY; index it, and take its address, as an array. The contents are not initialised:
// the owner writes every element before it reads one.
#pragma once

#include <stddef.h>
#include <stdint.h>

#if defined(TLQ_TARGET)

#define TLQ_SDRAM_ARRAY(type, name, count, section_name)                                                     \
    type name[count] __attribute__((section(section_name), aligned(8)))
#define TLQ_SDRAM_ARRAY_EXTERN(type, name, count) extern type name[count]

#else

// Start of the named section in the simulated SDRAM, laid out on first use; every later call with
// the same name gives the same address.
uint8_t* tlq_sdram_section(const char* name, size_t bytes);

// An array of `N` elements of `T` in a named SDRAM section. It converts to a pointer to its first
// element, so `array[i]` and `array + i` read as they do for an array.
template <typename T, size_t N> class TlqSdramArray {
  public:
    constexpr explicit TlqSdramArray(const char* section) : section_(section) {}
    operator T*() const {
        if (base_ == nullptr) {
            base_ = reinterpret_cast<T*>(tlq_sdram_section(section_, sizeof(T) * N));
        }
        return base_;
    }
    static constexpr size_t size() { return N; }

  private:
    const char* section_;
    mutable T* base_ = nullptr;
};

#define TLQ_SDRAM_ARRAY(type, name, count, section_name) TlqSdramArray<type, count> name(section_name)
#define TLQ_SDRAM_ARRAY_EXTERN(type, name, count) extern TlqSdramArray<type, count> name

#endif
