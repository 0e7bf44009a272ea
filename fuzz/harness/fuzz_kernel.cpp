// The kernel calls of the firmware for the fuzz targets: one thread, counted ticks, and waits
// handed to the target's world.
#include "fuzz/harness/fuzz_kernel.h"

#include <cstdlib>

namespace tlq::fuzz {
namespace {

constexpr ULONG kSemaphoreId = 0x53454D41u; // "SEMA"

// Moves only through advance(), through the world, or through a timed wait that runs out.
ULONG g_ticks;
// Only kernel_reset and tx_interrupt_control touch this value.
UINT g_posture = TX_INT_ENABLE;
World g_world;

// Lets the world run for a wait of `wait` ticks; a timed wait lasts at least its time.
void wait_in_world(TX_SEMAPHORE* on, ULONG wait) {
    // Elapsed ticks are computed in unsigned arithmetic, so a counter that wraps during the wait
    // still measures correctly.
    const ULONG start = g_ticks;
    if (g_world != nullptr) {
        g_world(on, wait);
    }
    // If the world made the semaphore available, the wait ends at the world's tick. Otherwise a
    // timed wait is stretched to its full length: with start 100 and wait 10, a world that
    // advanced 3 ticks leaves the counter at 110, and one that advanced 12 leaves it at 112. A
    // sleep passes a null semaphore, so it always lasts at least its ticks.
    const bool available = on != nullptr && on->tx_semaphore_count > 0;
    if (!available && wait != TX_WAIT_FOREVER && static_cast<ULONG>(g_ticks - start) < wait) {
        g_ticks = start + wait;
    }
}

} // namespace

void kernel_reset(World world) {
    g_ticks = 0;
    g_posture = TX_INT_ENABLE;
    g_world = world;
}

ULONG ticks() {
    return g_ticks;
}

void advance(ULONG n) {
    g_ticks += n;
}

} // namespace tlq::fuzz

using tlq::fuzz::kSemaphoreId;

extern "C" {

UINT tx_semaphore_create(TX_SEMAPHORE* semaphore, const CHAR* name, ULONG initial_count) {
    *semaphore = TX_SEMAPHORE{};
    semaphore->tx_semaphore_id = kSemaphoreId;
    semaphore->tx_semaphore_name = name;
    semaphore->tx_semaphore_count = initial_count;
    return TX_SUCCESS;
}

UINT tx_semaphore_get(TX_SEMAPHORE* semaphore, ULONG wait_option) {
    if (semaphore->tx_semaphore_id != kSemaphoreId) {
        return TX_SEMAPHORE_ERROR;
    }
    // TX_NO_WAIT on an empty semaphore skips the world and falls through to TX_NO_INSTANCE.
    if (semaphore->tx_semaphore_count == 0 && wait_option != TX_NO_WAIT) {
        tlq::fuzz::wait_in_world(semaphore, wait_option);
        // A wait without end that is still empty after the world ran cannot be satisfied any more:
        // with no world the process stops, otherwise RunEnds unwinds the target's run.
        if (semaphore->tx_semaphore_count == 0 && wait_option == TX_WAIT_FOREVER) {
            if (tlq::fuzz::g_world == nullptr) {
                std::abort(); // a wait nothing can end: the harness lets no world run
            }
            throw tlq::fuzz::RunEnds{};
        }
    }
    // A timed wait that the world did not satisfy also lands here, after its ticks have passed.
    if (semaphore->tx_semaphore_count == 0) {
        return TX_NO_INSTANCE;
    }
    --semaphore->tx_semaphore_count;
    return TX_SUCCESS;
}

UINT tx_semaphore_put(TX_SEMAPHORE* semaphore) {
    if (semaphore->tx_semaphore_id != kSemaphoreId) {
        return TX_SEMAPHORE_ERROR;
    }
    ++semaphore->tx_semaphore_count;
    return TX_SUCCESS;
}

UINT tx_semaphore_ceiling_put(TX_SEMAPHORE* semaphore, ULONG ceiling) {
    if (semaphore->tx_semaphore_id != kSemaphoreId) {
        return TX_SEMAPHORE_ERROR;
    }
    // A count already at the ceiling is refused: count 1 with ceiling 1 returns
    // TX_CEILING_EXCEEDED and the count stays 1.
    if (semaphore->tx_semaphore_count >= ceiling) {
        return TX_CEILING_EXCEEDED;
    }
    ++semaphore->tx_semaphore_count;
    return TX_SUCCESS;
}

UINT tx_semaphore_delete(TX_SEMAPHORE* semaphore) {
    if (semaphore->tx_semaphore_id != kSemaphoreId) {
        return TX_SEMAPHORE_ERROR;
    }
    // Clearing the id makes later calls on this semaphore return TX_SEMAPHORE_ERROR until it is
    // created again.
    semaphore->tx_semaphore_id = 0;
    return TX_SUCCESS;
}

UINT tx_semaphore_info_get(TX_SEMAPHORE* semaphore, const CHAR** name, ULONG* current_value,
                           TX_THREAD** first_suspended, ULONG* suspended_count,
                           TX_SEMAPHORE** next_semaphore) {
    if (semaphore == nullptr || semaphore->tx_semaphore_id != kSemaphoreId) {
        return TX_SEMAPHORE_ERROR;
    }
    if (name != nullptr) {
        *name = semaphore->tx_semaphore_name;
    }
    if (current_value != nullptr) {
        *current_value = semaphore->tx_semaphore_count;
    }
    // No thread is ever suspended here, so the suspension list and its count read as empty.
    if (first_suspended != nullptr) {
        *first_suspended = nullptr;
    }
    if (suspended_count != nullptr) {
        *suspended_count = 0;
    }
    if (next_semaphore != nullptr) {
        *next_semaphore = nullptr;
    }
    return TX_SUCCESS;
}

// Other threads are created but never run: the target drives what they would do itself.
UINT tx_thread_create(TX_THREAD* thread, const CHAR* name, VOID (*entry)(ULONG), ULONG entry_input,
                      VOID* stack_start, ULONG stack_size, UINT priority, UINT preempt_threshold,
                      ULONG time_slice, UINT auto_start) {
    (void)preempt_threshold;
    (void)time_slice;
    (void)auto_start;
    *thread = TX_THREAD{};
    thread->tx_thread_name = name;
    thread->tx_thread_entry = entry;
    thread->tx_thread_entry_parameter = entry_input;
    thread->tx_thread_priority = priority;
    thread->tx_thread_stack_start = stack_start;
    thread->tx_thread_stack_size = stack_size;
    return TX_SUCCESS;
}

UINT tx_thread_sleep(ULONG ticks) {
    // A sleep of 0 ticks still lets the world run once.
    tlq::fuzz::wait_in_world(nullptr, ticks);
    return TX_SUCCESS;
}

VOID tx_thread_relinquish(VOID) {}

TX_THREAD* tx_thread_identify(VOID) {
    // No thread object exists for the running code, so callers get null.
    return nullptr;
}

ULONG tx_time_get(VOID) {
    return tlq::fuzz::g_ticks;
}

UINT tx_interrupt_control(UINT new_posture) {
    // Swaps the recorded posture and returns the old one, so a caller can restore it.
    const UINT old = tlq::fuzz::g_posture;
    tlq::fuzz::g_posture = new_posture;
    return old;
}

} // extern "C"
