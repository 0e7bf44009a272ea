// The SD Card Thread's state work while the card is held as a ready FAT volume: the legacy log's
// requests, the refusal of the earlier release's erase request, the retired services' steps and a
// read probe of sector 0 every 50th pass. The current release's detection never leaves a card in
// that state, so this never runs here; the earlier release serves the same requests in its own
// loop.
#include "core/AppVariables.h"
#include "legacy/LegacyFatLog.h"
#include "legacy/SdRetiredServices.h"
#include "sdcard/SdCardDetection.h"
#include "sdcard/SdCardExport.h"

namespace {

constexpr uint32_t kPassesPerProbe = 50;
constexpr uint32_t kEraseRefused = 900;

uint32_t mPassesSinceProbe;

} // namespace

void serviceLegacyFatCardWork(void) {
    if (gIsNewLoadLogRecords == 1u) {
        LoadLogRecords(0, 0.0f);
        gIsNewLoadLogRecords = 0;
    } else if (gIsNewUsbExportLogProcess == 1u) {
        gIsNewUsbExportLogProcess = 0;
        loadExportLogDataToSdram();
    } else if (gIsLoadNewChartLogs == 1u) {
        loadAllChartLogs();
        gIsLoadNewChartLogs = 0;
    } else if (gIsEraseAllLogRecords == 1u) {
        gIsEraseAllLogRecords = 0;
        gGenericProgressPercent = kEraseRefused;
    } else {
        serviceSdRetiredFatCardWork();
    }
    mPassesSinceProbe = mPassesSinceProbe + 1u;
    if (mPassesSinceProbe >= kPassesPerProbe && legacyFatLogCardReady()) {
        mPassesSinceProbe = 0;
        const uint32_t status = probeSdCardMedia();
        if (status != 0) {
            setSdCardIoError(status);
        }
    }
}
