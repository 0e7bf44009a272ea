// Scheduling, waiting and timing rules of the simulated kernel that the firmware relies on.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bsp_cpu.h"
#include "platform/kernel/host/tx_sim.h"
#include "tx_api.h"

namespace {

using sim::kMillisecond;
using sim::Nanos;

constexpr Nanos kTick = 10 * kMillisecond;

class Kernel : public ::testing::Test {
  protected:
    static constexpr int kMaxThreads = 8;

    void SetUp() override {
        tx_sim_reset();
        self = this;
    }
    void TearDown() override { tx_sim_reset(); }

    // Creates a thread whose body is `body`; it runs once and ends.
    void thread(int index, const char* name, UINT priority, std::function<void()> body) {
        bodies[index] = std::move(body);
        ASSERT_EQ(TX_SUCCESS, tx_thread_create(&tcbs[index], name, &Kernel::entry, static_cast<ULONG>(index),
                                               stacks[index], sizeof(stacks[index]), priority, priority, 1,
                                               TX_AUTO_START));
    }

    // Defines the objects with `define` (before scheduling, as the application would) and runs
    // until `until`.
    void run(std::function<void()> define, Nanos until) {
        definition = std::move(define);
        tx_sim_set_deadline(until);
        tx_sim_kernel_enter(&Kernel::define_trampoline);
    }

    void note(const std::string& what) {
        log.push_back(what + "@" + std::to_string(sim::clock().now() / 1000));
    }

    static void entry(ULONG index) { self->bodies[index](); }
    static void define_trampoline(void*) { self->definition(); }

    static inline Kernel* self = nullptr;
    std::function<void()> definition;
    std::function<void()> bodies[kMaxThreads];
    TX_THREAD tcbs[kMaxThreads] = {};
    unsigned char stacks[kMaxThreads][256] = {};
    std::vector<std::string> log;
};

// An interrupt that readies a higher-priority thread switches to it when the interrupt returns,
// in the middle of the lower thread's busy wait; the lower thread then finishes its wait.
TEST_F(Kernel, InterruptPutPreemptsAtInterruptExit) {
    static TX_SEMAPHORE sem;
    run(
        [&] {
            tx_semaphore_create(&sem, "sem", 0);
            thread(0, "high", 3, [&] {
                tx_semaphore_get(&sem, TX_WAIT_FOREVER);
                note("high woke");
            });
            thread(1, "low", 10, [&] {
                note("low start");
                tx_sim_busy(5 * kMillisecond);
                note("low end");
            });
            sim::clock().schedule(
                2 * kMillisecond, 0, 1, [](void*) { tx_semaphore_put(&sem); }, nullptr, "irq");
        },
        20 * kMillisecond);
    EXPECT_EQ((std::vector<std::string>{"low start@0", "high woke@2000", "low end@5000"}), log);
}

// Waiters on one semaphore are served in the order they began to wait, whatever their priority.
TEST_F(Kernel, SemaphoreWaitersAreServedFirstInFirstOut) {
    static TX_SEMAPHORE sem;
    run(
        [&] {
            tx_semaphore_create(&sem, "sem", 0);
            const UINT priorities[] = {8, 6, 7};
            for (int i = 0; i < 3; ++i) {
                thread(i, "waiter", priorities[i], [this, i] {
                    tx_thread_sleep(static_cast<ULONG>(i + 1)); // begin waiting in index order
                    tx_semaphore_get(&sem, TX_WAIT_FOREVER);
                    note("w" + std::to_string(i));
                });
            }
            thread(3, "putter", 20, [] {
                tx_thread_sleep(10);
                for (int i = 0; i < 3; ++i) {
                    tx_semaphore_put(&sem);
                }
            });
        },
        200 * kMillisecond);
    EXPECT_EQ((std::vector<std::string>{"w0@100000", "w1@100000", "w2@100000"}), log);
}

// sleep(n) called partway through a tick period wakes exactly on the n-th tick after the call.
TEST_F(Kernel, SleepWakesOnTheNthTick) {
    for (const ULONG n : {1u, 2u, 5u, 100u}) {
        SCOPED_TRACE(n);
        tx_sim_reset();
        log.clear();
        ULONG before = 0;
        ULONG after = 0;
        Nanos woke = 0;
        run(
            [&] {
                thread(0, "sleeper", 5, [&] {
                    tx_thread_sleep(3);
                    tx_sim_busy(3 * kMillisecond);
                    before = tx_time_get();
                    tx_thread_sleep(n);
                    after = tx_time_get();
                    woke = sim::clock().now();
                });
            },
            2 * sim::kSecond);
        EXPECT_EQ(before + n, after);
        EXPECT_EQ(after * kTick, woke);
    }
}

// Timeouts that expire on one tick resume in the order their waits began, whatever the order the
// threads were made in; a short wait begun while a long one runs still ends on its own tick.
TEST_F(Kernel, TimeoutsOfOneTickResumeInTheOrderTheWaitsBegan) {
    run(
        [&] {
            thread(0, "later", 5, [&] {
                tx_thread_sleep(2);
                note("later slept");
                tx_thread_sleep(8);
                note("later woke");
            });
            thread(1, "earlier", 5, [&] {
                tx_thread_sleep(10);
                note("earlier woke");
            });
            thread(2, "long", 5, [&] {
                tx_thread_sleep(100);
                note("long woke");
            });
            thread(3, "short", 5, [&] {
                tx_thread_sleep(3);
                tx_thread_sleep(2);
                note("short woke");
            });
        },
        2 * sim::kSecond);
    EXPECT_EQ((std::vector<std::string>{"later slept@20000", "short woke@50000", "earlier woke@100000",
                                        "later woke@100000", "long woke@1000000"}),
              log);
}

TEST_F(Kernel, CeilingPutKeepsTheCountAtTheCeiling) {
    static TX_SEMAPHORE sem;
    ULONG count = 99;
    std::vector<UINT> statuses;
    run(
        [&] {
            tx_semaphore_create(&sem, "sem", 0);
            thread(0, "putter", 5, [&] {
                statuses.push_back(tx_semaphore_ceiling_put(&sem, 1));
                statuses.push_back(tx_semaphore_ceiling_put(&sem, 1));
                statuses.push_back(tx_semaphore_ceiling_put(&sem, 1));
                tx_semaphore_info_get(&sem, nullptr, &count, nullptr, nullptr, nullptr);
            });
        },
        kTick);
    EXPECT_EQ((std::vector<UINT>{TX_SUCCESS, TX_CEILING_EXCEEDED, TX_CEILING_EXCEEDED}), statuses);
    EXPECT_EQ(1u, count);
}

// A ceiling put with a waiter hands the count to the waiter and never raises it.
TEST_F(Kernel, CeilingPutWakesAWaiterWithoutCounting) {
    static TX_SEMAPHORE sem;
    ULONG count = 99;
    run(
        [&] {
            tx_semaphore_create(&sem, "sem", 0);
            thread(0, "waiter", 5, [&] {
                tx_semaphore_get(&sem, TX_WAIT_FOREVER);
                note("got");
            });
            sim::clock().schedule(
                kMillisecond, 0, 0, [](void*) { tx_semaphore_ceiling_put(&sem, 1); }, nullptr, "irq");
        },
        kTick);
    tx_semaphore_info_get(&sem, nullptr, &count, nullptr, nullptr, nullptr);
    EXPECT_EQ((std::vector<std::string>{"got@1000"}), log);
    EXPECT_EQ(0u, count);
}

TEST_F(Kernel, TimedGetReturnsNoInstanceAfterTheTimeout) {
    for (const ULONG n : {1u, 3u, 50u}) {
        SCOPED_TRACE(n);
        tx_sim_reset();
        static TX_SEMAPHORE sem;
        UINT status = 0;
        ULONG start = 0;
        ULONG end = 0;
        run(
            [&] {
                tx_semaphore_create(&sem, "sem", 0);
                thread(0, "waiter", 5, [&] {
                    tx_thread_sleep(1);
                    start = tx_time_get();
                    status = tx_semaphore_get(&sem, n);
                    end = tx_time_get();
                });
            },
            sim::kSecond);
        EXPECT_EQ(TX_NO_INSTANCE, status);
        EXPECT_EQ(start + n, end);
    }
}

TEST_F(Kernel, TimedGetSucceedsWhenPutInTime) {
    static TX_SEMAPHORE sem;
    UINT status = 99;
    run(
        [&] {
            tx_semaphore_create(&sem, "sem", 0);
            thread(0, "waiter", 5, [&] { status = tx_semaphore_get(&sem, 5); });
            thread(1, "putter", 6, [] {
                tx_thread_sleep(4);
                tx_semaphore_put(&sem);
            });
        },
        sim::kSecond);
    EXPECT_EQ(TX_SUCCESS, status);
}

TEST_F(Kernel, QueueIsFirstInFirstOutAndAnswersFullAndEmpty) {
    static TX_QUEUE queue;
    static ULONG storage[16 * 16];
    std::vector<UINT> statuses;
    std::vector<ULONG> received;
    run(
        [&] {
            tx_queue_create(&queue, "q", TX_16_ULONG, storage, sizeof(storage));
            thread(0, "producer", 5, [&] {
                ULONG message[16] = {};
                for (ULONG i = 0; i < 17; ++i) {
                    message[0] = i;
                    message[15] = ~i;
                    statuses.push_back(tx_queue_send(&queue, message, TX_NO_WAIT));
                }
                statuses.push_back(tx_queue_send(&queue, message, 3)); // times out
                for (int i = 0; i < 16; ++i) {
                    tx_queue_receive(&queue, message, TX_NO_WAIT);
                    received.push_back(message[0]);
                    EXPECT_EQ(~message[0], message[15]);
                }
                statuses.push_back(tx_queue_receive(&queue, message, TX_NO_WAIT));
            });
        },
        sim::kSecond);
    std::vector<UINT> expected(16, TX_SUCCESS);
    expected.insert(expected.end(), {TX_QUEUE_FULL, TX_QUEUE_FULL, TX_QUEUE_EMPTY});
    EXPECT_EQ(expected, statuses);
    std::vector<ULONG> order(16);
    for (ULONG i = 0; i < 16; ++i) {
        order[i] = i;
    }
    EXPECT_EQ(order, received);
}

// A receiver blocked on an empty queue gets the next message directly and runs at once when it
// has the higher priority.
TEST_F(Kernel, BlockedReceiverGetsTheMessage) {
    static TX_QUEUE queue;
    static ULONG storage[4];
    ULONG got = 0;
    run(
        [&] {
            tx_queue_create(&queue, "q", TX_1_ULONG, storage, sizeof(storage));
            thread(0, "receiver", 3, [&] {
                tx_queue_receive(&queue, &got, TX_WAIT_FOREVER);
                note("received");
            });
            thread(1, "sender", 9, [&] {
                tx_thread_sleep(2);
                const ULONG message = 0xC0FFEE;
                tx_queue_send(&queue, &message, TX_NO_WAIT);
                note("sent");
            });
        },
        sim::kSecond);
    EXPECT_EQ(0xC0FFEEu, got);
    EXPECT_EQ((std::vector<std::string>{"received@20000", "sent@20000"}), log);
}

// Relinquish hands the CPU to a ready thread of the same priority, never to a lower one.
TEST_F(Kernel, RelinquishYieldsToEqualPriorityOnly) {
    run(
        [&] {
            thread(0, "a", 10, [&] {
                note("a1");
                tx_thread_relinquish();
                note("a2");
                tx_thread_relinquish();
                note("a3");
            });
            thread(1, "b", 10, [&] {
                note("b1");
                tx_thread_relinquish();
                note("b2");
            });
            thread(2, "low", 12, [&] {
                note("low1");
                tx_thread_relinquish();
                note("low2");
            });
        },
        kTick);
    EXPECT_EQ((std::vector<std::string>{"a1@0", "b1@0", "a2@0", "b2@0", "a3@0", "low1@0", "low2@0"}), log);
}

// Misuses of kernel objects are faults of the firmware: the kernel keeps its own list of the
// objects created, and names the object in the fault. (The handler here records the fault; by
// default the process ends.) Reading the information of an object never created only answers the
// error code, as the board's kernel does.
std::vector<std::string> g_faults;
void record_fault(const char* message) {
    g_faults.emplace_back(message);
}

TEST_F(Kernel, MisusedObjectsAreFaults) {
    struct Case {
        const char* what;
        std::function<UINT()> misuse; // run in a thread
        UINT expected;
        const char* fault; // words the fault names, or nullptr for none
    };
    static TX_SEMAPHORE sem;
    static TX_QUEUE queue;
    static ULONG storage[16];
    static ULONG message[4];
    const Case cases[] = {
        {"semaphore created twice",
         [] {
             tx_semaphore_create(&sem, "twice", 0);
             return tx_semaphore_create(&sem, "twice", 0);
         },
         TX_SEMAPHORE_ERROR, "semaphore \"twice\""},
        {"semaphore get, never created", [] { return tx_semaphore_get(&sem, TX_NO_WAIT); },
         TX_SEMAPHORE_ERROR, "never created"},
        {"semaphore put, never created", [] { return tx_semaphore_put(&sem); }, TX_SEMAPHORE_ERROR,
         "never created"},
        {"semaphore ceiling put, never created", [] { return tx_semaphore_ceiling_put(&sem, 1); },
         TX_SEMAPHORE_ERROR, "never created"},
        {"semaphore deleted, never created", [] { return tx_semaphore_delete(&sem); }, TX_SEMAPHORE_ERROR,
         "never created"},
        {"semaphore information, never created",
         [] { return tx_semaphore_info_get(&sem, nullptr, nullptr, nullptr, nullptr, nullptr); },
         TX_SEMAPHORE_ERROR, nullptr},
        {"semaphore used after its deletion",
         [] {
             tx_semaphore_create(&sem, "gone", 1);
             tx_semaphore_delete(&sem);
             return tx_semaphore_get(&sem, TX_NO_WAIT);
         },
         TX_SEMAPHORE_ERROR, "never created (or deleted)"},
        {"semaphore record cleared while it exists",
         [] {
             tx_semaphore_create(&sem, "cleared", 1);
             std::memset(static_cast<void*>(&sem), 0, sizeof(sem));
             return tx_semaphore_info_get(&sem, nullptr, nullptr, nullptr, nullptr, nullptr);
         },
         TX_SEMAPHORE_ERROR, "\"cleared\" at"},
        {"queue send, never created", [] { return tx_queue_send(&queue, message, TX_NO_WAIT); },
         TX_QUEUE_ERROR, "queue"},
        {"queue receive, never created", [] { return tx_queue_receive(&queue, message, TX_NO_WAIT); },
         TX_QUEUE_ERROR, "never created"},
        {"queue created twice",
         [] {
             tx_queue_create(&queue, "q", 4, storage, sizeof(storage));
             return tx_queue_create(&queue, "q", 4, storage, sizeof(storage));
         },
         TX_QUEUE_ERROR, "created again"},
        {"a null semaphore is only an error", [] { return tx_semaphore_put(nullptr); }, TX_SEMAPHORE_ERROR,
         nullptr},
    };
    tx_sim_set_fault_handler(&record_fault);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tx_sim_reset();
        sem = TX_SEMAPHORE{};
        queue = TX_QUEUE{};
        g_faults.clear();
        UINT result = TX_SUCCESS;
        run([&] { thread(0, "t", 5, [&] { result = c.misuse(); }); }, kTick);
        EXPECT_EQ(c.expected, result);
        if (c.fault == nullptr) {
            EXPECT_TRUE(g_faults.empty()) << g_faults.front();
        } else {
            ASSERT_EQ(1u, g_faults.size());
            EXPECT_NE(std::string::npos, g_faults[0].find(c.fault)) << g_faults[0];
        }
    }
    tx_sim_set_fault_handler(nullptr);
}

// Deleting an object a thread waits on is a fault; an object of an earlier run of the kernel (a
// reset of the controller) was never created in this one.
TEST_F(Kernel, DeletingAWaitedObjectAndObjectsOfAnEarlierRunAreFaults) {
    static TX_SEMAPHORE sem;
    tx_sim_set_fault_handler(&record_fault);
    g_faults.clear();
    run(
        [&] {
            tx_semaphore_create(&sem, "waited on", 0);
            thread(0, "waiter", 5, [] { tx_semaphore_get(&sem, TX_WAIT_FOREVER); });
            thread(1, "deleter", 6, [] { EXPECT_EQ(TX_SEMAPHORE_ERROR, tx_semaphore_delete(&sem)); });
        },
        kTick);
    ASSERT_EQ(1u, g_faults.size());
    EXPECT_NE(std::string::npos, g_faults[0].find("\"waited on\"")) << g_faults[0];
    EXPECT_NE(std::string::npos, g_faults[0].find("deleted while a thread waits")) << g_faults[0];
    EXPECT_EQ(1u + 2u, tx_sim_object_count());

    tx_sim_reset();
    EXPECT_EQ(0u, tx_sim_object_count());
    g_faults.clear();
    run([&] { thread(0, "t", 5, [] { EXPECT_EQ(TX_SEMAPHORE_ERROR, tx_semaphore_put(&sem)); }); }, kTick);
    EXPECT_EQ(1u, g_faults.size());
    tx_sim_set_fault_handler(nullptr);
}

// By default a fault ends the process with the fault's message.
TEST_F(Kernel, AFaultEndsTheProcess) {
    EXPECT_DEATH(
        {
            static TX_SEMAPHORE sem;
            run([&] { thread(0, "t", 5, [] { tx_semaphore_put(&sem); }); }, kTick);
        },
        "kernel fault: semaphore .* never created");
}

TEST_F(Kernel, ThreadCreationChecksItsArguments) {
    tx_sim_set_fault_handler(&record_fault);
    g_faults.clear();
    run(
        [&] {
            thread(0, "t", 5, [] {});
            EXPECT_EQ(TX_THREAD_ERROR, tx_thread_create(&tcbs[0], "again", &Kernel::entry, 0, stacks[0],
                                                        sizeof(stacks[0]), 5, 5, 1, TX_AUTO_START));
            EXPECT_EQ(TX_PRIORITY_ERROR,
                      tx_thread_create(&tcbs[1], "prio", &Kernel::entry, 0, stacks[1], sizeof(stacks[1]),
                                       TX_MAX_PRIORITIES, 0, 1, TX_AUTO_START));
            EXPECT_EQ(TX_PTR_ERROR, tx_thread_create(&tcbs[2], "entry", nullptr, 0, stacks[2],
                                                     sizeof(stacks[2]), 5, 5, 1, TX_AUTO_START));
        },
        kTick);
    ASSERT_EQ(1u, g_faults.size()); // the thread created twice
    EXPECT_NE(std::string::npos, g_faults[0].find("thread \"t\"")) << g_faults[0];
    tx_sim_set_fault_handler(nullptr);
}

// A new thread's stack reads 0xEF from its start for its whole size, and the control block tells
// where that stack is; the run counter counts dispatches.
TEST_F(Kernel, ThreadStackIsFilledAndRunsAreCounted) {
    bool untouched_bottom = false;
    run(
        [&] {
            thread(0, "t", 5, [&] {
                const auto* bottom = static_cast<const unsigned char*>(tcbs[0].tx_thread_stack_start);
                untouched_bottom = bottom[0] == 0xEF && bottom[1023] == 0xEF;
                for (int i = 0; i < 4; ++i) {
                    tx_thread_sleep(1);
                }
            });
        },
        sim::kSecond);
    EXPECT_TRUE(untouched_bottom);
    EXPECT_EQ(tx_sim_host_stack_size(), tcbs[0].tx_thread_stack_size);
    EXPECT_EQ(5u, tcbs[0].tx_thread_run_count);
    EXPECT_EQ(0xEF, stacks[0][0]);
}

// Interrupts due at one instant run by level, then the kernel tick.
TEST_F(Kernel, CoincidentInterruptsRunByLevelThenTheTick) {
    static std::vector<std::string>* order = nullptr;
    order = &log;
    tx_sim_set_trace(
        [](void*, const TxTraceEvent& e) {
            if (e.kind == TxTraceKind::Tick && e.time == kTick) {
                order->push_back("tick");
            }
        },
        nullptr);
    run(
        [&] {
            sim::clock().schedule(
                kTick, 0, 1, [](void*) { order->push_back("level1"); }, nullptr, "l1");
            sim::clock().schedule(
                kTick, 0, 0, [](void*) { order->push_back("level0"); }, nullptr, "l0");
            sim::clock().schedule(
                kTick, 0, 1, [](void*) { order->push_back("level1 later"); }, nullptr, "l1b");
        },
        kTick);
    EXPECT_EQ((std::vector<std::string>{"level0", "level1", "level1 later", "tick"}), log);
}

// With interrupts disabled a periodic interrupt stays pending (once, as a flag) and runs when the
// posture is restored; nested disable and restore keep the outer posture.
TEST_F(Kernel, DisabledInterruptsWaitAndPostureNests) {
    static int fired = 0;
    fired = 0;
    std::vector<int> seen;
    run(
        [&] {
            sim::clock().schedule(
                kMillisecond, kMillisecond, 1, [](void*) { ++fired; }, nullptr, "1ms");
            thread(0, "t", 5, [&] {
                const UINT outer = tx_interrupt_control(TX_INT_DISABLE);
                const UINT inner = tx_interrupt_control(TX_INT_DISABLE);
                tx_sim_busy(5 * kMillisecond + kMillisecond / 2);
                seen.push_back(fired);
                tx_interrupt_control(inner);
                seen.push_back(fired);
                tx_interrupt_control(outer);
                seen.push_back(fired);
                tx_sim_busy(2 * kMillisecond);
                seen.push_back(fired);
            });
        },
        kTick);
    EXPECT_EQ((std::vector<int>{0, 0, 1, 3}), seen);
}

// A thread blocked on device I/O lets lower-priority threads run for the transfer time.
TEST_F(Kernel, BlockingIoLetsLowerThreadsRun) {
    run(
        [&] {
            thread(0, "io", 5, [&] {
                note("io start");
                tx_sim_block_for(3 * kMillisecond);
                note("io done");
            });
            thread(1, "low", 9, [&] {
                note("low");
                tx_sim_busy(5 * kMillisecond);
                note("low done");
            });
        },
        kTick);
    EXPECT_EQ((std::vector<std::string>{"io start@0", "low@0", "io done@3000", "low done@5000"}), log);
}

// The run stops at the deadline and resumes exactly where it was, even inside a busy wait.
TEST_F(Kernel, RunResumesAfterTheDeadline) {
    run(
        [&] {
            thread(0, "t", 5, [&] {
                tx_sim_busy(15 * kMillisecond);
                note("done");
            });
        },
        10 * kMillisecond);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(10 * kMillisecond, sim::clock().now());
    tx_sim_run_until(20 * kMillisecond);
    EXPECT_EQ((std::vector<std::string>{"done@15000"}), log);
    EXPECT_EQ(20 * kMillisecond, sim::clock().now());
}

// A halted CPU runs nothing more; hardware events go on.
TEST_F(Kernel, HaltedCpuRunsOnlyHardwareEvents) {
    static int hardware = 0;
    hardware = 0;
    run(
        [&] {
            sim::clock().schedule_hardware(
                kMillisecond, kMillisecond, [](void*) { ++hardware; }, nullptr, "hw");
            thread(0, "t", 5, [&] {
                tx_thread_sleep(1);
                tx_sim_halt_cpu();
                note("never");
            });
            thread(1, "other", 6, [&] {
                tx_thread_sleep(5);
                note("never either");
            });
        },
        100 * kMillisecond);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(tx_sim_cpu_halted());
    EXPECT_EQ(100, hardware);
}

// The same scenario gives the same event trace, bit for bit, run after run.
TEST_F(Kernel, SameScenarioGivesIdenticalTrace) {
    auto scenario = [this]() {
        std::vector<std::string> trace;
        tx_sim_reset();
        tx_sim_set_trace(
            [](void* ctx, const TxTraceEvent& e) {
                static_cast<std::vector<std::string>*>(ctx)->push_back(
                    std::to_string(e.time) + " " + std::to_string(int(e.kind)) + " " + e.name);
            },
            &trace);
        static TX_SEMAPHORE sem;
        static TX_QUEUE queue;
        static ULONG storage[8];
        run(
            [&] {
                tx_semaphore_create(&sem, "sem", 0);
                tx_queue_create(&queue, "q", TX_1_ULONG, storage, sizeof(storage));
                sim::clock().schedule(
                    kMillisecond, kMillisecond, 1, [](void*) {}, nullptr, "1ms");
                sim::clock().schedule(
                    3 * kMillisecond, 10 * kMillisecond, 0, [](void*) { tx_semaphore_ceiling_put(&sem, 1); },
                    nullptr, "control");
                thread(0, "pid", 6, [] {
                    for (ULONG i = 0;; ++i) {
                        tx_semaphore_get(&sem, TX_WAIT_FOREVER);
                        tx_queue_send(&queue, &i, TX_NO_WAIT);
                    }
                });
                thread(1, "sensor", 7, [] {
                    for (;;) {
                        tx_thread_sleep(1);
                        tx_sim_busy(300 * sim::kMicrosecond);
                    }
                });
                thread(2, "consumer", 14, [] {
                    ULONG v = 0;
                    for (;;) {
                        while (tx_queue_receive(&queue, &v, TX_NO_WAIT) == TX_SUCCESS) {
                        }
                        tx_sim_block_for(2 * kMillisecond);
                        tx_thread_sleep(10);
                    }
                });
            },
            2 * sim::kSecond);
        return trace;
    };
    const auto first = scenario();
    const auto second = scenario();
    EXPECT_GT(first.size(), 3000u);
    EXPECT_EQ(first, second);
}

// A breakpoint without a debugger stops the CPU wherever it is: in the start-up before the
// scheduler, in an interrupt taken while idle, in an interrupt taken inside a thread. Nothing
// after the halt runs there or anywhere else; hardware events go on.
TEST_F(Kernel, HaltStopsTheCodeItIsInWherever) {
    static int hardware = 0;
    static std::vector<std::string>* events = nullptr;
    events = &log;
    enum class Where { StartUp, IdleInterrupt, InterruptInAThread };
    for (const Where where : {Where::StartUp, Where::IdleInterrupt, Where::InterruptInAThread}) {
        SCOPED_TRACE(static_cast<int>(where));
        tx_sim_reset();
        log.clear();
        hardware = 0;
        static Where current;
        current = where;
        run(
            [&] {
                sim::clock().schedule_hardware(
                    kMillisecond, kMillisecond, [](void*) { ++hardware; }, nullptr, "hw");
                if (current == Where::StartUp) {
                    note("start-up");
                    tx_sim_halt_cpu();
                    note("start-up after the halt");
                }
                sim::clock().schedule(
                    5 * kMillisecond, 0, 1,
                    [](void*) {
                        events->push_back("interrupt@" + std::to_string(sim::clock().now() / 1000));
                        tx_sim_halt_cpu();
                        events->push_back("interrupt after the halt");
                    },
                    nullptr, "halting interrupt");
                thread(0, "t", 5, [&] {
                    note("thread");
                    if (current == Where::InterruptInAThread) {
                        tx_sim_busy(10 * kMillisecond); // the interrupt falls in here
                    } else {
                        tx_thread_sleep(2);
                    }
                    note("thread after");
                });
            },
            100 * kMillisecond);
        EXPECT_TRUE(tx_sim_cpu_halted());
        EXPECT_EQ(100, hardware);
        EXPECT_EQ(100 * kMillisecond, sim::clock().now());
        switch (where) {
        case Where::StartUp:
            EXPECT_EQ((std::vector<std::string>{"start-up@0"}), log);
            EXPECT_EQ(0u, tx_sim_thread_count());
            break;
        case Where::IdleInterrupt:
            EXPECT_EQ((std::vector<std::string>{"thread@0", "interrupt@5000"}), log);
            break;
        case Where::InterruptInAThread:
            EXPECT_EQ((std::vector<std::string>{"thread@0", "interrupt@5000"}), log);
            break;
        }
    }
}

// A memory barrier is an interrupt point: an interrupt that fell due while code ran without one
// (here time moved under the thread, as a device model may move it) is taken at the barrier,
// and the thread it readies preempts there.
TEST_F(Kernel, BarrierTakesAnInterruptThatFellDue) {
    static TX_SEMAPHORE sem;
    run(
        [&] {
            tx_semaphore_create(&sem, "sem", 0);
            sim::clock().schedule(
                kMillisecond, 0, 1, [](void*) { tx_semaphore_put(&sem); }, nullptr, "put");
            thread(0, "waiter", 5, [&] {
                tx_semaphore_get(&sem, TX_WAIT_FOREVER);
                note("readied");
            });
            thread(1, "worker", 10, [&] {
                sim::clock().advance_to(2 * kMillisecond); // no interrupt point on the way
                note("before the barrier");
                __DMB();
                note("after the barrier");
            });
        },
        10 * kMillisecond);
    EXPECT_EQ((std::vector<std::string>{"before the barrier@2000", "readied@2000", "after the barrier@2000"}),
              log);
}

// Exploration: the points the platform offers (here a loop of them, as a driver feeding a
// register would) cost random CPU time from a seeded generator. The same seed gives the same run
// bit for bit; other seeds interleave the threads otherwise.
TEST_F(Kernel, ExplorationIsTheSameForASeedAndDiffersAcrossSeeds) {
    auto trace_of = [this](std::uint64_t seed) {
        tx_sim_reset();
        log.clear();
        tx_sim_explore(seed);
        run(
            [&] {
                thread(0, "ticker", 5, [&] {
                    for (int i = 0; i < 20; ++i) {
                        tx_thread_sleep(1);
                        note("tick");
                    }
                });
                thread(1, "worker", 10, [&] {
                    for (int step = 0;; ++step) {
                        for (int p = 0; p < 1000; ++p) {
                            tx_sim_explore_point();
                        }
                        note("step " + std::to_string(step));
                    }
                });
            },
            200 * kMillisecond);
        EXPECT_TRUE(tx_sim_exploring());
        EXPECT_EQ(seed, tx_sim_explore_seed());
        EXPECT_GT(tx_sim_explore_points(), 10000u);
        tx_sim_explore_off();
        return log;
    };
    const auto first = trace_of(7);
    EXPECT_EQ(first, trace_of(7));
    EXPECT_NE(first, trace_of(8));
    EXPECT_NE(first, trace_of(9));
}

} // namespace
