// The kernel calls the FAT layer uses (its media lock), for the fuzz targets that run without the
// simulated kernel: one thread, so a lock is always free and no thread is running.
#include "tx_api.h"

extern "C" {

UINT tx_semaphore_create(TX_SEMAPHORE* semaphore, const CHAR* name, ULONG initial_count) {
    semaphore->tx_semaphore_id = 0x53454D41u;
    semaphore->tx_semaphore_name = name;
    semaphore->tx_semaphore_count = initial_count;
    return TX_SUCCESS;
}

UINT tx_semaphore_get(TX_SEMAPHORE* semaphore, ULONG) {
    if (semaphore->tx_semaphore_count == 0) {
        return TX_NO_INSTANCE;
    }
    --semaphore->tx_semaphore_count;
    return TX_SUCCESS;
}

UINT tx_semaphore_put(TX_SEMAPHORE* semaphore) {
    ++semaphore->tx_semaphore_count;
    return TX_SUCCESS;
}

UINT tx_semaphore_delete(TX_SEMAPHORE* semaphore) {
    semaphore->tx_semaphore_id = 0;
    return TX_SUCCESS;
}

UINT tx_semaphore_info_get(TX_SEMAPHORE* semaphore, const CHAR**, ULONG*, TX_THREAD**, ULONG*,
                           TX_SEMAPHORE**) {
    return semaphore->tx_semaphore_id == 0x53454D41u ? TX_SUCCESS : TX_SEMAPHORE_ERROR;
}

TX_THREAD* tx_thread_identify(VOID) {
    return nullptr;
}

} // extern "C"
