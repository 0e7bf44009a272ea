// The little of the platform and the firmware that the mailbox code reaches, for the fuzz target
// alone (the replay in the tests links the real ones): one thread-less CPU, a tick counter, the
// system time, the progress word and an idle store session.
#include "core/AppVariables.h"
#include "store/JrwLogStoreQualification.h"
#include "tx_api.h"

volatile uint32_t gSeconds2017;
volatile uint32_t gGenericProgressPercent;
jrw_log_qualification gJrwQualification;

extern "C" {

TX_THREAD* tx_thread_identify(VOID) {
    return nullptr;
}

UINT tx_interrupt_control(UINT new_posture) {
    static UINT posture = TX_INT_ENABLE;
    const UINT old = posture;
    posture = new_posture;
    return old;
}

UINT tx_thread_sleep(ULONG) {
    return TX_SUCCESS;
}

ULONG tx_time_get(VOID) {
    static ULONG ticks;
    return ++ticks;
}

} // extern "C"

void __DMB(void) {}
