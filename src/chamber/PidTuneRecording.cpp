#include "chamber/PidTuneRecording.h"

#include "tx_api.h"

S_PidTuneRecord gTuneRecBuf_1[PID_TUNE_BUFFER_CAPACITY];
S_PidTuneRecord gTuneRecBuf_2[PID_TUNE_BUFFER_CAPACITY];
volatile uint32_t gIsRecordingPidTuneValues;
volatile uint32_t gIsActiveTuneBuffer;
volatile uint32_t gTuneRecordIndex;
volatile uint32_t gRecordTuneSeconds;
volatile uint32_t gBufferToSave;
volatile uint32_t gRecordsToSave;
volatile uint32_t gTuneBufferStartsRecording;
volatile uint32_t gIsWritePidTuningFile;
volatile uint32_t gTuneBufferSaving;
volatile uint32_t gTuneBuffersDropped;
volatile uint32_t gPidTuneRequest;
uint32_t mTuneRecordingNotYetHandedOver;

namespace {

uint32_t activeBuffer() {
    return gIsActiveTuneBuffer == 1u ? 1u : 2u;
}
uint32_t otherBuffer(uint32_t buffer) {
    return buffer == 1u ? 2u : 1u;
}

// Hands the active buffer's first `records` over to the USB thread and switches to the other
// buffer; when the other buffer is still being saved the records are dropped instead.
void handOver(uint32_t records) {
    gTuneRecordIndex = 0;
    if (gTuneBufferSaving != 0u || gIsWritePidTuningFile != 0u) {
        gTuneBuffersDropped = gTuneBuffersDropped + 1u;
        return;
    }
    const uint32_t active = activeBuffer();
    gTuneBufferSaving = active;
    gBufferToSave = active;
    gRecordsToSave = records;
    gTuneBufferStartsRecording = mTuneRecordingNotYetHandedOver;
    mTuneRecordingNotYetHandedOver = 0;
    gIsActiveTuneBuffer = otherBuffer(active);
    gIsWritePidTuningFile = 1;
}

} // namespace

void PidTuneRecordingStart(void) {
    gPidTuneRequest = PID_TUNE_REQUEST_START;
}

void PidTuneRecordingStop(void) {
    gPidTuneRequest = PID_TUNE_REQUEST_STOP;
}

void pidTuneServiceRequests(void) {
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    const uint32_t request = gPidTuneRequest;
    gPidTuneRequest = PID_TUNE_REQUEST_NONE;
    tx_interrupt_control(posture);
    if (request != PID_TUNE_REQUEST_START && request != PID_TUNE_REQUEST_STOP) {
        return;
    }
    // Either way the running recording ends here with what it recorded.
    gIsRecordingPidTuneValues = 0;
    pidTuneServiceStop();
    if (request == PID_TUNE_REQUEST_START) {
        gRecordTuneSeconds = 0;
        gTuneRecordIndex = 0;
        gIsActiveTuneBuffer = 1;
        mTuneRecordingNotYetHandedOver = 1;
        gIsRecordingPidTuneValues = 1;
    }
}

void pidTuneCountSecondWithoutSample(void) {
    if (gIsRecordingPidTuneValues == 1u) {
        gRecordTuneSeconds = gRecordTuneSeconds + 1u;
    }
}

void PidTuneSaveFinished(void) {
    gTuneBufferSaving = 0;
}

void pidTuneRecordSample(float actual_temp, int32_t total_ticks, int32_t p_ticks, int32_t i_ticks,
                         int32_t d_ticks, float pid_error, float temp_delta, uint32_t status_flags) {
    if (gIsRecordingPidTuneValues != 1u) {
        return;
    }
    gRecordTuneSeconds = gRecordTuneSeconds + 1u;
    uint32_t active = activeBuffer();
    if (active == gTuneBufferSaving) {
        // A recording started while its first buffer was still being saved: begin in the other.
        active = otherBuffer(active);
        gIsActiveTuneBuffer = active;
    }
    uint32_t index = gTuneRecordIndex;
    if (index >= PID_TUNE_RECORDS_PER_BUFFER) {
        index = 0;
    }
    S_PidTuneRecord& r = (active == 1u ? gTuneRecBuf_1 : gTuneRecBuf_2)[index];
    r.Second = gRecordTuneSeconds;
    r.ActualTemp = actual_temp;
    r.TotalTicks = total_ticks;
    r.P_Ticks = p_ticks;
    r.I_Ticks = i_ticks;
    r.D_Ticks = d_ticks;
    r.PidError = pid_error;
    r.TempDelta = temp_delta;
    r.StatusFlags = status_flags;
    gTuneRecordIndex = index + 1u;
    if (gTuneRecordIndex >= PID_TUNE_RECORDS_PER_BUFFER) {
        handOver(PID_TUNE_RECORDS_PER_BUFFER);
    }
}

void pidTuneServiceStop(void) {
    const uint32_t records = gTuneRecordIndex;
    if (gIsRecordingPidTuneValues != 1u && records != 0u) {
        handOver(records < PID_TUNE_RECORDS_PER_BUFFER ? records : PID_TUNE_RECORDS_PER_BUFFER);
    }
}
