// The full-address read scrub, one pass of up to 16 slices of 64 sectors per call from the SD
// Card Thread's job step. Reads go straight through the platform's block media (a slice is larger
// than the store adapter's reads), into a static buffer.
#include "qualification/JrwFullAddressScrub.h"

#include <string.h>

#include "core/AppVariables.h"
#include "qualification/JrwDiagnosticSupport.h"
#include "qualification/JrwLaneDiagnostic.h"
#include "qualification/JrwPowerCutDiagnostic.h"
#include "qualification/JrwSdqInternal.h"
#include "qualification/JrwWrapDiagnostic.h"
#include "sdcard/SdCardDetection.h"
#include "sdcard/SdCardExport.h"
#include "sdcard/SdCardInitialization.h"
#include "sdcard/SdCardPublication.h"
#include "sf_block_media_sdmmc.h"
#include "tx_api.h"
#include "usb/UsbService.h"

// Cleared by finishJrwFullAddressScrub, and by startJrwFullAddressScrub when its step waits for a
// USB drive to be removed, so a run command is acted on once.
volatile uint32_t gJrwFullAddressScrubCommand;
S_JrwFullAddressScrubStatus gJrwFullAddressScrubStatus;
volatile uint32_t gJrwFullAddressScrubStatusSequence;
// One slice of 64 sectors of 512 bytes (32768 bytes). The data read is never inspected; only each
// read's status counts.
uint8_t gJrwFullAddressScrubBuffer[JRW_FULL_ADDRESS_SCRUB_SLICE_SECTORS * 512u] __attribute__((aligned(4)));
uint8_t gJrwFullAddressScrubCid[16];
uint32_t gJrwFullAddressScrubControllerStart;
uint32_t gJrwFullAddressScrubHmiStart;
// True only when the scrub opened the session itself; finish then ends that session.
bool gJrwFullAddressScrubOwnsRawSession;
// Set once the card's identity has been checked at start; finish then checks it again.
bool gJrwFullAddressScrubIdentityPinned;

namespace {

// All progress is written here, and publish copies it whole into the public block inside a
// sequence bracket, so readers never see a pass half applied.
S_JrwFullAddressScrubStatus mWork;

uint32_t now(void) {
    return static_cast<uint32_t>(tx_time_get());
}

void publish(void) {
    sdCardPublicationBegin(&gJrwFullAddressScrubStatusSequence);
    gJrwFullAddressScrubStatus = mWork;
    sdCardPublicationEnd(&gJrwFullAddressScrubStatusSequence);
}

// Unsigned subtraction keeps the delta right when a run count wraps: a start of 0xFFFFFFFE and a
// count of 1 give 3.
void refreshRunDeltas(void) {
    mWork.ControllerRunDelta = jrwControllerRunCount() - gJrwFullAddressScrubControllerStart;
    mWork.HmiRunDelta = jrwHmiRunCount() - gJrwFullAddressScrubHmiStart;
}

bool cidMatches(const uint8_t cid[16]) {
    // An unavailable identity never matches, whatever bytes it holds.
    return gSdCardIdentity.Available != 0 && memcmp(gSdCardIdentity.Raw, cid, 16) == 0;
}

// The media states in which no store is open and the card awaits initialization; the scrub may
// then open the card itself.
bool mediaAwaitsInitialization(E_JrwMediaState state) {
    return state == JRW_MEDIA_STATE_FAT32_NEEDS_INITIALIZATION ||
           state == JRW_MEDIA_STATE_JRW1_NEEDS_INITIALIZATION ||
           state == JRW_MEDIA_STATE_JRW2_PROTOTYPE_NEEDS_INITIALIZATION ||
           state == JRW_MEDIA_STATE_UNSUPPORTED || state == JRW_MEDIA_STATE_CORRUPT_OR_UNKNOWN;
}

// One slice of `count` sectors from NextSector, with up to three attempts.
void readSlice(uint32_t count) {
    const sf_block_media_instance_t& media = g_sf_block_media_sdmmc;
    jrw_log_store_renesas& adapter = gJrwQualification.adapter;
    // NextSector is counted from the adapter's first sector, and the sum is taken to 32 bits for
    // the platform read.
    const uint32_t sector = adapter.first_sector + static_cast<uint32_t>(mWork.NextSector);
    const uint32_t start = now();
    uint32_t failures = 0;
    uint32_t first_failure = 0;
    uint32_t last_failure = 0;
    bool read = false;
    // Up to three attempts, ending at the first success.
    for (uint32_t attempt = 0; attempt < JRW_FULL_ADDRESS_SCRUB_ATTEMPTS && !read; ++attempt) {
        const ssp_err_t err = media.p_api->read(media.p_ctrl, gJrwFullAddressScrubBuffer, sector, count);
        mWork.ReadAttempts += 1u;
        // The adapter's last status and last physical sector follow every attempt, failed or not.
        adapter.last_ssp_status = err;
        adapter.last_physical_sector = sector;
        if (err == SSP_SUCCESS) {
            read = true;
        } else {
            // Only the first failed attempt of the slice sets first_failure; later failures change
            // only last_failure.
            first_failure = failures == 0 ? static_cast<uint32_t>(err) : first_failure;
            last_failure = err;
            ++failures;
        }
    }
    const uint32_t ticks = now() - start;
    mWork.MaxReadTicks = ticks > mWork.MaxReadTicks ? ticks : mWork.MaxReadTicks;
    // A slice that failed even once counts all its sectors as failed; if a retry then read it,
    // those sectors also count as recovered. Failing once then reading adds 64 to both counters;
    // failing all three attempts adds 64 to FailedSectors only.
    if (failures != 0) {
        if (mWork.FailedSectors == 0) {
            mWork.FirstFailedSector = mWork.NextSector;
            mWork.FirstSspStatus = first_failure;
        }
        mWork.LastSspStatus = last_failure;
        mWork.FailedSectors += count;
        mWork.LastFailedSector = mWork.NextSector + count - 1u;
        if (read) {
            mWork.RetryRecoveredSectors += count;
        }
    }
    // The scrub moves past a slice whether or not it was read, so a bad region is reported once
    // and not read again.
    mWork.NextSector += count;
    mWork.CompletedSectors += count;
    // For example, 1000 of 4000 sectors done gives 250. TotalSectors is never zero here, because
    // start rejects a zero block count.
    mWork.ProgressPermille = static_cast<uint32_t>(mWork.CompletedSectors * 1000u / mWork.TotalSectors);
}

} // namespace

void SdCardGetJrwFullAddressScrubStatus(S_JrwFullAddressScrubStatus* out) {
    if (out != nullptr) {
        sdCardPublicationCopy(out, &gJrwFullAddressScrubStatus, sizeof(*out),
                              &gJrwFullAddressScrubStatusSequence);
    }
}

bool jrwFullAddressScrubRunning(void) {
    // Reads the published State, not the working copy.
    return gJrwFullAddressScrubStatus.State == JRW_FULL_ADDRESS_SCRUB_RUNNING;
}

bool jrwFullAddressScrubCommonPreconditions(bool foreign_drive) {
    // Every condition must hold: a valid identity and sector read, no pending initialization, no
    // export, no foreign USB drive, and no wrap, lane or power-cut diagnostic command pending.
    return gSdCardIdentity.Available != 0 && gSdCardDetectionStatus.IdentityValid != 0 &&
           gSdCardDetectionStatus.SectorReadValid != 0 && !gJrwInitializeRequested && gIsExportingData == 0 &&
           !foreign_drive && gJrwWrapDiagnosticCommand == 0 && gJrwLaneDiagnosticCommand == 0 &&
           gJrwPowerCutDiagnosticCommand == 0;
}

bool jrwFullAddressScrubReadyStoreAvailable(void) {
    const jrw_log_qualification& s = gJrwQualification;
    // The ready store must also have a read and a geometry operation on the session device.
    return jrwDiagnosticStoreReady() && s.device.read != nullptr && s.device.geometry != nullptr;
}

bool jrwFullAddressScrubPreInitializationAvailable(void) {
    // Only while the card awaits initialization, the card itself is unavailable, and the session
    // has no block media open.
    return mediaAwaitsInitialization(gJrwMediaStatus.State) && gSdCardState == SD_CARD_STATE_UNAVAILABLE &&
           gSdCardDetectionStatus.State == SD_CARD_DETECTION_NEEDS_INITIALIZATION &&
           !gJrwQualification.block_media_open;
}

void startJrwFullAddressScrub(void) {
    const bool foreign_drive = jrwSdqForeignUsbDriveMounted();
    // When the step waits for the drive to be removed, the command is dropped before the working
    // copy is reset, so the status published last stays as it was.
    if (foreign_drive && jrwSdqStepWaitsForDriveRemoval(JRW_SDQ_LEAF_FULL_ADDRESS_SCRUB)) {
        gJrwFullAddressScrubCommand = 0; // the run's step takes its word back
        return;
    }
    // RUNNING is published before the checks, so any failure below finishes from a running state;
    // the run counts are captured first so that every finish can report deltas.
    memset(&mWork, 0, sizeof(mWork));
    mWork.State = JRW_FULL_ADDRESS_SCRUB_RUNNING;
    mWork.StartTick = now();
    gJrwFullAddressScrubControllerStart = jrwControllerRunCount();
    gJrwFullAddressScrubHmiStart = jrwHmiRunCount();
    gJrwFullAddressScrubOwnsRawSession = false;
    gJrwFullAddressScrubIdentityPinned = false;
    publish();
    const bool ready = jrwFullAddressScrubReadyStoreAvailable();
    // The scrub fails when the common preconditions fail, or when there is neither a ready store
    // nor a card awaiting initialization.
    if (!jrwFullAddressScrubCommonPreconditions(foreign_drive) ||
        (!ready && !jrwFullAddressScrubPreInitializationAvailable())) {
        finishJrwFullAddressScrub(JRW_FULL_ADDRESS_SCRUB_FAILED, JRW_STATUS_INVALID_ARGUMENT);
        return;
    }
    uint8_t approved[16];
    // The identity is copied before the card may be opened and read afresh, so any difference
    // found afterwards means the card changed.
    memcpy(approved, gSdCardIdentity.Raw, sizeof(approved));
    if (!ready) {
        // The card awaits initialization: the scrub opens it itself.
        const jrw_status status = JrwLogQualificationBegin(&gJrwQualification, &g_sf_block_media_sdmmc);
        // Ownership follows block_media_open even when Begin fails, so finish ends a half-opened
        // session as well.
        gJrwFullAddressScrubOwnsRawSession = gJrwQualification.block_media_open;
        if (status != JRW_STATUS_OK) {
            finishJrwFullAddressScrub(JRW_FULL_ADDRESS_SCRUB_FAILED, status);
            return;
        }
    }
    captureSdCardIdentityFromCard();
    if (!cidMatches(approved)) {
        mWork.IdentityMismatch = 1;
        finishJrwFullAddressScrub(JRW_FULL_ADDRESS_SCRUB_FAILED, JRW_STATUS_IO_ERROR);
        return;
    }
    memcpy(gJrwFullAddressScrubCid, approved, sizeof(gJrwFullAddressScrubCid));
    gJrwFullAddressScrubIdentityPinned = true;
    jrw_block_geometry geometry{};
    const jrw_log_qualification& s = gJrwQualification;
    // Only 512-byte blocks are accepted. A zero block count is also rejected, which keeps the
    // progress division from dividing by zero.
    const jrw_status status = s.device.geometry(s.device.context, &geometry);
    if (status != JRW_STATUS_OK || geometry.block_size != 512u || geometry.block_count == 0) {
        // Reports the geometry call's status when it failed, otherwise OUT_OF_RANGE for an
        // unusable geometry.
        finishJrwFullAddressScrub(JRW_FULL_ADDRESS_SCRUB_FAILED,
                                  status != JRW_STATUS_OK ? static_cast<uint32_t>(status)
                                                          : static_cast<uint32_t>(JRW_STATUS_OUT_OF_RANGE));
        return;
    }
    mWork.BlockSize = 512u;
    mWork.TotalSectors = geometry.block_count;
    publish();
}

void serviceJrwFullAddressScrub(void) {
    // The command is read once per pass. Cancel takes effect even when nothing is running: finish
    // then publishes CANCELLED and clears the word.
    const uint32_t command = gJrwFullAddressScrubCommand;
    if (command == JRW_FULL_ADDRESS_SCRUB_CANCEL_COMMAND) {
        finishJrwFullAddressScrub(JRW_FULL_ADDRESS_SCRUB_CANCELLED, JRW_STATUS_OK);
        return;
    }
    if (mWork.State != JRW_FULL_ADDRESS_SCRUB_RUNNING) {
        // A run command starts a scrub only when none is running. If start failed or waited, the
        // state is not RUNNING and the pass ends here.
        if (command == JRW_FULL_ADDRESS_SCRUB_RUN_COMMAND) {
            startJrwFullAddressScrub();
        }
        if (mWork.State != JRW_FULL_ADDRESS_SCRUB_RUNNING) {
            return;
        }
    }
    // Up to 16 slices per pass, the last one shortened: 1000 sectors read as 15 slices of 64 (960
    // sectors) and one of 40, all within a single pass.
    for (uint32_t slice = 0;
         slice < JRW_FULL_ADDRESS_SCRUB_SLICES_PER_PASS && mWork.NextSector < mWork.TotalSectors; ++slice) {
        const uint64_t left = mWork.TotalSectors - mWork.NextSector;
        readSlice(left < JRW_FULL_ADDRESS_SCRUB_SLICE_SECTORS ? static_cast<uint32_t>(left)
                                                              : JRW_FULL_ADDRESS_SCRUB_SLICE_SECTORS);
        // The scrub stops as soon as 1024 sectors have failed, which is after 16 fully failing
        // 64-sector slices.
        if (mWork.FailedSectors >= JRW_FULL_ADDRESS_SCRUB_MAX_FAILED_SECTORS) {
            finishJrwFullAddressScrub(JRW_FULL_ADDRESS_SCRUB_FAILED, JRW_STATUS_IO_ERROR);
            return;
        }
    }
    refreshRunDeltas();
    if (mWork.CompletedSectors == mWork.TotalSectors) {
        const bool clean = mWork.FailedSectors == 0;
        finishJrwFullAddressScrub(clean ? JRW_FULL_ADDRESS_SCRUB_PASSED : JRW_FULL_ADDRESS_SCRUB_FAILED,
                                  clean ? JRW_STATUS_OK : JRW_STATUS_IO_ERROR);
        return;
    }
    // Progress is published after each pass that leaves the scrub running.
    publish();
}

void finishJrwFullAddressScrub(E_JrwFullAddressScrubState state, uint32_t status) {
    mWork.EndTick = now();
    refreshRunDeltas();
    // The identity is checked again only when start pinned it. A changed card turns any result, a
    // cancel included, into FAILED.
    if (gJrwFullAddressScrubIdentityPinned) {
        // Read afresh: the driver keeps the identity of the card it identified, whatever was put
        // in since; a swapped card answers nothing.
        captureSdCardIdentityFromCard();
        if (!cidMatches(gJrwFullAddressScrubCid)) {
            mWork.IdentityMismatch = 1;
            state = JRW_FULL_ADDRESS_SCRUB_FAILED;
            status = JRW_STATUS_IO_ERROR;
        }
    }
    bool judged = true;
    // A failure to end the session the scrub opened overrides the status; judged then skips the
    // pass check below.
    if (gJrwFullAddressScrubOwnsRawSession) {
        const jrw_status ended = JrwLogQualificationEnd(&gJrwQualification);
        if (ended != JRW_STATUS_OK) {
            state = JRW_FULL_ADDRESS_SCRUB_FAILED;
            status = ended;
            judged = false;
        }
    }
    // PASSED stands only when every sector was read and none failed.
    if (judged && state == JRW_FULL_ADDRESS_SCRUB_PASSED &&
        (mWork.FailedSectors != 0 || mWork.CompletedSectors != mWork.TotalSectors)) {
        state = JRW_FULL_ADDRESS_SCRUB_FAILED;
        status = JRW_STATUS_IO_ERROR;
    }
    mWork.State = state;
    mWork.JrwStatus = status;
    if (state == JRW_FULL_ADDRESS_SCRUB_PASSED) {
        mWork.ProgressPermille = 1000;
    }
    // The flags and the command word are cleared, so the next pass does not restart and a new run
    // command starts afresh.
    gJrwFullAddressScrubOwnsRawSession = false;
    gJrwFullAddressScrubIdentityPinned = false;
    gJrwFullAddressScrubCommand = 0;
    publish();
}
