// The SD card in the board's slot: a sparse image file of 512-byte sectors, the card's identity
// register (CID), its write-protect state, and what the card does on the bus (identification,
// multi-block reads, single-block writes that end only when the block is programmed).
//
// The card can be inserted, pulled and swapped at any moment; the host sees a pulled or swapped
// card only because its commands stop being answered, until it identifies the card again (the
// slot has no card-detect pin). Faults: a failing identification, per-sector read and write
// failures, a card worn out into read-only mode, a write that programs wrong data, the card pulled
// at the k-th write. Every command
// takes virtual time (sim::io_wait), and every write the card is about to program asks
// sim::power() first, so a power cut can end the boot at any write, optionally leaving that write
// torn (refused writes change nothing and are not counted).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "sim/core/virtual_clock.h"

namespace sim {

// CRC-7 of the SD command and register protocol (x^7 + x^3 + 1, initial 0, most significant bit
// first).
std::uint8_t sd_crc7(const std::uint8_t* bytes, std::size_t count);

// The 128-bit CID register in card order (manufacturer id first); byte 15 holds the CRC-7 shifted
// left by one with the end bit set.
struct SdCid {
    std::array<std::uint8_t, 16> raw{};

    // Builds a register from its fields; `oid` has 2 and `pnm` 5 characters; year 2000 to 2255.
    static SdCid make(std::uint8_t mid, const char* oid, const char* pnm, std::uint8_t revision,
                      std::uint32_t serial, unsigned year, unsigned month);
    // Recomputes byte 15 from bytes 0 to 14.
    void seal();

    std::uint8_t manufacturer() const { return raw[0]; }
    std::uint32_t serial() const;
    unsigned year() const { return 2000u + ((raw[13] & 0x0Fu) << 4 | raw[14] >> 4); }
    unsigned month() const { return raw[14] & 0x0Fu; }

    // 32 hexadecimal digits; parse() also takes 30 (byte 15 is then computed).
    std::string hex() const;
    static bool parse(const std::string& text, SdCid& out);

    bool operator==(const SdCid& other) const { return raw == other.raw; }
};

enum class SdCardKind : std::uint8_t { SdMemory, Emmc };

// What is stored beside an image (IMAGE.cid): the card's identity and its write-protect switch.
struct SdCardProperties {
    SdCid cid;
    SdCardKind kind = SdCardKind::SdMemory;
    bool write_protected = false;
};

// A default identity for images that have none stored beside them.
SdCid default_sd_cid();
std::string sd_properties_path(const std::string& image);
bool load_sd_properties(const std::string& image, SdCardProperties& out);
bool save_sd_properties(const std::string& image, const SdCardProperties& properties);

class SdCard {
  public:
    static constexpr std::uint32_t kSectorSize = 512;

    // Results of bus operations: 0 done, a negative value for what the card itself does, or the
    // positive status an injected fault names (passed through to the driver's caller).
    static constexpr int kOk = 0;
    static constexpr int kNoResponse = -1;     // no card, or not the card that was identified
    static constexpr int kWriteProtected = -2; // the card refused to program
    static constexpr int kOutOfRange = -3;     // address beyond the card

    struct SectorFault {
        int status = 20;         // what the command fails with (positive)
        std::uint32_t times = 0; // failures before the sector works again; 0 = always
    };

    struct Faults {
        int identify_status = 0;                    // non-zero: identification fails so
        std::map<std::uint32_t, SectorFault> read;  // a read command covering the sector fails
        std::map<std::uint32_t, SectorFault> write; // a write of the sector fails, nothing written
        std::int64_t corrupt_write_sector = -1;     // writes of it program one flipped bit
        std::uint64_t pull_at_write = 0;            // the card is pulled at this write command (from 1)
        // Non-zero: the card is worn out into read-only mode: every write fails with this status,
        // and the card's status does not report write protection.
        int worn_out_status = 0;
    };

    struct Timing {
        Nanos identify = 30 * kMillisecond; // power-up, identification and selection
        Nanos command = 20 * kMicrosecond;  // command and response of any transfer
        Nanos read_per_block = 25 * kMicrosecond;
        Nanos write_program = 700 * kMicrosecond; // busy after a single-block write
        Nanos long_busy = 40 * kMillisecond;      // occasional long busy (the card's housekeeping)
        std::uint32_t long_busy_every = 512;      // every n-th write of the power-on; 0 = never
        Nanos no_response = 1 * kMillisecond;     // time until the host gives a command up
    };

    struct Identification {
        SdCardKind kind = SdCardKind::SdMemory;
        // The CID response as the host controller's four response registers hold it: bits 8 to
        // 127 of the register, least significant byte first (the CRC byte is not kept).
        std::uint32_t response[4] = {};
        std::uint32_t sector_count = 0;
        std::uint64_t session = 0; // names this identification in later commands
    };

    struct Counters {
        std::uint64_t identifications = 0;
        std::uint64_t read_commands = 0;
        std::uint64_t read_blocks = 0;
        std::uint64_t write_commands = 0; // every write command, refused ones included
        std::uint64_t blocks_written = 0;
    };

    SdCard() = default;
    SdCard(const SdCard&) = delete;
    SdCard& operator=(const SdCard&) = delete;
    ~SdCard() { remove(); }

    // Puts the card with image `image` into the slot (a card already there is pulled first). The
    // image's size fixes the card's capacity (a multiple of 512 bytes, at most 2^32 sectors).
    bool insert(const std::string& image, const SdCardProperties& properties);
    // The same, with the properties stored beside the image (default ones when there are none).
    bool insert(const std::string& image);
    void remove();
    // Pulls the card and puts another one in.
    bool swap(const std::string& image, const SdCardProperties& properties) {
        return insert(image, properties);
    }

    bool present() const { return fd_ >= 0; }
    const std::string& image() const { return image_; }
    const SdCardProperties& properties() const { return properties_; }
    std::uint32_t sector_count() const { return sector_count_; }
    void set_write_protected(bool on) { properties_.write_protected = on; }

    Faults& faults() { return faults_; }
    Timing& timing() { return timing_; }
    const Counters& counters() const { return counters_; }
    // Called before each write command is carried out (index from 1 within the power-on).
    std::function<void(std::uint64_t index, std::uint32_t sector)>& before_write() { return before_write_; }
    // Bytes of a torn write that reach the card before the power fails.
    void set_tear_bytes(std::uint32_t bytes) { tear_bytes_ = bytes; }

    // ----- the bus, as the host controller drives it -----
    int identify(Identification& out);
    int read(std::uint64_t session, std::uint32_t first, std::uint32_t count, std::uint8_t* destination);
    // One block; returns when the card has programmed it.
    int write(std::uint64_t session, std::uint32_t sector, const std::uint8_t* source);
    // The card's status: answered only by the identified card.
    int status(std::uint64_t session, bool& write_protected);
    // The CID register read by the card's address (deselected for it and selected again, three
    // commands): answered only by the identified card; `response` as at identification.
    int send_cid(std::uint64_t session, std::uint32_t response[4]);

    // Direct access to the image without bus, time or power (set-up and inspection).
    bool peek(std::uint32_t sector, std::uint8_t* destination) const;
    bool poke(std::uint32_t sector, const std::uint8_t* source);

    // Power-on of the board: the card is in its idle state again (not identified); counters
    // cleared; image, properties and faults kept.
    void power_on();

  private:
    bool answers(std::uint64_t session) const { return present() && session != 0 && session == session_; }
    int take_fault(std::map<std::uint32_t, SectorFault>& faults, std::uint32_t first, std::uint32_t count);
    // The CID as the host controller's response registers hold it.
    void cid_response(std::uint32_t response[4]) const;

    int fd_ = -1;
    std::string image_;
    SdCardProperties properties_;
    std::uint32_t sector_count_ = 0;
    std::uint64_t sessions_ = 0;
    std::uint64_t session_ = 0; // the identification the card answers to; 0 = idle
    std::uint64_t writes_this_power_on_ = 0;
    std::uint32_t tear_bytes_ = kSectorSize / 2;
    Faults faults_;
    Timing timing_;
    Counters counters_;
    std::function<void(std::uint64_t, std::uint32_t)> before_write_;
};

} // namespace sim
