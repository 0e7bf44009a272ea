// Boots of the whole firmware on the simulated board: threads, start-up gate, start-up hook,
// configuration at power-on, the 1 ms timebase, and stops of the processor.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/AppVariables.h"
#include "core/AppVeeprom.h"
#include "clock/RtcClock.h"
#include "synergy_gen/Thread_Com485.h"
#include "synergy_gen/Thread_Controller.h"
#include "synergy_gen/Thread_DoorSw.h"
#include "synergy_gen/Thread_HMI.h"
#include "synergy_gen/Thread_Misc.h"
#include "synergy_gen/Thread_SdCard.h"
#include "synergy_gen/Thread_SystemMonitor.h"
#include "synergy_gen/Thread_Usb.h"
#include "synergy_gen/common_data.h"
#include "synergy_gen/hal_data.h"
#include "core/hal_entry.h"
#include "synergy_gen/message_data.h"
#include "platform/frameworks/host/frameworks_host.h"
#include "platform/fs/host/fx_host.h"
#include "platform/kernel/host/tx_sim.h"
#include "sim/board/board.h"
#include "sim/board/firmware_boot.h"
#include "Board/Jrw_Qspi.h"
#include "Board/bsp_qspi.h"
#include "Board/bsp_sdram.h"
#include "tests/support/config_images.h"
#include "tests/support/exploration.h"
#include "tests/support/firmware_scenario.h"
#include "tests/support/monitor_release.h"
#include "tests/support/temp_dir.h"

namespace {

using sim::kMillisecond;
using sim::kSecond;

constexpr unsigned kThreads = 8;
// The platform's own threads, created after the application's: the USB host stack's, the touch
// panel's and the GUI's.
constexpr unsigned kPlatformThreads = 3;

struct ThreadRow {
    const char* name;
    UINT priority;
    std::size_t stack;
};

// Creation order, names, stacks and priorities.
constexpr ThreadRow kThreadTable[kThreads] = {
    {"HMI Display Thread", 5, 2048}, {"Comm Interface PCB RS485", 7, 1024},
    {"Control Thread", 6, 1024},     {"System Monitor Thread", 8, 1024},
    {"Misc Thread", 11, 1024},       {"USB Thread", 13, 8192},
    {"SD Card Thread", 14, 4096},    {"Door Switch Thread", 16, 1024},
};

struct StartupReport {
    std::size_t thread_count;     // the application's threads, created before the scheduler starts
    std::size_t platform_threads; // threads the platform adds later, all of them known below
    char names[kThreads][32];
    UINT priorities[kThreads];
    ULONG run_counts[kThreads];
    bool stack_filled[kThreads]; // the thread's own stack was handed to the kernel, whole
    std::size_t stack_bytes[kThreads];
    bool gate_done;
    std::uint32_t gate_thread_count;
    ULONG gate_semaphore_count;
    unsigned file_system_starts;
    char file_system_started_by[32];
    unsigned message_framework_opens;
    ULONG queue_capacity[2];
    char queue_names[2][40];
    std::uint32_t power_on_status;
    std::uint32_t system_errors;
    std::uint32_t hardware_version;
    std::uint32_t ms_ticks;
    std::uint32_t seconds2017;
    std::uint32_t sd_card_state;
    std::uint32_t sd_card_last_status;
    S_ConfigSemanticStatus config_status;
    S_ConfigPersistenceStatus persistence;
    bool operational;
    S_Config loaded;
    bool valid0;
    bool valid1;
    bool copies_equal;
    std::uint64_t erases;
    std::uint64_t writes;
    // Heater pulses: start and length of each time P203 was high.
    std::size_t heater_pulses;
    sim::Nanos pulse_start[4];
    sim::Nanos pulse_length[4];
};

void report_startup() {
    StartupReport r;
    std::memset(&r, 0, sizeof(r));
    // Threads the platform creates once the application runs.
    const char* const platform_names[] = {"ux_host_stack", "Touch Panel Thread", "GUI System Thread"};
    r.thread_count = tx_sim_thread_count();
    for (std::size_t i = kThreads; i < tx_sim_thread_count(); ++i) {
        for (const char* name : platform_names) {
            if (std::strcmp(tx_sim_thread(i)->tx_thread_name, name) == 0) {
                --r.thread_count;
                ++r.platform_threads;
            }
        }
    }
    for (std::size_t i = 0; i < kThreads && i < r.thread_count; ++i) {
        const TX_THREAD* t = tx_sim_thread(i);
        std::strncpy(r.names[i], t->tx_thread_name, sizeof(r.names[i]) - 1);
        r.priorities[i] = t->tx_thread_priority;
        r.run_counts[i] = t->tx_thread_run_count;
    }
    const std::uint8_t* const stacks[kThreads] = {
        Thread_HMI_stack,  Thread_Com485_stack, Thread_Controller_stack, Thread_SystemMonitor_stack,
        Thread_Misc_stack, Thread_Usb_stack,    Thread_SdCard_stack,     Thread_DoorSw_stack};
    const std::size_t sizes[kThreads] = {sizeof(Thread_HMI_stack),        sizeof(Thread_Com485_stack),
                                         sizeof(Thread_Controller_stack), sizeof(Thread_SystemMonitor_stack),
                                         sizeof(Thread_Misc_stack),       sizeof(Thread_Usb_stack),
                                         sizeof(Thread_SdCard_stack),     sizeof(Thread_DoorSw_stack)};
    for (unsigned i = 0; i < kThreads; ++i) {
        r.stack_bytes[i] = sizes[i];
        r.stack_filled[i] = true;
        for (std::size_t b = 0; b < sizes[i]; ++b) {
            r.stack_filled[i] = r.stack_filled[i] && stacks[i][b] == 0xEF;
        }
    }
    r.gate_done = g_ssp_common_initialized;
    r.gate_thread_count = g_ssp_common_thread_count;
    tx_semaphore_info_get(&g_ssp_common_initialized_semaphore, nullptr, &r.gate_semaphore_count, nullptr,
                          nullptr, nullptr);
    r.file_system_starts = tlq::host::fx_system_initialize_count();
    std::strncpy(r.file_system_started_by, tlq::host::fx_system_initialize_caller(),
                 sizeof(r.file_system_started_by) - 1);
    r.message_framework_opens = tlq::host::message_framework_open_count();
    TX_QUEUE* const queues[2] = {&Thread_HMI_message_queue, &Thread_Misc_message_queue};
    for (int q = 0; q < 2; ++q) {
        const CHAR* name = "";
        tx_queue_info_get(queues[q], &name, nullptr, &r.queue_capacity[q], nullptr, nullptr, nullptr);
        std::strncpy(r.queue_names[q], name, sizeof(r.queue_names[q]) - 1);
    }
    r.power_on_status = gPowerOnStatus;
    r.system_errors = gMainSystemErrors;
    r.hardware_version = gHardwareVersion;
    r.ms_ticks = gMsTicks;
    r.seconds2017 = gSeconds2017;
    r.sd_card_state = gSdCardState;
    r.sd_card_last_status = gSdCardLastStatus;
    r.config_status = gConfigSemanticStatus;
    AppConfigGetPersistenceStatus(&r.persistence);
    r.operational = AppConfigIsOperational();
    r.loaded = gRamConfig;
    r.valid0 = configBlockIsValid(0);
    r.valid1 = configBlockIsValid(1);
    r.copies_equal = std::memcmp(configBlock(0), configBlock(1), VEEPROM_SIZEOF_STRUCTURE) == 0;
    r.erases = sim::board().data_flash().erase_count();
    r.writes = sim::board().data_flash().write_count();
    sim::Nanos rise = 0;
    for (const sim::IoPorts::Edge& e : sim::board().ports().edges(sim::kPinHeater)) {
        if (e.level) {
            rise = e.time;
        } else if (r.heater_pulses < 4) {
            r.pulse_start[r.heater_pulses] = rise;
            r.pulse_length[r.heater_pulses] = e.time - rise;
            ++r.heater_pulses;
        }
    }
    sim::boot_report(&r, sizeof(r));
}

class Startup : public ::testing::Test {
  protected:
    void SetUp() override {
        sim::board().config().data_dir = dir.path();
        sim::board().config().hardware_version = 0;
    }

    // Boots the firmware for `run_for`; on each whole second `each_second` may act.
    sim::BootResult boot(sim::Nanos run_for, void (*each_second)() = nullptr) {
        static void (*g_each_second)() = nullptr;
        static sim::Nanos g_run_for = 0;
        g_each_second = each_second;
        g_run_for = run_for;
        return harness.boot(sim::ResetKind::PowerOn, [] {
            sim::board().ports().watch(sim::kPinHeater);
            sim::FirmwareRun run;
            run.run_for = g_run_for;
            if (g_each_second != nullptr) {
                run.each_second = g_each_second;
            }
            run.at_end = report_startup;
            sim::run_firmware(sim::ResetKind::PowerOn, run);
        });
    }

    StartupReport report() {
        StartupReport r;
        std::memset(&r, 0, sizeof(r));
        const std::string bytes = harness.report();
        EXPECT_EQ(sizeof(r), bytes.size());
        if (bytes.size() == sizeof(r)) {
            std::memcpy(&r, bytes.data(), sizeof(r));
        }
        return r;
    }

    tlq::test::TempDir dir;
    sim::BootHarness harness{64 * 1024};
};

TEST_F(Startup, FirstBootOnAnEmptyDataFolderThenASecondBootLoadsTheSavedRecord) {
    ASSERT_EQ(sim::BootEnd::Deadline, boot(10 * kSecond).end);
    StartupReport r = report();

    // The eight threads in the table's order, each with its stack handed over whole; the
    // platform's own threads come after them.
    ASSERT_EQ(kThreads, r.thread_count);
    EXPECT_EQ(kPlatformThreads, r.platform_threads);
    for (unsigned i = 0; i < kThreads; ++i) {
        SCOPED_TRACE(kThreadTable[i].name);
        EXPECT_STREQ(kThreadTable[i].name, r.names[i]);
        EXPECT_EQ(kThreadTable[i].priority, r.priorities[i]);
        EXPECT_EQ(kThreadTable[i].stack, r.stack_bytes[i]);
        EXPECT_TRUE(r.stack_filled[i]);
        EXPECT_GE(r.run_counts[i], 2u); // through the gate and into its own loop
    }
    // The HMI thread went through the gate first and ran the common start, once; the others were
    // let through and did not run it again.
    EXPECT_STREQ("HMI Display Thread", r.file_system_started_by);
    EXPECT_EQ(1u, r.file_system_starts);
    EXPECT_EQ(1u, r.message_framework_opens);
    EXPECT_TRUE(r.gate_done);
    EXPECT_EQ(0u, r.gate_thread_count);
    EXPECT_EQ(0u, r.gate_semaphore_count);
    EXPECT_STREQ("HMI Display Thread Message Queue", r.queue_names[0]);
    EXPECT_STREQ("Misc Thread Message Queue", r.queue_names[1]);
    EXPECT_EQ(16u, r.queue_capacity[0]);
    EXPECT_EQ(16u, r.queue_capacity[1]);

    // All eight start-up bits: the threads, the configuration load and the NV RAM read; the
    // start-up records follow (supervision tests).
    EXPECT_EQ(POWER_ON_SAVE_POWER_OFF_MASK,
              r.power_on_status & ~(POWER_ON_POWER_OFF_LOG_SAVED | POWER_ON_POWER_ON_LOG_SAVED));
    // The slot is empty: the SD card service reports no usable card.
    EXPECT_EQ(static_cast<std::uint32_t>(SYS_ERR_BIT_SD_CARD_SYSTEM), r.system_errors);
    EXPECT_EQ(0u, r.hardware_version);
    EXPECT_EQ(SD_CARD_STATE_UNAVAILABLE, r.sd_card_state);
    EXPECT_NE(0xFFFFFFFFu, r.sd_card_last_status); // the SD media open at start failed and said so

    // The configuration was rebuilt from the factory defaults and committed to both copies.
    S_Config defaults;
    AppConfigBuildFactoryDefaults(&defaults, 0);
    EXPECT_TRUE(tlq::test::same_bytes(tlq::test::record_bytes(defaults), tlq::test::record_bytes(r.loaded)));
    EXPECT_EQ(CONFIG_EVENT_FACTORY_DEFAULTS, r.config_status.StartupEvents);
    EXPECT_TRUE(r.operational);
    EXPECT_EQ(CONFIG_PERSISTENCE_COMMITTED, r.persistence.State);
    EXPECT_TRUE(r.valid0 && r.valid1 && r.copies_equal);
    EXPECT_EQ(64u, r.erases);
    EXPECT_EQ(64u, r.writes);
    // The commit ran with interrupts off before the scheduler started; the 1 ms interrupts
    // that fell due meanwhile were taken once.
    EXPECT_GT(r.ms_ticks, 9900u);
    EXPECT_LT(r.ms_ticks, 9999u);
    // The Misc thread found the real-time clock never started: it runs from its default time.
    EXPECT_GE(r.seconds2017, RTC_DEFAULT_JRW_SECONDS + 8);
    EXPECT_LE(r.seconds2017, RTC_DEFAULT_JRW_SECONDS + 9);

    // A second power-on, after the first run, loads the saved record and writes nothing.
    sim::board().config().hardware_version = 5;
    sim::board().config().world_time_at_power_on = 10 * kSecond;
    ASSERT_EQ(sim::BootEnd::Deadline, boot(10 * kSecond).end);
    r = report();
    EXPECT_TRUE(tlq::test::same_bytes(tlq::test::record_bytes(defaults), tlq::test::record_bytes(r.loaded)));
    EXPECT_EQ(0u, r.config_status.StartupEvents);
    EXPECT_TRUE(r.operational);
    EXPECT_EQ(CONFIG_PERSISTENCE_COMMITTED, r.persistence.State);
    EXPECT_EQ(1u, r.persistence.CommittedGeneration);
    EXPECT_EQ(0u, r.erases + r.writes);
    // The 1 ms timer starts after the QSPI and SDRAM start, a fraction of a millisecond in.
    EXPECT_EQ(9999u, r.ms_ticks);
    // The clock ran on from the first run (started a second into it, after its oscillator).
    EXPECT_GE(r.seconds2017, RTC_DEFAULT_JRW_SECONDS + 17);
    EXPECT_LE(r.seconds2017, RTC_DEFAULT_JRW_SECONDS + 19);
    EXPECT_EQ(5u, r.hardware_version);
}

// The heater pin follows the on-time written at each second, through the 1 ms timer. The test
// writes the on-times itself, so the control loop is stopped first (and the System Monitor
// released by the test in its place).
TEST_F(Startup, HeaterFollowsTheOnTimeOfEachSecond) {
    ASSERT_EQ(sim::BootEnd::Deadline,
              boot(4 * kSecond, [] {
                  g_control_timer.p_api->stop(g_control_timer.p_ctrl);
                  if (sim::clock().now() == 1 * kSecond) {
                      tlq::test::release_monitor_each_second();
                  }
                  const sim::Nanos t = sim::clock().now();
                  gTlqMainHeaterOnTicks = t == 1 * kSecond ? 300 : t == 2 * kSecond ? 1000 : 0;
              }).end);
    const StartupReport r = report();
    // On from the first millisecond interrupt after each control step, for the on-time.
    ASSERT_EQ(2u, r.heater_pulses);
    EXPECT_EQ(300 * kMillisecond, r.pulse_length[0]);
    EXPECT_EQ(1000 * kMillisecond, r.pulse_length[1]);
    EXPECT_GT(r.pulse_start[0], 1 * kSecond);
    EXPECT_LE(r.pulse_start[0], 1 * kSecond + kMillisecond);
    EXPECT_EQ(r.pulse_start[0] + kSecond, r.pulse_start[1]);
}

// A driver that fails to open at start-up is recorded in the system error word; start-up goes on
// and the configuration is loaded. Each row first boots a healthy unit, then boots it again with
// the fault.
TEST_F(Startup, DriverFailuresAreRecordedAndStartupGoesOn) {
    struct Case {
        const char* name;
        void (*inject)();
        bool ms_timer_runs;
        bool stored; // the saved record is still loaded from flash
    };
    const Case cases[] = {
        {"flash driver open", [] { sim::board().data_flash().faults().open_fails = true; }, true, true},
        {"flash clock update", [] { sim::board().data_flash().faults().clock_update_fails = true; }, true,
         true},
        {"1 ms timer open", [] { sim::board().ms_timer().faults().open_fails = true; }, false, true},
        {"CRC unit open", [] { sim::board().crc().faults().open_fails = true; }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tlq::test::TempDir unit_dir;
        sim::board().config().data_dir = unit_dir.path();
        ASSERT_EQ(sim::BootEnd::Deadline, boot(2 * kSecond).end);
        const StartupReport healthy = report();
        constexpr std::uint32_t kNoCard = SYS_ERR_BIT_SD_CARD_SYSTEM; // the slot is empty
        ASSERT_EQ(0u, healthy.system_errors & ~kNoCard);

        c.inject();
        ASSERT_EQ(sim::BootEnd::Deadline, boot(2 * kSecond).end);
        sim::board().data_flash().faults() = {};
        sim::board().ms_timer().faults() = {};
        sim::board().crc().faults() = {};
        const StartupReport r = report();
        EXPECT_EQ(static_cast<std::uint32_t>(SYS_ERR_BIT_INITIALIZE_SYSTEM), r.system_errors & ~kNoCard);
        EXPECT_EQ(kThreads, r.thread_count);
        EXPECT_TRUE(tlq::test::same_bytes(tlq::test::record_bytes(healthy.loaded),
                                          tlq::test::record_bytes(r.loaded)));
        EXPECT_EQ(0u, r.erases + r.writes);
        EXPECT_TRUE(r.operational);
        EXPECT_NE(0u, r.power_on_status & POWER_ON_EEPROM_OK);
        EXPECT_EQ(c.ms_timer_runs ? 1999u : 0u, r.ms_ticks);
    }
}

// A unit whose flash driver does not open at its first power-on runs on the defaults in RAM,
// without heating, and reports the storage failure.
TEST_F(Startup, FirstBootWithoutAFlashDriverRunsOnDefaultsWithoutHeating) {
    sim::board().data_flash().faults().open_fails = true;
    ASSERT_EQ(sim::BootEnd::Deadline, boot(1 * kSecond).end);
    sim::board().data_flash().faults() = {};
    const StartupReport r = report();
    EXPECT_EQ(CONFIG_EVENT_FACTORY_DEFAULTS | CONFIG_EVENT_STORAGE_FAILURE, r.config_status.StartupEvents);
    EXPECT_FALSE(r.operational);
    EXPECT_EQ(CONFIG_PERSISTENCE_FAILED_STORAGE, r.persistence.State);
    EXPECT_EQ(1u, r.persistence.HeatingInhibited);
    EXPECT_FALSE(r.valid0 || r.valid1);
}

// A failed open of a platform object halts the processor. The halt first makes sure the
// watchdog runs, so the unit resets instead of staying stopped.
TEST_F(Startup, FailedPlatformStartResetsTheUnitThroughTheWatchdog) {
    struct Case {
        const char* name;
        bool tlq::host::FrameworkFaults::*fault;
    };
    const Case cases[] = {
        {"message framework", &tlq::host::FrameworkFaults::message_open_fails},
        {"touch panel framework", &tlq::host::FrameworkFaults::touch_panel_open_fails},
        {"audio playback framework", &tlq::host::FrameworkFaults::audio_playback_open_fails},
    };
    const sim::Nanos watchdog_timeout = 16384ull * 8192ull * kSecond / 60'000'000ull;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tlq::host::framework_faults().*c.fault = true;
        const sim::BootResult result = boot(10 * kSecond);
        tlq::host::framework_faults() = {};
        EXPECT_EQ(sim::BootEnd::WatchdogReset, result.end);
        EXPECT_GE(result.virtual_time, watchdog_timeout);
        EXPECT_LT(result.virtual_time, watchdog_timeout + 100 * kMillisecond);
    }
}

// The fatal stop: heater off, watchdog started, processor halted; the watchdog resets the unit.
TEST_F(Startup, FatalStopTurnsTheHeaterOffAndResetsTheUnit) {
    struct Seen {
        bool halted;
        bool heater_on_before;
        bool heater_on_after;
        std::uint32_t fatal_error;
        std::uint32_t watchdog_enabled;
    };
    const sim::BootResult result = harness.boot(sim::ResetKind::PowerOn, [] {
        tx_sim_reset();
        sim::board().power_on(sim::ResetKind::PowerOn);
        g_ioport.p_api->init(&g_bsp_pin_cfg);
        sim::board().ports().watch(sim::kPinHeater);
        g_ms_timer.p_api->open(g_ms_timer.p_ctrl, g_ms_timer.p_cfg);
        g_ms_timer.p_api->start(g_ms_timer.p_ctrl);
        gTlqMainHeaterOnTicks = 100000;
        sim::clock().schedule_hardware(
            2 * kSecond, 0,
            [](void*) {
                Seen seen = {
                    tx_sim_cpu_halted(), sim::board().ports().level_at(sim::kPinHeater, 499 * kMillisecond),
                    sim::board().ports().read(sim::kPinHeater), gLastFatalError, gIsWatchdogTimerEnabled};
                sim::boot_report(&seen, sizeof(seen));
            },
            nullptr, "look");
        tx_sim_set_deadline(10 * kSecond);
        tx_sim_kernel_enter([](void*) {
            static TX_THREAD thread;
            static std::uint8_t stack[1024];
            tx_thread_create(
                &thread, "HMI Display Thread",
                [](ULONG) {
                    tx_thread_sleep(50);
                    SystemFatalErrorHandler(FATAL_ERROR_GUIX_INIT);
                },
                0, stack, sizeof(stack), 5, 5, 1, TX_AUTO_START);
        });
    });
    EXPECT_EQ(sim::BootEnd::WatchdogReset, result.end);
    // The watchdog's time-out counts from the refresh of the stop (a few register accesses in).
    const sim::Nanos timeout = 16384ull * 8192ull * kSecond / 60'000'000ull;
    EXPECT_GE(result.virtual_time, 500 * kMillisecond + timeout);
    EXPECT_LT(result.virtual_time,
              500 * kMillisecond + timeout + sim::kMicrosecond + tlq::test::code_time_slack());
    Seen seen;
    ASSERT_EQ(sizeof(seen), harness.report().size());
    std::memcpy(&seen, harness.report().data(), sizeof(seen));
    EXPECT_TRUE(seen.halted);
    EXPECT_TRUE(seen.heater_on_before);
    EXPECT_FALSE(seen.heater_on_after);
    EXPECT_EQ(static_cast<std::uint32_t>(FATAL_ERROR_GUIX_INIT), seen.fatal_error);
    EXPECT_EQ(1u, seen.watchdog_enabled);
}

// A memory controller that never finishes a step stops the unit through the fatal stop rather
// than hanging the processor in a poll: the SDRAM controller during the start-up hook (nothing
// after it runs, no thread starts), the QSPI controller when a thread switches the flash back to
// its memory window. The watchdog started by the stop then resets the unit.
TEST_F(Startup, AMemoryControllerThatNeverFinishesEndsInTheFatalStop) {
    struct Seen {
        bool halted;
        std::uint32_t fatal_error;
        std::uint32_t power_on_status;
        std::size_t threads_created;
        std::size_t threads_ran;
        bool heater_on;
    };
    struct Case {
        const char* name;
        void (*before_start)();
        void (*job)();
        std::uint32_t fatal_error;
        std::uint32_t power_on_status;
    };
    const Case cases[] = {
        {"SDRAM controller busy for ever", [] { sim::board().sdram().set_busy_reads(~0u); }, nullptr,
         FATAL_ERROR_SDRAM_INIT, 0},
        {"QSPI controller busy for ever", nullptr,
         [] {
             JrwQspiOpen();
             sim::board().qspi().set_busy_polls(~0u);
             JrwQspiSectorErase(0x480000); // a command that never ends
             JrwQspiClose();
         },
         FATAL_ERROR_QSPI_BUSY, POWER_ON_EEPROM_OK},
    };
    const sim::Nanos timeout = 16384ull * 8192ull * kSecond / 60'000'000ull;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tlq::test::FirmwareScenario scenario;
        scenario.run_for = 10 * kSecond;
        scenario.before_start = c.before_start;
        if (c.job != nullptr) {
            scenario.extra_thread = c.job;
            scenario.extra_priority = 4; // before every firmware thread
        }
        scenario.at.emplace_back(kSecond, [] {
            Seen seen = {tx_sim_cpu_halted(),
                         gLastFatalError,
                         gPowerOnStatus,
                         tx_sim_thread_count(),
                         0,
                         sim::board().ports().read(sim::kPinHeater)};
            for (std::size_t i = 0; i < tx_sim_thread_count(); ++i) {
                seen.threads_ran += tx_sim_thread(i)->tx_thread_run_count != 0 ? 1 : 0;
            }
            sim::boot_report(&seen, sizeof(seen));
        });
        const sim::BootResult r = tlq::test::boot_firmware(harness, sim::ResetKind::PowerOn, scenario);
        EXPECT_EQ(sim::BootEnd::WatchdogReset, r.end);
        // The polls run out after a fraction of a second; the watchdog counts from the stop.
        EXPECT_GT(r.virtual_time, timeout);
        EXPECT_LT(r.virtual_time, timeout + 100 * kMillisecond);
        Seen seen;
        ASSERT_EQ(sizeof(seen), harness.report().size());
        std::memcpy(&seen, harness.report().data(), sizeof(seen));
        EXPECT_TRUE(seen.halted);
        EXPECT_EQ(c.fatal_error, seen.fatal_error);
        EXPECT_FALSE(seen.heater_on);
        if (c.job == nullptr) {
            // Halted in the start-up hook: the threads exist but none ever ran, nothing was loaded.
            EXPECT_EQ(kThreads, seen.threads_created);
            EXPECT_EQ(0u, seen.threads_ran);
            EXPECT_EQ(0u, seen.power_on_status);
        } else {
            EXPECT_NE(0u, seen.power_on_status & c.power_on_status);
        }
    }
}

} // namespace
