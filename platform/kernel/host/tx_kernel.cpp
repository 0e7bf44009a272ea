// The simulated kernel: strict priority preemption (0 highest), first-in first-out waiters, a
// 100 Hz tick on the virtual clock, and interrupts delivered at interrupt points.
#include <signal.h>
#include <sys/time.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fiber.h"
#include "tx_explore.h"
#include "sim/core/boot_harness.h"
#include "sim/core/cpu_time.h"
#include "tx_api.h"
#include "tx_sim.h"

namespace {

using sim::Nanos;
using tlq::host::Fiber;

constexpr ULONG kThreadId = 0x54485244u;    // "THRD"
constexpr ULONG kSemaphoreId = 0x53454D41u; // "SEMA"
constexpr ULONG kQueueId = 0x51554555u;     // "QUEU"

constexpr Nanos kTickPeriod = sim::kSecond / TX_TIMER_TICKS_PER_SECOND;
constexpr std::size_t kMaxThreads = 64;
constexpr unsigned kNoLevelLimit = 256;

#if defined(TLQ_SANITIZE)
constexpr std::size_t kHostStackSize = 2u * 1024u * 1024u;
#else
constexpr std::size_t kHostStackSize = 512u * 1024u;
#endif

enum ThreadState : UINT {
    kStateReady = 0,
    kStateCompleted = 1,
    kStateSuspended = 3,
    kStateSleep = 4,
    kStateQueueReceive = 5,
    kStateSemaphore = 6,
    kStateIoWait = 13,
    kStateQueueSend = 14,
};

enum class ObjectKind : std::uint8_t { Thread, Semaphore, Queue };

struct RegisteredObject {
    const void* object;
    ObjectKind kind;
    const CHAR* name;
};

constexpr std::size_t kMaxObjects = 256;

struct HostThread {
    Fiber fiber;
    TX_THREAD* tcb;
    bool stalled; // never made ready again (tx_sim_thread_stall)
};

struct Kernel {
    Fiber host;
    HostThread threads[kMaxThreads] = {};
    std::size_t thread_count = 0;
    TX_THREAD* current = nullptr;
    TX_THREAD* ready_head[TX_MAX_PRIORITIES] = {};
    TX_THREAD* ready_tail[TX_MAX_PRIORITIES] = {};
    std::uint32_t ready_map = 0;
    ULONG ticks = 0;
    ULONG timeout_seq = 0;
    // No timeout expires before this tick (checked only while `timeout_watch` is set): the tick
    // looks at the threads only when one may have expired.
    ULONG next_timeout_tick = 0;
    bool timeout_watch = false;
    UINT posture = TX_INT_DISABLE; // the kernel is entered with interrupts disabled
    unsigned isr_depth = 0;
    unsigned isr_level_limit = kNoLevelLimit;
    bool started = false;
    bool in_startup = false; // running the application definition, before scheduling
    bool stop_requested = false;
    bool halted = false;
    Nanos deadline = sim::kNever;
    int tick_event = -1;
    TxTraceFn trace = nullptr;
    void* trace_context = nullptr;
    // Where code running on the host's own stack (the start-up before scheduling, an interrupt
    // taken while idle) leaves for when the CPU halts in it.
    std::jmp_buf halt_jump;
    bool halt_jump_armed = false;
    // Interrupt points passed, for the detection of a CPU spinning without any.
    std::uint64_t progress = 0;
    // Ends the run when the start-up runs past the deadline.
    void (*end_in_code)() = nullptr;
    // The objects created in this run and not deleted (the kernel's own list of them).
    RegisteredObject objects[kMaxObjects] = {};
    std::size_t object_count = 0;
};

Kernel k;

void trace(TxTraceKind kind, const char* name) {
    if (k.trace != nullptr) {
        k.trace(k.trace_context, TxTraceEvent{sim::clock().now(), kind, name, k.ticks});
    }
}

HostThread& host_of(TX_THREAD* t) {
    return *static_cast<HostThread*>(t->tx_thread_host_context);
}

bool in_thread() {
    return k.current != nullptr && k.isr_depth == 0;
}

// ----- ready lists -----

// A stalled thread is never made ready: it stays suspended where it waited.
bool drop_stalled(TX_THREAD* t) {
    if (!host_of(t).stalled) {
        return false;
    }
    t->tx_thread_state = kStateSuspended;
    return true;
}

void ready_push_back(TX_THREAD* t) {
    if (drop_stalled(t)) {
        return;
    }
    const UINT p = t->tx_thread_priority;
    t->tx_thread_state = kStateReady;
    t->tx_thread_ready_next = nullptr;
    if (k.ready_tail[p] != nullptr) {
        k.ready_tail[p]->tx_thread_ready_next = t;
    } else {
        k.ready_head[p] = t;
    }
    k.ready_tail[p] = t;
    k.ready_map |= 1u << p;
}

void ready_push_front(TX_THREAD* t) {
    if (drop_stalled(t)) {
        return;
    }
    const UINT p = t->tx_thread_priority;
    t->tx_thread_state = kStateReady;
    t->tx_thread_ready_next = k.ready_head[p];
    k.ready_head[p] = t;
    if (k.ready_tail[p] == nullptr) {
        k.ready_tail[p] = t;
    }
    k.ready_map |= 1u << p;
}

int highest_ready_priority() {
    return k.ready_map == 0 ? -1 : __builtin_ctz(k.ready_map);
}

TX_THREAD* ready_pop_highest() {
    const int p = highest_ready_priority();
    if (p < 0) {
        return nullptr;
    }
    TX_THREAD* t = k.ready_head[p];
    k.ready_head[p] = t->tx_thread_ready_next;
    if (k.ready_head[p] == nullptr) {
        k.ready_tail[p] = nullptr;
        k.ready_map &= ~(1u << p);
    }
    t->tx_thread_ready_next = nullptr;
    return t;
}

// ----- wait lists -----

void wait_append(TX_WAIT_LIST& list, TX_THREAD* t) {
    t->tx_thread_wait_next = nullptr;
    if (list.tail != nullptr) {
        list.tail->tx_thread_wait_next = t;
    } else {
        list.head = t;
    }
    list.tail = t;
    ++list.count;
}

TX_THREAD* wait_pop(TX_WAIT_LIST& list) {
    TX_THREAD* t = list.head;
    if (t == nullptr) {
        return nullptr;
    }
    list.head = t->tx_thread_wait_next;
    if (list.head == nullptr) {
        list.tail = nullptr;
    }
    --list.count;
    t->tx_thread_wait_next = nullptr;
    return t;
}

void wait_remove(TX_WAIT_LIST& list, TX_THREAD* t) {
    TX_THREAD* prev = nullptr;
    for (TX_THREAD* it = list.head; it != nullptr; prev = it, it = it->tx_thread_wait_next) {
        if (it != t) {
            continue;
        }
        if (prev != nullptr) {
            prev->tx_thread_wait_next = it->tx_thread_wait_next;
        } else {
            list.head = it->tx_thread_wait_next;
        }
        if (list.tail == it) {
            list.tail = prev;
        }
        --list.count;
        it->tx_thread_wait_next = nullptr;
        return;
    }
}

// ----- switching -----

// Leaves the current thread for the scheduler; returns when the thread is dispatched again.
void switch_to_scheduler() {
    TX_THREAD* self = k.current;
    self->tx_thread_posture = k.posture;
    tlq::host::fiber_switch(host_of(self).fiber, k.host);
}

// Readies `t` with `status` as the result of its wait.
void resume_waiter(TX_THREAD* t, UINT status) {
    t->tx_thread_wait_status = status;
    t->tx_thread_wait_object = nullptr;
    t->tx_thread_timeout_active = 0;
    ready_push_back(t);
}

bool preemption_due() {
    const int p = highest_ready_priority();
    return p >= 0 && k.current != nullptr && static_cast<UINT>(p) < k.current->tx_thread_priority;
}

// Called by a thread after it readied others: a higher-priority thread runs at once.
void preempt_if_due() {
    if (in_thread() && k.posture == TX_INT_ENABLE && !k.halted && preemption_due()) {
        ready_push_front(k.current);
        switch_to_scheduler();
    }
}

// Lowers the tick at which the tick starts looking for expired timeouts.
void watch_timeout(ULONG tick) {
    if (!k.timeout_watch || static_cast<LONG>(tick - k.next_timeout_tick) < 0) {
        k.next_timeout_tick = tick;
        k.timeout_watch = true;
    }
}

// Suspends the calling thread in `state`; returns the status its waker gave.
UINT suspend_current(UINT state, void* object, ULONG wait_option) {
    TX_THREAD* self = k.current;
    self->tx_thread_state = state;
    self->tx_thread_wait_object = object;
    self->tx_thread_wait_status = TX_SUCCESS;
    if (wait_option != TX_WAIT_FOREVER && state != kStateIoWait) {
        self->tx_thread_timeout_tick = k.ticks + wait_option;
        self->tx_thread_timeout_seq = k.timeout_seq++;
        self->tx_thread_timeout_active = 1;
        watch_timeout(self->tx_thread_timeout_tick);
    }
    switch_to_scheduler();
    return self->tx_thread_wait_status;
}

// ----- interrupts -----

void deliver_hardware_events() {
    for (int id = sim::clock().take_pending_hardware(); id >= 0; id = sim::clock().take_pending_hardware()) {
        sim::clock().fire(id);
    }
}

// Runs the pending interrupts the posture allows, in level order.
void deliver_interrupts() {
    ++k.progress;
    if (!sim::clock().any_pending()) {
        return; // the common case of an interrupt point: nothing latched
    }
    deliver_hardware_events();
    if (k.posture != TX_INT_ENABLE || k.halted) {
        return;
    }
    for (;;) {
        const int id = sim::clock().take_pending(k.isr_level_limit);
        if (id < 0) {
            break;
        }
        const unsigned saved_limit = k.isr_level_limit;
        k.isr_level_limit = sim::clock().level(id);
        ++k.isr_depth;
        trace(TxTraceKind::Interrupt, sim::clock().name(id));
        sim::clock().fire(id);
        --k.isr_depth;
        k.isr_level_limit = saved_limit;
        deliver_hardware_events();
    }
}

// An interrupt point inside a running thread: deliver, then let a readied thread preempt, and
// leave for the host when the run was stopped.
void thread_interrupt_point() {
    deliver_interrupts();
    if (!in_thread()) {
        return;
    }
    if (k.stop_requested || (k.posture == TX_INT_ENABLE && !k.halted && preemption_due())) {
        ready_push_front(k.current);
        switch_to_scheduler();
    }
}

// Moves the clock to `target` one event instant at a time, delivering on the way.
void advance_delivering(Nanos target) {
    if (sim::clock().advance_quietly(target)) {
        ++k.progress; // the interrupt point at the end, with nothing to deliver
        return;
    }
    for (;;) {
        const Nanos due = sim::clock().next_due();
        if (due > target) {
            break;
        }
        sim::clock().advance_to(due);
        deliver_interrupts();
    }
    sim::clock().advance_to(target);
    deliver_interrupts();
}

void tick_isr(void*) {
    ++k.ticks;
    trace(TxTraceKind::Tick, "tick");
    if (!k.timeout_watch || static_cast<LONG>(k.ticks - k.next_timeout_tick) < 0) {
        return;
    }
    // One look at the threads: the expired timeouts, in the order their waits began, and the
    // earliest one still running.
    TX_THREAD* expired[kMaxThreads];
    std::size_t count = 0;
    k.timeout_watch = false;
    for (std::size_t i = 0; i < k.thread_count; ++i) {
        TX_THREAD* t = k.threads[i].tcb;
        if (t->tx_thread_timeout_active == 0) {
            continue;
        }
        if (static_cast<LONG>(k.ticks - t->tx_thread_timeout_tick) < 0) {
            watch_timeout(t->tx_thread_timeout_tick);
            continue;
        }
        std::size_t at = count++;
        while (at > 0 &&
               static_cast<LONG>(t->tx_thread_timeout_seq - expired[at - 1]->tx_thread_timeout_seq) < 0) {
            expired[at] = expired[at - 1];
            --at;
        }
        expired[at] = t;
    }
    for (std::size_t i = 0; i < count; ++i) {
        TX_THREAD* t = expired[i];
        UINT status = TX_SUCCESS;
        switch (t->tx_thread_state) {
        case kStateSemaphore:
            wait_remove(static_cast<TX_SEMAPHORE*>(t->tx_thread_wait_object)->tx_semaphore_waiters, t);
            status = TX_NO_INSTANCE;
            break;
        case kStateQueueReceive:
            wait_remove(static_cast<TX_QUEUE*>(t->tx_thread_wait_object)->tx_queue_waiters, t);
            status = TX_QUEUE_EMPTY;
            break;
        case kStateQueueSend:
            wait_remove(static_cast<TX_QUEUE*>(t->tx_thread_wait_object)->tx_queue_waiters, t);
            status = TX_QUEUE_FULL;
            break;
        default:
            break;
        }
        resume_waiter(t, status);
    }
}

void io_complete(void* context) {
    TX_THREAD* t = static_cast<TX_THREAD*>(context);
    if (t->tx_thread_state == kStateIoWait) {
        resume_waiter(t, TX_SUCCESS);
    }
}

// ----- the scheduler, on the host stack -----

void arm_spin_detection();
void disarm_spin_detection();

void run_scheduler() {
    if (setjmp(k.halt_jump) != 0) {
        // The CPU halted in an interrupt taken while idle: that interrupt never returns.
        k.isr_depth = 0;
        k.isr_level_limit = kNoLevelLimit;
    }
    k.halt_jump_armed = true;
    arm_spin_detection();
    for (;;) {
        if (k.stop_requested) {
            k.stop_requested = false;
            k.halt_jump_armed = false;
            disarm_spin_detection();
            return;
        }
        TX_THREAD* next = k.halted ? nullptr : ready_pop_highest();
        if (next != nullptr) {
            k.current = next;
            ++next->tx_thread_run_count;
            k.posture = next->tx_thread_posture;
            trace(TxTraceKind::Dispatch, next->tx_thread_name);
            tlq::host::fiber_switch(k.host, host_of(next).fiber);
            k.current = nullptr;
            k.posture = TX_INT_ENABLE; // idle runs with interrupts enabled
            continue;
        }
        if (!k.halted && sim::clock().has_pending(kNoLevelLimit)) {
            deliver_interrupts();
            continue;
        }
        const Nanos due = sim::clock().next_due();
        if (due > k.deadline || due == sim::kNever) {
            if (k.deadline != sim::kNever) {
                sim::clock().advance_to(k.deadline);
            }
            k.halt_jump_armed = false;
            disarm_spin_detection();
            return;
        }
        sim::clock().advance_to(due);
        deliver_interrupts();
    }
}

void thread_main(void* arg) {
    TX_THREAD* self = static_cast<TX_THREAD*>(arg);
    self->tx_thread_entry(self->tx_thread_entry_parameter);
    self->tx_thread_state = kStateCompleted;
    trace(TxTraceKind::ThreadEnd, self->tx_thread_name);
    tlq::host::fiber_switch(host_of(self).fiber, k.host, true);
}

// The run objects are created in: each reset of the kernel starts a new one, so objects of an
// earlier run count as not created, as after a reset of the controller. Kept in a section of its
// own so that putting the platform's memory back to its start image does not count it back.
ULONG g_kernel_run __attribute__((section("tlq_kernel_run"))) = 1;

ULONG run_number() {
    return g_kernel_run;
}

// ----- the registry of created objects -----

TxFaultFn g_fault_handler = nullptr;

const char* kind_name(ObjectKind kind) {
    switch (kind) {
    case ObjectKind::Thread:
        return "thread";
    case ObjectKind::Semaphore:
        return "semaphore";
    default:
        return "queue";
    }
}

// A misuse of a kernel object: a fault of the firmware. The handler (a test's) may return; the
// call then answers the object's error code.
void kernel_fault(const char* what, ObjectKind kind, const void* object, const CHAR* name) {
    char message[256];
    std::snprintf(message, sizeof(message), "kernel fault: %s \"%s\" at %p %s", kind_name(kind),
                  name != nullptr ? name : "", object, what);
    if (g_fault_handler != nullptr) {
        g_fault_handler(message);
        return;
    }
    std::fprintf(stderr, "%s\n", message);
    std::abort();
}

// Where each object was last found in the list, by a hash of its address: every semaphore, queue
// and thread call looks its object up. An entry is only a guess, checked against the list.
constexpr std::size_t kLookupSlots = 64;
std::uint16_t g_lookup[kLookupSlots] = {};

std::size_t lookup_slot(const void* object) {
    const auto a = reinterpret_cast<std::uintptr_t>(object);
    return static_cast<std::size_t>((a >> 3) ^ (a >> 9)) % kLookupSlots;
}

int registered(const void* object) {
    std::uint16_t& guess = g_lookup[lookup_slot(object)];
    if (guess < k.object_count && k.objects[guess].object == object) {
        return guess;
    }
    for (std::size_t i = 0; i < k.object_count; ++i) {
        if (k.objects[i].object == object) {
            guess = static_cast<std::uint16_t>(i);
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Enters a new object; false (after the fault) when it exists already or the list is full.
bool register_object(const void* object, ObjectKind kind, const CHAR* name) {
    const int i = registered(object);
    if (i >= 0) {
        kernel_fault("created again while it exists", k.objects[i].kind, object, k.objects[i].name);
        return false;
    }
    if (k.object_count >= kMaxObjects) {
        kernel_fault("created beyond the kernel's list of objects", kind, object, name);
        return false;
    }
    k.objects[k.object_count++] = RegisteredObject{object, kind, name};
    return true;
}

void unregister_object(const void* object) {
    const int i = registered(object);
    if (i >= 0) {
        k.objects[i] = k.objects[--k.object_count];
    }
}

enum class Use : std::uint8_t {
    Operate, // get, put, send, receive, delete: the object must exist
    Query,   // reading its information: one never created answers the error code, as on the board
};

// Whether `object` is a live object of `kind` with `id` in its control block; a misuse is a fault.
bool object_usable(const void* object, ObjectKind kind, ULONG id_found, ULONG id, Use use) {
    if (object == nullptr) {
        return false;
    }
    const int i = registered(object);
    if (i < 0) {
        if (use == Use::Operate) {
            kernel_fault("used but never created (or deleted)", kind, object, nullptr);
        }
        return false;
    }
    if (k.objects[i].kind != kind || id_found != id) {
        kernel_fault("used after its control block was overwritten", k.objects[i].kind, object,
                     k.objects[i].name);
        return false;
    }
    return true;
}

bool thread_valid(const TX_THREAD* t) {
    return t != nullptr && registered(t) >= 0 && t->tx_thread_id == kThreadId;
}
bool semaphore_usable(const TX_SEMAPHORE* s, Use use = Use::Operate) {
    return object_usable(s, ObjectKind::Semaphore, s != nullptr ? s->tx_semaphore_id : 0, kSemaphoreId, use);
}
bool queue_usable(const TX_QUEUE* q, Use use = Use::Operate) {
    return object_usable(q, ObjectKind::Queue, q != nullptr ? q->tx_queue_id : 0, kQueueId, use);
}

bool may_wait(ULONG wait_option) {
    return wait_option == TX_NO_WAIT || in_thread();
}

// ----- schedule exploration -----

enum class ExploreMode : std::uint8_t { FromEnvironment, On, Off };

// What the test or the environment chose; kept across kernel resets.
struct ExploreChoice {
    ExploreMode mode = ExploreMode::FromEnvironment;
    std::uint64_t seed = 0;
};
ExploreChoice g_explore_choice;

// The state of the exploration in the current kernel run.
struct ExploreRun {
    std::uint64_t seed = 0;
    std::uint64_t rng = 0;
    Nanos max_cost = 0; // a point costs 0 .. max_cost of CPU time
    std::uint64_t points = 0;
};
ExploreRun g_explore;

std::uint64_t splitmix(std::uint64_t& x) {
    x += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = x;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The CPU speeds the seeds choose from: the most a point (a memory access, a function entry) may
// cost. Across seeds interrupts fall at different places of the same code.
constexpr Nanos kPointCosts[] = {8, 40, 200};

void explore_at_kernel_entry() {
    ExploreChoice choice = g_explore_choice;
    if (choice.mode == ExploreMode::FromEnvironment) {
        choice.mode = ExploreMode::Off;
        if (tx_sim_explore_built()) {
            const char* text = std::getenv("TLQ_EXPLORE_SEED");
            if (text == nullptr || *text == '\0') {
                choice = ExploreChoice{ExploreMode::On, 1};
            } else if (std::strcmp(text, "off") != 0) {
                choice = ExploreChoice{ExploreMode::On, std::strtoull(text, nullptr, 0)};
            }
        }
    }
    g_explore = ExploreRun{};
    tlq_explore_active = choice.mode == ExploreMode::On;
    if (!tlq_explore_active) {
        return;
    }
    g_explore.seed = choice.seed;
    g_explore.rng = choice.seed;
    g_explore.max_cost =
        kPointCosts[splitmix(g_explore.rng) % (sizeof(kPointCosts) / sizeof(kPointCosts[0]))];
}

// One point of exploration: the CPU spends a random time on the thread code that reached it, so
// that an interrupt falling due in that time is taken here and a thread it readies preempts
// here. Interrupt handlers keep running in zero time at their instants (their register accesses
// still cost bus time), so outputs they time, such as the heater pin, keep their timing.
void explore_step() {
    if (k.halted || !in_thread()) {
        return; // before scheduling, in an interrupt, or in the kernel's own idle
    }
    ++g_explore.points;
    ++k.progress;
    const Nanos cost = splitmix(g_explore.rng) % (g_explore.max_cost + 1);
    const Nanos target = sim::clock().now() + cost;
    if (target < sim::clock().next_due() && target < k.deadline && !sim::clock().any_pending()) {
        sim::clock().advance_to(target); // nothing falls due meanwhile
        return;
    }
    if (cost > 0) {
        tx_sim_busy(cost);
    }
    thread_interrupt_point();
}

// ----- a CPU spinning without interrupt points -----
//
// Firmware code that only reads RAM in a loop reaches no interrupt point, so virtual time would
// stand still and the process would hang where the board goes on taking interrupts (and a
// started watchdog resets it). A timer on the process's CPU time notices when no interrupt point
// was passed for a while during a run, and from then on lets virtual time pass in the loop, one
// event at a time, as the board would. (With exploration every memory access of the firmware is
// a point, so a firmware loop lets time pass by itself; code of the tests is not instrumented.)

std::uint64_t g_spin_threshold_us = 2'000'000;
constexpr std::uint64_t kSpinStepUs = 1'000;
std::uint64_t g_spin_seen = 0;
bool g_spinning = false;
bool g_spin_handler_installed = false;

void set_spin_timer(std::uint64_t us) {
    itimerval t = {};
    t.it_value.tv_sec = static_cast<time_t>(us / 1'000'000);
    t.it_value.tv_usec = static_cast<suseconds_t>(us % 1'000'000);
    t.it_interval = t.it_value;
    setitimer(ITIMER_VIRTUAL, &t, nullptr);
}

void on_spin_timer(int) {
    if ((!k.started && !k.in_startup) || k.halted) {
        return;
    }
    const bool idle = k.current == nullptr && k.isr_depth == 0 && !k.in_startup;
    if (k.progress != g_spin_seen || idle) {
        g_spin_seen = k.progress;
        if (g_spinning) {
            g_spinning = false;
            set_spin_timer(g_spin_threshold_us);
        }
        return;
    }
    // The code running now has passed no interrupt point since the last look: it spins.
    if (!g_spinning) {
        g_spinning = true;
        set_spin_timer(kSpinStepUs);
    }
    const Nanos now = sim::clock().now();
    Nanos target = sim::clock().next_due();
    if (k.deadline < target) {
        target = k.deadline;
    }
    if (target == sim::kNever) {
        return; // nothing will ever happen: the board spins for ever too
    }
    if (target > now) {
        tx_sim_busy(target - now);
    } else if (now >= k.deadline) {
        tx_sim_busy(1); // past the end time: the run ends here, however the spinning code runs
    } else {
        tx_sim_interrupt_point();
    }
    g_spin_seen = k.progress;
}

void arm_spin_detection() {
    if (!g_spin_handler_installed) {
        struct sigaction action = {};
        action.sa_handler = &on_spin_timer;
        action.sa_flags = SA_RESTART | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        sigaction(SIGVTALRM, &action, nullptr);
        g_spin_handler_installed = true;
    }
    g_spin_seen = k.progress;
    g_spinning = false;
    set_spin_timer(g_spin_threshold_us);
}

void disarm_spin_detection() {
    set_spin_timer(0);
}

} // namespace

// Read by the instrumentation's fast path (tx_explore.cpp).
bool tlq_explore_active = false;

// ===== host control =====

void tx_sim_reset() {
    for (std::size_t i = 0; i < k.thread_count; ++i) {
        if (k.threads[i].tcb != k.current) {
            tlq::host::fiber_destroy(k.threads[i].fiber);
        }
    }
    k = Kernel{};
    ++g_kernel_run;
    sim::clock().reset();
    sim::set_wait_functions(nullptr, nullptr);
    sim::note_kernel_in_use(false);
}

void tx_sim_kernel_enter(void (*define)(void*)) {
    static unsigned char first_unused_memory[16];
    k.posture = TX_INT_DISABLE;
    sim::note_kernel_in_use(true);
    sim::set_wait_functions(&tx_sim_busy, &tx_sim_block_for);
    explore_at_kernel_entry();
    if (setjmp(k.halt_jump) == 0) {
        k.halt_jump_armed = true;
        k.in_startup = true;
        arm_spin_detection();
        define(first_unused_memory);
    } // else the CPU halted in the start-up: the rest of it never runs
    k.in_startup = false;
    k.halt_jump_armed = false;
    disarm_spin_detection();
    k.tick_event = sim::clock().schedule(sim::clock().now() + kTickPeriod, kTickPeriod, sim::kLevelKernelTick,
                                         &tick_isr, nullptr, "kernel tick");
    k.started = true;
    k.posture = TX_INT_ENABLE;
    run_scheduler();
}

void tx_sim_set_deadline(Nanos deadline) {
    k.deadline = deadline;
}
Nanos tx_sim_deadline() {
    return k.deadline;
}

void tx_sim_run_until(Nanos deadline) {
    k.deadline = deadline;
    if (k.started && k.current == nullptr) {
        run_scheduler();
    }
}

void tx_sim_stop() {
    k.stop_requested = true;
    if (in_thread()) {
        ready_push_front(k.current);
        switch_to_scheduler();
    }
}

void tx_sim_busy(Nanos duration) {
    if (!in_thread() || k.posture != TX_INT_ENABLE) {
        // Interrupts wait (or nest inside an interrupt); nothing else can run meanwhile. The
        // start-up, which never returns to a scheduler that could stop it, ends the run at the
        // deadline when the run says how.
        const Nanos target = sim::clock().now() + duration;
        if (target > k.deadline && k.in_startup && k.isr_depth == 0 && k.end_in_code != nullptr) {
            advance_delivering(k.deadline);
            k.end_in_code();
        }
        advance_delivering(target);
        return;
    }
    // The common case, a register access or a short busy time in which no event falls due: the
    // clock moves on and the interrupt point is passed, as the loop below does in one step.
    const Nanos quick_target = sim::clock().now() + duration;
    if (duration > 0 && quick_target <= k.deadline && sim::clock().advance_quietly(quick_target)) {
        ++k.progress;
        if (preemption_due() || k.stop_requested) {
            ready_push_front(k.current);
            switch_to_scheduler();
        }
        return;
    }
    Nanos remaining = duration;
    while (remaining > 0) {
        const Nanos start = sim::clock().now();
        Nanos target = start + remaining;
        if (target > k.deadline) {
            target = k.deadline > start ? k.deadline : start;
        }
        // One event instant at a time, so that a readied thread preempts at its instant.
        for (;;) {
            const Nanos due = sim::clock().next_due();
            if (due > target) {
                sim::clock().advance_to(target);
                deliver_interrupts();
                break;
            }
            sim::clock().advance_to(due);
            deliver_interrupts();
            if (preemption_due() || k.stop_requested) {
                break;
            }
        }
        // Interrupts taken on the way may have spent CPU time of their own.
        const Nanos elapsed = sim::clock().now() - start;
        remaining = elapsed < remaining ? remaining - elapsed : 0;
        if (remaining > 0 && sim::clock().now() >= k.deadline) {
            k.stop_requested = true; // resumes the rest of the wait in the next run
        }
        if (preemption_due() || k.stop_requested) {
            ready_push_front(k.current);
            switch_to_scheduler();
        }
    }
}

void tx_sim_block_for(Nanos duration) {
    if (!in_thread() || k.posture != TX_INT_ENABLE || k.halted) {
        tx_sim_busy(duration);
        return;
    }
    const int id = sim::clock().schedule(sim::clock().now() + duration, 0, sim::kLevelDeviceCompletion,
                                         &io_complete, k.current, "device completion");
    if (id < 0) {
        tx_sim_busy(duration);
        return;
    }
    suspend_current(kStateIoWait, nullptr, TX_WAIT_FOREVER);
}

void tx_sim_interrupt_point() {
    if (in_thread()) {
        thread_interrupt_point();
    } else if (k.isr_depth == 0) {
        deliver_interrupts();
    }
}

void tx_sim_halt_cpu() {
    k.halted = true;
    if (k.current != nullptr) {
        // On a thread's stack, in the thread or in an interrupt taken there: neither ever resumes.
        k.isr_depth = 0;
        k.isr_level_limit = kNoLevelLimit;
        switch_to_scheduler();
    } else if (k.halt_jump_armed) {
        // On the host's stack: the start-up before scheduling, or an interrupt taken while idle.
        std::longjmp(k.halt_jump, 1);
    }
}

bool tx_sim_cpu_halted() {
    return k.halted;
}
bool tx_sim_started() {
    return k.started;
}
bool tx_sim_in_thread() {
    return in_thread();
}
bool tx_sim_in_interrupt() {
    return k.isr_depth > 0;
}
void tx_sim_thread_stall(TX_THREAD* thread) {
    if (!thread_valid(thread)) {
        return;
    }
    host_of(thread).stalled = true;
    const UINT p = thread->tx_thread_priority;
    TX_THREAD* previous = nullptr;
    for (TX_THREAD* t = k.ready_head[p]; t != nullptr; previous = t, t = t->tx_thread_ready_next) {
        if (t != thread) {
            continue;
        }
        (previous != nullptr ? previous->tx_thread_ready_next : k.ready_head[p]) = t->tx_thread_ready_next;
        if (k.ready_tail[p] == t) {
            k.ready_tail[p] = previous;
        }
        if (k.ready_head[p] == nullptr) {
            k.ready_map &= ~(1u << p);
        }
        t->tx_thread_ready_next = nullptr;
        t->tx_thread_state = kStateSuspended;
        break;
    }
}

void tx_sim_set_fault_handler(TxFaultFn fn) {
    g_fault_handler = fn;
}

std::size_t tx_sim_object_count() {
    return k.object_count;
}

std::size_t tx_sim_thread_count() {
    return k.thread_count;
}
TX_THREAD* tx_sim_thread(std::size_t index) {
    return index < k.thread_count ? k.threads[index].tcb : nullptr;
}

void tx_sim_set_trace(TxTraceFn fn, void* context) {
    k.trace = fn;
    k.trace_context = context;
}

std::size_t tx_sim_host_stack_size() {
    return kHostStackSize;
}

bool tx_sim_explore_built() {
#if defined(TLQ_EXPLORE)
    return true;
#else
    return false;
#endif
}

void tx_sim_explore(std::uint64_t seed) {
    g_explore_choice = ExploreChoice{ExploreMode::On, seed};
}

void tx_sim_explore_off() {
    g_explore_choice = ExploreChoice{ExploreMode::Off, 0};
}

bool tx_sim_exploring() {
    return tlq_explore_active;
}

std::uint64_t tx_sim_explore_seed() {
    return g_explore.seed;
}

std::uint64_t tx_sim_explore_points() {
    return g_explore.points;
}

void tx_sim_explore_point() {
    if (tlq_explore_active) {
        explore_step();
    } else {
        tx_sim_interrupt_point();
    }
}

void tx_sim_on_deadline_in_code(void (*end)()) {
    k.end_in_code = end;
}

void tx_sim_set_spin_detection(std::uint64_t cpu_microseconds) {
    g_spin_threshold_us = cpu_microseconds;
}

// ===== kernel services =====

extern "C" {

VOID tx_kernel_enter(VOID) {
    tx_sim_kernel_enter(&tx_application_define);
}

UINT tx_thread_create(TX_THREAD* thread, const CHAR* name, VOID (*entry)(ULONG), ULONG entry_input,
                      VOID* stack_start, ULONG stack_size, UINT priority, UINT preempt_threshold,
                      ULONG time_slice, UINT auto_start) {
    (void)preempt_threshold;
    (void)time_slice; // no two threads of the system share a priority; slices change nothing
    if (thread == nullptr) {
        return TX_THREAD_ERROR;
    }
    if (entry == nullptr || stack_start == nullptr) {
        return TX_PTR_ERROR;
    }
    if (priority >= TX_MAX_PRIORITIES) {
        return TX_PRIORITY_ERROR;
    }
    if (k.thread_count >= kMaxThreads || !register_object(thread, ObjectKind::Thread, name)) {
        return TX_THREAD_ERROR;
    }
    std::memset(stack_start, 0xEF, stack_size);
    HostThread& host = k.threads[k.thread_count];
    std::memset(thread, 0, sizeof(*thread));
    if (!tlq::host::fiber_create(host.fiber, kHostStackSize, 0xEF, &thread_main, thread)) {
        unregister_object(thread);
        return TX_THREAD_ERROR;
    }
    host.tcb = thread;
    ++k.thread_count;
    thread->tx_thread_host_context = &host;
    thread->tx_thread_name = name;
    thread->tx_thread_entry = entry;
    thread->tx_thread_entry_parameter = entry_input;
    thread->tx_thread_priority = priority;
    thread->tx_thread_stack_start = host.fiber.stack_low;
    thread->tx_thread_stack_size = static_cast<ULONG>(host.fiber.stack_size);
    thread->tx_thread_stack_end = static_cast<char*>(host.fiber.stack_low) + host.fiber.stack_size - 1;
    thread->tx_thread_posture = TX_INT_ENABLE;
    thread->tx_thread_id = kThreadId;
    thread->tx_thread_run = run_number();
    if (auto_start == TX_AUTO_START) {
        ready_push_back(thread);
        preempt_if_due();
    } else {
        thread->tx_thread_state = kStateSuspended;
    }
    return TX_SUCCESS;
}

UINT tx_thread_sleep(ULONG ticks) {
    if (!in_thread()) {
        return TX_CALLER_ERROR;
    }
    if (ticks == 0) {
        return TX_SUCCESS;
    }
    return suspend_current(kStateSleep, nullptr, ticks);
}

VOID tx_thread_relinquish(VOID) {
    if (!in_thread()) {
        return;
    }
    TX_THREAD* self = k.current;
    const UINT p = self->tx_thread_priority;
    if (k.ready_head[p] == nullptr) {
        return; // only threads of the same priority get the CPU
    }
    ready_push_back(self);
    switch_to_scheduler();
}

TX_THREAD* tx_thread_identify(VOID) {
    return k.isr_depth == 0 ? k.current : nullptr;
}

UINT tx_semaphore_create(TX_SEMAPHORE* semaphore, const CHAR* name, ULONG initial_count) {
    if (semaphore == nullptr || !register_object(semaphore, ObjectKind::Semaphore, name)) {
        return TX_SEMAPHORE_ERROR;
    }
    std::memset(semaphore, 0, sizeof(*semaphore));
    semaphore->tx_semaphore_name = name;
    semaphore->tx_semaphore_count = initial_count;
    semaphore->tx_semaphore_id = kSemaphoreId;
    semaphore->tx_semaphore_run = run_number();
    return TX_SUCCESS;
}

UINT tx_semaphore_get(TX_SEMAPHORE* semaphore, ULONG wait_option) {
    if (!semaphore_usable(semaphore)) {
        return TX_SEMAPHORE_ERROR;
    }
    if (semaphore->tx_semaphore_count > 0) {
        --semaphore->tx_semaphore_count;
        return TX_SUCCESS;
    }
    if (wait_option == TX_NO_WAIT) {
        return TX_NO_INSTANCE;
    }
    if (!may_wait(wait_option)) {
        return TX_WAIT_ERROR;
    }
    wait_append(semaphore->tx_semaphore_waiters, k.current);
    return suspend_current(kStateSemaphore, semaphore, wait_option);
}

UINT tx_semaphore_put(TX_SEMAPHORE* semaphore) {
    if (!semaphore_usable(semaphore)) {
        return TX_SEMAPHORE_ERROR;
    }
    if (TX_THREAD* waiter = wait_pop(semaphore->tx_semaphore_waiters)) {
        resume_waiter(waiter, TX_SUCCESS);
        preempt_if_due();
        return TX_SUCCESS;
    }
    ++semaphore->tx_semaphore_count;
    return TX_SUCCESS;
}

UINT tx_semaphore_ceiling_put(TX_SEMAPHORE* semaphore, ULONG ceiling) {
    if (!semaphore_usable(semaphore)) {
        return TX_SEMAPHORE_ERROR;
    }
    if (ceiling == 0) {
        return TX_INVALID_CEILING;
    }
    if (semaphore->tx_semaphore_waiters.head == nullptr && semaphore->tx_semaphore_count >= ceiling) {
        return TX_CEILING_EXCEEDED;
    }
    return tx_semaphore_put(semaphore);
}

UINT tx_semaphore_info_get(TX_SEMAPHORE* semaphore, const CHAR** name, ULONG* current_value,
                           TX_THREAD** first_suspended, ULONG* suspended_count, TX_SEMAPHORE** next) {
    if (!semaphore_usable(semaphore, Use::Query)) {
        return TX_SEMAPHORE_ERROR;
    }
    if (name != nullptr) {
        *name = semaphore->tx_semaphore_name;
    }
    if (current_value != nullptr) {
        *current_value = semaphore->tx_semaphore_count;
    }
    if (first_suspended != nullptr) {
        *first_suspended = semaphore->tx_semaphore_waiters.head;
    }
    if (suspended_count != nullptr) {
        *suspended_count = semaphore->tx_semaphore_waiters.count;
    }
    if (next != nullptr) {
        *next = nullptr;
    }
    return TX_SUCCESS;
}

UINT tx_semaphore_delete(TX_SEMAPHORE* semaphore) {
    if (!semaphore_usable(semaphore)) {
        return TX_SEMAPHORE_ERROR;
    }
    if (semaphore->tx_semaphore_waiters.head != nullptr) {
        kernel_fault("deleted while a thread waits on it", ObjectKind::Semaphore, semaphore,
                     semaphore->tx_semaphore_name);
        return TX_SEMAPHORE_ERROR;
    }
    unregister_object(semaphore);
    semaphore->tx_semaphore_id = 0;
    return TX_SUCCESS;
}

UINT tx_queue_create(TX_QUEUE* queue, const CHAR* name, UINT message_size, VOID* queue_start,
                     ULONG queue_size) {
    if (queue == nullptr) {
        return TX_QUEUE_ERROR;
    }
    if (queue_start == nullptr) {
        return TX_PTR_ERROR;
    }
    const ULONG message_bytes = message_size * sizeof(ULONG);
    if (message_size == 0 || message_size > 16 || queue_size < message_bytes) {
        return TX_SIZE_ERROR;
    }
    if (!register_object(queue, ObjectKind::Queue, name)) {
        return TX_QUEUE_ERROR;
    }
    std::memset(queue, 0, sizeof(*queue));
    queue->tx_queue_name = name;
    queue->tx_queue_message_size = message_size;
    queue->tx_queue_capacity = queue_size / message_bytes;
    queue->tx_queue_start = static_cast<ULONG*>(queue_start);
    queue->tx_queue_end = queue->tx_queue_start + queue->tx_queue_capacity * message_size;
    queue->tx_queue_read = queue->tx_queue_start;
    queue->tx_queue_write = queue->tx_queue_start;
    queue->tx_queue_id = kQueueId;
    queue->tx_queue_run = run_number();
    return TX_SUCCESS;
}

namespace {

void queue_put(TX_QUEUE* queue, const void* source) {
    std::memcpy(queue->tx_queue_write, source, queue->tx_queue_message_size * sizeof(ULONG));
    queue->tx_queue_write += queue->tx_queue_message_size;
    if (queue->tx_queue_write >= queue->tx_queue_end) {
        queue->tx_queue_write = queue->tx_queue_start;
    }
    ++queue->tx_queue_enqueued;
}

void queue_take(TX_QUEUE* queue, void* destination) {
    std::memcpy(destination, queue->tx_queue_read, queue->tx_queue_message_size * sizeof(ULONG));
    queue->tx_queue_read += queue->tx_queue_message_size;
    if (queue->tx_queue_read >= queue->tx_queue_end) {
        queue->tx_queue_read = queue->tx_queue_start;
    }
    --queue->tx_queue_enqueued;
}

} // namespace

UINT tx_queue_send(TX_QUEUE* queue, const VOID* source, ULONG wait_option) {
    if (!queue_usable(queue)) {
        return TX_QUEUE_ERROR;
    }
    if (source == nullptr) {
        return TX_PTR_ERROR;
    }
    TX_THREAD* receiver = queue->tx_queue_waiters.head;
    if (receiver != nullptr && receiver->tx_thread_state == kStateQueueReceive) {
        wait_pop(queue->tx_queue_waiters);
        std::memcpy(receiver->tx_thread_wait_buffer, source, queue->tx_queue_message_size * sizeof(ULONG));
        resume_waiter(receiver, TX_SUCCESS);
        preempt_if_due();
        return TX_SUCCESS;
    }
    if (queue->tx_queue_enqueued < queue->tx_queue_capacity) {
        queue_put(queue, source);
        return TX_SUCCESS;
    }
    if (wait_option == TX_NO_WAIT) {
        return TX_QUEUE_FULL;
    }
    if (!may_wait(wait_option)) {
        return TX_WAIT_ERROR;
    }
    k.current->tx_thread_wait_buffer = const_cast<VOID*>(source);
    wait_append(queue->tx_queue_waiters, k.current);
    return suspend_current(kStateQueueSend, queue, wait_option);
}

UINT tx_queue_receive(TX_QUEUE* queue, VOID* destination, ULONG wait_option) {
    if (!queue_usable(queue)) {
        return TX_QUEUE_ERROR;
    }
    if (destination == nullptr) {
        return TX_PTR_ERROR;
    }
    if (queue->tx_queue_enqueued > 0) {
        queue_take(queue, destination);
        TX_THREAD* sender = queue->tx_queue_waiters.head;
        if (sender != nullptr && sender->tx_thread_state == kStateQueueSend) {
            wait_pop(queue->tx_queue_waiters);
            queue_put(queue, sender->tx_thread_wait_buffer);
            resume_waiter(sender, TX_SUCCESS);
            preempt_if_due();
        }
        return TX_SUCCESS;
    }
    if (wait_option == TX_NO_WAIT) {
        return TX_QUEUE_EMPTY;
    }
    if (!may_wait(wait_option)) {
        return TX_WAIT_ERROR;
    }
    k.current->tx_thread_wait_buffer = destination;
    wait_append(queue->tx_queue_waiters, k.current);
    return suspend_current(kStateQueueReceive, queue, wait_option);
}

UINT tx_queue_info_get(TX_QUEUE* queue, const CHAR** name, ULONG* enqueued, ULONG* available_storage,
                       TX_THREAD** first_suspended, ULONG* suspended_count, TX_QUEUE** next) {
    if (!queue_usable(queue, Use::Query)) {
        return TX_QUEUE_ERROR;
    }
    if (name != nullptr) {
        *name = queue->tx_queue_name;
    }
    if (enqueued != nullptr) {
        *enqueued = queue->tx_queue_enqueued;
    }
    if (available_storage != nullptr) {
        *available_storage = queue->tx_queue_capacity - queue->tx_queue_enqueued;
    }
    if (first_suspended != nullptr) {
        *first_suspended = queue->tx_queue_waiters.head;
    }
    if (suspended_count != nullptr) {
        *suspended_count = queue->tx_queue_waiters.count;
    }
    if (next != nullptr) {
        *next = nullptr;
    }
    return TX_SUCCESS;
}

UINT tx_queue_delete(TX_QUEUE* queue) {
    if (!queue_usable(queue)) {
        return TX_QUEUE_ERROR;
    }
    if (queue->tx_queue_waiters.head != nullptr) {
        kernel_fault("deleted while a thread waits on it", ObjectKind::Queue, queue, queue->tx_queue_name);
        return TX_QUEUE_ERROR;
    }
    unregister_object(queue);
    queue->tx_queue_id = 0;
    return TX_SUCCESS;
}

ULONG tx_time_get(VOID) {
    return k.ticks;
}

UINT tx_interrupt_control(UINT new_posture) {
    const UINT previous = k.posture;
    k.posture = new_posture == TX_INT_DISABLE ? TX_INT_DISABLE : TX_INT_ENABLE;
    if (previous == TX_INT_DISABLE && k.posture == TX_INT_ENABLE && k.started && k.isr_depth == 0) {
        tx_sim_interrupt_point();
    }
    return previous;
}

} // extern "C"
