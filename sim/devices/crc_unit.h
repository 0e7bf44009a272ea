// The CRC calculator: CRC-32 with polynomial 0x04C11DB7, fed 32-bit words most significant bit
// first, with a seed per call and no final inversion.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sim {

class CrcUnit {
  public:
    struct Faults {
        bool open_fails = false;
        bool calculate_fails = false;
    };

    Faults& faults() { return faults_; }

    // 0 on success.
    int open();
    int close();
    bool is_open() const { return open_; }
    // 0 on success; fails when the unit is not open or a fault is set.
    int calculate(const std::uint32_t* words, std::size_t count, std::uint32_t seed, std::uint32_t* result);
    std::uint64_t calculations() const { return calculations_; }

    static std::uint32_t compute(const std::uint32_t* words, std::size_t count, std::uint32_t seed);

    void power_on();

  private:
    Faults faults_;
    bool open_ = false;
    std::uint64_t calculations_ = 0;
};

} // namespace sim
