// The little of the platform and the firmware that the mailbox code reaches, for the fuzz target
// alone (the replay in the tests links the real ones): one thread-less CPU, a tick counter, the
// system time, the progress word, an idle store session and idle card diagnostics.
#include "core/AppVariables.h"
#include "legacy/SdRetiredServices.h"
#include "qualification/Jrw2Endurance.h"
#include "qualification/JrwFullAddressScrub.h"
#include "qualification/JrwLaneDiagnostic.h"
#include "qualification/JrwPowerCutDiagnostic.h"
#include "qualification/JrwWrapDiagnostic.h"
#include "sdcard/SdCardExport.h"
#include "store/JrwLogStoreQualification.h"
#include "tx_api.h"
#include "usb/UsbExportWriter.h"
#include "usb/UsbService.h"

volatile uint32_t gSeconds2017;
volatile uint32_t gGenericProgressPercent;
jrw_log_qualification gJrwQualification;

// No drive is mounted.
volatile uint32_t gIsUsbStickMounted;
volatile uint32_t gUsbMediaSessionGeneration;

// No export is asked for (the word lives with the export's staging area); the range and file name
// an export request takes stay empty.
volatile uint32_t gIsNewUsbExportLogProcess;
volatile uint32_t gStartTimeJrwSeconds;
volatile uint32_t gEndTimeJrwSeconds;
volatile uint32_t gEnteredStartTimeJrwSeconds;
volatile int64_t gStartTimeUtcSeconds;
volatile int64_t gEndTimeUtcSeconds;
char gExportToUsbFileName[USB_EXPORT_FILE_NAME_BYTES];

// No diagnostic, endurance run or retired service is asked for or running.
volatile uint32_t gJrwFullAddressScrubCommand;
volatile uint32_t gJrwLaneDiagnosticCommand;
volatile uint32_t gJrwPowerCutDiagnosticCommand;
volatile uint32_t gJrwWrapDiagnosticCommand;
bool jrwFullAddressScrubRunning(void) {
    return false;
}
// Weak: a target that links the endurance run takes its own.
__attribute__((weak)) bool jrw2EnduranceStartPendingOrActive(void) {
    return false;
}
bool sdRetiredServiceActive(void) {
    return false;
}

extern "C" {

TX_THREAD* tx_thread_identify(VOID) {
    return nullptr;
}

UINT tx_interrupt_control(UINT new_posture) {
    static UINT posture = TX_INT_ENABLE;
    const UINT old = posture;
    posture = new_posture;
    return old;
}

UINT tx_thread_sleep(ULONG) {
    return TX_SUCCESS;
}

ULONG tx_time_get(VOID) {
    static ULONG ticks;
    return ++ticks;
}

} // extern "C"

void __DMB(void) {}
