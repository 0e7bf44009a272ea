/*
 * Synthesises the delivered sound clips as WAV files and lays them out as the QSPI flash's sound
 * area. designs() lists each clip as a series of tones. samples_of renders those tones to 16-bit
 * samples at kRate, and wav_file wraps the samples in a kSoundClipHeaderBytes RIFF header.
 * sound_area_image copies only the sample bytes onto whole pages and fills an index of start
 * addresses and a table of byte counts. provide_delivered_sound_area writes that image into a new
 * flash file through QspiNor and leaves an existing file untouched.
 */
#include "sim/media/sound_clips.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "bsp_memory_windows.h"
#include "sim/devices/qspi_nor.h"
#include "usb/UsbAudioFiles.h"

namespace sim {
namespace {

constexpr std::uint32_t kRate = 44100;
constexpr double kAmplitude = 12000.0; // of 32767: loud enough, with room for the ramps
// 44100 * 4 / 1000 = 176 samples after integer division, a fade of about 4 ms at each end of a
// tone.
constexpr std::uint32_t kRampSamples = kRate * 4 / 1000;

// A stretch of a clip: a tone of `hz` (0: silence) for `ms` milliseconds.
struct Tone {
    std::uint32_t hz;
    std::uint32_t ms;
};

struct ClipDesign {
    const char* use;
    std::vector<Tone> tones;
};

// Two calm beeps for a warning; a two-tone alternation for an alarm, urgent but short enough to
// end well before the home screen asks for it again (every 6 s); short clicks for the keys.
const std::vector<ClipDesign>& designs() {
    // The list is built once, as a function-local static. Its order sets the clip numbers and so
    // the file names, which means reordering it renumbers the clips.
    static const std::vector<ClipDesign> d = {
        {"warning sound", {{880, 200}, {0, 120}, {880, 200}}},
        {"alarm sound",
         {{1400, 180},
          {1000, 180},
          {1400, 180},
          {1000, 180},
          {1400, 180},
          {1000, 180},
          {1400, 180},
          {1000, 180}}},
        {"key sound", {{2000, 40}}},
        {"key sound", {{1500, 30}, {0, 30}, {1500, 30}}},
    };
    return d;
}

// Little-endian: the low byte of v goes to at and the next byte to at + 1. Any bits above 16 are
// dropped.
void put16(std::string& s, std::size_t at, std::uint32_t v) {
    s[at] = static_cast<char>(v & 0xFFu);
    s[at + 1] = static_cast<char>(v >> 8 & 0xFFu);
}

void put32(std::string& s, std::size_t at, std::uint32_t v) {
    put16(s, at, v & 0xFFFFu);
    put16(s, at + 2, v >> 16);
}

// Writes the same little-endian layout as the string overloads, but into the byte vector of the
// sound area image.
void put32(std::vector<std::uint8_t>& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        s[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i) & 0xFFu);
    }
}

// Samples of the tones, each tone with raised-cosine ramps at both ends so that it starts and
// stops without a click.
std::vector<std::int16_t> samples_of(const std::vector<Tone>& tones) {
    std::vector<std::int16_t> out;
    for (const Tone& t : tones) {
        // Truncating: 200 ms gives 44100 * 200 / 1000 = 8820 samples, and 30 ms gives 1323. The
        // product is formed in 32 bits before the division.
        const std::uint32_t n = kRate * t.ms / 1000;
        for (std::uint32_t i = 0; i < n; ++i) {
            if (t.hz == 0) {
                out.push_back(0);
                continue;
            }
            // edge is the distance to the nearer end of the tone. The gain therefore rises over
            // the first 176 samples, falls over the last 176, and is 1 in between. At the very
            // first and last sample it is 0.
            const std::uint32_t edge = std::min(i, n - 1 - i);
            const double ramp =
                edge >= kRampSamples ? 1.0 : 0.5 * (1.0 - std::cos(std::numbers::pi * edge / kRampSamples));
            const double v = kAmplitude * ramp * std::sin(2.0 * std::numbers::pi * t.hz * i / kRate);
            // The magnitude is at most kAmplitude (12000), well inside int16, so the cast cannot
            // overflow.
            out.push_back(static_cast<std::int16_t>(std::lround(v)));
        }
    }
    return out;
}

std::string wav_file(const std::vector<std::int16_t>& samples) {
    // Two bytes per sample, since the clip is mono at 16 bits.
    const auto data = static_cast<std::uint32_t>(samples.size() * 2);
    std::string f(kSoundClipHeaderBytes + data, '\0');
    std::memcpy(f.data(), "RIFF", 4);
    // The RIFF size counts everything after its own 8-byte tag and size field, that is 44 + data -
    // 8.
    put32(f, 4, static_cast<std::uint32_t>(f.size() - 8));
    std::memcpy(f.data() + 8, "WAVEfmt ", 8);
    put32(f, 16, 16);        // "fmt " chunk size
    put16(f, 20, 1);         // PCM
    put16(f, 22, 1);         // mono
    put32(f, 24, kRate);     // samples per second
    put32(f, 28, kRate * 2); // bytes per second
    put16(f, 32, 2);         // bytes per sample
    put16(f, 34, 16);        // bits per sample
    std::memcpy(f.data() + 36, "data", 4);
    put32(f, 40, data);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The cast to uint16 keeps the two's-complement bits of negative samples, so each sample
        // is stored as little-endian signed 16-bit.
        put16(f, kSoundClipHeaderBytes + 2 * i, static_cast<std::uint16_t>(samples[i]));
    }
    return f;
}

} // namespace

std::vector<SoundClip> delivered_sound_clips() {
    std::vector<SoundClip> clips;
    // Clip numbers are positions in designs(). They therefore start at 0 without gaps, as
    // sound_area_image requires.
    for (std::size_t n = 0; n < designs().size(); ++n) {
        clips.push_back(
            {static_cast<std::uint32_t>(n), designs()[n].use, wav_file(samples_of(designs()[n].tones))});
    }
    return clips;
}

std::string sound_clip_file_name(std::uint32_t number) {
    char name[16];
    // Only the last two decimal digits are used: clip 7 is W07.WAV, and clip 123 would become
    // W23.WAV.
    std::snprintf(name, sizeof(name), "W%02u.WAV", number % 100u);
    return name;
}

std::uint32_t sound_clip_data_bytes(const SoundClip& clip) {
    // Holds only for files laid out as wav_file makes them, with the samples right after the
    // header.
    return static_cast<std::uint32_t>(clip.file.size() - kSoundClipHeaderBytes);
}

std::vector<std::uint8_t> sound_area_image(const std::vector<SoundClip>& clips, std::string& error) {
    constexpr std::uint32_t kBase = START_ADDR_AUDIO_INDEX;
    // The whole area starts as erased bytes (0xFF). Only the two tables and the clip pages are
    // overwritten.
    std::vector<std::uint8_t> area(AUDIO_QSPI_SECTOR_COUNT * AUDIO_QSPI_SECTOR_BYTES, 0xFF);
    if (clips.size() > AUDIO_CLIP_NUMBERS) {
        error = "more clips than the loading job takes";
        return {};
    }
    // The index holds 0 for every clip not loaded.
    std::fill(area.begin(), area.begin() + 4 * AUDIO_QSPI_TABLE_WORDS, 0);
    std::fill(area.begin() + (START_ADDR_AUDIO_LENGTHS - kBase),
              area.begin() + (START_ADDR_AUDIO_LENGTHS - kBase) + 4 * AUDIO_QSPI_TABLE_WORDS, 0);
    std::uint32_t address = START_ADDR_AUDIO_FILES;
    for (std::size_t n = 0; n < clips.size(); ++n) {
        const SoundClip& c = clips[n];
        // Entry n of both tables belongs to clip n, so a clip whose number differs from its
        // position is refused.
        if (c.number != n) {
            error = "clips must be numbered from 0 without gaps";
            return {};
        }
        const std::uint32_t bytes = sound_clip_data_bytes(c);
        // Rounds up to whole pages. For example, 17640 sample bytes on 256-byte pages take 69
        // pages, which is 17664 bytes.
        const std::uint32_t pages = (bytes + AUDIO_QSPI_PAGE_BYTES - 1) / AUDIO_QSPI_PAGE_BYTES;
        // Computed in 64 bits so the sum cannot wrap. END_ADDR_AUDIO_FILES is the last usable
        // byte, hence the + 1.
        if (static_cast<std::uint64_t>(address) + pages * AUDIO_QSPI_PAGE_BYTES >
            END_ADDR_AUDIO_FILES + 1ull) {
            error = "the clips do not fit the sound area";
            return {};
        }
        const std::size_t at = address - kBase;
        std::memcpy(area.data() + at, c.file.data() + kSoundClipHeaderBytes, bytes);
        // The unused tail of the last page is set to zero rather than left erased.
        std::fill(area.begin() + static_cast<std::ptrdiff_t>(at + bytes),
                  area.begin() + static_cast<std::ptrdiff_t>(at + pages * AUDIO_QSPI_PAGE_BYTES), 0);
        // Table entries hold absolute flash addresses, not offsets within the area.
        put32(area, 4 * n, address);
        put32(area, (START_ADDR_AUDIO_LENGTHS - kBase) + 4 * n, bytes);
        address += pages * AUDIO_QSPI_PAGE_BYTES;
    }
    return area;
}

bool provide_delivered_sound_area(const std::string& nor_file, bool tell, std::string& error) {
    // An existing flash file is kept as it is, with whatever sound area it already holds.
    if (access(nor_file.c_str(), F_OK) == 0) {
        return true;
    }
    const std::vector<std::uint8_t> area = sound_area_image(delivered_sound_clips(), error);
    QspiNor nor;
    // The message names the file and appends sound_area_image's own message when there is one.
    if (area.empty() || !nor.attach(nor_file)) {
        error = "cannot make the data folder's QSPI flash " + nor_file + (error.empty() ? "" : ": " + error);
        return false;
    }
    // nor.array() is indexed by offset from TLQ_QSPI_WINDOW_ADDRESS, so the area lands at
    // START_ADDR_AUDIO_INDEX.
    std::memcpy(nor.array() + (START_ADDR_AUDIO_INDEX - TLQ_QSPI_WINDOW_ADDRESS), area.data(), area.size());
    if (tell) {
        // delivered_sound_clips() is built a second time here only to get its count.
        std::fprintf(stderr, "tlq-sim: a new unit: its QSPI flash holds the %zu sound clips, as delivered\n",
                     delivered_sound_clips().size());
    }
    return true;
}

} // namespace sim
