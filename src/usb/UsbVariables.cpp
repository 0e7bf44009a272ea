// The USB service's published words and the request words it serves.
#include "usb/UsbService.h"

volatile uint32_t gIsUsbStickMounted;
FX_MEDIA* media;
volatile uint32_t gUsbMediaSessionGeneration;
volatile uint32_t gUsbMediaEventLastStatus;
volatile uint32_t gPlugEventCount;
volatile uint32_t gUnPlugEventCount;
volatile uint32_t usbx_app_error_count;

volatile uint32_t gUsbVbusDiagnosticCommand;
volatile uint32_t gUsbWriteSizeDiagnosticCommand;
volatile uint32_t gIsSaveCodeImage;
volatile uint32_t gIsUpdateCode;
volatile uint32_t gIsLoadAudioFiles;
volatile uint32_t gIsNewSaveLogRecordsFromSdToUsb;
