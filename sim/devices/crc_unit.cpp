/*
 * Models the CRC calculator's registers and its CRC-32 arithmetic. A CRCCR0 write stores the mode
 * bits (bit 7 left out) and can clear CRCDOR. Each CRCDIR write in CRC-32 MSB-first mode folds the
 * word into CRCDOR through fold, which also serves compute for whole buffers. fold walks a byte
 * table that is built at compile time.
 */
#include "sim/devices/crc_unit.h"

namespace sim {
namespace {

// Bits of CRCCR0: the low three select the polynomial, and kCrc32 is the value that picks CRC-32.
constexpr std::uint8_t kPolynomialMask = 0x07;
constexpr std::uint8_t kCrc32 = 0x04;
constexpr std::uint8_t kMsbFirst = 0x40;
// Bit 7 of a CRCCR0 write clears CRCDOR; write leaves it out of the stored control value, so reads
// never return it.
constexpr std::uint8_t kClearOutput = 0x80;

// For each top byte, holds the remainder left after eight MSB-first shift-and-xor steps with
// polynomial 0x04C11DB7.
struct ByteTable {
    std::uint32_t entry[256];
    constexpr ByteTable() : entry() {
        for (std::uint32_t top = 0; top < 256; ++top) {
            // Places the byte in the top eight bits so that each shift moves the next bit into bit
            // 31 for the test.
            std::uint32_t crc = top << 24;
            for (int bit = 0; bit < 8; ++bit) {
                crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
            }
            entry[top] = crc;
        }
    }
    constexpr std::uint32_t operator[](std::uint32_t top) const { return entry[top]; }
};
// Built at compile time, so fold never has to build a table at run time.
constexpr ByteTable kByteTable;

} // namespace

int CrcUnit::open() {
    // A refused open leaves open_ unchanged and reports 1.
    if (faults_.open_fails) {
        return 1;
    }
    open_ = true;
    return 0;
}

int CrcUnit::close() {
    open_ = false;
    return 0;
}

void CrcUnit::power_on() {
    open_ = false;
    // Clears the mode, so CRCDIR writes fold nothing until CRCCR0 selects CRC-32 MSB-first again.
    control_ = 0;
    dor_ = 0;
    words_ = 0;
}

std::uint32_t CrcUnit::read(std::uint32_t offset, unsigned, std::uint32_t stored) const {
    switch (offset) {
    case kCRCCR0:
        return control_;
    case kCRCDOR:
        return dor_;
    default:
        // Offsets the unit does not model read back whatever value the caller passed in as stored.
        return stored;
    }
}

std::uint32_t CrcUnit::write(std::uint32_t offset, unsigned, std::uint32_t value) {
    switch (offset) {
    case kCRCCR0:
        // The clear bit acts once and is not kept, so the value returned and read back never has
        // bit 7 set.
        control_ = static_cast<std::uint8_t>(value & ~kClearOutput);
        if ((value & kClearOutput) != 0) {
            dor_ = 0;
        }
        return control_;
    case kCRCDIR:
        // The board's unit is wired for CRC-32 most significant bit first only in this model.
        if ((control_ & kPolynomialMask) == kCrc32 && (control_ & kMsbFirst) != 0) {
            // In any other mode the word is accepted but not folded, and words_ stays unchanged.
            dor_ = fold(dor_, value);
            ++words_;
        }
        return value;
    case kCRCDOR:
        // This is how the driver seeds a calculation.
        dor_ = value;
        return value;
    default:
        return value;
    }
}

std::uint32_t CrcUnit::fold(std::uint32_t crc, std::uint32_t word) {
    // Eight bits at a time: the table holds what eight shifts leave of each top byte.
    crc ^= word;
    for (int byte = 0; byte < 4; ++byte) {
        // Each step shifts the top byte out and xors in its table entry; for example fold(0, 0)
        // gives 0, since entry 0 is 0.
        crc = (crc << 8) ^ kByteTable[crc >> 24];
    }
    return crc;
}

std::uint32_t CrcUnit::compute(const std::uint32_t* words, std::size_t count, std::uint32_t seed) {
    std::uint32_t crc = seed;
    // With count 0 the seed comes back unchanged.
    for (std::size_t i = 0; i < count; ++i) {
        crc = fold(crc, words[i]);
    }
    return crc;
}

} // namespace sim
