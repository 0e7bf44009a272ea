// tlq-imxpack: builds an update image (".imx") from a code image and an optional sound image, or
// on purpose an image with one defect, and checks an image as the unit does.
//
//   tlq-imxpack [--code FILE] [--sound FILE] [--title TEXT] [--machine tlq|vune|both]
//               [--defect KIND] OUTPUT.imx
//   tlq-imxpack --check IMAGE [--machine-type tlq|vune]
//
// The code image is padded with 0xFF to the 4 MiB of code flash (erased flash; 4 MiB of 0xFF when
// none is given); the sound image is padded with 0xFF to a multiple of 1024 bytes.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/AppCrc32.h"
#include "core/KorvConfig.h"
#include "usb/UpdateImage.h"

namespace {

// Printed to stdout for --help and to stderr after a bad argument or a missing output name; every
// error path that shows it exits with status 2.
constexpr const char* kUsage =
    "usage: tlq-imxpack [options] OUTPUT.imx\n"
    "       tlq-imxpack --check IMAGE [--machine-type tlq|vune]\n"
    "Builds an update image for the incubator controller, or checks one as the unit does.\n"
    "\n"
    "  --code FILE        code flash image (at most 4 MiB; padded with 0xFF; default all 0xFF)\n"
    "  --sound FILE       sound image (at most 4.5 MiB; padded with 0xFF to a multiple of 1024)\n"
    "  --title TEXT       header title (default \"Version 00-05-00  <output name>\")\n"
    "  --machine M        machine types the image fits: tlq (default), vune or both\n"
    "  --defect KIND      build an image the unit refuses, for tests:\n"
    "                     header-crc, version, main-length, io-code, sound-length, sound-blocks,\n"
    "                     sound-crc-without-sound, size-short, size-long, machine, code-crc,\n"
    "                     sound-crc\n"
    "  --check IMAGE      check an image: header CRC, layout, machine, payload CRCs; exit 0 when\n"
    "                     the unit would accept it\n"
    "  --machine-type T   machine type of the unit for --check: tlq (default) or vune\n";

// Hands the CRC routine length / 4 whole words starting at offset, so 1 to 3 trailing bytes past a
// multiple of four are not summed; for example a length of 1000 gives 250 words. Lengths under 4
// return the seed without reading the buffer.
uint32_t crc_of(const std::vector<uint8_t>& bytes, size_t offset, size_t length, uint32_t seed) {
    if (length < 4) {
        return seed;
    }
    return AppCrc32WordsSoftware(bytes.data() + offset, static_cast<uint32_t>(length / 4), seed);
}

// Reads the whole file as raw bytes; an empty file still succeeds and yields an empty vector, so
// callers that need content must check the size themselves.
bool read_file(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Header CRC of the encoded header bytes 0..251.
void seal(std::vector<uint8_t>& image, S_UpdateHeaderStructure& h) {
    // The first encode lays the current fields into the buffer so the covered bytes can be summed;
    // the second writes the new CRC into place. Without the first, the sum would be taken over
    // stale or zero bytes.
    updateHeaderEncode(&h, image.data());
    h.Crc = crc_of(image, 0, TLQ_UPDATE_HEADER_CRC_BYTES, CRC_SEED_FOR_UPDATE);
    updateHeaderEncode(&h, image.data());
}

// Runs the same four tests in turn and prints one line for each: header CRC, layout against the
// file size, machine mask, then payload CRCs. Returns 0 when all pass, 1 when any fails, and 2
// when the file cannot be read.
int check(const std::string& path, uint32_t machine_type) {
    std::vector<uint8_t> image;
    if (!read_file(path, image)) {
        std::fprintf(stderr, "tlq-imxpack: cannot read %s\n", path.c_str());
        return 2;
    }
    // Too short to hold a header, so nothing can be decoded and the image is refused at once.
    if (image.size() < TLQ_UPDATE_HEADER_BYTES) {
        std::printf("header: short file (%zu bytes)\nREFUSED\n", image.size());
        return 1;
    }
    S_UpdateHeaderStructure h;
    updateHeaderDecode(image.data(), &h);
    const uint32_t header_crc = crc_of(image, 0, TLQ_UPDATE_HEADER_CRC_BYTES, CRC_SEED_FOR_UPDATE);
    const bool header_ok = header_crc == h.Crc;
    std::printf("header crc: %08X stored %08X %s\n", header_crc, h.Crc, header_ok ? "ok" : "BAD");
    const bool layout_ok = isTlqUpdateLayoutValid(&h, image.size()) != 0;
    std::printf("layout: version %u, code %u bytes, io %u bytes, sound %u bytes, file %zu bytes %s\n",
                h.UpdateVersion, h.MainCodeLength, h.IoCodeLength, h.AudioLength, image.size(),
                layout_ok ? "ok" : "BAD");
    const bool machine_ok = isTlqUpdateMachineAccepted(h.MachineMask, machine_type) != 0;
    std::printf("machine mask: %u %s\n", h.MachineMask, machine_ok ? "ok" : "BAD");
    bool payload_ok = false;
    // The lengths come from the header, so they are used as offsets into the file only after the
    // layout test against the file size has passed; otherwise payload_ok stays false.
    if (layout_ok) {
        // A zero length counts as CRC 0, the value the builder stores for an image without sound;
        // the sound region starts right after the code region.
        const uint32_t code = h.MainCodeLength == 0 ? 0
                                                    : crc_of(image, TLQ_UPDATE_HEADER_BYTES, h.MainCodeLength,
                                                             CRC_SEED_FOR_UPDATE);
        const uint32_t sound = h.AudioLength == 0 ? 0
                                                  : crc_of(image, TLQ_UPDATE_HEADER_BYTES + h.MainCodeLength,
                                                           h.AudioLength, CRC_SEED_FOR_UPDATE);
        payload_ok = code == h.MainCodeCrc && sound == h.AudioCrc;
        std::printf("code crc: %08X stored %08X\nsound crc: %08X stored %08X\npayload %s\n", code,
                    h.MainCodeCrc, sound, h.AudioCrc, payload_ok ? "ok" : "BAD");
    }
    // All four must pass; a failed layout also leaves payload_ok false, so such an image is
    // refused without its CRCs being looked at.
    const bool accepted = header_ok && layout_ok && machine_ok && payload_ok;
    std::printf("%s\n", accepted ? "ACCEPTED" : "REFUSED");
    return accepted ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    std::string code_path, sound_path, title, machine = "tlq", defect, output, check_path,
                                              machine_type = "tlq";
    bool title_given = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as the option's value and moves i past it, so a value starting
        // with '-' is not parsed as an option; an option given last reports the missing value and
        // leads to exit 2.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "tlq-imxpack: %s needs a value\n", arg.c_str());
                return false;
            }
            out = argv[++i];
            return true;
        };
        bool ok = true;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--code") {
            ok = value(code_path);
        } else if (arg == "--sound") {
            ok = value(sound_path);
        } else if (arg == "--title") {
            ok = value(title);
            // Set even for an empty TEXT, so --title "" gives an empty title instead of the
            // default.
            title_given = true;
        } else if (arg == "--machine") {
            ok = value(machine);
        } else if (arg == "--defect") {
            ok = value(defect);
        } else if (arg == "--check") {
            ok = value(check_path);
        } else if (arg == "--machine-type") {
            ok = value(machine_type);
        } else if (!arg.empty() && arg[0] != '-' && output.empty()) {
            output = arg;
        } else {
            std::fprintf(stderr, "tlq-imxpack: unknown argument %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
        if (!ok) {
            return 2;
        }
    }
    // --check takes over: the build options are parsed but ignored, and no image is written.
    if (!check_path.empty()) {
        // Any machine type other than exactly "vune" is checked as TLQ.
        return check(check_path, machine_type == "vune" ? MACHINE_TYPE_VUNE : MACHINE_TYPE_TLQ);
    }
    if (output.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // The code region always has the full maximum size; a shorter file is copied to the front and
    // the rest stays 0xFF.
    std::vector<uint8_t> code(TLQ_UPDATE_MAIN_MAX_BYTES, 0xFF);
    if (!code_path.empty()) {
        std::vector<uint8_t> bytes;
        if (!read_file(code_path, bytes) || bytes.size() > TLQ_UPDATE_MAIN_MAX_BYTES) {
            std::fprintf(stderr, "tlq-imxpack: %s is missing or larger than 4 MiB\n", code_path.c_str());
            return 2;
        }
        std::copy(bytes.begin(), bytes.end(), code.begin());
    }
    std::vector<uint8_t> sound;
    if (!sound_path.empty()) {
        if (!read_file(sound_path, sound) || sound.size() > TLQ_UPDATE_AUDIO_MAX_BYTES) {
            std::fprintf(stderr, "tlq-imxpack: %s is missing or larger than 4.5 MiB\n", sound_path.c_str());
            return 2;
        }
        // Rounds up to whole blocks and fills the added bytes with 0xFF: with 1024-byte blocks,
        // 1500 bytes become 2048, 2048 stays 2048, and an empty sound file stays empty, which
        // gives an image with no sound.
        sound.resize(
            (sound.size() + TLQ_UPDATE_BLOCK_SIZE - 1) / TLQ_UPDATE_BLOCK_SIZE * TLQ_UPDATE_BLOCK_SIZE, 0xFF);
    }
    if (!title_given) {
        // Only the part after the last '/' is used: "out/test.imx" gives "Version 00-05-00
        // test.imx".
        const size_t slash = output.find_last_of('/');
        title = "Version 00-05-00  " + (slash == std::string::npos ? output : output.substr(slash + 1));
    }
    S_UpdateHeaderStructure h;
    std::memset(&h, 0, sizeof(h));
    // Copies at most sizeof(Title) - 1 bytes; the memset left the last byte zero, so a long title
    // is cut but stays terminated.
    std::memcpy(h.Title, title.data(),
                title.size() < sizeof(h.Title) - 1 ? title.size() : sizeof(h.Title) - 1);
    h.UpdateVersion = TLQ_UPDATE_FORMAT_VERSION;
    // Any --machine value other than "both" or "vune" gives the TLQ bit.
    h.MachineMask = machine == "both"   ? (UPDATE_FOR_TLQ_BIT | UPDATE_FOR_VUNE_BIT)
                    : machine == "vune" ? UPDATE_FOR_VUNE_BIT
                                        : UPDATE_FOR_TLQ_BIT;
    h.MainCodeLength = TLQ_UPDATE_MAIN_MAX_BYTES;
    h.AudioLength = static_cast<uint32_t>(sound.size());

    // The header bytes start as zeros and are filled only by seal, once every field is final.
    std::vector<uint8_t> image(TLQ_UPDATE_HEADER_BYTES);
    image.insert(image.end(), code.begin(), code.end());
    image.insert(image.end(), sound.begin(), sound.end());
    // The payload CRCs are taken before the defects are applied, so later changes to lengths or
    // file size leave them as computed for the well-formed payload.
    h.MainCodeCrc = crc_of(image, TLQ_UPDATE_HEADER_BYTES, h.MainCodeLength, CRC_SEED_FOR_UPDATE);
    h.AudioCrc = h.AudioLength == 0 ? 0
                                    : crc_of(image, TLQ_UPDATE_HEADER_BYTES + h.MainCodeLength, h.AudioLength,
                                             CRC_SEED_FOR_UPDATE);

    // Defects: the header fields are changed before the header CRC is sealed, so that each image
    // fails exactly the check it is made for.
    bool flip_header_crc = false;
    if (defect.empty()) {
    } else if (defect == "header-crc") {
        flip_header_crc = true;
    } else if (defect == "version") {
        h.UpdateVersion = 2;
    } else if (defect == "main-length") {
        // The header and the file both lose one block, so the file size still equals header plus
        // stated lengths while the main length is no longer the full code size.
        h.MainCodeLength = TLQ_UPDATE_MAIN_MAX_BYTES - TLQ_UPDATE_BLOCK_SIZE;
        image.resize(image.size() - TLQ_UPDATE_BLOCK_SIZE);
    } else if (defect == "io-code") {
        h.IoCodeLength = TLQ_UPDATE_BLOCK_SIZE;
    } else if (defect == "sound-length") {
        // Declares one block more than the sound maximum and pads the file with 0xFF to match; any
        // given sound is kept at the front.
        h.AudioLength = TLQ_UPDATE_AUDIO_MAX_BYTES + TLQ_UPDATE_BLOCK_SIZE;
        h.AudioCrc = 1;
        image.resize(TLQ_UPDATE_HEADER_BYTES + TLQ_UPDATE_MAIN_MAX_BYTES + h.AudioLength, 0xFF);
    } else if (defect == "sound-blocks") {
        // 1000 is not a multiple of the 1024-byte block; the file is resized to match, cutting a
        // longer sound or padding a shorter one with 0xFF.
        h.AudioLength = 1000;
        h.AudioCrc = 1;
        image.resize(TLQ_UPDATE_HEADER_BYTES + TLQ_UPDATE_MAIN_MAX_BYTES + h.AudioLength, 0xFF);
    } else if (defect == "sound-crc-without-sound") {
        h.AudioLength = 0;
        h.AudioCrc = 1;
        image.resize(TLQ_UPDATE_HEADER_BYTES + TLQ_UPDATE_MAIN_MAX_BYTES);
    } else if (defect == "size-short") {
        // One byte short of what the header lengths describe; size-long below adds one byte
        // instead. The header itself is untouched.
        image.pop_back();
    } else if (defect == "size-long") {
        image.push_back(0xFF);
    } else if (defect == "machine") {
        // Picks the other machine's bit: vune gets the TLQ bit, while tlq and both get the VUNE
        // bit.
        h.MachineMask = machine == "vune" ? UPDATE_FOR_TLQ_BIT : UPDATE_FOR_VUNE_BIT;
    } else if (defect == "code-crc") {
        h.MainCodeCrc ^= 1u;
    } else if (defect == "sound-crc") {
        // Without sound AudioCrc is 0, and flipping it would give the same image as
        // sound-crc-without-sound, so a sound file is required.
        if (h.AudioLength == 0) {
            std::fprintf(stderr, "tlq-imxpack: --defect sound-crc needs --sound\n");
            return 2;
        }
        h.AudioCrc ^= 1u;
    } else {
        std::fprintf(stderr, "tlq-imxpack: unknown defect %s\n", defect.c_str());
        return 2;
    }
    seal(image, h);
    if (flip_header_crc) {
        // Flipped after sealing, so the byte at offset TLQ_UPDATE_HEADER_CRC_BYTES no longer holds
        // what seal wrote, while the bytes the CRC was taken over stay as sealed.
        image[TLQ_UPDATE_HEADER_CRC_BYTES] ^= 0x01;
    }
    // Truncates any existing file; if opening fails the write does nothing and leaves the stream
    // failed, which the test below catches, giving exit 2.
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    if (!out) {
        std::fprintf(stderr, "tlq-imxpack: cannot write %s\n", output.c_str());
        return 2;
    }
    return 0;
}
