#include "core/AppInterrupts.h"

#include "core/AppVariables.h"
#include "synergy_gen/hal_data.h"

volatile uint32_t mSecondsTick;

void MsTimerIsr(timer_callback_args_t* p_args) {
    (void)p_args;
    gMsTicks = gMsTicks + 1u;
    gUserMsTicks = gUserMsTicks + 1u;

    mSecondsTick = mSecondsTick + 1u;
    if (mSecondsTick >= 1000u) {
        mSecondsTick = 0;
        gSeconds2017 = gSeconds2017 + 1u;
    }

    // The count runs from the last character: firing does not clear it, so a wait armed again
    // on a silent line ends on the next millisecond.
    if (gIsDoorCommunicationsWatchdogAllowed == 1u) {
        gSer_9_MsSinceLastCharTicks = gSer_9_MsSinceLastCharTicks + 1u;
        if (gSer_9_MsSinceLastCharTicks > DOOR_LINK_CHARACTER_TIMEOUT_MS - 1u) {
            gIsDoorCommunicationsWatchdogAllowed = 0;
            gSer_9_IsComTimeoutError = 1;
            tx_semaphore_ceiling_put(&g_process_Door_msg_semaphore, 1);
        }
    }

    // Heater on for the first N milliseconds after each control step.
    const int32_t on_ms = gTlqMainHeaterOnTicks;
    if (on_ms > 0) {
        gTlqMainHeaterOnTicks = on_ms - 1;
        g_ioport.p_api->pinWrite(TLQ_HEATER_PIN, TLQ_HEATER_ON);
    } else {
        g_ioport.p_api->pinWrite(TLQ_HEATER_PIN, TLQ_HEATER_OFF);
    }
}
