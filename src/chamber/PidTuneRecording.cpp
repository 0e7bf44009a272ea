#include "chamber/PidTuneRecording.h"

#include "core/AppVariables.h"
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
volatile uint32_t gTuneBufferRecordingStart;
volatile uint32_t gIsWritePidTuningFile;
volatile uint32_t gTuneBufferSaving;
volatile uint32_t gTuneRecordsDropped;
volatile uint32_t gPidTuneRequest;
S_PidTuneWaitingBuffer mTuneWaitingBuffer;
uint32_t mTuneRecordingNotYetHandedOver;
uint32_t mTuneRecordingStart;

namespace {

uint32_t activeBuffer() {
    return gIsActiveTuneBuffer == 1u ? 1u : 2u;
}
uint32_t otherBuffer(uint32_t buffer) {
    return buffer == 1u ? 2u : 1u;
}
// Neither being saved nor waiting to be: recording may write into it.
bool bufferFree(uint32_t buffer) {
    return buffer != gTuneBufferSaving && buffer != mTuneWaitingBuffer.Buffer;
}

// Gives the waiting buffer to the USB thread once it holds none: its words first, the request
// last.
void handOverWaiting() {
    S_PidTuneWaitingBuffer& w = mTuneWaitingBuffer;
    if (w.Buffer == 0 || gTuneBufferSaving != 0u || gIsWritePidTuningFile != 0u) {
        return;
    }
    gTuneBufferSaving = w.Buffer;
    gBufferToSave = w.Buffer;
    gRecordsToSave = w.Records;
    gTuneBufferStartsRecording = w.StartsRecording;
    gTuneBufferRecordingStart = w.RecordingStart;
    w.Buffer = 0;
    gIsWritePidTuningFile = 1;
}

// The active buffer's first `records` are complete: they wait for the USB thread (handed over at
// once when it holds no buffer) and recording goes on in the other buffer.
void handOver(uint32_t records) {
    gTuneRecordIndex = 0;
    const uint32_t active = activeBuffer();
    if (mTuneWaitingBuffer.Buffer != 0) {
        // A buffer still waits (the request word was found raised without a buffer being
        // saved): these records have no place to wait in and are counted.
        gTuneRecordsDropped = gTuneRecordsDropped + records;
        return;
    }
    mTuneWaitingBuffer = {active, records, mTuneRecordingNotYetHandedOver, mTuneRecordingStart};
    mTuneRecordingNotYetHandedOver = 0;
    gIsActiveTuneBuffer = otherBuffer(active);
    handOverWaiting();
}

} // namespace

void PidTuneRecordingStart(void) {
    gPidTuneRequest = PID_TUNE_REQUEST_START;
}

void PidTuneRecordingStop(void) {
    gPidTuneRequest = PID_TUNE_REQUEST_STOP;
}

void pidTuneServiceRequests(void) {
    handOverWaiting();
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
        mTuneRecordingStart = gSeconds2017; // the recording's start names its file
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
    if (!bufferFree(active)) {
        // The buffer recording would go on in is still being saved or waits to be (a recording
        // started meanwhile, or a buffer filled before the save of the other one ended): the
        // other one, when it is free, else no buffer is left for this sample.
        active = otherBuffer(active);
        if (!bufferFree(active)) {
            gTuneRecordsDropped = gTuneRecordsDropped + 1u;
            return;
        }
        gIsActiveTuneBuffer = active;
        gTuneRecordIndex = 0;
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
