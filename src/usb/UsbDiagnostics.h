// Two diagnostics of the USB path, started by an outside test host or a debugger writing a command
// word into RAM (gUsbVbusDiagnosticCommand, gUsbWriteSizeDiagnosticCommand; nothing in the
// firmware writes them). The USB Thread takes and clears the word, runs the diagnostic within
// that pass and publishes the outcome in its status record (UsbRequests.h), which the outside
// party reads back.
//
// VBUS: the committed drive is stopped, the port's power switched off until the drive's removal
// is seen (at most 200 ticks) and for 500 ticks more, then on again, and the drive is committed
// again within 1000 ticks. Write size: four files of 1 MiB or 7 MiB written with write calls of
// 16, 32, 64 and 96 KiB, each through a temporary name, renamed and verified.
#pragma once

#include <stdint.h>

#include "usb/UsbRequests.h"
#include "ux_hcd_synergy.h"

#define USB_DURABILITY_DISCONNECT_TIMEOUT_TICKS 200u
#define USB_VBUS_DIAGNOSTIC_OFF_TICKS 500u
#define USB_DURABILITY_REMOUNT_TIMEOUT_TICKS 1000u

typedef enum E_UsbWriteSizeDiagnosticState {
    USB_WRITE_SIZE_DIAGNOSTIC_IDLE = 0,
    USB_WRITE_SIZE_DIAGNOSTIC_RUNNING = 1,
    USB_WRITE_SIZE_DIAGNOSTIC_COMPLETE = 2,
    USB_WRITE_SIZE_DIAGNOSTIC_FAILED = 3,
} E_UsbWriteSizeDiagnosticState;

#define USB_WRITE_SIZE_ROW_BYTES 64u
#define USB_WRITE_SIZE_TARGET_1M 0x100000u
#define USB_WRITE_SIZE_TARGET_7M 0x700000u
// A verified file whose size or first or last row differs.
#define USB_WRITE_SIZE_VERIFY_MISMATCH 8u
// The test ran out of a drive before its four files were written.
#define USB_WRITE_SIZE_NO_DRIVE 0x18u

// ----- port power -----
#define USB_VBUS_CONTROL_OK 0u
#define USB_VBUS_CONTROL_BAD_ARGUMENT 250u
#define USB_VBUS_CONTROL_NOT_TAKEN 255u

typedef struct S_UsbVbusControlStatus {
    uint32_t RequestCount;
    uint32_t RequestedEnabled;
    uint32_t ActiveLow;
    uint32_t RegisterBefore; // DVSTCTR0 around the change
    uint32_t RegisterAfter;
    uint32_t Result;
} S_UsbVbusControlStatus;

extern S_UsbVbusControlStatus gUsbVbusControlStatus;

// Switches VBUS of `port` (only 0) of `controller` (R_USBHS or R_USBFS): USB_VBUS_CONTROL_OK,
// USB_VBUS_CONTROL_BAD_ARGUMENT, or USB_VBUS_CONTROL_NOT_TAKEN when the register did not take it.
uint32_t UsbVbusControl_Set(R_USB_Type* controller, uint32_t port, uint32_t enabled);
uint32_t UsbVbusControl_Enable(R_USB_Type* controller, uint32_t port);
uint32_t UsbVbusControl_Disable(R_USB_Type* controller, uint32_t port);
// 0 with the VBUS enable polarity of one of the two controllers (both active high), else 250.
uint32_t usbVbusControlPolarityGet(const R_USB_Type* controller, uint32_t* active_low);

// ----- the diagnostics (USB Thread) -----
void serviceUsbVbusDiagnostic(void);
void serviceUsbWriteSizeDiagnostic(void);
// One file of the write-size test; returns its final status.
uint32_t usbWriteSizeRunFile(const char* final_name, uint32_t target_bytes, uint32_t write_bytes,
                             S_UsbWriteSizeDiagnosticFileResult* result);
// 0 when `name` has `target_bytes` and its first and last 64 bytes are the test row; 8 on a
// mismatch; else the file system's status.
uint32_t usbWriteSizeVerifyFile(const char* name, uint32_t target_bytes);
// Keeps the first non-zero status and always the last one.
void usbWriteSizeRecordStatus(S_UsbWriteSizeDiagnosticFileResult* result, uint32_t status);
