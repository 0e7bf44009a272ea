/*
 * Plays queued sample buffers against the virtual clock. start_next takes the front buffer and
 * fixes the time of its sample 0. schedule_chunk sets a hardware event at the next chunk boundary,
 * and chunk passes the samples now due to hear, then starts the next buffer at the exact end of
 * the last one. hear appends the samples, or zeros while not audible, to the current segment or to
 * heard_, then calls the listener and advances captured_. Stopping the sample clock cancels the
 * pending event and captures what is due; starting it again shifts current_start_ so playback
 * resumes where it paused.
 */
#include "sim/devices/audio_out.h"

#include <algorithm>

namespace sim {

void AudioOut::queue(const std::int16_t* samples, std::uint32_t count) {
    queue_.push_back(Buffer{samples, count});
    max_queued_ = std::max(max_queued_, queue_.size());
    // A buffer queued while idle with the clock running starts now. Otherwise it waits for chunk
    // or start_clock.
    if (!playing_ && clock_running_) {
        start_next(clock().now());
    }
}

void AudioOut::start_next(Nanos at) {
    current_ = queue_.front();
    queue_.pop_front();
    current_start_ = at;
    captured_ = 0;
    playing_ = true;
    paused_ = false;
    if (keep_segments_) {
        Segment s;
        s.start = at;
        s.end = at;
        s.samples.reserve(current_.count);
        segments_.push_back(std::move(s));
    }
    schedule_chunk();
}

void AudioOut::schedule_chunk() {
    // The boundary is 128 samples further on, or the buffer's end if that is nearer. The event
    // fires at the time of that sample.
    const std::uint32_t next = std::min(captured_ + kChunkSamples, current_.count);
    chunk_event_ = clock().schedule_hardware(
        sample_time(next), 0, [](void* self) { static_cast<AudioOut*>(self)->chunk(); }, this, "audio DAC");
}

void AudioOut::hear(std::uint32_t upto) {
    if (upto <= captured_) {
        return;
    }
    // Without kept segments, each call refills heard_ from empty, so the listener sees only this
    // stretch.
    std::vector<std::int16_t>& into = keep_segments_ ? segments_.back().samples : heard_;
    if (!keep_segments_) {
        heard_.clear();
    }
    const std::size_t from = into.size();
    if (audible()) {
        // Samples are read from the caller's buffer at this moment, so anything written into it
        // before now is heard.
        into.insert(into.end(), current_.data + captured_, current_.data + upto);
    } else {
        into.insert(into.end(), upto - captured_, std::int16_t{0});
    }
    if (listen_ != nullptr) {
        listen_(listen_context_, sample_time(captured_), into.data() + from,
                static_cast<std::uint32_t>(into.size() - from));
    }
    captured_ = upto;
}

void AudioOut::chunk() {
    chunk_event_ = -1;
    hear(std::min(captured_ + kChunkSamples, current_.count));
    if (captured_ < current_.count) {
        schedule_chunk();
        return;
    }
    // The next buffer starts at this buffer's end time rather than at now, so a buffer queued in
    // time follows without a gap.
    const Nanos end = sample_time(current_.count);
    if (keep_segments_) {
        segments_.back().end = end;
    }
    ++buffers_played_;
    if (done_ != nullptr) {
        clock().schedule(end, 0, kInterruptLevel, done_, done_context_, "audio buffer done");
    }
    if (!queue_.empty()) {
        start_next(end);
    } else {
        playing_ = false;
    }
}

void AudioOut::start_clock() {
    // Starting the clock needs a positive sample period. A second start while running does
    // nothing.
    if (clock_running_ || period_ <= 0) {
        return;
    }
    clock_running_ = true;
    const Nanos now = clock().now();
    if (paused_) {
        paused_ = false;
        // For example, paused after 300 samples at a period of 22675 ns, current_start_ becomes
        // now - 6802500, so sample 300 falls due now.
        current_start_ = now - static_cast<Nanos>(captured_) * period_;
        schedule_chunk();
    } else if (!playing_ && !queue_.empty()) {
        start_next(now);
    }
}

void AudioOut::stop_clock() {
    if (!clock_running_) {
        return;
    }
    clock_running_ = false;
    if (!playing_ || chunk_event_ < 0) {
        return;
    }
    // The samples due until now have been transferred; the rest waits for the timer.
    clock().cancel(chunk_event_);
    chunk_event_ = -1;
    const Nanos now = clock().now();
    const std::uint64_t due =
        now > current_start_ ? static_cast<std::uint64_t>((now - current_start_) / period_) : 0;
    hear(static_cast<std::uint32_t>(std::min<std::uint64_t>(due, current_.count)));
    paused_ = true;
}

std::vector<std::int16_t> AudioOut::played() const {
    std::vector<std::int16_t> all;
    for (const Segment& s : segments_) {
        all.insert(all.end(), s.samples.begin(), s.samples.end());
    }
    return all;
}

Nanos AudioOut::gaps() const {
    Nanos total = 0;
    for (std::size_t i = 1; i < segments_.size(); ++i) {
        // Only positive gaps add. A buffer started at its predecessor's end adds 0.
        if (segments_[i].start > segments_[i - 1].end) {
            total += segments_[i].start - segments_[i - 1].end;
        }
    }
    return total;
}

std::uint64_t AudioOut::sounding_samples() const {
    std::uint64_t n = 0;
    for (const Segment& s : segments_) {
        n += static_cast<std::uint64_t>(
            std::count_if(s.samples.begin(), s.samples.end(), [](std::int16_t v) { return v != 0; }));
    }
    return n;
}

void AudioOut::power_on() {
    queue_.clear();
    max_queued_ = 0;
    playing_ = false;
    paused_ = false;
    // The listener, the done handler and keep_segments are left as they were set.
    current_ = Buffer{nullptr, 0};
    current_start_ = 0;
    captured_ = 0;
    chunk_event_ = -1;
    buffers_played_ = 0;
    segments_.clear();
    period_ = 0;
    clock_running_ = false;
    dac_converting_ = false;
    dac_amplifier_ = false;
    volume_ = 0;
}

} // namespace sim
