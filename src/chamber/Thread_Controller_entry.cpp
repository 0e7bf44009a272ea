// Body of the control thread: once a second, released by the control timer, the heater's PID
// step, the tuning samples, the periodic log record and the 4-20 mA output request.
#include "core/AppVariables.h"
#include "chamber/ControlPass.h"
#include "chamber/HeaterControl.h"
#include "chamber/PeriodicLogRecord.h"
#include "chamber/PidTuneRecording.h"
#include "synergy_gen/Thread_Controller.h"
#include "synergy_gen/hal_data.h"

// Status of the control timer's open and start.
uint32_t mControlTimerErr;

// The 10 ms control timer: every 100th interrupt releases the System Monitor's and the control
// loop's second; the control thread, of higher priority, runs first.
void ControlTimerIsr(timer_callback_args_t* p_args) {
    (void)p_args;
    gControlTicks = static_cast<uint8_t>(gControlTicks + 1u);
    if (gControlTicks > CONTROL_TIMER_TICKS_PER_SECOND - 1u) {
        gControlTicks = 0;
        // The System Monitor creates its semaphore at its own start, which may come after the
        // first second.
        if (gSystemMonitorSemaphoreReady == 1u) {
            tx_semaphore_ceiling_put(&g_system_monitor_semaphore, 1);
        }
        tx_semaphore_ceiling_put(&g_process_pid_semaphore, 1);
    }
}

void controlThreadPass(void) {
    pidTuneServiceRequests();
    heaterControlStep();
    pidTuneServiceStop();
    periodicLogRecordPass();
    gIsNewComIoSecond = 1;
}

void Thread_Controller_entry(void) {
    // The semaphore exists before the timer that puts it runs.
    tx_semaphore_create(&g_process_pid_semaphore, "ProcessPidSemaphore", 0);
    mControlTimerErr = g_control_timer.p_api->open(g_control_timer.p_ctrl, g_control_timer.p_cfg);
    mControlTimerErr |= g_control_timer.p_api->start(g_control_timer.p_ctrl);
    if (mControlTimerErr != SSP_SUCCESS) {
        AppSystemErrorSet(SYS_ERR_BIT_INITIALIZE_SYSTEM);
    }
    calculateTemperatureControlPoints();
    AppPowerOnStatusSet(POWER_ON_CONTROL_OK);

    for (;;) {
        tx_semaphore_get(&g_process_pid_semaphore, TX_WAIT_FOREVER);
        controlThreadPass();
        tx_thread_sleep(1);
    }
}
