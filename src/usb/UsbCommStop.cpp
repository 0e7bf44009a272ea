#include "usb/UsbCommStop.h"

#include "core/AppVariables.h"
#include "tx_api.h"

uint32_t waitForUpdateCommunicationsStop(void) {
    gIsStopCommunications = 1;
    for (uint32_t poll = 0; poll < TLQ_UPDATE_COMM_STOP_TIMEOUT_TICKS; ++poll) {
        if (gIsCommunicationsStopped != 0) {
            return 1;
        }
        tx_thread_sleep(1);
    }
    gIsStopCommunications = 0;
    // An acknowledgement that comes after the time-out must not answer the next request.
    gIsCommunicationsStopped = 0;
    return 0;
}

void resumeUpdateCommunications(void) {
    gIsCommunicationsStopped = 0;
    gIsStopCommunications = 0;
}
