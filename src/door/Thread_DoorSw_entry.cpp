// Body of the thread: for now it marks its start-up and idles.
#include "core/AppVariables.h"
#include "synergy_gen/Thread_DoorSw.h"

void Thread_DoorSw_entry(void) {
    tx_semaphore_create(&g_process_Door_msg_semaphore, "Recv Door Msg semaphore", 0);
    AppPowerOnStatusSet(POWER_ON_DOOR_OK);
    for (;;) {
        tx_thread_sleep(TX_TIMER_TICKS_PER_SECOND);
    }
}
