// tlq-soundclips: makes the sound clips a unit is delivered with (tones made here) as the clip
// files the clip loading job takes from a USB drive, and the image of the QSPI flash's sound area
// as that job leaves it.
//
//   tlq-soundclips [--clips DIR] [--area FILE] [--list]
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "sim/media/sound_clips.h"
#include "usb/UsbAudioFiles.h"

namespace {

constexpr const char* kUsage =
    "usage: tlq-soundclips [--clips DIR] [--area FILE] [--list]\n"
    "Makes the sound clips an incubator controller is delivered with: tones, as the clip files\n"
    "that service 140 loads from a USB drive, and as the image of the QSPI flash's sound area.\n"
    "\n"
    "  --clips DIR   write the clip files W00.WAV .. into DIR (made when missing): RIFF/WAVE,\n"
    "                PCM, mono, 44100 samples per second, 16 bits\n"
    "  --area FILE   write the sound area as the loading job leaves it (3.5 MiB from 0x60480000:\n"
    "                the index, the clips on 256-byte pages, the rest erased); tlq-imxpack --sound\n"
    "                FILE carries it in an update image\n"
    "  --list        list the clips: number, use, length and place in the sound area\n";

// Creates or truncates the file and reports success from the stream state after the write, so a
// failed write returns false.
bool write_file(const std::string& path, const void* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

// Reads a little-endian 32-bit word at a flash address from the area image, whose byte 0 stands
// for START_ADDR_AUDIO_INDEX; the address must lie within the image.
std::uint32_t word_at(const std::vector<std::uint8_t>& area, std::uint32_t address) {
    const std::size_t at = address - START_ADDR_AUDIO_INDEX;
    return std::uint32_t{area[at]} | std::uint32_t{area[at + 1]} << 8 | std::uint32_t{area[at + 2]} << 16 |
           std::uint32_t{area[at + 3]} << 24;
}

} // namespace

int main(int argc, char** argv) {
    std::string clips_dir, area_file;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // --clips and --area take the next argument only when one follows; as the last argument
        // they fall to the error branch, which reports that they need a value.
        if ((arg == "--clips" || arg == "--area") && i + 1 < argc) {
            (arg == "--clips" ? clips_dir : area_file) = argv[++i];
        } else if (arg == "--list") {
            list = true;
        } else {
            const bool missing = arg == "--clips" || arg == "--area";
            std::fprintf(stderr, "tlq-soundclips: %s: %s\n%s", arg.c_str(),
                         missing ? "needs a value" : "unknown option", kUsage);
            return 2;
        }
    }
    // With nothing asked for, usage goes to stderr with status 2, the same status as a bad
    // argument.
    if (clips_dir.empty() && area_file.empty() && !list) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::vector<sim::SoundClip> clips = sim::delivered_sound_clips();
    std::string error;
    // The area image is built before any output, even for --list alone, because the listing reads
    // clip addresses from its index; an empty result means the build failed, and error says why.
    const std::vector<std::uint8_t> area = sim::sound_area_image(clips, error);
    if (area.empty()) {
        std::fprintf(stderr, "tlq-soundclips: %s\n", error.c_str());
        return 1;
    }
    if (!clips_dir.empty()) {
        // An existing directory is accepted through EEXIST, while any other mkdir failure stops
        // before any clip is written.
        if (mkdir(clips_dir.c_str(), 0777) != 0 && errno != EEXIST) {
            std::fprintf(stderr, "tlq-soundclips: cannot make %s: %s\n", clips_dir.c_str(),
                         std::strerror(errno));
            return 1;
        }
        // Each clip's file bytes are written unchanged, under the name sound_clip_file_name gives
        // its number.
        for (const sim::SoundClip& c : clips) {
            const std::string path = clips_dir + "/" + sim::sound_clip_file_name(c.number);
            if (!write_file(path, c.file.data(), c.file.size())) {
                std::fprintf(stderr, "tlq-soundclips: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    }
    if (!area_file.empty() && !write_file(area_file, area.data(), area.size())) {
        std::fprintf(stderr, "tlq-soundclips: cannot write %s\n", area_file.c_str());
        return 1;
    }
    if (list) {
        for (const sim::SoundClip& c : clips) {
            const std::uint32_t bytes = sim::sound_clip_data_bytes(c);
            // The length assumes 2 bytes per sample at 44100 samples per second, so 88200 bytes
            // give 1.00 s; the place is the index word at START_ADDR_AUDIO_INDEX + 4 * number.
            std::printf("%s  clip %u  %-13s %7u bytes  %5.2f s  at 0x%08X\n",
                        sim::sound_clip_file_name(c.number).c_str(), c.number, c.use.c_str(), bytes,
                        bytes / 2 / 44100.0, word_at(area, START_ADDR_AUDIO_INDEX + 4 * c.number));
        }
    }
    return 0;
}
