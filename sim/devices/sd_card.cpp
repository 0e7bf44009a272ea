/*
 * Simulates an SD or eMMC card backed by an image file that holds a whole number of sectors.
 * Beside the image sits a text file (image + ".cid") with the CID, the kind and the write-protect
 * flag. identify hands out a session number; read, write, status and send_cid answer only while
 * answers(session) accepts it, and remove and power_on zero session_. Each command waits its time
 * from timing_ through io_wait, checks again afterwards whether the card still answers, and
 * applies injected faults before touching the file. Writes consult the power model first, so a cut
 * can leave a torn sector.
 */
#include "sim/devices/sd_card.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "sim/core/cpu_time.h"
#include "sim/core/power.h"

namespace sim {

// SD's CRC-7 (polynomial x^7 + x^3 + 1), fed bit by bit most significant first from a zero
// register. Example: the command bytes 40 00 00 00 00 give 0x4A, which becomes the familiar 0x95
// once shifted left with the end bit set.
std::uint8_t sd_crc7(const std::uint8_t* bytes, std::size_t count) {
    std::uint8_t crc = 0;
    for (std::size_t i = 0; i < count; ++i) {
        for (int bit = 7; bit >= 0; --bit) {
            const bool in = ((bytes[i] >> bit) & 1u) != 0;
            const bool top = (crc & 0x40u) != 0;
            crc = static_cast<std::uint8_t>((crc << 1) & 0x7Fu);
            if (in != top) {
                crc ^= 0x09u;
            }
        }
    }
    return crc;
}

SdCid SdCid::make(std::uint8_t mid, const char* oid, const char* pnm, std::uint8_t revision,
                  std::uint32_t serial, unsigned year, unsigned month) {
    SdCid cid;
    cid.raw[0] = mid;
    for (int i = 0; i < 2; ++i) {
        cid.raw[1 + i] = static_cast<std::uint8_t>(oid[i]);
    }
    for (int i = 0; i < 5; ++i) {
        cid.raw[3 + i] = static_cast<std::uint8_t>(pnm[i]);
    }
    cid.raw[8] = revision;
    for (int i = 0; i < 4; ++i) {
        cid.raw[9 + i] = static_cast<std::uint8_t>(serial >> (24 - 8 * i));
    }
    // The year is kept as an 8-bit offset from 2000, split across two bytes. Example: 2024, month
    // 6 gives y = 0x18, so raw[13] = 0x01 and raw[14] = 0x86.
    const unsigned y = (year - 2000u) & 0xFFu;
    cid.raw[13] = static_cast<std::uint8_t>(y >> 4);
    cid.raw[14] = static_cast<std::uint8_t>((y & 0x0Fu) << 4 | (month & 0x0Fu));
    cid.seal();
    return cid;
}

void SdCid::seal() {
    // Byte 15 carries the CRC in bits 7..1, with the end bit 1 in bit 0.
    raw[15] = static_cast<std::uint8_t>(sd_crc7(raw.data(), 15) << 1 | 1u);
}

std::uint32_t SdCid::serial() const {
    return std::uint32_t{raw[9]} << 24 | std::uint32_t{raw[10]} << 16 | std::uint32_t{raw[11]} << 8 | raw[12];
}

std::string SdCid::hex() const {
    std::string out;
    char digits[3];
    for (std::uint8_t b : raw) {
        std::snprintf(digits, sizeof(digits), "%02x", b);
        out += digits;
    }
    return out;
}

bool SdCid::parse(const std::string& text, SdCid& out) {
    // 30 digits are the 15 data bytes, and seal then adds the CRC. 32 digits also give byte 15,
    // which is taken as written without checking its CRC.
    if (text.size() != 30 && text.size() != 32) {
        return false;
    }
    SdCid cid;
    for (std::size_t i = 0; i < text.size() / 2; ++i) {
        unsigned value = 0;
        for (int d = 0; d < 2; ++d) {
            const char c = text[2 * i + d];
            unsigned v = 0;
            if (c >= '0' && c <= '9') {
                v = static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                v = static_cast<unsigned>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                v = static_cast<unsigned>(c - 'A' + 10);
            } else {
                return false;
            }
            value = value << 4 | v;
        }
        cid.raw[i] = static_cast<std::uint8_t>(value);
    }
    if (text.size() == 30) {
        cid.seal();
    }
    out = cid;
    return true;
}

SdCid default_sd_cid() {
    return SdCid::make(0x03, "SD", "SC01G", 0x80, 0x00C0FFEEu, 2024, 6);
}

std::string sd_properties_path(const std::string& image) {
    return image + ".cid";
}

bool load_sd_properties(const std::string& image, SdCardProperties& out) {
    std::ifstream in(sd_properties_path(image));
    if (!in) {
        return false;
    }
    SdCardProperties p;
    bool have_cid = false;
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t eq = line.find('=');
        // Empty lines, '#' comments and lines without '=' are skipped, and unknown keys are
        // ignored. A malformed cid fails the whole load, and any kind other than "emmc" means SD
        // memory.
        if (line.empty() || line[0] == '#' || eq == std::string::npos) {
            continue;
        }
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        if (key == "cid") {
            have_cid = SdCid::parse(value, p.cid);
            if (!have_cid) {
                return false;
            }
        } else if (key == "kind") {
            p.kind = value == "emmc" ? SdCardKind::Emmc : SdCardKind::SdMemory;
        } else if (key == "write_protect") {
            p.write_protected = value == "1" || value == "on";
        }
    }
    // A file without a cid line counts as unusable, and out is left untouched.
    if (!have_cid) {
        return false;
    }
    out = p;
    return true;
}

bool save_sd_properties(const std::string& image, const SdCardProperties& properties) {
    std::ofstream out(sd_properties_path(image), std::ios::trunc);
    // hex() writes all 16 bytes, so a reload keeps the stored CRC byte instead of recomputing it.
    out << "# SD card beside " << image << "\n"
        << "cid=" << properties.cid.hex() << "\n"
        << "kind=" << (properties.kind == SdCardKind::Emmc ? "emmc" : "sd") << "\n"
        << "write_protect=" << (properties.write_protected ? 1 : 0) << "\n";
    return static_cast<bool>(out);
}

bool SdCard::insert(const std::string& image, const SdCardProperties& properties) {
    // Removing first means a failed insert leaves the slot empty rather than holding the previous
    // card.
    remove();
    const int fd = ::open(image.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat st = {};
    const std::uint64_t sectors =
        fstat(fd, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) / kSectorSize : 0;
    // Rejects an empty image, a size that is not a whole number of sectors, and more sectors than
    // a 32-bit count can hold.
    if (sectors == 0 || static_cast<std::uint64_t>(st.st_size) % kSectorSize != 0 ||
        sectors > 0xFFFFFFFFull) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    image_ = image;
    properties_ = properties;
    sector_count_ = static_cast<std::uint32_t>(sectors);
    session_ = 0;
    return true;
}

bool SdCard::insert(const std::string& image) {
    SdCardProperties properties;
    if (!load_sd_properties(image, properties)) {
        // When the properties file is missing or unusable, the card gets the default CID, the SD
        // memory kind and no write protection.
        properties = SdCardProperties{default_sd_cid(), SdCardKind::SdMemory, false};
    }
    return insert(image, properties);
}

void SdCard::remove() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = -1;
    image_.clear();
    sector_count_ = 0;
    session_ = 0;
}

void SdCard::power_on() {
    session_ = 0;
    writes_this_power_on_ = 0;
    counters_ = Counters{};
}

int SdCard::take_fault(std::map<std::uint32_t, SectorFault>& faults, std::uint32_t first,
                       std::uint32_t count) {
    // The first faulty sector the command covers decides.
    const auto it = faults.lower_bound(first);
    // lower_bound finds the first fault at or after `first`. The unsigned difference is then
    // tested against the command's span. Example: first 100, count 4: a fault at 103 hits (3 < 4),
    // and one at 104 misses.
    if (it == faults.end() || it->first - first >= count) {
        return kOk;
    }
    const int status = it->second.status;
    // A times of 0 keeps the fault for good. Otherwise each hit counts it down, and it is erased
    // when the count reaches zero.
    if (it->second.times != 0 && --it->second.times == 0) {
        faults.erase(it);
    }
    return status;
}

int SdCard::identify(Identification& out) {
    ++counters_.identifications;
    if (!present()) {
        io_wait(timing_.no_response);
        return kNoResponse;
    }
    io_wait(timing_.identify);
    // Checked again after the wait, as the card can be gone by the time the answer is due.
    if (!present()) {
        return kNoResponse;
    }
    if (faults_.identify_status != 0) {
        return faults_.identify_status;
    }
    out = Identification{};
    out.kind = properties_.kind;
    cid_response(out.response);
    out.sector_count = sector_count_;
    // sessions_ only ever grows and is left alone by remove and power_on, so each identification
    // yields a number no earlier one had.
    session_ = ++sessions_;
    out.session = session_;
    return kOk;
}

int SdCard::read(std::uint64_t session, std::uint32_t first, std::uint32_t count, std::uint8_t* destination) {
    ++counters_.read_commands;
    if (!answers(session)) {
        io_wait(timing_.no_response);
        return kNoResponse;
    }
    // Testing count against sector_count_ - first avoids overflowing first + count; first <
    // sector_count_ is checked first, so the subtraction cannot wrap. Example: 1000 sectors, first
    // 998, count 3 gives 3 > 2, so out of range.
    if (count == 0 || first >= sector_count_ || count > sector_count_ - first) {
        io_wait(timing_.command);
        return kOutOfRange;
    }
    io_wait(timing_.command + timing_.read_per_block * count);
    if (!answers(session)) {
        return kNoResponse;
    }
    if (const int fault = take_fault(faults_.read, first, count); fault != kOk) {
        return fault;
    }
    const std::size_t bytes = std::size_t{count} * kSectorSize;
    const ssize_t got =
        ::pread(fd_, destination, bytes, static_cast<off_t>(std::uint64_t{first} * kSectorSize));
    // A short or failed read of the image is reported to the host as a missing answer.
    if (got != static_cast<ssize_t>(bytes)) {
        return kNoResponse;
    }
    counters_.read_blocks += count;
    return kOk;
}

int SdCard::write(std::uint64_t session, std::uint32_t sector, const std::uint8_t* source) {
    ++counters_.write_commands;
    // index counts writes since power_on from 1. The hook sees it first, and pull_at_write removes
    // the card on that write so the write gets no response.
    const std::uint64_t index = ++writes_this_power_on_;
    if (before_write_) {
        before_write_(index, sector);
    }
    if (faults_.pull_at_write != 0 && index == faults_.pull_at_write) {
        remove();
    }
    if (!answers(session)) {
        io_wait(timing_.no_response);
        return kNoResponse;
    }
    if (sector >= sector_count_) {
        io_wait(timing_.command);
        return kOutOfRange;
    }
    if (properties_.write_protected) {
        io_wait(timing_.command);
        return kWriteProtected;
    }
    if (faults_.worn_out_status != 0) {
        io_wait(timing_.command);
        return faults_.worn_out_status;
    }
    if (const int fault = take_fault(faults_.write, sector, 1); fault != kOk) {
        io_wait(timing_.command + timing_.write_program);
        return fault;
    }
    std::uint8_t block[kSectorSize];
    std::memcpy(block, source, kSectorSize);
    // The comparison is done in int64 so a negative setting matches no sector. When it matches,
    // one bit of the middle byte is flipped before the block is stored.
    if (faults_.corrupt_write_sector == static_cast<std::int64_t>(sector)) {
        block[kSectorSize / 2] ^= 0x10u;
    }
    const off_t at = static_cast<off_t>(std::uint64_t{sector} * kSectorSize);
    switch (power().before(NvDevice::SdCard, NvOp::Write)) {
    case NvDecision::Proceed:
        break;
    case NvDecision::Cut:
        power().power_cut_now();
    case NvDecision::Tear:
        // A torn write stores only the first tear_bytes_ bytes (at most a sector), then power is
        // cut.
        if (::pwrite(fd_, block, tear_bytes_ < kSectorSize ? tear_bytes_ : kSectorSize, at) < 0) {
            std::perror("sd card image");
        }
        power().power_cut_now();
    }
    Nanos busy = timing_.command + timing_.write_program;
    // Example: with long_busy_every 8, writes 8, 16, 24 and so on since power_on also wait
    // long_busy.
    if (timing_.long_busy_every != 0 && index % timing_.long_busy_every == 0) {
        busy += timing_.long_busy;
    }
    io_wait(busy);
    // A card pulled during programming leaves the image sector as it was.
    if (!answers(session)) {
        return kNoResponse; // pulled while programming: the block never finished
    }
    if (::pwrite(fd_, block, kSectorSize, at) != static_cast<ssize_t>(kSectorSize)) {
        return kNoResponse;
    }
    ++counters_.blocks_written;
    return kOk;
}

int SdCard::status(std::uint64_t session, bool& write_protected) {
    if (!answers(session)) {
        io_wait(timing_.no_response);
        return kNoResponse;
    }
    io_wait(timing_.command);
    write_protected = properties_.write_protected;
    return kOk;
}

int SdCard::send_cid(std::uint64_t session, std::uint32_t response[4]) {
    if (!answers(session)) {
        io_wait(timing_.no_response);
        return kNoResponse;
    }
    io_wait(3 * timing_.command);
    if (!answers(session)) {
        return kNoResponse;
    }
    cid_response(response);
    return kOk;
}

void SdCard::cid_response(std::uint32_t response[4]) const {
    // Register bits 127..8 are bytes 0..14 of the CID in card order; the host holds them least
    // significant byte first.
    for (int i = 0; i < 4; ++i) {
        response[i] = 0;
    }
    for (int k = 0; k < 15; ++k) {
        response[k / 4] |= std::uint32_t{properties_.cid.raw[14 - k]} << (8 * (k % 4));
    }
}

// peek and poke go straight to the image. They bypass sessions, timing, faults, counters and the
// power model, and poke ignores write protection.
bool SdCard::peek(std::uint32_t sector, std::uint8_t* destination) const {
    return present() && sector < sector_count_ &&
           ::pread(fd_, destination, kSectorSize, static_cast<off_t>(std::uint64_t{sector} * kSectorSize)) ==
               static_cast<ssize_t>(kSectorSize);
}

bool SdCard::poke(std::uint32_t sector, const std::uint8_t* source) {
    return present() && sector < sector_count_ &&
           ::pwrite(fd_, source, kSectorSize, static_cast<off_t>(std::uint64_t{sector} * kSectorSize)) ==
               static_cast<ssize_t>(kSectorSize);
}

} // namespace sim
