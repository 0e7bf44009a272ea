// The earlier release's writer of a record to the hour files: mirror A, then mirror B, each only
// when the record's time lies in the hour files' window. Neither the record's codes nor the card
// are checked first; a failure is counted and flags the SD card, nothing more. A record neither
// mirror took is counted too.
#include "core/AppVariables.h"
#include "earlier/EarlierSdCard.h"
#include "fx_api.h"
#include "legacy/LegacyFatLog.h"

namespace {

constexpr char kMirrors[] = {LEGACY_LOG_MIRROR_A, LEGACY_LOG_MIRROR_B};

} // namespace

volatile uint32_t gEarlierLogRecordsNotWritten;

bool saveEarlierLogRecord(const S_LogRecord* record) {
    bool written = false;
    for (const char mirror : kMirrors) {
        if (!legacyLogTimeAccepted(record->JrwTimeStamp)) {
            continue;
        }
        // Without a card (no FAT volume at start, or one a failed format left closed) there is
        // nothing to write on.
        const uint32_t status = legacyFatLogCardReady() ? appendLogMirror(record, mirror) : FX_MEDIA_NOT_OPEN;
        if (status != FX_SUCCESS) {
            legacyFatLogCardFailed(status);
        } else {
            written = true;
        }
    }
    if (!written) {
        gEarlierLogRecordsNotWritten = gEarlierLogRecordsNotWritten + 1u;
    }
    return written;
}
