// The sound output model: samples move only while timer 0 runs, are heard only while D/A converter
// 0 converts with its output amplifier on, and each played buffer raises its interrupt.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sim/core/virtual_clock.h"
#include "sim/devices/audio_out.h"

namespace {

using sim::kMillisecond;

constexpr sim::Nanos kPeriod = sim::kSecond / 44100;

// Runs every event due until `t`, hardware events and interrupts alike.
void run_until(sim::Nanos t) {
    while (sim::clock().next_due() <= t || sim::clock().any_pending()) {
        if (!sim::clock().any_pending()) {
            sim::clock().advance_to(sim::clock().next_due());
        }
        for (int id = sim::clock().take_pending_hardware(); id >= 0;
             id = sim::clock().take_pending_hardware()) {
            sim::clock().fire(id);
        }
        for (int id = sim::clock().take_pending(256); id >= 0; id = sim::clock().take_pending(256)) {
            sim::clock().fire(id);
        }
    }
    sim::clock().advance_to(t);
}

std::vector<std::int16_t> ramp(std::size_t n) {
    std::vector<std::int16_t> s(n);
    for (std::size_t i = 0; i < n; ++i) {
        s[i] = static_cast<std::int16_t>(i + 1);
    }
    return s;
}

unsigned g_done = 0;

// What a buffer of 1000 samples queued at 0 gives by 100 ms, by the state of the timer and the
// converter.
TEST(AudioOut, SamplesMoveOnlyWithTheTimerAndSoundOnlyThroughTheAmplifiedConverter) {
    struct Case {
        const char* what;
        bool timer_open;
        bool timer_started;
        bool converting;
        bool amplifier;
        std::size_t heard;      // samples that reached the converter
        std::uint64_t sounding; // of them not silence
        unsigned done;          // buffer-end interrupts
    };
    const Case cases[] = {
        {"timer and amplified converter", true, true, true, true, 1000, 1000, 1},
        {"timer never opened", false, false, true, true, 0, 0, 0},
        {"timer opened, not started", true, false, true, true, 0, 0, 0},
        {"converter stopped", true, true, false, true, 1000, 0, 1},
        {"amplifier off", true, true, true, false, 1000, 0, 1},
    };
    const std::vector<std::int16_t> samples = ramp(1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim::clock().reset();
        sim::AudioOut out;
        out.power_on();
        g_done = 0;
        out.set_done_handler([](void*) { ++g_done; }, nullptr);
        if (c.timer_open) {
            out.set_sample_period(kPeriod);
        }
        out.set_dac(c.converting, c.amplifier);
        if (c.timer_started) {
            out.start_clock();
        }
        out.queue(samples.data(), static_cast<std::uint32_t>(samples.size()));
        run_until(100 * kMillisecond);
        EXPECT_EQ(c.heard, out.played().size());
        EXPECT_EQ(c.sounding, out.sounding_samples());
        EXPECT_EQ(c.done, g_done);
        if (c.heard == samples.size() && c.sounding == samples.size()) {
            EXPECT_EQ(samples, out.played());
            EXPECT_EQ(static_cast<sim::Nanos>(samples.size()) * kPeriod, out.segments()[0].end);
        }
    }
}

// A buffer whose timer stops in its middle pauses and continues where it stopped, without losing
// or repeating a sample; its end moves by the pause.
TEST(AudioOut, StoppingTheTimerPausesTheBufferWhereItIs) {
    sim::clock().reset();
    sim::AudioOut out;
    out.power_on();
    g_done = 0;
    out.set_done_handler([](void*) { ++g_done; }, nullptr);
    out.set_sample_period(kPeriod);
    out.set_dac(true, true);
    out.start_clock();
    const std::vector<std::int16_t> samples = ramp(4410); // 100 ms
    out.queue(samples.data(), static_cast<std::uint32_t>(samples.size()));
    run_until(50 * kMillisecond);
    out.stop_clock();
    const std::size_t at_stop = out.played().size();
    EXPECT_NEAR(2205.0, static_cast<double>(at_stop), 2.0);
    run_until(300 * kMillisecond);
    EXPECT_EQ(at_stop, out.played().size());
    EXPECT_EQ(0u, g_done);
    out.start_clock();
    run_until(400 * kMillisecond);
    EXPECT_EQ(samples, out.played());
    EXPECT_EQ(1u, g_done);
    EXPECT_NEAR(static_cast<double>(350 * kMillisecond), static_cast<double>(out.segments()[0].end),
                static_cast<double>(kMillisecond));
}

// The listener hears every sample as it is played, with the time of each stretch's first sample,
// also across a pause of the timer and a gap between buffers; with segments not kept, nothing
// piles up in the model.
TEST(AudioOut, TheListenerHearsEverySampleWhenItIsPlayed) {
    struct Heard {
        std::vector<std::int16_t> samples;
        std::vector<std::pair<sim::Nanos, std::uint32_t>> stretches;
    };
    static Heard heard;
    heard = {};
    sim::clock().reset();
    sim::AudioOut out;
    out.set_listener(
        [](void*, sim::Nanos at, const std::int16_t* s, std::uint32_t n) {
            heard.samples.insert(heard.samples.end(), s, s + n);
            heard.stretches.emplace_back(at, n);
        },
        nullptr);
    out.keep_segments(false);
    out.power_on(); // the listener stays
    out.set_sample_period(kPeriod);
    out.set_dac(true, true);
    out.start_clock();
    const std::vector<std::int16_t> first = ramp(1000);
    out.queue(first.data(), static_cast<std::uint32_t>(first.size()));
    run_until(10 * kMillisecond);
    out.stop_clock();
    run_until(20 * kMillisecond);
    out.start_clock();
    run_until(200 * kMillisecond);
    const std::vector<std::int16_t> second = ramp(300);
    out.queue(second.data(), static_cast<std::uint32_t>(second.size()));
    run_until(300 * kMillisecond);

    std::vector<std::int16_t> all = first;
    all.insert(all.end(), second.begin(), second.end());
    EXPECT_EQ(all, heard.samples);
    EXPECT_TRUE(out.segments().empty());
    ASSERT_FALSE(heard.stretches.empty());
    EXPECT_EQ(0u, heard.stretches.front().first);
    // Within a buffer each stretch follows the one before; the pause moves the rest by 10 ms.
    sim::Nanos next = 0;
    sim::Nanos moved = 0;
    std::uint32_t counted = 0;
    for (const auto& [at, n] : heard.stretches) {
        if (counted == first.size()) {
            EXPECT_EQ(200 * kMillisecond, at) << "the second buffer starts when it is queued";
        } else if (at != next) {
            moved += at - next;
        }
        next = at + n * kPeriod;
        counted += n;
    }
    EXPECT_NEAR(static_cast<double>(10 * kMillisecond), static_cast<double>(moved),
                static_cast<double>(kPeriod));
}

} // namespace
