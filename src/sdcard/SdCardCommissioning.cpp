// Commissioning of the card in the slot, one uninterrupted call on the SD Card Thread.
#include "sdcard/SdCardCommissioning.h"

#include <string.h>

#include "core/AppVariables.h"
#include "sdcard/SdCardChartCache.h"
#include "sdcard/SdCardDetection.h"
#include "sdcard/SdCardInitialization.h"
#include "sdcard/SdCardService.h"
#include "sf_block_media_sdmmc.h"

// The read-back and the proof compare the stored payload byte for byte with this array,
// terminating NUL included.
const uint8_t gJrwCommissioningPayload[JRW_COMMISSIONING_PAYLOAD_LENGTH] =
    "TLQ JRW triple-circular media 2.0";

namespace {

// Read-back of the commissioning record (and room for whatever record the store holds first).
uint8_t mReadBackPayload[JRW_TC_RECORD_PAYLOAD_MAX];
// Target of JrwTripleCircularRead in jrwCommissioningProven. Its payload shares mReadBackPayload
// with the read-back.
jrw_tc_record mProofRecord;

// The phase reached: the media status keeps it, the progress word shows it, the status block
// publishes it.
void enterPhase(E_JrwInitializationPhase phase, uint32_t step, uint32_t percent) {
    // The phase is written inside the status write bracket, while the progress words are set
    // outside it.
    sdCardStatusWriteBegin();
    gJrwMediaStatus.InitializationPhase = phase;
    sdCardStatusWriteEnd();
    gGenericProgressStep = step;
    gGenericProgressPercent = percent;
    jrwInitializationPublishProgress(phase);
}

// The failure exit.
void failJrwInitialization(jrw_status status, E_JrwInitializationReason reason) {
    // Classifies the failing status under the write bracket, then ends the session whatever that
    // status was.
    sdCardStatusWriteBegin();
    copyJrwQualificationStatus(classifyJrwOpenStatus(status), status);
    gJrwMediaStatus.Content = classifyJrwMediaContent(status);
    sdCardStatusWriteEnd();
    (void)JrwLogQualificationEnd(&gJrwQualification);
    // An I/O error leaves the card in IO_ERROR with progress 901. Any other failure leaves it
    // UNAVAILABLE with progress 900.
    gSdCardState = status == JRW_STATUS_IO_ERROR ? SD_CARD_STATE_IO_ERROR : SD_CARD_STATE_UNAVAILABLE;
    gGenericProgressPercent = status == JRW_STATUS_IO_ERROR ? 901u : 900u;
    // A card written to by a run that did not finish must not be taken into service by the next
    // detection: it stays "needs initialization" until a commissioning of it succeeds.
    if (gJrwMediaStatus.InitializationPhase >= JRW_INIT_PHASE_FORMAT) {
        sdCardRememberFailedCommissioning(gJrwInitializeApprovedCid);
    }
    // Reported last, once the card state, progress and failed-commissioning mark are final.
    jrwInitializationPublishTerminal(JRW_INITIALIZATION_FAILED, reason, status,
                                     JRW_INITIALIZATION_TERMINAL_REQUEST_CONSUMED);
}

jrw_status beginSession(void) {
    return JrwLogQualificationBegin(&gJrwQualification, &g_sf_block_media_sdmmc);
}

jrw_status readSectorZero(void) {
    const jrw_block_device& device = gJrwQualification.device;
    // Reads block 0 into the shared health-check buffer only to prove the card answers reads. Its
    // content is not examined here.
    return device.read(device.context, 0, 1, gSdHealthCheckBuffer);
}

// The first record read back from the reopened store must be the commissioning record.
jrw_status readBackCommissioningRecord(uint64_t appended_sequence, uint32_t timestamp) {
    // Restarts the session iterator at the store's first record.
    JrwLogQualificationIteratorBegin(&gJrwQualification);
    jrw_record_view view{};
    const jrw_status status = JrwLogQualificationIteratorNext(&gJrwQualification, &view, mReadBackPayload,
                                                              JRW_COMMISSIONING_PAYLOAD_LENGTH);
    if (status == JRW_STATUS_END) {
        return JRW_STATUS_CORRUPT;
    }
    if (status != JRW_STATUS_OK) {
        return status;
    }
    // A record appended at any sequence other than 1 fails, which matches jrwCommissioningProven
    // reading sequence 1.
    const bool same =
        appended_sequence == 1 && view.sequence == appended_sequence && view.timestamp == timestamp &&
        view.type == JRW_COMMISSIONING_RECORD_TYPE &&
        view.payload_length == JRW_COMMISSIONING_PAYLOAD_LENGTH &&
        memcmp(mReadBackPayload, gJrwCommissioningPayload, JRW_COMMISSIONING_PAYLOAD_LENGTH) == 0;
    return same ? JRW_STATUS_OK : JRW_STATUS_CORRUPT;
}

// After it, the store must hold nothing more.
jrw_status verifyEnd(void) {
    jrw_record_view view{};
    const jrw_status status = JrwLogQualificationIteratorNext(&gJrwQualification, &view, mReadBackPayload,
                                                              JRW_COMMISSIONING_PAYLOAD_LENGTH);
    if (status == JRW_STATUS_END) {
        return JRW_STATUS_OK;
    }
    // A second record means the store holds more than the run wrote and counts as corrupt. A read
    // error is passed through unchanged.
    return status == JRW_STATUS_OK ? JRW_STATUS_CORRUPT : status;
}

void completeJrwInitialization(uint32_t lane_mask) {
    sdCardStatusWriteBegin();
    // Ready state, lane mask, counts, phase, content, detection status and gSdCardState are all
    // set inside one write bracket.
    copyJrwQualificationStatus(JRW_MEDIA_STATE_JRW_READY, JRW_STATUS_OK);
    gJrwMediaStatus.LastLaneMask = lane_mask;
    // One record acknowledged and iterated: the commissioning record just read back.
    gJrwMediaStatus.AcknowledgedRecords = 1;
    gJrwMediaStatus.IteratedRecords = 1;
    gJrwMediaStatus.InitializationPhase = JRW_INIT_PHASE_COMPLETE;
    gJrwMediaStatus.Content = JRW_MEDIA_CONTENT_STORE;
    setSdCardDetectionStatus(SD_CARD_DETECTION_READY, gSdCardIdentity.Available, 1);
    gSdCardState = SD_CARD_STATE_RAW_JRW;
    sdCardStatusWriteEnd();
    // Clears the failed-commissioning mark that failJrwInitialization sets for this CID once the
    // format phase is reached.
    sdCardForgetFailedCommissioning(gJrwInitializeApprovedCid);
    sdCardForgetFailedWrite(&gSdCardIdentity); // the card took the commissioning's writes
    if (gSdLogQueueReady) {
        AppSystemErrorClear(SYS_ERR_BIT_SD_CARD_SYSTEM); // the log store is ready
    }
    gGenericProgressStep = JRW_INIT_PHASE_COMPLETE;
    gGenericProgressPercent = 1000;
    // Rebuilds the chart window for the new store before the terminal report is published.
    powerOnInitChartRecords();
    jrwInitializationPublishTerminal(JRW_INITIALIZATION_COMPLETED, JRW_INITIALIZATION_REASON_NONE,
                                     JRW_STATUS_OK, JRW_INITIALIZATION_TERMINAL_ALL);
}

} // namespace

// Each step runs only when the one before returned OK. The first failing status is returned, and
// later steps are skipped.
jrw_status reopenJrwQualificationStore(void) {
    jrw_status status = JrwLogQualificationEnd(&gJrwQualification);
    if (status == JRW_STATUS_OK) {
        status = beginSession();
    }
    if (status == JRW_STATUS_OK) {
        status = JrwLogQualificationOpen(&gJrwQualification);
    }
    return status;
}

void initializeJrwWholeCard(void) {
    // Taken once, this becomes the commissioning record's timestamp and is compared again on
    // read-back.
    const uint32_t t = gSeconds2017;
    gJrwInitializeRequested = false;
    sdCardReleaseHold();
    copyJrwQualificationStatus(JRW_MEDIA_STATE_INITIALIZING, JRW_STATUS_OK);
    enterPhase(JRW_INIT_PHASE_BEGIN, 1, 5);
    gIsSdCardAvailable = 0;
    gSdCardState = SD_CARD_STATE_UNAVAILABLE; // from here on the intake drops records
    closeSdCardMedia();

    if (gJrwQualification.block_media_open) {
        enterPhase(JRW_INIT_PHASE_CLOSE_EXISTING, 3, 10);
        (void)JrwLogQualificationEnd(&gJrwQualification);
    }
    // The session is zeroed whole before it begins again, so no field of an earlier store carries
    // over.
    memset(&gJrwQualification, 0, sizeof(gJrwQualification));
    enterPhase(JRW_INIT_PHASE_BEGIN, 1, 15);
    jrw_status status = beginSession();
    if (status != JRW_STATUS_OK) {
        failJrwInitialization(status, JRW_INITIALIZATION_REASON_INITIALIZATION_FAILED);
        return;
    }
    captureSdCardIdentity();
    // Only the card whose CID was approved may be formatted. A different card fails with
    // CID_MISMATCH before the format phase, so it is not marked as a failed commissioning.
    if (gSdCardIdentity.Available == 0 ||
        memcmp(gSdCardIdentity.Raw, gJrwInitializeApprovedCid, SD_CARD_CID_RAW_LENGTH) != 0) {
        failJrwInitialization(JRW_STATUS_INVALID_ARGUMENT, JRW_INITIALIZATION_REASON_CID_MISMATCH);
        return;
    }
    status = readSectorZero();
    if (status != JRW_STATUS_OK) {
        failJrwInitialization(status, JRW_INITIALIZATION_REASON_INITIALIZATION_FAILED);
        return;
    }

    // What the card holds now does not matter (a store, nothing recognisable, older media), as
    // long as it can be read.
    enterPhase(JRW_INIT_PHASE_CLASSIFY_EXISTING, 2, 20);
    status = JrwLogQualificationOpen(&gJrwQualification);
    // Corrupt or unsupported content is acceptable because the card is formatted anyway. Only
    // other statuses, I/O errors among them, stop the run.
    if (status != JRW_STATUS_OK && status != JRW_STATUS_CORRUPT && status != JRW_STATUS_UNSUPPORTED) {
        failJrwInitialization(status, JRW_INITIALIZATION_REASON_INITIALIZATION_FAILED);
        return;
    }
    enterPhase(JRW_INIT_PHASE_CLOSE_EXISTING, 3, 30);
    status = JrwLogQualificationEnd(&gJrwQualification);
    if (status == JRW_STATUS_OK) {
        enterPhase(JRW_INIT_PHASE_REOPEN_RAW, 4, 35);
        status = beginSession();
    }
    if (status == JRW_STATUS_OK) {
        // From this phase on, a failure marks the card as a failed commissioning (see
        // failJrwInitialization).
        enterPhase(JRW_INIT_PHASE_FORMAT, 5, 40);
        status = JrwLogQualificationFormatWholeCard(&gJrwQualification);
    }
    if (status == JRW_STATUS_OK) {
        enterPhase(JRW_INIT_PHASE_REOPEN_FORMATTED, 6, 65);
        status = reopenJrwQualificationStore();
    }
    uint64_t sequence = 0;
    uint32_t lane_mask = 0;
    if (status == JRW_STATUS_OK) {
        enterPhase(JRW_INIT_PHASE_APPEND_COMMISSIONING, 7, 75);
        status =
            JrwLogQualificationAppend(&gJrwQualification, t, JRW_COMMISSIONING_RECORD_TYPE,
                                      gJrwCommissioningPayload, JRW_COMMISSIONING_PAYLOAD_LENGTH, &sequence);
        // The mask is read even after a failed append but checked only on success. 7 is the value
        // that has the bits of all three lanes set.
        lane_mask = gJrwQualification.result.last_lane_mask;
        if (status == JRW_STATUS_OK && lane_mask != 7u) {
            status = JRW_STATUS_IO_ERROR; // not written to all three lanes
        }
    }
    if (status == JRW_STATUS_OK) {
        // The store is reopened before the read-back, so the check reads what the freshly opened
        // store finds on the card.
        enterPhase(JRW_INIT_PHASE_REOPEN_COMMISSIONED, 8, 85);
        status = reopenJrwQualificationStore();
    }
    if (status == JRW_STATUS_OK) {
        enterPhase(JRW_INIT_PHASE_READ_COMMISSIONING, 9, 90);
        status = readBackCommissioningRecord(sequence, t);
    }
    if (status == JRW_STATUS_OK) {
        enterPhase(JRW_INIT_PHASE_VERIFY_END, 10, 95);
        status = verifyEnd();
    }
    if (status != JRW_STATUS_OK) {
        failJrwInitialization(status, JRW_INITIALIZATION_REASON_INITIALIZATION_FAILED);
        return;
    }
    completeJrwInitialization(lane_mask);
}

bool jrwCommissioningProven(jrw_log_qualification* session) {
    jrw_tc_store* store = &session->store;
    // No read is needed once record 1 is no longer visible.
    if (JrwTripleCircularVisibleFirstSequence(store) > 1) {
        return true; // record 1 has left the store: it has logged far more than a commissioning
    }
    // Any read failure counts as unproven.
    if (JrwTripleCircularRead(store, 1, &mProofRecord, mReadBackPayload, sizeof(mReadBackPayload)) !=
        JRW_STATUS_OK) {
        return false;
    }
    const jrw_record_view& view = mProofRecord.view;
    return mProofRecord.health == JRW_TC_HEALTH_HEALTHY && view.sequence == 1 &&
           view.type == JRW_COMMISSIONING_RECORD_TYPE &&
           view.payload_length == JRW_COMMISSIONING_PAYLOAD_LENGTH &&
           memcmp(mReadBackPayload, gJrwCommissioningPayload, JRW_COMMISSIONING_PAYLOAD_LENGTH) == 0;
}
