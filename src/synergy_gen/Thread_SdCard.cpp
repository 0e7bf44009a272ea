/*
 * Creates the SD card thread at priority 14 with a 4096-byte stack. Its wrapper waits at the
 * start-up gate, whose common start opens the SD card's FAT media, before running the body.
 */
#include "synergy_gen/Thread_SdCard.h"

#include "synergy_gen/common_data.h"

TX_THREAD Thread_SdCard;
uint8_t Thread_SdCard_stack[THREAD_SD_CARD_STACK_BYTES] __attribute__((aligned(8)));

namespace {

void Thread_SdCard_func(ULONG thread_input) {
    (void)thread_input;
    tx_startup_common_init();
    Thread_SdCard_entry();
}

} // namespace

void Thread_SdCard_create(void) {
    // Counted before creation so the gate releases this thread too.
    g_ssp_common_thread_count = g_ssp_common_thread_count + 1u;
    const UINT err = tx_thread_create(&Thread_SdCard, "SD Card Thread", Thread_SdCard_func, 0,
                                      Thread_SdCard_stack, sizeof(Thread_SdCard_stack),
                                      THREAD_SD_CARD_PRIORITY, THREAD_SD_CARD_PRIORITY, 1, TX_AUTO_START);
    if (err != TX_SUCCESS) {
        synergy_gen_error_trap(&Thread_SdCard, err);
    }
}
