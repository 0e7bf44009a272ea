// Memory-mapped peripheral registers.
//
// Register blocks are declared as structures whose fields are registers of 8, 16 or 32 bits, in
// the hardware's layout. On the target a register is a volatile integer at its address. On the
// host it is an object with the same size whose reads and writes go to the device model that
// owns the block; every access costs the CPU a bus cycle of virtual time and is an interrupt
// point, so polling loops end as they do on the board. Firmware reads and writes registers as
// whole values (masks, not bit-fields), which works on both.
#pragma once

#include <stdint.h>

#if defined(TLQ_TARGET)

typedef volatile uint8_t tlq_reg8_t;
typedef volatile uint16_t tlq_reg16_t;
typedef volatile uint32_t tlq_reg32_t;

#else

namespace tlq::hal {
uint32_t register_read(const void* reg, unsigned bytes);
void register_write(void* reg, unsigned bytes, uint32_t value);
} // namespace tlq::hal

template <typename T> class TlqRegister {
  public:
    TlqRegister() = default;
    TlqRegister(const TlqRegister&) = delete;
    TlqRegister& operator=(const TlqRegister&) = delete;

    operator T() const { return static_cast<T>(tlq::hal::register_read(&value_, sizeof(T))); }
    TlqRegister& operator=(T value) {
        tlq::hal::register_write(&value_, sizeof(T), value);
        return *this;
    }
    TlqRegister& operator|=(T bits) { return *this = static_cast<T>(static_cast<T>(*this) | bits); }
    TlqRegister& operator&=(T bits) { return *this = static_cast<T>(static_cast<T>(*this) & bits); }
    TlqRegister& operator^=(T bits) { return *this = static_cast<T>(static_cast<T>(*this) ^ bits); }

  private:
    T value_ = 0;
};

typedef TlqRegister<uint8_t> tlq_reg8_t;
typedef TlqRegister<uint16_t> tlq_reg16_t;
typedef TlqRegister<uint32_t> tlq_reg32_t;

static_assert(sizeof(tlq_reg8_t) == 1 && sizeof(tlq_reg16_t) == 2 && sizeof(tlq_reg32_t) == 4,
              "registers keep the hardware layout");

#endif
