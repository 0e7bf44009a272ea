// tlq-sdcard: creates and inspects SD card images for the simulated board's card slot.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <memory>

#include "sdcard/SdCardCommissioning.h"
#include "sdcard/SdCardInitialization.h"
#include "store/JrwTripleCircular.h"
#include "vendor/jrw_embedded_log_store/core/crc32.h"
#include "vendor/jrw_embedded_log_store/core/log_store.h"
#include "sim/devices/sd_card.h"
#include "sim/devices/sd_card_image.h"
#include "sim/media/file_block_device.h"
#include "sim/media/legacy_log_image.h"
#include "sim/media/sd_card_store.h"
#include "tools/sdcard/record_text.h"

namespace {

// Printed on stderr when no command is given and on stdout for --help; main also appends it to the
// unknown-command and missing-IMAGE errors.
constexpr const char* kUsage =
    "usage: tlq-sdcard COMMAND IMAGE [options]\n"
    "Creates and inspects the SD card images of the simulated board. A card is a sparse image file\n"
    "of 512-byte sectors plus IMAGE.cid, which holds the card's identity (CID), its kind and its\n"
    "write-protect switch.\n"
    "\n"
    "  create IMAGE --size SIZE   new zero-filled sparse card; SIZE in bytes with K/M/G/T (binary)\n"
    "                             or KB/MB/GB/TB (decimal), in sectors with s, or \"min\" (the\n"
    "                             smallest card the log store takes); from min to 32G unless --force\n"
    "      --cid HEX              the CID (30 or 32 hex digits)\n"
    "      --serial N             a default CID with this serial number\n"
    "      --emmc                 an eMMC device (its CID is not kept by the driver)\n"
    "      --write-protect        the card's write-protect switch on\n"
    "      --random SEED          fill with pseudo-random bytes ...\n"
    "      --random-span MIB      ... only the first and the last MIB mebibytes\n"
    "      --format               format the triple-circular log store on it\n"
    "      --commission           format it and write the commissioning record, as the unit\n"
    "                             commissions a card (the unit logs on such a card at once)\n"
    "      --legacy RECORDS       write an older single-copy record log with RECORDS records\n"
    "      --force                any size\n"
    "  set IMAGE [--cid HEX] [--serial N] [--write-protect on|off] [--emmc|--sd]\n"
    "  info IMAGE                 size, identity, what the first and last sectors hold, the log\n"
    "                             store or record log on the card, and its last records\n"
    "  records IMAGE [--last N]   every record of the card's log store (or the last N), one a line\n"
    "  dump IMAGE SECTOR [COUNT]  hex dump of sectors\n"
    "  mailbox IMAGE FILE --witness W0,W1 --sequence N [--publish P] [--expires SECONDS]\n"
    "                             writes FILE: a 256-byte publication of the unit's initialization\n"
    "                             mailbox asking to initialize the card IMAGE (its CID), for the boot\n"
    "                             with the witness W0,W1 (gSdCardBootSessionWitness), command sequence\n"
    "                             N, publish sequence P (default 2N), valid until SECONDS since 2017\n"
    "                             (default: for ever); tlq-sim --write-bytes puts it into RAM\n";

// Prints the message with the tool's prefix on stderr and returns 1, so a command can return its
// result directly as the exit status.
int fail(const std::string& message) {
    std::fprintf(stderr, "tlq-sdcard: %s\n", message.c_str());
    return 1;
}

// Bytes outside printable ASCII, 32 to 126, become '?', so CID fields and dump rows never emit
// control characters.
std::string printable(const std::uint8_t* bytes, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += bytes[i] >= 32 && bytes[i] <= 126 ? static_cast<char>(bytes[i]) : '?';
    }
    return out;
}

// Option values are kept as raw strings and converted by each command, so an option a command does
// not use is parsed and then ignored.
struct Args {
    std::vector<std::string> positional;
    std::string size, cid, serial, random, random_span, write_protect, legacy;
    std::string witness, sequence, publish, expires, last;
    bool emmc = false, sd = false, force = false, write_protect_flag = false, format = false,
         commission = false;
};

bool parse(int argc, char** argv, Args& a, std::string& error) {
    // Parsing starts at argv[2] because argv[1] is the command; every argument not starting with
    // -- becomes positional, the first being IMAGE.
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as the option's value and advances i past it, failing when the
        // option is the last argument.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        bool ok = true;
        if (arg == "--size") {
            ok = value(a.size);
        } else if (arg == "--cid") {
            ok = value(a.cid);
        } else if (arg == "--serial") {
            ok = value(a.serial);
        } else if (arg == "--random") {
            ok = value(a.random);
        } else if (arg == "--random-span") {
            ok = value(a.random_span);
        } else if (arg == "--write-protect") {
            // --write-protect takes the next argument as its value only when that argument does
            // not start with '-'; used bare, it sets the flag, which apply_identity treats as on.
            if (i + 1 < argc && argv[i + 1][0] != '-') {
                ok = value(a.write_protect);
            } else {
                a.write_protect_flag = true;
            }
        } else if (arg == "--legacy") {
            ok = value(a.legacy);
        } else if (arg == "--format") {
            a.format = true;
        } else if (arg == "--commission") {
            a.commission = true;
        } else if (arg == "--witness") {
            ok = value(a.witness);
        } else if (arg == "--sequence") {
            ok = value(a.sequence);
        } else if (arg == "--publish") {
            ok = value(a.publish);
        } else if (arg == "--last") {
            ok = value(a.last);
        } else if (arg == "--expires") {
            ok = value(a.expires);
        } else if (arg == "--emmc") {
            a.emmc = true;
        } else if (arg == "--sd") {
            a.sd = true;
        } else if (arg == "--force") {
            a.force = true;
        } else if (arg.rfind("--", 0) == 0) {
            error = "unknown option " + arg;
            return false;
        } else {
            a.positional.push_back(arg);
        }
        if (!ok) {
            return false;
        }
    }
    return true;
}

bool apply_identity(const Args& a, sim::SdCardProperties& p, std::string& error) {
    // A given --cid must parse or the whole command fails; without it the CID passed in stays as
    // it is.
    if (!a.cid.empty() && !sim::SdCid::parse(a.cid, p.cid)) {
        error = "bad --cid " + a.cid;
        return false;
    }
    // --serial is applied after --cid, so when both are given the serial's CID replaces the parsed
    // one. It keeps the default CID's manufacturer and revision bytes, and strtoul with base 0
    // accepts decimal, 0x hex or leading-zero octal.
    if (!a.serial.empty()) {
        const sim::SdCid base = sim::default_sd_cid();
        p.cid =
            sim::SdCid::make(base.raw[0], "SD", "SC01G", base.raw[8],
                             static_cast<std::uint32_t>(std::strtoul(a.serial.c_str(), nullptr, 0)), 2024, 6);
    }
    // The kind changes only when a flag asks for it, and --emmc wins over --sd when both are
    // given.
    if (a.emmc) {
        p.kind = sim::SdCardKind::Emmc;
    } else if (a.sd) {
        p.kind = sim::SdCardKind::SdMemory;
    }
    // Values other than on, 1, off and 0 leave the switch as it was and are not reported as
    // errors.
    if (a.write_protect_flag || a.write_protect == "on" || a.write_protect == "1") {
        p.write_protected = true;
    } else if (a.write_protect == "off" || a.write_protect == "0") {
        p.write_protected = false;
    }
    return true;
}

int create(const std::string& image, const Args& a) {
    std::uint64_t sectors = 0;
    if (!sim::parse_sd_size(a.size, sectors)) {
        return fail("bad or missing --size: " + a.size);
    }
    // Without --force the size must lie between the log store's minimum and the tool's largest
    // card, both ends allowed.
    if (!a.force && (sectors < sim::kSdMinStoreSectors || sectors > sim::kSdMaxToolSectors)) {
        return fail("size outside min (860182 sectors) .. 32G; use --force for other sizes");
    }
    // Starts from the default CID on a writable SD memory card; apply_identity then changes these
    // before create_sd_image writes them.
    sim::SdCardProperties p{sim::default_sd_cid(), sim::SdCardKind::SdMemory, false};
    std::string error;
    if (!apply_identity(a, p, error) || !sim::create_sd_image(image, sectors, p, error)) {
        return fail(error);
    }
    if (!a.random.empty()) {
        const auto seed = static_cast<std::uint32_t>(std::strtoul(a.random.c_str(), nullptr, 0));
        std::uint64_t span = sectors;
        if (!a.random_span.empty()) {
            // The span is MIB mebibytes expressed in sectors: --random-span 16 gives 16 * 1048576
            // / 512 = 32768 sectors.
            span = std::strtoull(a.random_span.c_str(), nullptr, 0) * (1u << 20) / sim::SdCard::kSectorSize;
        }
        // When the two ends would meet or overlap, the whole card is filled once instead; for
        // example, a 40000-sector card with a 32768-sector span is filled whole.
        if (span * 2 >= sectors) {
            span = sectors;
        }
        // Otherwise the first span sectors and the last span sectors get pseudo-random bytes from
        // the same seed, and the middle stays as created.
        if (!sim::fill_sd_image_random(image, seed, 0, span, error) ||
            (span < sectors && !sim::fill_sd_image_random(image, seed, sectors - span, span, error))) {
            return fail(error);
        }
    }
    // Formatting runs after the random fill, so the store's blocks overwrite it; --commission also
    // formats the card, passing the flag through to write the commissioning record.
    if ((a.format || a.commission) && !sim::format_sd_store(image, sectors, a.commission, 0, error)) {
        return fail(error);
    }
    // The legacy log is written after any formatting, one block at a time through the file device,
    // so its blocks overwrite whatever was at the same places.
    if (!a.legacy.empty()) {
        sim::FileBlockDevice file(image, sectors);
        sim::LegacyLogLayout layout;
        layout.block_count = sectors;
        sim::write_legacy_log(layout, std::strtoull(a.legacy.c_str(), nullptr, 0),
                              [&](uint64_t block, const std::uint8_t* data) { file.write(block, 1, data); });
    }
    // The MiB figure is sectors times the sector size over 2^20; for example, 860182 sectors print
    // as 420.0 MiB.
    std::printf("%s: %llu sectors (%.1f MiB), cid %s\n", image.c_str(),
                static_cast<unsigned long long>(sectors),
                static_cast<double>(sectors) * sim::SdCard::kSectorSize / (1 << 20), p.cid.hex().c_str());
    return 0;
}

// Starts from the default identity and loads the stored one over it. The load's result is not
// checked, so set goes on and saves even when no identity was stored; the image's sectors are not
// touched.
int set(const std::string& image, const Args& a) {
    sim::SdCardProperties p{sim::default_sd_cid(), sim::SdCardKind::SdMemory, false};
    sim::load_sd_properties(image, p);
    std::string error;
    if (!apply_identity(a, p, error)) {
        return fail(error);
    }
    if (!sim::save_sd_properties(image, p)) {
        return fail("cannot write " + sim::sd_properties_path(image));
    }
    return 0;
}

const char* status_name(jrw_status status) {
    static const char* const kNames[] = {"OK",          "INVALID_ARGUMENT", "OUT_OF_RANGE", "IO_ERROR",
                                         "UNSUPPORTED", "CORRUPT",          "UNCOMMITTED",  "FULL",
                                         "END"};
    // Names are indexed by the status value in the order of jrw_status, and any value above
    // JRW_STATUS_END prints as ?.
    return status <= JRW_STATUS_END ? kNames[status] : "?";
}

// Opens what the card holds (the store opens without writing) and prints its state.
void describe_log(const std::string& image, std::uint32_t sectors) {
    // The file device is opened with the card's sector count, and both store openers read through
    // the same jrw_block_device.
    sim::FileBlockDevice file(image, sectors);
    const jrw_block_device device = file.device();
    auto store = std::make_unique<jrw_tc_store>();
    // The triple-circular store is tried first; the single-copy record log is looked for only when
    // that open fails.
    const jrw_status status = JrwTripleCircularOpenQualification(&device, store.get());
    std::printf("log store    %s\n", status_name(status));
    if (status == JRW_STATUS_OK) {
        // next_sequence is one past the newest record, so the printed range ends at next_sequence
        // - 1.
        std::printf("  media generation %llu, %s layout, records %llu to %llu\n",
                    static_cast<unsigned long long>(store->media_generation),
                    store->qualification_media ? "qualification" : "normal",
                    static_cast<unsigned long long>(store->oldest_sequence),
                    static_cast<unsigned long long>(store->next_sequence - 1));
        for (std::uint32_t l = 0; l < JRW_TC_LANES; ++l) {
            const jrw_tc_lane& lane = store->lanes[l];
            std::printf("  lane %u: %u segments from block %llu, active %u with %u records, %u retired\n", l,
                        lane.segment_count, static_cast<unsigned long long>(lane.first_block),
                        lane.active_segment, lane.active_records, lane.retired_segments);
        }
        return;
    }
    auto legacy = std::make_unique<jrw_log_store>();
    const jrw_status old = jrw_log_store_open(&device, legacy.get());
    if (old == JRW_STATUS_OK) {
        std::printf(
            "record log   single-copy media 1.0: %u segments of %u blocks, %llu records, segment %u open\n",
            legacy->segment_count, legacy->segment_blocks,
            static_cast<unsigned long long>(legacy->next_sequence - 1), legacy->active_segment);
    } else if (old != JRW_STATUS_CORRUPT) {
        // A CORRUPT result from the legacy opener prints nothing, so a card that holds neither
        // layout shows only the store's status line.
        std::printf("record log   %s\n", status_name(old));
    }
}

int info(const std::string& image) {
    sim::SdCard card;
    if (!card.insert(image)) {
        return fail(image + ": not a card image (missing, empty or not whole sectors)");
    }
    const sim::SdCardProperties& p = card.properties();
    const sim::SdCid& c = p.cid;
    const std::uint32_t n = card.sector_count();
    std::printf("image        %s\n", image.c_str());
    std::printf("sectors      %u (%.1f MiB)\n", n,
                static_cast<double>(n) * sim::SdCard::kSectorSize / (1 << 20));
    std::printf("kind         %s%s\n", p.kind == sim::SdCardKind::Emmc ? "eMMC" : "SD memory card",
                p.write_protected ? ", write-protected" : "");
    // The CID's CRC-7 sits in the upper seven bits of its last byte, so it is computed over the
    // first 15 bytes and compared with raw[15] >> 1.
    std::printf("cid          %s%s\n", c.hex().c_str(),
                sim::sd_crc7(c.raw.data(), 15) == c.raw[15] >> 1 ? "" : " (CRC-7 does not match)");
    // The fields come from fixed CID bytes: byte 0, bytes 1-2, bytes 3-7, and byte 8 split into
    // its high and low nibble.
    std::printf("  manufacturer 0x%02X, OEM \"%s\", product \"%s\", revision %u.%u\n", c.raw[0],
                printable(&c.raw[1], 2).c_str(), printable(&c.raw[3], 5).c_str(), c.raw[8] >> 4,
                c.raw[8] & 15u);
    std::printf("  serial 0x%08X, made %u-%02u\n", c.serial(), c.year(), c.month());
    // Segments per lane come from the sector count alone, as (n - 22) / 6144, and fit only from
    // 140 to 11000. For example, 860182 sectors give 860160 / 6144 = 140, the smallest count that
    // fits, and cards under 22 sectors give 0.
    const std::uint64_t s = n >= 22 ? (n - 22ull) / 6144 : 0;
    std::printf("store layout %s (%llu segments per lane)\n",
                s >= 140 && s <= 11000 ? "fits" : (s < 140 ? "card too small" : "card too large"),
                static_cast<unsigned long long>(s));
    std::uint8_t sector[sim::SdCard::kSectorSize];
    // Only the first and last sectors are described, and a failed peek skips that line rather than
    // failing.
    for (std::uint32_t at : {0u, n - 1}) {
        if (card.peek(at, sector)) {
            std::printf("sector %-6u %s\n", at, sim::describe_sd_sector(sector).c_str());
        }
    }
    describe_log(image, n);
    std::vector<sim::SdStoredRecord> records;
    // When the store cannot be read, info still exits 0 after the lines above; only the records
    // command reports that as an error.
    if (sim::read_sd_store_records(image, records) == JRW_STATUS_OK) {
        std::fputs(tlq::sdcard::records_overview(records).c_str(), stdout);
        // At most five of the newest records follow the overview, and with no records shown is 0,
        // so the loop does not run.
        const std::size_t shown = records.size() < 5 ? records.size() : 5;
        if (shown != 0) {
            std::printf("  the last %zu (tlq-sdcard records IMAGE lists them all):\n", shown);
        }
        for (std::size_t i = records.size() - shown; i < records.size(); ++i) {
            std::printf("  %s\n", tlq::sdcard::record_line(records[i]).c_str());
        }
    }
    return 0;
}

int records(const std::string& image, const Args& a) {
    std::vector<sim::SdStoredRecord> all;
    const jrw_status status = sim::read_sd_store_records(image, all);
    if (status != JRW_STATUS_OK) {
        return fail(image + ": no log store to read (store status " + status_name(status) + ")");
    }
    std::size_t from = 0;
    if (!a.last.empty()) {
        const std::size_t last = std::strtoull(a.last.c_str(), nullptr, 10);
        // --last N keeps the final N records. An N of 0 prints none, an N of at least the count
        // prints all, and a non-numeric N reads as 0.
        from = last < all.size() ? all.size() - last : 0;
    }
    for (std::size_t i = from; i < all.size(); ++i) {
        std::printf("%s\n", tlq::sdcard::record_line(all[i]).c_str());
    }
    return 0;
}

int dump(const std::string& image, const Args& a) {
    sim::SdCard card;
    // dump needs both IMAGE and SECTOR; a missing SECTOR and an image that cannot be inserted give
    // the same usage message.
    if (a.positional.size() < 2 || !card.insert(image)) {
        return fail("usage: tlq-sdcard dump IMAGE SECTOR [COUNT]");
    }
    const auto first = static_cast<std::uint32_t>(std::strtoul(a.positional[1].c_str(), nullptr, 0));
    const auto count = a.positional.size() > 2
                           ? static_cast<std::uint32_t>(std::strtoul(a.positional[2].c_str(), nullptr, 0))
                           : 1u;
    std::uint8_t sector[sim::SdCard::kSectorSize];
    // The loop compares s - first in unsigned arithmetic, so it stops after count sectors even if
    // s passes the top of the 32-bit range; a COUNT of 0 prints nothing.
    for (std::uint32_t s = first; s - first < count; ++s) {
        if (!card.peek(s, sector)) {
            return fail("sector " + std::to_string(s) + " is beyond the card");
        }
        std::printf("sector %u:\n", s);
        // Each sector is shown in 16-byte rows: a hex offset, the bytes in hex, then the same
        // bytes as printable text.
        for (std::uint32_t row = 0; row < sim::SdCard::kSectorSize; row += 16) {
            std::printf("  %03x ", row);
            for (std::uint32_t i = 0; i < 16; ++i) {
                std::printf(" %02x", sector[row + i]);
            }
            std::printf("  %s\n", printable(sector + row, 16).c_str());
        }
    }
    return 0;
}

} // namespace

// A publication of the initialization mailbox for the card `image`.
int mailbox(const std::string& image, const Args& a) {
    // FILE is the second positional; --witness and --sequence are required, and the other options
    // have defaults.
    if (a.positional.size() < 2 || a.witness.empty() || a.sequence.empty()) {
        return fail("mailbox IMAGE FILE --witness W0,W1 --sequence N");
    }
    sim::SdCardProperties p;
    // The identity file beside the image must load, because the request is bound to that card's
    // CID.
    if (!sim::load_sd_properties(image, p)) {
        return fail("no identity stored beside " + image);
    }
    const std::size_t comma = a.witness.find(',');
    const std::uint32_t command = static_cast<std::uint32_t>(std::strtoul(a.sequence.c_str(), nullptr, 0));
    // A missing comma, or a sequence of 0 (which includes a non-numeric one), is refused.
    if (comma == std::string::npos || command == 0) {
        return fail("--witness takes W0,W1 and --sequence a number above 0");
    }
    S_JrwInitializationCommandMailbox m{};
    // Without --publish, the publish sequence is twice the command sequence; for example,
    // --sequence 3 gives 6.
    m.PublishSequence = a.publish.empty()
                            ? 2 * command
                            : static_cast<std::uint32_t>(std::strtoul(a.publish.c_str(), nullptr, 0));
    m.Magic = JRW_INITIALIZATION_MAILBOX_MAGIC;
    m.MailboxAbiVersion = JRW_INITIALIZATION_MAILBOX_ABI_VERSION;
    m.ObjectSize = sizeof(m);
    m.CommandKind = JRW_INITIALIZATION_MAILBOX_COMMAND_START;
    m.CommandSequence = command;
    m.PayloadSize = sizeof(m.Payload);
    S_JrwInitializationRequest& r = m.Payload;
    r.AbiVersion = JRW_INITIALIZATION_ABI_VERSION;
    r.SafeStateConfirmation = JRW_INITIALIZATION_SAFE_STATE_CONFIRMATION;
    // The CRC-32 of the raw CID bytes ties both the request id and the operation id to this card.
    const std::uint32_t card = jrw_crc32(p.cid.raw.data(), p.cid.raw.size());
    const std::uint32_t request[4] = {0x52455131u, command, card, 1};   // "REQ1"
    const std::uint32_t operation[4] = {0x4F505231u, command, card, 1}; // "OPR1"
    std::memcpy(r.RequestId, request, sizeof(request));
    std::memcpy(r.OperationId, operation, sizeof(operation));
    // Both witness words are read with base 0, so 0x-prefixed hex works; the second word starts
    // just after the first comma.
    r.BootSessionWitness[0] = static_cast<std::uint32_t>(std::strtoul(a.witness.c_str(), nullptr, 0));
    r.BootSessionWitness[1] =
        static_cast<std::uint32_t>(std::strtoul(a.witness.c_str() + comma + 1, nullptr, 0));
    std::memset(r.FirmwareBundleSha256, 0xB1, sizeof(r.FirmwareBundleSha256));
    std::memset(r.FirmwareArtifactSha256, 0xA2, sizeof(r.FirmwareArtifactSha256));
    std::memset(r.DiagnosticMappingSha256, 0xD3, sizeof(r.DiagnosticMappingSha256));
    std::memcpy(r.CidRaw, p.cid.raw.data(), sizeof(r.CidRaw));
    // Without --expires the authorization time is all ones, which the usage text calls valid for
    // ever.
    r.AuthorizationExpiresAt = a.expires.empty() ? ~0ull : std::strtoull(a.expires.c_str(), nullptr, 0);
    // The payload CRC is computed last because it covers every payload field set above, and a
    // payload change after this line would leave it stale; header fields outside Payload are not
    // covered.
    m.PayloadCrc32 = jrw_crc32(reinterpret_cast<const std::uint8_t*>(&r), sizeof(r));
    FILE* out = std::fopen(a.positional[1].c_str(), "wb");
    // The whole mailbox struct is written as raw bytes in the host's memory layout.
    if (out == nullptr || std::fwrite(&m, sizeof(m), 1, out) != 1) {
        return fail("cannot write " + a.positional[1]);
    }
    std::fclose(out);
    return 0;
}

int main(int argc, char** argv) {
    // With no command, usage goes to stderr with status 2; --help or -h prints it on stdout with
    // status 0.
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(kUsage, argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    const std::string command = argv[1];
    Args a;
    std::string error;
    // Options are parsed before the command is checked, so a bad option is reported even for an
    // unknown command.
    if (!parse(argc, argv, a, error)) {
        return fail(error);
    }
    if (a.positional.empty()) {
        return fail("no IMAGE given\n" + std::string(kUsage));
    }
    const std::string& image = a.positional[0];
    if (command == "create") {
        return create(image, a);
    }
    if (command == "set") {
        return set(image, a);
    }
    if (command == "info") {
        return info(image);
    }
    if (command == "records") {
        return records(image, a);
    }
    if (command == "dump") {
        return dump(image, a);
    }
    if (command == "mailbox") {
        return mailbox(image, a);
    }
    return fail("unknown command " + command + "\n" + kUsage);
}
