// Tuning samples of the control step: their content, the double buffer and the hand-over to the
// USB thread, which never finds a buffer it is saving overwritten, and a full buffer that waits for
// the save of the other one instead of being lost.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/AppVariables.h"
#include "core/AppVeeprom.h"
#include "chamber/ControlPass.h"
#include "chamber/HeaterControl.h"
#include "tests/chamber/control_state.h"
#include "chamber/PidTuneRecording.h"

namespace {

struct Save {
    std::uint32_t buffer;
    std::vector<S_PidTuneRecord> records;
    std::uint32_t starts_recording;
    std::uint32_t recording_start;
};

bool same(const S_PidTuneRecord& a, const S_PidTuneRecord& b) {
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

class PidTune : public ::testing::Test {
  protected:
    void SetUp() override {
        tlq::test::reset_control_state();
        AppConfigBuildFactoryDefaults(&gRamConfig, 0);
        gConfigOperational = true;
        gIsMainTempValid = 1;
        calculateTemperatureControlPoints();
    }

    // One control pass at `temp`, then the USB thread's turn: it takes a request at once and
    // finishes its save `save_passes` passes later (never when negative).
    void pass(float temp) {
        gCurrentMainTemp = temp;
        controlThreadPass();
        if (gIsWritePidTuningFile == 1u) {
            gIsWritePidTuningFile = 0;
            const S_PidTuneRecord* buffer = gBufferToSave == 1u ? gTuneRecBuf_1 : gTuneRecBuf_2;
            saving = Save{gBufferToSave, std::vector<S_PidTuneRecord>(buffer, buffer + gRecordsToSave),
                          gTuneBufferStartsRecording, gTuneBufferRecordingStart};
            passes_left = save_passes;
        }
        if (passes_left > 0 && --passes_left == 0) {
            // The buffer was not touched while it was being saved.
            const S_PidTuneRecord* buffer = saving.buffer == 1u ? gTuneRecBuf_1 : gTuneRecBuf_2;
            for (std::size_t i = 0; i < saving.records.size(); ++i) {
                EXPECT_TRUE(same(saving.records[i], buffer[i]))
                    << "record " << i << " of buffer " << saving.buffer;
            }
            saves.push_back(saving);
            PidTuneSaveFinished();
        }
    }
    void passes(int count, float temp = 36.5f) {
        for (int i = 0; i < count; ++i) {
            pass(temp);
        }
    }

    int save_passes = 1;
    int passes_left = 0;
    Save saving;
    std::vector<Save> saves;
};

TEST_F(PidTune, SamplesCarryTheStepsValues) {
    passes(5, 37.0f);
    PidTuneRecordingStart();
    gIsDoorOpen = 1;
    pass(36.8f);
    gIsDoorOpen = 0;
    pass(36.5f);
    const S_PidTuneRecord& first = gTuneRecBuf_1[0];
    EXPECT_EQ(1u, first.Second);
    EXPECT_EQ(36.8f, first.ActualTemp);
    EXPECT_EQ(gRamConfig.MainTemp_SetPoint - 36.8f, first.PidError);
    EXPECT_EQ(36.8f - 37.0f, first.TempDelta); // minus the fall over five steps
    EXPECT_EQ(PID_STATUS_DOOR_OPEN | PID_STATUS_I_ACCUM_FREEZE, first.StatusFlags);
    const S_PidTuneRecord& second = gTuneRecBuf_1[1];
    EXPECT_EQ(2u, second.Second);
    EXPECT_EQ(gTlqTotalTicks, second.TotalTicks);
    EXPECT_EQ(gTlqKpTicks, second.P_Ticks);
    EXPECT_EQ(gTlqKiTicks, second.I_Ticks);
    EXPECT_EQ(gTlqKdTicks, second.D_Ticks);
    EXPECT_EQ(PID_STATUS_I_ACCUM_FREEZE, second.StatusFlags);
    EXPECT_EQ(2u, gTuneRecordIndex);
    EXPECT_EQ(0u, gIsWritePidTuningFile);
}

// 125 seconds of recording: buffer 1 at 60 s, buffer 2 at 120 s, and the 5 records left in
// buffer 1 when the recording stops.
TEST_F(PidTune, FullBuffersAndTheRestAtStopAreHandedOver) {
    PidTuneRecordingStart();
    passes(125);
    PidTuneRecordingStop();
    passes(3);
    ASSERT_EQ(3u, saves.size());
    const std::uint32_t buffers[] = {1, 2, 1};
    const std::size_t counts[] = {60, 60, 5};
    std::uint32_t second = 1;
    for (int s = 0; s < 3; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(buffers[s], saves[s].buffer);
        EXPECT_EQ(s == 0 ? 1u : 0u, saves[s].starts_recording); // a new file for the first only
        ASSERT_EQ(counts[s], saves[s].records.size());
        for (const S_PidTuneRecord& r : saves[s].records) {
            EXPECT_EQ(second++, r.Second);
        }
    }
    EXPECT_EQ(0u, gTuneRecordsDropped);
    EXPECT_EQ(0u, gTuneRecordIndex);
    EXPECT_EQ(0u, gTuneBufferSaving);
}

// A save that takes longer than a buffer's minute: the buffer that fills meanwhile waits, whole,
// and is handed over as soon as the save ends; only the samples that find both buffers taken are
// lost, and counted; the buffer being saved stays as it was.
TEST_F(PidTune, ABufferFilledDuringALongSaveWaitsForIt) {
    save_passes = 70;
    PidTuneRecordingStart();
    passes(120);
    EXPECT_EQ(0u, saves.size());
    EXPECT_EQ(0u, gTuneRecordsDropped);
    EXPECT_EQ(1u, gTuneBufferSaving);
    EXPECT_EQ(2u, mTuneWaitingBuffer.Buffer);
    EXPECT_EQ(0u, gIsWritePidTuningFile);
    passes(9); // the save of buffer 1 ends at 129 s; seconds 121..129 find no buffer
    ASSERT_EQ(1u, saves.size());
    EXPECT_EQ(60u, saves[0].records.back().Second);
    EXPECT_EQ(9u, gTuneRecordsDropped);
    save_passes = 1;
    passes(1); // buffer 2 goes at once, second 130 into buffer 1
    ASSERT_EQ(2u, saves.size());
    EXPECT_EQ(2u, saves[1].buffer);
    EXPECT_EQ(0u, saves[1].starts_recording);
    ASSERT_EQ(60u, saves[1].records.size());
    EXPECT_EQ(61u, saves[1].records.front().Second);
    EXPECT_EQ(120u, saves[1].records.back().Second);
    passes(59); // buffer 1 full again at 189 s: seconds 130..189
    ASSERT_EQ(3u, saves.size());
    EXPECT_EQ(1u, saves[2].buffer);
    EXPECT_EQ(130u, saves[2].records.front().Second);
    EXPECT_EQ(189u, saves[2].records.back().Second);
    EXPECT_EQ(9u, gTuneRecordsDropped);
}

// Without a USB thread the request is never taken: the first buffer is handed over and kept, the
// second waits, whole, and every later sample is counted.
TEST_F(PidTune, RequestNeverTakenKeepsBothBuffersAndCountsTheRest) {
    PidTuneRecordingStart();
    for (int s = 0; s < 60; ++s) {
        gCurrentMainTemp = 36.5f;
        controlThreadPass();
    }
    ASSERT_EQ(1u, gIsWritePidTuningFile);
    std::vector<S_PidTuneRecord> first(gTuneRecBuf_1, gTuneRecBuf_1 + 60);
    for (int s = 0; s < 185; ++s) {
        gCurrentMainTemp = 30.0f + static_cast<float>(s % 7);
        controlThreadPass();
    }
    std::vector<S_PidTuneRecord> second(gTuneRecBuf_2, gTuneRecBuf_2 + 60);
    PidTuneRecordingStop();
    controlThreadPass();
    EXPECT_EQ(1u, gBufferToSave);
    EXPECT_EQ(60u, gRecordsToSave);
    EXPECT_EQ(2u, mTuneWaitingBuffer.Buffer);
    EXPECT_EQ(60u, mTuneWaitingBuffer.Records);
    EXPECT_EQ(245u, gRecordTuneSeconds);
    EXPECT_EQ(125u, gTuneRecordsDropped); // seconds 121 to 245
    for (int i = 0; i < 60; ++i) {
        EXPECT_TRUE(same(first[i], gTuneRecBuf_1[i])) << i;
        EXPECT_EQ(61u + static_cast<std::uint32_t>(i), second[i].Second);
        EXPECT_TRUE(same(second[i], gTuneRecBuf_2[i])) << i;
    }
}

// A cancel while the first full buffer still waits for its save: the records since wait too and
// follow it to the USB thread, each buffer with the recording it belongs to. A new recording
// started meanwhile finds both buffers taken until the save ends; it starts its own file, named
// after its own start, with the records it could keep.
TEST_F(PidTune, ACancelWhileABufferIsSavedHandsTheRestOverAfterIt) {
    save_passes = 20; // buffer 1's save lasts from 60 s to 79 s
    PidTuneRecordingStart();
    gSeconds2017 = 1000; // the clock when the first recording starts
    passes(70);          // buffer 1 (seconds 1..60) handed over at 60 s
    PidTuneRecordingStop();
    passes(5); // the 10 records of buffer 2 wait
    EXPECT_EQ(2u, mTuneWaitingBuffer.Buffer);
    EXPECT_EQ(10u, mTuneWaitingBuffer.Records);
    PidTuneRecordingStart();
    gSeconds2017 = 2000;
    passes(20); // until buffer 1's save ends, the new recording's first 4 seconds find no buffer
    ASSERT_EQ(1u, saves.size());
    save_passes = 1;
    passes(70);
    ASSERT_EQ(3u, saves.size());
    EXPECT_EQ(1u, saves[0].buffer);
    EXPECT_EQ(1u, saves[0].starts_recording);
    EXPECT_EQ(60u, saves[0].records.back().Second);
    EXPECT_EQ(2u, saves[1].buffer);
    EXPECT_EQ(0u, saves[1].starts_recording);
    ASSERT_EQ(10u, saves[1].records.size());
    EXPECT_EQ(61u, saves[1].records.front().Second);
    EXPECT_EQ(70u, saves[1].records.back().Second);
    EXPECT_EQ(1u, saves[2].starts_recording);
    EXPECT_EQ(2000u, saves[2].recording_start);
    ASSERT_EQ(60u, saves[2].records.size());
    EXPECT_EQ(5u, saves[2].records.front().Second);
    EXPECT_EQ(4u, gTuneRecordsDropped);
    EXPECT_EQ(1000u, saves[0].recording_start);
}

// A new recording that starts while the last buffer of the previous one is still being saved
// begins in the other buffer.
TEST_F(PidTune, NewRecordingAvoidsTheBufferBeingSaved) {
    save_passes = -1;
    PidTuneRecordingStart();
    passes(10);
    PidTuneRecordingStop();
    passes(1);
    ASSERT_EQ(1u, gTuneBufferSaving);
    std::vector<S_PidTuneRecord> saved(gTuneRecBuf_1, gTuneRecBuf_1 + 10);
    PidTuneRecordingStart();
    passes(20, 35.0f);
    EXPECT_EQ(2u, gIsActiveTuneBuffer);
    EXPECT_EQ(20u, gTuneRecBuf_2[19].Second);
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(same(saved[i], gTuneRecBuf_1[i])) << i;
    }
}

// The screens' start and stop reach the control thread as requests: one made while a step is
// half done (the screens' thread preempts the control thread) changes nothing of that step, and
// the next pass acts on the latest request.
TEST_F(PidTune, StartAndStopAreTakenAtTheNextPass) {
    PidTuneRecordingStart();
    passes(30);
    ASSERT_EQ(30u, gTuneRecordIndex);
    // A restart arrives between the step's reading and its sample.
    gCurrentMainTemp = 36.0f;
    heaterControlStep();
    PidTuneRecordingStart();
    EXPECT_EQ(31u, gTuneRecordIndex);
    EXPECT_EQ(31u, gTuneRecBuf_1[30].Second);
    EXPECT_EQ(36.0f, gTuneRecBuf_1[30].ActualTemp);
    // The next pass hands over the 31 records of the first recording and starts a new one.
    passes(1);
    ASSERT_EQ(1u, saves.size());
    EXPECT_EQ(31u, saves[0].records.size());
    EXPECT_EQ(1u, saves[0].starts_recording);
    EXPECT_EQ(1u, gRecordTuneSeconds);
    EXPECT_EQ(1u, gTuneRecBuf_2[0].Second);
    // Stop then start before a pass: the start wins; start then stop: the stop wins.
    PidTuneRecordingStop();
    PidTuneRecordingStart();
    passes(1);
    EXPECT_EQ(1u, gIsRecordingPidTuneValues);
    EXPECT_EQ(1u, gRecordTuneSeconds);
    PidTuneRecordingStart();
    PidTuneRecordingStop();
    passes(2);
    EXPECT_EQ(0u, gIsRecordingPidTuneValues);
    EXPECT_EQ(PID_TUNE_REQUEST_NONE, gPidTuneRequest);
}

// Seconds without a valid measurement have no sample, but the recording's seconds go on: the
// next sample shows the gap.
TEST_F(PidTune, SecondsGoOnWhileTheMeasurementIsInvalid) {
    PidTuneRecordingStart();
    passes(10);
    gIsMainTempValid = 0;
    passes(7);
    gIsMainTempValid = 1;
    passes(1);
    EXPECT_EQ(11u, gTuneRecordIndex);
    EXPECT_EQ(10u, gTuneRecBuf_1[9].Second);
    EXPECT_EQ(18u, gTuneRecBuf_1[10].Second);
}

} // namespace
