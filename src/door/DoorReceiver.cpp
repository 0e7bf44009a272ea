// The door line's receive callback (UART interrupt) and the hand-over of complete frames to the
// Door Switch Thread. The callback fills mDoorMsg; a complete frame is copied into the hand-over
// buffer, from which the thread takes it under an interrupt lock, so a frame that begins while
// the thread is still busy can never tear the one it reads.
#include "clock/RtcCalibration.h"
#include "core/AppVariables.h"
#include "core/AppInterrupts.h"
#include "door/DoorSensing.h"
#include "synergy_gen/hal_data.h"

volatile uint8_t mDoorRecvState;
volatile uint32_t mRxCount;
volatile uint8_t mDoorMsg[DOOR_FRAME_BYTES];
volatile uint32_t mDoorFramesReceived;
volatile uint32_t mDoorFramesOverwritten;
uint32_t mDoorSspErr;

namespace {

uint8_t mDoorFrame[DOOR_FRAME_BYTES]; // the last complete frame
volatile bool mDoorFrameReady;

void waitForStart(void) {
    mDoorRecvState = DOOR_RECV_PROTOCOL_GET_START_CHARACTER;
    mRxCount = 0;
}

void receiveCharacter(uint8_t c) {
    gSer_9_MsSinceLastCharTicks = 0;
    gSer_9_IsComTimeoutError = 0;
    if (mDoorRecvState != DOOR_RECV_PROTOCOL_GET_REST_OF_MESSAGE) {
        if (c == DOOR_FRAME_START) {
            mDoorMsg[0] = c;
            mRxCount = 1;
            mDoorRecvState = DOOR_RECV_PROTOCOL_GET_REST_OF_MESSAGE;
        }
        return;
    }
    // The count is set on the start byte and the frame ends at its last byte: never past the
    // buffer, whatever the count held before.
    const uint32_t i = mRxCount;
    if (i == 0u || i >= DOOR_FRAME_BYTES) {
        waitForStart();
        return;
    }
    mDoorMsg[i] = c;
    mRxCount = i + 1u;
    if (i + 1u < DOOR_FRAME_BYTES) {
        return;
    }
    for (uint32_t k = 0; k < DOOR_FRAME_BYTES; ++k) {
        mDoorFrame[k] = mDoorMsg[k];
    }
    if (mDoorFrameReady) {
        mDoorFramesOverwritten = mDoorFramesOverwritten + 1u;
    }
    mDoorFrameReady = true;
    mDoorFramesReceived = mDoorFramesReceived + 1u;
    waitForStart();
    tx_semaphore_ceiling_put(&g_process_Door_msg_semaphore, 1);
}

} // namespace

void SciUartCallback_9(uart_callback_args_t* p_args) {
    switch (p_args->event) {
    case UART_EVENT_RX_CHAR:
        receiveCharacter(static_cast<uint8_t>(p_args->data));
        break;
    case UART_EVENT_ERR_FRAMING:
    case UART_EVENT_BREAK_DETECT:
    case UART_EVENT_ERR_OVERFLOW:
    case UART_EVENT_ERR_RXBUF_OVERFLOW:
        // The clock's reference pulses while calibration or the accuracy test runs; otherwise a
        // fault of the line, which drops a partial frame.
        if (!RtcReferencePulse()) {
            softResetSer_9();
        }
        break;
    default:
        break;
    }
}

void softResetSer_9(void) {
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    gSer_9_MsSinceLastCharTicks = 0;
    gSer_9_IsComTimeoutError = 0;
    waitForStart();
    tx_interrupt_control(posture);
}

void hardResetSer_9(void) {
    (void)g_uart9.p_api->close(g_uart9.p_ctrl);
    mDoorSspErr = g_uart9.p_api->open(g_uart9.p_ctrl, g_uart9.p_cfg);
    softResetSer_9();
}

bool doorRecvTakeFrame(uint8_t frame[DOOR_FRAME_BYTES]) {
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    const bool ready = mDoorFrameReady;
    if (ready) {
        for (uint32_t k = 0; k < DOOR_FRAME_BYTES; ++k) {
            frame[k] = mDoorFrame[k];
        }
        mDoorFrameReady = false;
    }
    tx_interrupt_control(posture);
    return ready;
}

void doorRecvTimeoutReset(void) {
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    if (gSer_9_MsSinceLastCharTicks >= DOOR_LINK_CHARACTER_TIMEOUT_MS) {
        waitForStart();
    }
    gSer_9_IsComTimeoutError = 0;
    tx_interrupt_control(posture);
}
