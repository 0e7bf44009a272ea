// The sound output: D/A converter 0 fed at 44100 samples per second by the data-transfer
// controller from buffers queued by the audio playback layer, and D/A converter 1 setting the
// volume. Buffers are played in place, in the order queued, each directly after the previous one
// when it was queued in time; their samples are read from memory while they play (in chunks of
// 128 samples, 2.9 ms), so a buffer rewritten while queued or playing is heard rewritten. The end
// of each buffer raises an interrupt. What was played is captured for tests, with its timing.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "sim/core/virtual_clock.h"

namespace sim {

class AudioOut {
  public:
    static constexpr std::uint32_t kSampleRate = 44100;
    static constexpr std::uint32_t kChunkSamples = 128;
    static constexpr std::uint8_t kInterruptLevel = 6;

    // One buffer as it was played.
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

    const std::vector<Segment>& segments() const { return segments_; }
    // Every sample played so far, in order.
    std::vector<std::int16_t> played() const;
    // Silence inserted between buffers because the next one was queued late (total, in ns).
    Nanos gaps() const;

    void set_volume(std::uint16_t value) { volume_ = value; }
    std::uint16_t volume() const { return volume_; }

    void power_on();

  private:
    struct Buffer {
        const std::int16_t* data;
        std::uint32_t count;
    };

    static Nanos sample_time(Nanos start, std::uint64_t k) { return start + k * kSecond / kSampleRate; }
    void start_next(Nanos at);
    void schedule_chunk();
    void chunk();

    DoneFn done_ = nullptr;
    void* done_context_ = nullptr;
    std::deque<Buffer> queue_;
    std::size_t max_queued_ = 0;
    bool playing_ = false;
    Buffer current_ = {nullptr, 0};
    Nanos current_start_ = 0;
    std::uint32_t captured_ = 0;
    std::uint64_t buffers_played_ = 0;
    std::vector<Segment> segments_;
    std::uint16_t volume_ = 0;
};

} // namespace sim
