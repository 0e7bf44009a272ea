// The sound output: D/A converter 0 with its output amplifier, fed by the data-transfer controller
// at the rate of general-purpose timer 0 from buffers queued by the audio playback layer; D/A
// converter 1 sets the volume. Buffers are played in place, in the order queued, each directly
// after the previous one when it was queued in time; their samples are read from memory while they
// play (in chunks of 128 samples, 2.9 ms at 44100 per second), so a buffer rewritten while queued
// or playing is heard rewritten. The end of each buffer raises an interrupt.
//
// As on the board, nothing moves without the timer: buffers queued while timer 0 is stopped wait,
// and a buffer playing when it stops pauses until it starts again. The samples reach the speaker
// only while D/A converter 0 converts with its output amplifier on; otherwise they are heard as
// silence. What was heard is captured for tests, buffer by buffer, with its timing, and handed to
// a listener (a microphone in front of the speaker) as it is heard.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "sim/core/virtual_clock.h"

namespace sim {

class AudioOut {
  public:
    static constexpr std::uint32_t kChunkSamples = 128;
    static constexpr std::uint8_t kInterruptLevel = 6;

    // One buffer as it was heard.
    struct Segment {
        Nanos start = 0;
        Nanos end = 0;
        std::vector<std::int16_t> samples;
    };

    using DoneFn = void (*)(void* context);
    // Called in interrupt context after each buffer has been played.
    void set_done_handler(DoneFn fn, void* context) {
        done_ = fn;
        done_context_ = context;
    }

    // Queues `count` samples at `samples`; they must stay valid until played.
    void queue(const std::int16_t* samples, std::uint32_t count);
    bool playing() const { return playing_; }
    std::size_t queued() const { return queue_.size(); }
    std::size_t max_queued() const { return max_queued_; }
    std::uint64_t buffers_played() const { return buffers_played_; }

    // Timer 0, the sample clock: a sample every `period` while started.
    void set_sample_period(Nanos period) { period_ = period; }
    Nanos sample_period() const { return period_; }
    void start_clock();
    void stop_clock();
    bool clock_running() const { return clock_running_; }

    // D/A converter 0: converting, and its output amplifier on.
    void set_dac(bool converting, bool amplifier) {
        dac_converting_ = converting;
        dac_amplifier_ = amplifier;
    }
    bool audible() const { return dac_converting_ && dac_amplifier_; }

    // Called in the order heard with each stretch of samples that reached the converter
    // (silence while it does not convert): `at` is the time of the first. Kept over power-on.
    using ListenFn = void (*)(void* context, Nanos at, const std::int16_t* samples, std::uint32_t count);
    void set_listener(ListenFn fn, void* context) {
        listen_ = fn;
        listen_context_ = context;
    }
    // Whether segments() keeps what was heard (on by default; a long run with a listener turns it
    // off, so that memory does not grow with the sound). Kept over power-on.
    void keep_segments(bool keep) { keep_segments_ = keep; }

    const std::vector<Segment>& segments() const { return segments_; }
    // Every sample heard so far, in order.
    std::vector<std::int16_t> played() const;
    // Silence inserted between buffers because the next one was queued late (total, in ns).
    Nanos gaps() const;
    // Samples heard that were not silence.
    std::uint64_t sounding_samples() const;

    void set_volume(std::uint16_t value) { volume_ = value; }
    std::uint16_t volume() const { return volume_; }

    void power_on();

  private:
    struct Buffer {
        const std::int16_t* data;
        std::uint32_t count;
    };

    Nanos sample_time(std::uint64_t k) const { return current_start_ + static_cast<Nanos>(k) * period_; }
    void start_next(Nanos at);
    void schedule_chunk();
    void chunk();
    // The current buffer's samples [captured_, upto) reach the converter now.
    void hear(std::uint32_t upto);

    ListenFn listen_ = nullptr;
    void* listen_context_ = nullptr;
    bool keep_segments_ = true;
    std::vector<std::int16_t> heard_; // the last stretch heard, when segments are not kept
    DoneFn done_ = nullptr;
    void* done_context_ = nullptr;
    std::deque<Buffer> queue_;
    std::size_t max_queued_ = 0;
    bool playing_ = false;
    bool paused_ = false; // a buffer stopped by the timer in its middle
    Buffer current_ = {nullptr, 0};
    Nanos current_start_ = 0; // time of the current buffer's sample 0 (moved on by a pause)
    std::uint32_t captured_ = 0;
    int chunk_event_ = -1;
    std::uint64_t buffers_played_ = 0;
    std::vector<Segment> segments_;
    Nanos period_ = 0;
    bool clock_running_ = false;
    bool dac_converting_ = false;
    bool dac_amplifier_ = false;
    std::uint16_t volume_ = 0;
};

} // namespace sim
