// The sound clips a unit is delivered with, and the QSPI flash's sound area that holds them.
//
// The clips are tones made here, each a clip file as a USB drive carries it for the clip loading
// job (W00.WAV ..: RIFF/WAVE, PCM, mono, 44100 samples per second, 16 bits, the samples in a
// "data" chunk right after a 44-byte header). The sound area image is what the loading job leaves
// in the flash from 0x60480000 after loading those files: the index of start addresses and byte
// counts, the clips one after another on 256-byte pages with their last page filled up with
// zeros, and every other byte erased. tlq-soundclips writes both; the simulator programs the
// image into a new data folder's flash, as the factory does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

struct SoundClip {
    std::uint32_t number = 0; // the clip number: its file is W<number>.WAV, its index entry n
    std::string use;          // what the firmware plays it for
    std::string file;         // the whole clip file
};

// The delivered clips, numbers 0.. in order: 0 the warning sound, 1 the alarm sound, 2 and 3 the
// key sounds.
std::vector<SoundClip> delivered_sound_clips();
// "W00.WAV" for clip 0.
std::string sound_clip_file_name(std::uint32_t number);

// Byte offset of the first sample of a clip file as made above, and its sample bytes.
inline constexpr std::uint32_t kSoundClipHeaderBytes = 44;
std::uint32_t sound_clip_data_bytes(const SoundClip& clip);

// The sound area image of `clips` (numbered 0.. without gaps): AUDIO_QSPI_SECTOR_COUNT sectors
// from 0x60480000, as the loading job writes them; empty with a message in `error` when they do
// not fit.
std::vector<std::uint8_t> sound_area_image(const std::vector<SoundClip>& clips, std::string& error);

// The data folder's QSPI flash file `nor_file`: left alone when it exists; otherwise made erased
// with the delivered clips in its sound area, told on stderr when `tell`.
bool provide_delivered_sound_area(const std::string& nor_file, bool tell, std::string& error);

} // namespace sim
