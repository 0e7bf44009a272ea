// The export job of the USB Thread: takes the records the SD card service staged and the store's
// figures, writes the CSV file (UsbExportWriter.h) and ends the export at the SD card service.
#include <stddef.h>
#include <string.h>

#include "core/AppRelease.h"
#include "core/AppVariables.h"
#include "tx_api.h"
#include "sdcard/SdCardExport.h"
#include "ui/screens/settings/UnitIdentity.h"
#include "usb/UsbExportWriter.h"
#include "usb/UsbService.h"

char gExportToUsbFileName[USB_EXPORT_FILE_NAME_BYTES];
volatile int64_t gStartTimeUtcSeconds;
volatile int64_t gEndTimeUtcSeconds;

static_assert(JRW_EXPORT_FILE_NAME_BYTES == USB_EXPORT_FILE_NAME_BYTES,
              "the export staged takes the whole file name the screens build");
static_assert(sizeof(S_UsbExportWriteMetrics) == sizeof(S_JrwUsbPublicationMetrics) &&
                  offsetof(S_UsbExportWriteMetrics, BufferCapacity) ==
                      offsetof(S_JrwUsbPublicationMetrics, BufferCapacity),
              "the writer's metrics are the SD card service's publication metrics, field for field");

namespace {

S_JrwExportStatus mExportStatus;
S_UsbExportJob mExportJob;
S_UsbExportWriteMetrics mExportMetrics;
char mModelText[MODEL_STRING_MIN_CHARS + 1];

[[maybe_unused]] void reportPhase(uint32_t phase, uint32_t status) {
    SdCardUpdateJrwUsbPublication(static_cast<E_JrwExportUsbPhase>(phase), status);
}

void takeSummary(const S_JrwExportStatus& st, S_UsbExportStorageSummary* s) {
    s->EnteredStartTimestamp = st.EnteredStartTimestamp;
    s->RequestedStartTimestamp = st.RequestedStartTimestamp;
    s->RequestedEndTimestamp = st.RequestedEndTimestamp;
    s->SnapshotFirstSequence = st.SnapshotFirstSequence;
    s->SnapshotEndSequence = st.SnapshotEndSequence;
    s->ActualFirstTimestamp = st.ActualFirstTimestamp;
    s->ActualLastTimestamp = st.ActualLastTimestamp;
    s->ActualFirstSequence = st.ActualFirstSequence;
    s->ActualLastSequence = st.ActualLastSequence;
    s->RecordsSelected = st.RecordsSelected;
    s->HealthyRecords = st.HealthyRecords;
    s->DegradedRecords = st.DegradedRecords;
    s->SnapshotGaps = st.SnapshotGaps;
    s->RequestedRangeGaps = st.RequestedRangeGaps;
}

} // namespace

void copyExportFromSdToUsb(void) {
    // The earlier release stages its records from hour files only: always the plain path.
    bool store = false;
    if constexpr (!kAppEarlierRelease) {
        SdCardGetJrwExportStatus(&mExportStatus);
        store = mExportStatus.State == JRW_EXPORT_STAGED && mExportStatus.Complete != 0;
        if (!store && gSdCardState == SD_CARD_STATE_RAW_JRW) {
            // Records of the plain path never come from a card that holds the log store.
            gIsNewSaveLogRecordsFromSdToUsb = 0;
            gGenericProgressPercent = GENERIC_PROGRESS_FAILED_STORAGE;
            gIsExportingData = 0;
            return;
        }
    }
    gExportToUsbFileName[USB_EXPORT_FILE_NAME_BYTES - 1u] = 0;
    PutModelIntoString(mModelText);
    S_UsbExportJob& job = mExportJob;
    memset(&job, 0, sizeof(job));
    job.StorePath = store;
    job.Records = gExportDataSdram;
    job.RecordCount = gNumLogRecordsInSdram;
    if (store) {
        // The name and the range staged with the export, not what the screens have set since.
        job.FileName = mExportStatus.FileName;
        job.StartUtc = mExportStatus.StartUtcSeconds;
        job.EndUtc = mExportStatus.EndUtcSeconds;
        job.StartJrw = mExportStatus.RequestedStartTimestamp;
        job.EndJrw = mExportStatus.RequestedEndTimestamp;
    } else {
        job.FileName = gExportToUsbFileName;
        job.StartUtc = gStartTimeUtcSeconds;
        job.EndUtc = gEndTimeUtcSeconds;
        job.StartJrw = gStartTimeJrwSeconds;
        job.EndJrw = gEndTimeJrwSeconds;
    }
    job.Model = mModelText;
    job.SerialNumber = gRamConfig.Sys_SerialNumber;
    takeSummary(mExportStatus, &job.Summary);
    if constexpr (kAppEarlierRelease) {
        (void)usbWriteExportJob(&job, &mExportMetrics);
        gIsNewSaveLogRecordsFromSdToUsb = 0;
    } else {
        job.ReportPhase = reportPhase;
        if (store) {
            SdCardStartJrwUsbPublication();
        }
        const UINT status = usbWriteExportJob(&job, &mExportMetrics);
        // The hand-off word goes before the export ends: a new export staged once it has ended
        // keeps its own hand-off.
        gIsNewSaveLogRecordsFromSdToUsb = 0;
        if (store) {
            S_JrwUsbPublicationMetrics metrics;
            memcpy(&metrics, &mExportMetrics, sizeof(metrics));
            SdCardFinishJrwExport(status, &metrics);
        }
    }
    gIsExportingData = 0;
}

void usbExpireStagedExport(void) {
    if (kAppEarlierRelease || gIsNewSaveLogRecordsFromSdToUsb != 1u) {
        return;
    }
    SdCardGetJrwExportStatus(&mExportStatus);
    if (mExportStatus.State != JRW_EXPORT_STAGED || mExportStatus.Complete == 0) {
        return;
    }
    const bool mounted = gIsUsbStickMounted == 1u;
    const uint32_t session = mExportStatus.UsbSessionGeneration;
    if (session != 0) {
        if (mounted && gUsbMediaSessionGeneration == session) {
            return; // its drive is here: the job takes it
        }
    } else if (mounted ||
               static_cast<uint32_t>(tx_time_get()) - mExportStatus.EndTick < JRW_EXPORT_DRIVE_WAIT_TICKS) {
        return; // requested without a drive: the first one committed in time takes it
    }
    gIsNewSaveLogRecordsFromSdToUsb = 0;
    SdCardFailStagedJrwExport(JRW_EXPORT_USB_STATUS_NO_MEDIA);
    gGenericProgressPercent = GENERIC_PROGRESS_FAILED_OTHER;
    gIsExportingData = 0;
}
