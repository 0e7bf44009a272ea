// The Door Switch Thread: waits for a door sensor frame or the 50 ms character time-out of the
// 1 ms interrupt, checks the frame, and decides the door state once per pass.
#include "core/AppVariables.h"
#include "door/DoorSensing.h"
#include "synergy_gen/Thread_DoorSw.h"
#include "synergy_gen/hal_data.h"

volatile uint32_t gIsDoorSensorFault;
volatile uint32_t mIsDoorOpenContact;
volatile uint32_t mDoorComErrCount;
volatile uint8_t mDoorSwitchState;

namespace {

ULONG mDoorLastGoodFrameTick; // tick of the last good frame, or of the thread's start

void countLinkError(void) {
    mDoorComErrCount = mDoorComErrCount + 1u;
}

void waitForMessage(void) {
    gIsDoorCommunicationsWatchdogAllowed = 1;
    (void)tx_semaphore_get(&g_process_Door_msg_semaphore, TX_WAIT_FOREVER);
    gIsDoorCommunicationsWatchdogAllowed = 0;

    if (gSer_9_IsComTimeoutError == 1u) {
        doorRecvTimeoutReset();
        countLinkError();
    }
    uint8_t frame[DOOR_FRAME_BYTES];
    if (doorRecvTakeFrame(frame)) {
        uint32_t sensor_1 = 0;
        uint32_t sensor_2 = 0;
        if (doorFrameDecode(frame, &sensor_1, &sensor_2)) {
            doorTakeGoodFrame(sensor_1, sensor_2);
            mDoorLastGoodFrameTick = tx_time_get();
        } else {
            countLinkError();
        }
    }
}

uint32_t readContact(void) {
    if (gHardwareVersion != BOARD_HWVER_1) {
        return 0;
    }
    ioport_level_t level = IOPORT_LEVEL_HIGH;
    (void)g_ioport.p_api->pinRead(DOOR_CONTACT_PIN, &level);
    return level == IOPORT_LEVEL_LOW ? 1u : 0u;
}

void decide(void) {
    const S_Config& c = gRamConfig;
    if (c.Door_SensorType == DOOR_SENSOR_TYPE_SWITCH) {
        gIsDoorSensorFault = 0;
        gIsDoorOpen = mIsDoorOpenContact;
        return;
    }
    // A sensor that has sent nothing good for a while no longer tells where the door is.
    if (static_cast<ULONG>(tx_time_get() - mDoorLastGoodFrameTick) > DOOR_SENSOR_FAULT_TICKS) {
        mIsDoorOpen_1 = 0;
        mIsDoorOpen_2 = 0;
        gIsDoorSensorFault = 1;
    } else {
        gIsDoorSensorFault = 0;
    }
    gIsDoorOpen = mIsDoorOpen_1 == 1u || mIsDoorOpen_2 == 1u ? 1u : 0u;
}

} // namespace

void doorSwitchPass(void) {
    if (gRamConfig.IsOverRideDoorSw == 1u) {
        gIsDoorOpen = 0;
        gIsDoorSensorFault = 0;
        return;
    }
    mIsDoorOpenContact = readContact();
    switch (mDoorSwitchState) {
    case DOOR_SWITCH_POWER_ON:
        hardResetSer_9();
        mDoorSwitchState = DOOR_SWITCH_WAIT_FOR_MESSAGE;
        break;
    case DOOR_SWITCH_WAIT_FOR_MESSAGE:
        waitForMessage();
        break;
    default:
        mDoorSwitchState = DOOR_SWITCH_POWER_ON;
        break;
    }
    decide();
}

void Thread_DoorSw_entry(void) {
    tx_semaphore_create(&g_process_Door_msg_semaphore, "Recv Door Msg semaphore", 0);
    mDoorLastGoodFrameTick = tx_time_get();
    AppPowerOnStatusSet(POWER_ON_DOOR_OK);
    for (;;) {
        doorSwitchPass();
        tx_thread_sleep(1);
    }
}
