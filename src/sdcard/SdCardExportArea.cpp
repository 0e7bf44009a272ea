// The export's staging area in SDRAM, the range the export screens write and the request and
// hand-off words: shared by the store's export and the hour files' export of the earlier release.
#include "sdcard/SdCardExport.h"

TLQ_SDRAM_ARRAY(S_LogRecord, gExportDataSdram, EXPORT_DATA_ARRAY_RECORDS, ".tlq_export");
volatile uint32_t gNumLogRecordsInSdram;
volatile uint32_t gIsExportingData;
volatile uint32_t gIsNewUsbExportLogProcess;
volatile uint32_t gStartTimeJrwSeconds;
volatile uint32_t gEndTimeJrwSeconds;
volatile uint32_t gEnteredStartTimeJrwSeconds;
