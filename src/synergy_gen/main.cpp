// Reset entry: pins to their reset settings, interrupts off, then the kernel, which calls
// tx_application_define before it schedules the first thread.
#include "synergy_gen/Thread_Com485.h"
#include "synergy_gen/Thread_Controller.h"
#include "synergy_gen/Thread_DoorSw.h"
#include "synergy_gen/Thread_HMI.h"
#include "synergy_gen/Thread_Misc.h"
#include "synergy_gen/Thread_SdCard.h"
#include "synergy_gen/Thread_SystemMonitor.h"
#include "synergy_gen/Thread_Usb.h"
#include "synergy_gen/common_data.h"
#include "synergy_gen/hal_data.h"
#include "core/hal_entry.h"
#include "tx_api.h"

// The pin table goes in first, so every listed pin holds its level before any driver or thread
// runs. Interrupts stay off until the kernel starts scheduling, and tx_kernel_enter does not
// return in normal operation.
int main(void) {
    g_ioport.p_api->init(&g_bsp_pin_cfg);
    tx_interrupt_control(TX_INT_DISABLE);
    tx_kernel_enter();
    return 0;
}

// The counter is reset before the creates because each create adds one. The semaphore's count of 1
// lets one thread into the gate first. No created thread runs until this function returns, so the
// gate sees all eight.
void tx_application_define(void* first_unused_memory) {
    (void)first_unused_memory;
    g_ssp_common_thread_count = 0;
    g_ssp_common_initialized = false;
    const UINT err = tx_semaphore_create(&g_ssp_common_initialized_semaphore, "SSP Common Init Sem", 1);
    if (err != TX_SUCCESS) {
        synergy_gen_error_trap(&g_ssp_common_initialized_semaphore, err);
    }
    Thread_HMI_create();
    Thread_Com485_create();
    Thread_Controller_create();
    Thread_SystemMonitor_create();
    Thread_Misc_create();
    Thread_Usb_create();
    Thread_SdCard_create();
    Thread_DoorSw_create();
    tx_application_define_user();
}
