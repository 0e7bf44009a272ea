// PID tuning samples: while recording is on, one record per control second into the active one of
// two buffers; a full buffer (or what is left when the recording stops) is handed over to the USB
// thread, which writes it to the tuning file. The protocol between the screens, the control thread
// and the USB thread is described in docs/pid-tuning.md.
//
// Start and stop: the screens call PidTuneRecordingStart and PidTuneRecordingStop, which only
// leave a request in one word; the control thread takes it at the beginning of its next pass,
// before the control step, so a request never meets a sample half written. The latest request
// wins. A recording starts when the control thread takes its request: that time (system time)
// names its file.
//
// Hand-over: the control thread sets gTuneBufferSaving, gBufferToSave, gRecordsToSave and the
// recording's marks, then gIsWritePidTuningFile. The USB thread clears the request word, writes the
// buffer and calls PidTuneSaveFinished when its save ends, which frees the buffer. A buffer is
// never written again before that. A buffer that fills (or a recording that stops) while the other
// one is still being saved waits, complete, until the save ends, and is handed over then: the
// file gets every record, in order. Only while both buffers wait (the USB thread away for more
// than a buffer's minute) a sample finds no buffer: it is counted in gTuneRecordsDropped, and its
// second is missing from the file.
#pragma once

#include <stddef.h>
#include <stdint.h>

// One tuning sample, written to the file unchanged (little-endian).
typedef struct S_PidTuneRecord {
    uint32_t Second;    // seconds since recording started, 1 for the first sample
    float ActualTemp;   // chamber temperature of the step
    int32_t TotalTicks; // unclamped PID output
    int32_t P_Ticks;
    int32_t I_Ticks;
    int32_t D_Ticks;
    float PidError;       // set point minus temperature
    float TempDelta;      // temperature minus the temperature five steps before
    uint32_t StatusFlags; // PID_STATUS_ bits: door open, integral held
} S_PidTuneRecord;

static_assert(sizeof(S_PidTuneRecord) == 36, "tuning record size");
static_assert(offsetof(S_PidTuneRecord, Second) == 0, "tuning record layout");
static_assert(offsetof(S_PidTuneRecord, ActualTemp) == 4, "tuning record layout");
static_assert(offsetof(S_PidTuneRecord, TotalTicks) == 8, "tuning record layout");
static_assert(offsetof(S_PidTuneRecord, P_Ticks) == 12, "tuning record layout");
static_assert(offsetof(S_PidTuneRecord, I_Ticks) == 16, "tuning record layout");
static_assert(offsetof(S_PidTuneRecord, D_Ticks) == 20, "tuning record layout");
static_assert(offsetof(S_PidTuneRecord, PidError) == 24, "tuning record layout");
static_assert(offsetof(S_PidTuneRecord, TempDelta) == 28, "tuning record layout");
static_assert(offsetof(S_PidTuneRecord, StatusFlags) == 32, "tuning record layout");

#define PID_TUNE_BUFFER_CAPACITY 65u
#define PID_TUNE_RECORDS_PER_BUFFER 60u

extern S_PidTuneRecord gTuneRecBuf_1[PID_TUNE_BUFFER_CAPACITY];
extern S_PidTuneRecord gTuneRecBuf_2[PID_TUNE_BUFFER_CAPACITY];
extern volatile uint32_t gIsRecordingPidTuneValues; // 1 while recording
extern volatile uint32_t gIsActiveTuneBuffer;       // 1 or 2 (any other value counts as 2)
extern volatile uint32_t gTuneRecordIndex;
extern volatile uint32_t gRecordTuneSeconds;
// Hand-over words: the buffer (1 or 2) and record count to save, whether they are the first
// records of a recording (the USB thread starts a new file for them) with the recording's start
// (system time, seconds since 2017: the file's name), and the request to the USB thread.
extern volatile uint32_t gBufferToSave;
extern volatile uint32_t gRecordsToSave;
extern volatile uint32_t gTuneBufferStartsRecording;
extern volatile uint32_t gTuneBufferRecordingStart;
extern volatile uint32_t gIsWritePidTuningFile;
// Start or stop request of the screens (PID_TUNE_REQUEST_), taken by the control thread.
#define PID_TUNE_REQUEST_NONE 0u
#define PID_TUNE_REQUEST_START 1u
#define PID_TUNE_REQUEST_STOP 2u
extern volatile uint32_t gPidTuneRequest;
// The buffer handed over and not yet saved (0: none).
extern volatile uint32_t gTuneBufferSaving;
// A complete buffer that waits for the one being saved (0: none), with what its hand-over takes.
typedef struct S_PidTuneWaitingBuffer {
    uint32_t Buffer;
    uint32_t Records;
    uint32_t StartsRecording;
    uint32_t RecordingStart;
} S_PidTuneWaitingBuffer;
extern S_PidTuneWaitingBuffer mTuneWaitingBuffer;
// Samples that found both buffers taken (one being saved, the other waiting for it).
extern volatile uint32_t gTuneRecordsDropped;
// 1 from the start of a recording until its first records were handed over; the start.
extern uint32_t mTuneRecordingNotYetHandedOver;
extern uint32_t mTuneRecordingStart;

// Operator interface: asks for a recording to start (from sample 1 in buffer 1, after handing
// over what an earlier recording left) or to stop (handing over what it recorded); the control
// thread acts at the beginning of its next pass.
void PidTuneRecordingStart(void);
void PidTuneRecordingStop(void);
// USB thread: the save of the handed-over buffer has ended (written or failed).
void PidTuneSaveFinished(void);

// Control thread, at the beginning of every pass: hands over a buffer that waited once the USB
// thread has given the other one back, then acts on a start or stop request.
void pidTuneServiceRequests(void);
// Control thread: one sample of a control step, while recording.
void pidTuneRecordSample(float actual_temp, int32_t total_ticks, int32_t p_ticks, int32_t i_ticks,
                         int32_t d_ticks, float pid_error, float temp_delta, uint32_t status_flags);
// Control thread: a control second without a sample (the measurement was not valid); the next
// sample's Second counts it.
void pidTuneCountSecondWithoutSample(void);
// Control thread, every pass: hands over the records a stopped recording left.
void pidTuneServiceStop(void);
