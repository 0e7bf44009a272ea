// Publication of status blocks that one thread writes and other threads copy whole: the writer
// makes the block's sequence counter odd for the time of a change and even again after it, with
// memory barriers between the counter and the contents; a reader keeps a copy only when the
// counter was even before it and unchanged after it. The firmware's one helper for sequence-counted
// blocks: the SD card service's status blocks and the alarm slots use it.
#pragma once

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

// Writer side. Nothing between begin and end may wait: a reader of higher priority waits for the
// end, so a change must be a short run of stores.
void sdCardPublicationBegin(volatile uint32_t* sequence);
void sdCardPublicationEnd(volatile uint32_t* sequence);

// Reader side: copies `size` bytes of `block` into `out` as one consistent publication. A reader
// that finds the writer in the middle of a change tries again; after a few tries it sleeps a
// tick, so that a writer of lower priority that it preempted can finish. Before the kernel runs
// (no other thread) the block is copied as it is.
void sdCardPublicationCopy(void* out, const volatile void* block, size_t size,
                           const volatile uint32_t* sequence);
// Reader side for a thread that must never wait (the GUI system thread): one try. True with a
// consistent copy in `out`; false when the writer was in the middle of a change (the caller keeps
// what it had and tries again later). Checks the counter also before the kernel runs.
bool sdCardPublicationTryCopy(void* out, const volatile void* block, size_t size,
                              const volatile uint32_t* sequence);
// Reader side for the GUI system thread when it needs a copy within the event it handles: up to
// SD_CARD_PUBLICATION_FEW_TRIES tries of sdCardPublicationTryCopy, without waiting between them.
// True with a consistent copy in `out`; false when the writer stayed in the middle of a change
// (`out` then holds no consistent copy: the caller copies into a scratch block and keeps its last
// whole copy).
#define SD_CARD_PUBLICATION_FEW_TRIES 3
bool sdCardPublicationTryCopyFew(void* out, const volatile void* block, size_t size,
                                 const volatile uint32_t* sequence);
