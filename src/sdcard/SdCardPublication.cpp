/*
 * Implements the sequence-counter publication described in the header. The writer makes the
 * counter odd before a change and even after it. Readers note the counter, copy the block and
 * compare the counter again. The blocking copy retries and then sleeps, while the try variants
 * return instead of waiting.
 */
#include "sdcard/SdCardPublication.h"

#include <string.h>

#include "bsp_api.h"
#include "tx_api.h"

namespace {

// Immediate tries before a reader gives the writer a tick.
constexpr int kTriesBeforeSleep = 2;

} // namespace

void sdCardPublicationBegin(volatile uint32_t* sequence) {
    *sequence = *sequence + 1u;
    // The barrier comes after the increment so that the odd counter is visible before any store to
    // the block.
    __DMB();
}

void sdCardPublicationEnd(volatile uint32_t* sequence) {
    // The barrier comes before the increment so that every store to the block is visible before
    // the counter turns even.
    __DMB();
    *sequence = *sequence + 1u;
}

void sdCardPublicationCopy(void* out, const volatile void* block, size_t size,
                           const volatile uint32_t* sequence) {
    const void* source = const_cast<const void*>(block);
    // With no current thread there is no writer to race, so the block is copied without checking
    // the counter.
    if (tx_thread_identify() == nullptr) {
        memcpy(out, source, size);
        return;
    }
    for (int attempt = 1;; ++attempt) {
        const uint32_t before = *sequence;
        if ((before & 1u) == 0) {
            __DMB();
            memcpy(out, source, size);
            __DMB();
            if (*sequence == before) {
                return;
            }
        }
        // With kTriesBeforeSleep at 2, the first failed attempt retries at once and every later
        // failure sleeps one tick.
        if (attempt >= kTriesBeforeSleep) {
            tx_thread_sleep(1);
        }
    }
}

bool sdCardPublicationTryCopy(void* out, const volatile void* block, size_t size,
                              const volatile uint32_t* sequence) {
    const uint32_t before = *sequence;
    if ((before & 1u) != 0) {
        return false;
    }
    __DMB();
    memcpy(out, const_cast<const void*>(block), size);
    __DMB();
    // A changed counter means a write began or ended during the copy, so the bytes in out are not
    // kept.
    return *sequence == before;
}

bool sdCardPublicationTryCopyFew(void* out, const volatile void* block, size_t size,
                                 const volatile uint32_t* sequence) {
    for (int attempt = 0; attempt < SD_CARD_PUBLICATION_FEW_TRIES; ++attempt) {
        if (sdCardPublicationTryCopy(out, block, size, sequence)) {
            return true;
        }
    }
    return false;
}
