// The CRC calculator, at register level: CRC-32 with polynomial 0x04C11DB7 fed 32-bit words most
// significant bit first, no final inversion. The running value is the data output register
// (CRCDOR): the driver writes the seed there, feeds the words one register write at a time and
// reads the result back. Nothing keeps one calculation's value apart from another's, so two
// threads feeding the unit at once both get wrong results, as on the board.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sim {

class CrcUnit {
  public:
    // Register offsets of the unit's block.
    static constexpr std::uint32_t kCRCCR0 = 0x00;
    static constexpr std::uint32_t kCRCDIR = 0x04;
    static constexpr std::uint32_t kCRCDOR = 0x08;

    struct Faults {
        bool open_fails = false;      // the driver's open is refused
        bool calculate_fails = false; // the driver refuses every calculation
    };

    Faults& faults() { return faults_; }

    // Module start, as the driver's open and close do it. 0 on success.
    int open();
    int close();
    bool is_open() const { return open_; }

    // Register accesses. Writes to CRCDIR while the CRC-32 mode is selected fold the word into
    // CRCDOR; a write of CRCCR0 with bit 7 clears CRCDOR.
    std::uint32_t read(std::uint32_t offset, unsigned bytes, std::uint32_t stored) const;
    std::uint32_t write(std::uint32_t offset, unsigned bytes, std::uint32_t value);

    std::uint32_t output() const { return dor_; }
    // Words folded in since power-on.
    std::uint64_t words_fed() const { return words_; }

    // The same calculation, for tests and models.
    static std::uint32_t compute(const std::uint32_t* words, std::size_t count, std::uint32_t seed);
    static std::uint32_t fold(std::uint32_t crc, std::uint32_t word);

    void power_on();

  private:
    Faults faults_;
    bool open_ = false;
    std::uint8_t control_ = 0;
    std::uint32_t dor_ = 0;
    std::uint64_t words_ = 0;
};

} // namespace sim
