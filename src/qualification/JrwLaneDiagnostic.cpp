#include "qualification/JrwLaneDiagnostic.h"

#include "sdcard/SdCardPublication.h"

volatile uint32_t gJrwLaneDiagnosticCommand;
S_JrwLaneDiagnosticStatus gJrwLaneDiagnosticStatus;
volatile uint32_t gJrwLaneDiagnosticStatusSequence;

void SdCardGetJrwLaneDiagnosticStatus(S_JrwLaneDiagnosticStatus* out) {
    if (out != nullptr) {
        sdCardPublicationCopy(out, &gJrwLaneDiagnosticStatus, sizeof(*out),
                              &gJrwLaneDiagnosticStatusSequence);
    }
}

void serviceJrwLaneDiagnostic(void) {}

void serviceJrwReadbackDiagnostic(void) {}

const uint8_t gJrwLaneDiagnosticPayload[JRW_LANE_DIAGNOSTIC_PAYLOAD_BYTES] =
    "TLQ bounded JRW lane diagnostic";
