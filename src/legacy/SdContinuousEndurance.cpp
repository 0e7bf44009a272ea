// The retired background endurance run (service 470): one synthetic record per pass to both files
// of the current slot, the pair read back after every 60 records, the slots used in a circle
// within a space budget, and a manifest of the run written after every pair to one of two files
// in turn, so that a reset resumes from the last one that was written whole. Its steps run only
// while the card is a ready FAT volume, which this release never keeps, and nothing requests a
// start, stop or cleanup.
#include <stdio.h>
#include <string.h>

#include "core/AppVariables.h"
#include "fx_api.h"
#include "legacy/LegacyFatLog.h"
#include "legacy/SdRetiredServices.h"
#include "sdcard/SdCardDetection.h"

// Number of the last manifest written whole. writeContinuousManifest writes generation + 1 and
// advances this only on success, so writes alternate between the two manifest files.
uint32_t gSdContinuousGeneration;
// Set to the start time rounded down to a whole minute, e.g. 1000 becomes 960; it is saved in, and
// restored from, the manifest.
uint32_t gSdContinuousBaseTimestamp;
// Set to 1 only when recover itself started the soak monitor; the manifest stores it as 0 or 1.
uint32_t gSdContinuousOwnsSoak;

namespace {

constexpr uint32_t kRecordBytes = sizeof(S_LogRecord);
constexpr uint32_t kSlotFileBytes = SD_CONTINUOUS_RECORDS_PER_SLOT * kRecordBytes; // 3840
constexpr size_t kResultChars = 480; // 479 characters and the terminating zero
// A run id of up to five digits gives a 9-character directory such as \CE00042A and a 22-character
// slot path, which fit these sizes.
constexpr size_t kDirectoryChars = 16;
constexpr size_t kPathChars = 32;

FX_FILE mManifestFile;
// chosenManifest reads both manifest files into this array and returns a pointer into it, so that
// pointer holds only until the next chosenManifest call.
S_SdContinuousManifest mManifests[2];
S_SdContinuousManifest mManifestToWrite;
S_LogRecord mContinuousRecord;
char mResultLine[kResultChars];
// The next slot the cleanup deletes.
uint32_t mCleanupSlot;

bool cardIsReadyFatVolume(void) {
    return gSdCardState == SD_CARD_STATE_READY;
}

// A manifest file read whole into `m`; the bytes read.
uint32_t readManifest(const char* path, S_SdContinuousManifest* m) {
    // A read error counts as 0 bytes; a short read returns the smaller count that FileX reports.
    memset(m, 0, sizeof(*m));
    if (fx_file_open(sdCard_ptr, &mManifestFile, path, FX_OPEN_FOR_READ) != FX_SUCCESS) {
        return 0;
    }
    ULONG actual = 0;
    if (fx_file_read(&mManifestFile, m, sizeof(*m), &actual) != FX_SUCCESS) {
        actual = 0;
    }
    (void)fx_file_close(&mManifestFile);
    return actual;
}

// The manifest a run on this card resumes from (null when neither file holds a valid one).
const S_SdContinuousManifest* chosenManifest(void) {
    // Both files are read on every call; each is passed on as null unless continuousManifestValid
    // accepts it with its byte count.
    const uint32_t read0 = readManifest(continuousManifestPath(0), &mManifests[0]);
    const uint32_t read1 = readManifest(continuousManifestPath(1), &mManifests[1]);
    return continuousManifestChosen(continuousManifestValid(&mManifests[0], read0) ? &mManifests[0] : nullptr,
                                    continuousManifestValid(&mManifests[1], read1) ? &mManifests[1]
                                                                                   : nullptr);
}

bool slotNames(uint32_t slot, char* dir_a, char* path_a, char* dir_b, char* path_b) {
    const uint32_t run = gSdContinuousStatus.RunId;
    return continuousSlotFileName(run, LEGACY_LOG_MIRROR_A, slot, dir_a, kDirectoryChars, path_a,
                                  kPathChars) &&
           continuousSlotFileName(run, LEGACY_LOG_MIRROR_B, slot, dir_b, kDirectoryChars, path_b, kPathChars);
}

// Mirror B is deleted only after mirror A's delete succeeds; the first failing status is returned.
uint32_t deleteSlotPair(uint32_t slot) {
    char dir_a[kDirectoryChars], dir_b[kDirectoryChars], path_a[kPathChars], path_b[kPathChars];
    if (!slotNames(slot, dir_a, path_a, dir_b, path_b)) {
        return FX_INVALID_NAME;
    }
    const uint32_t status = sdRetiredDeleteFile(path_a);
    return status == FX_SUCCESS ? sdRetiredDeleteFile(path_b) : status;
}

// Reads back the pair of `slot` holding the 60 records from `first_sequence` on.
uint32_t verifySlotPair(uint32_t slot, uint32_t first_sequence) {
    char dir_a[kDirectoryChars], dir_b[kDirectoryChars], path_a[kPathChars], path_b[kPathChars];
    if (!slotNames(slot, dir_a, path_a, dir_b, path_b)) {
        return FX_INVALID_NAME;
    }
    uint32_t failing = 0;
    const uint32_t status =
        sdRetiredVerifyMirrorPair(path_a, path_b, SD_CONTINUOUS_RECORDS_PER_SLOT, SD_CONTINUOUS_TEST_MAGIC,
                                  first_sequence, false, &failing);
    if (status == FX_SUCCESS) {
        // Read bytes are counted only after a successful read-back, two files of kSlotFileBytes
        // each.
        gSdContinuousStatus.TestBytesRead = gSdContinuousStatus.TestBytesRead + 2u * kSlotFileBytes;
    }
    return status;
}

// A slot's pair takes two files of 3840 bytes, each rounded up to whole clusters.
uint64_t slotBytes(void) {
    // Example: 8 sectors of 512 bytes make a 4096-byte cluster, so each 3840-byte file takes 4096
    // bytes and the pair 8192.
    const uint64_t cluster =
        uint64_t{sdCard_ptr->fx_media_sectors_per_cluster} * sdCard_ptr->fx_media_bytes_per_sector;
    return 2u * ((kSlotFileBytes + cluster - 1u) / cluster * cluster);
}

// The soak monitor failed under the run: its first failure, or the run's own code for it.
bool soakFailed(uint32_t* status) {
    if (gSdSoakStatus.State != SD_SOAK_FAILED) {
        return false;
    }
    *status =
        gSdSoakStatus.FirstFailureStatus != 0 ? gSdSoakStatus.FirstFailureStatus : SD_CONTINUOUS_FAIL_SOAK;
    return true;
}

void stopRetained(void) {
    S_SdContinuousStatus& s = gSdContinuousStatus;
    (void)sdRetiredFreeBytes(&s.EndFreeBytes);
    s.State = SD_CONTINUOUS_STOPPED_RETAINED;
    uint32_t status = writeContinuousManifest();
    if (status == FX_SUCCESS) {
        status = writeContinuousResult("STOPPED_RETAINED");
    }
    if (status != FX_SUCCESS) {
        failContinuous(status);
    }
}

// A full slot: its pair read back, the next slot, the free space now and then, the manifest.
void completeSlot(void) {
    S_SdContinuousStatus& s = gSdContinuousStatus;
    // RecordsWritten has already moved past this slot, so the slot's first sequence is 60 back;
    // e.g. 120 written means records 60 to 119.
    uint32_t status = verifySlotPair(s.CurrentSlot, s.RecordsWritten - SD_CONTINUOUS_RECORDS_PER_SLOT);
    if (status != FX_SUCCESS) {
        failContinuous(status);
        return;
    }
    s.FilePairsVerified = s.FilePairsVerified + 1u;
    s.RecordsVerified = s.RecordsVerified + 2u * SD_CONTINUOUS_RECORDS_PER_SLOT;
    // Slots wrap around: with SlotCount 3, slot 2 is followed by slot 0, whose old pair
    // writeContinuousRecord deletes before reusing it.
    s.CurrentSlot = (s.CurrentSlot + 1u) % s.SlotCount;
    // Free space is sampled only once every SD_CONTINUOUS_FREE_READ_PAIRS pairs, and a failed
    // sample is ignored.
    if (s.FilePairsVerified % SD_CONTINUOUS_FREE_READ_PAIRS == 0) {
        (void)sdRetiredFreeBytes(&s.CurrentFreeBytes);
    }
    // A stop requested in the middle of a slot takes effect only here, after the slot has been
    // read back, so a retained run ends on whole pairs.
    if (s.State == SD_CONTINUOUS_STOP_PENDING) {
        stopRetained();
        return;
    }
    // A manifest follows every verified pair; after a reset, recover resumes from the last one
    // that was written.
    status = writeContinuousManifest();
    if (status != FX_SUCCESS) {
        failContinuous(status);
    }
}

// One record to both files of the current slot (its old pair deleted before its first record).
void writeContinuousRecord(void) {
    S_SdContinuousStatus& s = gSdContinuousStatus;
    char dir_a[kDirectoryChars], dir_b[kDirectoryChars], path_a[kPathChars], path_b[kPathChars];
    if (!slotNames(s.CurrentSlot, dir_a, path_a, dir_b, path_b)) {
        failContinuous(FX_INVALID_NAME);
        return;
    }
    uint32_t status = FX_SUCCESS;
    // A multiple of 60 means this record is the slot's first, so the slot's earlier pair is
    // removed and the appends below create fresh files.
    if (s.RecordsWritten % SD_CONTINUOUS_RECORDS_PER_SLOT == 0) {
        status = deleteSlotPair(s.CurrentSlot);
    }
    // The record's sequence number is RecordsWritten before the increment, which matches the
    // first_sequence counting that verifySlotPair uses.
    sdRetiredTestRecord(&mContinuousRecord, SD_CONTINUOUS_TEST_MAGIC, s.RecordsWritten, gSeconds2017);
    // The timing covers both appends, including their flushes, but not the delete; unsigned
    // subtraction keeps the difference correct across a tick-counter wrap.
    const ULONG start = tx_time_get();
    if (status == FX_SUCCESS) {
        status = appendLogAtPath(&mContinuousRecord, dir_a, path_a);
    }
    if (status == FX_SUCCESS) {
        // Mirror B is appended only after mirror A succeeds.
        status = appendLogAtPath(&mContinuousRecord, dir_b, path_b);
    }
    const uint32_t ticks = static_cast<uint32_t>(tx_time_get() - start);
    if (ticks > s.MaxRecordWriteTicks) {
        s.MaxRecordWriteTicks = ticks;
    }
    if (status != FX_SUCCESS) {
        failContinuous(status);
        return;
    }
    // The counters advance only once both files hold the record.
    s.LastStatus = FX_SUCCESS;
    s.RecordsWritten = s.RecordsWritten + 1u;
    s.TestBytesWritten = s.TestBytesWritten + 2u * kRecordBytes;
    if (s.RecordsWritten % SD_CONTINUOUS_RECORDS_PER_SLOT == 0) {
        completeSlot();
    }
}

void serviceWritingPass(void) {
    S_SdContinuousStatus& s = gSdContinuousStatus;
    uint32_t soak = 0;
    // A soak failure takes precedence over both a pending stop and the next write.
    if (soakFailed(&soak)) {
        failContinuous(soak);
    } else if (s.State == SD_CONTINUOUS_STOP_PENDING &&
               s.RecordsWritten % SD_CONTINUOUS_RECORDS_PER_SLOT == 0) {
        stopRetained(); // between slots: nothing to complete
    } else {
        writeContinuousRecord();
    }
}

// After a reset: the last pair read back again, the pair cut short by the reset deleted, the soak
// monitor started unless it is already pending or running.
void recover(void) {
    S_SdContinuousStatus& s = gSdContinuousStatus;
    uint32_t status = FX_SUCCESS;
    if (s.FilePairsVerified != 0) {
        // SlotCount is added before subtracting 1 so the unsigned value stays in range; e.g.
        // CurrentSlot 0 with SlotCount 5 gives slot 4.
        const uint32_t last = (s.CurrentSlot + s.SlotCount - 1u) % s.SlotCount;
        // Example: 3 verified pairs means the last pair held records 120 to 179.
        status = verifySlotPair(last, (s.FilePairsVerified - 1u) * SD_CONTINUOUS_RECORDS_PER_SLOT);
    }
    if (status == FX_SUCCESS) {
        // The current slot is deleted whatever part of it was written before the reset.
        status = deleteSlotPair(s.CurrentSlot);
    }
    // The records of the pair cut short count no more.
    s.RecordsWritten = s.FilePairsVerified * SD_CONTINUOUS_RECORDS_PER_SLOT;
    const uint8_t soak = gSdSoakStatus.State;
    // The soak monitor is started only when it is neither pending nor running, and the run records
    // ownership only if this call started it.
    if (status == FX_SUCCESS && soak != SD_SOAK_START_PENDING && soak != SD_SOAK_RUNNING) {
        status = SdCardStartSoakMonitor();
        if (status == FX_SUCCESS) {
            gSdContinuousOwnsSoak = 1;
        }
    }
    if (status != FX_SUCCESS) {
        failContinuous(status);
        return;
    }
    // The run returns to RUNNING only after every recovery step succeeds; otherwise failContinuous
    // sets it to FAILED.
    s.State = SD_CONTINUOUS_RUNNING;
}

void startRun(void) {
    // prepareContinuousStart ends by writing the run's first manifest; any failure along the way
    // marks the run failed.
    const uint32_t status = prepareContinuousStart();
    if (status != FX_SUCCESS) {
        failContinuous(status);
    }
}

// Cleanup: one pair per pass, then both directories, both manifests and the result.
void cleanStep(void) {
    S_SdContinuousStatus& s = gSdContinuousStatus;
    if (s.State == SD_CONTINUOUS_CLEANUP_PENDING) {
        // mCleanupSlot is not kept in the manifest; it restarts at 0 each time cleanup begins.
        mCleanupSlot = 0;
        s.State = SD_CONTINUOUS_CLEANING;
    }
    uint32_t status = FX_SUCCESS;
    // One pair is deleted per call, from slot 0 to SlotCount - 1; the directories and files are
    // removed only on the call after that.
    if (mCleanupSlot < s.SlotCount) {
        status = deleteSlotPair(mCleanupSlot);
        mCleanupSlot = mCleanupSlot + 1u;
    } else {
        char dir_a[kDirectoryChars], dir_b[kDirectoryChars], path_a[kPathChars], path_b[kPathChars];
        // The directory names do not depend on the slot, so slot 0 supplies them.
        if (!slotNames(0, dir_a, path_a, dir_b, path_b)) {
            status = FX_INVALID_NAME;
        }
        const char* const directories[2] = {dir_a, dir_b};
        for (const char* dir : directories) {
            if (status == FX_SUCCESS) {
                status = fx_directory_delete(sdCard_ptr, dir);
                // A directory that is already gone counts as deleted. Each step runs only while
                // every earlier step has succeeded.
                status = status == FX_NOT_FOUND ? FX_SUCCESS : status;
            }
        }
        for (uint32_t g = 0; g < 2u && status == FX_SUCCESS; ++g) {
            status = sdRetiredDeleteFile(continuousManifestPath(g));
        }
        if (status == FX_SUCCESS) {
            (void)sdRetiredFreeBytes(&s.EndFreeBytes);
            // The result file sits outside the deleted directories and is named without a slot or
            // mirror, so it stays after cleanup.
            status = writeContinuousResult("CLEANED");
        }
        if (status == FX_SUCCESS) {
            s.State = SD_CONTINUOUS_COMPLETE;
        }
    }
    if (status != FX_SUCCESS) {
        failContinuous(status);
    }
}

} // namespace

// Example: run 42, mirror 'A', slot 26 gives "\CE00042A" and "\CE00042A\F000001A.KVG", since the
// slot is printed in hexadecimal. Returns false when either name is empty or would be cut short.
bool continuousSlotFileName(uint32_t run, char mirror, uint32_t slot, char* directory, size_t directory_size,
                            char* path, size_t path_size) {
    const int d = snprintf(directory, directory_size, "\\CE%05lu%c", static_cast<unsigned long>(run), mirror);
    if (d <= 0 || static_cast<size_t>(d) >= directory_size) {
        return false;
    }
    const int p = snprintf(path, path_size, "%s\\F%07lX.KVG", directory, static_cast<unsigned long>(slot));
    return p > 0 && static_cast<size_t>(p) < path_size;
}

const char* continuousManifestPath(uint32_t generation) {
    // Even generations use one file and odd generations the other.
    return generation % 2u == 0 ? "\\CEACT0.CHK" : "\\CEACT1.CHK";
}

void continuousManifestFill(S_SdContinuousManifest* m, uint32_t generation) {
    const S_SdContinuousStatus& s = gSdContinuousStatus;
    // Zeroing first makes every byte that the checksum covers, padding included, the same from one
    // write to the next.
    memset(m, 0, sizeof(*m));
    m->Magic = SD_CONTINUOUS_MAGIC;
    m->Version = SD_CONTINUOUS_VERSION;
    m->Generation = generation;
    m->RunId = s.RunId;
    m->StartTimestamp = s.StartTimestamp;
    m->RecordsWritten = s.RecordsWritten;
    m->FilePairsVerified = s.FilePairsVerified;
    m->SlotCount = s.SlotCount;
    m->CurrentSlot = s.CurrentSlot;
    m->ResetCount = s.ResetCount;
    m->State = s.State;
    m->BaseTimestamp = gSdContinuousBaseTimestamp;
    m->FirstFailureStatus = s.FirstFailureStatus;
    m->LastStatus = s.LastStatus;
    m->MediaCheckErrors = s.MediaCheckErrors;
    m->SpaceBudgetBytes = s.SpaceBudgetBytes;
    m->TestBytesWritten = s.TestBytesWritten;
    m->TestBytesRead = s.TestBytesRead;
    m->StartFreeBytes = s.StartFreeBytes;
    m->OwnsSoak = gSdContinuousOwnsSoak != 0 ? 1u : 0u;
    // The checksum covers every byte before the Checksum field.
    m->Checksum =
        continuousChecksum(reinterpret_cast<const uint8_t*>(m), offsetof(S_SdContinuousManifest, Checksum));
}

uint32_t writeContinuousManifest(void) {
    // Example: with generation 4 stored, generation 5 goes to the odd file while the even file
    // still holds generation 4.
    const uint32_t generation = gSdContinuousGeneration + 1u;
    continuousManifestFill(&mManifestToWrite, generation);
    const uint32_t status = sdRetiredWriteWholeFile(continuousManifestPath(generation), &mManifestToWrite,
                                                    sizeof(mManifestToWrite));
    if (status == FX_SUCCESS) {
        // A failed write leaves the generation unchanged, so the next attempt targets the same
        // file, and the other file keeps the last manifest written whole.
        gSdContinuousGeneration = generation;
    }
    return status;
}

size_t sdContinuousResultLine(const char* result, char* out, size_t size) {
    const S_SdContinuousStatus& s = gSdContinuousStatus;
    char budget[24];
    char written[24];
    // The three 64-bit counters are turned into decimal strings and printed with %s.
    char read[24];
    (void)evaluatorUint64ToDecimal(s.SpaceBudgetBytes, budget, sizeof(budget));
    (void)evaluatorUint64ToDecimal(s.TestBytesWritten, written, sizeof(written));
    (void)evaluatorUint64ToDecimal(s.TestBytesRead, read, sizeof(read));
    const int n = snprintf(
        out, size,
        "{\"result\":\"%s\",\"run\":%lu,\"records_written\":%lu,\"records_verified\":%lu,"
        "\"file_pairs_verified\":%lu,\"slots\":%lu,\"resets\":%lu,\"first_failure_status\":%lu,"
        "\"last_status\":%lu,\"media_check_errors\":%lu,\"space_budget_bytes\":%s,\"test_bytes_written\":%s,"
        "\"test_bytes_read\":%s}\r\n",
        result, static_cast<unsigned long>(s.RunId), static_cast<unsigned long>(s.RecordsWritten),
        static_cast<unsigned long>(s.RecordsVerified), static_cast<unsigned long>(s.FilePairsVerified),
        static_cast<unsigned long>(s.SlotCount), static_cast<unsigned long>(s.ResetCount),
        static_cast<unsigned long>(s.FirstFailureStatus), static_cast<unsigned long>(s.LastStatus),
        static_cast<unsigned long>(s.MediaCheckErrors), budget, written, read);
    // Returns 0 when formatting fails or the line would not fit, so callers treat 0 as no line.
    return n > 0 && static_cast<size_t>(n) < size ? static_cast<size_t>(n) : 0;
}

uint32_t writeContinuousResult(const char* result) {
    char path[kPathChars];
    // Example: run 42 gives "\CE00042.RES".
    const int p =
        snprintf(path, sizeof(path), "\\CE%05lu.RES", static_cast<unsigned long>(gSdContinuousStatus.RunId));
    const size_t length = sdContinuousResultLine(result, mResultLine, sizeof(mResultLine));
    // Nothing is written when either the path or the line does not fit.
    if (p <= 0 || static_cast<size_t>(p) >= sizeof(path) || length == 0) {
        return FX_BUFFER_ERROR;
    }
    return sdRetiredWriteWholeFile(path, mResultLine, static_cast<uint32_t>(length));
}

void restoreSdContinuousState(void) {
    // These are cleared first, so a card that is not ready, or that has no valid manifest, leaves
    // generation 0 and no soak ownership.
    gSdContinuousGeneration = 0;
    gSdContinuousBaseTimestamp = 0;
    gSdContinuousOwnsSoak = 0;
    if (!cardIsReadyFatVolume()) {
        return;
    }
    const S_SdContinuousManifest* m = chosenManifest();
    if (m == nullptr) {
        return;
    }
    S_SdContinuousStatus& s = gSdContinuousStatus;
    s.RunId = m->RunId;
    s.StartTimestamp = m->StartTimestamp;
    s.RecordsWritten = m->RecordsWritten;
    s.FilePairsVerified = m->FilePairsVerified;
    // RecordsVerified is not stored in the manifest; it is rebuilt at 120 records for each
    // verified pair.
    s.RecordsVerified = 2u * SD_CONTINUOUS_RECORDS_PER_SLOT * m->FilePairsVerified;
    s.SlotCount = m->SlotCount;
    s.CurrentSlot = m->CurrentSlot;
    // Each restore counts as one more reset.
    s.ResetCount = m->ResetCount + 1u;
    s.FirstFailureStatus = m->FirstFailureStatus;
    s.LastStatus = m->LastStatus;
    s.MediaCheckErrors = m->MediaCheckErrors;
    s.SpaceBudgetBytes = m->SpaceBudgetBytes;
    s.TestBytesWritten = m->TestBytesWritten;
    s.TestBytesRead = m->TestBytesRead;
    s.StartFreeBytes = m->StartFreeBytes;
    gSdContinuousGeneration = m->Generation;
    gSdContinuousBaseTimestamp = m->BaseTimestamp;
    gSdContinuousOwnsSoak = m->OwnsSoak;
    const bool kept = m->State == SD_CONTINUOUS_STOPPED_RETAINED || m->State == SD_CONTINUOUS_FAILED;
    // A stopped or failed run keeps its state. Any other saved state becomes RECOVERING, which
    // serviceSdContinuous passes to recover.
    s.State = kept ? static_cast<uint8_t>(m->State) : static_cast<uint8_t>(SD_CONTINUOUS_RECOVERING);
}

uint32_t prepareContinuousStart(void) {
    S_SdContinuousStatus& s = gSdContinuousStatus;
    // A card that still holds the manifests of an earlier run: the new run's generations continue
    // above them, so that a reset resumes this run and not the earlier one.
    const S_SdContinuousManifest* earlier = chosenManifest();
    // The signed difference compares generations across wraparound, and the generation only moves
    // up; e.g. an earlier 7 against 0 becomes 7, so the first manifest gets 8.
    if (earlier != nullptr && static_cast<int32_t>(earlier->Generation - gSdContinuousGeneration) > 0) {
        gSdContinuousGeneration = earlier->Generation;
    }
    uint64_t free_bytes = 0;
    const uint32_t status = sdRetiredFreeBytes(&free_bytes);
    if (status != FX_SUCCESS) {
        return status;
    }
    s.StartFreeBytes = free_bytes;
    s.CurrentFreeBytes = free_bytes;
    // There must be more than SD_CONTINUOUS_START_FREE_BYTES free to start.
    if (free_bytes <= SD_CONTINUOUS_START_FREE_BYTES) {
        return FX_NO_MORE_SPACE;
    }
    // The budget is a quarter of the free space, capped at SD_CONTINUOUS_MAX_BUDGET_BYTES, then at
    // the free space less the reserve; below SD_CONTINUOUS_MIN_BUDGET_BYTES the start is refused.
    uint64_t budget = free_bytes / 4u;
    if (budget > SD_CONTINUOUS_MAX_BUDGET_BYTES) {
        budget = SD_CONTINUOUS_MAX_BUDGET_BYTES;
    }
    if (budget > free_bytes - SD_CONTINUOUS_FREE_RESERVE_BYTES) {
        budget = free_bytes - SD_CONTINUOUS_FREE_RESERVE_BYTES;
    }
    if (budget < SD_CONTINUOUS_MIN_BUDGET_BYTES) {
        return FX_NO_MORE_SPACE;
    }
    // Only whole pairs that fit in the budget become slots, up to SD_CONTINUOUS_MAX_SLOTS.
    uint64_t slots = budget / slotBytes();
    if (slots > SD_CONTINUOUS_MAX_SLOTS) {
        slots = SD_CONTINUOUS_MAX_SLOTS;
    }
    s.SpaceBudgetBytes = budget;
    s.SlotCount = static_cast<uint32_t>(slots);
    s.CurrentSlot = 0;
    s.StartTimestamp = gSeconds2017;
    s.RecordsWritten = 0;
    s.RecordsVerified = 0;
    s.FilePairsVerified = 0;
    s.ResetCount = 0;
    s.FirstFailureStatus = 0;
    s.LastStatus = 0;
    s.MediaCheckErrors = 0;
    s.MaxRecordWriteTicks = 0;
    s.TestBytesWritten = 0;
    s.TestBytesRead = 0;
    s.EndFreeBytes = 0;
    gSdContinuousBaseTimestamp = gSeconds2017 - gSeconds2017 % 60u;
    gSdContinuousOwnsSoak = 0;
    // RUNNING is set before the first manifest, so that manifest records it; its write status is
    // returned to startRun.
    s.State = SD_CONTINUOUS_RUNNING;
    return writeContinuousManifest();
}

void failContinuous(uint32_t status) {
    S_SdContinuousStatus& s = gSdContinuousStatus;
    // Only the first failure is kept here; later failures overwrite LastStatus alone.
    if (s.FirstFailureStatus == 0) {
        s.FirstFailureStatus = status;
    }
    s.LastStatus = status;
    s.State = SD_CONTINUOUS_FAILED;
    AppSystemErrorSet(SYS_ERR_BIT_SD_CARD_SYSTEM);
    // The manifest and result are written only on a ready volume, and their statuses are ignored
    // because the run is already failed.
    if (cardIsReadyFatVolume()) {
        (void)writeContinuousManifest();
        (void)writeContinuousResult("FAIL");
    }
}

void serviceSdContinuous(void) {
    if (!cardIsReadyFatVolume()) {
        return;
    }
    // One step per call; the stopped, failed and complete states, and any other value, do nothing.
    switch (gSdContinuousStatus.State) {
    case SD_CONTINUOUS_START_PENDING:
        startRun();
        break;
    case SD_CONTINUOUS_RUNNING:
    case SD_CONTINUOUS_STOP_PENDING:
        serviceWritingPass();
        break;
    case SD_CONTINUOUS_RECOVERING:
        recover();
        break;
    case SD_CONTINUOUS_CLEANUP_PENDING:
    case SD_CONTINUOUS_CLEANING:
        cleanStep();
        break;
    default:
        break;
    }
}
