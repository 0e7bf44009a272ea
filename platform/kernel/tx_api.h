// Real-time kernel interface used by the firmware: threads, counting semaphores, message queues,
// sleeps, the 100 Hz tick and the interrupt posture. Our own implementation of the kernel calls
// the firmware relies on; on the host it runs every thread as a fiber on virtual time.
#pragma once

#include <stddef.h>
#include <stdint.h>

typedef void VOID;
typedef char CHAR;
typedef unsigned char UCHAR;
typedef int INT;
typedef unsigned int UINT;
typedef int32_t LONG;
typedef uint32_t ULONG;

// Wait options.
#define TX_NO_WAIT ((ULONG)0)
#define TX_WAIT_FOREVER ((ULONG)0xFFFFFFFFu)

// Thread creation options.
#define TX_DONT_START ((UINT)0)
#define TX_AUTO_START ((UINT)1)
#define TX_NO_TIME_SLICE ((ULONG)0)
#define TX_MAX_PRIORITIES 32u

// Interrupt posture for tx_interrupt_control.
#define TX_INT_ENABLE ((UINT)0)
#define TX_INT_DISABLE ((UINT)1)

#define TX_TIMER_TICKS_PER_SECOND 100u

// Queue message sizes, in 32-bit words.
#define TX_1_ULONG ((UINT)1)
#define TX_2_ULONG ((UINT)2)
#define TX_4_ULONG ((UINT)4)
#define TX_8_ULONG ((UINT)8)
#define TX_16_ULONG ((UINT)16)

// Status codes.
#define TX_SUCCESS ((UINT)0x00)
#define TX_PTR_ERROR ((UINT)0x03)
#define TX_WAIT_ERROR ((UINT)0x04)
#define TX_SIZE_ERROR ((UINT)0x05)
#define TX_QUEUE_ERROR ((UINT)0x09)
#define TX_QUEUE_EMPTY ((UINT)0x0A)
#define TX_QUEUE_FULL ((UINT)0x0B)
#define TX_SEMAPHORE_ERROR ((UINT)0x0C)
#define TX_NO_INSTANCE ((UINT)0x0D)
#define TX_THREAD_ERROR ((UINT)0x0E)
#define TX_PRIORITY_ERROR ((UINT)0x0F)
#define TX_CALLER_ERROR ((UINT)0x13)
#define TX_NOT_AVAILABLE ((UINT)0x1D)
#define TX_CEILING_EXCEEDED ((UINT)0x21)
#define TX_INVALID_CEILING ((UINT)0x22)

struct TX_THREAD;

// A list of threads waiting on one object, served first in, first out.
typedef struct TX_WAIT_LIST {
    struct TX_THREAD* head;
    struct TX_THREAD* tail;
    ULONG count;
} TX_WAIT_LIST;

// Every object carries the kernel's id of its kind and the run it was created in; the kernel keeps
// its own list of the objects created (an object of an earlier run, after a reset, is not on it).
typedef struct TX_THREAD {
    ULONG tx_thread_id;
    ULONG tx_thread_run;
    const CHAR* tx_thread_name;
    VOID (*tx_thread_entry)(ULONG);
    ULONG tx_thread_entry_parameter;
    UINT tx_thread_priority;
    UINT tx_thread_state;
    ULONG tx_thread_run_count;
    // The stack the thread really runs on; filled with 0xEF at creation so that stack scans work.
    VOID* tx_thread_stack_start;
    VOID* tx_thread_stack_end;
    ULONG tx_thread_stack_size;
    // Kernel bookkeeping.
    struct TX_THREAD* tx_thread_ready_next;
    struct TX_THREAD* tx_thread_wait_next;
    VOID* tx_thread_wait_object;
    VOID* tx_thread_wait_buffer;
    UINT tx_thread_wait_status;
    ULONG tx_thread_timeout_tick;
    ULONG tx_thread_timeout_seq;
    UINT tx_thread_timeout_active;
    UINT tx_thread_posture;
    VOID* tx_thread_host_context;
} TX_THREAD;

typedef struct TX_SEMAPHORE {
    ULONG tx_semaphore_id;
    ULONG tx_semaphore_run;
    const CHAR* tx_semaphore_name;
    ULONG tx_semaphore_count;
    TX_WAIT_LIST tx_semaphore_waiters;
} TX_SEMAPHORE;

typedef struct TX_QUEUE {
    ULONG tx_queue_id;
    ULONG tx_queue_run;
    const CHAR* tx_queue_name;
    UINT tx_queue_message_size; // in 32-bit words
    ULONG tx_queue_capacity;    // in messages
    ULONG tx_queue_enqueued;
    ULONG* tx_queue_start;
    ULONG* tx_queue_end;
    ULONG* tx_queue_read;
    ULONG* tx_queue_write;
    TX_WAIT_LIST tx_queue_waiters; // receivers while empty, senders while full
} TX_QUEUE;

#ifdef __cplusplus
extern "C" {
#endif

// Entered once from main with interrupts disabled; calls tx_application_define, then schedules.
VOID tx_kernel_enter(VOID);
// Defined by the application: creates its first kernel objects before scheduling starts.
VOID tx_application_define(VOID* first_unused_memory);

UINT tx_thread_create(TX_THREAD* thread, const CHAR* name, VOID (*entry)(ULONG), ULONG entry_input,
                      VOID* stack_start, ULONG stack_size, UINT priority, UINT preempt_threshold,
                      ULONG time_slice, UINT auto_start);
UINT tx_thread_sleep(ULONG ticks);
VOID tx_thread_relinquish(VOID);
TX_THREAD* tx_thread_identify(VOID);

UINT tx_semaphore_create(TX_SEMAPHORE* semaphore, const CHAR* name, ULONG initial_count);
UINT tx_semaphore_get(TX_SEMAPHORE* semaphore, ULONG wait_option);
UINT tx_semaphore_put(TX_SEMAPHORE* semaphore);
UINT tx_semaphore_ceiling_put(TX_SEMAPHORE* semaphore, ULONG ceiling);
// Deletes a semaphore no thread waits on.
UINT tx_semaphore_delete(TX_SEMAPHORE* semaphore);
// Reads the name, count and number of waiters; returns TX_SEMAPHORE_ERROR when it does not exist.
UINT tx_semaphore_info_get(TX_SEMAPHORE* semaphore, const CHAR** name, ULONG* current_value,
                           TX_THREAD** first_suspended, ULONG* suspended_count, TX_SEMAPHORE** next);

UINT tx_queue_create(TX_QUEUE* queue, const CHAR* name, UINT message_size, VOID* queue_start,
                     ULONG queue_size);
UINT tx_queue_send(TX_QUEUE* queue, const VOID* source, ULONG wait_option);
UINT tx_queue_receive(TX_QUEUE* queue, VOID* destination, ULONG wait_option);
// Deletes a queue no thread waits on.
UINT tx_queue_delete(TX_QUEUE* queue);
UINT tx_queue_info_get(TX_QUEUE* queue, const CHAR** name, ULONG* enqueued, ULONG* available_storage,
                       TX_THREAD** first_suspended, ULONG* suspended_count, TX_QUEUE** next);

ULONG tx_time_get(VOID);

// Sets the interrupt posture and returns the previous one, so that calls nest.
UINT tx_interrupt_control(UINT new_posture);

#ifdef __cplusplus
}
#endif
