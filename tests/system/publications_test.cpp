// Values one thread publishes and another reads, each with its protection, exercised by threads at
// the priorities of the firmware's own and preempted wherever the schedule exploration lets an
// interrupt fall (tests/support/exploration.h). Every scenario runs under several seeds; a missing
// interrupt lock, sequence counter or hand-over guard shows as a lost, torn or mixed value.
#include <gtest/gtest.h>

#include <cstring>

#include "chamber/HeaterControl.h"
#include "chamber/PidTuneRecording.h"
#include "core/AppCrc32.h"
#include "core/AppVariables.h"
#include "core/AppVeeprom.h"
#include "sdcard/SdCardService.h"
#include "sim/board/board.h"
#include "synergy_gen/hal_data.h"
#include "tests/support/config_images.h"
#include "tests/support/exploration.h"
#include "tests/support/temp_dir.h"

namespace {

using sim::kMillisecond;
using sim::kSecond;
using tlq::test::ScenarioThread;

ScenarioThread g_high;
ScenarioThread g_middle;
ScenarioThread g_low;

// ----- start-up bits -----
//
// Each thread sets its start-up bit with a read-modify-write of gPowerOnStatus. A higher-priority
// thread setting its bit in the middle of a lower one's must not lose it: logging waits for the
// exact word. The higher thread sets a fresh bit every tick and checks at its next tick that its
// last one is still there; the lower one sets its own bits all the time.

struct BitsRun {
    unsigned lost;
    unsigned checks;
};
BitsRun g_bits;

constexpr std::uint32_t kHighBit = 1u << 16;

void set_bits_all_the_time(ULONG) {
    for (std::uint32_t i = 0;; ++i) {
        AppPowerOnStatusSet(1u << (i % 8u));
        tlq::test::spend_loop_time();
    }
}

void set_a_fresh_bit_every_tick(ULONG) {
    std::uint32_t bit = kHighBit;
    AppPowerOnStatusSet(bit);
    for (;;) {
        tx_thread_sleep(1);
        ++g_bits.checks;
        if ((gPowerOnStatus & bit) == 0) {
            ++g_bits.lost;
        }
        gPowerOnStatus = gPowerOnStatus & ~bit; // test code: runs as one piece at this priority
        bit = bit == kHighBit ? kHighBit << 1 : kHighBit;
        AppPowerOnStatusSet(bit);
    }
}

TEST(Publications, StartupBitsOfAPreemptingThreadAreNeverLost) {
    for (const std::uint64_t seed : tlq::test::exploration_seeds()) {
        SCOPED_TRACE(seed);
        g_bits = {};
        tlq::test::run_on_threads(seed, 500 * kMillisecond, [](void*) {
            g_low.start("Misc Thread", 11, set_bits_all_the_time);
            g_high.start("Comm Interface PCB RS485", 7, set_a_fresh_bit_every_tick);
        });
        EXPECT_GT(g_bits.checks, 45u);
        EXPECT_EQ(0u, g_bits.lost);
    }
}

// ----- the persistence status -----
//
// The Misc thread publishes the status of the configuration store while the operator interface
// and the qualification service read it. A reader must get one whole status, or (after three
// tries against a writer in the middle of an update) all zeros, never a mix of two.

struct StatusRun {
    unsigned reads;
    unsigned whole;
    unsigned zeros;
    unsigned mixed;
};
StatusRun g_status;

void publish_two_states_in_turn(ULONG) {
    S_ConfigSemanticStatus semantic = {};
    for (std::uint32_t i = 0;; ++i) {
        const bool committed = i % 2u == 0;
        gRamConfig.Sys_UpdateCount = committed ? 10u : 20u;
        gConfigOperational = committed;
        semantic.Findings = committed ? 0u : CONFIG_FINDING_MAIN_TEMP_PROFILE;
        publishConfigStartupStatus(committed, &semantic);
        tlq::test::spend_loop_time();
    }
}

bool is_state(const S_ConfigPersistenceStatus& s, bool committed) {
    if (committed) {
        return s.State == CONFIG_PERSISTENCE_COMMITTED && s.Reason == CONFIG_PERSISTENCE_REASON_NONE &&
               s.HeatingInhibited == 0 && s.RequestedGeneration == 10 && s.CommittedGeneration == 10 &&
               s.Findings == 0;
    }
    return s.State == CONFIG_PERSISTENCE_FAILED_INVALID && s.Reason == CONFIG_PERSISTENCE_REASON_SEMANTIC &&
           s.HeatingInhibited == 1 && s.RequestedGeneration == 20 && s.CommittedGeneration == 0 &&
           s.Findings == CONFIG_FINDING_MAIN_TEMP_PROFILE;
}

void read_the_status_every_tick(ULONG) {
    for (;;) {
        tx_thread_sleep(1);
        S_ConfigPersistenceStatus s;
        AppConfigGetPersistenceStatus(&s);
        ++g_status.reads;
        const S_ConfigPersistenceStatus zero = {};
        if (std::memcmp(&s, &zero, sizeof(s)) == 0) {
            ++g_status.zeros;
        } else if (is_state(s, true) || is_state(s, false)) {
            ++g_status.whole;
        } else {
            ++g_status.mixed;
        }
    }
}

TEST(Publications, PersistenceStatusIsReadWholeOrNotAtAll) {
    for (const std::uint64_t seed : tlq::test::exploration_seeds()) {
        SCOPED_TRACE(seed);
        g_status = {};
        tlq::test::run_on_threads(seed, 500 * kMillisecond, [](void*) {
            g_low.start("Misc Thread", 11, publish_two_states_in_turn);
            g_high.start("HMI Display Thread", 5, read_the_status_every_tick);
        });
        // A reader that preempts the writer in the middle of an update finds it there on every
        // try (the writer cannot go on meanwhile) and gets zeros; otherwise a whole status.
        EXPECT_GT(g_status.reads, 45u);
        EXPECT_GT(g_status.whole, 0u);
        EXPECT_EQ(g_status.reads, g_status.whole + g_status.zeros + g_status.mixed);
        EXPECT_EQ(0u, g_status.mixed);
    }
}

// ----- the configuration copy and its generation stamp -----
//
// A save stamps the live record with its generation and copies it while the operator interface
// may be editing it. The copy written to flash must be a record that existed: here the editor
// keeps two distant fields equal, so a torn copy shows as two different values.

struct SaveRun {
    unsigned saves;
    unsigned torn;
    unsigned edits;
};
SaveRun g_save;

void save_all_the_time(ULONG) {
    for (;;) {
        if (SaveConfigToEeprom()) {
            ++g_save.saves;
            const S_Config& saved = configBlock(1)->Copy.Record;
            if (saved.Sys_SerialNumber != saved.Log_LastFmtTimestamp ||
                mConfigWorkA.Sys_SerialNumber != mConfigWorkA.Log_LastFmtTimestamp) {
                ++g_save.torn;
            }
        }
        tlq::test::spend_loop_time();
    }
}

void edit_every_tick(ULONG) {
    for (std::uint32_t value = 1;; ++value) {
        tx_thread_sleep(1);
        gRamConfig.Sys_SerialNumber = value; // test code: both fields in one piece
        gRamConfig.Log_LastFmtTimestamp = value;
        ++g_save.edits;
    }
}

TEST(Publications, ConfigurationIsStampedAndCopiedWhole) {
    tlq::test::TempDir dir;
    sim::board().config().data_dir = dir.path();
    for (const std::uint64_t seed : tlq::test::exploration_seeds()) {
        SCOPED_TRACE(seed);
        g_save = {};
        tlq::test::run_on_threads(seed, kSecond, [](void*) {
            ASSERT_TRUE(sim::board().power_on(sim::ResetKind::PowerOn));
            sim::board().data_flash().timing() = {0, 0}; // saves as fast as the code runs
            g_flash_hp.p_api->open(g_flash_hp.p_ctrl, g_flash_hp.p_cfg);
            g_crc.p_api->open(g_crc.p_ctrl, g_crc.p_cfg);
            gRamConfig = tlq::test::configured_record(5);
            gRamConfig.Log_LastFmtTimestamp = gRamConfig.Sys_SerialNumber;
            gConfigOperational = true;
            g_low.start("Misc Thread", 11, save_all_the_time);
            g_high.start("HMI Display Thread", 5, edit_every_tick);
        });
        EXPECT_GT(g_save.saves, 50u);
        EXPECT_GT(g_save.edits, 90u);
        EXPECT_EQ(0u, g_save.torn);
    }
}

// ----- the PID tuning hand-over -----
//
// The control thread fills one tuning buffer while the USB thread writes the other to a drive. A
// buffer handed over is never written again until the USB thread says its save ended, and the
// words naming it do not change meanwhile: when the drive is slower than the samples, a full buffer
// waits for the save and the samples that find both buffers taken are counted, never mixed. Here a sample
// comes every tick and the drive takes two ticks a record.

struct TuneRun {
    unsigned saved;
    unsigned mixed;
};
TuneRun g_tune;

void sample_every_tick(ULONG) {
    PidTuneRecordingStart();
    for (;;) {
        tx_thread_sleep(1);
        // As the control thread's pass begins: the start request, then the sample.
        pidTuneServiceRequests();
        const float t = static_cast<float>(gRecordTuneSeconds + 1u); // the sample's own second
        pidTuneRecordSample(t, 1, 2, 3, 4, 0.5f, -0.25f, 0);
    }
}

void save_slowly(ULONG) {
    static S_PidTuneRecord copy[PID_TUNE_BUFFER_CAPACITY];
    for (;;) {
        tx_thread_sleep(5);
        if (gIsWritePidTuningFile == 0u) {
            continue;
        }
        gIsWritePidTuningFile = 0;
        const std::uint32_t buffer = gBufferToSave;
        const std::uint32_t records = gRecordsToSave;
        const S_PidTuneRecord* source = buffer == 1u ? gTuneRecBuf_1 : gTuneRecBuf_2;
        for (std::uint32_t i = 0; i < records && i < PID_TUNE_BUFFER_CAPACITY; ++i) {
            tx_sim_block_for(20 * kMillisecond); // the drive takes its time for every record
            copy[i] = source[i];
        }
        bool whole = records == PID_TUNE_RECORDS_PER_BUFFER && buffer == gBufferToSave;
        for (std::uint32_t i = 0; whole && i < records; ++i) {
            whole = copy[i].Second == copy[0].Second + i &&
                    copy[i].ActualTemp == static_cast<float>(copy[i].Second);
        }
        ++(whole ? g_tune.saved : g_tune.mixed);
        PidTuneSaveFinished();
    }
}

TEST(Publications, TuningBuffersAreHandedOverWholeOrDropped) {
    for (const std::uint64_t seed : tlq::test::exploration_seeds()) {
        SCOPED_TRACE(seed);
        g_tune = {};
        tlq::test::run_on_threads(seed, 12 * kSecond, [](void*) {
            g_high.start("Control Thread", 6, sample_every_tick);
            g_low.start("USB Thread", 13, save_slowly);
        });
        EXPECT_GE(g_tune.saved, 5u) << g_tune.mixed << " mixed, " << gTuneRecordsDropped << " dropped";
        EXPECT_EQ(0u, g_tune.mixed);
        EXPECT_GT(gTuneRecordsDropped, 0u);
    }
}

// ----- the integral's preset -----
//
// A change of the set point (operator interface) recomputes the integral limit and presets the
// integral below it, while the control thread may be in the middle of a step that read the
// integral before. The step must not write its own result over the preset. The door is held open
// here, so a step keeps the integral as it found it: any other value is a lost preset.

struct PresetRun {
    unsigned presets;
    unsigned lost;
};
PresetRun g_preset;

void step_all_the_time(ULONG) {
    for (;;) {
        heaterControlStep();
        tlq::test::spend_loop_time();
    }
}

void change_the_set_point_every_tick(ULONG) {
    float expected = main_iTerm;
    for (bool high = true;; high = !high) {
        tx_thread_sleep(1);
        if (main_iTerm != expected) {
            ++g_preset.lost;
        }
        gRamConfig.MainTemp_SetPoint = high ? 60.0f : 30.0f;
        calculateTemperatureControlPoints();
        expected = mainTempIntegralLimit(gRamConfig.MainTemp_SetPoint) - MAIN_TEMP_ITERM_PRESET_BELOW_LIMIT;
        ++g_preset.presets;
    }
}

TEST(Publications, IntegralPresetIsNotOverwrittenByARunningStep) {
    for (const std::uint64_t seed : tlq::test::exploration_seeds()) {
        SCOPED_TRACE(seed);
        g_preset = {};
        tlq::test::run_on_threads(seed, 500 * kMillisecond, [](void*) {
            AppConfigBuildFactoryDefaults(&gRamConfig, 0);
            gConfigOperational = true;
            gIsMainTempValid = 1;
            gCurrentMainTemp = 37.0f;
            gIsDoorOpen = 1;
            calculateTemperatureControlPoints();
            g_low.start("Control Thread", 6, step_all_the_time);
            g_high.start("HMI Display Thread", 5, change_the_set_point_every_tick);
        });
        EXPECT_GT(g_preset.presets, 45u);
        EXPECT_EQ(0u, g_preset.lost);
    }
}

// ----- the SD log queue's counters -----
//
// The control thread and the System Monitor submit records, and the SD Card Thread counts the
// records it cannot store, all in the same counters. Without a queue every submission is counted
// as dropped: no count may be lost.

struct CountRun {
    unsigned started;  // calls begun
    unsigned finished; // calls returned (the run may end in the middle of one)
};
CountRun g_counts;

void count_all_the_time(ULONG) {
    for (;;) {
        ++g_counts.started;
        SdCardCountDroppedLogRecord();
        ++g_counts.finished;
        tlq::test::spend_loop_time();
    }
}

void submit_every_tick(ULONG) {
    S_LogRecord record = {};
    for (;;) {
        tx_thread_sleep(1);
        ++g_counts.started;
        SdCardSubmitLogRecord(&record);
        ++g_counts.finished;
    }
}

TEST(Publications, LogQueueCountersLoseNoCount) {
    for (const std::uint64_t seed : tlq::test::exploration_seeds()) {
        SCOPED_TRACE(seed);
        g_counts = {};
        tlq::test::run_on_threads(seed, 500 * kMillisecond, [](void*) {
            g_low.start("SD Card Thread", 14, count_all_the_time);
            g_middle.start("System Monitor Thread", 8, submit_every_tick);
            g_high.start("Control Thread", 6, submit_every_tick);
        });
        EXPECT_GT(g_counts.finished, 100u);
        EXPECT_LE(g_counts.finished, gSdLogRecordsDropped);
        EXPECT_GE(g_counts.started, gSdLogRecordsDropped);
    }
}

// ----- the CRC unit -----
//
// The configuration commit (Misc thread) and the System Monitor both use the CRC unit, whose
// running value sits in its registers while it is fed. Every calculation is one piece, so each
// thread gets the CRC of its own data, however the calculations fall in time.

struct CrcRun {
    unsigned calculations;
    unsigned wrong;
};
CrcRun g_crc_run;

alignas(4) std::uint8_t g_config_bytes[2044];
alignas(4) std::uint8_t g_nvram_bytes[1028];

void check_crc(const std::uint8_t* bytes, std::uint32_t words, std::uint32_t seed) {
    ++g_crc_run.calculations;
    if (AppCrc32Words(bytes, words, seed) != tlq::test::reference_crc(bytes, 4u * words, seed)) {
        ++g_crc_run.wrong;
    }
}

void crc_all_the_time(ULONG) {
    for (;;) {
        check_crc(g_config_bytes, sizeof(g_config_bytes) / 4u, 0);
        tlq::test::spend_loop_time();
    }
}

void crc_every_tick(ULONG) {
    for (;;) {
        tx_thread_sleep(1);
        check_crc(g_nvram_bytes, sizeof(g_nvram_bytes) / 4u, 59);
    }
}

TEST(Publications, CrcUnitCalculationsOfTwoThreadsDoNotMix) {
    for (std::size_t i = 0; i < sizeof(g_config_bytes); ++i) {
        g_config_bytes[i] = static_cast<std::uint8_t>(i * 7u + 3u);
    }
    for (std::size_t i = 0; i < sizeof(g_nvram_bytes); ++i) {
        g_nvram_bytes[i] = static_cast<std::uint8_t>(i * 13u + 1u);
    }
    tlq::test::TempDir dir;
    sim::board().config().data_dir = dir.path();
    for (const std::uint64_t seed : tlq::test::exploration_seeds()) {
        SCOPED_TRACE(seed);
        g_crc_run = {};
        tlq::test::run_on_threads(seed, 300 * kMillisecond, [](void*) {
            ASSERT_TRUE(sim::board().power_on(sim::ResetKind::PowerOn));
            g_crc.p_api->open(g_crc.p_ctrl, g_crc.p_cfg);
            g_low.start("Misc Thread", 11, crc_all_the_time);
            g_high.start("System Monitor Thread", 8, crc_every_tick);
        });
        EXPECT_GT(g_crc_run.calculations, 1000u);
        EXPECT_EQ(0u, g_crc_run.wrong);
    }
}

} // namespace
