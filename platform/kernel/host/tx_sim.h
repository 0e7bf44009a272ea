// Host-side control of the simulated kernel, for the platform layers, the board simulation and
// the tests. The firmware never includes this.
//
// The whole simulated microcontroller runs on one host thread. Each kernel thread is a fiber.
// Code runs in zero virtual time; time moves only when every thread is blocked (the clock jumps
// to the next event) or when simulated hardware says an operation takes time (tx_sim_busy for a
// CPU that waits, tx_sim_block_for for I/O that blocks the calling thread). Interrupts are
// delivered at interrupt points: kernel calls that may change the posture, those two calls, and
// the end of an idle jump.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sim/core/virtual_clock.h"
#include "tx_api.h"

enum class TxTraceKind : std::uint8_t { Dispatch, Interrupt, Tick, ThreadEnd };

struct TxTraceEvent {
    sim::Nanos time;
    TxTraceKind kind;
    const char* name; // thread or interrupt source
    ULONG tick;
};

using TxTraceFn = void (*)(void* context, const TxTraceEvent& event);

// Forgets every thread and object of a previous run and sets the clock back to 0.
void tx_sim_reset();

// tx_kernel_enter with another definition function; used by kernel tests.
void tx_sim_kernel_enter(void (*define)(void* first_unused_memory));

// tx_kernel_enter (and tx_sim_kernel_enter) return once virtual time reaches the deadline.
// Everything due at the deadline itself has happened by then.
void tx_sim_set_deadline(sim::Nanos deadline);
sim::Nanos tx_sim_deadline();
// Schedules again after a return, up to a new deadline.
void tx_sim_run_until(sim::Nanos deadline);
// How to end the run when the start-up (the application definition, before the scheduler that
// stops a run at its deadline) runs past the deadline: `end`, which does not return (a boot ends
// itself). Without it the start-up goes on; kernel resets clear it.
void tx_sim_on_deadline_in_code(void (*end)());
// Ends the current run at once; tx_kernel_enter returns. Safe from threads, interrupts and
// hardware events.
void tx_sim_stop();

// The CPU is busy for `duration`: interrupts fall due and are delivered on the way; a thread made
// ready with a higher priority preempts the caller.
void tx_sim_busy(sim::Nanos duration);
// The calling thread waits `duration` for a device; lower-priority threads run meanwhile.
// Outside a thread, or with interrupts disabled, the CPU waits instead.
void tx_sim_block_for(sim::Nanos duration);
void tx_sim_interrupt_point();

// The CPU stops (a breakpoint without a debugger): no thread runs and no interrupt is taken;
// only hardware events go on, so only a watchdog can end it.
void tx_sim_halt_cpu();
bool tx_sim_cpu_halted();

bool tx_sim_started();
bool tx_sim_in_thread();
bool tx_sim_in_interrupt();

// The thread stops for good, as a thread stuck on an object nobody releases: from its next wait
// (or now, when it is ready) it is never scheduled again. For tests of the supervision.
void tx_sim_thread_stall(TX_THREAD* thread);

// ----- strictness: the kernel's list of created objects -----
//
// The kernel keeps every thread, semaphore and queue created in the run until it is deleted.
// Creating an object that exists, using one that was never created or was deleted, using one
// whose control block was overwritten while it exists (a record cleared over it), and deleting one
// that a thread waits on are faults of the firmware: the kernel names the object and ends the
// process, so the test fails. Reading the information of an object that was never created only
// answers the object's error code, as the board's kernel does. A handler (kernel tests) receives
// the message instead; the call then answers the error code. Kernel resets clear the list.
using TxFaultFn = void (*)(const char* message);
void tx_sim_set_fault_handler(TxFaultFn fn); // nullptr: the default (message on stderr, abort)
std::size_t tx_sim_object_count();

// Threads in creation order.
std::size_t tx_sim_thread_count();
TX_THREAD* tx_sim_thread(std::size_t index);

void tx_sim_set_trace(TxTraceFn fn, void* context);

// Host stack given to each thread (the firmware's own stack sizes are for the target's code).
std::size_t tx_sim_host_stack_size();

// ----- schedule exploration -----
//
// By default code runs in zero time, so a thread is preempted only at interrupt points (kernel
// calls, register accesses, memory barriers, restores of the interrupt posture): code that only
// touches RAM runs as one piece. The board's CPU, though, takes an interrupt between any two
// instructions. With exploration, every point of the firmware the exploration build instruments
// (each function entry, each memory access, each word of a block copy, fill or compare) costs a
// random amount of CPU time drawn from a generator seeded per run; an interrupt that falls due in
// that time is taken right there and a higher-priority thread it readies preempts right there.
// A missing interrupt lock or sequence counter then shows as a torn value in some seeds. The
// same seed gives the same run, bit for bit; different seeds give different interleavings.
//
// True when the firmware was built for exploration (CMake option TLQ_EXPLORE, in a build folder
// of its own: scripts/explore.sh).
bool tx_sim_explore_built();
// Chooses exploration with `seed` (or none) for the kernel runs that follow in this process. An
// exploration build without a choice takes the seed from the environment (TLQ_EXPLORE_SEED, 1
// when unset, "off" for none); other builds do not explore unless chosen, and then only at the
// points the platform itself offers (tx_sim_explore_point).
void tx_sim_explore(std::uint64_t seed);
void tx_sim_explore_off();
// Whether the current run explores, with which seed, and the points it passed.
bool tx_sim_exploring();
std::uint64_t tx_sim_explore_seed();
std::uint64_t tx_sim_explore_points();
// A point where the board's CPU could be interrupted, for platform code that stands in for a
// loop of the vendor's driver (one word fed to the CRC unit): an interrupt point, and with
// exploration a point that costs random CPU time.
void tx_sim_explore_point();

// A watch on the firmware's writes, for a test that must stand between two stores of a sequence
// (the order of a request word and its parameters, a change half made): `fn(context)` is called
// before each write the exploration build's instrumented code makes into [address, address +
// size), also outside kernel runs, and may read what the stores before it left and call into the
// firmware as a thread that preempts the writer there would. One watch at a time; the watch is off
// while `fn` runs. Other builds have no such hooks: the watch is never called (see
// tx_sim_explore_built).
void tx_sim_explore_watch_writes(const volatile void* address, std::size_t size, void (*fn)(void*),
                                 void* context);
void tx_sim_explore_watch_off();

// A run in which the running code passes no interrupt point for this much of the process's CPU
// time is taken as a CPU spinning on RAM: from then on virtual time passes in the loop, one event
// at a time, as on the board (2 s by default).
void tx_sim_set_spin_detection(std::uint64_t cpu_microseconds);
