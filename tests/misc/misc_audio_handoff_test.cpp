// The sound request between the operator interface, which posts it (gCurrentSound, then
// AUDIO_START_PLAYING in gAudioControlState), and the Misc thread, which takes it, starts the clip
// and later sets the word to playing and back to idle. A request posted while the Misc thread is
// between taking the word and writing it again must not be overwritten: the alarm it announces
// would never sound. Here the poster ranks above the Misc thread, as the GUI thread does, and an
// interrupt wakes it at a point that moves through the Misc thread's pass from round to round,
// wherever the schedule exploration lets it fall (tests/support/exploration.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "bsp_memory_windows.h"
#include "misc/MiscAudioPlayer.h"
#include "sim/board/board.h"
#include "sim/core/virtual_clock.h"
#include "synergy_gen/Thread_Misc.h"
#include "synergy_gen/message_data.h"
#include "tests/support/exploration.h"
#include "tests/support/temp_dir.h"

namespace {

using sim::kMillisecond;
using tlq::test::ScenarioThread;

ScenarioThread g_misc;
ScenarioThread g_screen;
TX_SEMAPHORE g_go;   // a Misc pass may run
TX_SEMAPHORE g_done; // a Misc pass has run
TX_SEMAPHORE g_wake; // the poster's interrupt

constexpr std::uint32_t kClipBytes = 100; // one buffer: a clip ends in the pass that starts it
constexpr std::uint32_t kClipAddress[2] = {START_ADDR_AUDIO_FILES, START_ADDR_AUDIO_FILES + 0x100};
constexpr std::uint32_t kRounds = 300;

struct HandOffRun {
    std::uint32_t rounds;
    std::uint32_t lost;      // the second request found neither played nor pending
    std::uint32_t mid_pass;  // rounds whose second request came before the first pass ended
    sim::Nanos longest_pass; // of a pass that started a clip, when nothing preempted it
    std::uint32_t passes;    // Misc passes run
};
HandOffRun g_run;

void place_clips() {
    std::uint8_t* nor = sim::board().qspi_nor().array();
    for (std::uint32_t sound = 0; sound < 2; ++sound) {
        const std::uint32_t address = kClipAddress[sound];
        std::memset(nor + (address - 0x60000000u), static_cast<int>(0x11 * (sound + 1)), kClipBytes);
        std::memcpy(nor + (START_ADDR_AUDIO_INDEX - 0x60000000u) + 4 * sound, &address, 4);
        std::memcpy(nor + (START_ADDR_AUDIO_LENGTHS - 0x60000000u) + 4 * sound, &kClipBytes, 4);
    }
}

// Test code: both writes in one piece, the sound first, as the screens post a request.
void post(std::uint8_t sound) {
    gCurrentSound = sound;
    gAudioControlState = AUDIO_START_PLAYING;
}

// The Misc thread's pass, one at a time as the poster lets it run.
void misc_passes(ULONG) {
    for (;;) {
        (void)tx_semaphore_get(&g_go, TX_WAIT_FOREVER);
        const sim::Nanos start = sim::clock().now();
        MiscAudioServeRequest();
        MiscAudioRefill();
        if (g_run.mid_pass == 0 && g_run.rounds == 0) {
            g_run.longest_pass = std::max(g_run.longest_pass, sim::clock().now() - start);
        }
        ++g_run.passes;
        (void)tx_semaphore_put(&g_done);
    }
}

void wake_the_poster(void*) {
    (void)tx_semaphore_ceiling_put(&g_wake, 1);
}

// Each round: request A, then request B at a moment that moves through the Misc thread's first
// pass (measured in round 0, where B comes well after it); two passes later B must have started
// its clip and the word must be idle.
void post_two_requests_per_round(ULONG) {
    for (std::uint32_t round = 0; round < kRounds; ++round) {
        // Odd rounds step through the whole pass, even ones through its start (where the
        // request is taken) in steps of a few of the code's instructions.
        const sim::Nanos spread = g_run.longest_pass + g_run.longest_pass / 4;
        const sim::Nanos step = round % 2u == 1u ? spread / 64 : spread / 4096;
        const sim::Nanos delay =
            round == 0 ? 5 * kMillisecond : step * static_cast<sim::Nanos>((round / 2u * 37u) % 64u);
        const std::uint32_t passes = g_run.passes;
        post(0);
        sim::clock().schedule(sim::clock().now() + delay, 0, 5, wake_the_poster, nullptr, "sound poster");
        (void)tx_semaphore_put(&g_go);
        (void)tx_semaphore_get(&g_wake, TX_WAIT_FOREVER);
        if (round != 0 && g_run.passes == passes) {
            ++g_run.mid_pass;
        }
        post(1);
        (void)tx_semaphore_get(&g_done, TX_WAIT_FOREVER);
        (void)tx_semaphore_put(&g_go);
        (void)tx_semaphore_get(&g_done, TX_WAIT_FOREVER);
        const bool served = gAudioControlState == AUDIO_IDLE && mIsAudioPlaying == 0 &&
                            p2StartWaveData == tlq_qspi_window(kClipAddress[1]);
        g_run.lost += served ? 0 : 1;
        ++g_run.rounds;
        if (gAudioControlState != AUDIO_IDLE) { // a lost request left the word set: settle it
            (void)tx_semaphore_put(&g_go);
            (void)tx_semaphore_get(&g_done, TX_WAIT_FOREVER);
        }
    }
    for (;;) {
        tx_thread_sleep(100);
    }
}

TEST(MiscAudioHandOff, ARequestPostedWhileTheMiscThreadServesAnotherIsPlayed) {
    tlq::test::TempDir dir;
    sim::board().config().data_dir = dir.path();
    for (const std::uint64_t seed : tlq::test::exploration_seeds()) {
        SCOPED_TRACE(seed);
        g_run = {};
        tlq::test::run_on_threads(seed, 2000 * kMillisecond, [](void*) {
            ASSERT_TRUE(sim::board().power_on(sim::ResetKind::PowerOn));
            place_clips();
            sf_message_init();
            sf_audio_playback_init();
            MiscAudioCreate();
            tx_semaphore_create(&g_go, "Misc pass", 0);
            tx_semaphore_create(&g_done, "Misc pass done", 0);
            tx_semaphore_create(&g_wake, "sound poster wake", 0);
            g_misc.start("Misc Thread", 11, misc_passes);
            g_screen.start("GUIX System Thread", 0, post_two_requests_per_round);
        });
        EXPECT_EQ(kRounds, g_run.rounds);
        EXPECT_EQ(0u, g_run.lost) << "of " << g_run.rounds << " rounds, " << g_run.mid_pass
                                  << " with the second request inside the first pass";
        if (tx_sim_explore_built()) {
            EXPECT_GT(g_run.mid_pass, kRounds * 3 / 4); // the scenario reaches into the pass
        }
    }
}

} // namespace
