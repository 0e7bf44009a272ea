#include "sdcard/SdCardExport.h"

volatile uint32_t gIsNewUsbExportLogProcess;

bool jrwExportScanning(void) {
    return false;
}

bool jrwExportInProgress(void) {
    return false;
}

void beginJrwCustomerExport(void) {}

void serviceJrwCustomerExport(void) {}
