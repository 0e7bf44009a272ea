// Stop handshake with the sensor thread before long CRC work on the USB Thread: the USB Thread
// asks with gIsStopCommunications = 1; the sensor thread answers with gIsCommunicationsStopped = 1
// at its next step; the USB Thread releases it by clearing both.
#pragma once

#include <stdint.h>

#define TLQ_UPDATE_COMM_STOP_TIMEOUT_TICKS 1000u

// 1 when the sensor thread acknowledged the stop within 1000 one-tick polls; otherwise the
// request is withdrawn and 0 returned.
uint32_t waitForUpdateCommunicationsStop(void);
void resumeUpdateCommunications(void);
