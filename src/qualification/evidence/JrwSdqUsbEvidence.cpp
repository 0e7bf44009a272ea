// The USB evidence session on the USB Thread: the command taken, the drive checked, the run's
// folder prepared (or resumed after a reboot), an event line at most every 500 ticks, and the
// finalisation when the run completes. The state of the recording is published for the
// qualification service and the dashboard.
#include "qualification/evidence/JrwSdqUsbEvidence.h"

#include <stdio.h>
#include <string.h>

#include "bsp_api.h"
#include "core/AppVariables.h"
#include "core/InterruptLock.h"
#include "sdcard/SdCardStatus.h"
#include "synergy_gen/common_data.h"
#include "tx_api.h"
#include "ui/screens/settings/UnitIdentity.h"
#include "usb/UsbService.h"

namespace {

// The recording as the USB Thread keeps it; published whole by publish().
struct Recording {
    uint32_t RunId;
    uint32_t SnapshotCount;
    uint32_t FreeBytes;
    char Directory[16];
};

Recording mRecording;
FX_MEDIA* mJrwSdqEvidenceMedia;           // the media prepared at the preflight
uint32_t mJrwSdqEvidenceGeneration;       // its drive session
uint32_t mJrwSdqEvidenceLastSnapshotTick; // tick of the last line
bool mJrwSdqEvidenceSnapshotWritten;      // a line was written since the folder was prepared
bool mJrwSdqEvidenceTerminalObserved;     // the completed run was handled

FX_FILE mFile;
char mText[JRW_SDQ_USB_PLAN_MAX_CHARS + 1u];
char mReadBack[JRW_SDQ_USB_PLAN_MAX_CHARS + 1u];
char mRoot[JRW_SDQ_USB_LATEST_MAX_CHARS + 1u];

bool recordingState(uint32_t state) {
    return state == JRW_SDQ_USB_EVIDENCE_READY || state == JRW_SDQ_USB_EVIDENCE_RECORDING;
}

// The drive the folder was prepared on is still the committed one, in the same session, open.
bool preparedDriveCommitted(void) {
    return gIsUsbStickMounted == 1u && mJrwSdqEvidenceMedia != nullptr && media == mJrwSdqEvidenceMedia &&
           g_fx_media0_ptr == mJrwSdqEvidenceMedia &&
           gUsbMediaSessionGeneration == mJrwSdqEvidenceGeneration &&
           mJrwSdqEvidenceMedia->fx_media_id == FX_MEDIA_ID;
}

// One publication under an interrupt lock, so the removal notification and the USB Thread never
// interleave. With `whole`, the recording's fields go with it; the removal changes only the state.
void publish(uint32_t state, uint32_t status, bool whole) {
    S_JrwSdQualificationUsbEvidenceStatus& b = gJrwSdQualificationUsbEvidenceStatus;
    InterruptLock lock;
    const uint32_t sequence = b.PublishSequence;
    b.PublishSequence = sequence + ((sequence & 1u) != 0 ? 2u : 1u);
    __DMB();
    b.AbiVersion = JRW_SDQ_ABI_VERSION;
    b.ObjectSize = sizeof(S_JrwSdQualificationUsbEvidenceStatus);
    b.State = state;
    b.LastStatus = status;
    b.LastTick = tx_time_get();
    if (whole) {
        b.RunId = mRecording.RunId;
        b.SnapshotCount = mRecording.SnapshotCount;
        b.FreeBytes = mRecording.FreeBytes;
        memcpy(b.Directory, mRecording.Directory, sizeof(b.Directory));
    }
    __DMB();
    b.PublishSequence = b.PublishSequence + 1u;
}

uint32_t publishedState(void) {
    return gJrwSdQualificationUsbEvidenceStatus.State;
}

void fail(uint32_t status) {
    jrwSdqUsbPublish(JRW_SDQ_USB_EVIDENCE_INCOMPLETE, status);
}

// The folder name without its leading backslash.
const char* folderName(void) {
    return mRecording.Directory + 1;
}

void unitOf(S_JrwSdqUsbUnit* unit) {
    memset(unit, 0, sizeof(*unit));
    PutModelIntoString(unit->Model);
    unit->SerialNumber = gRamConfig.Sys_SerialNumber;
}

uint32_t closeAfter(uint32_t status) {
    const UINT close = fx_file_close(&mFile);
    return status != 0 ? status : close;
}

// Writes the plan, reads it back and compares.
uint32_t writePlan(const S_JrwSdQualificationStatus* status) {
    char digest[JRW_SDQ_SHA256_TEXT_BYTES];
    jrwSdqFirmwareImageSha256(digest);
    const uint32_t length = jrwSdqUsbPlanText(status, gSeconds2017, digest, mText, sizeof(mText));
    char path[JRW_SDQ_USB_PATH_MAX_CHARS + 1u];
    uint32_t result =
        length == 0 ? JRW_SDQ_USB_STATUS_DOES_NOT_FIT : jrwSdqUsbPath(path, sizeof(path), "PLAN.JSON");
    if (result == 0) {
        result = jrwSdqUsbWriteFile(path, mText, length);
    }
    if (result != 0) {
        return result;
    }
    result = fx_file_open(media, &mFile, path, FX_OPEN_FOR_READ);
    if (result != 0) {
        return result;
    }
    ULONG actual = 0;
    UINT read = fx_file_read(&mFile, mReadBack, sizeof(mReadBack), &actual);
    if (read == FX_END_OF_FILE) {
        read = 0;
    }
    result = closeAfter(read);
    if (result != 0) {
        return result;
    }
    return actual == length && memcmp(mReadBack, mText, length) == 0 ? 0u : JRW_SDQ_USB_STATUS_MISMATCH;
}

uint32_t prepareNewFolder(const S_JrwSdQualificationStatus* status) {
    uint32_t result = writePlan(status);
    char path[JRW_SDQ_USB_PATH_MAX_CHARS + 1u];
    if (result == 0) {
        result = jrwSdqUsbPath(path, sizeof(path), "EVENTS.NDJ");
    }
    if (result == 0) {
        result = jrwSdqUsbWriteFile(path, nullptr, 0);
    }
    if (result == 0) {
        result = jrwSdqUsbWriteRunLookup(status);
    }
    return result;
}

void startRecording(void) {
    mJrwSdqEvidenceLastSnapshotTick = 0;
    mJrwSdqEvidenceSnapshotWritten = false;
    mJrwSdqEvidenceTerminalObserved = false;
    jrwSdqUsbPublish(JRW_SDQ_USB_EVIDENCE_READY, 0);
}

// Takes the command word (and clears it) in one step against the SD Card Thread's writes.
uint32_t takeCommand(uint32_t qualificationRunId) {
    InterruptLock lock;
    const uint32_t command = gJrwSdQualificationUsbEvidenceCommand;
    // The run asks for evidence in the pass that starts it: the command is taken once the
    // qualification's published status names that run, so the plan copies the right run.
    if (command == 0 || command != qualificationRunId) {
        return 0;
    }
    gJrwSdQualificationUsbEvidenceCommand = 0;
    return command;
}

// The SD card service is opening the card again (as it does when a run gives its card up): the
// card's identity is cleared until the detection has its verdict.
bool cardBeingDetected(void) {
    S_SdCardStatusSnapshot snapshot;
    SdCardGetStatusSnapshot(&snapshot);
    return gSdCardState == SD_CARD_STATE_OPENING || snapshot.Detection.State == SD_CARD_DETECTION_UNCHECKED ||
           snapshot.Detection.State == SD_CARD_DETECTION_CHECKING;
}

bool contains(const char* text, uint32_t length, const char* piece) {
    const size_t n = strlen(piece);
    if (n > length) {
        return false;
    }
    for (uint32_t i = 0; i + n <= length; ++i) {
        if (memcmp(text + i, piece, n) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

void jrwSdqUsbPublish(uint32_t state, uint32_t status) {
    // A drive that left while the USB Thread worked on it (the removal found the recording not yet
    // ready and published nothing) cannot be ready or recording. Checked under the lock the
    // removal publishes under: one of the two always sees the other.
    InterruptLock lock;
    if (recordingState(state) && !preparedDriveCommitted()) {
        state = JRW_SDQ_USB_EVIDENCE_INCOMPLETE;
        status = JRW_SDQ_USB_STATUS_NO_MEDIA;
    }
    publish(state, status, true);
}

void jrwSdqUsbEvidenceDriveRemoved(void) {
    InterruptLock lock;
    if (recordingState(publishedState())) {
        publish(JRW_SDQ_USB_EVIDENCE_INCOMPLETE, JRW_SDQ_USB_STATUS_NO_MEDIA, false);
    }
}

uint32_t jrwSdqUsbPath(char* out, uint32_t size, const char* fileName) {
    const int n = snprintf(out, size, "%s\\%s", mRecording.Directory, fileName);
    return n < 0 || static_cast<uint32_t>(n) >= size || static_cast<uint32_t>(n) > JRW_SDQ_USB_PATH_MAX_CHARS
               ? JRW_SDQ_USB_STATUS_DOES_NOT_FIT
               : 0u;
}

uint32_t jrwSdqUsbWriteFile(const char* path, const void* bytes, uint32_t length) {
    uint32_t result = fx_file_create(media, path);
    if (result != 0) {
        return result;
    }
    result = fx_file_open(media, &mFile, path, FX_OPEN_FOR_WRITE);
    if (result != 0) {
        return result;
    }
    if (length > 0) {
        result = fx_file_write(&mFile, bytes, length);
    }
    result = closeAfter(result);
    const UINT flush = fx_media_flush(media);
    return result != 0 ? result : flush;
}

uint32_t jrwSdqUsbAppendSnapshot(const S_JrwSdQualificationStatus* status) {
    char path[JRW_SDQ_USB_PATH_MAX_CHARS + 1u];
    uint32_t result = jrwSdqUsbPath(path, sizeof(path), "EVENTS.NDJ");
    if (result != 0) {
        return result;
    }
    const uint32_t length = jrwSdqUsbEventText(tx_time_get(), gSeconds2017, status, mText, sizeof(mText));
    if (length == 0) {
        return JRW_SDQ_USB_STATUS_DOES_NOT_FIT;
    }
    result = fx_file_open(media, &mFile, path, FX_OPEN_FOR_WRITE);
    if (result != 0) {
        return result;
    }
    const ULONG64 size = mFile.fx_file_current_file_size;
    if (size >= 0x100000000ull) {
        result = JRW_SDQ_USB_STATUS_NO_SPACE;
    }
    if (result == 0) {
        result = fx_file_extended_seek(&mFile, size);
    }
    if (result == 0) {
        result = fx_file_write(&mFile, mText, length);
    }
    result = closeAfter(result);
    const UINT flush = fx_media_flush(media);
    return result != 0 ? result : flush;
}

uint32_t jrwSdqUsbAppendRunIndex(const char* line, uint32_t length) {
    static const char kName[] = "\\RUNS.CSV";
    uint32_t result = fx_file_open(media, &mFile, kName, FX_OPEN_FOR_WRITE);
    if (result == FX_NOT_FOUND) {
        result = fx_file_create(media, kName);
        if (result == 0) {
            result = fx_file_open(media, &mFile, kName, FX_OPEN_FOR_WRITE);
        }
    }
    if (result != 0) {
        return result;
    }
    const ULONG64 size = mFile.fx_file_current_file_size;
    if (size == 0) {
        result = fx_file_write(&mFile, JRW_SDQ_USB_RUNS_HEADER, sizeof(JRW_SDQ_USB_RUNS_HEADER) - 1u);
    } else if (size >= 0x100000000ull) {
        result = JRW_SDQ_USB_STATUS_NO_SPACE;
    } else {
        result = fx_file_extended_seek(&mFile, size);
    }
    if (result == 0) {
        result = fx_file_write(&mFile, line, length);
    }
    result = closeAfter(result);
    const UINT flush = fx_media_flush(media);
    return result != 0 ? result : flush;
}

uint32_t jrwSdqUsbReplaceRootFile(const char* finalName, const char* temporaryName, const void* bytes,
                                  uint32_t length) {
    uint32_t result = fx_file_delete(media, temporaryName);
    if (result != 0 && result != FX_NOT_FOUND) {
        return result;
    }
    result = jrwSdqUsbWriteFile(temporaryName, bytes, length);
    if (result != 0) {
        return result;
    }
    result = fx_file_delete(media, finalName);
    if (result != 0 && result != FX_NOT_FOUND) {
        return result;
    }
    result = fx_file_rename(media, temporaryName, finalName);
    if (result != 0) {
        return result;
    }
    return fx_media_flush(media);
}

uint32_t jrwSdqUsbWriteRunLookup(const S_JrwSdQualificationStatus* status) {
    S_JrwSdqUsbUnit unit;
    unitOf(&unit);
    uint32_t length = jrwSdqUsbRunRowText(status, &unit, folderName(), mRoot, sizeof(mRoot));
    if (length == 0) {
        return JRW_SDQ_USB_STATUS_DOES_NOT_FIT;
    }
    uint32_t result = jrwSdqUsbAppendRunIndex(mRoot, length);
    if (result != 0) {
        return result;
    }
    length = jrwSdqUsbLatestText(status, &unit, folderName(), mRoot, sizeof(mRoot));
    if (length == 0) {
        return JRW_SDQ_USB_STATUS_DOES_NOT_FIT;
    }
    return jrwSdqUsbReplaceRootFile("\\LATEST.TXT", "\\LATEST.NEW", mRoot, length);
}

uint32_t jrwSdqUsbResumeFiles(uint32_t runId, const S_JrwSdQualificationStatus* status) {
    char path[JRW_SDQ_USB_PATH_MAX_CHARS + 1u];
    uint32_t result = jrwSdqUsbPath(path, sizeof(path), "PLAN.JSON");
    if (result == 0) {
        result = fx_file_open(media, &mFile, path, FX_OPEN_FOR_READ);
    }
    if (result != 0) {
        return result;
    }
    const ULONG64 size = mFile.fx_file_current_file_size;
    ULONG actual = 0;
    UINT read = 0;
    if (size >= 1 && size <= JRW_SDQ_USB_PLAN_MAX_CHARS) {
        read = fx_file_read(&mFile, mReadBack, sizeof(mReadBack), &actual);
        if (read == FX_END_OF_FILE) {
            read = 0;
        }
    }
    result = closeAfter(read);
    if (result != 0) {
        return result;
    }
    if (size < 1 || size > JRW_SDQ_USB_PLAN_MAX_CHARS || actual != size) {
        return JRW_SDQ_USB_STATUS_MISMATCH;
    }
    char digest[JRW_SDQ_SHA256_TEXT_BYTES];
    jrwSdqFirmwareImageSha256(digest);
    char pair[96];
    bool matches = contains(mReadBack, actual, "\"schema\":\"tlq-sdq-489-plan/v1\"");
    (void)snprintf(pair, sizeof(pair), "\"run_id\":%lu,", static_cast<unsigned long>(runId));
    matches = matches && contains(mReadBack, actual, pair);
    (void)snprintf(pair, sizeof(pair), "\"catalog\":%lu,",
                   static_cast<unsigned long>(status->CatalogVersion));
    matches = matches && contains(mReadBack, actual, pair);
    (void)snprintf(pair, sizeof(pair), "\"session_flags\":%lu,",
                   static_cast<unsigned long>(status->SessionFlags));
    matches = matches && contains(mReadBack, actual, pair);
    matches =
        matches && contains(mReadBack, actual, "\"firmware_version\":\"" JRW_SDQ_FIRMWARE_VERSION_TEXT "\"");
    (void)snprintf(pair, sizeof(pair), "\"srec_image_sha256\":\"%s\"", digest);
    matches = matches && contains(mReadBack, actual, pair);
    if (!matches) {
        return JRW_SDQ_USB_STATUS_MISMATCH;
    }
    result = jrwSdqUsbPath(path, sizeof(path), "EVENTS.NDJ");
    if (result == 0) {
        result = fx_file_open(media, &mFile, path, FX_OPEN_FOR_READ);
        if (result == 0) {
            result = fx_file_close(&mFile);
        }
    }
    if (result != 0) {
        return result;
    }
    result = jrwSdqUsbPath(path, sizeof(path), "DONE.OK");
    if (result != 0) {
        return result;
    }
    UINT attributes = 0;
    result = fx_file_attributes_read(media, path, &attributes);
    if (result == 0) {
        return JRW_SDQ_USB_STATUS_EXISTS;
    }
    return result == FX_NOT_FOUND ? 0u : result;
}

uint32_t jrwSdqUsbPreflight(uint32_t runId) {
    memset(&mRecording, 0, sizeof(mRecording));
    mRecording.RunId = runId;
    mJrwSdqEvidenceMedia = nullptr;
    publish(JRW_SDQ_USB_EVIDENCE_PREFLIGHT, 0, true);
    FX_MEDIA* const drive = media;
    if (gIsUsbStickMounted != 1u || drive == nullptr || drive->fx_media_id != FX_MEDIA_ID) {
        fail(JRW_SDQ_USB_STATUS_NO_MEDIA);
        return JRW_SDQ_USB_STATUS_NO_MEDIA;
    }
    mJrwSdqEvidenceMedia = drive;
    mJrwSdqEvidenceGeneration = gUsbMediaSessionGeneration;
    ULONG64 available = 0;
    uint32_t result = fx_media_extended_space_available(drive, &available);
    mRecording.FreeBytes = available > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(available);
    if (result == 0 && available < JRW_SDQ_USB_MINIMUM_FREE_BYTES) {
        result = JRW_SDQ_USB_STATUS_NO_SPACE;
    }
    if (result != 0) {
        fail(result);
        return result;
    }
    (void)snprintf(mRecording.Directory, sizeof(mRecording.Directory), "\\SDQ%08lX",
                   static_cast<unsigned long>(runId));
    result = fx_directory_create(drive, mRecording.Directory);
    S_JrwSdQualificationStatus status;
    SdCardGetJrwQualificationStatus(&status);
    if (result == FX_ALREADY_CREATED) {
        result = jrwSdqUsbResumeFiles(runId, &status);
    } else if (result == 0) {
        result = prepareNewFolder(&status);
    }
    if (result != 0) {
        fail(result);
        return result;
    }
    startRecording();
    return 0;
}

void serviceJrwSdqUsbEvidence(void) {
    if (gJrwSdQualificationUsbEvidenceCommand == 0 && !recordingState(publishedState())) {
        return; // nothing asked, nothing recording
    }
    S_JrwSdQualificationStatus q;
    SdCardGetJrwQualificationStatus(&q);
    const uint32_t command = takeCommand(q.RunId);
    if (command != 0) {
        // A new run is taken in any state; a recording still open for another run can never
        // complete: it is closed as incomplete first.
        if (recordingState(publishedState()) && mRecording.RunId != command) {
            fail(JRW_SDQ_USB_STATUS_MISMATCH);
        }
        if (jrwSdqUsbPreflight(command) != 0) {
            return;
        }
    }
    if (!recordingState(publishedState())) {
        return;
    }
    if (!preparedDriveCommitted()) {
        fail(JRW_SDQ_USB_STATUS_NO_MEDIA);
        return;
    }
    if (q.RunId != mRecording.RunId) {
        // The qualification went on to another run: this one ends without its results.
        fail(JRW_SDQ_USB_STATUS_MISMATCH);
        return;
    }
    const uint32_t now = tx_time_get();
    if (!mJrwSdqEvidenceSnapshotWritten ||
        now - mJrwSdqEvidenceLastSnapshotTick >= JRW_SDQ_USB_SNAPSHOT_INTERVAL_TICKS) {
        const uint32_t result = jrwSdqUsbAppendSnapshot(&q);
        if (result != 0) {
            fail(result);
            return;
        }
        mJrwSdqEvidenceLastSnapshotTick = now;
        mJrwSdqEvidenceSnapshotWritten = true;
        mRecording.SnapshotCount = mRecording.SnapshotCount + 1u;
        jrwSdqUsbPublish(JRW_SDQ_USB_EVIDENCE_RECORDING, 0);
    }
    if (q.WorkflowState == JRW_SDQ_WORKFLOW_COMPLETE && !mJrwSdqEvidenceTerminalObserved) {
        if (cardBeingDetected() && now - mJrwSdqEvidenceLastSnapshotTick < JRW_SDQ_USB_CARD_SETTLE_TICKS) {
            return; // the summary tells the card's identity: wait for the detection's verdict
        }
        mJrwSdqEvidenceTerminalObserved = true;
        uint32_t result = jrwSdqUsbAppendSnapshot(&q);
        if (result == 0) {
            mRecording.SnapshotCount = mRecording.SnapshotCount + 1u;
            result = jrwSdqUsbFinalize(&q);
        }
        jrwSdqUsbPublish(result == 0 ? JRW_SDQ_USB_EVIDENCE_COMPLETE : JRW_SDQ_USB_EVIDENCE_INCOMPLETE,
                         result);
    } else if (q.WorkflowState == JRW_SDQ_WORKFLOW_BLOCKED || mJrwSdqEvidenceTerminalObserved) {
        fail(JRW_SDQ_USB_STATUS_MISMATCH);
    }
}
