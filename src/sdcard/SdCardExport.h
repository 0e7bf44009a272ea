// Customer export staging: the SD Card Thread plans an operator-chosen time range on the store,
// scans it in slices and stages the records in SDRAM for the USB Thread. Not built yet: the hooks
// are in place in the SD Card Thread's pass.
#pragma once

#include <stdbool.h>
#include <stdint.h>

// Request word of an export (set by the request, cleared by the SD Card Thread).
extern volatile uint32_t gIsNewUsbExportLogProcess;

// The export is scanning (one slice per pass).
bool jrwExportScanning(void);
// The export is requested, scanning or staged.
bool jrwExportInProgress(void);
void beginJrwCustomerExport(void);
void serviceJrwCustomerExport(void);
