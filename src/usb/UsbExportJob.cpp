// The export job of the USB Thread: takes the records the SD card service staged and the store's
// figures, writes the CSV file (UsbExportWriter.h) and ends the export at the SD card service.
#include <stddef.h>
#include <string.h>

#include "core/AppRelease.h"
#include "core/AppVariables.h"
#include "sdcard/SdCardExport.h"
#include "ui/screens/settings/AlarmSettingsAndAbout.h"
#include "usb/UsbExportWriter.h"
#include "usb/UsbService.h"

char gExportToUsbFileName[USB_EXPORT_FILE_NAME_BYTES];
volatile int64_t gStartTimeUtcSeconds;
volatile int64_t gEndTimeUtcSeconds;

static_assert(sizeof(S_UsbExportWriteMetrics) == sizeof(S_JrwUsbPublicationMetrics) &&
                  offsetof(S_UsbExportWriteMetrics, BufferCapacity) ==
                      offsetof(S_JrwUsbPublicationMetrics, BufferCapacity),
              "the writer's metrics are the SD card service's publication metrics, field for field");

namespace {

S_JrwExportStatus mExportStatus;
S_UsbExportJob mExportJob;
S_UsbExportWriteMetrics mExportMetrics;
char mModelText[MODEL_STRING_MIN_CHARS + 1];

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
    job.FileName = gExportToUsbFileName;
    job.Records = gExportDataSdram;
    job.RecordCount = gNumLogRecordsInSdram;
    job.StartUtc = gStartTimeUtcSeconds;
    job.EndUtc = gEndTimeUtcSeconds;
    job.StartJrw = gStartTimeJrwSeconds;
    job.EndJrw = gEndTimeJrwSeconds;
    job.Model = mModelText;
    job.SerialNumber = gRamConfig.Sys_SerialNumber;
    takeSummary(mExportStatus, &job.Summary);
    if constexpr (kAppEarlierRelease) {
        (void)usbWriteExportJob(&job, &mExportMetrics);
    } else {
        job.ReportPhase = [](uint32_t phase, uint32_t status) {
            SdCardUpdateJrwUsbPublication(static_cast<E_JrwExportUsbPhase>(phase), status);
        };
        if (store) {
            SdCardStartJrwUsbPublication();
        }
        const UINT status = usbWriteExportJob(&job, &mExportMetrics);
        if (store) {
            S_JrwUsbPublicationMetrics metrics;
            memcpy(&metrics, &mExportMetrics, sizeof(metrics));
            SdCardFinishJrwExport(status, &metrics);
        }
    }
    gIsExportingData = 0;
}
