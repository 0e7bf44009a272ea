// The export status block and the calls other threads make on it: the request, the copy, and the
// USB Thread's publication of a staged export.
#include <string.h>

#include "bsp_api.h"
#include "core/AppVariables.h"
#include "gx_api.h"
#include "qualification/Jrw2Endurance.h"
#include "sdcard/SdCardExport.h"
#include "sdcard/SdCardPublication.h"
#include "synergy_gen/Thread_SdCard.h"
#include "synergy_gen/Thread_Usb.h"
#include "tx_api.h"
#include "usb/UsbExportWriter.h"
#include "usb/UsbService.h"

S_JrwExportStatus gJrwExportStatus;
volatile uint32_t gJrwExportStatusSequence;
volatile uint32_t gJrwExportNextRequestId;
volatile bool gJrwExportCancelRequested;

namespace {

bool stateInProgress(E_JrwExportState state) {
    return state == JRW_EXPORT_REQUESTED || state == JRW_EXPORT_SCANNING || state == JRW_EXPORT_STAGED;
}

// The request's check and claim of the block are one step under the interrupt lock, so that the
// block's other writers (the SD Card Thread, the USB Thread) cannot begin a change between the
// request's look at the block and its own change. Neither can today, and removing the lock goes
// unnoticed: the export screens request on the GUI system thread, above both, so neither runs
// between the two. (The wait for an even counter is needed all the same: the request comes in while
// they are in the middle of a change.) The lock stays for a requester they could preempt; this
// check breaks the build when a priority it relies on changes, so that the claim is looked at again.
static_assert(GX_SYSTEM_THREAD_PRIORITY < THREAD_SD_CARD_PRIORITY &&
                  GX_SYSTEM_THREAD_PRIORITY < THREAD_USB_PRIORITY,
              "neither the SD Card Thread nor the USB Thread runs between a request's check and claim");

// Takes the block for a new request: only while no change of it is under way and no export is in
// progress. A writer of lower priority that this thread preempted in the middle of a change is
// given a tick to finish it, up to SD_CARD_PUBLICATION_FEW_TRIES tries: a change that stays open
// longer (a writer stopped in it) refuses the request as an export in progress does, and the
// progress screen shows the export failed once it can read the block again. False when refused.
bool claimForRequest(void) {
    for (int attempt = 1;; ++attempt) {
        const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
        if ((gJrwExportStatusSequence & 1u) == 0) {
            const bool refused = stateInProgress(gJrwExportStatus.State) || gIsNewUsbExportLogProcess != 0;
            if (!refused) {
                sdCardPublicationBegin(&gJrwExportStatusSequence);
            }
            (void)tx_interrupt_control(posture);
            return !refused;
        }
        (void)tx_interrupt_control(posture);
        if (attempt >= SD_CARD_PUBLICATION_FEW_TRIES) {
            return false;
        }
        (void)tx_thread_sleep(1);
    }
}

// The export as the screens have set it up now: what they set once it is requested changes nothing
// of it.
void takeRequestedJob(S_JrwExportStatus* s) {
    s->RequestedStartTimestamp = gStartTimeJrwSeconds;
    s->RequestedEndTimestamp = gEndTimeJrwSeconds;
    s->EnteredStartTimestamp = gEnteredStartTimeJrwSeconds;
    s->StartUtcSeconds = gStartTimeUtcSeconds;
    s->EndUtcSeconds = gEndTimeUtcSeconds;
    memcpy(s->FileName, gExportToUsbFileName, sizeof(s->FileName));
    s->FileName[sizeof(s->FileName) - 1u] = '\0';
    // The drive the operator sees now is the one the export is for.
    s->UsbSessionGeneration = gIsUsbStickMounted == 1u ? gUsbMediaSessionGeneration : 0u;
}

// The USB Thread writes the block only while the export is staged.
bool beginUsbChange(void) {
    if (gJrwExportStatus.State != JRW_EXPORT_STAGED) {
        return false;
    }
    sdCardPublicationBegin(&gJrwExportStatusSequence);
    return true;
}

// The end of the USB Thread's publication, inside its change of the block.
void endUsbPublication(uint32_t usb_status);

void keepFirstUsbFailure(uint32_t usb_status) {
    if (usb_status != 0 && gJrwExportStatus.FirstUsbFailureStatus == 0) {
        gJrwExportStatus.FirstUsbFailureStatus = usb_status;
    }
}

} // namespace

bool jrwExportInProgress(void) {
    return stateInProgress(gJrwExportStatus.State);
}

uint32_t SdCardRequestJrwCustomerExport(void) {
    if (jrw2EnduranceStartPendingOrActive() || !claimForRequest()) {
        return 0;
    }
    uint32_t id = gJrwExportNextRequestId + 1u;
    if (id == 0) {
        id = 1;
    }
    gJrwExportNextRequestId = id;
    memset(&gJrwExportStatus, 0, sizeof(gJrwExportStatus));
    gJrwExportStatus.RequestId = id;
    gJrwExportStatus.State = JRW_EXPORT_REQUESTED;
    takeRequestedJob(&gJrwExportStatus);
    sdCardPublicationEnd(&gJrwExportStatusSequence);
    gJrwExportCancelRequested = false;
    gGenericProgressPercent = 0;
    __DMB();
    gIsNewUsbExportLogProcess = 1;
    return id;
}

void SdCardGetJrwExportStatus(S_JrwExportStatus* out) {
    if (out == nullptr) {
        return;
    }
    sdCardPublicationCopy(out, &gJrwExportStatus, sizeof(*out), &gJrwExportStatusSequence);
}

bool SdCardTryGetJrwExportStatus(S_JrwExportStatus* out) {
    return out != nullptr &&
           sdCardPublicationTryCopy(out, &gJrwExportStatus, sizeof(*out), &gJrwExportStatusSequence);
}

void SdCardStartJrwUsbPublication(void) {
    if (!beginUsbChange()) {
        return;
    }
    gJrwExportStatus.UsbStartTick = static_cast<uint32_t>(tx_time_get());
    gJrwExportStatus.UsbTimingValid = 1;
    gJrwExportStatus.UsbPhase = JRW_EXPORT_USB_PHASE_NONE;
    gJrwExportStatus.FirstUsbFailureStatus = 0;
    sdCardPublicationEnd(&gJrwExportStatusSequence);
}

void SdCardUpdateJrwUsbPublication(E_JrwExportUsbPhase phase, uint32_t usb_status) {
    if (!beginUsbChange()) {
        return;
    }
    gJrwExportStatus.UsbPhase = phase;
    gJrwExportStatus.UsbStatus = usb_status;
    keepFirstUsbFailure(usb_status);
    sdCardPublicationEnd(&gJrwExportStatusSequence);
}

void SdCardFinishJrwExport(uint32_t usb_status, const S_JrwUsbPublicationMetrics* metrics) {
    if (!beginUsbChange()) {
        return;
    }
    S_JrwExportStatus& s = gJrwExportStatus;
    if (metrics != nullptr) {
        s.UsbMetrics = *metrics;
    }
    endUsbPublication(usb_status);
    sdCardPublicationEnd(&gJrwExportStatusSequence);
}

void SdCardFailStagedJrwExport(uint32_t usb_status) {
    if (!beginUsbChange()) {
        return;
    }
    endUsbPublication(usb_status != 0 ? usb_status : JRW_EXPORT_USB_STATUS_NO_MEDIA);
    sdCardPublicationEnd(&gJrwExportStatusSequence);
}

namespace {

void endUsbPublication(uint32_t usb_status) {
    S_JrwExportStatus& s = gJrwExportStatus;
    const uint32_t now = static_cast<uint32_t>(tx_time_get());
    s.UsbEndTick = now;
    if (s.UsbTimingValid != 0) {
        s.UsbElapsedTicks = now - s.UsbStartTick;
    }
    s.TotalElapsedTicks = now - s.StartTick;
    s.UsbStatus = usb_status;
    keepFirstUsbFailure(usb_status);
    if (usb_status == 0) {
        s.UsbPhase = JRW_EXPORT_USB_PHASE_COMPLETE;
        s.Published = 1;
        s.Reason = JRW_EXPORT_REASON_NONE;
        s.State = JRW_EXPORT_PUBLISHED;
    } else {
        s.Published = 0;
        s.Reason = JRW_EXPORT_REASON_USB_IO;
        s.State = JRW_EXPORT_FAILED;
    }
}

} // namespace
