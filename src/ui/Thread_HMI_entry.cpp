// Body of the thread: for now it takes the touch messages off its queue (the screens that turn
// them into pen events come with the operator interface).
#include "core/AppVariables.h"
#include "core/hal_entry.h"
#include "synergy_gen/Thread_HMI.h"
#include "ui/HmiTouchMessages.h"

void Thread_HMI_entry(void) {
    for (;;) {
        hmi_touch_message_t message;
        if (HmiTouchMessagePend(&message, TX_WAIT_FOREVER) != SSP_SUCCESS) {
            SystemFatalErrorHandler(FATAL_ERROR_GUIX_INIT);
        }
    }
}
