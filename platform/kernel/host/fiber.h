// Fibers: execution contexts with their own stacks, switched explicitly on one host thread.
// The simulated kernel runs each firmware thread as a fiber.
#pragma once

#include <cstddef>

namespace tlq::host {

struct Fiber {
    void* sp = nullptr;       // saved stack pointer while switched out
    void* map_base = nullptr; // mapping including the guard page
    std::size_t map_size = 0;
    void* stack_low = nullptr; // usable stack: [stack_low, stack_low + stack_size)
    std::size_t stack_size = 0;
    void (*entry)(void*) = nullptr;
    void* arg = nullptr;
    void* sanitizer_fake_stack = nullptr;
};

// Maps a stack of `stack_size` bytes (plus a guard page below it), fills it with `fill` and
// prepares the fiber to start in entry(arg). `entry` must never return.
bool fiber_create(Fiber& fiber, std::size_t stack_size, unsigned char fill, void (*entry)(void*), void* arg);
void fiber_destroy(Fiber& fiber);

// Saves the running context into `from` and resumes `to`. `from_ends` tells that `from` will
// never be resumed again.
void fiber_switch(Fiber& from, Fiber& to, bool from_ends = false);

} // namespace tlq::host
