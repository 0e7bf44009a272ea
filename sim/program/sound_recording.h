// What the unit's sound output put out during a run, as a microphone in front of its speaker
// would take it: every sample the D/A converter converted is recognised, sample for sample, as a
// clip of the unit's sound area (so the run's words can say which sounds played, how often and
// for how long, and which were cut short), and can be written as a WAV file of the whole run.
//
// Each boot is a child process: what it hears goes into memory shared with the parent (and into
// the WAV file the parent opened), and the parent adds each boot's request counts to the run's and
// ends a clip the boot was still playing. The WAV file: mono, 16-bit samples at the rate the
// converter's timer runs at, silence where nothing played, so that it lasts as long as the run.
// Silence is left as holes of the file (a long quiet run costs little disk), but the file's length
// grows by about 5.3 MB per virtual minute, and a WAV file holds at most 4 GiB: runs longer than
// kSoundWavLongestRun are refused.
#pragma once

#include <cstdint>
#include <string>

#include "sim/core/virtual_clock.h"

namespace sim {

inline constexpr int kSoundClipSlots = 64; // the sound area's index
inline constexpr Nanos kSoundWavLongestRun = 13 * 3600 * kSecond;

// The clip whose samples are being heard: one of those whose beginning matched.
struct HeardClip {
    std::uint32_t clip = 0;
    std::uint32_t address = 0; // of its first sample in the memory window
    std::uint32_t samples = 0; // in all
    std::uint32_t heard = 0;   // its first `heard` samples were heard in order
};

struct ClipPlays {
    std::uint64_t plays = 0;   // times its beginning was heard
    std::uint64_t whole = 0;   // of them heard to the end
    std::uint64_t samples = 0; // of it heard in all
};

// The shared record.
struct SoundWatch {
    ClipPlays clips[kSoundClipSlots];
    std::uint64_t other_samples = 0; // neither silence nor a clip of the sound area
    std::uint32_t sample_rate = 0;   // the converter's, once a boot drove its timer
    // The clip being heard.
    bool recognising = false;
    std::uint32_t candidates = 0;
    HeardClip candidate[kSoundClipSlots];
    bool has_best = false;
    HeardClip best; // the longest that stopped matching or ended
    // The WAV file: where the next sample goes, and when the last one heard ended (run time).
    std::uint64_t next_sample = 0;
    Nanos heard_until = kNever;
    // The running boot's counters since its start (the firmware's request words).
    std::uint32_t boot_requests = 0;
    std::uint32_t boot_refused = 0;
};

class SoundRecording {
  public:
    // Parent, before the first boot: the shared record, the listener on the board's sound output
    // and, when `wav_path` is not empty, the WAV file (false with a message in `error`).
    bool start(const std::string& wav_path, Nanos run_for, std::string& error);
    // Parent, before each boot: the run time at which it starts.
    void boot_starts(Nanos run_time) { boot_start_ = run_time; }
    // In a boot, each virtual second and at its end: the firmware's counts.
    void second();
    // Parent, after each boot: its counts join the run's; a clip it was playing ended with it.
    void boot_ended();
    // Parent, at the end of the run: the WAV file's length and header (false with a message).
    bool finish(Nanos run_time, std::string& error);

    // "warning sound (clip 0) 2 times, 1.0s; ..." for the run's words, with the WAV file's name.
    std::string words() const;
    const SoundWatch& watch() const { return *watch_; }
    std::uint64_t requests() const { return requests_; }
    std::uint64_t refused() const { return refused_; }

    // The listener: `count` samples heard from `at` (boot time) on.
    void hear(Nanos at, const std::int16_t* samples, std::uint32_t count);

  private:
    void take(std::int16_t sample);
    void begin(std::int16_t sample);
    void offer(const HeardClip& c);
    void end_clip();
    void write(Nanos at, const std::int16_t* samples, std::uint32_t count);

    SoundWatch* watch_ = nullptr;
    Nanos boot_start_ = 0;
    int wav_fd_ = -1;
    std::string wav_path_;
    std::uint64_t requests_ = 0;
    std::uint64_t refused_ = 0;
};

} // namespace sim
