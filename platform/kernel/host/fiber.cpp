#include "fiber.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#define TLQ_FIBER_ASAN 1
#endif

#if !defined(__x86_64__)
#error "the fiber switch is written for x86-64 hosts"
#endif

// tlq_fiber_switch(void** save_sp, void* load_sp): saves the callee-saved registers and the
// floating-point control words on the current stack, stores the stack pointer, loads the other
// one and restores in reverse order. A new fiber's stack is prepared so that the final `ret`
// enters tlq_fiber_start with the fiber record in r12 and the entry trampoline in r13.
asm(R"(
    .text
    .globl tlq_fiber_switch
    .type tlq_fiber_switch, @function
tlq_fiber_switch:
    pushq %rbp
    pushq %rbx
    pushq %r12
    pushq %r13
    pushq %r14
    pushq %r15
    subq $8, %rsp
    stmxcsr (%rsp)
    fnstcw 4(%rsp)
    movq %rsp, (%rdi)
    movq %rsi, %rsp
    ldmxcsr (%rsp)
    fldcw 4(%rsp)
    addq $8, %rsp
    popq %r15
    popq %r14
    popq %r13
    popq %r12
    popq %rbx
    popq %rbp
    ret
    .size tlq_fiber_switch, .-tlq_fiber_switch

    .globl tlq_fiber_start
    .type tlq_fiber_start, @function
tlq_fiber_start:
    movq %r12, %rdi
    callq *%r13
    ud2
    .size tlq_fiber_start, .-tlq_fiber_start
)");

extern "C" void tlq_fiber_switch(void** save_sp, void* load_sp);
extern "C" void tlq_fiber_start();

namespace tlq::host {
namespace {

Fiber* g_switching_from = nullptr;

void after_switch(Fiber& self) {
#ifdef TLQ_FIBER_ASAN
    const void* old_bottom = nullptr;
    std::size_t old_size = 0;
    __sanitizer_finish_switch_fiber(self.sanitizer_fake_stack, &old_bottom, &old_size);
    // The host context has no stack of ours; learn its bounds the first time we leave it.
    if (g_switching_from != nullptr && g_switching_from->map_base == nullptr) {
        g_switching_from->stack_low = const_cast<void*>(old_bottom);
        g_switching_from->stack_size = old_size;
    }
#else
    (void)self;
#endif
    g_switching_from = nullptr;
}

extern "C" void tlq_fiber_entry(Fiber* fiber) {
    after_switch(*fiber);
    fiber->entry(fiber->arg);
    __builtin_trap(); // fiber entries never return
}

} // namespace

bool fiber_create(Fiber& fiber, std::size_t stack_size, unsigned char fill, void (*entry)(void*), void* arg) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    stack_size = (stack_size + page - 1) / page * page;
    const std::size_t map_size = stack_size + page;
    void* base =
        mmap(nullptr, map_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base == MAP_FAILED) {
        return false;
    }
    mprotect(base, page, PROT_NONE);
    fiber = Fiber{};
    fiber.map_base = base;
    fiber.map_size = map_size;
    fiber.stack_low = static_cast<char*>(base) + page;
    fiber.stack_size = stack_size;
    fiber.entry = entry;
    fiber.arg = arg;
#ifdef TLQ_FIBER_ASAN
    // A fiber abandoned mid-run leaves its frames poisoned; the kernel may map the same pages again.
    __asan_unpoison_memory_region(fiber.stack_low, stack_size);
#endif
    std::memset(fiber.stack_low, fill, stack_size);

    // Initial frame, from the lowest address: control words, r15, r14, r13, r12, rbx, rbp, return.
    auto top = reinterpret_cast<std::uintptr_t>(fiber.stack_low) + stack_size;
    top &= ~std::uintptr_t{15};
    auto* frame = reinterpret_cast<std::uint64_t*>(top - 80);
    std::uint32_t mxcsr = 0;
    std::uint16_t fpucw = 0;
    asm volatile("stmxcsr %0" : "=m"(mxcsr));
    asm volatile("fnstcw %0" : "=m"(fpucw));
    frame[0] = static_cast<std::uint64_t>(mxcsr) | (static_cast<std::uint64_t>(fpucw) << 32);
    frame[1] = 0;                                                 // r15
    frame[2] = 0;                                                 // r14
    frame[3] = reinterpret_cast<std::uint64_t>(&tlq_fiber_entry); // r13
    frame[4] = reinterpret_cast<std::uint64_t>(&fiber);           // r12
    frame[5] = 0;                                                 // rbx
    frame[6] = 0;                                                 // rbp
    frame[7] = reinterpret_cast<std::uint64_t>(&tlq_fiber_start); // return address
    fiber.sp = frame;
    return true;
}

void fiber_destroy(Fiber& fiber) {
    if (fiber.map_base != nullptr) {
#ifdef TLQ_FIBER_ASAN
        __asan_unpoison_memory_region(fiber.stack_low, fiber.stack_size);
#endif
        munmap(fiber.map_base, fiber.map_size);
    }
    fiber = Fiber{};
}

void fiber_switch(Fiber& from, Fiber& to, bool from_ends) {
    g_switching_from = &from;
#ifdef TLQ_FIBER_ASAN
    __sanitizer_start_switch_fiber(from_ends ? nullptr : &from.sanitizer_fake_stack, to.stack_low,
                                   to.stack_size);
#else
    (void)from_ends;
#endif
    tlq_fiber_switch(&from.sp, to.sp);
    after_switch(from);
}

} // namespace tlq::host
