/*
 * Helpers shared by the diagnostics: building and checking framed test records, reading thread run
 * counts, checking that the store is open and ready, and measuring stack use. Stack use is found
 * by scanning from the stack start for words still equal to kStackFill.
 */
#include "qualification/JrwDiagnosticSupport.h"

#include <string.h>

#include "core/AppVariables.h"
#include "sdcard/SdCardStatus.h"
#include "synergy_gen/Thread_Controller.h"
#include "synergy_gen/Thread_HMI.h"
#include "synergy_gen/Thread_SdCard.h"

namespace {

constexpr uint32_t kStackFill = 0xEFEFEFEFu;

} // namespace

// The memset leaves every field not set here at zero.
void jrwDiagnosticTestRecord(S_LogRecord* record, uint32_t timestamp, uint32_t marker) {
    memset(record, 0, sizeof(*record));
    record->Start = STRT;
    record->JrwTimeStamp = timestamp;
    record->Spares[0] = marker;
    record->End = ENDR;
}

bool jrwDiagnosticRecordFramed(const S_LogRecord* record) {
    return record->Start == STRT && record->End == ENDR;
}

// Unlike jrwDiagnosticRecordFramed, this also accepts an EVNT start marker.
bool jrwDiagnosticLogRecordFramed(const S_LogRecord* record) {
    return (record->Start == STRT || record->Start == EVNT) && record->End == ENDR;
}

uint32_t jrwControllerRunCount(void) {
    return static_cast<uint32_t>(Thread_Controller.tx_thread_run_count);
}

uint32_t jrwHmiRunCount(void) {
    return static_cast<uint32_t>(Thread_HMI.tx_thread_run_count);
}

bool jrwDiagnosticStoreReady(void) {
    return gSdCardState == SD_CARD_STATE_RAW_JRW && gJrwMediaStatus.State == JRW_MEDIA_STATE_JRW_READY &&
           gJrwQualification.result.state == JRW_LOG_QUALIFICATION_STORE_OPEN &&
           gJrwQualification.store.is_open;
}

jrw_tc_store* jrwDiagnosticStore(void) {
    return &gJrwQualification.store;
}

// Counts whole words from stack_start until one differs from kStackFill; the rest counts as used.
// For 1024 bytes with the first 300 unchanged, free is 300 and used 724; a 1022-byte stack left
// wholly unchanged gives free 1020 and used 2.
void jrwThreadStackUsage(const void* stack_start, uint32_t stack_size, uint32_t* used, uint32_t* free_bytes) {
    const uint8_t* bytes = static_cast<const uint8_t*>(stack_start);
    uint32_t untouched = 0;
    while (untouched + 4u <= stack_size) {
        uint32_t word;
        memcpy(&word, bytes + untouched, sizeof(word));
        if (word != kStackFill) {
            break;
        }
        untouched += 4u;
    }
    *free_bytes = untouched;
    *used = stack_size - untouched;
}

void jrwSdCardStackUsage(uint32_t* used, uint32_t* free_bytes) {
    jrwThreadStackUsage(Thread_SdCard.tx_thread_stack_start,
                        static_cast<uint32_t>(Thread_SdCard.tx_thread_stack_size), used, free_bytes);
}
