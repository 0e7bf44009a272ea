#include "sim/devices/audio_out.h"

#include <algorithm>

namespace sim {

void AudioOut::queue(const std::int16_t* samples, std::uint32_t count) {
    queue_.push_back(Buffer{samples, count});
    max_queued_ = std::max(max_queued_, queue_.size());
    if (!playing_) {
        start_next(clock().now());
    }
}

void AudioOut::start_next(Nanos at) {
    current_ = queue_.front();
    queue_.pop_front();
    current_start_ = at;
    captured_ = 0;
    playing_ = true;
    Segment s;
    s.start = at;
    s.end = at;
    s.samples.reserve(current_.count);
    segments_.push_back(std::move(s));
    schedule_chunk();
}

void AudioOut::schedule_chunk() {
    const std::uint32_t next = std::min(captured_ + kChunkSamples, current_.count);
    clock().schedule_hardware(
        sample_time(current_start_, next), 0, [](void* self) { static_cast<AudioOut*>(self)->chunk(); }, this,
        "audio DAC");
}

void AudioOut::chunk() {
    const std::uint32_t next = std::min(captured_ + kChunkSamples, current_.count);
    Segment& s = segments_.back();
    s.samples.insert(s.samples.end(), current_.data + captured_, current_.data + next);
    captured_ = next;
    if (captured_ < current_.count) {
        schedule_chunk();
        return;
    }
    const Nanos end = sample_time(current_start_, current_.count);
    s.end = end;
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
        if (segments_[i].start > segments_[i - 1].end) {
            total += segments_[i].start - segments_[i - 1].end;
        }
    }
    return total;
}

void AudioOut::power_on() {
    queue_.clear();
    max_queued_ = 0;
    playing_ = false;
    current_ = Buffer{nullptr, 0};
    captured_ = 0;
    buffers_played_ = 0;
    segments_.clear();
    volume_ = 0;
}

} // namespace sim
