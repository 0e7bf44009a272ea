// The alarm slots between the System Monitor, which changes them, and the operator interface, which
// copies them at a higher priority: a copy is always one whole state of both slots, also when the
// reader preempts the monitor in the middle of a change (tests/support/exploration.h).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/AppVariables.h"
#include "core/AppVeeprom.h"
#include "door/DoorSensing.h"
#include "sdcard/SdCardPublication.h"
#include "supervision/AlarmSlots.h"
#include "supervision/AppAlarms.h"
#include "tests/support/exploration.h"

namespace {

using tlq::test::ScenarioThread;

ScenarioThread g_monitor;
ScenarioThread g_screen;

struct AlarmCopies {
    unsigned copies;
    unsigned torn;
    unsigned mid_change; // copies begun while the monitor was in the middle of a change
};
AlarmCopies g_copies;

// The door opens and closes at every step: the door slot goes between "just opened" (information,
// one second) and no alarm (no seconds).
void step_the_door_alarm_all_the_time(ULONG) {
    for (std::uint32_t i = 0;; ++i) {
        gIsDoorOpen = i % 2u == 0 ? 1u : 0u;
        serviceDoorAlarmMonitor();
        tlq::test::spend_loop_time();
    }
}

void copy_the_slots_every_tick(ULONG) {
    for (;;) {
        tx_thread_sleep(1);
        g_copies.mid_change += (gAlarmsSequence & 1u) != 0 ? 1 : 0;
        S_Alarms copy[ALARM_NUM_OF_ALARM_TYPES];
        AlarmsCopy(copy);
        ++g_copies.copies;
        const S_Alarms& door = copy[ALARM_TYPE_DOOR_OPEN];
        const bool whole = door.AlarmType == ALARM_TYPE_DOOR_OPEN &&
                           ((door.AlarmState == ALARM_NO_ALARM && door.AlarmSeconds == 0) ||
                            (door.AlarmState == ALARM_IN_SHOW_INFO && door.AlarmSeconds == 1));
        g_copies.torn += whole ? 0 : 1;
    }
}

TEST(Publications, AlarmSlotsAreCopiedWholeWhenTheReaderPreemptsAChange) {
    // The default model offers only the platform's own interrupt points, where few ticks fall:
    // a few seeds (a few CPU speeds) give the reader its chances there.
    std::vector<std::uint64_t> seeds = tlq::test::exploration_seeds();
    while (!tx_sim_explore_built() && seeds.size() < 6) {
        seeds.push_back(seeds.back() + 1);
    }
    unsigned mid_change = 0;
    for (const std::uint64_t seed : seeds) {
        SCOPED_TRACE(seed);
        g_copies = {};
        tlq::test::run_on_threads(seed, 2 * sim::kSecond, [](void*) {
            AppConfigBuildFactoryDefaults(&gRamConfig, 0);
            alarmsStart();
            g_monitor.start("System Monitor Thread", 8, step_the_door_alarm_all_the_time);
            g_screen.start("HMI Display Thread", 5, copy_the_slots_every_tick);
        });
        // The reader waits a tick whenever it comes in during a change; the monitor changes the slots
        // all the time, for longer when exploring, where its code costs CPU time.
        EXPECT_GE(g_copies.copies, tx_sim_explore_built() ? 20u : 150u);
        EXPECT_EQ(0u, g_copies.torn);
        mid_change += g_copies.mid_change;
    }
    // The protection was put to the test: the reader came in during a change, and waited.
    EXPECT_GT(mid_change, 0u);
}

// The System Monitor stopped in the middle of a change (the counter left odd, the door slot half
// written): the reader gives it a few ticks, then goes on with the last whole copy it took, so that
// the screens that read the slots go on too.
ScenarioThread g_stopped_monitor;
ScenarioThread g_reader;
struct StoppedChange {
    S_Alarms before[ALARM_NUM_OF_ALARM_TYPES];
    S_Alarms during[ALARM_NUM_OF_ALARM_TYPES];
    bool returned;
    ULONG ticks;
};
StoppedChange g_stopped;

TEST(Publications, AReaderKeepsItsLastWholeCopyWhileAChangeStaysOpen) {
    g_stopped = {};
    tlq::test::run_on_threads(1, 2 * sim::kSecond, [](void*) {
        AppConfigBuildFactoryDefaults(&gRamConfig, 0);
        alarmsStart();
        g_stopped_monitor.start("System Monitor Thread", 8, [](ULONG) {
            gIsDoorOpen = 1;
            serviceDoorAlarmMonitor(); // a whole change: the door just opened
            tx_thread_sleep(10);
            alarmsWriteBegin();
            gAlarms[ALARM_TYPE_DOOR_OPEN].AlarmState = ALARM_IN_ALARM; // ... and no more of it
            for (;;) {
                tx_thread_sleep(1000);
            }
        });
        g_reader.start("HMI Display Thread", 5, [](ULONG) {
            tx_thread_sleep(5);
            AlarmsCopy(g_stopped.before);
            tx_thread_sleep(10);
            const ULONG start = tx_time_get();
            AlarmsCopy(g_stopped.during);
            g_stopped.ticks = tx_time_get() - start;
            g_stopped.returned = true;
        });
    });
    ASSERT_TRUE(g_stopped.returned) << "the reader waits for the change's end";
    EXPECT_LT(g_stopped.ticks, static_cast<ULONG>(SD_CARD_PUBLICATION_FEW_TRIES));
    EXPECT_EQ(ALARM_IN_SHOW_INFO, g_stopped.before[ALARM_TYPE_DOOR_OPEN].AlarmState);
    EXPECT_EQ(0, std::memcmp(g_stopped.before, g_stopped.during, sizeof(g_stopped.during)));
}

} // namespace
