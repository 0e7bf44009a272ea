#include "qualification/JrwFaultDevices.h"

#include "synergy_gen/Thread_Controller.h"
#include "synergy_gen/Thread_HMI.h"

S_JrwLaneFaultDevice gJrwLaneFaultDevice;
S_JrwPowerCutDevice gJrwPowerCutDevice;

uint32_t jrwControllerRunCount(void) {
    return static_cast<uint32_t>(Thread_Controller.tx_thread_run_count);
}

uint32_t jrwHmiRunCount(void) {
    return static_cast<uint32_t>(Thread_HMI.tx_thread_run_count);
}
