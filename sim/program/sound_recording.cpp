/*
 * Records what the board's sound output plays during a run, as a WAV file of the whole run and as
 * a count of which sound-area clips played. start maps a SoundWatch into anonymous shared memory,
 * so the record written by a boot's child process is seen by the parent, and hooks hear onto the
 * board's audio output. hear passes each stretch of samples to write, which places it in the WAV
 * file by its run time, and then one sample at a time to take. take and begin narrow a set of
 * candidate clips whose stored samples match what is heard; offer keeps the longest match, and
 * end_clip counts it. The expected order is start, boot_starts and boot_ended around each boot
 * (second inside it), then finish and words.
 */
#include "sim/program/sound_recording.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <new>

#include "bsp_memory_windows.h"
#include "misc/MiscAudioPlayer.h"
#include "sim/board/board.h"
#include "sim/program/run_summary.h"

namespace sim {
namespace {

static_assert(kSoundClipSlots == 64, "one slot per entry of the sound area's index");
// write hands the in-memory samples straight to pwrite, and WAV samples are little-endian, so the
// host must be little-endian too.
static_assert(std::endian::native == std::endian::little, "WAV samples are written as they are in memory");

constexpr std::uint32_t kWavHeaderBytes = 44;
// Used for the placeholder header that start writes, and by finish and words when no boot ever
// reported a rate.
constexpr std::uint32_t kDefaultRate = 44100; // for a run in which the converter's timer never ran

// Maps a bus address in the QSPI memory window to an offset in the NOR array. memcpy avoids an
// unaligned read, and the word is read in host byte order.
std::uint32_t nor_word(const std::uint8_t* nor, std::uint32_t address) {
    std::uint32_t v;
    std::memcpy(&v, nor + (address - TLQ_QSPI_WINDOW_ADDRESS), sizeof(v));
    return v;
}

// `index` counts 16-bit samples from the clip's first sample, so sample 3 is at byte address + 6.
std::int16_t nor_sample(const std::uint8_t* nor, std::uint32_t address, std::uint32_t index) {
    std::int16_t v;
    std::memcpy(&v, nor + (address - TLQ_QSPI_WINDOW_ADDRESS) + 2u * index, sizeof(v));
    return v;
}

// Stores least significant byte first whatever the host order, as RIFF requires.
void put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

// The 44-byte PCM header. The RIFF size is the whole file minus its first 8 bytes: 36 header bytes
// after it plus the data.
void wav_header(std::uint8_t h[kWavHeaderBytes], std::uint32_t rate, std::uint32_t data_bytes) {
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, 36 + data_bytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    // Format 1 (PCM) in the low 16 bits and one channel in the high 16 bits of this word.
    put32(h + 20, 1u | 1u << 16); // PCM, mono
    put32(h + 24, rate);
    // Byte rate: mono 16-bit audio takes 2 bytes per sample.
    put32(h + 28, rate * 2);
    // Block align of 2 bytes in the low half and 16 bits per sample in the high half.
    put32(h + 32, 2u | 16u << 16); // 2 bytes a sample, 16 bits
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, data_bytes);
}

// Rounds kSecond / period to the nearest whole rate, so a 25,000 ns period gives 40000 Hz. A
// period of 0 (timer not yet running) gives 0, which callers read as "rate still unknown".
std::uint32_t rate_of(Nanos period) {
    return period > 0 ? static_cast<std::uint32_t>((kSecond + period / 2) / period) : 0;
}

} // namespace

// The shared mapping must exist before the first boot's process is created, or the children would
// write into copies of their own.
bool SoundRecording::start(const std::string& wav_path, Nanos run_for, std::string& error) {
    void* shared =
        mmap(nullptr, sizeof(SoundWatch), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        error = "cannot map the run's shared sound record";
        return false;
    }
    // Placement new builds the record with its field defaults inside the shared page.
    watch_ = new (shared) SoundWatch;
    if (!wav_path.empty()) {
        // The WAV data size is a 32-bit field, so the run's length is checked before any file is
        // created.
        if (run_for > kSoundWavLongestRun) {
            error = "--sound-wav: a WAV file holds at most " + run_time_words(kSoundWavLongestRun) +
                    " of sound; run shorter";
            return false;
        }
        wav_path_ = wav_path;
        wav_fd_ = open(wav_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        std::uint8_t header[kWavHeaderBytes];
        // A valid header with a zero data size goes in now; finish rewrites it with the learned
        // rate and the real length.
        wav_header(header, kDefaultRate, 0);
        if (wav_fd_ < 0 ||
            pwrite(wav_fd_, header, sizeof(header), 0) != static_cast<ssize_t>(sizeof(header))) {
            error = "cannot write the WAV file " + wav_path + ": " + std::strerror(errno);
            return false;
        }
    }
    AudioOut& out = board().audio();
    out.keep_segments(false);
    // A captureless lambda turns the listener's context pointer back into this object. The
    // SoundRecording must therefore stay alive while the board can still call it.
    out.set_listener(
        [](void* self, Nanos at, const std::int16_t* samples, std::uint32_t count) {
            static_cast<SoundRecording*>(self)->hear(at, samples, count);
        },
        this);
    return true;
}

// The firmware counters count only from the current boot's start, so they overwrite the shared
// copy instead of adding to it. boot_ended does the adding in the parent.
void SoundRecording::second() {
    SoundWatch& w = *watch_;
    w.boot_requests = gAudioSoundRequests;
    w.boot_refused = mAudioRequestsRefused;
    // The rate is learned once, at the first second in which the converter's timer has a period.
    if (w.sample_rate == 0) {
        w.sample_rate = rate_of(board().audio().sample_period());
    }
}

// Clearing the shared counts keeps the next boot's second from adding stale values into the
// totals.
void SoundRecording::boot_ended() {
    SoundWatch& w = *watch_;
    requests_ += w.boot_requests;
    refused_ += w.boot_refused;
    w.boot_requests = 0;
    w.boot_refused = 0;
    // A clip still playing when the boot stopped is counted now. Its remaining candidates are
    // offered with what was heard so far, so it is counted as cut short unless a whole clip was
    // already offered.
    if (w.recognising) {
        for (std::uint32_t i = 0; i < w.candidates; ++i) {
            offer(w.candidate[i]);
        }
        end_clip();
    }
}

// The rate is set here as well, so that write already knows it for samples heard before the first
// second.
void SoundRecording::hear(Nanos at, const std::int16_t* samples, std::uint32_t count) {
    SoundWatch& w = *watch_;
    if (w.sample_rate == 0) {
        w.sample_rate = rate_of(board().audio().sample_period());
    }
    write(at, samples, count);
    for (std::uint32_t i = 0; i < count; ++i) {
        take(samples[i]);
    }
}

// A sample goes on where the last stretch ended when it follows it directly (the converter's
// samples stay together, whatever the rounding of their times); after a pause, at its own time.
void SoundRecording::write(Nanos at, const std::int16_t* samples, std::uint32_t count) {
    SoundWatch& w = *watch_;
    if (wav_fd_ < 0 || count == 0) {
        return;
    }
    const Nanos period = board().audio().sample_period();
    // `at` is boot time, so adding the boot's start gives run time. Example: a boot starting at 60
    // s that plays at 2 s lands at 62 s in the file.
    const Nanos t = boot_start_ + at;
    // 128-bit arithmetic keeps time × rate from overflowing over long runs. Example: t = 2 s at
    // 44100 Hz gives index 88200.
    auto index = static_cast<std::uint64_t>(static_cast<__int128>(t) * w.sample_rate / kSecond);
    // `off` is how far this stretch starts from where the previous one ended, in either direction.
    const Nanos off = w.heard_until == kNever ? kNever
                      : t > w.heard_until     ? t - w.heard_until
                                              : w.heard_until - t;
    if (off <= period / 2) {
        index = w.next_sample;
    }
    // Never moving back means a stretch whose time rounds too early cannot overwrite samples
    // already written.
    index = std::max(index, w.next_sample);
    const auto bytes = static_cast<std::size_t>(count) * 2u;
    (void)!pwrite(wav_fd_, samples, bytes, static_cast<off_t>(kWavHeaderBytes + 2 * index));
    w.next_sample = index + count;
    w.heard_until = t + static_cast<Nanos>(count) * period;
}

// The clips whose first sound (their first sample that is not silence) is `sample` begin here.
void SoundRecording::begin(std::int16_t sample) {
    SoundWatch& w = *watch_;
    // Silence never starts a clip. Zeros between clips are neither matched nor counted as other
    // sound.
    if (sample == 0) {
        return;
    }
    const std::uint8_t* nor = board().qspi_nor().array();
    w.candidates = 0;
    w.has_best = false;
    // Each index slot holds a clip's NOR address, and a parallel table holds its length in bytes.
    for (std::uint32_t n = 0; nor != nullptr && n < kSoundClipSlots; ++n) {
        const std::uint32_t address = nor_word(nor, START_ADDR_AUDIO_INDEX + 4 * n);
        const std::uint32_t length = nor_word(nor, START_ADDR_AUDIO_LENGTHS + 4 * n);
        // Slots pointing outside the audio files area, or shorter than one whole sample, are
        // skipped. The 64-bit sum keeps a huge length from wrapping past the check.
        if (address < START_ADDR_AUDIO_FILES || address > END_ADDR_AUDIO_FILES || length < 2 ||
            static_cast<std::uint64_t>(address) + length > END_ADDR_AUDIO_FILES + 1ull) {
            continue;
        }
        HeardClip c{n, address, length / 2, 0};
        // Leading zeros in a clip are skipped, because the sample heard first is never silence.
        while (c.heard < c.samples && nor_sample(nor, address, c.heard) == 0) {
            ++c.heard;
        }
        if (c.heard == c.samples || nor_sample(nor, address, c.heard) != sample) {
            continue;
        }
        ++c.heard;
        // A clip with a single audible sample is already whole, so it goes straight to offer
        // instead of the candidate list.
        if (c.heard == c.samples) {
            offer(c);
        } else {
            w.candidate[w.candidates++] = c;
        }
    }
    // A non-zero sample that starts no clip counts as one sample of other sound.
    if (w.candidates == 0 && !w.has_best) {
        ++w.other_samples;
        return;
    }
    w.recognising = true;
    // Only one-sample clips matched, so there is nothing more to follow and the play is counted at
    // once.
    if (w.candidates == 0) {
        end_clip();
    }
}

void SoundRecording::take(std::int16_t sample) {
    SoundWatch& w = *watch_;
    // Outside a clip, the sample may start one.
    if (!w.recognising) {
        begin(sample);
        return;
    }
    const std::uint8_t* nor = board().qspi_nor().array();
    bool taken = false;
    std::uint32_t kept = 0;
    // Candidates are compacted in place. `kept` never passes `i`, so no candidate is overwritten
    // before it is read.
    for (std::uint32_t i = 0; i < w.candidates; ++i) {
        HeardClip c = w.candidate[i];
        // A candidate that stops matching is offered with the samples matched so far, and counts
        // as cut short if it wins.
        if (nor == nullptr || nor_sample(nor, c.address, c.heard) != sample) {
            offer(c);
            continue;
        }
        taken = true;
        ++c.heard;
        if (c.heard == c.samples) {
            offer(c);
        } else {
            w.candidate[kept++] = c;
        }
    }
    w.candidates = kept;
    if (kept == 0) {
        end_clip();
        // If the sample matched no candidate, it may be the first sample of the next clip, so
        // clips played back to back are both recognised. If it matched one that has just finished,
        // it belongs to that clip.
        if (!taken) {
            begin(sample);
        }
    }
}

void SoundRecording::offer(const HeardClip& c) {
    SoundWatch& w = *watch_;
    // Strictly longer wins, so on a tie the candidate offered first stays best.
    if (!w.has_best || c.heard > w.best.heard) {
        w.best = c;
        w.has_best = true;
    }
}

// Exactly one play is counted for the best candidate's slot, with its matched samples. It counts
// as whole only when every sample was heard.
void SoundRecording::end_clip() {
    SoundWatch& w = *watch_;
    if (w.has_best) {
        ClipPlays& p = w.clips[w.best.clip];
        ++p.plays;
        p.samples += w.best.heard;
        p.whole += w.best.heard == w.best.samples ? 1u : 0u;
    }
    w.recognising = false;
    w.has_best = false;
    w.candidates = 0;
}

bool SoundRecording::finish(Nanos run_time, std::string& error) {
    if (wav_fd_ < 0) {
        return true;
    }
    // Sizes the file to the run's exact length: a trailing silence becomes a hole, and samples
    // past the run's end are cut off.
    const std::uint32_t rate = watch_->sample_rate != 0 ? watch_->sample_rate : kDefaultRate;
    const auto samples = static_cast<std::uint64_t>(static_cast<__int128>(run_time) * rate / kSecond);
    // Fits in 32 bits within the run limit: at 44100 Hz, 13 h is 2,063,880,000 samples, or
    // 4,127,760,000 bytes.
    const auto data_bytes = static_cast<std::uint32_t>(samples * 2);
    std::uint8_t header[kWavHeaderBytes];
    wav_header(header, rate, data_bytes);
    const bool ok = ftruncate(wav_fd_, static_cast<off_t>(kWavHeaderBytes + 2 * samples)) == 0 &&
                    pwrite(wav_fd_, header, sizeof(header), 0) == static_cast<ssize_t>(sizeof(header));
    // errno is saved before close, so a failed truncate or header write is reported with its own
    // error, not close's.
    const int saved = errno;
    const bool closed = close(wav_fd_) == 0;
    wav_fd_ = -1;
    if (!ok || !closed) {
        error = std::string("cannot finish the WAV file: ") + std::strerror(ok ? errno : saved);
        return false;
    }
    return true;
}

std::string SoundRecording::words() const {
    const SoundWatch& w = *watch_;
    const std::uint32_t rate = w.sample_rate != 0 ? w.sample_rate : kDefaultRate;
    // Converts a sample count to run time at the learned rate. Example: 88200 samples at 44100 Hz
    // is 2 s.
    auto duration = [rate](std::uint64_t samples) {
        return run_time_words(static_cast<Nanos>(static_cast<__int128>(samples) * kSecond / rate));
    };
    std::string words;
    for (std::uint32_t n = 0; n < kSoundClipSlots; ++n) {
        const ClipPlays& p = w.clips[n];
        if (p.plays == 0) {
            continue;
        }
        const std::string clip = "clip " + std::to_string(n);
        // Slots SOUND_0 and SOUND_1 get names, and other slots are named by number. Example:
        // "warning sound (clip 0) 2 times, 1.0s".
        words += (words.empty() ? "" : "; ") +
                 (n == SOUND_0   ? "warning sound (" + clip + ")"
                  : n == SOUND_1 ? "alarm sound (" + clip + ")"
                                 : clip) +
                 " " + std::to_string(p.plays) + (p.plays == 1 ? " time, " : " times, ") +
                 duration(p.samples);
        if (p.whole != p.plays) {
            words += " (" + std::to_string(p.plays - p.whole) + " cut short)";
        }
    }
    if (w.other_samples != 0) {
        words += (words.empty() ? "" : "; ") + duration(w.other_samples) + " of sound that is no clip";
    }
    std::string requested = std::to_string(requests_) + " requested";
    if (refused_ != 0) {
        requested += ", " + std::to_string(refused_) + " of them with no clip in the sound area to play";
    }
    // With no clip heard, the request count alone tells whether anything was asked for.
    words = words.empty() ? (requests_ == 0 ? "none requested, none heard" : "none heard: " + requested)
                          : words + "; " + requested;
    return wav_path_.empty() ? words : words + "; recorded in " + wav_path_;
}

} // namespace sim
